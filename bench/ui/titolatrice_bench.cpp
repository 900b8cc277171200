// The race display's evaluation for one frame (page tests, drivers, conditions, texts) with 20 drivers on
// the demo car: the demo layout, and a full layout of 3200 timing texts. Nothing is drawn.
#include "Classifica.h"
#include "KQ_Log.h"
#include "Pilota.h"
#include "Titolatrice.h"
#include "VeicoloModello.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The static lambda runs on the first call and its result, failure included, is kept for later
// calls. Window and context are not destroyed here, so the context stays current once made.
bool contesto_gl_bench()
{
    static const bool pronto = [] {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_Window* w = SDL_CreateWindow("bench", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        return w != nullptr && SDL_GL_CreateContext(w) != nullptr;
    }();
    return pronto;
}

// Receives each evaluated element in place of a renderer and adds up r.tipo, which gives the
// benchmarks a result that depends on the evaluation.
class conta : public destinazione_titolatrice {
public:
    void elemento(const elemento_titolatrice&, const resa_elemento& r) override { n += r.tipo; }
    int64_t n = 0;
};

// 20 drivers in a session, spread over the lap, with lap times; the demo car's layout loaded.
class gara_bench {
public:
    gara_bench()
    {
        // Run from the project root; the layout's icons come from the assembled run folder.
        const char* run = std::getenv("QUV_RUN_DIR");
        // Made absolute before the chdir below; a relative path would afterwards be looked up
        // inside the temporary folder.
        const fs::path origine = fs::absolute(fs::path(run ? run : "build/run") / "veicoli/gt86");
        // A writable array, since mkdtemp replaces the six X characters in place.
        char modello[] = "/tmp/quvbench-XXXXXX";
        radice_ = mkdtemp(modello) != nullptr ? modello : "";
        // The conditions run left to right, so the old working folder is stored before chdir
        // leaves it.
        if (radice_.empty() || getcwd(precedente_, sizeof precedente_) == nullptr || chdir(radice_.c_str()) != 0)
            throw "bench folder";
        fs::create_directories("log");
        fs::create_directories("veicoli");
        fs::copy(origine, "veicoli/gt86", fs::copy_options::recursive);
        const float parametri[6] = {1, 1, 0, 0, 1, 0};
        for (int i = 0; i < 20; ++i) {
            veicolo_modello* m = new veicolo_modello("gt86", "pilota_base", "P", "base", "SQUADRA");
            pilota* p = new pilota(i, m, 0, parametri);
            rilascia(m);
            p->imposta_nome(("Pilota " + std::to_string(i)).c_str());
            cl.aggiungi_pilota(p);
            rilascia(p);
            record_gara& g = p->gara;
            g.posizione = i + 1;
            g.giri_completati = 3;
            // Times differ by driver: number 7 gets an ultimo_giro of 84156 and a miglior_giro of
            // 82700.
            g.ultimo_giro = 83456 + 100 * i;
            g.miglior_giro = 82000 + 100 * i;
            g.ultimo_intertempo1 = 28000 + 10 * i;
            g.ultimo_intertempo2 = 56000 + 10 * i;
            g.miglior_intertempo1 = 27000;
            g.miglior_intertempo2 = 55000;
            g.fine_ultimo_giro = 250000 - 500 * i;
            // Gives 0 to 95 over the 20 drivers, spread around the sector ends 30 and 70 set
            // below; the followed driver 7 is at 35.
            p->modello->tracciamento.codice_pista = 5 * i;
            piloti.push_back(p);
        }
        cl.tipo_sessione = 2;
        cl.giri = 5;
        cl.durata = 600000;
        t = new titolatrice();
        q.piloti = &cl;
        q.indice_seguito = 7;
        q.seguito = piloti[7];
        q.fine_settore1 = 30;
        q.fine_settore2 = 70;
        q.semaforo = 0x31;
        q.tempo = 270000;
    }
    // The standings are emptied from the front, reading the first element again each time because
    // the list shrinks. The folder is deleted after the process has moved back out of it.
    ~gara_bench()
    {
        rilascia(t);
        while (!cl.vuota())
            cl.rimuovi_pilota(cl.primo_elemento());
        if (chdir(precedente_) == 0)
            fs::remove_all(radice_);
    }

    // Plain pointers to drivers already released by the constructor; use them no longer than cl
    // holds those drivers.
    std::vector<pilota*> piloti;
    classifica cl;
    titolatrice* t = nullptr;
    quadro_titolatrice q;

private:
    std::string radice_;
    char precedente_[4096] = {};
};

void BM_ValutaTitolatriceDemo(benchmark::State& stato)
{
    if (!contesto_gl_bench()) {
        stato.SkipWithError("no display");
        return;
    }
    gara_bench g;
    g.t->carica("86_tribute", "gt86");
    g.q.maschera = static_cast<uint32_t>(stato.range(0));
    conta c;
    for (auto _ : stato) {
        g.t->valuta(g.q, c);
        // Time moves on by 16 per pass, so successive evaluations see different instants.
        g.q.tempo += 16;
        benchmark::DoNotOptimize(c.n);
    }
}
// The driving pages, and the in-race menu's standings page.
BENCHMARK(BM_ValutaTitolatriceDemo)->Arg(64 | 1)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_ValutaTitolatricePiena(benchmark::State& stato)
{
    // No layout is loaded here: the pages and elements are written directly below.
    gara_bench g;
    // 16 pages shown in every mode and session, each of 200 timing texts about the standings' drivers.
    const int contenuti[] = {3, 5, 9, 10, 11, 13, 19, 20, 41, 42};
    for (int p = 0; p < titolatrice::numero_pagine; ++p)
        g.t->pagine[p] = 0x700FF;
    for (int i = 0; i < titolatrice::numero_elementi; ++i) {
        elemento_titolatrice& e = g.t->elementi[i];
        e = elemento_titolatrice();
        e.contenuto = contenuti[i % 10];
        // Alternates in blocks of ten: elements 0 to 9 get 4, 10 to 19 get 0. Together with the 21
        // subjects the mix repeats after 420 elements.
        e.condizione = (i / 10) % 2 ? 0 : 4;
        e.soggetto = i % 21;
        e.confronto = -1;
        e.l = e.a = e.p1 = e.p2 = 1;
        e.f1 = 100, e.f2 = 60, e.f3 = 60, e.f4 = 100;
    }
    g.q.maschera = 64;
    conta c;
    for (auto _ : stato) {
        g.t->valuta(g.q, c);
        g.q.tempo += 16;
        benchmark::DoNotOptimize(c.n);
    }
}
BENCHMARK(BM_ValutaTitolatricePiena)->Unit(benchmark::kMicrosecond);

}  // namespace
