#include <gtest/gtest.h>

#include <cmath>

#include "CinematicaDYX.h"

namespace {

void expect_vec(const float* v, float x, float y, float z, float tol = 1e-6f)
{
    EXPECT_NEAR(v[0], x, tol);
    EXPECT_NEAR(v[1], y, tol);
    EXPECT_NEAR(v[2], z, tol);
}

// Rotation of angle a about y in the row convention: own z maps to world (sin a, 0, cos a).
void rotazione_y(float m[4][4], float a)
{
    quaternione_in_matrice(std::cos(a / 2), 0, std::sin(a / 2), 0, m);
}

}  // namespace

TEST(Cinematica, QuaternioneIdentitaDaMatriceIdentita)
{
    float m[4][4] = {};
    m[3][3] = 7;
    quaternione_in_matrice(1, 0, 0, 0, m);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_EQ(m[i][j], i == j ? 1.0f : 0.0f);
    EXPECT_EQ(m[3][3], 7.0f) << "the origin row is left alone";
}

TEST(Cinematica, RotazioneDiNovantaGradiAttornoYPortaZinX)
{
    cinematica_dy* c = new cinematica_dy();
    rotazione_y(c->matrice_locale, (float)M_PI / 2);
    c->vel_lineare_rel[2] = 1;
    c->aggiorna();
    expect_vec(c->vel_lineare_mondo, 1, 0, 0);
    rilascia(c);
}

TEST(Cinematica, FiglioDiUnGenitoreCheRuotaSiMuoveDiLato)
{
    cinematica_dy* padre = new cinematica_dy();
    padre->vel_angolare_rel[1] = 1;
    padre->aggiorna();
    cinematica_dy* figlio = new cinematica_dy();
    figlio->matrice_locale[3][0] = 1;
    figlio->imposta_genitore(padre);
    expect_vec(figlio->vel_lineare_ass, 0, 0, -1);
    expect_vec(figlio->vel_angolare_ass, 0, 1, 0);
    EXPECT_EQ(padre->riferimenti, 2);
    figlio->imposta_genitore(nullptr);
    EXPECT_EQ(padre->riferimenti, 1);
    expect_vec(figlio->matrice_mondo[3], 1, 0, 0);
    expect_vec(figlio->vel_lineare_ass, 0, 0, 0);
    rilascia(figlio);
    rilascia(padre);
}

// A two-level chain against hand values: parent turned 90 degrees about y and moving, child offset
// along its parent's z and spinning about its own x.
TEST(Cinematica, CatenaDiDueLivelliControValoriAMano)
{
    cinematica_dy* padre = new cinematica_dy();
    rotazione_y(padre->matrice_locale, (float)M_PI / 2);
    padre->matrice_locale[3][0] = 10;
    padre->vel_lineare_rel[2] = 2;   // forwards along own z = world x
    padre->vel_angolare_rel[1] = 0.5f;
    padre->aggiorna();

    cinematica_dy* figlio = new cinematica_dy();
    figlio->matrice_locale[3][2] = 3;  // 3 m ahead on the parent
    figlio->vel_angolare_rel[0] = 0.25f;
    figlio->imposta_genitore(padre);

    // World position: parent origin + 3 along parent z (= world x).
    expect_vec(figlio->matrice_mondo[3], 13, 0, 0, 1e-5f);
    // Point velocity in parent axes: (0,0,2) + (0,0.5,0) x (0,0,3) = (1.5, 0, 2).
    expect_vec(figlio->vel_lineare_ass, 1.5f, 0, 2);
    expect_vec(figlio->vel_angolare_ass, 0.25f, 0.5f, 0);
    // In world axes: parent x maps to world -z, parent z to world x.
    expect_vec(figlio->vel_lineare_mondo, 2, 0, -1.5f, 1e-5f);
    expect_vec(figlio->vel_angolare_mondo, 0, 0.5f, -0.25f, 1e-5f);

    const float p[3] = {0, 1, 0};
    float v[3];
    // Own: (1.5,0,2) + (0.25,0.5,0) x (0,1,0) = (1.5, 0, 2.25); world: (2.25, 0, -1.5).
    figlio->velocita_punto_mondo(p, v);
    expect_vec(v, 2.25f, 0, -1.5f, 1e-5f);
    figlio->velocita_suolo_punto(p, v);
    expect_vec(v, -1.5f, 0, -2.25f);
    const float e[3] = {1, 0, 0};
    figlio->velocita_punto_mondo_piu(p, e, v);
    expect_vec(v, 2.25f, 0, -2.5f, 1e-5f);
    const float w[3] = {0, 0, 0};
    figlio->velocita_relativa_a(p, w, v);
    expect_vec(v, -1.5f, 0, -2.25f, 1e-5f);
    figlio->velocita_relativa_punto(p, v);
    expect_vec(v, 0, 0, 0.25f);

    rilascia(figlio);
    rilascia(padre);
}
