// The tyre runs for every wheel at every 2 ms step: one or two contacts, then its spin and heat
// update. A car step (body, 4 tyres, drivetrain, aero) should stay within about 2 us, so a tyre
// contact should cost no more than about 250 ns.
#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "MeccanicaRuotaDYX.h"

namespace {

// The demo tyre copied into a short temporary models folder (the folder name has a length limit).
class pneumatico_banco {
public:
    pneumatico_banco()
    {
        _mm_setcsr(_mm_getcsr() | 0x8040);  // flush-to-zero and denormals-are-zero, as the program runs
        namespace fs = std::filesystem;
        char modello[] = "/tmp/quvbench-XXXXXX";
        cartella_ = mkdtemp(modello);
        fs::path sorgente = fs::path(__FILE__).parent_path() / "../../content/data/veicoli/gt86/modelli/pneumatico_ant.dyxm";
        fs::copy_file(sorgente, cartella_ + "/pneumatico_ant.dyxm");
        imposta_directory_modelli((cartella_ + "/").c_str());
        corpo_ = new cinematica_dy();
        gomma = new ruota_ttm_dy("pneumatico_ant", corpo_, 0.0f, 0.0f, 0.0f);
    }
    ~pneumatico_banco()
    {
        rilascia(gomma);
        rilascia(corpo_);
        std::error_code e;
        std::filesystem::remove_all(cartella_, e);
    }

    // Body at 20 m/s heading alfa off its forward axis, 300 kgf on flat asphalt, spin at rolling.
    contatto_dy prepara(float alfa)
    {
        const float v = 0.04f;
        corpo_->vel_lineare_rel[0] = v * std::sin(alfa);
        corpo_->vel_lineare_rel[2] = -v * std::cos(alfa);
        corpo_->aggiorna();
        gomma->cinematica->aggiorna();
        const float d = 300.0f * 0.0000392f / gomma->mescola_attuale().ky.valore;
        spin = v * std::cos(alfa) / (gomma->raggio.valore - d);
        gomma->impulso = static_cast<float>(gomma->momento + gomma->inerzia * spin);
        gomma->aggiorna(0);

        contatto_dy c{};
        c.superficie.flag = 0x200;
        c.superficie.temperatura = 25.0f;
        c.superficie.attrito = 1.0f;
        c.superficie.offset_log_frequenza = 4.0f;
        c.superficie.peso_carico = 1.0f;
        c.superficie.peso_area = 1.0f;
        c.profondita = d;
        c.normale[1] = 1.0f;
        c.punto[1] = -(gomma->raggio.valore - d);
        gomma->cinematica->velocita_suolo_punto(c.punto, c.velocita);
        c.velocita_avvicinamento = prodotto_scalare(c.normale, c.velocita);
        return c;
    }

    ruota_ttm_dy* gomma;
    float spin = 0.0f;

private:
    std::string cartella_;
    cinematica_dy* corpo_;
};

void contatto(benchmark::State& stato, float alfa)
{
    pneumatico_banco b;
    const contatto_dy modello = b.prepara(alfa);
    float forza[3] = {0, 0, 0}, coppia[3] = {0, 0, 0};
    for (auto _ : stato) {
        contatto_dy c = modello;
        b.gomma->fornisci_parametri_contatto(c);
        b.gomma->calcola_contatto(c, forza, coppia);
        benchmark::DoNotOptimize(forza);
    }
}

// One contact of a tyre rolling straight.
void BM_ContattoPneumaticoRotolamento(benchmark::State& stato) { contatto(stato, 0.0f); }
// One contact of a tyre sliding at 10 degrees of slip angle (saturated).
void BM_ContattoPneumaticoStrisciamento(benchmark::State& stato) { contatto(stato, 10.0f * 3.14159265f / 180.0f); }

// The spin, orientation and thermal update of one tyre: its step before and after the body moves.
void BM_AggiornamentoPneumatico(benchmark::State& stato)
{
    pneumatico_banco b;
    b.prepara(0.0f);
    float forza[3] = {0, 0, 0}, coppia[3] = {0, 0, 0};
    int tempo = 0;
    for (auto _ : stato) {
        b.gomma->calcola_dinamica(forza, coppia);
        b.gomma->impulso = static_cast<float>(b.gomma->momento + b.gomma->inerzia * b.spin);
        b.gomma->aggiorna(tempo += 2);
        benchmark::DoNotOptimize(b.gomma->temperature);
    }
}

BENCHMARK(BM_ContattoPneumaticoRotolamento);
BENCHMARK(BM_ContattoPneumaticoStrisciamento);
BENCHMARK(BM_AggiornamentoPneumatico);

}  // namespace
