// Engine extras: terrain draws by grid size and view range, terrain height queries, a race display's
// worth of text, and one post-processing run at 640 x 480. Content comes from the run folder beside the
// benchmark folder (build/run).
#include "Kr8_CapacitaGL.h"
#include "Kr8_Font.h"
#include "Kr8_GL.h"
#include "Kr8_Framebuffer.h"
#include "Kr8_Materiale.h"
#include "Kr8_Mondo.h"
#include "Kr8_Shader.h"
#include "Kr8_Terreno.h"
#include "Kr8_Texture2d.h"
#include "contesto_bench.h"

#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

constexpr float pi = 3.14159265f;

// The benchmarks' context (640 x 480, so that full-screen passes have pixels to fill), with frame and
// vertex buffers in use.
bool contesto_gl()
{
    static const bool pronto = [] {
        if (!contesto_bench())
            return false;
        imposta_uso_fbo(true);
        imposta_uso_vbo(true);
        return true;
    }();
    return pronto;
}

std::string cartella_run()
{
    char* base = SDL_GetBasePath();
    std::string r = base ? std::string(base) + "../run/" : "run/";
    SDL_free(base);
    return r;
}

void imposta_cartelle()
{
    const std::string run = cartella_run();
    materiale3d::imposta_directory((run + "materiali/").c_str());
    texture2d::imposta_directory((run + "materiali/").c_str());
    shader3d::imposta_directory((run + "postprocessing/").c_str());
    postprocessor2d::imposta_directory((run + "postprocessing/").c_str());
    texture_font2d::imposta_directory((run + "font/").c_str(), 0);
}

terreno3d* terreno_a_dossi(int n)
{
    terreno3d* t = new terreno3d("bench_terreno", n, 1.0f);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            t->imposta_altezza(i, j, 2.0f * std::sin(2.0f * pi * i / 32.0f) * std::sin(2.0f * pi * j / 32.0f));
    return t;
}

// Terrain of N cells (tiles of 64, or immediate mode when N is 64) at a view range in cells (tiles are
// drawn only within view range / 128 tiles of the camera's tile), drawn into
// a 64 x 64 frame buffer from 12 m up, looking along z and 15 degrees down.
void BM_TerrainDraw(benchmark::State& stato)
{
    if (!contesto_gl()) {
        stato.SkipWithError("no GL context");
        return;
    }
    imposta_cartelle();
    const int n = static_cast<int>(stato.range(0));
    materiale3d* materiale = nullptr;
    try {
        materiale = materiale3d::carica("demo_campagna");
    } catch (...) {
        stato.SkipWithError("demo_campagna not found: build the content target");
        return;
    }
    terreno3d* t = terreno_a_dossi(n);
    t->imposta_materiale(materiale);
    t->imposta_raggio_vista(static_cast<int>(stato.range(1)));
    t->costruisci_blocchi();
    framebuffer2d* fb = new framebuffer2d("bench_terreno", 64, 64, 4, 0, 3, 0);
    mondo3d mondo;
    mondo.imposta_modo_matrice(GL_PROJECTION);
    mondo.carica_identita();
    mondo.moltiplica_frustum(-0.5f, 0.5f, -0.5f, 0.5f, 0.5f, 4000.0f);
    mondo.calcola_piani_frustum();
    mondo.imposta_modo_matrice(GL_MODELVIEW);
    mondo.carica_identita();
    mondo.ruota(15.0f * pi / 180.0f, 1, 0, 0);
    mondo.trasla(-3.5f * n, -12.0f, -2.25f * n);
    kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, fb->id_gl);
    for (auto _ : stato) {
        glViewport(0, 0, 64, 64);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        t->disegna(&mondo, PASSATA_OPACA);
        glFinish();
    }
    scollega_framebuffer();
    rilascia(fb);
    rilascia(t);
    rilascia(materiale);
}
BENCHMARK(BM_TerrainDraw)
    ->Args({64, 256})
    ->Args({256, 256})
    ->Args({256, 128})
    ->Args({1024, 1024})
    ->Args({1024, 256})
    ->Unit(benchmark::kMillisecond);

// Bilinear queries along a walk that crosses cells, tiles and periods, as a vehicle's wheels would.
void BM_TerrainHeightQuery(benchmark::State& stato)
{
    terreno3d* t = terreno_a_dossi(256);
    float x = 0.0f, z = 0.0f, somma = 0.0f;
    for (auto _ : stato) {
        somma += t->altezza_interpolata(x, z);
        x += 0.37f;
        z += 0.11f;
        if (x > 5000.0f)
            x = z = -5000.0f;
    }
    benchmark::DoNotOptimize(somma);
    stato.SetItemsProcessed(stato.iterations());
    rilascia(t);
}
BENCHMARK(BM_TerrainHeightQuery);

// 100 strings of 40 characters: a race display's text in one frame.
void BM_FontDrawText(benchmark::State& stato)
{
    if (!contesto_gl()) {
        stato.SkipWithError("no GL context");
        return;
    }
    imposta_cartelle();
    texture_font2d* font = nullptr;
    try {
        font = texture_font2d::carica("demo_font");
    } catch (...) {
        stato.SkipWithError("demo_font not found: build the content target");
        return;
    }
    font->larghezza_carattere = 0.04f;
    font->altezza_carattere = 0.04f;
    const char* riga = "LAP 12/58  P3  1:23.456  +0.318  FUEL 42";
    glViewport(0, 0, 640, 480);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (auto _ : stato) {
        font->inizia_disegno(0x600);
        for (int i = 0; i < 100; ++i)
            font->disegna_testo(riga, -1.0f + 0.4f * (i % 5), -1.0f + 0.1f * (i / 5));
        font->termina_disegno();
        glFinish();
    }
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    stato.SetItemsProcessed(stato.iterations() * 100);
    rilascia(font);
}
BENCHMARK(BM_FontDrawText)->Unit(benchmark::kMicrosecond);

// The demo inverting pipeline at 640 x 480: begin, a cleared scene, the passes into the window.
void BM_PostProcessRun(benchmark::State& stato)
{
    if (!contesto_gl()) {
        stato.SkipWithError("no GL context");
        return;
    }
    imposta_cartelle();
    postprocessor2d* p = nullptr;
    try {
        p = postprocessor2d::carica("demo_invert", 640, 480, 3, 0);
    } catch (...) {
        stato.SkipWithError("demo_invert not loaded: build the content target");
        return;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    for (auto _ : stato) {
        p->inizia();
        glViewport(0, 0, 640, 480);
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        p->esegui(0, 0, 640, 480);
        glFinish();
    }
    rilascia(p);
}
BENCHMARK(BM_PostProcessRun)->Unit(benchmark::kMillisecond);

}  // namespace
