// Whole-car steps of the demo car on a flat asphalt plane. One world tick is, for every car: terrain
// contact, the force pass and the integration (all its components in priority order). The pair
// collision tests between cars are measured on their own (BM_PassoVeicoliConCoppie adds them; the
// cars are 20 m apart, so each pair stops at the bounding-sphere test). Reported: vehicle steps per
// second (items_per_second) and the real-time factor (simulated seconds per second of one core).
// Goal: one car step within about 2 us, so twenty cars in real time take about 2% of a core.
#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TerrenoDYX.h"
#include "VeicoloDYX.h"

namespace {

// The demo car's files in a temporary folder (the models directory has a length limit).
class cartella_demo {
public:
    cartella_demo()
    {
        _mm_setcsr(_mm_getcsr() | 0x8040);  // flush-to-zero and denormals-are-zero, as the program runs
        namespace fs = std::filesystem;
        char modello[] = "/tmp/quvbench-XXXXXX";
        radice_ = mkdtemp(modello);
        fs::path da = fs::path(__FILE__).parent_path() / "../../content/data/veicoli/gt86/modelli";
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

struct mondo_banco {
    cartella_demo cartella;
    piano terreno;
    ambiente_dy aria = {{0, 0, 0}, 20.0f, 1.0f};
    std::vector<veicolo_dy*> auto_;
    int tempo = 0;

    explicit mondo_banco(int n)
    {
        for (int i = 0; i < n; i++) {
            veicolo_dy* v = new veicolo_dy("gt86", cartella.formato());
            v->azzera();
            v->imposta_posa(20.0f * i, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
            v->flag &= ~(CORPO_FERMO | CORPO_GIOCO | CORPO_SOLO_RUOTE);
            v->cambio(0)->imposta_modo(CAMBIO_AUTOMATICO);
            auto_.push_back(v);
        }
        // Settle, then drive off in a gentle curve at a steady throttle.
        passi(500, false);
        for (veicolo_dy* v : auto_) {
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
        for (veicolo_dy* v : auto_)
            rilascia(v);
    }
    void tick(bool coppie)
    {
        const int n = (int)auto_.size();
        if (coppie)
            for (int i = 0; i < n; i++)
                for (int j = i + 1; j < n; j++)
                    auto_[i]->controlla_collisione(auto_[j], tempo);
        for (veicolo_dy* v : auto_) {
            v->calcola_contatto_terreno(&terreno, tempo);
            v->calcola_forze(&terreno, aria, tempo);
            v->integra(tempo);
        }
        tempo += 2;
    }
    void passi(int n, bool coppie)
    {
        for (int i = 0; i < n; i++)
            tick(coppie);
    }
};

void esegui(benchmark::State& stato, bool coppie)
{
    const int n = (int)stato.range(0);
    mondo_banco mondo(n);
    for (auto _ : stato)
        mondo.tick(coppie);
    stato.SetItemsProcessed(stato.iterations() * n);
    // Simulated seconds per second: each tick is 2 ms for every car.
    stato.counters["tempo_reale"] =
        benchmark::Counter(0.002 * (double)stato.iterations(), benchmark::Counter::kIsRate);
}

void BM_PassoVeicoli(benchmark::State& stato) { esegui(stato, false); }
void BM_PassoVeicoliConCoppie(benchmark::State& stato) { esegui(stato, true); }

void BM_CaricaVeicolo(benchmark::State& stato)
{
    cartella_demo cartella;
    for (auto _ : stato) {
        veicolo_dy* v = new veicolo_dy("gt86", cartella.formato());
        rilascia(v);
    }
}

}  // namespace

BENCHMARK(BM_PassoVeicoli)->Arg(1)->Arg(20);
BENCHMARK(BM_PassoVeicoliConCoppie)->Arg(20);
BENCHMARK(BM_CaricaVeicolo);
