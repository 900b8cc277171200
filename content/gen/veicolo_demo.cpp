// The demo car's presentation files: its models (through the engine's own writer), the instrument glyph
// atlas, the white texture of the brake lights, the shadow's occlusion map and its sound samples. The
// presentation file itself and the materials are hand-written text beside them.
#include "gencontent.h"

#include "Kr8_Composizione.h"
#include "Kr8_Geometria.h"
#include "Kr8_Materiale.h"
#include "Kr8_Primitive.h"
#include "ScritturaSuoni.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// Triangles of one material, gathered into a geometry shared by the whole composition.
struct forma {
    struct vertice {
        float p[3], n[3], t[2];
    };
    std::vector<vertice> vertici;
    std::vector<std::vector<int>> triangoli;  // per material index

    explicit forma(int materiali) : triangoli(materiali) {}

    int aggiungi(float x, float y, float z, float nx, float ny, float nz, float u, float v)
    {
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
        triangoli[m].insert(triangoli[m].end(), {i, j, k, i, k, l});
    }
    // An axis-aligned box between (x0, y0, z0) and (x1, y1, z1).
    void scatola(int m, float x0, float y0, float z0, float x1, float y1, float z1)
    {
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
        for (int i = 0; i < lati; ++i) {
            const float a0 = 2.0f * static_cast<float>(M_PI) * i / lati;
            const float a1 = 2.0f * static_cast<float>(M_PI) * (i + 1) / lati;
            const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
            const float a[3] = {r * c0, r * s0, -w / 2}, b[3] = {r * c1, r * s1, -w / 2};
            const float c[3] = {r * c1, r * s1, w / 2}, d[3] = {r * c0, r * s0, w / 2};
            const float n[3] = {std::cos((a0 + a1) / 2), std::sin((a0 + a1) / 2), 0};
            quad(m, a, b, c, d, n);
            const float o1[3] = {0, 0, w / 2}, o0[3] = {0, 0, -w / 2};
            const int i0 = aggiungi(o1[0], o1[1], o1[2], pz[0], pz[1], pz[2], 0.5f, 0.5f);
            const int i1 = aggiungi(d[0], d[1], d[2], pz[0], pz[1], pz[2], 0, 0);
            const int i2 = aggiungi(c[0], c[1], c[2], pz[0], pz[1], pz[2], 1, 0);
            triangoli[m].insert(triangoli[m].end(), {i0, i1, i2});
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
            const int base = static_cast<int>(vertici.size());
            for (int j = 0; j <= nz; ++j)
                for (int i = 0; i <= nx; ++i)
                    aggiungi(x0 + (x1 - x0) * i / nx, h, z0 + (z1 - z0) * j / nz, 0, ny, 0,
                             static_cast<float>(i) / nx, static_cast<float>(j) / nz);
            for (int j = 0; j < nz; ++j)
                for (int i = 0; i < nx; ++i) {
                    const int a = base + j * (nx + 1) + i, b = a + 1, c = a + nx + 2, d = a + nx + 1;
                    if (lato == 0)
                        triangoli[m].insert(triangoli[m].end(), {a, d, c, a, c, b});
                    else
                        triangoli[m].insert(triangoli[m].end(), {a, b, c, a, c, d});
                }
        }
    }
};

// Writes the shape as <cartella><nome>.kr8c with the named materials.
bool salva_forma(const std::string& cartella, const std::string& nome, const forma& f,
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
            if (t.empty())
                continue;
            primitiva3d* p = crea_primitiva("TRI", static_cast<int>(t.size()));
            for (size_t i = 0; i < t.size(); ++i) {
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
        std::fprintf(stderr, "veicolo demo: %s non scritto\n", nome.c_str());
        return false;
    }
}

bool modelli(const std::string& oggetti)
{
    bool ok = true;
    {
        // Body, cabin and the two tail lights (the car's forward axis is -z).
        forma f(2);
        f.scatola(0, -0.86f, 0.22f, -2.12f, 0.86f, 0.82f, 2.12f);
        f.scatola(0, -0.72f, 0.82f, -0.55f, 0.72f, 1.28f, 1.05f);
        f.scatola(1, -0.80f, 0.62f, 2.12f, -0.45f, 0.76f, 2.14f);
        f.scatola(1, 0.45f, 0.62f, 2.12f, 0.80f, 0.76f, 2.14f);
        ok = ok && salva_forma(oggetti, "chassis_base", f, {"gt86_carrozzeria", "gt86_luci_freno"});
    }
    {
        forma f(1);
        f.scatola(0, -0.75f, 0.55f, -0.75f, 0.75f, 0.95f, -0.45f);   // dashboard
        f.scatola(0, -0.60f, 0.30f, 0.30f, -0.10f, 0.95f, 0.45f);    // seat back
        ok = ok && salva_forma(oggetti, "cockpit_base", f, {"gt86_abitacolo"});
    }
    {
        forma f(1);
        f.scatola(0, -0.18f, -0.02f, -0.02f, 0.18f, 0.02f, 0.02f);
        f.scatola(0, -0.02f, -0.18f, -0.02f, 0.02f, 0.18f, 0.02f);
        f.scatola(0, -0.20f, 0.14f, -0.02f, 0.20f, 0.18f, 0.02f);
        f.scatola(0, -0.20f, -0.18f, -0.02f, 0.20f, -0.14f, 0.02f);
        ok = ok && salva_forma(oggetti, "volante", f, {"gt86_volante"});
    }
    {
        forma f(1);
        f.scatola(0, -0.22f, 0.30f, -0.15f, 0.22f, 0.95f, 0.15f);
        f.scatola(0, -0.12f, 0.98f, -0.12f, 0.12f, 1.22f, 0.12f);
        ok = ok && salva_forma(oggetti, "pilota_base", f, {"gt86_pilota"});
    }
    const char* const mescole[] = {"gt86_pneumatico", "gt86_mescola_morbida", "gt86_mescola_dura"};
    for (const char* asse : {"ant", "post"}) {
        for (int m = -1; m < 2; ++m) {
            forma f(1);
            f.ruota(0, 0.31f, 0.215f, 18);
            const std::string nome = std::string("pneumatico_") + asse + (m < 0 ? "" : "_" + std::to_string(m));
            ok = ok && salva_forma(oggetti, nome, f, {mescole[m + 1]});
        }
    }
    for (const char* s : {"sosp_ant_sx", "sosp_ant_dx", "sosp_post_sx", "sosp_post_dx"}) {
        const float verso = std::string(s).find("_sx") != std::string::npos ? -1.0f : 1.0f;
        forma mozzo(1);
        mozzo.scatola(0, -0.06f, -0.06f, -0.06f, 0.06f, 0.06f, 0.06f);
        ok = ok && salva_forma(oggetti, std::string("mozzo_") + s, mozzo, {"gt86_sospensione"});
        forma braccio(1);
        braccio.scatola(0, verso < 0 ? -0.40f : 0.0f, -0.02f, -0.03f, verso < 0 ? 0.0f : 0.40f, 0.02f, 0.03f);
        ok = ok && salva_forma(oggetti, s, braccio, {"gt86_sospensione"});
    }
    {
        // The rear wing: a plate of 12 x 4 cells on two struts.
        forma f(1);
        f.lastra(0, -0.75f, 0.75f, -0.15f, 0.15f, 0.0f, 12, 4);
        f.scatola(0, -0.45f, -0.25f, -0.02f, -0.42f, 0.0f, 0.02f);
        f.scatola(0, 0.42f, -0.25f, -0.02f, 0.45f, 0.0f, 0.02f);
        ok = ok && salva_forma(oggetti, "alettone_base", f, {"gt86_carrozzeria"});
    }
    return ok;
}

bool texture(const std::string& materiali)
{
    // Glyphs white with their alpha, in a 32-bit image.
    const std::vector<unsigned char> alfa = atlante_font();
    std::vector<unsigned char> atlante(alfa.size() * 4);
    for (size_t i = 0; i < alfa.size(); ++i) {
        atlante[4 * i] = atlante[4 * i + 1] = atlante[4 * i + 2] = 255;
        atlante[4 * i + 3] = alfa[i];
    }
    std::vector<unsigned char> bianco(8 * 8 * 3, 255);
    // The shadow: dark in the middle, fading to nothing at the edge.
    const int lato = 64;
    std::vector<unsigned char> occlusione(lato * lato * 4, 0);
    for (int y = 0; y < lato; ++y)
        for (int x = 0; x < lato; ++x) {
            const float dx = (x + 0.5f) / lato * 2 - 1, dy = (y + 0.5f) / lato * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            occlusione[(y * lato + x) * 4 + 3] = static_cast<unsigned char>(d >= 1.0f ? 0 : 255 * (1 - d * d));
        }
    return scrivi_file(materiali + "strumenti_gt86.bmp", crea_bmp(128, 128, 32, atlante)) &&
           scrivi_file(materiali + "bianco_gt86.bmp", crea_bmp(8, 8, 24, bianco)) &&
           scrivi_file(materiali + "occlusionmap_gt86.bmp", crea_bmp(lato, lato, 32, occlusione));
}

// A noise band of the given length: white noise through a one-pole low-pass, at the level.
std::vector<int16_t> banda(double secondi, double taglio, double livello, uint32_t seme)
{
    std::mt19937 g(seme);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const int n = static_cast<int>(secondi * 44100);
    std::vector<int16_t> v(n);
    double y = 0.0;
    for (int i = 0; i < n; ++i) {
        y += taglio * (u(g) - y);
        v[i] = static_cast<int16_t>(std::lround(std::max(-1.0, std::min(1.0, y * livello / taglio * 0.3)) * 32000));
    }
    return v;
}

// A tone sweep from f0 to f1 Hz with an envelope that dies away when smorza is set.
std::vector<int16_t> tono(double secondi, double f0, double f1, double livello, bool smorza)
{
    const int n = static_cast<int>(secondi * 44100);
    std::vector<int16_t> v(n);
    double fase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        fase += 2 * M_PI * (f0 + (f1 - f0) * t) / 44100;
        const double inviluppo = smorza ? (1 - t) * (1 - t) : 1.0;
        v[i] = static_cast<int16_t>(std::lround(std::sin(fase) * livello * inviluppo * 32000));
    }
    return v;
}

bool suoni(const std::string& s)
{
    using strumenti_audio::scrivi_aiff;
    return scrivi_aiff(s + "rotolamento.aiff", banda(1.0, 0.05, 0.6, 41)) &&
           scrivi_aiff(s + "stridio.aiff", tono(1.0, 1100, 1150, 0.5, false)) &&
           scrivi_aiff(s + "vento.aiff", banda(1.5, 0.2, 0.5, 42)) &&
           scrivi_aiff(s + "urto.aiff", banda(0.4, 0.5, 0.9, 43)) &&
           scrivi_aiff(s + "riserva.aiff", tono(0.5, 220, 220, 0.3, false)) &&
           scrivi_aiff(s + "aspirazione.aiff", banda(1.0, 0.3, 0.4, 44)) &&
           scrivi_aiff(s + "rottura.aiff", banda(1.2, 0.1, 0.9, 45)) &&
           scrivi_aiff(s + "cambio_danno.aiff", tono(0.6, 300, 120, 0.6, true)) &&
           scrivi_aiff(s + "trasmissione.aiff", tono(1.0, 900, 900, 0.3, false));
}

// Written from inside the run folder: the engine's writer takes paths of at most 127 characters.
bool genera(const std::string& run)
{
    const std::filesystem::path prima = std::filesystem::current_path();
    std::filesystem::current_path(run);
    const std::string v = "veicoli/gt86/";
    std::filesystem::create_directories(v + "oggetti");
    std::filesystem::create_directories(v + "materiali");
    std::filesystem::create_directories(v + "suoni");
    const bool ok = modelli(v + "oggetti/") && texture(v + "materiali/") && suoni(v + "suoni/");
    std::filesystem::current_path(prima);
    return ok;
}

const int registrato = registra_generatore("presentazione del veicolo demo", genera);

}  // namespace
