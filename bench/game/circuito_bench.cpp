// Circuit model: locating a body moving along the lap (goal: 100 ns with its hint and previous code),
// and loading the demo circuit in either format (goal: 100 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "CircuitoModello.h"
#include "GeneratoreCircuito.h"

namespace {

// A private folder holding the demo circuit ("demo") and its mesh twin ("gemello").
struct cartella_circuiti {
    std::filesystem::path percorso, precedente;
    cartella_circuiti()
    {
        precedente = std::filesystem::current_path();
        std::string modello = (std::filesystem::temp_directory_path() / "quvbench-XXXXXX").string();
        if (!mkdtemp(modello.data()))
            std::abort();
        percorso = modello;
        std::filesystem::current_path(percorso);
        parametri_circuito p;
        scrivi_circuito(".", "demo", p);
        p.tipo_geometria = 11;
        scrivi_circuito(".", "gemello", p);
    }
    ~cartella_circuiti()
    {
        std::error_code e;
        std::filesystem::current_path(precedente, e);
        std::filesystem::remove_all(percorso, e);
    }
};

cartella_circuiti& cartella()
{
    static cartella_circuiti c;
    return c;
}

void BM_CircuitoLocalizza(benchmark::State& stato)
{
    cartella();
    circuito_modello* c = new circuito_modello("demo");
    // Points 0.25 m apart along the lap, 2 m right of the centre line: a body at 450 km/h steps this far.
    std::vector<float> punti;
    for (int i = 0; i < c->num_segmenti; ++i)
        for (int k = 0; k < 20; ++k) {
            float p[3];
            c->punto_laterale(static_cast<codice_posizione>(i), p, 2.0f, k / 20.0f);
            punti.insert(punti.end(), {p[0], p[1] - 0.3f, p[2]});
        }
    triangolo_terreno_dy* suggerimento = nullptr;
    codice_posizione codice = 0;
    size_t i = 0;
    const size_t n = punti.size() / 3;
    for (auto _ : stato) {
        codice = c->localizza(&punti[3 * i], codice, &suggerimento);
        benchmark::DoNotOptimize(codice);
        benchmark::DoNotOptimize(c->frazione_segmento(&punti[3 * i], codice));
        i = i + 1 == n ? 0 : i + 1;
    }
    rilascia(c);
}
BENCHMARK(BM_CircuitoLocalizza);

void BM_CircuitoCarica(benchmark::State& stato, const char* nome)
{
    cartella();
    for (auto _ : stato) {
        circuito_modello* c = new circuito_modello(nome);
        benchmark::DoNotOptimize(c->checksum_contenuto);
        rilascia(c);
    }
}
BENCHMARK_CAPTURE(BM_CircuitoCarica, demo, "demo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CircuitoCarica, gemello, "gemello")->Unit(benchmark::kMillisecond);

}  // namespace
