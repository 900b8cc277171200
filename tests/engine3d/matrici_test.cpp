// Matrix arithmetic and the engine's matrix stacks, checked against OpenGL's own matrices.
#include "Kr8_Matrici.h"
#include "banco_gl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Checks the matrix builders against hand-computed elements, then drives the engine's modelview
// and projection stacks and compares their tops with what OpenGL holds. Matrices are 16 floats in
// OpenGL's column order, so a translation sits in elements 12 to 14. The stack tests share a
// fixture whose expect_come_gl reads the GL matrix back. The last test also runs each step through
// OpenGL's own matrix calls, so the engine is compared with an independent result.
void expect_matrici_vicine(const float* a, const float* b, float tolleranza = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tolleranza) << "element " << i;
}

matrice4 identita()
{
    matrice4 m;
    costruisci_identita(m);
    return m;
}

}  // namespace

TEST(Matrici, RotationMapsXToYAndDoesNotNormaliseItsAxis)
{
    matrice4 r;
    // A quarter turn about z: element 1 is the sine and element 4 its negative, so x goes to y.
    // Swapped signs would mean a turn the other way.
    costruisci_rotazione(r, static_cast<float>(M_PI / 2), 0, 0, 1);
    EXPECT_NEAR(r[0], 0.0f, 1e-6f);
    EXPECT_NEAR(r[1], 1.0f, 1e-6f);
    EXPECT_NEAR(r[4], -1.0f, 1e-6f);

    // An axis of length 2 about itself: t = 1 - c, m10 = z z t + c = 4 (1 - c) + c.
    costruisci_rotazione(r, static_cast<float>(M_PI), 0, 0, 2);
    // With the angle pi, c = -1 and t = 2, so the element is 4 * 2 - 1 = 7. A normalised axis
    // would give 1; callers must pass unit axes to get a pure rotation.
    EXPECT_NEAR(r[10], 7.0f, 1e-5f);
}

TEST(Matrici, ProjectionsFollowTheGlFormulas)
{
    matrice4 f;
    // Width 2, height 4, near 1, far 11: 2 * 1 / 2 = 1, 2 * 1 / 4 = 0.5, -(11 + 1) / 10 = -1.2 and
    // -2 * 11 * 1 / 10 = -2.2.
    costruisci_frustum(f, -1, 1, -2, 2, 1, 11);
    EXPECT_FLOAT_EQ(f[0], 1.0f);
    EXPECT_FLOAT_EQ(f[5], 0.5f);
    EXPECT_FLOAT_EQ(f[10], -1.2f);
    EXPECT_FLOAT_EQ(f[11], -1.0f);
    EXPECT_FLOAT_EQ(f[14], -2.2f);
    EXPECT_FLOAT_EQ(f[15], 0.0f);

    matrice4 o;
    // The box 0 to 4 by 0 to 2 maps to -1 to 1: scales 2 / 4 = 0.5 and 2 / 2 = 1, offsets -(4 + 0)
    // / 4 = -1 and -(2 + 0) / 2 = -1.
    costruisci_ortogonale(o, 0, 4, 0, 2, -1, 1);
    EXPECT_FLOAT_EQ(o[0], 0.5f);
    EXPECT_FLOAT_EQ(o[5], 1.0f);
    EXPECT_FLOAT_EQ(o[10], -1.0f);
    EXPECT_FLOAT_EQ(o[12], -1.0f);
    EXPECT_FLOAT_EQ(o[13], -1.0f);
    EXPECT_FLOAT_EQ(o[15], 1.0f);
}

TEST(Matrici, ProductAppliesTheRightOperandFirstAndMayOverwriteItsLeft)
{
    matrice4 t, s, ts;
    costruisci_traslazione(t, 1, 2, 3);
    costruisci_scala(s, 2, 2, 2);
    moltiplica_matrici(t, s, ts);   // scale, then translate
    EXPECT_FLOAT_EQ(ts[0], 2.0f);
    // The translation stays 1 because the scale is applied before it; in the other order it would
    // be 2.
    EXPECT_FLOAT_EQ(ts[12], 1.0f);
    EXPECT_FLOAT_EQ(ts[14], 3.0f);

    matrice4 a = t;
    // The result goes into the left operand, so the product must not read elements it has already
    // overwritten.
    moltiplica_matrici(a, s, a);
    expect_matrici_vicine(a.m, ts.m);
}

TEST(Matrici, RigidInverseOfACameraGivesTheIdentity)
{
    // Built from rotations and translations only. The rigid inverse relies on that; a scale in the
    // camera would not be undone.
    matrice4 camera = identita();
    ruota_matrice(camera, 0.7f, 0, 1, 0);
    trasla_matrice(camera, 3, -2, 10);
    ruota_matrice(camera, -1.1f, 1, 0, 0);
    matrice4 inversa, prodotto;
    inverti_matrice_rigida(camera, inversa);
    moltiplica_matrici(inversa, camera, prodotto);
    expect_matrici_vicine(prodotto.m, identita().m);
}

// The engine's stacks against OpenGL's matrices.
class PileMatrici : public TestGL {
protected:
    pile_matrici3d pile{crea_etichetta("MKr8")};

    // Compares the engine's top with the current GL matrix of the same mode; a mode other than
    // GL_PROJECTION is read as the modelview.
    void expect_come_gl(unsigned modo)
    {
        float gl[16];
        glGetFloatv(modo == GL_PROJECTION ? GL_PROJECTION_MATRIX : GL_MODELVIEW_MATRIX, gl);
        expect_matrici_vicine(pile.ottieni_matrice(modo), gl, 1e-4f);
    }
};

TEST_F(PileMatrici, StartWithZeroBottomsAndTheModelviewSelected)
{
    // Index 1 is the modelview stack and 0 the projection. The bottoms hold zeros, not the
    // identity, so carica_identita has to come before any multiplying call.
    EXPECT_EQ(pile.pila_corrente, 1);
    EXPECT_EQ(pile.profondita[0], 0);
    EXPECT_EQ(pile.profondita[1], 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pile.ottieni_matrice(GL_MODELVIEW)[i], 0.0f);
}

TEST_F(PileMatrici, EveryChangeReachesOpenGl)
{
    struct passo {
        const char* nome;
        void (*fai)(pile_matrici3d&);
    };
    // The steps depend on their order, since each continues from the matrix the last one left. The
    // projection steps start with a mode change, and after that the loop compares the other GL
    // matrix.
    const passo passi[] = {
        {"identity", [](pile_matrici3d& p) { p.carica_identita(); }},
        {"translate", [](pile_matrici3d& p) { p.trasla(1, 2, 3); }},
        {"rotate", [](pile_matrici3d& p) { p.ruota(0.5f, 0, 1, 0); }},
        {"push", [](pile_matrici3d& p) { p.salva_matrice(); }},
        {"scale", [](pile_matrici3d& p) { p.scala(2, 3, 4); }},
        {"multiply", [](pile_matrici3d& p) {
             matrice4 r;
             costruisci_rotazione(r, 1.2f, 1, 0, 0);
             p.moltiplica_matrice(r);
         }},
        {"pop", [](pile_matrici3d& p) { p.ripristina_matrice(); }},
        {"projection identity", [](pile_matrici3d& p) {
             p.imposta_modo_matrice(GL_PROJECTION);
             p.carica_identita();
         }},
        {"frustum", [](pile_matrici3d& p) { p.moltiplica_frustum(-1, 1, -0.75f, 0.75f, 1, 100); }},
        {"push projection", [](pile_matrici3d& p) { p.salva_matrice(); }},
        {"ortho", [](pile_matrici3d& p) { p.moltiplica_ortogonale(0, 4, 0, 2, -1, 1); }},
        {"pop projection", [](pile_matrici3d& p) { p.ripristina_matrice(); }},
    };
    for (const passo& p : passi) {
        SCOPED_TRACE(p.nome);
        p.fai(pile);
        expect_come_gl(pile.pila_corrente == 0 ? GL_PROJECTION : GL_MODELVIEW);
    }
    pile.imposta_modo_matrice(GL_MODELVIEW);
    expect_come_gl(GL_MODELVIEW);
    // The translation survives: the rotation came after it and leaves it alone, and the scale and
    // the product were dropped by the pop.
    EXPECT_FLOAT_EQ(pile.ottieni_matrice(GL_MODELVIEW)[12], 1.0f);
    EXPECT_FLOAT_EQ(pile.ottieni_matrice(GL_MODELVIEW)[13], 2.0f);
    EXPECT_FLOAT_EQ(pile.ottieni_matrice(GL_MODELVIEW)[14], 3.0f);
}

TEST_F(PileMatrici, DepthIsClampedAtBothEnds)
{
    pile.carica_identita();
    pile.trasla(5, 0, 0);
    // One more push than 64 levels would allow: the depth stops at 63 instead of running off the
    // array.
    for (int i = 0; i < 65; ++i)
        pile.salva_matrice();
    EXPECT_EQ(pile.profondita[1], 63);
    pile.trasla(1, 0, 0);
    // The step of 1 was made at the top level, so it must vanish. Pops beyond the bottom leave
    // depth 0 and its value, 5, unchanged.
    for (int i = 0; i < 65; ++i)
        pile.ripristina_matrice();
    EXPECT_EQ(pile.profondita[1], 0);
    EXPECT_FLOAT_EQ(pile.ottieni_matrice(GL_MODELVIEW)[12], 5.0f);
    expect_come_gl(GL_MODELVIEW);
}

TEST_F(PileMatrici, CopyByModeLeavesTheSelectorAlone)
{
    pile.imposta_modo_matrice(GL_PROJECTION);
    pile.carica_identita();
    pile.scala(3, 3, 3);
    // Back to the modelview, so the 3 read below must come from the mode argument and not from the
    // selected stack.
    pile.imposta_modo_matrice(GL_MODELVIEW);
    pile.carica_identita();
    float copia[16];
    pile.copia_matrice(GL_PROJECTION, copia);
    EXPECT_FLOAT_EQ(copia[0], 3.0f);
    EXPECT_EQ(pile.pila_corrente, 1);
    // An unknown mode is ignored and keeps the previous selection.
    pile.imposta_modo_matrice(12345);
    EXPECT_EQ(pile.pila_corrente, 1);
}

// Each operation done by the engine's stacks and, alongside, by OpenGL's own matrix calls on GL's own
// stacks: the engine's top must equal what OpenGL computes (rotation axes of unit length, angles in
// radians against degrees).
TEST_F(PileMatrici, OperationsMatchOpenGlsOwnArithmetic)
{
    // A general matrix with shear and unequal scales, which shows up a transposed or reversed
    // product that a symmetric one would hide.
    const float libera[16] = {0.9f, -0.2f, 0.1f, 0.0f, 0.3f, 1.4f, -0.5f, 0.0f,
                              -0.7f, 0.25f, 0.8f, 0.0f, 2.0f, -3.0f, 0.5f, 1.0f};
    const double gradi = 180.0 / M_PI;
    struct passo {
        const char* nome;
        unsigned modo;
        // std::function and not a plain pointer, because some steps capture the angle factor or
        // the free matrix by reference.
        std::function<void()> gl;
        std::function<void(pile_matrici3d&)> motore;
    };
    const std::vector<passo> passi = {
        {"identity", GL_MODELVIEW, [] { glLoadIdentity(); }, [](pile_matrici3d& p) { p.carica_identita(); }},
        {"translate", GL_MODELVIEW, [] { glTranslatef(1, 2, 3); }, [](pile_matrici3d& p) { p.trasla(1, 2, 3); }},
        {"rotate y", GL_MODELVIEW, [&] { glRotated(0.5 * gradi, 0, 1, 0); },
         [](pile_matrici3d& p) { p.ruota(0.5f, 0, 1, 0); }},
        {"push", GL_MODELVIEW, [] { glPushMatrix(); }, [](pile_matrici3d& p) { p.salva_matrice(); }},
        {"rotate oblique", GL_MODELVIEW, [&] { glRotated(-1.1 * gradi, 0.6, 0, 0.8); },
         [](pile_matrici3d& p) { p.ruota(-1.1f, 0.6f, 0, 0.8f); }},
        {"scale", GL_MODELVIEW, [] { glScalef(2, 3, 4); }, [](pile_matrici3d& p) { p.scala(2, 3, 4); }},
        {"multiply", GL_MODELVIEW, [&] { glMultMatrixf(libera); },
         [&](pile_matrici3d& p) {
             matrice4 m;
             std::copy(libera, libera + 16, m.m);
             p.moltiplica_matrice(m);
         }},
        {"translate again", GL_MODELVIEW, [] { glTranslatef(-4, 0.5f, 7); },
         [](pile_matrici3d& p) { p.trasla(-4, 0.5f, 7); }},
        {"push twice", GL_MODELVIEW, [] { glPushMatrix(); }, [](pile_matrici3d& p) { p.salva_matrice(); }},
        {"rotate x", GL_MODELVIEW, [&] { glRotated(2.0 * gradi, 1, 0, 0); },
         [](pile_matrici3d& p) { p.ruota(2.0f, 1, 0, 0); }},
        {"pop", GL_MODELVIEW, [] { glPopMatrix(); }, [](pile_matrici3d& p) { p.ripristina_matrice(); }},
        {"pop again", GL_MODELVIEW, [] { glPopMatrix(); }, [](pile_matrici3d& p) { p.ripristina_matrice(); }},
        {"projection identity", GL_PROJECTION, [] { glLoadIdentity(); },
         [](pile_matrici3d& p) { p.carica_identita(); }},
        {"frustum", GL_PROJECTION, [] { glFrustum(-1, 1, -0.75, 0.75, 1, 100); },
         [](pile_matrici3d& p) { p.moltiplica_frustum(-1, 1, -0.75f, 0.75f, 1, 100); }},
        {"push projection", GL_PROJECTION, [] { glPushMatrix(); }, [](pile_matrici3d& p) { p.salva_matrice(); }},
        {"ortho", GL_PROJECTION, [] { glOrtho(0, 4, 0, 2, -1, 1); },
         [](pile_matrici3d& p) { p.moltiplica_ortogonale(0, 4, 0, 2, -1, 1); }},
        {"pop projection", GL_PROJECTION, [] { glPopMatrix(); }, [](pile_matrici3d& p) { p.ripristina_matrice(); }},
        {"multiply projection", GL_PROJECTION, [&] { glMultMatrixf(libera); },
         [&](pile_matrici3d& p) {
             matrice4 m;
             std::copy(libera, libera + 16, m.m);
             p.moltiplica_matrice(m);
         }},
    };
    for (const passo& p : passi) {
        SCOPED_TRACE(p.nome);
        pile.imposta_modo_matrice(p.modo);
        glMatrixMode(p.modo);
        p.gl();
        // GL's result must be read before the engine runs: the engine loads its own top into GL,
        // and a later read would compare it with itself.
        float atteso[16];
        glGetFloatv(p.modo == GL_PROJECTION ? GL_PROJECTION_MATRIX : GL_MODELVIEW_MATRIX, atteso);
        p.motore(pile);
        const float* ottenuto = pile.ottieni_matrice(p.modo);
        // The tolerance grows with the value but does not fall below 1e-4: for an element of 50 it
        // is 0.005.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(ottenuto[i], atteso[i], 1e-4f * std::max(1.0f, std::fabs(atteso[i]))) << "element " << i;
    }
    // The modelview stack was left alone by the projection steps; both tops are in GL.
    expect_come_gl(GL_PROJECTION);
    pile.imposta_modo_matrice(GL_MODELVIEW);
    expect_come_gl(GL_MODELVIEW);
    EXPECT_EQ(pile.profondita[0], 0);
    EXPECT_EQ(pile.profondita[1], 0);
}
