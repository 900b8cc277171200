// A small terrain built in code, as the circuit model fills one.
#pragma once
#include <array>
#include <cmath>
#include <vector>

#include "TerrenoDYX.h"

class terreno_prova : public terreno_dy {
public:
    terreno_prova() : terreno_dy("PROVA")
    {
        superficie_base = {};
        superficie_base.temperatura = 25.0f;
        superficie_base.attrito = 1.0f;
        superficie_default = &superficie_base;
    }

    // A flat or sloped quad (two triangles) of the plane y = h + sx x + sz z over [x0,x1] x [z0,z1],
    // with the plane's own normal at the corners.
    void aggiungi_quad(float x0, float z0, float x1, float z1, float h, float sx = 0.0f, float sz = 0.0f,
                       superficie_dy* s = nullptr)
    {
        auto y = [&](float x, float z) { return h + sx * x + sz * z; };
        const int base = (int)punti.size();
        punti.push_back({x0, y(x0, z0), z0});
        punti.push_back({x1, y(x1, z0), z0});
        punti.push_back({x1, y(x1, z1), z1});
        punti.push_back({x0, y(x0, z1), z1});
        float l = std::sqrt(sx * sx + 1 + sz * sz);
        normale_piano.push_back({-sx / l, 1 / l, -sz / l});
        quad.push_back({base, (int)normale_piano.size() - 1, s});
    }
    void aggiungi_muro(float x0, float z0, float x1, float z1)
    {
        estremi.push_back({x0, 0, z0});
        estremi.push_back({x1, 0, z1});
    }
    // Fills the arrays and runs the fit and the binning, as the circuit loader does.
    void costruisci()
    {
        tri.clear();
        for (auto& q : quad) {
            const int idx[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (auto& t : idx) {
                triangolo_terreno_dy r = {};
                for (int k = 0; k < 3; k++) {
                    r.vertice[k] = punti[q.base + t[k]].data();
                    r.normale[k] = normale_piano[q.normale].data();
                }
                r.superficie = q.superficie ? q.superficie : &superficie_base;
                r.etichetta = (int)tri.size() + 1;
                tri.push_back(r);
            }
        }
        for (auto& t : tri)
            t.calcola_superficie();
        triangoli = tri.data();
        num_triangoli = (int)tri.size();
        mur.clear();
        for (size_t i = 0; i + 1 < estremi.size(); i += 2) {
            muro_terreno_dy m = {};
            m.estremo[0] = estremi[i].data();
            m.estremo[1] = estremi[i + 1].data();
            mur.push_back(m);
        }
        for (auto& m : mur)
            m.calcola_normale();
        muri = mur.data();
        num_muri = (int)mur.size();
        costruisci_regioni();
    }

    superficie_dy superficie_base;
    std::vector<std::array<float, 3>> punti;
    std::vector<std::array<float, 3>> normale_piano;
    std::vector<std::array<float, 3>> estremi;
    struct quad_prova {
        int base;
        int normale;
        superficie_dy* superficie;
    };
    std::vector<quad_prova> quad;
    std::vector<triangolo_terreno_dy> tri;
    std::vector<muro_terreno_dy> mur;
};
