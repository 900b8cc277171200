// Engine nodes and the retained node groups.
#include "Kr8_Primitive.h"

#include <gtest/gtest.h>

namespace {

// The caller owns the one reference the new node starts with and must give it back with rilascia,
// even after a group has taken its own.
nodo3d* nodo_con_passate(int passate)
{
    nodo3d* n = new nodo3d(tipo_nodo_primitiva, 0);
    n->flag_passate = passate;
    return n;
}

}  // namespace

TEST(Nodi3d, TypeCodeSitsInTheTag)
{
    nodo3d n(tipo_nodo_composizione, 7);
    EXPECT_EQ(n.etichetta, 5u);
    EXPECT_EQ(n.codice_tipo, 5);
    EXPECT_EQ(n.secondo_codice, 7);
    EXPECT_EQ(n.attivo, 1);
    EXPECT_EQ(n.flag_passate, 0);
}

TEST(Nodi3d, GroupGrowsByHalfItsCountAndFromCapacityZero)
{
    struct caso {
        int capacita;
        int elementi;
        int capacita_attesa;
    };
    // A full group grows by half its count, and by at least one: 4 becomes 6 at the fifth node and
    // 9 at the seventh, while 0 and 1, whose half rounds to 0, still go up by one.
    const caso casi[] = {{4, 4, 4}, {4, 5, 6}, {4, 7, 9}, {0, 1, 1}, {0, 3, 3}, {1, 2, 2}};
    for (const caso& c : casi) {
        gruppo_nodi3d g(tipo_nodo_gruppo, 0, c.capacita);
        for (int i = 0; i < c.elementi; ++i) {
            nodo3d* n = nodo_con_passate(0);
            EXPECT_EQ(g.aggiungi(n), i + 1);
            rilascia(n);
        }
        EXPECT_EQ(g.capacita, c.capacita_attesa) << "capacity " << c.capacita << ", " << c.elementi << " nodes";
    }
}

TEST(Nodi3d, GroupKeepsTheOrOfItsMembersPassFlags)
{
    gruppo_nodi3d g(tipo_nodo_gruppo, 0, 2);
    nodo3d* a = nodo_con_passate(2);
    nodo3d* b = nodo_con_passate(4);
    nodo3d* estraneo = nodo_con_passate(8);
    g.aggiungi(a);
    g.aggiungi(b);
    EXPECT_EQ(g.flag_passate, 6);
    EXPECT_EQ(a->riferimenti, 2);

    // Removing a node that is not a member returns the unchanged count and leaves the order alone.
    EXPECT_EQ(g.rimuovi(estraneo), 2);
    EXPECT_EQ(g.elemento(0), a);
    EXPECT_EQ(g.elemento(1), b);

    EXPECT_EQ(g.rimuovi(b), 1);
    // The mask is worked out from the members that remain, so 6 falls back to 2 once the node with
    // 4 is gone.
    EXPECT_EQ(g.flag_passate, 2);
    EXPECT_EQ(b->riferimenti, 1);
    rilascia(a);
    rilascia(b);
    rilascia(estraneo);
}

TEST(Nodi3d, RemovalMovesTheLastElementIntoTheHole)
{
    gruppo_nodi3d g(tipo_nodo_gruppo, 0, 3);
    nodo3d* n[3];
    for (nodo3d*& x : n) {
        x = nodo_con_passate(0);
        g.aggiungi(x);
    }
    g.rimuovi(n[0]);
    EXPECT_EQ(g.elemento(0), n[2]);
    EXPECT_EQ(g.elemento(1), n[1]);
    for (nodo3d* x : n)
        rilascia(x);
}

TEST(Nodi3d, IndexOutsideTheGroupIsFatal)
{
    gruppo_nodi3d g(tipo_nodo_gruppo, 0, 1);
    nodo3d* a = nodo_con_passate(0);
    g.aggiungi(a);
    EXPECT_ANY_THROW(g.elemento(1));
    EXPECT_ANY_THROW(g.elemento(-1));
    rilascia(a);
}

TEST(Nodi3d, NegativeCapacityFailsTheConstruction)
{
    EXPECT_ANY_THROW(gruppo_nodi3d(tipo_nodo_gruppo, 0, -3));
}

TEST(Nodi3d, DestroyingAGroupReleasesItsMembers)
{
    nodo3d* a = nodo_con_passate(0);
    {
        gruppo_nodi3d g(tipo_nodo_gruppo, 0, 1);
        g.aggiungi(a);
        // The same node may be added twice; each entry holds its own reference, so the destructor
        // has to release a twice to bring 3 back to 1.
        g.aggiungi(a);
        EXPECT_EQ(a->riferimenti, 3);
    }
    EXPECT_EQ(a->riferimenti, 1);
    rilascia(a);
}
