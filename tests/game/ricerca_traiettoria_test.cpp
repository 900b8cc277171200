// The racing-line search on the demo circuit and on fixtures: completion, limits, straight skipped
// sections, braking points and zones, the effective curvature and the braking-point list rules.
#include "InfoCircuitoIA.h"
#include "VeicoloModello.h"
#include "comune/conta_allocazioni.h"
#include "game/banco_ricerca.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>


TEST(CurvaturaEffettiva, BankVerticalCurvatureAndClamps)
{
    struct caso {
        const char* nome;
        float k, banco, verticale, atteso;
    } casi[] = {
        {"flat straight", 0.0f, 0.0f, 0.0f, 0.0f},
        {"flat corner", 0.01f, 0.0f, 0.0f, 0.01f},
        {"banked left corner", 0.01f, 0.2f, 0.0f, 0.008f},
        {"banked right corner", -0.01f, 0.2f, 0.0f, -0.012f},
        {"crest adds", 0.01f, 0.0f, 0.005f, 0.015f},
        {"crest adds to a right corner", -0.01f, 0.0f, 0.005f, -0.015f},
        {"dip stronger than the curve: 1 %", 0.01f, 0.0f, -0.02f, 0.0001f},
        {"dip on a right corner", -0.01f, 0.0f, -0.02f, -0.0001f},
        {"at most twice the curve", 0.01f, 0.0f, 0.03f, 0.02f},
        {"bank that cancels it: 1 %", 0.01f, 1.0f, 0.0f, 0.0001f},
    };
    for (const caso& k : casi) {
        SCOPED_TRACE(k.nome);
        EXPECT_NEAR(info_circuito_ia::curvatura_effettiva(k.k, k.banco, k.verticale), k.atteso, 1e-7f);
    }
}

TEST_F(RicercaTraiettoria, AShortenedSearchOfTheDemoCircuitGivesAUsableLine)
{
    prepara();
    parametri_con({{"LIVELLORILASS", "30"}});
    info_circuito_ia* ia = new info_circuito_ia(v, c);
    completa(ia, c, 100000000);
    verifica_linea_completa(ia);
    rilascia(ia);
}

TEST_F(RicercaTraiettoria, SkippedSectionsLieOnStraightLinesAboveLevelOne)
{
    prepara();
    const int n = c->num_segmenti;
    for (int livello : {4, 3}) {
        SCOPED_TRACE(livello);
        parametri_con({{"LIVELLORICERCA", std::to_string(livello)}});
        info_circuito_ia* ia = new info_circuito_ia(v, c);
        ASSERT_EQ(ia->livello, livello);
        // Three passes, stopping right after the step that ends one.
        while (ia->passate < 3 && ia->livello == livello)
            ia->passo_ricerca(c);
        ASSERT_EQ(ia->livello, livello);
        ASSERT_EQ(ia->indice, 0);
        for (int d = 0; d + livello < n; d += livello) {
            if (d == livello || d == 2 * livello)
                continue;  // the two spans at the window's next point, which this step moved
            const int fine = d + livello;
            for (int j = 1; j < livello; ++j) {
                const float atteso = ia->offset[d] + (ia->offset[fine] - ia->offset[d]) * j / livello;
                ASSERT_NEAR(ia->offset[d + j], atteso, 1e-4f) << "between " << d << " and " << fine;
            }
        }
        // The relaxed points keep their limits; the straight lines between them may cross a narrower
        // section's limits until level 1 relaxes every section.
        for (int i = 0; i < n; i += livello) {
            EXPECT_GE(ia->offset[i], ia->limite_min[i] - 1e-5f) << i;
            EXPECT_LE(ia->offset[i], ia->limite_max[i] + 1e-5f) << i;
        }
        rilascia(ia);
    }
}

TEST_F(RicercaTraiettoria, CurveEntriesAndTheBrakingPointList)
{
    prepara();
    parametri_con({{"TOLLERVCURV", "3"}, {"TOLLERPSTAC", "6"}});
    info_circuito_ia* ia = new info_circuito_ia(v, c);
    const int n = c->num_segmenti;
    // A line already complete, with curvatures made by hand: a long entry rising over sections 100-110
    // and a short one over 200-201; flat elsewhere.
    ia->livello = ia->forza = 1;
    for (int i = 0; i < n; ++i)
        ia->curvatura[i] = 0.0f;
    for (int i = 100; i <= 110; ++i)
        ia->curvatura[i] = 0.004f + 0.002f * (i - 100);
    for (int i = 111; i <= 130; ++i)
        ia->curvatura[i] = 0.024f;
    ia->curvatura[200] = 0.01f;
    ia->curvatura[201] = 0.02f;
    for (int i = 0; i < 3 * n; ++i)
        ia->passo_ricerca(c);
    ASSERT_EQ(ia->numero_staccate, 1) << "the short entry records nothing";
    EXPECT_EQ(ia->sezione_staccata[0], 110);
    EXPECT_FLOAT_EQ(ia->curvatura_staccata[0], 0.024f);
    EXPECT_FLOAT_EQ(ia->distanza_staccata[0], ia->parametri.f_dist_base);
    for (int i = 100; i < 110; ++i)
        EXPECT_TRUE(ia->marcatori[i] & info_circuito_ia::marcatore_zona_frenata) << i;
    EXPECT_FALSE(ia->marcatori[110] & info_circuito_ia::marcatore_zona_frenata);
    EXPECT_FALSE(ia->marcatori[150] & info_circuito_ia::marcatore_zona_frenata);

    // Learned values survive when the entry moves by up to TOLLERPSTAC sections.
    ia->distanza_staccata[0] = 12345.0f;
    ia->accelerazione_staccata[0] = 1e-5f;
    for (int i = 100; i <= 125; ++i)
        ia->curvatura[i] = i <= 115 ? 0.004f + 0.002f * (i - 100) : 0.034f;
    for (int i = 0; i < 2 * n; ++i)
        ia->passo_ricerca(c);
    ASSERT_EQ(ia->numero_staccate, 1);
    EXPECT_EQ(ia->sezione_staccata[0], 115);
    EXPECT_FLOAT_EQ(ia->distanza_staccata[0], 12345.0f);
    EXPECT_FLOAT_EQ(ia->accelerazione_staccata[0], 1e-5f);
    rilascia(ia);
}

TEST_F(RicercaTraiettoria, ABrakingPointListOfTenTwentyFourDropsItsLastPointToInsert)
{
    prepara();
    info_circuito_ia* ia = new info_circuito_ia(v, c);
    const int massimo = info_circuito_ia::massimo_staccate;
    for (int k = 0; k < massimo; ++k) {
        ia->sezione_staccata[k] = 100000 - 10 * k;
        ia->distanza_staccata[k] = static_cast<float>(k);
    }
    ia->numero_staccate = massimo;
    ia->cursore_staccate = 0;
    ia->registra_staccata(100000 + 50, 0.01f);  // above the first point: inserted before it
    EXPECT_EQ(ia->numero_staccate, massimo);
    EXPECT_EQ(ia->sezione_staccata[0], 100050);
    EXPECT_EQ(ia->sezione_staccata[1], 100000);
    EXPECT_FLOAT_EQ(ia->distanza_staccata[massimo - 1], static_cast<float>(massimo - 2)) << "the last point went";
    EXPECT_EQ(ia->cursore_staccate, 1);

    // A point within the tolerance updates the one at the cursor; a stale one is deleted.
    ia->registra_staccata(100003, 0.02f);
    EXPECT_EQ(ia->numero_staccate, massimo);
    EXPECT_EQ(ia->sezione_staccata[1], 100003);
    EXPECT_FLOAT_EQ(ia->distanza_staccata[1], 0.0f);
    ia->registra_staccata(99975, 0.02f);  // 99990 is stale, 99980 is found again
    EXPECT_EQ(ia->numero_staccate, massimo - 1);
    EXPECT_EQ(ia->sezione_staccata[2], 99975);
    ia->livello = 2;
    rilascia(ia);
}

TEST_F(RicercaTraiettoria, ACircuitOfFiveThousandSegmentsSizesItsArrays)
{
    parametri_circuito p;
    p.segmenti = 5000;
    p.inizio_corsia_box = 4800;
    p.fine_corsia_box = 4990;
    prepara(p);
    ASSERT_EQ(c->num_segmenti, 5000);
    info_circuito_ia* ia = new info_circuito_ia(v, c);
    EXPECT_EQ(ia->numero_sezioni, 5000);
    EXPECT_EQ(ia->offset.size(), 5000u);
    EXPECT_EQ(ia->marcatori.size(), 5000u);
    // Passes over every section at two levels, and the scan at level 1.
    for (int i = 0; i < 4 * 5000; ++i)
        ia->passo_ricerca(c);
    ia->livello = 1;
    for (int i = 0; i < 2 * 5000; ++i)
        ia->passo_ricerca(c);
    for (int i = 4096; i < 5000; ++i)
        ASSERT_LE(ia->offset[i], ia->limite_max[i] + 1e-5f);
    ia->livello = 2;
    rilascia(ia);
}

TEST_F(RicercaTraiettoria, ASearchStepAllocatesNothing)
{
    prepara();
    info_circuito_ia* ia = new info_circuito_ia(v, c);
    const int n = c->num_segmenti;
    int64_t allocazioni = 0;
    {
        conta_allocazioni conta;
        for (int i = 0; i < 3 * n; ++i)
            ia->passo_ricerca(c);
        ia->livello = 1;
        for (int i = 0; i < 3 * n; ++i)
            ia->passo_ricerca(c);
        allocazioni = conta.numero();
    }
    EXPECT_EQ(allocazioni, 0);
    ia->livello = 2;
    rilascia(ia);
}
