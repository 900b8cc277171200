// Rubber, tyre marks and smoke, the replay state, the rubber file and the height-grid accessors.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "aiuto_circuito.h"
#include "conta_allocazioni.h"

namespace {

// A 12-segment circle without a pit lane (3 rubber records) in a temporary folder.
class Segni : public ::testing::Test {
protected:
    // Outlives TearDown, so the folder still exists when rilascia destroys the circuit and its
    // rubber file is written.
    cartella_temporanea cartella;
    circuito_modello* c = nullptr;

    void SetUp() override
    {
        parametri_circuito p;
        p.segmenti = 12;
        p.inizio_corsia_box = -1;
        scrivi_circuito_prova("segni", testo_circuito(p));
        c = carica_circuito("segni");
        ASSERT_NE(c, nullptr);
    }
    void TearDown() override { rilascia(c); }

    // posizione_segni is the slot the next mark goes into, so the last mark lies one before it.
    // Adding the ring size before the modulo keeps the index from going negative: position 0 gives
    // slot 999.
    const segno_pneumatico& ultimo(int ruota) const
    {
        const int h = ruota % ruote_segni_circuito;
        return c->segni_ruota(h)[(c->posizione_segni[h] + punti_segno_circuito - 1) % punti_segno_circuito];
    }
};

}  // namespace

TEST_F(Segni, TyreMarks)
{
    // Wheel 130 writes into slot 2.
    c->aggiungi_segno(130, 500, 10.0f, 1.0f, 0.0f, 0.7f, 0.3f);
    EXPECT_EQ(c->posizione_segni[2], 1);
    EXPECT_EQ(c->massimo_segni[2], 1);
    const segno_pneumatico& a = ultimo(2);
    EXPECT_EQ(a.tempo, 500);
    // The 0.7 passed in is capped at 0.5, and the mark is raised 0.05 above the given height.
    EXPECT_EQ(a.opacita, 0.5f);
    EXPECT_FLOAT_EQ(a.posizione[1], 1.05f);
    // Along the direction from the previous point (the empty slot 999 at the origin): half the width.
    EXPECT_FLOAT_EQ(a.semi_larghezza[0], 0.15f);
    EXPECT_FLOAT_EQ(a.semi_larghezza[1], 0.0f);

    struct caso { float x, z, opacita; bool aggiunto; };
    // The row order matters, because the distance is measured from the last accepted mark. The
    // first three rows are refused and leave (10, 0) as that mark; the fourth is 0.6 m from it and
    // the fifth 0.6 m from the fourth.
    const caso casi[] = {
        {10.4f, 0.0f, 0.3f, false},   // 0.4 m from the last point
        {10.0f, 0.49f, 0.3f, false},
        {10.0f, 0.6f, 0.005f, false}, // too faint
        {10.0f, 0.6f, 0.3f, true},
        {10.0f, 1.2f, 0.01f, true},
    };
    int numero = 1;
    for (const caso& k : casi) {
        c->aggiungi_segno(2, 600, k.x, 0.0f, k.z, k.opacita, 0.3f);
        numero += k.aggiunto;
        EXPECT_EQ(c->posizione_segni[2], numero) << k.x << " " << k.z << " " << k.opacita;
    }
    // The last step ran along z, so the half width of 0.15 now sits in the second component.
    EXPECT_FLOAT_EQ(ultimo(2).semi_larghezza[1], 0.15f);
    EXPECT_EQ(ultimo(2).opacita, 0.01f);
}

TEST_F(Segni, TheTyreMarkRingWraps)
{
    // The points are 1 m apart, so none is dropped for being too close. Marks 1000 to 1004
    // overwrite slots 0 to 4 and the next slot is 5, while massimo_segni stays at the highest
    // position reached.
    for (int i = 0; i < 1005; ++i)
        c->aggiungi_segno(7, i, 1.0f + static_cast<float>(i), 0.0f, 0.0f, 0.3f, 0.2f);
    EXPECT_EQ(c->posizione_segni[7], 5);
    EXPECT_EQ(c->massimo_segni[7], 999);
    EXPECT_EQ(c->segni_ruota(7)[4].tempo, 1004);
}

TEST_F(Segni, Smoke)
{
    struct caso { int tempo; float intensita, velocita; bool aggiunto; int fine, riferimento; };
    // The lifetimes fit 6000 times the square root of the intensity, with the intensity capped at
    // 1: 0.25 gives 3000, 0.0625 gives 1500 and 4 gives 6000. In the second row the speed of 0.5
    // moves the reference time back by 900. An end of -1 is not compared.
    const caso casi[] = {
        {100, 0.25f, 0.0f, true, 100 + 3000, 100},
        {102, 4.0f, 0.5f, true, 102 + 6000, 102 - 900},
        {104, 1.0f, 0.0f, false, 0, 0},
        {150, 0.005f, 0.0f, false, 0, 0},
        {150, 0.0625f, 0.0f, true, 150 + 1500, 150},
        {200, 0.01f, 0.0f, true, -1, 200},
    };
    int numero = 0;
    for (const caso& k : casi) {
        c->aggiungi_fumo(21, k.tempo, 1.0f, 2.0f, 3.0f, k.intensita, k.velocita);
        if (!k.aggiunto) {
            EXPECT_EQ(c->posizione_fumo, numero) << k.tempo;
            continue;
        }
        const sbuffo_fumo& s = c->fumo[numero++];
        EXPECT_EQ(c->posizione_fumo, numero) << k.tempo;
        EXPECT_EQ(s.inizio, k.tempo);
        if (k.fine >= 0) {
            EXPECT_EQ(s.fine, k.fine) << k.tempo;
        }
        EXPECT_EQ(s.riferimento, k.riferimento) << k.tempo;
        EXPECT_EQ(s.tipo, 5);
        EXPECT_EQ(s.posizione[2], 3.0f);
    }
}

TEST_F(Segni, Rubber)
{
    ASSERT_EQ(c->num_gommatura, 3);
    c->imposta_traiettoria(5, 1.0f);
    struct caso { int segmento; float laterale, tasso, ingresso; int record; float livello; };
    // level += (min(16 u, 0.5) - level) x r x 0.00049999997
    const caso casi[] = {
        {5, 1.0f, 1000.0f, 0.1f, 1, 0.25f},             // 16 x 0.1 capped at 0.5
        {5, 3.5f, 1000.0f, 0.1f, 1, 0.25f},             // 2.5 m off the line
        {5, -0.9f, 1000.0f, 0.01f, 1, 0.25f + (0.16f - 0.25f) * 0.5f},
        {9, 0.0f, 2000.0f, 0.02f, 2, 0.32f},            // segment 9: record 2
    };
    // The rows build on each other. Rate 1000 gives a factor of 0.5, so the first row goes from 0
    // to 0.25. The second is too far from the line at 1.0 and changes nothing. The third pulls the
    // level towards 0.16, down to 0.205, so a small input can lower a record. Rate 2000 gives a
    // factor of 1 and reaches 0.32 at once.
    for (const caso& k : casi) {
        c->deposita_gomma(static_cast<codice_posizione>(k.segmento), k.laterale, k.tasso, k.ingresso);
        EXPECT_NEAR(c->gommatura[k.record].livello, k.livello, 1e-6) << k.segmento << " " << k.laterale;
    }
    EXPECT_TRUE(c->stato & stato_circuito_gommatura);
}

TEST(CircuitoGomma, TenSegmentsShareTheirRecordsModuloTheCount)
{
    cartella_temporanea t;
    parametri_circuito p;
    p.segmenti = 10;
    p.inizio_corsia_box = -1;
    scrivi_circuito_prova("dieci", testo_circuito(p));
    circuito_tenuto c(carica_circuito("dieci"));
    ASSERT_NE(c.c, nullptr);
    ASSERT_EQ(c->num_gommatura, 2);
    // Segment 9 belongs to record 9 / 4 = 2, which modulo the 2 records is 0. The rate of 2000
    // makes the factor 1, so one call reaches the cap of 0.5.
    c->deposita_gomma(9, 0.0f, 2000.0f, 1.0f);
    EXPECT_FLOAT_EQ(c->gommatura[0].livello, 0.5f);
    EXPECT_EQ(c->gommatura[1].livello, 0.0f);
    c->deposita_gomma(5, 0.0f, 2000.0f, 1.0f);
    EXPECT_FLOAT_EQ(c->gommatura[1].livello, 0.5f);
}

TEST_F(Segni, TheReplayBitBlocksRubberAndMarksNotSmoke)
{
    // These low bits are what termina_replay has to bring back at the end.
    c->stato |= 0x1234;
    c->inizia_replay();
    EXPECT_EQ(c->stato & stato_circuito_replay, stato_circuito_replay);
    c->deposita_gomma(0, 0.0f, 1000.0f, 1.0f);
    c->aggiungi_segno(0, 100, 5.0f, 0.0f, 5.0f, 0.4f, 0.2f);
    c->aggiungi_fumo(0, 100, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(c->gommatura[0].livello, 0.0f);
    EXPECT_EQ(c->posizione_segni[0], 0);
    EXPECT_EQ(c->posizione_fumo, 1);
    EXPECT_FALSE(c->stato & stato_circuito_gommatura);

    // Keyframes carry the state word; reading one keeps the replay bit.
    int32_t parole[4];
    registratore r;
    r.buffer_scrittura = parole;
    r.capacita = 4;
    r.buffer_lettura = parole;
    c->stato = 0x42;
    c->registra_stato(r);
    r.dimensione = r.numero;
    // Clears the replay bit as well, so its presence after reading cannot come from the old state.
    c->stato = 0;
    c->leggi_stato(r);
    EXPECT_EQ(c->stato, 0x42u | stato_circuito_replay);
    c->stato |= 0x100000;
    c->termina_replay();
    // The 0x1234 from before the replay returns in place of the 0x42 that was read, the replay bit
    // goes, and 0x100000, set during the replay, survives.
    EXPECT_EQ(c->stato, 0x100000u | 0x1234u);
}

TEST_F(Segni, AResetKeepsTheMarksAndClearsTheSmoke)
{
    c->aggiungi_segno(3, 4000, 5.0f, 0.0f, 5.0f, 0.4f, 0.2f);
    c->aggiungi_segno(3, 4100, 6.0f, 0.0f, 5.0f, 0.4f, 0.2f);
    c->aggiungi_fumo(1, 100, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    c->deposita_gomma(0, 0.0f, 1000.0f, 1.0f);
    c->stato |= 0xFFFF;
    const float scia[3] = {0.01f, 0.0f, 0.0f};
    c->aggiungi_scia(4, scia, 100, 0.0f, 1.0f);
    c->azzera();
    // An exact comparison: the low bits set above are cleared, and only the rubber bit stays, in
    // line with the rubber level that is kept below.
    EXPECT_EQ(c->stato, stato_circuito_gommatura);
    EXPECT_EQ(c->posizione_segni[3], 2);
    // The marks keep their places and the ring its position, but their times drop from 4000 and
    // 4100 to 0.
    EXPECT_EQ(c->segni_ruota(3)[0].tempo, 0);
    EXPECT_EQ(c->segni_ruota(3)[1].tempo, 0);
    EXPECT_EQ(c->segni_ruota(3)[1].posizione[0], 6.0f);
    EXPECT_EQ(c->posizione_fumo, 0);
    EXPECT_EQ(c->fumo[0].fine, 0);
    EXPECT_FLOAT_EQ(c->gommatura[0].livello, 0.25f);
    EXPECT_EQ(c->segmenti[4].scia.campioni[0].tempo, -3600000);
}

TEST_F(Segni, MarksSmokeAndRubberDoNotAllocate)
{
    conta_allocazioni conta;
    // One wheel's marks lie 4 m apart, far enough to pass the distance check, so the loop covers
    // the path that stores a mark and not just the early return.
    for (int i = 0; i < 100; ++i) {
        c->aggiungi_segno(i % 4, i, static_cast<float>(i), 0.0f, 0.0f, 0.3f, 0.2f);
        c->aggiungi_fumo(0, 50 * i, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
        c->deposita_gomma(static_cast<codice_posizione>(i % 12), 0.0f, 10.0f, 0.1f);
    }
    EXPECT_EQ(conta.numero(), 0);
}

TEST_F(Segni, TheRubberStripsLieOnTheRacingLine)
{
    c->imposta_traiettoria(4, 2.0f);
    c->costruisci_gommatura();
    const punto_gommatura& g = c->gommatura[1];
    // The two edges lie 1.5 to either side of the line at 2.0. Record 1 starts at segment 4.
    EXPECT_NEAR(c->coordinata_laterale(g.punto1, 4), 0.5f, 1e-3);
    EXPECT_NEAR(c->coordinata_laterale(g.punto2, 4), 3.5f, 1e-3);
    EXPECT_NEAR(g.punto1[1], c->calcola_altezza(g.punto1) + 0.05f, 1e-5);
}

TEST(CircuitoGomma, TheRubberFileRoundTrip)
{
    cartella_temporanea t;
    parametri_circuito p;
    p.segmenti = 12;
    p.inizio_corsia_box = -1;
    scrivi_circuito_prova("gomma", testo_circuito(p));
    const char* file_gomma = "circuiti/gomma/config/gommatura.config";
    {
        // Loading and destroying without rubber leaves no file.
        circuito_tenuto c(carica_circuito("gomma"));
        ASSERT_NE(c.c, nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(file_gomma));
    {
        circuito_tenuto c(carica_circuito("gomma"));
        ASSERT_NE(c.c, nullptr);
        c->imposta_traiettoria(1, -0.75f);
        c->deposita_gomma(1, -0.75f, 1000.0f, 1.0f);
        // Segment 9 uses record 2, whose level becomes 0.5 * 124 * 0.0005 = 0.031.
        c->deposita_gomma(9, 0.0f, 124.0f, 1.0f);
        c->gommatura[2].livello2 = 0.125f;
    }
    const std::string testo = cartella_temporanea::leggi(file_gomma);
    // rfind with start 0 matches only at the beginning of the text. A row holds the segment, its
    // line offset and the two levels of its record, so segment 0 shows 0.2500 although the rubber
    // was laid at segment 1. NUMPUNTI counts the 12 segments, not the 3 records.
    EXPECT_EQ(testo.rfind("CNFG\n\nCONFIG: GOMMATURA\nVERSIONE: 1.0\n\nNUMPUNTI: 12\n\n0 0.000 0.2500 0.0000\n"
                          "1 -0.750 0.2500 0.0000\n",
                          0),
              0u)
        << testo;
    EXPECT_NE(testo.find("\n9 0.000 0.0310 0.1250\n"), std::string::npos) << testo;
    {
        circuito_tenuto c(carica_circuito("gomma"));
        ASSERT_NE(c.c, nullptr);
        // The file keeps four decimals of a level, hence the tolerance.
        EXPECT_NEAR(c->gommatura[0].livello, 0.25f, 1e-4);
        EXPECT_NEAR(c->gommatura[2].livello, 0.031f, 1e-4);
        EXPECT_NEAR(c->gommatura[2].livello2, 0.125f, 1e-4);
        EXPECT_FLOAT_EQ(c->segmenti[1].traiettoria, -0.75f);
        EXPECT_FALSE(c->stato & stato_circuito_gommatura);
    }
    // Loading and destroying with nothing new leaves the file as it was.
    EXPECT_EQ(cartella_temporanea::leggi(file_gomma), testo);
}

TEST(CircuitoGomma, ACountAboveTheSegmentsIsIgnored)
{
    cartella_temporanea t;
    parametri_circuito p;
    p.segmenti = 12;
    p.inizio_corsia_box = -1;
    scrivi_circuito_prova("gomma", testo_circuito(p));
    cartella_temporanea::scrivi("circuiti/gomma/config/gommatura.config",
                                "CNFG\n\nCONFIG: GOMMATURA\nVERSIONE: 1.0\n\nNUMPUNTI: 13\n\n0 1.0 0.3 0.2\n");
    circuito_tenuto c(carica_circuito("gomma"));
    ASSERT_NE(c.c, nullptr);
    // One point more than there are segments drops the whole file, including row 0, which would
    // fit.
    EXPECT_EQ(c->gommatura[0].livello, 0.0f);
    EXPECT_EQ(c->segmenti[0].traiettoria, 0.0f);
}

TEST(CircuitoGomma, AFileCutShortKeepsTheLinesBeforeTheCut)
{
    cartella_temporanea t;
    parametri_circuito p;
    p.segmenti = 12;
    p.inizio_corsia_box = -1;
    scrivi_circuito_prova("gomma", testo_circuito(p));
    cartella_temporanea::scrivi("circuiti/gomma/config/gommatura.config",
                                "CNFG\n\nCONFIG: GOMMATURA\nVERSIONE: 1.0\n\nNUMPUNTI: 12\n\n0 1.5 0.3 0.2\n1 0.5 0.4");
    circuito_tenuto c(carica_circuito("gomma"));
    ASSERT_NE(c.c, nullptr);
    EXPECT_EQ(c->segmenti[0].traiettoria, 1.5f);
    EXPECT_EQ(c->gommatura[0].livello, 0.3f);
    EXPECT_EQ(c->gommatura[0].livello2, 0.2f);
    // The second row breaks off before its fourth number, so none of it is applied: segment 1
    // keeps 0, and record 0, which segments 0 and 1 share, stays at 0.3 instead of 0.4.
    EXPECT_EQ(c->segmenti[1].traiettoria, 0.0f);
    EXPECT_TRUE(cartella_temporanea::leggi("log/log.txt").find("fine del file inattesa") != std::string::npos);
}

TEST(CircuitoGomma, AnUnwritableFolderIsLoggedAndDestructionGoesOn)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    cartella_temporanea t;
    parametri_circuito p;
    p.segmenti = 12;
    p.inizio_corsia_box = -1;
    scrivi_circuito_prova("gomma", testo_circuito(p));
    // A plain pointer instead of a holder, because the release has to happen between the two chmod
    // calls.
    circuito_modello* c = carica_circuito("gomma");
    ASSERT_NE(c, nullptr);
    c->deposita_gomma(0, 0.0f, 1000.0f, 1.0f);
    // 0500 takes away the owner's write permission, so the file cannot be created. 0700 is
    // restored afterwards so that the folder can be emptied again.
    chmod("circuiti/gomma/config", 0500);
    rilascia(c);
    chmod("circuiti/gomma/config", 0700);
    EXPECT_EQ(cartella_temporanea::ultima_riga_log().rfind("ATTENZIONE: impossibile salvare file gommatura ", 0), 0u)
        << cartella_temporanea::ultima_riga_log();
}

TEST(CircuitoGomma, AFolderInPlaceOfTheFileIsLoggedAndDestructionGoesOn)
{
    cartella_temporanea t;
    parametri_circuito p;
    p.segmenti = 12;
    p.inizio_corsia_box = -1;
    scrivi_circuito_prova("gomma", testo_circuito(p));
    circuito_modello* c = carica_circuito("gomma");
    ASSERT_NE(c, nullptr);
    c->deposita_gomma(0, 0.0f, 1000.0f, 1.0f);
    // A directory under the file's name cannot be opened for writing, not even by root, so this
    // case needs no skip.
    std::filesystem::create_directories("circuiti/gomma/config/gommatura.config");
    rilascia(c);
    EXPECT_EQ(cartella_temporanea::ultima_riga_log().rfind("ATTENZIONE: impossibile salvare file gommatura ", 0), 0u)
        << cartella_temporanea::ultima_riga_log();
}

TEST(CircuitoGriglia, HeightGridAccessors)
{
    terreno_dy t("prova");
    EXPECT_EQ(t.dimensione_griglia(), 0);
    EXPECT_EQ(t.altezza_griglia(3, 4), 0.0f);
    t.imposta_altezza_griglia(1, 1, 5.0f);  // nothing without a grid
    t.crea_griglia(8, 2.5f);
    EXPECT_EQ(t.dimensione_griglia(), 8);
    EXPECT_EQ(t.lato_cella(), 2.5f);
    struct caso { int i, j, cella; };
    const caso casi[] = {
        {3, 2, 3 + 8 * 2},
        {11, 2, 3 + 8 * 2},            // modulo n
        {-1, 0, 7},                    // 0xFFFFFFFF without its sign bit is 0x7FFFFFFF: 7 mod 8
        {0, -8, 8 * (0x7FFFFFF8 % 8)}, // 0x7FFFFFF8 mod 8 = 0
        {static_cast<int>(0x80000005u), 9, 5 + 8 * 1},
    };
    // The value written depends on the cell, so a wrong index shows up. Cell 19 gets 20 from the
    // first row and again from the second, since 11 modulo 8 is 3.
    for (const caso& k : casi) {
        t.imposta_altezza_griglia(k.i, k.j, 1.0f + k.cella);
        EXPECT_EQ(t.griglia[k.cella], 1.0f + k.cella) << k.i << " " << k.j;
        EXPECT_EQ(t.altezza_griglia(k.i, k.j), 1.0f + k.cella) << k.i << " " << k.j;
    }
}
