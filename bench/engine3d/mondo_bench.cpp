// The render world: spheres through the visibility test, world draws of many compositions with and
// without vertex buffers, a lit full-screen 1280 x 720 frame against a plain GL program drawing the same
// grids, the shadow-map pass, and frames with planar mirrors. GL work runs in a 64 x 64 viewport unless
// named otherwise and ends with glFinish, so the times are the driver's.
#include "Kr8_CapacitaGL.h"
#include "Kr8_GL.h"
#include "Kr8_Composizione.h"
#include "Kr8_Geometria.h"
#include "Kr8_Materiale.h"
#include "Kr8_Mondo.h"
#include "Kr8_Primitive.h"
#include "contesto_bench.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int lato_vista = 64;

// The benchmarks' context, drawing into a 64 x 64 viewport.
bool contesto_gl()
{
    static const bool pronto = [] {
        if (!contesto_bench())
            return false;
        glViewport(0, 0, lato_vista, lato_vista);
        glFrontFace(GL_CW);
        return true;
    }();
    return pronto;
}

// A plain material read from text: its flag words, no texture units, generated programs.
materiale3d* materiale(const char* nome, const char* flag, float opacita)
{
    char testo[512];
    std::snprintf(testo, sizeof testo,
                  "VERSIONE: 7.0\nRIFLESSIONE: 0.8 0.3 0.2\nOPACITA: %f\nMETALLICITA: 0 0 0\nSPECULARITA: 0\n"
                  "FATTFRESNEL: 0\nSPECEXP: 32\nEMISSIONE: 0 0 0\nFLAG: %s\nUNITATEXTURE: 0\nNUMSHADER: 2\n"
                  "Kr8S intgr_auto\nKr8S intgr_scheletro\n",
                  opacita, flag);
    std::FILE* f = fmemopen(testo, std::strlen(testo), "r");
    materiale3d* m = materiale3d::leggi(f, nome);
    std::fclose(f);
    return m;
}

// A composition of a grid of about n triangles over a unit square, facing up.
composizione3d* griglia(const char* nome, int triangoli, materiale3d* m)
{
    int lato = static_cast<int>(std::sqrt(triangoli / 2.0));
    if (lato < 1)
        lato = 1;
    composizione3d* c = new composizione3d(nome, 1, 1, 1);
    c->aggiungi_materiale(m);
    geometria3d* g = new geometria3d(nome, (lato + 1) * (lato + 1), 3);
    for (int j = 0; j <= lato; ++j) {
        for (int i = 0; i <= lato; ++i) {
            int k = g->aggiungi_vertice();
            float* p = g->posizione(k);
            p[0] = static_cast<float>(i) / lato - 0.5f;
            p[2] = static_cast<float>(j) / lato - 0.5f;
            g->valore(k, 1)[1] = 1.0f;
        }
    }
    g->calcola_raggio();
    g->carica_vbo();
    c->aggiungi_geometria(g);
    rilascia(g);
    primitiva3d* p = crea_primitiva("TRI", 6 * lato * lato);
    int n = 0;
    for (int j = 0; j < lato; ++j) {
        for (int i = 0; i < lato; ++i) {
            int a = j * (lato + 1) + i, b = a + 1, d = a + lato + 1, e = d + 1;
            for (int v : {a, b, e, a, e, d}) {
                p->imposta_indice_vertice(v, n);
                p->imposta_indice_normale(v, n);
                p->imposta_indice_texture(v, n);
                ++n;
            }
        }
    }
    c->aggiungi_primitiva(p, 0);
    rilascia(p);
    c->collega_primitive();
    c->seleziona_geometria(0);
    return c;
}

class entita_bench : public entita3d {
public:
    entita_bench(composizione3d* c, float x, float y, float z) : entita3d("bench"), modello(c), x(x), y(y), z(z)
    {
        oggetto::trattieni(c);
    }
    ~entita_bench() override { rilascia(modello); }
    void disegna(mondo3d* mondo, maschera_passate maschera, int) override
    {
        if ((maschera & PASSATA_RIFLESSO) && maschera != PASSATA_RIFLESSO && mondo->entita_riflettente == this)
            return;
        mondo->salva_matrice();
        mondo->trasla(x, y, z);
        const float* m = mondo->ottieni_matrice(GL_MODELVIEW);
        float lod = 0.0f;
        // Every face is drawn (a negative distance), so the triangle counts are what the driver gets.
        if (maschera == PASSATA_OMBRE || mondo->calcola_visibilita(&lod, m[12], m[13], m[14], modello->raggio, 0))
            modello->disegna(mondo, maschera, -1.0f);
        mondo->ripristina_matrice();
    }
    composizione3d* modello;
    float x, y, z;
};

void camera(mondo3d& m)
{
    m.imposta_modo_matrice(GL_PROJECTION);
    m.carica_identita();
    m.moltiplica_frustum(-0.5f, 0.5f, -0.5f, 0.5f, 0.5f, 200.0f);
    m.imposta_modo_matrice(GL_MODELVIEW);
    m.carica_identita();
    m.ruota(0.5f, 1, 0, 0);
    m.trasla(0, -6, -10);
}

// n copies of the composition on a grid in front of the camera.
void popola(mondo3d& m, composizione3d* c, int n)
{
    int lato = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int i = 0; i < n; ++i) {
        auto* e = new entita_bench(c, (i % lato) * 1.2f - lato * 0.6f, 0, -(i / lato) * 1.2f);
        m.aggiungi_entita(e);
        rilascia(e);
    }
}

double minimo(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

void fotogramma(mondo3d& m)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    camera(m);
    m.disegna();
    glFinish();
}

}  // namespace

void BM_VisibilitaSfere(benchmark::State& stato)
{
    mondo3d m;
    costruisci_frustum(m.pila[0][0], -1, 1, -0.75f, 0.75f, 1, 1000);
    m.calcola_piani_frustum();
    std::vector<float> sfere;
    unsigned seme = 12345;
    for (int i = 0; i < 1024; ++i) {
        for (int k = 0; k < 3; ++k) {
            seme = seme * 1103515245u + 12345u;
            sfere.push_back((static_cast<float>(seme >> 8) / 16777216.0f - 0.5f) * (k == 2 ? 400.0f : 200.0f));
        }
        sfere.push_back(1.0f + (i % 7));
    }
    int visibili = 0;
    for (auto _ : stato) {
        for (size_t i = 0; i < sfere.size(); i += 4) {
            float lod;
            visibili += m.calcola_visibilita(&lod, sfere[i], sfere[i + 1], sfere[i + 2], sfere[i + 3], 0.5f);
        }
    }
    benchmark::DoNotOptimize(visibili);
    stato.SetItemsProcessed(stato.iterations() * 1024);
}
BENCHMARK(BM_VisibilitaSfere);

// Arguments: compositions, triangles each, vertex buffers on (1) or off (0).
void BM_DisegnoMondo(benchmark::State& stato)
{
    if (!contesto_gl()) {
        stato.SkipWithError("no GL context");
        return;
    }
    imposta_uso_vbo(stato.range(2) != 0);
    materiale3d* mat = materiale("bench_opaco", "OMBREGGIANTE", 1.0f);
    const std::string nome = "bench_griglia_" + std::to_string(stato.range(1)) + "_" + std::to_string(stato.range(2));
    composizione3d* c = griglia(nome.c_str(), static_cast<int>(stato.range(1)), mat);
    {
        mondo3d m;
        popola(m, c, static_cast<int>(stato.range(0)));
        fotogramma(m);   // programs compile on first use
        for (auto _ : stato)
            fotogramma(m);
    }
    stato.counters["fps"] = benchmark::Counter(static_cast<double>(stato.iterations()), benchmark::Counter::kIsRate);
    rilascia(c);
    rilascia(mat);
    imposta_uso_vbo(true);
}
BENCHMARK(BM_DisegnoMondo)
    ->ArgsProduct({{10, 100, 500}, {1000, 20000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A full-screen frame as a race draws one: 1280 x 720 (an off-screen target of that size), lit by a sun
// and a sky light, 16 x 9 grids side by side filling the view of a camera looking straight down at them.
constexpr int larghezza_hd = 1280;
constexpr int altezza_hd = 720;
constexpr int griglie_x = 16;
constexpr int griglie_z = 9;

// The frame and depth buffer of the 1280 x 720 runs, bound while it lives.
class bersaglio_hd {
public:
    bersaglio_hd()
    {
        kr8gl::GenFramebuffersEXT(1, &fbo_);
        kr8gl::GenRenderbuffersEXT(2, rb_);
        kr8gl::BindRenderbufferEXT(GL_RENDERBUFFER_EXT, rb_[0]);
        kr8gl::RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, larghezza_hd, altezza_hd);
        kr8gl::BindRenderbufferEXT(GL_RENDERBUFFER_EXT, rb_[1]);
        kr8gl::RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8_EXT, larghezza_hd, altezza_hd);
        kr8gl::BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
        kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo_);
        kr8gl::FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, rb_[0]);
        kr8gl::FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, rb_[1]);
        kr8gl::FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, rb_[1]);
        pronto_ = kr8gl::CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
        glViewport(0, 0, larghezza_hd, altezza_hd);
    }
    ~bersaglio_hd()
    {
        kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        kr8gl::DeleteFramebuffersEXT(1, &fbo_);
        kr8gl::DeleteRenderbuffersEXT(2, rb_);
        glViewport(0, 0, lato_vista, lato_vista);
    }
    bool pronto() const { return pronto_; }
    // The share of the frame's pixels that are not the clear colour.
    static double copertura()
    {
        std::vector<unsigned char> p(static_cast<size_t>(larghezza_hd) * altezza_hd * 4);
        glReadPixels(0, 0, larghezza_hd, altezza_hd, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        size_t pieni = 0;
        for (size_t i = 0; i < p.size(); i += 4)
            pieni += p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 0;
        return static_cast<double>(pieni) / (static_cast<double>(larghezza_hd) * altezza_hd);
    }

private:
    GLuint fbo_ = 0;
    GLuint rb_[2] = {};
    bool pronto_ = false;
};

// The view of the full-screen runs: a 16:9 frustum from 4.8 above the grids' plane, looking down.
void camera_hd(mondo3d& m)
{
    m.imposta_modo_matrice(GL_PROJECTION);
    m.carica_identita();
    m.moltiplica_frustum(-0.8f, 0.8f, -0.45f, 0.45f, 0.5f, 200.0f);
    m.imposta_modo_matrice(GL_MODELVIEW);
    m.carica_identita();
    m.ruota(1.5707963f, 1, 0, 0);
    m.trasla(0, -4.8f, 0);
}

// The sun (straight down, tilted a little) and the sky light the engine's programs read.
const float direzione_sole[4] = {0.3f, 1.0f, 0.2f, 0.0f};

void luci_hd(mondo3d& m)
{
    auto* sole = new luce3d("sole", GL_LIGHT0);
    std::memcpy(sole->posizione, direzione_sole, sizeof direzione_sole);
    for (int k = 0; k < 3; ++k) {
        sole->diffusa[k] = 0.9f;
        sole->speculare[k] = 0.5f;
    }
    m.aggiungi_luce(sole);
    rilascia(sole);
    auto* cielo = new luce3d("cielo", GL_LIGHT1);
    cielo->posizione[1] = 1.0f;
    cielo->posizione[3] = 0.0f;
    for (int k = 0; k < 3; ++k) {
        cielo->ambiente[k] = 0.15f;
        cielo->diffusa[k] = 0.25f;
    }
    m.aggiungi_luce(cielo);
    rilascia(cielo);
}

int triangoli_griglia(int richiesti)
{
    const int lato = std::max(1, static_cast<int>(std::sqrt(richiesti / 2.0)));
    return 2 * lato * lato;
}

void contatori_hd(benchmark::State& stato, int triangoli_per_fotogramma, double copertura)
{
    const double fotogrammi = static_cast<double>(stato.iterations());
    stato.counters["fps"] = benchmark::Counter(fotogrammi, benchmark::Counter::kIsRate);
    stato.counters["triangoli_per_s"] =
        benchmark::Counter(fotogrammi * triangoli_per_fotogramma, benchmark::Counter::kIsRate);
    stato.counters["triangoli"] = triangoli_per_fotogramma;
    stato.counters["copertura"] = copertura;
}

// Argument: triangles of each grid. The engine's world draws the 144 compositions, lit.
void BM_DisegnoMondoIlluminatoHD(benchmark::State& stato)
{
    if (!contesto_gl()) {
        stato.SkipWithError("no GL context");
        return;
    }
    imposta_uso_vbo(true);
    bersaglio_hd bersaglio;
    if (!bersaglio.pronto()) {
        stato.SkipWithError("no 1280 x 720 frame buffer");
        return;
    }
    materiale3d* mat = materiale("bench_opaco_hd", "OMBREGGIANTE", 1.0f);
    const std::string nome = "bench_griglia_hd_" + std::to_string(stato.range(0));
    composizione3d* c = griglia(nome.c_str(), static_cast<int>(stato.range(0)), mat);
    double copertura = 0;
    {
        mondo3d m;
        luci_hd(m);
        for (int i = 0; i < griglie_x * griglie_z; ++i) {
            auto* e = new entita_bench(c, (i % griglie_x) - 0.5f * (griglie_x - 1), 0,
                                       (i / griglie_x) - 0.5f * (griglie_z - 1));
            m.aggiungi_entita(e);
            rilascia(e);
        }
        // The programs mix the fog in by eye distance: a clear day's thin fog, as the game sets it.
        glFogf(GL_FOG_DENSITY, 0.001f);
        auto disegna = [&] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_LIGHTING);
            camera_hd(m);
            m.disegna();
            glFinish();
        };
        disegna();   // programs compile on first use
        copertura = bersaglio_hd::copertura();
        for (auto _ : stato)
            disegna();
        glFogf(GL_FOG_DENSITY, 1.0f);   // GL's own default again, for the runs that follow
    }
    contatori_hd(stato, griglie_x * griglie_z * triangoli_griglia(static_cast<int>(stato.range(0))), copertura);
    rilascia(c);
    rilascia(mat);
}

// The same frame from a plain GL program: the same grids as one vertex buffer (positions and normals)
// and one index buffer, drawn 144 times with glDrawElements under a minimal lit program (the sun's
// diffuse light and an ambient term per pixel), the same camera, the same state otherwise.
void BM_GriglieGLSempliceHD(benchmark::State& stato)
{
    if (!contesto_gl()) {
        stato.SkipWithError("no GL context");
        return;
    }
    bersaglio_hd bersaglio;
    if (!bersaglio.pronto()) {
        stato.SkipWithError("no 1280 x 720 frame buffer");
        return;
    }
    const int lato = std::max(1, static_cast<int>(std::sqrt(stato.range(0) / 2.0)));
    std::vector<float> vertici;   // x, y, z, nx, ny, nz
    for (int j = 0; j <= lato; ++j)
        for (int i = 0; i <= lato; ++i)
            for (float v : {static_cast<float>(i) / lato - 0.5f, 0.0f, static_cast<float>(j) / lato - 0.5f, 0.0f, 1.0f, 0.0f})
                vertici.push_back(v);
    std::vector<GLuint> indici;
    for (int j = 0; j < lato; ++j)
        for (int i = 0; i < lato; ++i) {
            const GLuint a = static_cast<GLuint>(j * (lato + 1) + i), b = a + 1, d = a + lato + 1, e = d + 1;
            for (GLuint v : {a, b, e, a, e, d})
                indici.push_back(v);
        }
    GLuint buffer[2];
    kr8gl::GenBuffers(2, buffer);
    kr8gl::BindBuffer(GL_ARRAY_BUFFER, buffer[0]);
    kr8gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertici.size() * sizeof(float)), vertici.data(), GL_STATIC_DRAW);
    kr8gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer[1]);
    kr8gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indici.size() * sizeof(GLuint)), indici.data(),
                      GL_STATIC_DRAW);
    const char* testo_vertici =
        "varying vec3 N;\nvoid main()\n{\n\tN = gl_NormalMatrix * gl_Normal;\n\tgl_Position = ftransform();\n}\n";
    const char* testo_frammenti =
        "varying vec3 N;\nvoid main()\n{\n"
        "\tfloat d = max(dot(normalize(N), normalize(gl_LightSource[0].position.xyz)), 0.0);\n"
        "\tgl_FragColor = vec4(vec3(0.8, 0.3, 0.2) * (0.15 + 0.9 * d), 1.0);\n}\n";
    const GLuint programma = kr8gl::CreateProgram();
    for (auto [tipo, testo] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, testo_vertici},
                               std::pair<GLenum, const char*>{GL_FRAGMENT_SHADER, testo_frammenti}}) {
        const GLuint sh = kr8gl::CreateShader(tipo);
        kr8gl::ShaderSource(sh, 1, &testo, nullptr);
        kr8gl::CompileShader(sh);
        kr8gl::AttachShader(programma, sh);
        kr8gl::DeleteShader(sh);
    }
    kr8gl::LinkProgram(programma);
    GLint collegato = 0;
    kr8gl::GetProgramiv(programma, GL_LINK_STATUS, &collegato);
    if (!collegato) {
        stato.SkipWithError("the plain program does not link");
    } else {
        mondo3d vista;   // only for the same matrices as the engine's run
        camera_hd(vista);
        const float* proiezione = nullptr;
        float p[16], mv[16];
        vista.imposta_modo_matrice(GL_PROJECTION);
        proiezione = vista.ottieni_matrice(GL_PROJECTION);
        std::memcpy(p, proiezione, sizeof p);
        std::memcpy(mv, vista.ottieni_matrice(GL_MODELVIEW), sizeof mv);
        auto disegna = [&] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glMatrixMode(GL_PROJECTION);
            glLoadMatrixf(p);
            glMatrixMode(GL_MODELVIEW);
            glLoadMatrixf(mv);
            glLightfv(GL_LIGHT0, GL_POSITION, direzione_sole);
            kr8gl::UseProgram(programma);
            kr8gl::BindBuffer(GL_ARRAY_BUFFER, buffer[0]);
            kr8gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer[1]);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), nullptr);
            glNormalPointer(GL_FLOAT, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
            for (int i = 0; i < griglie_x * griglie_z; ++i) {
                glPushMatrix();
                glTranslatef((i % griglie_x) - 0.5f * (griglie_x - 1), 0, (i / griglie_x) - 0.5f * (griglie_z - 1));
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indici.size()), GL_UNSIGNED_INT, nullptr);
                glPopMatrix();
            }
            glDisableClientState(GL_NORMAL_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
            kr8gl::UseProgram(0);
            kr8gl::BindBuffer(GL_ARRAY_BUFFER, 0);
            kr8gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            glFinish();
        };
        disegna();
        const double copertura = bersaglio_hd::copertura();
        for (auto _ : stato)
            disegna();
        contatori_hd(stato, griglie_x * griglie_z * 2 * lato * lato, copertura);
    }
    kr8gl::DeleteProgram(programma);
    kr8gl::DeleteBuffers(2, buffer);
}

// The two full-screen frames at 2000 and 20000 triangles per grid, the best of five runs reported.
void come_hd(benchmark::internal::Benchmark* b)
{
    b->Arg(2000)
        ->Arg(20000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5)
        ->ComputeStatistics("min", minimo)
        ->ReportAggregatesOnly(true);
}
BENCHMARK(BM_DisegnoMondoIlluminatoHD)->Apply(come_hd);
BENCHMARK(BM_GriglieGLSempliceHD)->Apply(come_hd);

void BM_PassataOmbre(benchmark::State& stato)
{
    if (!contesto_gl()) {
        stato.SkipWithError("no GL context");
        return;
    }
    imposta_uso_vbo(true);
    materiale3d* mat = materiale("bench_ombra", "OMBREGGIANTE", 1.0f);
    composizione3d* c = griglia("bench_ombra", 1000, mat);
    {
        mondo3d m;
        popola(m, c, 100);
        auto* sole = new luce3d("sole", GL_LIGHT0);
        sole->posizione[0] = -1;
        sole->posizione[1] = 1.2f;
        sole->posizione[3] = 0;
        m.aggiungi_luce(sole);
        rilascia(sole);
        m.imposta_intervallo_ombre(0.5f, 40.0f);
        camera(m);
        m.disegna_mappa_ombre(0);   // programs compile on first use
        for (auto _ : stato) {
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            camera(m);
            m.disegna_mappa_ombre(0);
            m.prepara_proiezione_ombre(0);
            glFinish();
        }
    }
    rilascia(c);
    rilascia(mat);
}
BENCHMARK(BM_PassataOmbre)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: mirror primitives (each its own floor piece); the scene is 20 compositions of 1000 triangles.
void BM_Specchi(benchmark::State& stato)
{
    if (!contesto_gl()) {
        stato.SkipWithError("no GL context");
        return;
    }
    imposta_uso_vbo(true);
    materiale3d* opaco = materiale("bench_scena", "OMBREGGIANTE", 1.0f);
    materiale3d* specchio = materiale("bench_specchio", "RIFLETTENTE TRASPARENTE ALFAOPACITA", 0.5f);
    composizione3d* scena = griglia("bench_scena", 1000, opaco);
    composizione3d* pavimento = griglia("bench_specchio", 2, specchio);
    {
        mondo3d m;
        m.imposta_passate(PASSATA_RIFLESSO | PASSATA_TRASPARENTE);
        for (int i = 0; i < 20; ++i) {
            auto* e = new entita_bench(scena, (i % 5) * 1.2f - 3.0f, 1.0f + (i / 5) * 0.3f, -2.0f - (i / 5));
            m.aggiungi_entita(e);
            rilascia(e);
        }
        for (int i = 0; i < stato.range(0); ++i) {
            auto* e = new entita_bench(pavimento, i * 1.1f - 2.0f, 0, 0);
            m.aggiungi_entita(e);
            rilascia(e);
        }
        fotogramma(m);   // programs compile on first use
        for (auto _ : stato)
            fotogramma(m);
    }
    stato.counters["fps"] = benchmark::Counter(static_cast<double>(stato.iterations()), benchmark::Counter::kIsRate);
    rilascia(pavimento);
    rilascia(scena);
    rilascia(specchio);
    rilascia(opaco);
}
BENCHMARK(BM_Specchi)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
