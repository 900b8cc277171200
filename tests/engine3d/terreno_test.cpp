// The terrain height field: grid rounding, wrapped indices, bilinear queries (far from the origin, at
// cell and tile edges, with NaN and huge coordinates), the strip index lists, the tile build and, on GL,
// tiled and immediate drawing that covers the view wherever the camera is.
#include "Kr8_Geometria.h"
#include "Kr8_Materiale.h"
#include "Kr8_Mondo.h"
#include "Kr8_Shader.h"
#include "Kr8_Terreno.h"
#include "Kr8_Texture2d.h"
#include "banco_gl.h"
#include "registro_log.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// Heights h(i, j) = i + 10 j on a grid of 4 with cells of 2 m.
terreno3d* rampa()
{
    terreno3d* t = new terreno3d("rampa", 4, 2.0f);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            t->imposta_altezza(i, j, static_cast<float>(i + 10 * j));
    return t;
}

}  // namespace

TEST(Terreno, SizeRoundsUpToAPowerOfTwo)
{
    const int casi[][2] = {{100, 128}, {128, 128}, {129, 256}, {1, 1}, {3, 4}};
    for (const auto& k : casi) {
        terreno3d t("arrotondato", k[0], 1.0f);
        EXPECT_EQ(t.ottieni_dimensione(), k[1]) << k[0];
        EXPECT_EQ(t.maschera, static_cast<uint32_t>(k[1] - 1));
        EXPECT_EQ(t.raggio_vista, k[1]);
    }
}

TEST(Terreno, SizesOutsideTheArraysAreRefused)
{
    for (int dimensione : {0, -5, 8193, 1 << 30}) {
        registro_log log;
        terreno3d* t = nullptr;
        EXPECT_EQ(testo_lanciato([&] { t = new terreno3d("troppo", dimensione, 1.0f); }), "troppo") << dimensione;
        EXPECT_EQ(t, nullptr);
        EXPECT_TRUE(log.contiene("Exception! troppo")) << log.testo();
    }
}

TEST(Terreno, IndicesWrapWithThePeriod)
{
    terreno3d* t = rampa();
    EXPECT_FLOAT_EQ(t->ottieni_altezza(-1, 0), 3.0f);
    EXPECT_FLOAT_EQ(t->ottieni_altezza(4 + 2, -4 + 1), 12.0f);
    EXPECT_FLOAT_EQ(t->ottieni_altezza(-4001, -7), 3.0f + 10.0f);
    t->imposta_altezza(-1, -1, 99.0f);
    EXPECT_FLOAT_EQ(t->ottieni_altezza(3, 3), 99.0f);
    t->imposta_contrassegno(5, 6, -2);
    EXPECT_EQ(t->ottieni_contrassegno(2, 2), 5);
    rilascia(t);
}

TEST(Terreno, BilinearHeightsAgainstHandValues)
{
    terreno3d* t = rampa();
    struct caso {
        float x, z, h;
    };
    const caso casi[] = {
        {0.0f, 0.0f, 0.0f},          // grid point
        {1.0f, 1.0f, 5.5f},          // middle of a cell: mean of 0, 1, 10, 11
        {2.0f, 4.0f, 21.0f},         // cell corner (1, 2)
        {3.0f, 0.0f, 1.5f},          // along a cell edge
        {0.5f, 3.0f, 15.25f},        // u 0.25, v 1.5 -> cell (0, 1) with v 0.5
        {8.0f, 0.0f, 0.0f},          // x = N cell equals x = 0
        {7.0f, 0.0f, 1.5f},          // between grid points 3 and 4 (= 0): 3 and 0
        {-1.0f, 0.0f, 1.5f},         // the same place one period earlier
        {8000.0f + 3.0f, 16000.0f + 1.0f, 6.5f},   // 1000 and 2000 periods away: (3, 1)
        {-8000.0f + 3.0f, -8.0f + 1.0f, 6.5f},
    };
    for (const caso& k : casi)
        EXPECT_NEAR(t->altezza_interpolata(k.x, k.z), k.h, 1e-4f) << k.x << ", " << k.z;
    rilascia(t);
}

TEST(Terreno, QueriesAreContinuousAcrossTileAndPeriodEdges)
{
    // Tiles of 64 cells of 0.5 m on a grid of 128: tile edges at x = 32 m, periods every 64 m.
    terreno3d t("bordi", 128, 0.5f);
    for (int j = 0; j < 128; ++j)
        for (int i = 0; i < 128; ++i)
            t.imposta_altezza(i, j, static_cast<float>((i * 37 + j * 11) % 23) * 0.25f);
    for (float bordo : {32.0f, 64.0f, -64.0f, 640.0f}) {
        const int i = static_cast<int>(std::floor(bordo / 0.5f));
        EXPECT_FLOAT_EQ(t.altezza_interpolata(bordo, 10.0f), t.ottieni_altezza(i, 20)) << bordo;
        const float prima = t.altezza_interpolata(bordo - 0.001f, 10.0f);
        const float dopo = t.altezza_interpolata(bordo + 0.001f, 10.0f);
        EXPECT_NEAR(prima, t.ottieni_altezza(i, 20), 0.03f) << bordo;
        EXPECT_NEAR(dopo, t.ottieni_altezza(i, 20), 0.03f) << bordo;
    }
    // A quarter into the cell after the tile edge at x = 32 m, z = 10.25 m.
    const float h00 = t.ottieni_altezza(64, 20), h10 = t.ottieni_altezza(65, 20);
    const float h01 = t.ottieni_altezza(64, 21), h11 = t.ottieni_altezza(65, 21);
    const float attesa = 0.75f * 0.5f * h00 + 0.25f * 0.5f * h10 + 0.75f * 0.5f * h01 + 0.25f * 0.5f * h11;
    EXPECT_NEAR(t.altezza_interpolata(32.125f, 10.25f), attesa, 1e-5f);
}

TEST(Terreno, NaNAndHugeCoordinatesReadIndexZero)
{
    terreno3d* t = rampa();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FLOAT_EQ(t->altezza_interpolata(nan, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(t->altezza_interpolata(1e30f, 4.0f), 20.0f);
    EXPECT_FLOAT_EQ(t->altezza_interpolata(-inf, nan), 0.0f);
    EXPECT_FLOAT_EQ(t->altezza_interpolata(2.0f, 3e9f), 1.0f);
    // Integral values beyond 2^23 are used as they are: 2^24 cells is a whole number of periods.
    EXPECT_FLOAT_EQ(t->altezza_interpolata(2.0f * 16777216.0f, 2.0f), 10.0f);
    rilascia(t);
}

TEST(Terreno, SettingsAndTexturePlanes)
{
    terreno3d t("impostazioni", 64, 0.5f);
    EXPECT_FLOAT_EQ(t.ottieni_fattore_dettaglio(), 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(t.ottieni_parametro_ausiliario(), 0.03125f);
    t.imposta_fattore_dettaglio(0.25f);
    EXPECT_FLOAT_EQ(t.dettaglio_effettivo, 0.25f);
    t.imposta_parametro_ausiliario(3.0f);
    EXPECT_FLOAT_EQ(t.ottieni_parametro_ausiliario(), 3.0f);
    EXPECT_FLOAT_EQ(t.ottieni_passo(), 0.5f);
    t.imposta_dimensione_blocco(0);
    t.imposta_dimensione_blocco(-3);
    EXPECT_EQ(t.dimensione_blocco, 64);
    t.imposta_dimensione_blocco(16);
    EXPECT_EQ(t.dimensione_blocco, 16);

    materiale3d* m = new materiale3d("piani_terreno");
    const float s[4] = {0.1f, 0.0f, 0.0f, 2.0f}, tt[4] = {0.0f, 0.0f, 0.2f, 3.0f};
    for (int i = 0; i < 4; ++i) {
        m->piano_s[0][i] = s[i];
        m->piano_t[0][i] = tt[i];
    }
    t.imposta_materiale(m);
    EXPECT_EQ(m->riferimenti, 2);
    EXPECT_FLOAT_EQ(t.ottieni_piano_s()[3], 2.0f);
    EXPECT_FLOAT_EQ(t.ottieni_piano_t()[2], 0.2f);
    const float nuovo[4] = {0.5f, 0.0f, 0.0f, 7.0f};
    t.imposta_piano_s(nuovo);
    EXPECT_FLOAT_EQ(m->piano_s[0][3], 7.0f);
    EXPECT_FLOAT_EQ(t.ottieni_piano_s()[0], 0.5f);
    t.imposta_materiale(nullptr);
    EXPECT_EQ(m->riferimenti, 1);
    EXPECT_FLOAT_EQ(t.ottieni_piano_s()[3], 7.0f);
    rilascia(m);
}

TEST(StrisciaLod, FourCellsAtStepFourElementByElement)
{
    // Rows and columns 0 .. 6, vertex r * 7 + c: top skirt, one band, the connector, the bottom skirt.
    const std::vector<uint32_t> attesi = {8,  1,  12, 5,  5,                                    // top skirt
                                          35, 35, 7,  36, 8, 40, 12, 41, 13, 13,                // band rows 1-5
                                          43,                                                   // connector
                                          43, 36, 47, 40};                                      // bottom skirt
    EXPECT_EQ(costruisci_striscia_lod(4, 4, nullptr), static_cast<int>(attesi.size()));
    std::vector<uint32_t> indici(attesi.size() + 1, 0xFFFFFFFFu);
    EXPECT_EQ(costruisci_striscia_lod(4, 4, indici.data()), static_cast<int>(attesi.size()));
    for (size_t i = 0; i < attesi.size(); ++i)
        EXPECT_EQ(indici[i], attesi[i]) << i;
    EXPECT_EQ(indici.back(), 0xFFFFFFFFu);
}

TEST(StrisciaLod, CountsAndBoundsOfEveryLevel)
{
    for (int t : {4, 16, 64}) {
        for (int s = 1; s <= t; s *= 2) {
            const int colonne = t / s + 1;
            const int bande = t / s;
            const int atteso = 2 * colonne + 1 + bande * (3 + 2 * colonne + 3) + 1 + 2 * colonne;
            std::vector<uint32_t> indici(static_cast<size_t>(atteso));
            ASSERT_EQ(costruisci_striscia_lod(t, s, indici.data()), atteso) << t << "/" << s;
            for (uint32_t i : indici)
                ASSERT_LT(i, static_cast<uint32_t>((t + 3) * (t + 3))) << t << "/" << s;
        }
    }
}

// Drawing ------------------------------------------------------------------------------------------------

class TerrenoGL : public TestGL {
protected:
    void SetUp() override
    {
        TestGL::SetUp();
        materiale3d::imposta_directory(cartella_run("materiali").c_str());
        shader3d::imposta_directory(cartella_run("materiali").c_str());
        texture2d::imposta_directory(cartella_run("materiali").c_str());
        banco_gl::imposta_luci(0, 0, 1, false);
    }
    void TearDown() override
    {
        materiale3d::imposta_directory("");
        shader3d::imposta_directory("");
        texture2d::imposta_directory("");
        TestGL::TearDown();
    }

    // Looks straight down at (x, z) from the height given, through a 90-degree frustum.
    static void guarda_in_basso(mondo3d& m, float x, float altezza, float z)
    {
        m.imposta_modo_matrice(GL_PROJECTION);
        m.carica_identita();
        m.moltiplica_frustum(-1, 1, -1, 1, 1, 4000);
        m.calcola_piani_frustum();
        m.imposta_modo_matrice(GL_MODELVIEW);
        m.carica_identita();
        m.ruota(1.5707964f, 1, 0, 0);
        m.trasla(-x, -altezza, -z);
    }

    // Pixels of the window that still show the clear colour (magenta).
    static int pixel_vuoti()
    {
        std::vector<unsigned char> p(banco_gl::larghezza * banco_gl::altezza * 4);
        glReadPixels(0, 0, banco_gl::larghezza, banco_gl::altezza, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        int n = 0;
        for (size_t i = 0; i < p.size(); i += 4)
            if (p[i] == 255 && p[i + 1] == 0 && p[i + 2] == 255)
                ++n;
        return n;
    }

    static void pulisci()
    {
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

TEST_F(TerrenoGL, TilesAndLevelsOfABuild)
{
    terreno3d t("blocchi", 128, 1.0f);
    for (int j = 0; j < 128; ++j)
        for (int i = 0; i < 128; ++i)
            t.imposta_altezza(i, j, static_cast<float>((i * 7 + j * 3) % 11));
    t.costruisci_blocchi();
    ASSERT_NE(t.blocchi, nullptr);
    EXPECT_EQ(t.blocchi->numero, 4);
    EXPECT_EQ(t.blocchi_per_lato, 2);
    for (int l = 0; l < 7; ++l)
        EXPECT_NE(t.indici_lod[l], nullptr) << l;
    EXPECT_EQ(t.indici_lod[7], nullptr);

    // Tile (1, 0): vertex (row k + 1, column l + 1) is grid point (l + 64, k).
    geometria3d* g = t.blocchi->elemento(1);
    EXPECT_STREQ(g->nome, "G_TERRENO");
    const int lato = 67;
    EXPECT_EQ(g->numero_vertici, lato * lato);
    const float* p = g->valore(1 * lato + 1, 0);
    EXPECT_FLOAT_EQ(p[0], 64.0f);
    EXPECT_FLOAT_EQ(p[1], t.ottieni_altezza(64, 0));
    EXPECT_FLOAT_EQ(p[2], 0.0f);
    const float* q = g->valore(11 * lato + 21, 0);
    EXPECT_FLOAT_EQ(q[0], 84.0f);
    EXPECT_FLOAT_EQ(q[1], t.ottieni_altezza(84, 10));
    EXPECT_FLOAT_EQ(q[2], 10.0f);
    const float* nn = g->valore(11 * lato + 21, 1);
    const float nx = (t.ottieni_altezza(83, 10) - t.ottieni_altezza(85, 10)) / 2.0f;
    const float nz = (t.ottieni_altezza(84, 9) - t.ottieni_altezza(84, 11)) / 2.0f;
    const float lunghezza = std::sqrt(nx * nx + 1.0f + nz * nz);
    EXPECT_NEAR(nn[0], nx / lunghezza, 1e-5f);
    EXPECT_NEAR(nn[1], 1.0f / lunghezza, 1e-5f);
    // The skirt sits at the tile's minimum (0 here) below its inner neighbour.
    for (int c = 0; c < lato; ++c) {
        EXPECT_FLOAT_EQ(g->valore(c, 0)[1], 0.0f) << c;
        EXPECT_FLOAT_EQ(g->valore(c * lato + lato - 1, 0)[1], 0.0f) << c;
        EXPECT_FLOAT_EQ(g->valore(c, 0)[0], g->valore(lato + c, 0)[0]) << c;
    }
}

TEST_F(TerrenoGL, TooFewTilesFallsBackToImmediateDrawing)
{
    registro_log log;
    terreno3d t("piccolo", 64, 1.0f);
    t.costruisci_blocchi();
    EXPECT_EQ(t.blocchi, nullptr);
    EXPECT_TRUE(log.contiene("troppo poche geometrie x terreno! 1 ")) << log.testo();
}

TEST_F(TerrenoGL, TheViewIsCoveredWhereverTheCameraIs)
{
    materiale3d* materiale = materiale3d::carica("demo_campagna");
    struct caso {
        int dimensione;
        float x, z;
    };
    // Tiled grids at the origin, three periods away and behind it; the immediate path likewise.
    const caso casi[] = {{128, 10, 20}, {128, 3 * 128 + 10, 3 * 128 + 20}, {128, -3 * 128 - 5, 7 * 128},
                         {64, 10, 20},  {64, 5 * 64 + 1, -9 * 64}};
    for (const caso& k : casi) {
        terreno3d t("copertura", k.dimensione, 1.0f);
        t.imposta_raggio_vista(512);   // blocks drawn reach well past the view at either side
        t.imposta_materiale(materiale);
        t.costruisci_blocchi();
        mondo3d m;
        guarda_in_basso(m, k.x, 30.0f, k.z);
        pulisci();
        t.disegna(&m, PASSATA_OPACA);
        EXPECT_EQ(pixel_vuoti(), 0) << k.dimensione << " at " << k.x << ", " << k.z;
        // The periodic offset moved the texture planes; they are back to the material's.
        EXPECT_FLOAT_EQ(t.ottieni_piano_s()[3], materiale->piano_s[0][3]);
        EXPECT_FLOAT_EQ(t.ottieni_piano_t()[3], materiale->piano_t[0][3]);
        EXPECT_EQ(m.profondita[1], 0);
    }
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    rilascia(materiale);
}

TEST_F(TerrenoGL, CoarsestLevelsStillCoverAndNothingDrawsWithoutMaterialOrWorld)
{
    materiale3d* materiale = materiale3d::carica("demo_campagna");
    terreno3d t("grossolano", 256, 1.0f);
    t.imposta_materiale(materiale);
    t.costruisci_blocchi();
    t.imposta_fattore_dettaglio(1e6f);
    mondo3d m;
    guarda_in_basso(m, 1000.0f, 20.0f, -500.0f);
    pulisci();
    t.disegna(&m, PASSATA_OPACA);
    EXPECT_EQ(pixel_vuoti(), 0);

    pulisci();
    t.disegna(nullptr, PASSATA_OPACA);
    terreno3d spoglio("spoglio", 256, 1.0f);
    spoglio.costruisci_blocchi();
    spoglio.disegna(&m, PASSATA_OPACA);
    EXPECT_EQ(pixel_vuoti(), banco_gl::larghezza * banco_gl::altezza);
    rilascia(materiale);
}

TEST_F(TerrenoGL, ACameraWithNoCellToStandOnDrawsNothing)
{
    materiale3d* materiale = materiale3d::carica("demo_campagna");
    for (int dimensione : {256, 64}) {   // tiled and immediate
        terreno3d t("lontano", dimensione, 1.0f);
        t.imposta_materiale(materiale);
        t.costruisci_blocchi();
        for (float x : {std::numeric_limits<float>::quiet_NaN(), 3e9f, -1e30f}) {
            mondo3d m;
            guarda_in_basso(m, x, 30.0f, 0.0f);
            pulisci();
            t.disegna(&m, PASSATA_OPACA);
            EXPECT_EQ(pixel_vuoti(), banco_gl::larghezza * banco_gl::altezza) << dimensione << " at " << x;
            EXPECT_EQ(m.profondita[1], 0);
        }
    }
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    rilascia(materiale);
}

TEST_F(TerrenoGL, TilesOutsideTheViewAreCulled)
{
    terreno3d t("cull", 256, 1.0f);
    mondo3d m;
    guarda_in_basso(m, 0.0f, 10.0f, 0.0f);
    m.calcola_piani_frustum();
    materiale3d* materiale = materiale3d::carica("demo_campagna");
    t.imposta_materiale(materiale);
    t.disegna(&m, PASSATA_OPACA);   // fills the object-space planes
    EXPECT_EQ(t.sfera_visibile(0.0f, 0.0f, 0.0f, 1.0f), 1);
    EXPECT_EQ(t.sfera_visibile(0.0f, 50.0f, 0.0f, 1.0f), 0);     // above the camera
    EXPECT_EQ(t.sfera_visibile(200.0f, 0.0f, 0.0f, 1.0f), 0);    // far to the side
    EXPECT_EQ(t.sfera_visibile(200.0f, 0.0f, 0.0f, 500.0f), 1);  // but large enough to reach in
    EXPECT_NEAR(t.camera[1], 10.0f, 1e-4f);
    rilascia(materiale);
}

TEST_F(TerrenoGL, TheSkirtRingLeavesItsInnerSquareOpen)
{
    materiale3d* materiale = materiale3d::carica("demo_campagna");
    terreno3d t("contorno", 64, 1.0f);
    t.imposta_materiale(materiale);
    mondo3d m;
    guarda_in_basso(m, 0.0f, 10.0f, 0.0f);
    pulisci();
    // Inner half-size 4 at height 0, the outer edge 16 out and 3 down: seen from 10 m up the ring fills
    // the view (half-width 10 at the ground) except the inner square, 4 / 10 of the half-width.
    t.disegna_contorno(&m, PASSATA_OPACA, 4.0f, 3.0f);
    EXPECT_TRUE(colore_vicino(64, 64, 255, 0, 255, 0));
    EXPECT_TRUE(colore_vicino(64 + 20, 64 - 20, 255, 0, 255, 0));
    EXPECT_FALSE(colore_vicino(64 + 40, 64, 255, 0, 255, 0));
    EXPECT_FALSE(colore_vicino(5, 120, 255, 0, 255, 0));
    rilascia(materiale);
}
