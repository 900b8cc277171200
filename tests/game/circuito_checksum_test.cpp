// The content checksum: the sum of the listed file values only, by their bit patterns.
#include <cstdio>
#include <string>

#include "aiuto_circuito.h"

namespace {

// A pit entry of 251 is refused and 252 loads, so 12 sections leave no room for a pit lane and the
// entry is set to -1. Type 11 gives the text with the mesh keys that the mesh rows below edit.
parametri_circuito piccolo(int tipo = 1)
{
    parametri_circuito p;
    p.segmenti = 12;
    p.inizio_corsia_box = -1;
    p.tipo_geometria = tipo;
    return p;
}

// Writes the text as a circuit, loads it and returns the sum for seed 0. A failed load gives 0,
// which a caller has to tell apart from a sum. Each call has its own folder, so two texts can both
// be named "somma"; t is declared first and is therefore destroyed after the circuit loaded from
// it.
uint32_t checksum_di(const std::string& testo)
{
    cartella_temporanea t;
    scrivi_circuito_prova("somma", testo);
    circuito_tenuto c(carica_circuito("somma"));
    return c.c ? static_cast<uint32_t>(c->checksum(0)) : 0u;
}

}  // namespace

// The arithmetic is unsigned and wraps modulo 2^32. One paved cell takes off 1 + 0x3ca3d70a +
// 0x3f333333 = 0x7bd70a3e; 207 of them come to 0x22e14822 after wrapping, and 0x00b3e523 less that
// is 0xddd29d01, the value expected here.
TEST(CircuitoChecksum, TheDemosValueIsPinned)
{
    const uint32_t v = checksum_di(testo_circuito(parametri_circuito{}));
    char testo[16];
    std::snprintf(testo, sizeof testo, "0x%08x", v);
    // Hosts and clients compare this value: a change here breaks joining older peers. 0x00b3e523 before
    // 207 run-off cells were paved (100 on the pit line's way, 107 inside corners), each lowering the sum by
    // its surface word 1 and the bits of its bumps 0.02f (0x3ca3d70a) and 0.7f (0x3f333333).
    EXPECT_EQ(v, 0x00b3e523u - 207u * (1u + 0x3ca3d70au + 0x3f333333u)) << "the demo's checksum is " << testo;
}

TEST(CircuitoChecksum, TheSeedIsAdded)
{
    cartella_temporanea t;
    scrivi_circuito_prova("seme", testo_circuito(piccolo()));
    circuito_tenuto c(carica_circuito("seme"));
    ASSERT_NE(c.c, nullptr);
    EXPECT_EQ(c->checksum(1000) - c->checksum(0), 1000);
    // Seed 0 gives the bare content sum, which is why checksum_di passes 0.
    EXPECT_EQ(static_cast<uint32_t>(c->checksum(0)), c->checksum_contenuto);
}

TEST(CircuitoChecksum, ListedValuesCountIgnoredOnesDoNot)
{
    struct caso { const char* nome; int tipo; const char* da; const char* a; bool cambia; };
    // The first cell of the first section reads "4 1.0 0 | 0.5 0.5 0.5 | 0.25 0.25 0.25 | 1 1 1 | 2 2 2 |
    // 0.1 0.2 | 0 0 | 0 0".
    const char* cella = "4 1.0 0 0.5 0.5 0.5 0.25 0.25 0.25 1 1 1 2 2 2 0.1 0.2 0 0 0 0";
    // The rows mark the border between what counts and what does not. In the same triple, 0.25
    // changed to 0.2501 moves the sum in second place and leaves it alone in first place.
    const caso casi[] = {
        {"item 7 value", 1, "V1 0.25", "V1 0.2501", true},
        {"item 10 value", 1, "V2 4.5 5.5", "V2 4.5 5.5001", true},
        {"keyword value", 1, "SPAZIOBOX 5", "SPAZIOBOX 5.001", true},
        {"cell number", 1, cella, "4 1.001 0 0.5 0.5 0.5 0.25 0.25 0.25 1 1 1 2 2 2 0.1 0.2 0 0 0 0", true},
        {"cell first triple", 1, cella, "4 1.0 0 0.5 0.5001 0.5 0.25 0.25 0.25 1 1 1 2 2 2 0.1 0.2 0 0 0 0", true},
        {"cell second triple, second value", 1, cella, "4 1.0 0 0.5 0.5 0.5 0.25 0.2501 0.25 1 1 1 2 2 2 0.1 0.2 0 0 0 0", true},
        {"cell item 6", 1, cella, "4 1.0 0 0.5 0.5 0.5 0.25 0.25 0.25 1 1 1 2 2 2 0.1 0.2001 0 0 0 0", true},
        {"cell bump", 1, cella, "4 1.0 0 0.5 0.5 0.5 0.25 0.25 0.25 1 1 1 2 2 2 0.1 0.2 0.001 0 0 0", true},
        {"cell second triple, first value", 1, cella, "4 1.0 0 0.5 0.5 0.5 0.2501 0.25 0.25 1 1 1 2 2 2 0.1 0.2 0 0 0 0", false},
        {"cell item 8", 1, cella, "4 1.0 0 0.5 0.5 0.5 0.25 0.25 0.25 1 1 1 2 2 2 0.1 0.2 0 0 0.3 0.4", false},
        {"section items 5-7", 1, " 0 0 0 0 0 0 K K K", " 0.5 0 0.25 0 7 0 K K K", false},
        {"renamed key", 1, "CELLE 9", "CELLS 9", false},
        {"renamed section key", 1, "FINESEZ", "FINE", false},
        {"obstacle entry", 1, "OSTACOLO cono", "OSTACOLO birillo", false},
        {"mesh segment flags", 11, "SEG 0 ", "SEG 2000000 ", false},
        {"mesh wet line", 11, "BAGNATO 0.0004", "BAGNATO 0.0005", false},
        {"mesh dry line", 11, "ASCIUTTO 0.0005", "ASCIUTTO 0.0006", false},
        {"mesh grid height", 11, "SUPDEFAULT 0\n-3.0", "SUPDEFAULT 0\n-3.001", true},
        {"mesh last value", 11, "V1 1.0\n", "V1 1.001\n", true},
        {"mesh renamed key", 11, "NUMMURI", "MURI", false},
    };
    for (const caso& k : casi) {
        const std::string base = testo_circuito(piccolo(k.tipo));
        const uint32_t prima = checksum_di(base);
        const uint32_t dopo = checksum_di(sostituisci(base, k.da, k.a));
        ASSERT_NE(prima, 0u) << k.nome;
        // In a row that must not change, equality with a nonzero sum also shows that the edited
        // text still loaded.
        EXPECT_EQ(prima != dopo, k.cambia) << k.nome;
    }
}

TEST(CircuitoChecksum, GeometryTypes)
{
    const uint32_t uno = checksum_di(testo_circuito(piccolo(1)));
    for (int tipo : {0, 3, 9})
        EXPECT_EQ(checksum_di(testo_circuito(piccolo(tipo))), uno) << tipo;
    // The type number is not simply added: types 0, 1, 3 and 9 give one sum, while type 2 gives 2
    // more than type 1, not 1 more.
    EXPECT_EQ(checksum_di(testo_circuito(piccolo(2))), uno + 2);
    const uint32_t undici = checksum_di(testo_circuito(piccolo(11)));
    EXPECT_EQ(checksum_di(testo_circuito(piccolo(15))), undici + 4);
}

TEST(CircuitoChecksum, TheSameFileGivesTheSameValue)
{
    // The generator has to repeat itself byte for byte first, or a pinned sum of its text would
    // mean nothing.
    const std::string testo = testo_circuito(piccolo());
    EXPECT_EQ(testo, testo_circuito(piccolo()));
    EXPECT_EQ(checksum_di(testo), checksum_di(testo));
}
