// Whole-car steps of the demo car on a flat asphalt plane, through the dynamics' own tick: terrain
// contact, the force pass and the integration (all its components in priority order). BM_PassoVeicoli
// steps each car as a world of its own; BM_PassoVeicoliConCoppie steps them as one world, which adds
// the pair collision tests between cars (20 m apart, so each pair stops at the bounding-sphere test). Reported: vehicle steps per
// second (items_per_second) and the real-time factor (simulated seconds per second of one core).
// Goal: one car step within about 2 us, so twenty cars in real time take about 2% of a core.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PassoDYX.h"
#include "TerrenoDYX.h"
#include "VeicoloDYX.h"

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

struct mondo_banco {
    cartella_demo cartella;
    piano terreno;
    ambiente_dy aria = {{0, 0, 0}, 20.0f, 1.0f};
    elenco<corpo_rigido_dy> insieme;  // every car in one world
    std::vector<elenco<corpo_rigido_dy>*> soli;  // each car in a world of its own
    int tempo = 0;

    explicit mondo_banco(int n)
    {
        for (int i = 0; i < n; i++) {
            veicolo_dy* v = new veicolo_dy("gt86", cartella.formato());
            v->azzera();
            v->imposta_posa(20.0f * i, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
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
            auto* v = static_cast<veicolo_dy*>(insieme.voci[i]);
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
    void tick(bool coppie)
    {
        if (coppie)
            passo_corpi_dy(insieme, nullptr, &terreno, aria, tempo);
        else
            for (elenco<corpo_rigido_dy>* e : soli)
                passo_corpi_dy(*e, nullptr, &terreno, aria, tempo);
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
