// Whole-car steps of the demo car through the dynamics' own tick: terrain contact, the force pass and
// the integration (all its components in priority order). Reported: vehicle steps per second
// (items_per_second), the real-time factor (simulated seconds per second of one core), and over five
// repetitions the median and the minimum of the time per tick.
//   BM_PassoVeicoli/1, /20            each car a world of its own, on the analytic flat plane;
//   BM_PassoVeicoliTriangoli/1, /20   the same on the flat triangulated mesh of terreno_bench.h, where a
//                                     height query costs what it costs on a circuit;
//   BM_PassoVeicoliConCoppie/20       one world, cars 20 m apart on the plane: every pair test stops at
//                                     the bounding spheres;
//   BM_PassoVeicoliViciniConCoppie/20 one world on the mesh, cars nose to tail and side by side within
//                                     contact range, so every neighbouring pair tests its shapes;
//   BM_IstruzioniPassoVeicolo/0, /1   one car on the plane (0) or the mesh (1) for a fixed 10000 ticks,
//                                     for instruction counts under callgrind (see the README).
// Goal: one car step within about 2 us, so twenty cars in real time take about 2% of a core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PassoDYX.h"
#include "TerrenoDYX.h"
#include "VeicoloDYX.h"
#include "terreno_bench.h"

namespace {

// The demo car's files in a temporary folder (the models directory has a length limit).
class cartella_demo {
public:
    cartella_demo()
    {
        namespace fs = std::filesystem;
        char modello[] = "/tmp/quvbench-XXXXXX";
        radice_ = mkdtemp(modello);
        fs::path da = fs::path(QUV_BENCH_DATI) / "veicoli/gt86/modelli";
        fs::create_directories(radice_ + "/gt86/modelli");
        for (const auto& e : fs::directory_iterator(da))
            fs::copy_file(e.path(), radice_ + "/gt86/modelli/" + e.path().filename().string());
        formato_ = radice_ + "/%s/modelli/";
    }
    ~cartella_demo()
    {
        std::error_code e;
        std::filesystem::remove_all(radice_, e);
    }
    const char* formato() const { return formato_.c_str(); }

private:
    std::string radice_, formato_;
};

class piano : public terreno_dy {
public:
    superficie_dy asfalto{};
    piano() : terreno_dy("PIAN")
    {
        asfalto.flag = 0x200;
        asfalto.temperatura = 25.0f;
        asfalto.attrito = 1.0f;
        asfalto.offset_log_frequenza = 4.0f;
        asfalto.peso_carico = 1.0f;
        asfalto.peso_area = 1.0f;
        superficie_default = &asfalto;
    }
};

enum class suolo { piano, maglia };
enum class disposizione { sparsa, vicina };

// The mesh takes a moment to build: one for the whole program.
terreno_dy* terreno_di(suolo s)
{
    static piano p;
    static std::unique_ptr<maglia_bench> m;
    if (s == suolo::piano)
        return &p;
    if (!m)
        m = std::make_unique<maglia_bench>();
    return m.get();
}

struct mondo_banco {
    cartella_demo cartella;
    terreno_dy* terreno;
    ambiente_dy aria = {{0, 0, 0}, 20.0f, 1.0f};
    elenco<corpo_rigido_dy> insieme;  // every car in one world
    std::vector<elenco<corpo_rigido_dy>*> soli;  // each car in a world of its own
    int tempo = 0;

    mondo_banco(int n, suolo s, disposizione d) : terreno(terreno_di(s))
    {
        for (int i = 0; i < n; i++) {
            veicolo_dy* v = new veicolo_dy("gt86", cartella.formato());
            v->azzera();
            // Sparse: a line across, 20 m apart. Close: pairs side by side 2.6 m apart (0.8 m between
            // the sides), each pair 5.5 m behind the one ahead (1.3 m from bumper to bumper); the bounding
            // spheres (3 m) of neighbours overlap. Same commands on flat ground keep the formation.
            const float x = d == disposizione::sparsa ? 20.0f * i : 2.6f * (i % 2);
            const float z = d == disposizione::sparsa ? 0.0f : 5.5f * (i / 2);
            v->imposta_posa(x, 0.0f, z, 0.0f, 0.0f, 1.0f, 0.0f);
            v->flag &= ~(CORPO_FERMO | CORPO_GIOCO | CORPO_SOLO_RUOTE);
            v->cambio(0)->imposta_modo(CAMBIO_AUTOMATICO);
            insieme.aggiungi(v);
            soli.push_back(new elenco<corpo_rigido_dy>);
            soli.back()->aggiungi(v);
            rilascia(v);
        }
        // Settle, then drive off in a gentle curve at a steady throttle.
        passi(500, false);
        for (int i = 0; i < n; i++) {
            auto* v = veicolo(i);
            v->comandi.canale[CANALE_MARCIA].intero = 2;
            v->comandi.canale[CANALE_MARCIA].flag = FLAG_COMANDO_SCRITTO;
            v->comandi.canale[CANALE_ACCELERATORE].valore = 0.3f;
            v->comandi.canale[CANALE_ACCELERATORE].flag = FLAG_COMANDO_SCRITTO;
            v->sterzo(0)->imposta_sterzo_relativo(0.05f);
        }
        passi(1500, false);
    }
    ~mondo_banco()
    {
        for (elenco<corpo_rigido_dy>* e : soli)
            rilascia(e);
    }
    veicolo_dy* veicolo(int i) { return static_cast<veicolo_dy*>(insieme.voci[i]); }
    void tick(bool coppie)
    {
        if (coppie)
            passo_corpi_dy(insieme, nullptr, terreno, aria, tempo);
        else
            for (elenco<corpo_rigido_dy>* e : soli)
                passo_corpi_dy(*e, nullptr, terreno, aria, tempo);
        tempo += 2;
    }
    void passi(int n, bool coppie)
    {
        for (int i = 0; i < n; i++)
            tick(coppie);
    }
    // Every car still on the mesh, and in the close formation each still beside its neighbour: apart,
    // and within the 6 m at which their bounding spheres overlap.
    const char* controlla(suolo s, disposizione d)
    {
        for (int i = 0; i < insieme.numero; i++) {
            const veicolo_dy* v = veicolo(i);
            if (s == suolo::maglia && !maglia_bench::dentro(v->posizione[0], v->posizione[2]))
                return "a car left the mesh";
        }
        if (d == disposizione::vicina)
            for (int i = 0; i + 1 < insieme.numero; i += 2) {
                const double dx = veicolo(i + 1)->posizione[0] - veicolo(i)->posizione[0];
                const double dz = veicolo(i + 1)->posizione[2] - veicolo(i)->posizione[2];
                const double d2 = dx * dx + dz * dz;
                if (d2 < 2.0 * 2.0 || d2 > 6.0 * 6.0)
                    return "the close formation broke up";
            }
        return nullptr;
    }
};

void esegui(benchmark::State& stato, suolo s, disposizione d, bool coppie)
{
    const int n = (int)stato.range(0);
    mondo_banco mondo(n, s, d);
    for (auto _ : stato)
        mondo.tick(coppie);
    if (const char* errore = mondo.controlla(s, d))
        stato.SkipWithError(errore);
    stato.SetItemsProcessed(stato.iterations() * n);
    // Simulated seconds per second: each tick is 2 ms for every car.
    stato.counters["tempo_reale"] =
        benchmark::Counter(0.002 * (double)stato.iterations(), benchmark::Counter::kIsRate);
}

void BM_PassoVeicoli(benchmark::State& stato) { esegui(stato, suolo::piano, disposizione::sparsa, false); }
void BM_PassoVeicoliTriangoli(benchmark::State& stato)
{
    esegui(stato, suolo::maglia, disposizione::sparsa, false);
}
void BM_PassoVeicoliConCoppie(benchmark::State& stato) { esegui(stato, suolo::piano, disposizione::sparsa, true); }
void BM_PassoVeicoliViciniConCoppie(benchmark::State& stato)
{
    esegui(stato, suolo::maglia, disposizione::vicina, true);
}

// Out of line, so that callgrind can count the timed ticks alone (--toggle-collect).
__attribute__((noinline)) void passo_misurato(mondo_banco& m) { m.tick(false); }

void BM_IstruzioniPassoVeicolo(benchmark::State& stato)
{
    const suolo s = stato.range(0) ? suolo::maglia : suolo::piano;
    mondo_banco mondo(1, s, disposizione::sparsa);
    for (auto _ : stato)
        passo_misurato(mondo);
    if (const char* errore = mondo.controlla(s, disposizione::sparsa))
        stato.SkipWithError(errore);
}

void BM_CaricaVeicolo(benchmark::State& stato)
{
    cartella_demo cartella;
    for (auto _ : stato) {
        veicolo_dy* v = new veicolo_dy("gt86", cartella.formato());
        rilascia(v);
    }
}

double minimo(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

// Median and minimum over five repetitions (the mean and deviation come with them).
#define RIPETUTO(b) BENCHMARK(b)->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", minimo)
RIPETUTO(BM_PassoVeicoli)->Arg(1)->Arg(20);
RIPETUTO(BM_PassoVeicoliTriangoli)->Arg(1)->Arg(20);
RIPETUTO(BM_PassoVeicoliConCoppie)->Arg(20);
RIPETUTO(BM_PassoVeicoliViciniConCoppie)->Arg(20);
BENCHMARK(BM_IstruzioniPassoVeicolo)->Arg(0)->Arg(1)->Iterations(10000);
BENCHMARK(BM_CaricaVeicolo);
