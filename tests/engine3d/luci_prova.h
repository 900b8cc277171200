// The lights of the drawing tests: a sun (light 0) from the direction given, white diffuse, and a sky
// (light 1, the world's main light) of white ambient 0.3; no fog.
#pragma once

#include "Kr8_Mondo.h"

#include <GL/gl.h>

#include <algorithm>

inline void imposta_luci_prova(mondo3d& m, float x, float y, float z)
{
    auto* sole = new luce3d("sole", GL_LIGHT0);
    const float direzione[4] = {x, y, z, 0.0f};
    std::copy(direzione, direzione + 4, sole->posizione);
    for (int i = 0; i < 3; ++i)
        sole->diffusa[i] = 0.9f;
    sole->diffusa[3] = sole->ambiente[3] = sole->speculare[3] = 1.0f;
    m.aggiungi_luce(sole);
    rilascia(sole);
    auto* cielo = new luce3d("cielo", GL_LIGHT1);
    cielo->posizione[1] = 1.0f;
    cielo->posizione[3] = 0.0f;
    for (int i = 0; i < 3; ++i)
        cielo->ambiente[i] = 0.3f;
    cielo->ambiente[3] = cielo->diffusa[3] = cielo->speculare[3] = 1.0f;
    m.imposta_luce_principale(cielo);
    rilascia(cielo);
    glFogf(GL_FOG_DENSITY, 0.0f);
}
