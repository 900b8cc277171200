/*
 * Keeps rigid frames in a parent chain. A frame holds a local matrix, whose rows 0 to 2 are its
 * axes and row 3 its origin in the parent, and relative velocities in its own axes. Callers write
 * those local fields and then call aggiorna, which combines them with the parent's stored results,
 * so a parent has to be updated before its children. Most queries read the results of the last
 * aggiorna.
 */
#include "CinematicaDYX.h"

#include <cstring>

namespace {

constexpr uint32_t ETICHETTA_CINE = ('C' << 24) | ('I' << 16) | ('N' << 8) | 'E';

void matrice_identita(float m[4][4])
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            m[i][j] = (i == j) ? 1.0f : 0.0f;
}

void azzera3(float v[3]) { v[0] = v[1] = v[2] = 0.0f; }

// v + w x p: the velocity of the point p of a frame with origin velocity v and spin w.
void velocita_punto(const float v[3], const float w[3], const float p[3], float out[3])
{
    float wxp[3];
    prodotto_vettoriale(w, p, wxp);
    for (int i = 0; i < 3; i++)
        out[i] = v[i] + wxp[i];
}

}  // namespace

cinematica_dy::cinematica_dy() : genitore(nullptr)
{
    etichetta = ETICHETTA_CINE;
    imposta_identita();
    matrice_identita(matrice_mondo);
    azzera3(vel_lineare_ass);
    azzera3(vel_angolare_ass);
    azzera3(vel_lineare_mondo);
    azzera3(vel_angolare_mondo);
}

cinematica_dy::~cinematica_dy()
{
    rilascia(genitore);
}

void cinematica_dy::imposta_identita()
{
    matrice_identita(matrice_locale);
    azzera3(vel_lineare_rel);
    azzera3(vel_angolare_rel);
}

void cinematica_dy::imposta_genitore(cinematica_dy* nuovo)
{
    // The new parent is retained before the old one is released, so setting the same parent again
    // cannot destroy it in between.
    if (nuovo)
        oggetto::trattieni(nuovo);
    rilascia(genitore);
    genitore = nuovo;
    aggiorna();
}

void cinematica_dy::aggiorna()
{
    if (genitore) {
        const float(*p)[4] = genitore->matrice_mondo;
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++)
                matrice_mondo[i][j] = matrice_locale[i][0] * p[0][j] + matrice_locale[i][1] * p[1][j] +
                                      matrice_locale[i][2] * p[2][j] + matrice_locale[i][3] * p[3][j];
        // Row 3 is this origin in parent axes, so vp includes what the parent's spin adds there:
        // spin (0,1,0) with origin (2,0,0) adds (0,0,-2). The result is then turned into this
        // frame's axes.
        float vp[3], r[3];
        velocita_punto(genitore->vel_lineare_ass, genitore->vel_angolare_ass, matrice_locale[3], vp);
        ruota_in_proprio(vp, matrice_locale, r);
        for (int i = 0; i < 3; i++)
            vel_lineare_ass[i] = vel_lineare_rel[i] + r[i];
        ruota_in_proprio(genitore->vel_angolare_ass, matrice_locale, r);
        for (int i = 0; i < 3; i++)
            vel_angolare_ass[i] = vel_angolare_rel[i] + r[i];
    } else {
        memcpy(matrice_mondo, matrice_locale, sizeof matrice_mondo);
        memcpy(vel_lineare_ass, vel_lineare_rel, sizeof vel_lineare_ass);
        memcpy(vel_angolare_ass, vel_angolare_rel, sizeof vel_angolare_ass);
    }
    ruota_in_genitore(vel_lineare_ass, matrice_mondo, vel_lineare_mondo);
    ruota_in_genitore(vel_angolare_ass, matrice_mondo, vel_angolare_mondo);
}

void cinematica_dy::velocita_punto_mondo(const float p[3], float out[3]) const
{
    float v[3];
    velocita_punto(vel_lineare_ass, vel_angolare_ass, p, v);
    ruota_in_genitore(v, matrice_mondo, out);
}

// The point p is in this frame's axes and w in world axes; the result is w minus this frame's own
// velocity at p, in this frame's axes.
void cinematica_dy::velocita_relativa_a(const float p[3], const float w[3], float out[3]) const
{
    float v[3], wp[3];
    velocita_punto(vel_lineare_ass, vel_angolare_ass, p, v);
    ruota_in_proprio(w, matrice_mondo, wp);
    for (int i = 0; i < 3; i++)
        out[i] = wp[i] - v[i];
}

// Uses the relative velocities alone, so the parent's motion is left out.
void cinematica_dy::velocita_relativa_punto(const float p[3], float out[3]) const
{
    velocita_punto(vel_lineare_rel, vel_angolare_rel, p, out);
}

// The extra velocity e is in this frame's axes, which is why it is added before the turn to world
// axes.
void cinematica_dy::velocita_punto_mondo_piu(const float p[3], const float e[3], float out[3]) const
{
    float v[3];
    velocita_punto(vel_lineare_ass, vel_angolare_ass, p, v);
    for (int i = 0; i < 3; i++)
        v[i] += e[i];
    ruota_in_genitore(v, matrice_mondo, out);
}
