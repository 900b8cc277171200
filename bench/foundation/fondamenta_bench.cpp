// The recorder runs for every body at every replay keyframe and network message; the log opens and
// closes its file at each call, which is why it never runs inside the 2 ms step.
#include "KQ_Cache.h"
#include "KQ_Log.h"
#include "KQ_Registratore.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
struct registratore_memoria_prova : registratore {
    registratore_memoria_prova() : memoria(256)
    {
        buffer_scrittura = buffer_lettura = memoria.data();
        capacita = 256;
    }
    std::vector<int32_t> memoria;
};

// A keyframe-sized mix: a pose of 13 floats, then 40 fields of 3 to 20 bits, then a time word.
void BM_RegistratoreFotogrammaChiave(benchmark::State& stato)
{
    registratore_memoria_prova r;
    float posa[13];
    for (int i = 0; i < 13; ++i)
        posa[i] = 0.1f * i;
    for (auto _ : stato) {
        r.numero = 0;
        for (float v : posa)
            r.scrivi(v);
        uint32_t a = 0;
        int bit = 0;
        for (int i = 0; i < 40; ++i)
            r.scrivi_bit(a, bit, static_cast<uint32_t>(i * 2654435761u), 3 + i % 18);
        r.termina_scrittura_bit(a, bit);
        r.scrivi(123456);

        r.dimensione = r.numero;
        r.posizione = 0;
        float somma = 0;
        for (int i = 0; i < 13; ++i)
            somma += r.leggi_f();
        r.inizia_lettura_bit(a, bit);
        uint32_t campi = 0;
        for (int i = 0; i < 40; ++i)
            campi ^= r.leggi_bit(a, bit, 3 + i % 18);
        benchmark::DoNotOptimize(somma);
        benchmark::DoNotOptimize(campi);
        benchmark::DoNotOptimize(r.leggi());
    }
    stato.SetItemsProcessed(stato.iterations());
}
BENCHMARK(BM_RegistratoreFotogrammaChiave);

void BM_RigaDiLog(benchmark::State& stato)
{
    char cartella[] = "/tmp/quvbench-XXXXXX";
    if (mkdtemp(cartella) == nullptr) {
        stato.SkipWithError("mkdtemp");
        return;
    }
    char precedente[4096];
    if (getcwd(precedente, sizeof precedente) == nullptr || chdir(cartella) != 0) {
        stato.SkipWithError("chdir");
        return;
    }
    mkdir("log", 0755);
    for (auto _ : stato)
        LOG_QUV(1, "Riga di prova", 42);
    std::remove("log/log.txt");
    rmdir("log");
    if (chdir(precedente) != 0)
        stato.SkipWithError("chdir back");
    rmdir(cartella);
}
BENCHMARK(BM_RigaDiLog);

struct risorsa_prova : oggetto {};
cache<risorsa_prova*, 1000> cache_piena;

// A miss over a full cache of 1000 entries: the worst lookup a loader makes.
void BM_CacheRicercaMancata(benchmark::State& stato)
{
    static std::vector<risorsa_prova*> risorse;
    if (cache_piena.numero == 0)
        for (int i = 0; i < 1000; ++i) {
            risorse.push_back(new risorsa_prova);
            cache_piena.registra(("materiale_" + std::to_string(i)).c_str(), risorse.back());
        }
    for (auto _ : stato)
        benchmark::DoNotOptimize(cache_piena.trova("materiale_mancante"));
}
BENCHMARK(BM_CacheRicercaMancata);
}  // namespace
