// The world's 3D view of the demo circuit under the display's own GL window (llvmpipe under Xvfb).
// BM_FrameMondo/n/ombre/auto/w/senza/pp: one frame at 1280 x 720 with n cars on the grid and the
// obstacles, seen from the chase camera of the last car; the shadow map through its frame buffer (ombre 1)
// or no shadows (0); the cars drawn (auto 1) or held, which leaves them out (0); in a viewport w wide of
// the 16:9 window (1280 the whole); without the parts of the scene in the mask senza (1 the terrain, 2 the
// sky dome, 4 the circuit's models); with post-processing pipeline pp (0 none); ends with glFinish. The
// variants tell where a frame's time goes. The counters give the resident size after the view is built
// and its first frames drawn, and what the world and its view added to it. BM_CostruisciVista/n: the
// view's build from a world of n cars. BM_ImpostaTelecamere: the demo car's cameras 0 to 3 set up in the
// view (projection, view, shadow settings, listener and acoustics), reported.
// Goals (Release): a frame of 20 cars >= 30 fps (33 ms); the build <= 1 s; a 20-car race within 200 MB
// resident.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Circuito3d.h"
#include "CircuitoModello.h"
#include "GLcontext.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_GL.h"
#include "MondoQUV3d.h"
#include "MondoQUVmodello.h"
#include "OstacoloModello.h"
#include "QUV3base.h"
#include "RegistratoreMemoria.h"
#include "Skydome.h"
#include "SoundDevice.h"
#include "VeicoloModello.h"
#include "cartella_bench.h"
#include "engine3d/finestra_display.h"

namespace {

constexpr int larghezza = 1280, altezza = 720;

long residente_kb()
{
    long pagine = 0, residenti = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pagine, &residenti) != 2)
            residenti = 0;
        std::fclose(f);
    }
    return residenti * 4;
}

// The display device's window and context at 1280 x 720, with the program's fixed GL state; false without
// a display.
bool finestra_gl()
{
    static const bool pronta = [] {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        if (!crea_finestra_display(larghezza, altezza))
            return false;
        kr8gl::imposta_risolutore(nullptr);
        ripristina_capacita_gl();
        glDepthFunc(GL_LEQUAL);
        glPolygonOffset(-0.5f, -0.5f);
        glFrontFace(GL_CW);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHT1);
        const GLfloat nero[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, nero);
        glFogi(GL_FOG_MODE, GL_EXP);
        glViewport(0, 0, larghezza, altezza);
        return true;
    }();
    return pronta;
}

// The demo circuit and car as the build assembled them, in a temporary working folder.
class cartella_demo {
public:
    cartella_demo()
    {
        namespace fs = std::filesystem;
        const std::string& radice = cartella_.radice();
        for (const char* c : {"circuiti/demo", "veicoli/gt86", "materiali", "oggetti", "suoni", "postprocessing"}) {
            fs::create_directories(radice + "/" + c);
            fs::copy(fs::path(QUV_BENCH_RUN) / c, radice + "/" + c,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        fs::create_directories(radice + "/log");
        cartella_.entra();
    }

private:
    cartella_bench cartella_;
};

// A world of n demo cars on the grid slots and the circuit's obstacles, one tick old.
class mondo_demo {
public:
    explicit mondo_demo(int n)
    {
        circuito = new circuito_modello("demo");
        memoria = new registratore_memoria(1000000, 1);
        for (int i = 0; i < n; ++i) {
            veicolo_modello* v = new veicolo_modello("gt86", "pilota_base", "", "base", "demo");
            auto_.aggiungi(v);
            rilascia(v);
        }
        ostacoli = carica_ostacoli(circuito);
        mondo = new mondoQUV_modello(memoria, circuito, &auto_, ostacoli);
        for (int i = 0; i < n; ++i) {
            veicolo_modello* v = auto_.elemento(i);
            float p[3];
            const float direzione = circuito->posizione_griglia(i, p);
            p[1] = circuito->calcola_altezza(p) + 0.1f;
            v->imposta_posa(p[0], p[1], p[2], direzione, 0, 1, 0);
            v->flag &= ~CORPO_FERMO;
        }
        mondo->avanza();
        mondo->indice_seguito = n > 0 ? n - 1 : 0;
    }
    ~mondo_demo()
    {
        dispositivo_audio.ferma_suoni();
        rilascia(mondo);
        rilascia(ostacoli);
        rilascia(memoria);
        rilascia(circuito);
    }
    circuito_modello* circuito;
    registratore_memoria* memoria;
    elenco<veicolo_modello> auto_;
    elenco<ostacolo_modello>* ostacoli;
    mondoQUV_modello* mondo;
};

void imposta_vista_schermo(int w = larghezza)
{
    const int h = w * altezza / larghezza;
    glViewport(0, 0, w, h);
    contesto_gl.viewport[0] = contesto_gl.viewport[1] = 0;
    contesto_gl.viewport[2] = w;
    contesto_gl.viewport[3] = h;
    contesto_gl.fattore_aspetto = 1.0f;
}

void BM_FrameMondo(benchmark::State& state)
{
    if (!finestra_gl()) {
        state.SkipWithError("no display for the GL window");
        return;
    }
    const long prima = residente_kb();
    const int passate = opzioni_correnti.passate_render;
    const bool ombre = state.range(1) != 0;
    opzioni_correnti.passate_render = ombre ? passate | PASSATA_OMBRE : passate & ~PASSATA_OMBRE;
    {
        cartella_demo cartella;
        mondo_demo w(static_cast<int>(state.range(0)));
        if (state.range(2) == 0)
            for (int i = 0; i < w.auto_.numero; ++i)
                w.auto_.elemento(i)->flag |= CORPO_FERMO;
        const int lato = static_cast<int>(state.range(3));
        if (ombre && imposta_fbo_ombre(true, larghezza, altezza) != 1) {
            state.SkipWithError("no shadow frame buffer");
            return;
        }
        imposta_vista_schermo(lato);
        if (state.range(5) > 0) {
            imposta_postprocessing(static_cast<int>(state.range(5)), larghezza, altezza);
            if (postprocessore_corrente == nullptr) {
                state.SkipWithError("no post-processing pipeline");
                return;
            }
        }
        mondoQUV3d* vista = w.mondo->ottieni_mondoQUV3d();
        vista->modo_telecamera = 3;
        const int senza = state.range(4);
        entita3d* parti[3] = {vista->scena->terreno, vista->scena->cielo, vista->scena};
        for (int k = 0; k < 3; ++k)
            if ((senza >> k) & 1 && parti[k] != nullptr) {
                oggetto::trattieni(parti[k]);  // the world's removal releases its own reference
                vista->rimuovi_entita(parti[k]);
            }
        int t = 0;
        for (int i = 0; i < 3; ++i, t += 16)  // shaders, buffers and the driver's own states
            vista->disegna(t);
        glFinish();
        state.counters["residente_MB"] = static_cast<double>(residente_kb()) / 1024.0;
        state.counters["mondo_e_vista_MB"] = static_cast<double>(residente_kb() - prima) / 1024.0;
        for (auto _ : state) {
            imposta_vista_schermo(lato);
            vista->disegna(t);
            glFinish();
            t += 16;
        }
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        for (int k = 2; k >= 0; --k)
            if ((senza >> k) & 1 && parti[k] != nullptr) {
                vista->aggiungi_entita(parti[k]);
                rilascia(parti[k]);
            }
        rilascia(vista);
        imposta_fbo_ombre(false, 0, 0);
        imposta_postprocessing(0, 0, 0);
    }
    opzioni_correnti.passate_render = passate;
}
BENCHMARK(BM_FrameMondo)
    ->Args({20, 1, 1, larghezza, 0, 0})
    ->Args({20, 0, 1, larghezza, 0, 0})
    ->Args({20, 1, 0, larghezza, 0, 0})
    ->Args({1, 1, 1, larghezza, 0, 0})
    ->Args({20, 1, 1, larghezza / 4, 0, 0})
    ->Args({20, 1, 1, larghezza, 1, 0})
    ->Args({20, 1, 1, larghezza, 2, 0})
    ->Args({20, 1, 1, larghezza, 4, 0})
    ->Args({20, 1, 1, larghezza, 7, 0})
    ->Args({20, 1, 1, larghezza, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

void BM_CostruisciVista(benchmark::State& state)
{
    if (!finestra_gl()) {
        state.SkipWithError("no display for the GL window");
        return;
    }
    cartella_demo cartella;
    mondo_demo w(static_cast<int>(state.range(0)));
    imposta_vista_schermo();
    for (auto _ : state) {
        mondoQUV3d* vista = w.mondo->ottieni_mondoQUV3d();
        glFinish();
        state.PauseTiming();
        rilascia(vista);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CostruisciVista)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImpostaTelecamere(benchmark::State& state)
{
    if (!finestra_gl()) {
        state.SkipWithError("no display for the GL window");
        return;
    }
    cartella_demo cartella;
    mondo_demo w(1);
    imposta_vista_schermo();
    mondoQUV3d* vista = w.mondo->ottieni_mondoQUV3d();
    oggetto3d* auto0 = vista->oggetti.elemento(0);
    w.auto_.elemento(0)->cinematica->vel_lineare_ass[0] = 0.01f;  // the chase camera swings
    w.auto_.elemento(0)->cinematica->vel_lineare_ass[2] = -0.05f;
    int t = 0;
    for (auto _ : state) {
        for (int k = 0; k < 4; ++k)
            auto0->imposta_telecamera(vista, vista->scena, k, t);
        auto0->azzera_stato_vista();
        t += 16;
    }
    rilascia(vista);
}
BENCHMARK(BM_ImpostaTelecamere)->Unit(benchmark::kMicrosecond);

}  // namespace
