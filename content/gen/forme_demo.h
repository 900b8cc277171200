// Simple shapes of the demo content (boxes, wheels, plates), written as compositions through the
// engine's own writer.
#pragma once

#include "Kr8_Composizione.h"
#include "Kr8_Geometria.h"
#include "Kr8_Materiale.h"
#include "Kr8_Primitive.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace forme_demo {

// Triangles of one material, gathered into a geometry shared by the whole composition.
struct forma {
    // Position, normal and texture coordinate share one index, so faces that meet at an edge with
    // different normals each need their own copy of the corner.
    struct vertice {
        float p[3], n[3], t[2];
    };
    std::vector<vertice> vertici;
    // Flat lists of indices into vertici, three consecutive entries per triangle.
    std::vector<std::vector<int>> triangoli;  // per material index

    // Fixes how many material lists exist. The m given to the methods below indexes them
    // unchecked, so it must lie in 0..materiali-1.
    explicit forma(int materiali) : triangoli(materiali) {}

    int aggiungi(float x, float y, float z, float nx, float ny, float nz, float u, float v)
    {
        // No search for an equal vertex is made. The returned index stays valid because the
        // methods here only append.
        vertici.push_back({{x, y, z}, {nx, ny, nz}, {u, v}});
        return static_cast<int>(vertici.size()) - 1;
    }
    // A quad a b c d (counter-clockwise seen from its front) with normal n.
    void quad(int m, const float* a, const float* b, const float* c, const float* d, const float* n)
    {
        const int i = aggiungi(a[0], a[1], a[2], n[0], n[1], n[2], 0, 0);
        const int j = aggiungi(b[0], b[1], b[2], n[0], n[1], n[2], 1, 0);
        const int k = aggiungi(c[0], c[1], c[2], n[0], n[1], n[2], 1, 1);
        const int l = aggiungi(d[0], d[1], d[2], n[0], n[1], n[2], 0, 1);
        // Split along the diagonal a-c, both halves keeping the winding of a b c d. The first quad
        // of an empty shape gives 0,1,2 and 0,2,3.
        triangoli[m].insert(triangoli[m].end(), {i, j, k, i, k, l});
    }
    // An axis-aligned box between (x0, y0, z0) and (x1, y1, z1).
    void scatola(int m, float x0, float y0, float z0, float x1, float y1, float z1)
    {
        // Corners 0 to 3 go round the z0 face and 4 to 7 repeat them at z1. The quads below are
        // counter-clockwise from outside only while x0 < x1, y0 < y1 and z0 < z1; swapping one
        // pair turns the winding inside out.
        const float v[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                               {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
        const float px[3] = {1, 0, 0}, nx[3] = {-1, 0, 0}, py[3] = {0, 1, 0}, ny[3] = {0, -1, 0};
        const float pz[3] = {0, 0, 1}, nz[3] = {0, 0, -1};
        quad(m, v[1], v[2], v[6], v[5], px);
        quad(m, v[4], v[7], v[3], v[0], nx);
        quad(m, v[3], v[7], v[6], v[2], py);
        quad(m, v[0], v[1], v[5], v[4], ny);
        quad(m, v[4], v[5], v[6], v[7], pz);
        quad(m, v[0], v[3], v[2], v[1], nz);
    }
    // A wheel: a cylinder about z of radius r and width w, with its two faces.
    void ruota(int m, float r, float w, int lati)
    {
        const float pz[3] = {0, 0, 1}, nz[3] = {0, 0, -1};
        // Each step adds one flat side and one triangle on either face, 10 vertices and 4
        // triangles in all, so 12 sides give 120 and 48. With lati zero or negative nothing is
        // added.
        for (int i = 0; i < lati; ++i) {
            const float a0 = 2.0f * static_cast<float>(M_PI) * i / lati;
            const float a1 = 2.0f * static_cast<float>(M_PI) * (i + 1) / lati;
            const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
            const float a[3] = {r * c0, r * s0, -w / 2}, b[3] = {r * c1, r * s1, -w / 2};
            const float c[3] = {r * c1, r * s1, w / 2}, d[3] = {r * c0, r * s0, w / 2};
            // The whole side takes the normal of its middle angle; with 4 sides the first spans 0
            // to 90 degrees and its normal points at 45.
            const float n[3] = {std::cos((a0 + a1) / 2), std::sin((a0 + a1) / 2), 0};
            quad(m, a, b, c, d, n);
            const float o1[3] = {0, 0, w / 2}, o0[3] = {0, 0, -w / 2};
            const int i0 = aggiungi(o1[0], o1[1], o1[2], pz[0], pz[1], pz[2], 0.5f, 0.5f);
            const int i1 = aggiungi(d[0], d[1], d[2], pz[0], pz[1], pz[2], 0, 0);
            const int i2 = aggiungi(c[0], c[1], c[2], pz[0], pz[1], pz[2], 1, 0);
            triangoli[m].insert(triangoli[m].end(), {i0, i1, i2});
            // Seen from -z the rim runs the other way round, hence b before a here, where the +z
            // face takes d before c.
            const int j0 = aggiungi(o0[0], o0[1], o0[2], nz[0], nz[1], nz[2], 0.5f, 0.5f);
            const int j1 = aggiungi(b[0], b[1], b[2], nz[0], nz[1], nz[2], 1, 0);
            const int j2 = aggiungi(a[0], a[1], a[2], nz[0], nz[1], nz[2], 0, 0);
            triangoli[m].insert(triangoli[m].end(), {j0, j1, j2});
        }
    }
    // A plate of nx x nz cells between x0..x1 and z0..z1 at height y, its top and bottom faces.
    void lastra(int m, float x0, float x1, float z0, float z1, float y, int nx, int nz)
    {
        for (int lato = 0; lato < 2; ++lato) {
            const float ny = lato == 0 ? 1.0f : -1.0f, h = lato == 0 ? y + 0.02f : y - 0.02f;
            // Taken anew for each face, since vertici may already hold other shapes and the second
            // face follows the first.
            const int base = static_cast<int>(vertici.size());
            for (int j = 0; j <= nz; ++j)
                for (int i = 0; i <= nx; ++i)
                    aggiungi(x0 + (x1 - x0) * i / nx, h, z0 + (z1 - z0) * j / nz, 0, ny, 0,
                             static_cast<float>(i) / nx, static_cast<float>(j) / nz);
            for (int j = 0; j < nz; ++j)
                for (int i = 0; i < nx; ++i) {
                    // A row holds nx + 1 vertices, so d lies directly behind a in the next row.
                    // With nx = 2, the cell i = 1, j = 0 has a, b, c, d at base + 1, 2, 5, 4.
                    const int a = base + j * (nx + 1) + i, b = a + 1, c = a + nx + 2, d = a + nx + 1;
                    // With x0 < x1 and z0 < z1, the order a d c faces +y and a b c faces -y.
                    if (lato == 0)
                        triangoli[m].insert(triangoli[m].end(), {a, d, c, a, c, b});
                    else
                        triangoli[m].insert(triangoli[m].end(), {a, b, c, a, c, d});
                }
        }
    }
};

// Writes the shape as <cartella><nome>.kr8c with the named materials.
inline bool salva_forma(const std::string& cartella, const std::string& nome, const forma& f,
                 const std::vector<std::string>& materiali)
{
    try {
        composizione3d* c = new composizione3d(nome.c_str(), static_cast<int>(materiali.size()), 1, 4);
        for (const std::string& m : materiali) {
            materiale3d* mat = new materiale3d(m.c_str());
            c->aggiungi_materiale(mat);
            rilascia(mat);
        }
        geometria3d* g = new geometria3d(nome.c_str(), static_cast<int>(f.vertici.size()), 3);
        for (const forma::vertice& v : f.vertici) {
            // The triangle lists are reused unchanged further down, so k has to match the vertex's
            // position in f.vertici.
            const int k = g->aggiungi_vertice();
            for (int i = 0; i < 3; ++i) {
                g->posizione(k)[i] = v.p[i];
                g->valore(k, 1)[i] = v.n[i];
            }
            g->valore(k, 2)[0] = v.t[0];
            g->valore(k, 2)[1] = v.t[1];
        }
        g->FLAG = 1;
        c->aggiungi_geometria(g);
        rilascia(g);
        for (size_t m = 0; m < f.triangoli.size(); ++m) {
            const std::vector<int>& t = f.triangoli[m];
            // An unused material gets no primitive but keeps its number, because m still counts
            // it; materiali must therefore follow the numbering used while building the shape.
            if (t.empty())
                continue;
            primitiva3d* p = crea_primitiva("TRI", static_cast<int>(t.size()));
            for (size_t i = 0; i < t.size(); ++i) {
                // One index serves all three attributes, as each vertex was stored with its own
                // normal and texture coordinate.
                p->imposta_indice_vertice(t[i], static_cast<int>(i));
                p->imposta_indice_normale(t[i], static_cast<int>(i));
                p->imposta_indice_texture(t[i], static_cast<int>(i));
            }
            c->aggiungi_primitiva(p, static_cast<int>(m));
            rilascia(p);
        }
        c->salva(cartella.c_str());
        rilascia(c);
        return true;
    } catch (...) {
        // Any exception from the block above ends here and becomes a false result, so it does not
        // reach the caller.
        std::fprintf(stderr, "veicolo demo: %s non scritto\n", nome.c_str());
        return false;
    }
}

}  // namespace forme_demo
