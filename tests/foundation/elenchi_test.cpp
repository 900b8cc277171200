/*
 * Exercises the two growable arrays: elenco, which holds counted pointers, and dim_array, which
 * holds plain ints here. An element starts with one reference, owned by the test, and a list adds
 * one for a slot it fills, so the counts read at the end show whether the list operations balance.
 */
#include "cartella_temporanea.h"

#include "KQ_Elenchi.h"

#include <string>
#include <vector>

namespace {
struct voce : oggetto {
    explicit voce(int v) : valore(v) {}
    int valore;
};

std::vector<int> valori(const elenco<voce>& e)
{
    std::vector<int> v;
    for (int i = 0; i < e.numero; ++i)
        v.push_back(e.elemento(i)->valore);
    return v;
}
}  // namespace

TEST(Elenchi, CapacityGrowsByHalfTheCountPlusOne)
{
    elenco<voce> zero(0);
    EXPECT_EQ(zero.capacita, 1);
    voce v(0);
    std::vector<int> capacita;
    elenco<voce> e(1);
    for (int i = 0; i < 11; ++i) {
        e.aggiungi(&v);
        capacita.push_back(e.capacita);
    }
    // A full array of n grows to n + n/2 + 1 in integer division: 1 to 2, 2 to 4, 4 to 7, 7 to 11.
    EXPECT_EQ(capacita, (std::vector<int>{1, 2, 4, 4, 7, 7, 7, 11, 11, 11, 11}));
    dim_array<int> d(10);
    for (int i = 0; i < 11; ++i)
        d.aggiungi(i);
    EXPECT_EQ(d.capacita, 16);
    // One pointer fills eleven slots and is counted once per slot, on top of the test's own
    // reference.
    EXPECT_EQ(v.riferimenti, 12);
}

TEST(Elenchi, OutOfRangeIndicesAreFatal)
{
    cartella_temporanea c;
    voce a(1);
    elenco<voce> e;
    e.aggiungi(&a);
    dim_array<int> vuoto;
    dim_array<int> d;
    d.aggiungi(5);
    const char* const fuori_range = "Indice in DimArray fuori range";
    EXPECT_FATALE(e.elemento(-1), "i oltre il limite");
    EXPECT_FATALE(e.elemento(1), "i oltre il limite");
    for (int i : {1, -1}) {
        EXPECT_FATALE(e.rimuovi(i), fuori_range);
        EXPECT_FATALE(e.imposta(i, &a), fuori_range);
        EXPECT_FATALE(e.scambia(0, i), fuori_range);
        EXPECT_FATALE(e.scambia(i, 0), fuori_range);
        EXPECT_FATALE(d.rimuovi(i), fuori_range);
    }
    // With no elements there is no count to wrap the index over, so even 0 is refused.
    EXPECT_FATALE(vuoto.elemento(0), fuori_range);
    // The refused calls must have changed neither the count nor the references.
    EXPECT_EQ(e.numero, 1);
    EXPECT_EQ(a.riferimenti, 2);
}

TEST(Elenchi, RemovingMovesTheLastElementIntoTheHole)
{
    voce a(1), b(2), c(3), d(4);
    elenco<voce> e;
    for (voce* v : {&a, &b, &c, &d})
        e.aggiungi(v);
    e.rimuovi(0);
    EXPECT_EQ(valori(e), (std::vector<int>{4, 2, 3}));
    EXPECT_EQ(a.riferimenti, 1);
    e.scambia(0, 2);
    EXPECT_EQ(valori(e), (std::vector<int>{3, 2, 4}));
    while (e.numero > 0)
        e.rimuovi(0);
    EXPECT_EQ(b.riferimenti + c.riferimenti + d.riferimenti, 3);
}

TEST(Elenchi, SharedElementsAndSelfReplacementKeepCountsRight)
{
    auto* v = new voce(7);
    {
        elenco<voce> uno, due;
        uno.aggiungi(v);
        due.aggiungi(v);
        EXPECT_EQ(v->riferimenti, 3);
        // Putting an element in its own place must take and give back one reference, leaving 3.
        uno.imposta(0, uno.elemento(0));
        EXPECT_EQ(v->riferimenti, 3);
        EXPECT_EQ(uno.elemento(0)->valore, 7);
    }
    EXPECT_EQ(v->riferimenti, 1);
    rilascia(v);
}

TEST(Elenchi, DimArrayIndexWrapsOverTheCount)
{
    dim_array<int> d;
    for (int i = 0; i < 5; ++i)
        d.aggiungi(10 * i);
    // 5 wraps to 0 and 12 to 2. The -1 does not mean the last element: without its sign bit it is
    // 2147483647, which leaves 2 when divided by 5.
    const std::pair<int, int> casi[] = {{0, 0}, {4, 40}, {5, 0}, {7, 20}, {12, 20}, {-1, 20}};
    for (auto [indice, atteso] : casi)
        EXPECT_EQ(d.elemento(indice), atteso) << indice;
    d.rimuovi(1);
    EXPECT_EQ(d.numero, 4);
    EXPECT_EQ(d.elemento(1), 40);
}
