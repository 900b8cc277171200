// Where a world point lands on the screen under a view's current model-view and projection matrices.
#pragma once

#include <GL/gl.h>

#include "Kr8_Mondo.h"

namespace banco_gl {

struct pixel_schermo {
    float x, y;   // pixels from the frame's bottom left corner
};

// The point p projected into a frame of larghezza x altezza pixels.
inline pixel_schermo proietta(mondo3d& m, const float p[3], float larghezza, float altezza)
{
    const float* v = m.ottieni_matrice(GL_MODELVIEW);
    const float* q = m.ottieni_matrice(GL_PROJECTION);
    float e[4], c[4];
    for (int r = 0; r < 4; ++r)
        e[r] = v[r] * p[0] + v[4 + r] * p[1] + v[8 + r] * p[2] + v[12 + r];
    for (int r = 0; r < 4; ++r)
        c[r] = q[r] * e[0] + q[4 + r] * e[1] + q[8 + r] * e[2] + q[12 + r] * e[3];
    return {(c[0] / c[3] * 0.5f + 0.5f) * larghezza, (c[1] / c[3] * 0.5f + 0.5f) * altezza};
}

}  // namespace banco_gl
