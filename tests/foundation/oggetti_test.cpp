/*
 * Checks the reference counts of objects, nodes and lists, and the order in which nodes are linked
 * and destroyed. Objects start at one reference, and linking a node adds one to it; a list that
 * stops being empty also takes one on itself. Nodes declared as locals must therefore be unlinked
 * before their scope ends, since destroying one that is still referenced ends the program.
 */
#include "cartella_temporanea.h"

#include "KQ_Liste.h"

#include <string>
#include <vector>

namespace {
// A node that records its destruction.
std::vector<std::string>* distrutti = nullptr;
// Appends its name to the vector distrutti points to. A test that sets the pointer must clear it
// before its local vector dies, or a later node would write into a dead one.
struct elemento_prova : nodo {
    explicit elemento_prova(const char* n) : nodo(n) {}
    ~elemento_prova() override
    {
        if (distrutti)
            distrutti->push_back(nome);
    }
};
}  // namespace

TEST(Oggetti, TagPacksTheFirstFourCharactersHighByteFirst)
{
    // F, I, L, E are 46, 49, 4C, 45 in hex, the first in the highest byte. A shorter text such as
    // "ab" is filled up with zero bytes.
    EXPECT_EQ(crea_etichetta("FILE"), 0x46494C45u);
    EXPECT_EQ(crea_etichetta("ab"), 0x61620000u);
    EXPECT_EQ(nodo("Gestori").etichetta, crea_etichetta("Gest"));
    nodo lungo(std::string(200, 'x').c_str());
    // The 200 characters are cut to 103.
    EXPECT_EQ(std::string(lungo.nome), std::string(103, 'x'));
}

TEST(Oggetti, RetainAndReleaseCountAndDestroyAtOne)
{
    std::vector<std::string> d;
    distrutti = &d;
    auto* e = new elemento_prova("uno");
    EXPECT_EQ(e->riferimenti, 1);
    oggetto::trattieni(e);
    EXPECT_EQ(e->riferimenti, 2);
    rilascia(e);
    EXPECT_EQ(e->riferimenti, 1);
    EXPECT_TRUE(d.empty());
    // Released at a count of one, the object is destroyed; the release above only took it from 2
    // to 1.
    rilascia(e);
    EXPECT_EQ(d, std::vector<std::string>{"uno"});
    // Releasing null does nothing, whereas retaining null is fatal.
    rilascia(nullptr);
    distrutti = nullptr;
}

TEST(Oggetti, MisuseIsFatalWithItsMessage)
{
    cartella_temporanea c;
    EXPECT_FATALE(oggetto::trattieni(nullptr), "Tentativo di trattenere puntatore nullo!");
    nodo n("morto");
    // Imitates a destroyed object while its memory is still valid to look at.
    n.riferimenti = 0;
    EXPECT_FATALE(oggetto::trattieni(&n), "Tentativo di trattenere oggetto distrutto");
    EXPECT_FATALE(rilascia(&n), "Tentativo di rilasciare oggetto distrutto");
    // Back to one, the count with which a local node may be destroyed.
    n.riferimenti = 1;
}

TEST(OggettiDeathTest, DestroyingAReferencedObjectEndsTheProgram)
{
    cartella_temporanea c;  // the forked child writes its log line here
    // The failure comes from the destructor at the end of the inner block, with the count at 2,
    // and ends the process, so it needs a child of its own.
    EXPECT_DEATH(
        {
            nodo n("locale");
            oggetto::trattieni(&n);
        },
        "Tentativo illegale di distruzione oggetto");
}

TEST(Liste, FirstElementRetainsListAndElementAndRemovalGivesBoth)
{
    lista<elemento_prova> l("L");
    elemento_prova e("e");
    l.aggiungi(&e);
    // The list goes from 1 to 2 because it has just stopped being empty, and the element because
    // it is linked.
    EXPECT_EQ(l.riferimenti, 2);
    EXPECT_EQ(e.riferimenti, 2);
    EXPECT_EQ(l.primo_elemento(), &e);
    l.rimuovi(&e);
    EXPECT_EQ(l.riferimenti, 1);
    EXPECT_EQ(e.riferimenti, 1);
    EXPECT_TRUE(l.vuota());
    l.rimuovi(&e);  // alone: nothing
    EXPECT_EQ(e.riferimenti, 1);
}

TEST(Liste, AppendingANodeOfAnotherListMovesItAndKeepsItsCount)
{
    lista<elemento_prova> a("A"), b("B");
    elemento_prova e("e");
    a.aggiungi(&e);
    b.aggiungi(&e);
    EXPECT_TRUE(a.vuota());
    EXPECT_EQ(a.riferimenti, 1);
    EXPECT_EQ(b.riferimenti, 2);
    // Leaving a gives back one reference and joining b takes one, so the count stays at 2.
    EXPECT_EQ(e.riferimenti, 2);
    EXPECT_EQ(b.primo_elemento(), &e);
    // e is declared last and destroyed first; still linked, its destructor would end the program.
    b.rimuovi(&e);
}

TEST(Liste, AppendingAListToItselfOrLinkingALinkedNodeByPriorityIsFatal)
{
    cartella_temporanea c;
    lista<nodo> a("lista A"), b("lista B");
    // A list is itself a node, so a lista<nodo> accepts its own address as far as types go. The
    // message is the list's name.
    EXPECT_FATALE(a.aggiungi(&a), "lista A");
    nodo x("x");
    b.aggiungi(&x);
    // Insertion by priority refuses a node that is already linked, while aggiungi moves it.
    EXPECT_FATALE(a.inserisci_per_priorita(&x), "lista A");
    b.rimuovi(&x);
    EXPECT_EQ(x.riferimenti, 1);
    EXPECT_EQ(a.riferimenti, 1);
}

TEST(Liste, PriorityOrderIsDescendingAndStableForEqualPriorities)
{
    lista<elemento_prova> l;
    elemento_prova p5a("5a"), p3("3"), p5b("5b"), p7("7");
    const std::pair<elemento_prova*, int> ingressi[] = {{&p5a, 5}, {&p3, 3}, {&p5b, 5}, {&p7, 7}};
    for (auto [e, p] : ingressi) {
        // The priority must be set first, since it decides the place at insertion.
        e->priorita = p;
        l.inserisci_per_priorita(e);
    }
    std::vector<std::string> ordine;
    for (elemento_prova* e : l)
        ordine.push_back(e->nome);
    EXPECT_EQ(ordine, (std::vector<std::string>{"7", "5a", "5b", "3"}));
    std::vector<std::string> indietro;
    // Walks the backward links, which a wrong insertion could break while the forward order still
    // looked right.
    for (elemento_prova* e = l.ultimo_elemento(); e; e = l.prima(e))
        indietro.push_back(e->nome);
    EXPECT_EQ(indietro, (std::vector<std::string>{"3", "5b", "5a", "7"}));
    while (!l.vuota())
        l.rimuovi(l.primo_elemento());
}

TEST(Liste, InsertAfterMovesTheNodeBehindTheAnchor)
{
    lista<elemento_prova> l;
    elemento_prova a("a"), b("b"), c("c");
    l.aggiungi(&a);
    l.aggiungi(&b);
    l.aggiungi(&c);
    // c is already in the list: it is taken out of the end and linked behind a, with its count
    // unchanged.
    l.inserisci_dopo(&a, &c);
    std::vector<std::string> ordine;
    for (elemento_prova* e : l)
        ordine.push_back(e->nome);
    EXPECT_EQ(ordine, (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(c.riferimenti, 2);
    l.rimuovi(&a);
    l.rimuovi(&b);
    l.rimuovi(&c);
}

TEST(Liste, DestroyingAListReleasesFromTheLastElement)
{
    std::vector<std::string> d;
    distrutti = &d;
    {
        lista<elemento_prova> l;
        for (const char* n : {"primo", "secondo", "terzo"}) {
            auto* e = new elemento_prova(n);
            l.aggiungi(e);
            rilascia(e);  // the list holds the only reference now
        }
    }
    EXPECT_EQ(d, (std::vector<std::string>{"terzo", "secondo", "primo"}));
    distrutti = nullptr;
}

TEST(Liste, RingLinksFollowTheReferenceRule)
{
    cartella_temporanea c;
    nodo r("anello"), p("p"), q("q");
    collega_nodo_dopo(&r, &p);
    EXPECT_EQ(r.riferimenti, 2);
    EXPECT_EQ(p.riferimenti, 2);
    collega_nodo_prima(&r, &q);
    // Only the first link takes a reference on r; the second finds it already in a ring.
    EXPECT_EQ(r.riferimenti, 2);
    EXPECT_EQ(r.successivo, &p);
    // Linking before r puts q at the far end of the ring: r, p, q and back to r.
    EXPECT_EQ(r.precedente, &q);
    EXPECT_FATALE(collega_nodo_dopo(&r, &p), "anello");
    EXPECT_FATALE(collega_nodo_dopo(&r, &r), "anello");
    scollega_nodo(&q);
    scollega_nodo(&p);
    EXPECT_EQ(r.riferimenti, 1);
    EXPECT_EQ(p.riferimenti, 1);
    EXPECT_EQ(q.riferimenti, 1);
    EXPECT_TRUE(r.solo());
}
