// Primitives: linking with per-face distances and sorting, the block reader and writer, strips, merge and
// copy, the level-of-detail prefix, sector choice, and drawing on GL.
#include "Kr8_CapacitaGL.h"
#include "Kr8_Geometria.h"
#include "Kr8_Mondo.h"
#include "Kr8_Primitive.h"
#include "banco_gl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// A geometry holding the given positions (normal up, no texture).
geometria3d* geometria_di(const std::vector<std::array<float, 3>>& punti, int flag = 1)
{
    geometria3d* g = new geometria3d("prova", static_cast<int>(punti.size()), 3);
    for (const auto& p : punti) {
        int k = g->aggiungi_vertice();
        for (int c = 0; c < 3; ++c)
            g->posizione(k)[c] = p[c];
        g->valore(k, 1)[1] = 1.0f;
    }
    // With FLAG 1 the triangles are sorted at linking and drawn through vertex arrays; with 0 they
    // keep their order and are drawn one by one, each against its own distance. Tests that need
    // the second way pass 0 or set it later.
    g->FLAG = flag;
    return g;
}

// Corner i gets the same number v[i] as vertex, normal and texture index. The setters take the
// index first and the corner second, and p must have been created with at least v.size() corners.
void imposta_angoli(primitiva3d* p, const std::vector<int>& v)
{
    for (int i = 0; i < static_cast<int>(v.size()); ++i) {
        p->imposta_indice_vertice(v[i], i);
        p->imposta_indice_normale(v[i], i);
        p->imposta_indice_texture(v[i], i);
    }
}

// A primitive block read from text, through a temporary file.
primitiva3d* leggi_da_testo(const std::string& testo)
{
    return leggi_testo_con(testo, [](std::FILE* f) { return leggi_primitiva(f); });
}

std::string scritto(primitiva3d* p, bool obj = false)
{
    return testo_scritto_da([&](std::FILE* f) {
        if (obj)
            p->scrivi_obj(f);
        else
            p->scrivi(f);
    });
}

}  // namespace

TEST(Primitiva, TriangleDistancesAreTheShortestEdgeAndSortLargestFirst)
{
    // Triangles with shortest edges 0.1, 0.04 and 0.15.
    geometria3d* g = geometria_di({{0, 0, 0}, {0.1f, 0, 0}, {0, 1, 0},
                                   {5, 0, 0}, {5.04f, 0, 0}, {5, 1, 0},
                                   {9, 0, 0}, {9.15f, 0, 0}, {9, 1, 0}});
    // The distance of a face is 256 times its shortest edge: 0.1 gives 25.6, 0.04 gives 10.24 and
    // 0.15 gives 38.4. FLAG 0 keeps the given order; FLAG 1 puts 38.4 first, so the triangle
    // starting at vertex 6 leads. valori_a[0] is the largest of them in both cases.
    for (int flag : {0, 1}) {
        g->FLAG = flag;
        primitiva3d* p = crea_primitiva("TRI", 9);
        imposta_angoli(p, {0, 1, 2, 3, 4, 5, 6, 7, 8});
        p->collega_geometria(g);
        EXPECT_NEAR(p->valori_a[0], 38.4f, 1e-3);
        const float attesi[2][3] = {{25.6f, 10.24f, 38.4f}, {38.4f, 25.6f, 10.24f}};
        const int primi[2][3] = {{0, 3, 6}, {6, 0, 3}};
        for (int t = 0; t < 3; ++t) {
            EXPECT_NEAR(p->valori_b[t], attesi[flag][t], 1e-3) << flag << " " << t;
            EXPECT_EQ(p->indici_vertici[3 * t], primi[flag][t]) << flag << " " << t;
            EXPECT_EQ(p->indici_texture[3 * t], primi[flag][t]);
        }
        rilascia(p);
    }
    rilascia(g);
}

TEST(Primitiva, LinkingGivesSpherePlaneAndQuadMeasure)
{
    // A rectangle of 2 by 1 in the plane y = 0: the centre is (1, 0, 0.5) and the radius runs to a
    // corner, the root of 1 + 0.25.
    geometria3d* g = geometria_di({{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {0, 0, 1}});
    for (int flag : {0, 1}) {
        primitiva3d* q = crea_primitiva("QUAD", 4);
        q->flag = flag;
        imposta_angoli(q, {0, 1, 2, 3});
        q->collega_geometria(g);
        EXPECT_NEAR(q->centro[0], 1.0f, 1e-6);
        EXPECT_NEAR(q->centro[2], 0.5f, 1e-6);
        EXPECT_NEAR(q->raggio, std::sqrt(1.25f), 1e-6);
        // The plane through y = 0.
        EXPECT_NEAR(q->piano[0], 0, 1e-6);
        EXPECT_NEAR(q->piano[2], 0, 1e-6);
        EXPECT_NE(q->piano[1], 0.0f);
        EXPECT_NEAR(q->piano[3], 0, 1e-6);
        // Sides 2 (p0 p1, p2 p3) and 1 (p0 p3, p1 p2): the smaller, or with flag bit 0 always the second.
        EXPECT_NEAR(q->valori_b[0], 256.0f, 1e-3);
        EXPECT_NEAR(q->valori_a[0], 256.0f, 1e-3);
        rilascia(q);
    }
    primitiva3d* lunga = crea_primitiva("QUAD", 4);
    imposta_angoli(lunga, {0, 3, 2, 1});   // now p0 p1 has length 1 and p0 p3 length 2
    lunga->flag = 1;
    lunga->collega_geometria(g);
    // Bit 0 takes the side p0 p3 of length 2, giving 2 * 256 = 512, although the shorter side
    // would have given 256.
    EXPECT_NEAR(lunga->valori_b[0], 512.0f, 1e-3);
    rilascia(lunga);
    rilascia(g);
}

TEST(Primitiva, BillboardWidthsSectorBillboardAnglesAndMeshRange)
{
    geometria3d* g = geometria_di({{0, 0, 0}, {1, 3, 0}, {1, 3, 0}, {0, 5, 2}});
    primitiva3d* b = crea_primitiva("BILL", 4);
    imposta_angoli(b, {0, 1, 2, 3});
    b->collega_geometria(g);
    // Heights are ignored: the step from corner 0 to 1 is (1, 3, 0), so the width is 1, and from 2
    // to 3 it is (-1, 2, 2), so the width is the root of 1 + 4. The drawing distance is 512 times
    // the larger width.
    EXPECT_NEAR(b->valori_a[1], 1.0f, 1e-6);                    // horizontal only
    EXPECT_NEAR(b->valori_a[2], std::sqrt(5.0f), 1e-6);
    EXPECT_NEAR(b->valori_a[0], 512.0f * std::sqrt(5.0f), 1e-3);
    rilascia(b);

    primitiva3d* s = crea_primitiva("BBRD", 4);
    imposta_angoli(s, {0, 3, 1, 2});
    s->collega_geometria(g);
    // The first edge runs from (0, 0, 0) to (0, 5, 2). Its angle is taken from z and x alone, here
    // a quarter turn, while the distance uses the full length, the root of 25 + 4.
    EXPECT_NEAR(s->valori_a[1], std::atan2(2.0f, 0.0f), 1e-6);
    EXPECT_NEAR(s->valori_a[0], 256.0f * std::sqrt(29.0f), 1e-3);
    rilascia(s);

    primitiva3d* m = crea_primitiva("MESH", 3);
    imposta_angoli(m, {0, 1, 3});
    m->valori_a[0] = -1000;
    // A far limit of -1 means not yet known: linking replaces it with 256 times the root of 29,
    // the length from vertex 0 to vertex 3, which is the triangle's longest edge.
    m->valori_a[1] = -1;
    m->collega_geometria(g);
    EXPECT_NEAR(m->valori_a[1], 256.0f * std::sqrt(4 + 25.0f), 1e-3);
    rilascia(m);
    rilascia(g);
}

TEST(Primitiva, BlocksReadInBothLayoutsAndWriteBack)
{
    // V counts corners, not faces, and each line holds vertex, normal and texture index: the
    // second line gives normal 4 and the third texture 8.
    primitiva3d* p = leggi_da_testo("TRI V: 3 F: 1\n\n\t0 1 2\n\t3 4 5\n\t6 7 8\n");
    EXPECT_STREQ(p->tipo, "TRI");
    EXPECT_EQ(p->flag, 1);
    EXPECT_EQ(p->indici_normali[1], 4);
    EXPECT_EQ(p->indici_texture[2], 8);
    EXPECT_EQ(scritto(p), "TRI V: 3 F: 1\n\n\t0 1 2\n\t3 4 5\n\t6 7 8\n");
    rilascia(p);

    // Older layout: material index, count, two ignored words, corners of vertex, -, texture, normal.
    primitiva3d* q = leggi_da_testo("QUAD 3 4 F: 0\n 0 9 1 2\n 1 9 2 3\n 2 9 3 4\n 3 9 4 5\n");
    EXPECT_EQ(q->indice_materiale, 3);
    EXPECT_EQ(q->indici_texture[0], 1);
    EXPECT_EQ(q->indici_normali[0], 2);
    rilascia(q);

    // The two limits are read with or without their labels, and are written back with labels and
    // three decimals.
    primitiva3d* m = leggi_da_testo("MESH V: 3 F: 0\nMINDIST: 1.5 MAXDIST: 20\n 0 0 0\n 1 1 1\n 2 2 2\n");
    EXPECT_FLOAT_EQ(m->valori_a[0], 1.5f);
    EXPECT_FLOAT_EQ(m->valori_a[1], 20.0f);
    EXPECT_EQ(scritto(m), "MESH V: 3 F: 0\n\nMINDIST: 1.500 MAXDIST: 20.000\n\t0 0 0\n\t1 1 1\n\t2 2 2\n");
    rilascia(m);
    primitiva3d* vecchia = leggi_da_testo("MESH V: 3 F: 0\n2.5 30\n 0 0 0\n 1 1 1\n 2 2 2\n");
    EXPECT_FLOAT_EQ(vecchia->valori_a[0], 2.5f);
    EXPECT_FLOAT_EQ(vecchia->valori_a[1], 30.0f);
    rilascia(vecchia);

    primitiva3d* r = leggi_da_testo("SROT V: 0 F: 0\n7 9\n");
    // The cast relies on the SROT tag having selected this class, whose two counts are kept
    // outside the corner arrays and so must be copied by clona as well.
    EXPECT_EQ(static_cast<primitiva_surf_rot*>(r)->NGIRI, 7);
    EXPECT_EQ(static_cast<primitiva_surf_rot*>(r)->NPASSI, 9);
    primitiva3d* copia = r->clona();
    EXPECT_EQ(scritto(copia), "SROT V: 0 F: 0\n\nNGIRI: 7 NPASSI: 9\n");
    rilascia(copia);
    rilascia(r);
    primitiva3d* f = leggi_da_testo("TRIF V: 0 F: 0\n");
    EXPECT_STREQ(f->tipo, "TRIF");
    rilascia(f);

    // A mesh without corners still keeps both range values.
    primitiva3d* vuota = leggi_da_testo("MESH V: 0 F: 0\nMINDIST: 1 MAXDIST: 2\n");
    EXPECT_FLOAT_EQ(vuota->valori_a[1], 2.0f);
    rilascia(vuota);
}

TEST(Primitiva, UnknownTruncatedOrOversizedBlocksFail)
{
    // In turn: an unknown tag, a last corner cut short, a count far larger than the data, a
    // negative count and a limit that is no number. All of them end in the same text, and a block
    // that loaded would give an empty one.
    for (const char* testo : {"PENT V: 3 F: 0\n 0 0 0\n 1 1 1\n 2 2 2\n", "TRI V: 3 F: 0\n 0 0 0\n 1 1",
                              "TRI V: 900000000 F: 0\n 0 0 0\n", "TRI V: -4 F: 0\n", "MESH V: 3 F: 0\nMINDIST: x"})
        EXPECT_EQ(testo_lanciato([&] { leggi_da_testo(testo); }), "Impossibile caricare Primitiva") << testo;
}

TEST(Primitiva, StripsBecomeMeshes)
{
    primitiva3d* p = leggi_da_testo("TRIS 2 5 F: 0\n 0 0 0 0\n 1 0 1 1\n 2 0 2 2\n 3 0 3 3\n 4 0 4 4\n");
    EXPECT_STREQ(p->tipo, "MESH");
    ASSERT_EQ(p->numero, 9);
    // Five corners make three triangles. The middle one is written 2 1 3 instead of 1 2 3, because
    // every second triangle of a strip turns the other way and a mesh needs them all facing alike.
    const int attesi[9] = {0, 1, 2, 2, 1, 3, 2, 3, 4};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(p->indici_vertici[i], attesi[i]) << i;
    EXPECT_FLOAT_EQ(p->valori_a[0], -1000.0f);
    EXPECT_FLOAT_EQ(p->valori_a[1], -1.0f);
    EXPECT_EQ(p->indice_materiale, 2);
    rilascia(p);
}

TEST(Primitiva, MergeRulesAndCopies)
{
    primitiva3d* tri = crea_primitiva("TRI", 3);
    primitiva3d* quad = crea_primitiva("QUAD", 4);
    primitiva3d* quad2 = crea_primitiva("QUAD", 4);
    imposta_angoli(quad, {0, 1, 2, 3});
    imposta_angoli(quad2, {4, 5, 6, 7});
    quad2->valori_b[0] = 9;
    // Different kinds do not merge, and a refused merge leaves the target as it was. Unequal flags
    // are refused in the same way.
    EXPECT_EQ(tri->fondi(quad), 0);
    EXPECT_EQ(tri->numero, 3);
    quad2->flag = 1;
    EXPECT_EQ(quad->fondi(quad2), 0);
    quad2->flag = 0;
    EXPECT_EQ(quad->fondi(quad2), 1);
    ASSERT_EQ(quad->numero, 8);
    EXPECT_EQ(quad->indici_vertici[5], 5);
    // The 9 set in quad2 does not come along. Distances are worked out by collega_geometria, so a
    // merged primitive has to be linked again before they mean anything.
    EXPECT_FLOAT_EQ(quad->valori_b[4], 0.0f);

    primitiva3d* m1 = crea_primitiva("MESH", 3);
    primitiva3d* m2 = crea_primitiva("MESH", 3);
    m1->valori_a[1] = 100;
    m2->valori_a[1] = 100.5f;
    EXPECT_EQ(m1->fondi(m2), 0);
    // Far limits are compared with a small tolerance: a difference of 0.5 keeps the meshes apart,
    // one of about 0.00005 does not.
    m2->valori_a[1] = 100.00005f;
    EXPECT_EQ(m1->fondi(m2), 1);

    geometria3d* g = geometria_di({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1},
                                   {0, 0, 1}});
    quad->collega_geometria(g);
    primitiva3d* copia = quad->clona();
    EXPECT_EQ(copia->numero, 8);
    EXPECT_EQ(copia->indici_vertici[7], quad->indici_vertici[7]);
    EXPECT_FLOAT_EQ(copia->valori_b[0], quad->valori_b[0]);
    EXPECT_FLOAT_EQ(copia->raggio, -1.0f);   // the copy must be linked
    geometria3d* g2 = geometria_di({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    sposta_indici(copia, g2, g);   // + (8 - 3)
    EXPECT_EQ(copia->indici_normali[0], quad->indici_normali[0] + 5);
    for (oggetto* o : std::initializer_list<oggetto*>{tri, quad, quad2, m1, m2, copia, g, g2})
        rilascia(o);
}

TEST(Primitiva, WavefrontFacesRunBackwards)
{
    primitiva3d* p = crea_primitiva("TRI", 6);
    for (int i = 0; i < 6; ++i) {
        p->imposta_indice_vertice(i, i);
        p->imposta_indice_texture(10 + i, i);
        p->imposta_indice_normale(20 + i, i);
    }
    // Corners go out from last to first and Wavefront counts from 1, so corner 5 with vertex 5,
    // texture 15 and normal 25 becomes 6/16/26. Going backwards also reverses the winding of each
    // face.
    EXPECT_EQ(scritto(p, true), "f 6/16/26 5/15/25 4/14/24 \nf 3/13/23 2/12/22 1/11/21 \n");
    primitiva3d* b = crea_primitiva("BILL", 0);
    EXPECT_EQ(scritto(b, true), "# Salvataggio BILL come Obj non ancora implementato\n");
    rilascia(b);
    rilascia(p);
}

TEST(Primitiva, OutOfRangeIndicesAtLinkAndInTheSettersAreFatal)
{
    geometria3d* g = geometria_di({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    primitiva3d* p = crea_primitiva("TRI", 3);
    imposta_angoli(p, {0, 1, 3});
    // Index 3 is accepted by the setter, which knows no geometry, and fails only when linking
    // compares it with the three vertices. The next call fails at once because corner 3 does not
    // exist.
    EXPECT_EQ(testo_lanciato([&] { p->collega_geometria(g); }), "Impossibile Continuare");
    EXPECT_EQ(testo_lanciato([&] { p->imposta_indice_vertice(0, 3); }), "Impossibile Continuare");
    EXPECT_EQ(testo_lanciato([] { crea_primitiva("tri", 3); }), "Tipo di primitiva sconosciuto");
    rilascia(p);
    rilascia(g);
}

TEST(LivelloDettaglio, SortedFacesDrawAPrefixThatShrinksByAQuarter)
{
    const float b[4] = {40, 30, 20, 10};
    struct caso {
        float x;
        int facce;
    } casi[] = {{25, 2}, {5, 4}, {10, 4}, {10.5f, 3}, {35, 1}, {41, 0}, {-1, 4}};
    // A face is drawn while its distance is at least x: at 25 the faces with 40 and 30 remain, at
    // 10 all four, at 10.5 three. A negative x means no limit. The answer is a prefix length,
    // which is right only for distances sorted from largest to smallest.
    for (const caso& c : casi) {
        EXPECT_EQ(facce_tri_da_disegnare(b, 4, c.x), c.facce) << c.x;
        EXPECT_EQ(facce_quad_da_disegnare(b, 4, c.x), c.facce) << c.x;
    }
    const float uno[1] = {10};
    EXPECT_EQ(facce_tri_da_disegnare(uno, 1, 11), 0);
}

TEST(LivelloDettaglio, SectorOfASectorBillboard)
{
    // One sector is a sixteenth of a turn, about 0.393, and the result matches rounding to the
    // nearest: 6.1 is 15.5 steps, rounds to 16 and wraps to 0, while -0.3 is -0.76 steps and wraps
    // to 15. NAN and 1e30 have no int value, so they must be caught before the conversion and give
    // 0.
    const float passo = 6.284f / 16;
    struct caso {
        float imbardata, angolo;
        int settore;
    } casi[] = {{0, 0, 0}, {passo, 0, 1}, {0, -0.3f, 15}, {3.142f, 0, 8}, {0, 6.1f, 0}, {NAN, 0, 0},
                {1e30f, 0, 0}};
    for (const caso& c : casi)
        EXPECT_EQ(settore_bboard(c.imbardata, c.angolo), c.settore) << c.imbardata << " " << c.angolo;
}

// GL -------------------------------------------------------------------------------------------------

namespace {

class PrimitivaGL : public TestGL {
protected:
    void SetUp() override
    {
        TestGL::SetUp();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The window is 128 pixels wide and this view runs from -1 to 1, so x lands at pixel (x +
        // 1) * 64: -0.5 at 32 and 0.5 at 96. The tests read their pixels by this rule.
        glOrtho(-1, 1, -1, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(1, 1, 1);
    }
};

// Two triangles: a large one on the left (far distance) and a small one on the right.
geometria3d* due_triangoli()
{
    return geometria_di({{-0.9f, -0.5f, 0}, {-0.1f, -0.5f, 0}, {-0.5f, 0.5f, 0},
                         {0.4f, -0.1f, 0}, {0.6f, -0.1f, 0}, {0.5f, 0.1f, 0}});
}

}  // namespace

TEST_F(PrimitivaGL, FarObjectsDrawOnlyTheirLargeFacesThroughBothArrayKinds)
{
    for (bool vbo : {true, false}) {
        imposta_uso_vbo(vbo);
        geometria3d* g = due_triangoli();
        g->carica_vbo();
        EXPECT_EQ(g->buffer_in_uso, vbo ? 1 : 0);
        primitiva3d* p = crea_primitiva("TRI", 6);
        imposta_angoli(p, {3, 4, 5, 0, 1, 2});   // small one first: linking puts the large one first
        p->collega_geometria(g);
        // Large triangle: shortest edge 0.8 (B 204.8); small one 0.2 (B about 57.2).
        for (float x : {-1.0f, 100.0f}) {
            // Without a clear in each round, the small triangle drawn at -1 would still be there
            // at 100, where only the large one, with 204.8, may show.
            glClear(GL_COLOR_BUFFER_BIT);
            g->attiva_array();
            g->imposta_array(0);
            p->disegna(nullptr, g, x);
            g->disattiva_array();
            EXPECT_TRUE(colore_vicino(32, 64, 255, 255, 255, 2)) << vbo << " " << x;
            EXPECT_TRUE(colore_vicino(96, 64, x < 0 ? 255 : 0, x < 0 ? 255 : 0, x < 0 ? 255 : 0, 2)) << vbo << " " << x;
        }
        glClear(GL_COLOR_BUFFER_BIT);
        g->attiva_array();
        p->disegna(nullptr, g, 300.0f);   // beyond A[0]
        g->disattiva_array();
        EXPECT_TRUE(colore_vicino(32, 64, 0, 0, 0, 2));
        rilascia(p);
        rilascia(g);
    }
}

TEST_F(PrimitivaGL, SeparateIndexGeometriesDrawImmediatelyWithPerFaceDistances)
{
    geometria3d* g = due_triangoli();
    g->FLAG = 0;
    primitiva3d* p = crea_primitiva("TRI", 6);
    imposta_angoli(p, {0, 1, 2, 3, 4, 5});
    p->imposta_indice_vertice(7, 5);
    EXPECT_EQ(testo_lanciato([&] { p->collega_geometria(g); }), "Impossibile Continuare");
    p->imposta_indice_vertice(5, 5);
    p->collega_geometria(g);
    p->disegna(nullptr, g, 100.0f);
    EXPECT_TRUE(colore_vicino(32, 64, 255, 255, 255, 2));
    EXPECT_TRUE(colore_vicino(96, 64, 0, 0, 0, 2));
    rilascia(p);
    rilascia(g);
}

TEST_F(PrimitivaGL, BillboardsFaceTheWorldsBillboardDirection)
{
    // One billboard 1 wide and 1.2 tall at the origin: corners 1 and 2 hold the bottom and top centre.
    geometria3d* g = geometria_di({{-0.5f, -0.6f, 0}, {0, -0.6f, 0}, {0, 0.6f, 0}, {0.5f, 0.6f, 0}});
    g->FLAG = 0;
    primitiva3d* b = crea_primitiva("BILL", 4);
    imposta_angoli(b, {0, 1, 2, 3});
    b->collega_geometria(g);
    mondo3d m;
    m.carica_identita();
    glDisable(GL_CULL_FACE);
    // The quad reaches 0.5 to each side, pixels 32 to 96, so the samples at 40 and 88 are inside
    // it. When the direction turns to x, the width runs along z and the quad collapses to a line
    // in this view.
    m.imposta_orientamento_billboard(0, 0, 1);   // facing the camera: full width
    b->disegna(&m, g, 1.0f);
    EXPECT_TRUE(colore_vicino(64 - 24, 64, 255, 255, 255, 2));
    EXPECT_TRUE(colore_vicino(64 + 24, 64, 255, 255, 255, 2));
    glClear(GL_COLOR_BUFFER_BIT);
    m.imposta_orientamento_billboard(1, 0, 0);   // seen edge-on
    b->disegna(&m, g, 1.0f);
    EXPECT_TRUE(colore_vicino(64 - 24, 64, 0, 0, 0, 2));
    EXPECT_TRUE(colore_vicino(64 + 24, 64, 0, 0, 0, 2));
    b->disegna(nullptr, g, 1.0f);   // no world: nothing
    EXPECT_TRUE(colore_vicino(64 - 24, 64, 0, 0, 0, 2));
    rilascia(b);
    rilascia(g);
}

TEST_F(PrimitivaGL, SectorBillboardsDrawOnlyWholeGroupsOfSixtyFour)
{
    // 100 corners: one whole group; every sector shows a quad across the window's centre.
    std::vector<std::array<float, 3>> punti;
    // A group is 16 sectors of 4 corners. 100 / 64 gives one group, and the 36 corners left over
    // are not drawn; with 63 there is no whole group and nothing appears.
    for (int i = 0; i < 100; ++i) {
        const float x[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, y[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
        punti.push_back({x[i % 4], y[i % 4], 0});
    }
    geometria3d* g = geometria_di(punti, 0);
    primitiva3d* s = crea_primitiva("BBRD", 100);
    for (int i = 0; i < 100; ++i) {
        s->imposta_indice_vertice(i, i);
        s->imposta_indice_normale(i, i);
        s->imposta_indice_texture(i, i);
    }
    s->collega_geometria(g);
    mondo3d m;
    m.carica_identita();
    glDisable(GL_CULL_FACE);
    s->disegna(&m, g, 1.0f);
    EXPECT_TRUE(colore_vicino(64, 64, 255, 255, 255, 2));
    EXPECT_TRUE(colore_vicino(10, 10, 0, 0, 0, 2));
    glClear(GL_COLOR_BUFFER_BIT);
    primitiva3d* poche = crea_primitiva("BBRD", 63);
    poche->disegna(&m, g, 1.0f);
    EXPECT_TRUE(colore_vicino(64, 64, 0, 0, 0, 2));
    rilascia(poche);
    rilascia(s);
    rilascia(g);
}

namespace {

// Counts its draws and keeps the GL state the last one saw.
class entita_contatore : public entita3d {
public:
    entita_contatore() : entita3d("conta") {}
    // The state has to be read inside the draw call, because disegna_riflesso puts it back before
    // it returns.
    void disegna(mondo3d*, maschera_passate, int) override
    {
        ++volte;
        glGetIntegerv(GL_FRONT_FACE, &faccia);
        glGetIntegerv(GL_STENCIL_FUNC, &stencil);
        glGetFloatv(GL_DEPTH_RANGE, intervallo);
    }
    int volte = 0;
    GLint faccia = 0, stencil = 0;
    float intervallo[2] = {-1, -1};
};

}  // namespace

TEST_F(PrimitivaGL, MirrorNeedsALinkedPrimitiveAndLeavesTheStateAsItFoundIt)
{
    geometria3d* g = geometria_di({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    primitiva3d* q = crea_primitiva("QUAD", 4);
    imposta_angoli(q, {0, 1, 2, 3});
    mondo3d m;
    auto* e = new entita_contatore;
    m.aggiungi_entita(e);
    m.imposta_modo_matrice(GL_PROJECTION);
    m.carica_identita();
    m.moltiplica_frustum(-1, 1, -1, 1, 1, 100);
    m.imposta_modo_matrice(GL_MODELVIEW);
    m.carica_identita();
    m.trasla(0, 0, -5);
    // The frustum planes depend on both matrices, so they are computed only after projection and
    // view are set.
    m.calcola_piani_frustum();
    q->disegna_riflesso(&m, g, -1.0f);
    EXPECT_EQ(e->volte, 0);
    q->collega_geometria(g);
    q->disegna_riflesso(&m, g, -1.0f);
    EXPECT_EQ(e->volte, 1);   // the mirrored world's opaque pass
    // A reflection reverses the winding, so the front face is GL_CCW inside the mirror and GL_CW
    // again afterwards. The stencil test keeps the mirrored drawing within the mirror's outline.
    EXPECT_EQ(e->faccia, GL_CCW);
    EXPECT_EQ(e->stencil, GL_EQUAL);
    EXPECT_FLOAT_EQ(e->intervallo[0], 0.0f);
    // Afterwards: faces, depth range and stencil as before the mirror.
    GLint faccia = 0;
    glGetIntegerv(GL_FRONT_FACE, &faccia);
    EXPECT_EQ(faccia, GL_CW);
    float intervallo[2];
    glGetFloatv(GL_DEPTH_RANGE, intervallo);
    EXPECT_FLOAT_EQ(intervallo[0], 0.0f);
    EXPECT_FLOAT_EQ(intervallo[1], 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    GLboolean colore[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colore);
    EXPECT_EQ(colore[1], GL_TRUE);
    rilascia(e);
    rilascia(q);
    rilascia(g);
}

// Every kind with every small corner count (and around the sector billboards' groups of 64): linking,
// drawing near and far through both array kinds and immediately, copying and writing read only what the
// kind's arrays hold (the sanitizer build catches any read past them) and leave no GL error.
TEST_F(PrimitivaGL, EveryKindWithAnyCornerCountLinksDrawsAndCopiesWithinItsArrays)
{
    mondo3d mondo;
    mondo.carica_identita();
    geometria3d* g = geometria_di({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0},
                                   {-0.2f, -0.1f, 0.3f}, {0.3f, 0.1f, -0.2f}, {0.1f, 0.4f, 0.1f}, {0, 0, 0}});
    int provati = 0;
    for (const char* tipo : {"TRI", "QUAD", "TRIS", "TRIF", "QUAS", "BILL", "SROT", "MESH", "BBRD"}) {
        for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 63, 64, 65, 67, 128}) {
            SCOPED_TRACE(std::string(tipo) + " " + std::to_string(n));
            primitiva3d* p = crea_primitiva(tipo, n);
            std::vector<int> angoli(n);
            // The indices run 0, 3, 6, 1, 4, 7, 2, 5 and repeat, so they reach all eight vertices
            // once there are enough corners and stay in range for each corner count.
            for (int i = 0; i < n; ++i)
                angoli[i] = (i * 3) % 8;
            imposta_angoli(p, angoli);
            EXPECT_EQ(testo_lanciato([&] { p->collega_geometria(g); }), "");
            for (int flag : {1, 0}) {
                g->FLAG = flag;
                for (float x : {-1.0f, 0.0f, 5.0f, 1e6f}) {
                    g->attiva_array();
                    g->imposta_array(0);
                    p->disegna(&mondo, g, x);
                    p->disegna(nullptr, g, x);
                    g->disattiva_array();
                }
            }
            g->FLAG = 1;
            primitiva3d* copia = nullptr;
            EXPECT_EQ(testo_lanciato([&] { copia = p->clona(); }), "");
            if (copia != nullptr) {
                EXPECT_EQ(copia->numero, p->numero);
                EXPECT_EQ(scritto(copia), scritto(p));
                // Merging meshes of fewer than two corners is the level error, fatal by design.
                const bool fatale = std::string(tipo) == "MESH" && n < 2;
                EXPECT_EQ(testo_lanciato([&] { copia->fondi(p); }), fatale ? "Impossibile Continuare" : "");
                rilascia(copia);
            }
            EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
            rilascia(p);
            ++provati;
        }
    }
    // Guards against a loop that quietly covers less: 9 kinds with 14 counts make 126 rounds.
    EXPECT_EQ(provati, 9 * 14);
    rilascia(g);
}

TEST_F(PrimitivaGL, BillboardCornersTakeTheTextureOfTheirOwnCorner)
{
    // The quad's four corners, caught in feedback mode: each corner carries the texture coordinates of
    // its own corner's texture index, whatever the positions used (only corners 1 and 2 place it).
    geometria3d* g = geometria_di({{-0.5f, -0.6f, 0}, {0, -0.6f, 0}, {0, 0.6f, 0}, {0.5f, 0.6f, 0}});
    g->FLAG = 0;
    const float tex[4][2] = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f}};
    for (int k = 0; k < 4; ++k) {
        g->valore(k, 2)[0] = tex[k][0];
        g->valore(k, 2)[1] = tex[k][1];
    }
    g->imposta_array(ARRAY_COORD_TEX);
    primitiva3d* b = crea_primitiva("BILL", 4);
    imposta_angoli(b, {0, 1, 2, 3});
    b->collega_geometria(g);
    mondo3d m;
    m.carica_identita();
    glDisable(GL_CULL_FACE);
    m.imposta_orientamento_billboard(0, 0, 1);
    std::vector<GLfloat> dati(1024);
    // The buffer has to be set before feedback mode starts. Leaving that mode returns the number
    // of floats written, negative if they did not fit, so the check on n also catches an overflow.
    glFeedbackBuffer(static_cast<GLsizei>(dati.size()), GL_3D_COLOR_TEXTURE, dati.data());
    glRenderMode(GL_FEEDBACK);
    b->disegna(&m, g, 1.0f);
    const GLint n = glRenderMode(GL_RENDER);
    ASSERT_GT(n, 0);
    // Expected corners in the -1..1 view: bottom left, bottom right, top right, top left.
    const float angoli[4][2] = {{-0.5f, -0.6f}, {0.5f, -0.6f}, {0.5f, 0.6f}, {-0.5f, 0.6f}};
    int visti[4] = {0, 0, 0, 0};
    // Each polygon is a token, a vertex count, then 11 floats per vertex: 3 for the window
    // position, 4 for the colour and 4 for the texture, which puts s at offset 7 and t at 8.
    for (GLint i = 0; i < n;) {
        ASSERT_EQ(dati[i], static_cast<GLfloat>(GL_POLYGON_TOKEN));
        const int vertici = static_cast<int>(dati[i + 1]);
        i += 2;
        for (int v = 0; v < vertici; ++v, i += 11) {
            const float x = dati[i] / banco_gl::larghezza * 2 - 1, y = dati[i + 1] / banco_gl::altezza * 2 - 1;
            int c = 0;
            // The corners are recognised by position, since GL may start the polygon at another
            // corner or split it into triangles; a split visits shared corners twice, so the final
            // check asks for at least one visit.
            while (c < 4 && (std::fabs(x - angoli[c][0]) > 0.02f || std::fabs(y - angoli[c][1]) > 0.02f))
                ++c;
            ASSERT_LT(c, 4) << x << " " << y;
            EXPECT_NEAR(dati[i + 7], tex[c][0], 1e-6) << "corner " << c;
            EXPECT_NEAR(dati[i + 8], tex[c][1], 1e-6) << "corner " << c;
            ++visti[c];
        }
    }
    for (int c = 0; c < 4; ++c)
        EXPECT_GT(visti[c], 0) << "corner " << c;
    rilascia(b);
    rilascia(g);
}
