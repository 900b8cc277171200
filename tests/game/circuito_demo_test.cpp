// The demo circuit as shipped: layout, track positions, headings of the grid and the boxes.
#include <cmath>
#include <cstdlib>

#include "CorpoRigidoDYX.h"
#include "aiuto_circuito.h"

namespace {

// A temporary folder holding the demo circuit, loaded once per test.
class Demo : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    info_circuito info;
    circuito_modello* c = nullptr;

    void SetUp() override
    {
        scrivi_circuito_prova("demo", testo_circuito(parametri_circuito{}, &info));
        c = carica_circuito("demo");
        ASSERT_NE(c, nullptr);
    }
    void TearDown() override { rilascia(c); }

    // The lap direction at segment i: towards the next centre.
    void direzione_giro(int i, float& x, float& z) const
    {
        const float* a = c->segmenti[i].centro;
        const float* b = c->segmenti[(i + 1) % c->num_segmenti].centro;
        const float l = std::hypot(b[0] - a[0], b[2] - a[2]);
        x = (b[0] - a[0]) / l;
        z = (b[2] - a[2]) / l;
    }
};

}  // namespace

TEST_F(Demo, TheShippedFileIsTheGeneratorsText)
{
    const char* run = std::getenv("QUV_RUN_DIR");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(cartella_temporanea::leggi(std::string(run) + "/circuiti/demo/modelli/circuito.quvm"),
              testo_circuito(parametri_circuito{}));
}

TEST_F(Demo, LapSectorsAndBoxes)
{
    EXPECT_EQ(c->num_segmenti, 400);
    EXPECT_NEAR(c->lunghezza_totale, info.lunghezza, info.lunghezza * 0.001);
    EXPECT_GT(info.lunghezza, 1800.0);
    EXPECT_LT(info.lunghezza, 2200.0);
    EXPECT_EQ(c->settore1, 133);
    EXPECT_EQ(c->settore2, 266);
    // Box area 320-389: box 0 five segments before its end, 13 boxes counted from 382 down.
    EXPECT_EQ(c->anticipo_box, 16);
    EXPECT_EQ(c->numero_box(), 13);
    EXPECT_EQ(c->anticipo_griglia, 3);
    EXPECT_EQ(c->num_ostacoli, 6);
    EXPECT_STREQ(c->ostacolo(0).nome, "cono");
    EXPECT_STREQ(c->ostacolo(5).nome, "blocco");
    EXPECT_EQ(c->num_gommatura, 100);
}

TEST_F(Demo, SegmentFlagsComeFromThePitAndBoxCells)
{
    for (int i = 0; i < c->num_segmenti; ++i) {
        uint32_t atteso = 0;
        if (i >= 300 && i <= 395)
            atteso |= flag_segmento_corsia_box;
        if (i >= 320 && i <= 389)
            atteso |= flag_segmento_area_box | flag_segmento_box_presente;
        EXPECT_EQ(c->segmenti[i].flag, atteso) << i;
    }
    // The first pit segment and the first box segment.
    EXPECT_FLOAT_EQ(c->distanza_ingresso_box, c->segmenti[300].distanza_inizio);
    EXPECT_FLOAT_EQ(c->distanza_area_box, c->segmenti[320].distanza_inizio);
    // The pit line is blended over 50 segments from the far edge of the track (the pit is on the
    // positive side, the blend starts at the low drivable limit).
    EXPECT_FLOAT_EQ(c->distanza_inizio_raccordo, c->segmenti[249].distanza_inizio);
    EXPECT_NEAR(c->segmenti[249].linea_corsia, c->segmenti[249].limite_basso, 1e-4);
    EXPECT_NEAR(c->laterale_ingresso_box, 12.5f, 0.05f);
    // After the exit the last pit-lane value holds for 50 segments.
    EXPECT_FLOAT_EQ(c->segmenti[396].linea_corsia, c->segmenti[395].linea_corsia);
    EXPECT_FLOAT_EQ(c->segmenti[45].linea_corsia, c->segmenti[395].linea_corsia);
}

TEST_F(Demo, LimitsAreTheTarmacAndTheWalls)
{
    // Tarmac -6 .. 6; the low wall cell ends at -10; on the high side the first wall cell starts at 21.
    // Offsets are measured to the midpoints of the boundary points: a little short in the corners.
    for (int i : {50, 100, 200, 240}) {
        EXPECT_NEAR(c->segmenti[i].limite_basso, -6.0f, 0.1f) << i;
        EXPECT_NEAR(c->segmenti[i].limite_alto, 6.0f, 0.1f) << i;
        EXPECT_NEAR(c->segmenti[i].muro_basso, -10.0f, 0.1f) << i;
        EXPECT_NEAR(c->segmenti[i].muro_alto, 21.0f, 0.15f) << i;
    }
    // Where the pit line crosses, the run-off between track and pit lane is tarmac.
    for (int i : {250, 299, 396, 20, 45})
        EXPECT_NEAR(c->segmenti[i].limite_alto, 10.0f, 0.1f) << i;
    EXPECT_NEAR(c->segmenti[46].limite_alto, 6.0f, 0.1f);
}

namespace {

// What a wheel finds at a lateral offset by the centre of segment i (the middle of the file's section i):
// 0x200 on tarmac, 0x300 on sand.
uint32_t fondo(circuito_modello* c, int i, float laterale)
{
    float p[3];
    c->punto_laterale(static_cast<codice_posizione>(i), p, laterale, 0.0f);
    triangolo_terreno_dy* suggerimento = nullptr;
    const triangolo_terreno_dy* t = c->trova_triangolo(p[0], p[1], p[2], &suggerimento);
    return t != nullptr ? t->superficie->flag & 0x300u : 0u;
}

}  // namespace

TEST_F(Demo, ThePitLinesWayAndTheInsideOfTheCornersAreTarmacTheRestOfTheRunOffSand)
{
    // From the blend's start at 249 (on the low edge) through the pit lane to 50 segments past its exit at
    // 395: under the pit line, and across the whole strip between the track and the pit-lane cells after
    // the exit.
    for (int k = 250; k <= 400 + 45; ++k) {
        const int i = k % 400;
        EXPECT_EQ(fondo(c, i, c->laterale_corsia_box(static_cast<codice_posizione>(i), 0.0f)), 0x200u) << i;
        if (k >= 396)
            for (float l : {6.5f, 9.5f, 10.5f, 14.5f})
                EXPECT_EQ(fondo(c, i, l), 0x200u) << i << " " << l;
    }
    // Corners: the run-off on the inside paved (4 m), the outside sand. Positive spare values turn with the
    // inside at the low laterals.
    int curve = 0;
    for (int i = 50; i < 250; ++i) {
        const float r = c->segmenti[i].raggio;
        if (std::fabs(r) < 1000.0f) {
            ++curve;
            EXPECT_EQ(fondo(c, i, r > 0.0f ? -7.0f : 7.0f), 0x200u) << i;
            EXPECT_EQ(fondo(c, i, r > 0.0f ? -9.5f : 9.5f), 0x200u) << i;
            EXPECT_EQ(fondo(c, i, r > 0.0f ? 7.0f : -7.0f), 0x300u) << i;
        } else {
            EXPECT_EQ(fondo(c, i, -7.0f), 0x300u) << i;
            EXPECT_EQ(fondo(c, i, 7.0f), 0x300u) << i;
        }
        EXPECT_EQ(fondo(c, i, 0.0f), 0x200u) << i;
    }
    // Corners 2 to 4 lie there: 119 + 76 + 95 m of some 5.12 m segments.
    EXPECT_NEAR(curve, 57, 1);
    // Beside the pit lane the run-off between it and the track stays sand.
    for (int i = 300; i <= 395; ++i)
        EXPECT_EQ(fondo(c, i, 8.0f), 0x300u) << i;
}

TEST_F(Demo, GridSlotsAlternateSides)
{
    struct caso { int lato, posto; bool alto; };
    const caso casi[] = {{0, 0, false}, {0, 1, true}, {0, 2, false}, {1, 0, true}, {1, 1, false}, {1, 4, true}};
    for (const caso& k : casi) {
        c->lato_partenza = k.lato;
        float p[3];
        c->posizione_griglia(k.posto, p);
        const codice_posizione s = static_cast<codice_posizione>(397 - 4 * k.posto);
        const segmento_circuito& g = c->segmenti[s];
        const float atteso = k.alto ? 0.75f * g.limite_alto + 0.25f * g.limite_basso
                                    : 0.25f * g.limite_alto + 0.75f * g.limite_basso;
        EXPECT_NEAR(c->coordinata_laterale(p, s), atteso, 1e-3) << k.lato << " " << k.posto;
        EXPECT_EQ(p[1], 0.0f);
    }
}

TEST_F(Demo, EverySegmentCentreIsOnItsSegment)
{
    triangolo_terreno_dy* suggerimento = nullptr;
    for (int i = 0; i < c->num_segmenti; ++i) {
        const codice_posizione r = c->localizza(c->segmenti[i].centro, static_cast<codice_posizione>(i), &suggerimento);
        EXPECT_EQ(r, crea_codice_posizione(zona_tracciato, static_cast<uint32_t>(i))) << i;
    }
}

TEST_F(Demo, EveryCellCentroidGivesItsSegmentAndZone)
{
    triangolo_terreno_dy* suggerimento = nullptr;
    int per_zona[5] = {};
    for (int i = 0; i < c->num_segmenti; ++i)
        for (int j = 0; j < info.celle; ++j) {
            const float* p = &info.centroidi[3 * (i * info.celle + j)];
            const int zona = info.zone[i * info.celle + j];
            const codice_posizione r = c->localizza(p, static_cast<codice_posizione>(i), &suggerimento);
            ASSERT_EQ(r, crea_codice_posizione(static_cast<uint32_t>(zona), static_cast<uint32_t>(i)))
                << "segment " << i << " cell " << j;
            ++per_zona[zona];
        }
    for (int z = 0; z < 5; ++z)
        EXPECT_GT(per_zona[z], 0) << z;
}

TEST_F(Demo, APointOffTheMeshIsZoneThreeByThePreviousSegment)
{
    // 60 m outside segment 10, beyond every cell.
    const segmento_circuito& s = c->segmenti[10];
    const float p[3] = {s.centro[0] + s.coseno * 60.0f, s.centro[1], s.centro[2] - s.seno * 60.0f};
    triangolo_terreno_dy* suggerimento = nullptr;
    EXPECT_EQ(c->localizza(p, 10, &suggerimento), crea_codice_posizione(zona_fuori_pista, 10));
    EXPECT_EQ(suggerimento, nullptr);
    // From a neighbour the centre planes still find segment 10.
    EXPECT_EQ(c->localizza(p, 12, &suggerimento), crea_codice_posizione(zona_fuori_pista, 10));
    // A body flung far away or broken to NaN is off the circuit, not a fault.
    const float lontano[3] = {1e20f, 0.0f, -1e20f};
    EXPECT_EQ(zona_di(c->localizza(lontano, 10, &suggerimento)), zona_fuori_pista);
    const float rotto[3] = {std::nanf(""), 0.0f, 0.0f};
    EXPECT_EQ(c->localizza(rotto, 10, &suggerimento), 0u);
    EXPECT_EQ(c->calcola_altezza(lontano), c->altezza_minima);
}

TEST_F(Demo, SegmentFractionRisesFromEntryToExit)
{
    for (int i : {5, 150, 330}) {
        const segmento_circuito& a = c->segmenti[(i + 399) % 400];
        const segmento_circuito& b = c->segmenti[i];
        const segmento_circuito& d = c->segmenti[i + 1];
        float precedente = -1.0f;
        for (int k = 0; k <= 10; ++k) {
            // From the midpoint of the previous centre and this one to the midpoint of this and the next.
            const float t = k / 10.0f;
            float p[3];
            for (int q = 0; q < 3; ++q) {
                const float entrata = 0.5f * (a.centro[q] + b.centro[q]);
                const float uscita = 0.5f * (b.centro[q] + d.centro[q]);
                p[q] = entrata + t * (uscita - entrata);
            }
            const float f = c->frazione_segmento(p, static_cast<codice_posizione>(i));
            EXPECT_GE(f, precedente) << i << " " << k;
            precedente = f;
            if (k == 0 || k == 10) {
                EXPECT_NEAR(f, k / 10.0f, 1e-3);
            }
        }
    }
    // Past the end the index wraps: 400 is segment 0.
    const float* p = c->segmenti[0].centro;
    EXPECT_EQ(c->frazione_segmento(p, 400), c->frazione_segmento(p, 0));
}

TEST_F(Demo, CarsOnTheGridAndInTheBoxesFaceAlongTheLap)
{
    corpo_rigido_dy corpo("prova");
    auto controlla = [&](const float p[3], float angolo, int s, const char* dove, int i) {
        corpo.imposta_posa(p[0], p[1], p[2], angolo, 0.0f, 1.0f, 0.0f);
        const float(*m)[4] = corpo.cinematica->matrice_mondo;
        float x, z;
        direzione_giro(s, x, z);
        // Forward is the body's -z.
        EXPECT_GE(-(m[2][0] * x + m[2][2] * z), 0.99f) << dove << " " << i;
        // +1 m of lateral is on the body's right, its +x.
        const segmento_circuito& g = c->segmenti[s];
        EXPECT_GE(m[0][0] * g.coseno - m[0][2] * g.seno, 0.99f) << dove << " " << i;
    };
    for (int i = 0; i < 20; ++i) {
        float p[3];
        const float angolo = c->posizione_griglia(i, p);
        controlla(p, angolo, 397 - 4 * i, "grid", i);
    }
    for (int i = 0; i < c->numero_box(); ++i) {
        float p[3];
        const float angolo = c->posizione_box(i, p);
        controlla(p, angolo, 384 - 5 * i, "box", i);
    }
}

TEST_F(Demo, CornersAreSignedRadii)
{
    int sinistra = 0, destra = 0;
    for (int i = 0; i < c->num_segmenti; ++i) {
        const float r = c->segmenti[i].raggio;
        if (std::fabs(r) >= 1000.0f)
            continue;
        EXPECT_GE(std::fabs(r), 30.0f);
        EXPECT_LE(std::fabs(r), 150.0f);
        // A left-hand corner (positive) has its inside on the low-lateral side.
        const segmento_circuito& a = c->segmenti[i];
        const segmento_circuito& b = c->segmenti[(i + 1) % c->num_segmenti];
        const float curva = std::sin(b.angolo - a.angolo);
        // The heading grows through a left-hand corner (the last segment of a corner may be straight ahead).
        if (r > 0) {
            ++sinistra;
            EXPECT_GT(curva, -1e-3f) << i;
        } else {
            ++destra;
            EXPECT_LT(curva, 1e-3f) << i;
        }
    }
    EXPECT_GT(sinistra, 0);
    EXPECT_GT(destra, 0);
}
