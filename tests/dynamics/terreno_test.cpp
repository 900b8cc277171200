/*
 * Checks how a terrain answers questions about a point: which triangle lies under it, at what
 * height, with what normal and surface. Each terrain is filled with quads and then built by
 * costruisci, which fits the triangles and sorts them into regions; the triangles point into the
 * corner arrays, so a changed corner needs another build before the next query. Queries may carry
 * a hint, the triangle found last, which the search reads and updates. Walls, the relief noise and
 * the integer list are tested without a terrain.
 */
#include <gtest/gtest.h>

#include "QUV3base.h"
#include "TerrenoDYX.h"
#include "dynamics/terreno_prova.h"
#include "foundation/cartella_temporanea.h"

TEST(Terreno, UnGrandeSuoloDiDueTriangoliSiTrovaOvunque)
{
    terreno_prova t;
    t.aggiungi_quad(-300, -300, 300, 300, 2.0f);
    t.costruisci();
    // Hits are counted apart from the heights because a point outside the triangles gets the
    // lowest terrain height, which here is also 2.0. The height check alone would pass even if the
    // search failed.
    int trovati = 0, punti = 0;
    for (float x = -299; x < 300; x += 13.7f)
        for (float z = -299; z < 300; z += 11.3f) {
            const float p[3] = {x, 2.5f, z};
            float n[3];
            punti++;
            if (t.trova_triangolo(x, 2.5f, z, nullptr))
                trovati++;
            EXPECT_NEAR(t.calcola_altezza(p, n), 2.0f, 1e-4) << x << " " << z;
            EXPECT_NEAR(n[1], 1.0f, 1e-6);
        }
    EXPECT_EQ(trovati, punti);
}

TEST(Terreno, PendenzaDelPianoEPianoDiContatto)
{
    terreno_prova t;
    t.aggiungi_quad(-20, -20, 20, 20, 1.0f, 0.1f, 0.0f);
    t.costruisci();
    // Starts empty and is carried from point to point. Between x = 0.5 and x = 7 the points cross
    // the quad's diagonal, at x = 4 for z = 4, so the hint names a triangle that no longer covers
    // the point and has to be replaced.
    triangolo_terreno_dy* suggerimento = nullptr;
    for (float x : {-15.0f, -3.0f, 0.5f, 7.0f, 18.0f}) {
        const float p[3] = {x, 5, 4};
        float n[3];
        float h = t.calcola_altezza(p, n, &suggerimento);
        ASSERT_NE(suggerimento, nullptr);
        // The fit takes the normals' horizontal parts as slopes: close to, not exactly, the plane.
        EXPECT_NEAR(h, 1.0f + 0.1f * x, 0.05f) << x;
        EXPECT_LT(n[0], -0.08f);
        EXPECT_NEAR(n[2], 0.0f, 1e-3f);
        float piano[4];
        float d = t.calcola_piano_contatto(p, piano, &suggerimento);
        EXPECT_EQ(d, piano[3]);
        EXPECT_NEAR(piano[0], -0.1f, 0.01f);
    }
    // Exact at the corners.
    const float angolo[3] = {20, 9, 20};
    EXPECT_NEAR(t.calcola_altezza(angolo), 3.0f, 1e-4);
}

TEST(Terreno, FuoriDaiTriangoliAltezzaMinimaOGrigliaPeriodica)
{
    cartella_temporanea c;
    terreno_prova t;
    t.aggiungi_quad(0, 0, 8, 8, -1.5f);
    t.aggiungi_quad(100, 100, 108, 108, 3.0f);
    t.costruisci();
    const float fuori[3] = {50, 0, 50};
    float n[3];
    // With no triangle and no grid the lowest height of the whole terrain answers, -1.5 and not
    // 3.0. Label 0 means no triangle, as the test terrain numbers its own from 1.
    EXPECT_EQ(t.calcola_altezza(fuori, n), -1.5f);
    EXPECT_EQ(t.superficie_in_punto(fuori), &t.superficie_base);
    EXPECT_EQ(t.etichetta_in_punto(fuori), 0);

    // A refused size throws and leaves griglia null, so the terrain goes on without a grid.
    EXPECT_THROW(t.crea_griglia(6, 1.0f), const char*);
    EXPECT_THROW(t.crea_griglia(0, 1.0f), const char*);
    EXPECT_EQ(t.griglia, nullptr);
    t.crea_griglia(4, 2.0f);
    t.griglia[3 + 4 * 0] = 8.0f;  // column n - 1, row 0
    const float avvolto[3] = {-1.0f, 0, 0};  // x = -0.5 cell: halfway between column 3 and column 0
    // The grid repeats every 4 * 2.0 = 8 units, so x = -1 falls midway between column 3 at 8.0 and
    // column 0 at 0: height 4. Once present, the grid answers in place of the lowest height.
    EXPECT_NEAR(t.calcola_altezza(avvolto, n), 4.0f, 1e-6);
    EXPECT_GT(n[0], 0.0f) << "the ground falls towards +x";
    t.distruggi_griglia();
    EXPECT_EQ(t.griglia, nullptr);
}

TEST(Terreno, SuperficiSovrapposteEBit12)
{
    // Deck at y = 10 and ground at y = 0 over the same square; the ground first in the lists.
    terreno_prova t;
    t.aggiungi_quad(0, 0, 8, 8, 0.0f);
    t.aggiungi_quad(0, 0, 8, 8, 10.0f);
    t.costruisci();
    triangolo_terreno_dy* basso = t.trova_triangolo(2, 0.5f, 5, nullptr);
    ASSERT_NE(basso, nullptr);
    EXPECT_NEAR(basso->altezza_patch(2, 5), 0.0f, 1e-5);
    // 0.3 m below the deck: the deck (gap -0.3 > -0.5).
    EXPECT_NEAR(t.trova_triangolo(2, 9.7f, 5, nullptr)->altezza_patch(2, 5), 10.0f, 1e-4);
    // 0.6 m below: the ground, which comes first.
    EXPECT_NEAR(t.trova_triangolo(2, 9.4f, 5, nullptr)->altezza_patch(2, 5), 0.0f, 1e-4);

    // A valid hint is trusted, unless bit 12 says search again.
    triangolo_terreno_dy* suggerimento = basso;
    // The hint is kept because it covers the point, even though the deck is 0.2 away and the
    // ground 9.8.
    EXPECT_EQ(t.trova_triangolo(2, 9.8f, 5, &suggerimento), basso);
    const int32_t prima = flag_simulazione;
    flag_simulazione |= SIMULAZIONE_SENZA_SUGGERIMENTI;
    triangolo_terreno_dy* cercato = t.trova_triangolo(2, 9.8f, 5, &suggerimento);
    // The flags are global, so they are put back before the checks for the sake of later tests.
    flag_simulazione = prima;
    EXPECT_NE(cercato, basso);
    EXPECT_EQ(suggerimento, cercato);
}

TEST(Terreno, UnVerticeLontanoNonSforaLeRegioni)
{
    // A small circuit with one stray corner: past the region cap, or past the coordinate bound, the
    // terrain is refused and left without regions; a long thin strip under the cap still builds.
    struct caso {
        float x, z;
        bool rifiutato;
    } casi[] = {
        {400000.0f, 400000.0f, true},  // 50000 x 50000 regions: more than an int counts
        {40000.0f, 40000.0f, true},    // 5000 x 5000: over the cap
        {2.0e6f, 0.0f, true},          // beyond the coordinate bound
        {-300000.0f, 0.0f, false},     // 37500 x 3 regions
    };
    for (const caso& c : casi) {
        cartella_temporanea cartella;
        terreno_prova t;
        t.aggiungi_quad(0, 0, 8, 8, 1.0f);
        t.aggiungi_quad(10, 10, 20, 20, 1.0f);
        // Index 6 is the far corner of the second quad, shared by both of its triangles. Regions
        // are 8 units wide, so 400000 / 8 = 50000 a side, and 50000 * 50000 = 2.5e9 exceeds the
        // largest 32-bit int, 2147483647.
        t.punti[6] = {c.x, 1.0f, c.z};
        const char* errore = nullptr;
        try {
            t.costruisci();
        } catch (const char* e) {
            errore = e;
        }
        const float p[3] = {4, 1.5f, 4};
        if (c.rifiutato) {
            ASSERT_NE(errore, nullptr) << c.x << " " << c.z;
            EXPECT_STREQ(errore, "terreno troppo esteso");
            EXPECT_NE(cartella_temporanea::ultima_riga_log().find("terreno troppo esteso"), std::string::npos);
            EXPECT_EQ(t.regioni, nullptr);
            EXPECT_EQ(t.regioni_x * t.regioni_z, 0);
            // A refused terrain can still be queried: the search finds nothing and the surface
            // falls back to the default.
            EXPECT_EQ(t.trova_triangolo(4, 1.5f, 4, nullptr), nullptr);
            EXPECT_EQ(t.superficie_in_punto(p), &t.superficie_base);
            // Without the stray corner the same terrain builds again.
            t.punti[6] = {20.0f, 1.0f, 20.0f};
            t.costruisci();
        } else {
            EXPECT_EQ(errore, nullptr) << errore;
            EXPECT_LE((int64_t)t.regioni_x * t.regioni_z, MAX_REGIONI_TERRENO);
        }
        EXPECT_NEAR(t.calcola_altezza(p), 1.0f, 1e-4) << c.x << " " << c.z;
        // The lowest height is 1.0 too, so the height above does not prove that a triangle was
        // found; this does.
        EXPECT_NE(t.trova_triangolo(4, 1.5f, 4, nullptr), nullptr);
    }
}

TEST(Terreno, MuriNormaliDistanzeEstremi)
{
    float a[3] = {0, 0, 0}, b[3] = {0, 0, 10}, c[3] = {5, 1, 5};
    muro_terreno_dy m = {};
    m.estremo[0] = a;
    m.estremo[1] = b;
    m.calcola_normale();
    EXPECT_FLOAT_EQ(m.normale[0], 1.0f);
    EXPECT_FLOAT_EQ(m.distanza(2, 5), 2.0f);
    // Positive means beyond the given end, negative means on the wall's side of it: end 0 is at z
    // = 0, end 1 at z = 10.
    EXPECT_GT(m.oltre_estremo(0, 1, -1), 0.0f);
    EXPECT_LT(m.oltre_estremo(0, 1, 1), 0.0f);
    EXPECT_GT(m.oltre_estremo(1, 1, 11), 0.0f);
    EXPECT_LT(m.oltre_estremo(1, 1, 9), 0.0f);
    muro_terreno_dy zero = {};
    zero.estremo[0] = c;
    zero.estremo[1] = c;
    // Both ends coincide, so there is no direction to normalise; the normal becomes the upward one
    // instead of a division by zero.
    zero.calcola_normale();
    EXPECT_EQ(zero.normale[1], 1.0f);
}

TEST(Terreno, RilievoLiscioNellIntervallo)
{
    float minimo = 1, massimo = 0, somma = 0;
    float precedente = rumore_rilievo(0, 0);
    EXPECT_NEAR(precedente, 0.643873f, 1e-6);
    EXPECT_NEAR(rumore_rilievo(1, 4.0f), 0.605415f, 1e-6);
    // Alternates the first argument between 0 and 1 while the second runs to 1023. The sum starts
    // at i = 1, hence the division by 2047.
    for (int i = 1; i < 2048; i++) {
        float v = rumore_rilievo(i & 1, (i >> 1) * 1.0f);
        minimo = std::fmin(minimo, v);
        massimo = std::fmax(massimo, v);
        somma += v;
    }
    EXPECT_GE(minimo, 0.12f);
    EXPECT_LE(massimo, 1.0f);
    EXPECT_NEAR(somma / 2047, 0.55f, 0.08f);
    for (int i = 0; i < 1024; i++)
        EXPECT_LT(std::fabs(rumore_rilievo(0, i + 1.0f) - rumore_rilievo(0, (float)i)), 0.1f) << i;
}

TEST(Terreno, ListaInteri)
{
    lista_interi_dy l;
    for (int v : {4, 8, 15, 16})
        l.aggiungi(v);
    // Removes by value, not by index. The last element fills the gap, so 16 moves to slot 0 and
    // the order of the list is not kept.
    l.rimuovi(4);
    EXPECT_EQ(l.trova(16), 0);
    EXPECT_EQ(l.trova(4), -1);
    EXPECT_EQ(l.numero(), 3);
}
