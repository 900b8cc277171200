// One step of lap timing and race control with N drivers on the demo car around a generated circuit,
// their cars spread along the lap and moving one segment a step.
#include "CircuitoModello.h"
#include "Classifica.h"
#include "GeneratoreCircuito.h"
#include "Pilota.h"
#include "VeicoloModello.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds a throwaway working folder, a generated circuit and n drivers entered in the standings,
// then moves the cars by rewriting their track codes, so no physics runs.
class pista_bench {
public:
    explicit pista_bench(int n)
    {
        // Source paths are relative to the project root, where the benchmarks run.
        const fs::path veicolo = fs::absolute(fs::path(QUV_BENCH_DATI) / "veicoli/gt86/modelli");
        char modello[] = "/tmp/quvbench-XXXXXX";
        radice_ = mkdtemp(modello) != nullptr ? modello : "";
        // The test short-circuits: a failed mkdtemp leaves radice_ empty and chdir is not tried.
        // The car's source path was made absolute above because a relative one would stop
        // resolving after this chdir.
        if (radice_.empty() || getcwd(precedente_, sizeof precedente_) == nullptr || chdir(radice_.c_str()) != 0)
            throw "bench folder";
        fs::create_directories("veicoli/gt86");
        fs::create_directories("log");
        fs::copy(veicolo, "veicoli/gt86/modelli", fs::copy_options::recursive);
        scrivi_circuito(radice_, "pista", parametri_circuito{});
        circuito = new circuito_modello("pista");
        const float parametri[6] = {1, 1, 0, 0, 1, 0};
        for (int i = 0; i < n; ++i) {
            veicolo_modello* m = new veicolo_modello("gt86", "pilota_base", "P", "base", "T");
            pilota* p = new pilota(i, m, 0, parametri);
            rilascia(m);
            p->tipo = pilota_locale;
            cl.aggiungi_pilota(p);
            // The standings' own reference keeps the driver alive from here, so the raw pointers
            // in piloti stay valid until rimuovi_pilota.
            rilascia(p);
            piloti.push_back(p);
        }
        cl.inizia_sessione(circuito, 0x100002, 1000000000, 2000000000, 0.044444446f);
        for (int i = 0; i < n; ++i) {
            auto& t = piloti[i]->modello->tracciamento;
            // Multiplying before dividing spreads the cars evenly: with 400 segments and 8 cars,
            // car 1 starts at 50 and car 7 at 350.
            t.codice_pista = (i * circuito->num_segmenti) / n;
            t.distacco = 20.0f;
            piloti[i]->modello->cinematica->vel_lineare_ass[2] = -0.05f;
            // Chains each car's model behind the one before it; car 0 has no predecessor.
            if (i > 0)
                collega_nodo_dopo(piloti[i - 1]->modello, piloti[i]->modello);
        }
    }
    ~pista_bench()
    {
        // Unlinking comes first, while the standings still keep the drivers and their models
        // alive.
        for (pilota* p : piloti)
            scollega_nodo(p->modello);
        while (!cl.vuota())
            cl.rimuovi_pilota(cl.primo_elemento());
        rilascia(circuito);
        if (chdir(precedente_) == 0)
            fs::remove_all(radice_);
    }
    // Every car one segment on.
    void avanza()
    {
        for (pilota* p : piloti) {
            auto& t = p->modello->tracciamento;
            // Saved before the move, so a car crossing the line shows the last segment as previous
            // and 0 as current.
            t.codice_precedente = t.codice_pista;
            t.codice_pista = (t.codice_pista + 1) % circuito->num_segmenti;
        }
    }

    circuito_modello* circuito = nullptr;
    classifica cl;
    std::vector<pilota*> piloti;

private:
    std::string radice_;
    char precedente_[4096];
};

const uint32_t regole[6] = {0, 0, 1, 0, 0, 2};

void BM_DirezioneGara(benchmark::State& stato)
{
    // Built once per run, outside the timed loop; the cars keep lapping across iterations.
    pista_bench b(static_cast<int>(stato.range(0)));
    tempo_mondo t = 20000;
    for (auto _ : stato) {
        b.avanza();
        b.cl.aggiorna_semaforo(b.circuito, t);
        b.cl.aggiorna_passaggi(b.circuito, t);
        b.cl.direzione_gara(b.circuito, t, regole);
        b.cl.ordina_posizioni();
        t += 2;
    }
}
BENCHMARK(BM_DirezioneGara)->Arg(8)->Arg(32);

}  // namespace
