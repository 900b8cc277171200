// The event on a circuit with twenty boxes and a roster of twenty demo cars, every car a computer driver
// driven by a script. BM_PassoEvento: one event step of a race in progress. BM_CostruisciEvento: the
// headless build of the event (construction, slots, session 0).
// Goals (Release): 60 us per event step with 20 cars (100 catch-up steps in 6 ms); 1 s per build.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CircuitoModello.h"
#include "DescrittoreEvento.h"
#include "Evento.h"
#include "GeneratoreCircuito.h"
#include "NetDevice.h"
#include "QUV3base.h"
#include "RegistratoreMemoria.h"
#include "Serie.h"
#include "VeicoloModello.h"
#include "game/guida_scritta.h"

namespace {

namespace fs = std::filesystem;

// The demo car, the demo event, a circuit fixture with 20 boxes and a roster of 20 in a temporary folder.
class cartella_evento {
public:
    explicit cartella_evento(int piloti)
    {
        precedente_ = fs::current_path();
        char modello[] = "/tmp/quvbench-XXXXXX";
        radice_ = mkdtemp(modello);
        const fs::path dati = fs::path(QUV_BENCH_DATI);
        fs::create_directories(radice_ + "/log");
        fs::create_directories(radice_ + "/config");
        fs::create_directories(radice_ + "/veicoli/gt86");
        fs::create_directories(radice_ + "/circuiti/demo");
        for (const char* d : {"modelli", "config"})
            fs::copy(dati / "veicoli/gt86" / d, radice_ + "/veicoli/gt86/" + d, fs::copy_options::recursive);
        for (const char* d : {"modelli", "config"})
            fs::copy(dati / "circuiti/demo" / d, radice_ + "/circuiti/demo/" + d, fs::copy_options::recursive);
        fs::current_path(radice_);
        parametri_circuito p;
        p.inizio_corsia_box = 260;  // the pit lane long enough for 20 boxes; its entry after segment 250
        p.numero_box = piloti;
        scrivi_circuito(".", "demo", p);
        std::string roster = "CNFG\n\nCONFIG: ROSTER\nVERSIONE: 1.0\n\nNUMPILOTI: " + std::to_string(piloti) + "\n\n";
        for (int i = 0; i < piloti; ++i)
            roster += "gt86 0 pilota_base Pilota" + std::to_string(i) + " base Squadra 1.0 1.0 0 0 1.0 0\n";
        scrivi_testo("veicoli/gt86/config/roster_banco.config", roster);
        // No learned line here: one search step per driver step, as once the line is complete.
        std::string ia;
        if (std::FILE* f = std::fopen("veicoli/gt86/config/ia.config", "rb")) {
            char b[4096];
            for (size_t k; (k = std::fread(b, 1, sizeof b, f)) > 0;)
                ia.append(b, k);
            std::fclose(f);
        }
        const size_t i = ia.find("FORZARICERCA: ");
        if (i != std::string::npos)
            ia.replace(i, ia.find('\n', i) - i, "FORZARICERCA: 1");
        scrivi_testo("veicoli/gt86/config/ia.config", ia);
    }
    ~cartella_evento()
    {
        std::error_code e;
        fs::current_path(precedente_, e);
        fs::remove_all(radice_, e);
    }

private:
    fs::path precedente_;
    std::string radice_;
};

struct evento_banco {
    cartella_evento cartella;
    opzioni salvate = opzioni_correnti;
    registratore_memoria* memoria = new registratore_memoria(2000000, 1);
    circuito_modello* circuito = nullptr;
    piloti_scuderie* roster = nullptr;
    descrittore_evento descrittore{};

    explicit evento_banco(int piloti) : cartella(piloti)
    {
        dispositivo_rete.modo = modo_rete_locale;
        opzioni_correnti.piloti_ia = piloti;
        opzioni_correnti.lunghezza_prove = opzioni_correnti.lunghezza_qualifica = opzioni_correnti.lunghezza_gara = 1.0f;
        circuito = new circuito_modello("demo");
        roster = carica_serie("banco");
        descrittore.carica("86_tribute", "demo");
    }
    // Construction, slots (all computer drivers) and session 0, as the top level does it.
    evento* costruisci()
    {
        evento* e = new evento(memoria, circuito, roster, descrittore);
        e->occupa_posto(-1, 0);
        e->cambia_sessione(0, 0);
        return e;
    }
    ~evento_banco()
    {
        rilascia(roster);
        rilascia(circuito);
        rilascia(memoria);
        opzioni_correnti = salvate;
    }
};

void BM_PassoEvento(benchmark::State& stato)
{
    const int n = static_cast<int>(stato.range(0));
    evento_banco b(n);
    evento* e = b.costruisci();
    guida_scritta guida(e);
    e->guida_ia = &guida;
    for (int i = 0; i < e->numero_posti(); ++i)
        e->pilota_posto(i)->gara.posizione_precedente = i + 1;
    e->cambia_sessione(2, 0);
    // Past the start lights, with the cars racing.
    while (e->mondo->tempo() < 14000)
        e->passo();
    for (auto _ : stato)
        e->passo();
    rilascia(e);
}

void BM_CostruisciEvento(benchmark::State& stato)
{
    evento_banco b(static_cast<int>(stato.range(0)));
    for (auto _ : stato) {
        evento* e = b.costruisci();
        stato.PauseTiming();
        rilascia(e);
        stato.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_PassoEvento)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CostruisciEvento)->Arg(20)->Unit(benchmark::kMillisecond);
