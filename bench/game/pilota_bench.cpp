// The racing-line search on the demo circuit and the human driver's 2 ms step.
// Goals (Release): one search step at most 100 ns at level 4 and at level 1, as a mean over whole passes
// (the pass ends included); pilota::passo for a human driver at most 200 ns.
#include "CircuitoModello.h"
#include "GeneratoreCircuito.h"
#include "InfoCircuitoIA.h"
#include "Pilota.h"
#include "VeicoloModello.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The demo car and the demo circuit in a temporary run folder. The parameter file keeps the search at
// its level: no level ends by passes or by a small change.
class banco_pilota {
public:
    banco_pilota()
    {
        const fs::path dati = fs::absolute(fs::path(QUV_BENCH_DATI) / "veicoli/gt86");
        char modello[] = "/tmp/quvbench-XXXXXX";
        radice_ = mkdtemp(modello) != nullptr ? modello : "";
        if (radice_.empty() || getcwd(precedente_, sizeof precedente_) == nullptr || chdir(radice_.c_str()) != 0)
            throw "bench folder";
        fs::create_directories("log");
        fs::create_directories("veicoli/gt86");
        fs::copy(dati, "veicoli/gt86", fs::copy_options::recursive);
        std::ifstream in("veicoli/gt86/config/ia.config");
        std::stringstream s;
        s << in.rdbuf();
        std::string t = s.str();
        t.replace(t.find("LIVELLORILASS: 200000"), 21, "LIVELLORILASS: 2000000000");
        t.replace(t.find("TERMINERICERC: 0.000010"), 23, "TERMINERICERC: 0.000000");
        std::ofstream("veicoli/gt86/config/ia.config") << t;
        scrivi_circuito(radice_, "demo", parametri_circuito{});
        fs::create_directories("circuiti/demo/config");
        circuito = new circuito_modello("demo");
        veicolo = new veicolo_modello("gt86", "pilota_base", "", "rosso", "Rossi");
    }
    ~banco_pilota()
    {
        rilascia(veicolo);
        rilascia(circuito);
        if (chdir(precedente_) == 0)
            fs::remove_all(radice_);
    }

    circuito_modello* circuito = nullptr;
    veicolo_modello* veicolo = nullptr;

private:
    std::string radice_;
    char precedente_[4096] = {};
};

// Each iteration is one whole pass of the window at the level; the counter is the time per step.
void ricerca(benchmark::State& state, int livello)
{
    banco_pilota b;
    info_circuito_ia* ia = new info_circuito_ia(b.veicolo, b.circuito);
    ia->livello = livello;
    const int n = b.circuito->num_segmenti;
    const int passi = (n + livello - 1) / livello;
    for (int i = 0; i < 4 * passi; ++i)  // settle the window on whole passes
        ia->passo_ricerca(b.circuito);
    int64_t totale = 0;
    for (auto _ : state) {
        for (int i = 0; i < passi; ++i)
            ia->passo_ricerca(b.circuito);
        totale += passi;
    }
    state.counters["tempo_per_passo"] =
        benchmark::Counter(static_cast<double>(totale), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["livello"] = ia->livello;
    ia->livello = 2;  // nothing to write
    rilascia(ia);
}

void BM_PassoRicercaLivello4(benchmark::State& state) { ricerca(state, 4); }
void BM_PassoRicercaLivello1(benchmark::State& state) { ricerca(state, 1); }
BENCHMARK(BM_PassoRicercaLivello4);
BENCHMARK(BM_PassoRicercaLivello1);

void BM_PassoPilotaUmano(benchmark::State& state)
{
    banco_pilota b;
    const float parametri[6] = {1, 1, 0, 0, 1, 0};
    pilota* p = new pilota(0, b.veicolo, 0, parametri);
    p->imposta_tipo(pilota_locale, b.circuito, nullptr);
    opzioni_correnti.modo_controllo = 2;
    p->obiettivi[controllo_sterzo] = 1.0f;
    p->obiettivi[controllo_acceleratore] = 1.0f;
    b.veicolo->cinematica->vel_lineare_ass[2] = -0.03f;  // rolling: the full step runs
    for (auto _ : state) {
        p->passo(b.circuito);
        benchmark::DoNotOptimize(b.veicolo->comandi.canale[CANALE_ACCELERATORE].valore);
    }
    rilascia(p);
}
BENCHMARK(BM_PassoPilotaUmano);

}  // namespace
