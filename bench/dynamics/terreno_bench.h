// The ground of the dynamics benches. The analytic plane answers a height query in about 20
// instructions; a triangulated ground, as a circuit gives, in about 140: the whole-car and four-corner
// steps run on this flat asphalt mesh of 4 m squares, 1.2 km by 0.8 km (a circuit's size; the demo
// circuit needs the game's loader, which the dynamics benches do not link).
#pragma once

#include "../../tests/dynamics/terreno_prova.h"

class maglia_bench : public terreno_prova {
public:
    static constexpr float X0 = -400.0f, X1 = 800.0f, Z0 = -400.0f, Z1 = 400.0f, LATO = 4.0f;

    maglia_bench()
    {
        superficie_base = superficie_dy{0x200, 25.0f, 1.0f, 4.0f, 1.0f, 1.0f, 0.0f, 0.0f};
        for (float x = X0; x < X1; x += LATO)
            for (float z = Z0; z < Z1; z += LATO)
                aggiungi_quad(x, z, x + LATO, z + LATO, 0.0f);
        costruisci();
    }
    // A point well inside the mesh (the benches check their cars stayed on it).
    static bool dentro(double x, double z) { return x > X0 + 10 && x < X1 - 10 && z > Z0 + 10 && z < Z1 - 10; }
};
