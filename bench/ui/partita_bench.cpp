// One in-race frame as the driving screen draws it: the world's 3D view of the demo circuit with n demo
// cars on the grid and the obstacles, then the race display of the demo layout over it, about the
// standings of those n drivers; 1280 x 720 in the display's own GL window (llvmpipe under Xvfb), with the
// program's default render passes, ended by glFinish. BM_FrameInGara/n: 3 (the demo event's roster) and 20
// cars. The counters give the resident size once the world, its view and the display are built and drawn,
// and what they added to the process.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../game/cartella_bench.h"
#include "Classifica.h"
#include "CircuitoModello.h"
#include "GLcontext.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_GL.h"
#include "MondoQUV3d.h"
#include "MondoQUVmodello.h"
#include "OstacoloModello.h"
#include "Pilota.h"
#include "QUV3base.h"
#include "RegistratoreMemoria.h"
#include "SoundDevice.h"
#include "Titolatrice.h"
#include "VeicoloModello.h"
#include "engine3d/finestra_display.h"

namespace {

namespace fs = std::filesystem;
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

// The display device's window at 1280 x 720 with the program's fixed GL state; false without a display.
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

// The demo content the build assembled, in a temporary working folder.
class cartella_demo {
public:
    cartella_demo()
    {
        const std::string& radice = cartella_.radice();
        for (const char* c :
             {"circuiti/demo", "veicoli/gt86", "materiali", "oggetti", "suoni", "postprocessing", "font"}) {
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

// n demo cars on the grid slots with the circuit's obstacles, one tick old, and a driver for each in the
// standings of a race, the last one followed.
class gara_demo {
public:
    explicit gara_demo(int n)
    {
        circuito = new circuito_modello("demo");
        memoria = new registratore_memoria(1000000, 1);
        const float parametri[6] = {1, 1, 0, 0, 1, 0};
        for (int i = 0; i < n; ++i) {
            veicolo_modello* v = new veicolo_modello("gt86", "pilota_base", "", "base", "demo");
            auto_.aggiungi(v);
            pilota* p = new pilota(i, v, 0, parametri);
            p->imposta_nome(("Pilota " + std::to_string(i)).c_str());
            classifica_.aggiungi_pilota(p);
            p->gara.posizione = i + 1;
            rilascia(p);
            rilascia(v);
        }
        classifica_.tipo_sessione = 2;
        classifica_.giri = 5;
        classifica_.durata = 600000;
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
        mondo->indice_locale = mondo->indice_seguito;
    }
    ~gara_demo()
    {
        dispositivo_audio.ferma_suoni();
        while (!classifica_.vuota())
            classifica_.rimuovi_pilota(classifica_.primo_elemento());
        rilascia(mondo);
        rilascia(ostacoli);
        rilascia(memoria);
        rilascia(circuito);
    }
    circuito_modello* circuito;
    registratore_memoria* memoria;
    elenco<veicolo_modello> auto_;
    classifica classifica_;
    elenco<ostacolo_modello>* ostacoli;
    mondoQUV_modello* mondo;
};

void vista_schermo()
{
    glViewport(0, 0, larghezza, altezza);
    contesto_gl.viewport[0] = contesto_gl.viewport[1] = 0;
    contesto_gl.viewport[2] = larghezza;
    contesto_gl.viewport[3] = altezza;
    contesto_gl.fattore_aspetto = 1.0f;
}

void BM_FrameInGara(benchmark::State& state)
{
    if (!finestra_gl()) {
        state.SkipWithError("no display for the GL window");
        return;
    }
    const long prima = residente_kb();
    {
        cartella_demo cartella;
        gara_demo g(static_cast<int>(state.range(0)));
        titolatrice* display = new titolatrice();
        display->carica("86_tribute", "gt86");
        vista_schermo();
        mondoQUV3d* vista = g.mondo->ottieni_mondoQUV3d();
        int t = 0;
        for (int i = 0; i < 3; ++i, t += 16) {  // shaders, buffers and the driver's own states
            vista->disegna(t);
            display->disegna(t, &g.classifica_, g.mondo, nullptr, 0);
        }
        glFinish();
        state.counters["residente_MB"] = static_cast<double>(residente_kb()) / 1024.0;
        state.counters["gara_MB"] = static_cast<double>(residente_kb() - prima) / 1024.0;
        for (auto _ : state) {
            vista_schermo();
            vista->disegna(t);
            display->disegna(t, &g.classifica_, g.mondo, nullptr, 0);
            glFinish();
            t += 16;
        }
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        rilascia(vista);
        rilascia(display);
    }
}
BENCHMARK(BM_FrameInGara)->Arg(3)->Arg(20)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
