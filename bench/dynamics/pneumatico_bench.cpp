// The tyre runs for every wheel at every 2 ms step: one or two contacts, then its spin and heat
// update. A car step (body, 4 tyres, drivetrain, aero) should stay within about 2 us, so a tyre
// contact should cost no more than about 250 ns.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CorpoRigidoDYX.h"
#include "MeccanicaDYX.h"
#include "MeccanicaRuotaDYX.h"
#include "terreno_bench.h"

namespace {

// The demo tyre copied into a short temporary models folder (the folder name has a length limit).
class pneumatico_banco {
public:
    pneumatico_banco()
    {
        namespace fs = std::filesystem;
        char modello[] = "/tmp/quvbench-XXXXXX";
        cartella_ = mkdtemp(modello);
        fs::path sorgente = fs::path(QUV_BENCH_DATI) / "veicoli/gt86/modelli/pneumatico_ant.dyxm";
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
        const float d = 300.0f * 0.0000392f / gomma->pressioni_attuali().ky;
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

// One step of a body on four corners (tyre and suspension each) rolling at 20 m/s: terrain contact,
// forces, the corners' calcola_dinamica, integration and the tyres' update, on the flat triangulated
// mesh of BM_PassoVeicoliTriangoli (the rest of that figure is the drivetrain, brakes, aero and body).
void BM_PassoQuattroAngoli(benchmark::State& stato)
{
    pneumatico_banco banco;  // FTZ/DAZ and the models folder
    namespace fs = std::filesystem;
    const fs::path sorgente = fs::path(QUV_BENCH_DATI) / "veicoli/gt86/modelli";
    for (const char* n : {"sosp_ant_sx.dyxm", "sosp_ant_dx.dyxm"})
        fs::copy_file(sorgente / n, fs::path(directory_modelli) / n);
    // The whole-car step's triangulated ground, so that the two figures compare.
    static maglia_bench terreno;
    corpo_rigido_dy* corpo = new corpo_rigido_dy("BNCH");
    corpo->massa = 900.0f;
    corpo->inerzia[0] = 900.0f;
    corpo->inerzia[1] = 1100.0f;
    corpo->inerzia[2] = 400.0f;
    ruota_ttm_dy* gomme[4];
    sospensione_dy* sosp[4];
    const float x[4] = {-0.75f, 0.75f, -0.75f, 0.75f}, z[4] = {-1.3f, -1.3f, 1.3f, 1.3f};
    for (int i = 0; i < 4; i++) {
        gomme[i] = new ruota_ttm_dy("pneumatico_ant", corpo->cinematica, x[i], 0.3f, z[i]);
        sosp[i] = new sospensione_dy(x[i] < 0 ? "sosp_ant_sx" : "sosp_ant_dx", gomme[i], x[i], 0.3f, z[i]);
    }
    for (ruota_ttm_dy* g : gomme)
        corpo->aggiungi_componente(g);
    for (sospensione_dy* s : sosp)
        corpo->aggiungi_componente(s);
    corpo->azzera();
    corpo->imposta_posa(0.0f, 0.03f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    corpo->quantita_moto[2] = -900.0 * 0.04;
    const ambiente_dy aria = {{0, 0, 0}, 25, 1};
    int tempo = 0;
    auto passo = [&] {
        tempo += 2;
        corpo->calcola_contatto_terreno(&terreno, tempo);
        corpo->calcola_forze(&terreno, aria, tempo);
        for (ruota_ttm_dy* g : gomme)
            g->calcola_dinamica(corpo->somma_forze, corpo->somma_coppie);
        for (sospensione_dy* s : sosp)
            s->calcola_dinamica(corpo->somma_forze, corpo->somma_coppie);
        corpo->integra(tempo);
    };
    for (int i = 0; i < 1000; i++)
        passo();
    for (auto _ : stato) {
        passo();
        if (corpo->posizione[2] < -40.0)  // back to the start before the edge of the ground
            corpo->posizione[2] = 40.0;
    }
    benchmark::DoNotOptimize(corpo->posizione[1]);
    for (int i = 0; i < 4; i++) {
        rilascia(sosp[i]);
        rilascia(gomme[i]);
    }
    rilascia(corpo);
}

BENCHMARK(BM_ContattoPneumaticoRotolamento);
BENCHMARK(BM_ContattoPneumaticoStrisciamento);
BENCHMARK(BM_AggiornamentoPneumatico);
BENCHMARK(BM_PassoQuattroAngoli)->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", [](const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
});

}  // namespace
