// One driveline step of the demo car at every 2 ms: engine, clutch, gearbox, differential, two driven
// wheels, four brakes and the brake pump (their dynamics, then their updates, in the vehicle's order).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../tests/dynamics/ruota_prova.h"
#include "MeccanicaFreniDYX.h"
#include "MeccanicaTrasmissioneDYX.h"

namespace {

// Holds a driveline with no car body around it: the constructor builds and settles it, and passo
// advances it by one step. The parts keep a pointer to the comandi member, so the object must stay
// where it was built.
class banco_trasmissione {
public:
    comandi_veicolo_dy comandi{};
    // Also holds the references from construction, which the destructor gives back.
    std::vector<componente_dinamico_dy*> ordine;  // update-priority order, highest first

    banco_trasmissione()
    {
        namespace fs = std::filesystem;
        char modello[] = "/tmp/quvbench-XXXXXX";
        cartella_ = mkdtemp(modello);
        const fs::path demo = fs::path(QUV_BENCH_DATI) / "veicoli/gt86/modelli";
        for (const char* f : {"serbatoio", "motore", "frizione", "cambio", "differenziale", "freno_ant", "freno_post", "pompa"})
            fs::copy_file(demo / (std::string(f) + ".dyxm"), cartella_ + "/" + f + ".dyxm");
        // Set before the parts are built, because their constructors get only a model name and no
        // folder.
        imposta_directory_modelli((cartella_ + "/").c_str());

        const float cdm[3] = {0, 0, 0};
        ruota_prova* ruote[4];
        for (auto& r : ruote)
            r = new ruota_prova("PROVA", 50.0f);
        auto* serbatoio = new serbatoio_dy("serbatoio", cdm, 0, 0.3f, -0.8f);
        // Built from the wheels back to the engine, since each constructor takes the part that it
        // drives. Wheels 2 and 3 are the driven pair.
        auto* diff = new differenziale_dy("differenziale", ruote[2], ruote[3]);
        auto* cambio = new scatola_cambio_dy("cambio", diff);
        auto* frizione = new accoppiamento_dy("frizione", cambio);
        auto* motore = new motore_dy("motore", frizione, serbatoio, 0, 0, 0.3f, 1, 0);
        auto* pompa = new pompa_freno_dy("pompa");
        freno_ruota_dy* freni[4];
        for (int i = 0; i < 4; i++) {
            freni[i] = new freno_ruota_dy(i < 2 ? "freno_ant" : "freno_post", ruote[i], nullptr);
            pompa->aggiungi_freno(freni[i]);
        }
        ordine = {pompa, freni[3], freni[2], freni[1], freni[0], motore, frizione, cambio, diff,
                  ruote[3], ruote[2], ruote[1], ruote[0], serbatoio};
        for (componente_dinamico_dy* c : ordine)
            c->imposta_comandi(&comandi);
        for (auto r : ruote)
            r->imposta_velocita(0.15f);
        // The gear is commanded once here, while passo rewrites only the throttle and the brake.
        comandi.canale[CANALE_MARCIA].intero = 3;
        comandi.canale[CANALE_MARCIA].flag = FLAG_COMANDO_SCRITTO;
        // These 200 untimed steps cover 0.4 s of simulated time, so the timed loop does not
        // measure the start-up.
        for (int i = 0; i < 200; i++)
            passo();
    }
    ~banco_trasmissione()
    {
        for (componente_dinamico_dy* c : ordine)
            rilascia(c);
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code e;
        std::filesystem::remove_all(cartella_, e);
    }

    void passo()
    {
        // The sums start from zero at each step and no body integrates them.
        float forza[3] = {0, 0, 0}, coppia[3] = {0, 0, 0};
        comandi.canale[CANALE_ACCELERATORE].valore = 0.7f;
        comandi.canale[CANALE_FRENO].valore = 0.2f;
        // Every part computes its dynamics before the first one updates. The updates then run
        // through the same list backwards, from the tank to the pump.
        for (componente_dinamico_dy* c : ordine)
            c->calcola_dinamica(forza, coppia);
        tempo_ += 2;
        for (auto it = ordine.rbegin(); it != ordine.rend(); ++it)
            (*it)->aggiorna(tempo_);
        benchmark::DoNotOptimize(coppia);
    }

private:
    std::string cartella_;
    int tempo_ = 0;
};

void BM_PassoTrasmissione(benchmark::State& stato)
{
    banco_trasmissione banco;
    for (auto _ : stato)
        banco.passo();
}
BENCHMARK(BM_PassoTrasmissione);

}  // namespace
