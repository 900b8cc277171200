// The demo circuit's scene: circuiti/demo/oggetti/circuito.y3dc with its compositions, and the materials
// and textures of circuiti/demo/materiali/. The models are built from the cross-sections of the demo's
// own model file, so the drawn track lies on the physical one.
#include "GeneratoreCircuito.h"
#include "gencontent.h"

#include "Kr8_Composizione.h"
#include "Kr8_Geometria.h"
#include "Kr8_Materiale.h"
#include "Kr8_Primitive.h"
#include "Kr8_Shader.h"
#include "Kr8_Texture2d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One cross-section of the model file: its centre and the entry and exit points of its n + 1 cell
// boundaries, and the kind of each cell.
struct sezione_letta {
    float centro[3];
    float raggio;                         // signed corner radius; |r| >= 1000 on straights
    std::vector<float> entrata, uscita;   // 3 (n + 1) each
    std::vector<int> tipi;                // n
};

// Reads the cross-sections of a section-format model file (the format's order of tokens).
bool leggi_sezioni(const std::string& testo, int& celle, std::vector<sezione_letta>& sezioni)
{
    std::istringstream s(testo);
    std::string t;
    auto salta = [&](int n) {
        for (int i = 0; i < n; ++i)
            s >> t;
    };
    auto reale = [&]() {
        s >> t;
        return std::strtof(t.c_str(), nullptr);
    };
    salta(7);   // header
    salta(2);   // geometry type
    int ostacoli = 0, numero = 0;
    s >> t >> ostacoli >> t >> celle >> t >> numero;
    salta(4);   // sectors
    do
        s >> t;
    while (s && t != "STARTTRAIET");
    salta(1 + 2 + 4 + 2 + 3 + 3);
    salta(8 * ostacoli);
    for (int i = 0; i < numero && s; ++i) {
        s >> t;
        if (t.rfind("END", 0) == 0)
            break;
        int n = 0;
        s >> n;
        if (n < 0)
            break;
        sezione_letta g;
        salta(1);
        for (float& c : g.centro)
            c = reale();
        salta(1);   // heading
        g.raggio = reale();
        salta(6 + 3);
        for (int j = 0; j <= celle; ++j) {
            for (int k = 0; k < 3; ++k)
                g.entrata.push_back(reale());
            for (int k = 0; k < 3; ++k)
                g.uscita.push_back(reale());
            if (j < celle) {
                int tipo = 0;
                s >> tipo;
                g.tipi.push_back(tipo);
                salta(20);
            }
        }
        salta(1);
        sezioni.push_back(g);
    }
    return s && celle > 0 && !sezioni.empty();
}

// Vertices and triangles of one model on its way to a composition.
struct maglia {
    std::vector<float> v;   // position, normal, texture: 9 floats each
    void quadrilatero(const float* a, const float* b, const float* c, const float* d, float ua, float ub, float va,
                      float vb)
    {
        // a -> b across, a -> d along: the normal is (b - a) x (d - a), and both triangles turn
        // clockwise seen from its side (the engine's front faces).
        float e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        float f[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
        float n[3] = {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2], e[0] * f[1] - e[1] * f[0]};
        const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& x : n)
            x = l > 0 ? x / l : 0;
        const float* p[6] = {a, d, c, a, c, b};
        const float uv[6][2] = {{ua, va}, {ua, vb}, {ub, vb}, {ua, va}, {ub, vb}, {ub, va}};
        for (int k = 0; k < 6; ++k) {
            v.insert(v.end(), p[k], p[k] + 3);
            v.insert(v.end(), n, n + 3);
            v.push_back(uv[k][0]);
            v.push_back(uv[k][1]);
            v.push_back(0.0f);
        }
    }
    int vertici() const { return static_cast<int>(v.size() / 9); }
};

struct sfera {
    float centro[3], raggio;
};

sfera sfera_di(const maglia& m)
{
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (size_t i = 0; i < m.v.size(); i += 9)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], m.v[i + k]);
            hi[k] = std::max(hi[k], m.v[i + k]);
        }
    sfera s{};
    for (int k = 0; k < 3; ++k)
        s.centro[k] = 0.5f * (lo[k] + hi[k]);
    for (size_t i = 0; i < m.v.size(); i += 9) {
        float d = 0;
        for (int k = 0; k < 3; ++k)
            d += (m.v[i + k] - s.centro[k]) * (m.v[i + k] - s.centro[k]);
        s.raggio = std::max(s.raggio, std::sqrt(d));
    }
    s.raggio += 1.0f;
    return s;
}

materiale3d* materiale(const char* nome, const char* texture, bool ombra, bool piano, float scala)
{
    auto* m = new materiale3d(nome);
    m->flag_materiale = MAT_VERSIONE_7 | MAT_OMBREGGIATO | (ombra ? MAT_OMBREGGIANTE : 0u);
    m->numero_unita = 1;
    m->texture[0] = new texture2d(texture, 1, 1, 3);
    m->flag_unita[0] = (piano ? UNITA_COORDTEX_OBJPLANE : UNITA_COORDTEX_STANDARD) | UNITA_RGB_COLORE;
    m->piano_s[0][0] = scala;
    m->piano_t[0][2] = scala;
    m->esponente_speculare = 16;
    m->riflessione[3] = 0.0f;   // no Fresnel reflection
    m->numero_shader = 2;
    m->shader[0] = new shader3d("intgr_auto", 16);
    m->shader[1] = new shader3d("intgr_auto", 16);
    return m;
}

bool salva_modello(const std::string& cartella, const char* nome, const maglia& g, materiale3d* m)
{
    auto* c = new composizione3d(nome, 1, 1, 1);
    auto* geo = new geometria3d(nome, std::max(1, g.vertici()), 3);
    for (int i = 0; i < g.vertici(); ++i) {
        const int k = geo->aggiungi_vertice();
        for (int s = 0; s < 3; ++s)
            std::copy(&g.v[static_cast<size_t>(9 * i + 3 * s)], &g.v[static_cast<size_t>(9 * i + 3 * s + 3)],
                      geo->valore(k, s));
    }
    c->aggiungi_geometria(geo);
    rilascia(geo);
    c->aggiungi_materiale(m);
    primitiva3d* p = crea_primitiva("TRI", g.vertici());
    for (int i = 0; i < g.vertici(); ++i) {
        p->imposta_indice_vertice(i, i);
        p->imposta_indice_normale(i, i);
        p->imposta_indice_texture(i, i);
    }
    c->aggiungi_primitiva(p, 0);
    rilascia(p);
    bool fatto = true;
    try {
        c->salva(cartella.c_str(), nome);
    } catch (...) {
        fatto = false;
    }
    rilascia(c);
    return fatto;
}

// Textures: grey asphalt, sand, striped kerb walls and grass, with a fixed grain.
std::vector<unsigned char> grana(int lato, const float* base, float ampiezza, uint32_t seme, bool strisce)
{
    std::vector<unsigned char> p(static_cast<size_t>(lato * lato * 3));
    for (int y = 0; y < lato; ++y)
        for (int x = 0; x < lato; ++x) {
            seme = seme * 1664525u + 1013904223u;
            const float r = (static_cast<float>(seme >> 8) / 16777216.0f - 0.5f) * ampiezza;
            for (int k = 0; k < 3; ++k) {
                float c = base[k] + r;
                if (strisce && (x / (lato / 4)) % 2 == 1)
                    c = k == 0 ? 0.85f + r : 0.15f + r;
                p[static_cast<size_t>((y * lato + x) * 3 + k)] =
                    static_cast<unsigned char>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
            }
        }
    return p;
}

bool genera(const std::string& run)
{
    const std::string testo = testo_circuito(parametri_circuito{});
    int n = 0;
    std::vector<sezione_letta> sezioni;
    if (!leggi_sezioni(testo, n, sezioni)) {
        std::fprintf(stderr, "scena demo: cross-sections not read\n");
        return false;
    }
    const std::string cartella = run + "/circuiti/demo/";
    const std::string oggetti = cartella + "oggetti/";
    const std::string materiali = cartella + "materiali/";
    std::filesystem::create_directories(oggetti);
    std::filesystem::create_directories(materiali);

    const float asfalto_c[3] = {0.32f, 0.32f, 0.34f}, sabbia_c[3] = {0.78f, 0.7f, 0.5f},
                muro_c[3] = {0.92f, 0.92f, 0.9f}, erba_c[3] = {0.25f, 0.5f, 0.2f};
    if (!scrivi_file(materiali + "asfalto.bmp", crea_bmp(64, 64, 24, grana(64, asfalto_c, 0.12f, 3u, false))) ||
        !scrivi_file(materiali + "sabbia.bmp", crea_bmp(64, 64, 24, grana(64, sabbia_c, 0.15f, 5u, false))) ||
        !scrivi_file(materiali + "muro.bmp", crea_bmp(64, 64, 24, grana(64, muro_c, 0.05f, 7u, true))) ||
        !scrivi_file(materiali + "erba.bmp", crea_bmp(64, 64, 24, grana(64, erba_c, 0.2f, 9u, false))))
        return false;

    materiale3d* asfalto = materiale("asfalto", "asfalto", false, false, 0.0f);
    materiale3d* sabbia = materiale("sabbia", "sabbia", false, false, 0.0f);
    materiale3d* muro = materiale("muro", "muro", true, false, 0.0f);
    materiale3d* erba = materiale("erba", "erba", false, true, 1.0f / 16.0f);
    bool fatto = true;
    try {
        for (materiale3d* m : {asfalto, sabbia, muro, erba})
            m->salva(materiali.c_str(), m->nome);
    } catch (...) {
        fatto = false;
    }

    // The track in four pieces, the pit lane and box area, the run-off and the walls: the pieces and the
    // pit lane share the asphalt.
    const int pezzi = 4;
    std::vector<maglia> pista(pezzi);
    maglia corsia, bordo, muri;
    float altezza_minima = 1e30f;
    const int numero = static_cast<int>(sezioni.size());
    for (int i = 0; i < numero; ++i) {
        const sezione_letta& g = sezioni[static_cast<size_t>(i)];
        for (int j = 0; j <= n; ++j)
            altezza_minima = std::min({altezza_minima, g.entrata[3 * j + 1], g.uscita[3 * j + 1]});
        const float v0 = static_cast<float>(i) * 0.5f, v1 = v0 + 0.5f;
        for (int j = 0; j < n; ++j) {
            const float* a = &g.entrata[3 * j];
            const float* b = &g.entrata[3 * (j + 1)];
            const float* c = &g.uscita[3 * (j + 1)];
            const float* d = &g.uscita[3 * j];
            const int zona = g.tipi[static_cast<size_t>(j)] & 0xF;
            const float u0 = static_cast<float>(j) * 0.5f, u1 = u0 + 0.5f;
            if (zona == 4) {
                // A wall 1 m high along the cell's side that faces the track.
                const bool basso = j == 0;
                const float* p = basso ? b : a;
                const float* q = basso ? c : d;
                const float pa[3] = {p[0], p[1] + 1.0f, p[2]}, qa[3] = {q[0], q[1] + 1.0f, q[2]};
                if (basso)
                    muri.quadrilatero(pa, p, q, qa, 0.0f, 1.0f, v0, v1);
                else
                    muri.quadrilatero(p, pa, qa, q, 0.0f, 1.0f, v0, v1);
            } else if (zona == 3) {
                bordo.quadrilatero(a, b, c, d, u0, u1, v0, v1);
            } else if (zona == 1 || zona == 2) {
                corsia.quadrilatero(a, b, c, d, u0, u1, v0, v1);
            } else {
                pista[static_cast<size_t>(i * pezzi / numero)].quadrilatero(a, b, c, d, u0, u1, v0, v1);
            }
        }
    }

    std::vector<std::pair<std::string, sfera>> voci;
    auto aggiungi = [&](const std::string& nome, const maglia& m, materiale3d* mat) {
        if (m.v.empty())
            return;
        fatto = fatto && salva_modello(oggetti, nome.c_str(), m, mat);
        voci.emplace_back(nome, sfera_di(m));
    };
    for (int k = 0; k < pezzi; ++k)
        aggiungi("pista" + std::to_string(k), pista[static_cast<size_t>(k)], asfalto);
    aggiungi("corsia", corsia, asfalto);
    aggiungi("bordo", bordo, sabbia);
    aggiungi("muri", muri, muro);
    for (materiale3d* m : {asfalto, sabbia, muro, erba})
        rilascia(m);

    // Scene file: the models, eight camera points beyond the outer wall, the sun's latitude and
    // rotation, and the terrain at the height the dynamics uses off the track.
    std::string y = "Y3DC SCENA DEMO 1 0\n";
    char riga[256];
    for (const auto& v : voci) {
        std::snprintf(riga, sizeof riga, "MODELLO %s %.4f %.4f %.4f %.4f\n", v.first.c_str(),
                      static_cast<double>(v.second.centro[0]), static_cast<double>(v.second.centro[1]),
                      static_cast<double>(v.second.centro[2]), static_cast<double>(v.second.raggio));
        y += riga;
    }
    y += "TFINE\n";
    for (int k = 0; k < 8; ++k) {
        const sezione_letta& g = sezioni[static_cast<size_t>(k * numero / 8 + numero / 16)];
        // Level with the section's centre, 3 m beyond the wall cell on the outside of a corner (the
        // high-lateral side on straights and left-hand corners).
        const int bordo_fuori = g.raggio < 0.0f && g.raggio > -1000.0f ? 0 : n;
        const int bordo_dentro = bordo_fuori == 0 ? 1 : n - 1;
        float p[3];
        for (int d = 0; d < 3; ++d) {
            const float fuori = 0.5f * (g.entrata[3 * bordo_fuori + d] + g.uscita[3 * bordo_fuori + d]);
            const float dentro = 0.5f * (g.entrata[3 * bordo_dentro + d] + g.uscita[3 * bordo_dentro + d]);
            p[d] = fuori + 3.0f * (fuori - dentro);
        }
        std::snprintf(riga, sizeof riga, "CAMERA %d %.3f %.3f %.3f\n", k, static_cast<double>(p[0]),
                      static_cast<double>(p[1] + 5.0f), static_cast<double>(p[2]));
        y += riga;
    }
    y += "L 44.0 ROTAZIONE 30.0\n";
    // 2048 m repeating: 256 cells of 8 m, which the terrain draws in tiles of 64 cells.
    constexpr int celle_terreno = 256;
    constexpr float lato_terreno = 8.0f;
    std::snprintf(riga, sizeof riga, "TERRENO {\nerba %d %.1f 1.0 0.0\n0.0625 0 0 0\n0 0 0.0625 0\n", celle_terreno,
                  static_cast<double>(lato_terreno));
    y += riga;
    std::snprintf(riga, sizeof riga, "%.9g ", static_cast<double>(altezza_minima));
    for (int j = 0; j < celle_terreno; ++j) {
        for (int i = 0; i < celle_terreno; ++i)
            y += riga;
        y += "\n";
    }
    y += "}\nFINE\n";
    return fatto && scrivi_testo(oggetti + "circuito.y3dc", y);
}

const int registrato = registra_generatore("scena del circuito demo", genera);

}  // namespace
