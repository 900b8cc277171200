// The world's tick on the demo circuit. BM_TickMondoAuto: twenty demo cars spread along the lap at a
// steady throttle, the whole tick (contacts, vehicle dynamics, track ring, track effects) reported per car.
// BM_TickMondoScritto: bodies that move along the track by themselves, so that only the world's own
// bookkeeping (lists, wakes, track positions, ring) is measured, per body. BM_FotogrammaReplay: one replay
// keyframe of twenty cars. BM_CercaReplay: a seek, which replays one second of sixteen bodies.
// Goals (Release): 2.4 us per car and tick; 0.3 us of bookkeeping per body and tick; 2 us per keyframe;
// 20 ms per seek.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CircuitoModello.h"
#include "GeneratoreCircuito.h"
#include "MondoQUVmodello.h"
#include "OstacoloModello.h"
#include "RegistratoreMemoria.h"
#include "VeicoloModello.h"
#include "cartella_bench.h"

namespace {

// The demo circuit, its obstacles and the demo car in a temporary working folder.
class cartella_demo {
public:
    cartella_demo()
    {
        namespace fs = std::filesystem;
        const std::string& radice = cartella_.radice();
        // The source path as the compiler saw it: run the bench from the project folder or the build folder.
        const fs::path dati = fs::absolute(fs::path(QUV_BENCH_DATI));
        fs::create_directories(radice + "/veicoli/gt86");
        fs::create_directories(radice + "/circuiti/demo");
        fs::copy(dati / "veicoli/gt86/modelli", radice + "/veicoli/gt86/modelli", fs::copy_options::recursive);
        fs::copy(dati / "circuiti/demo/modelli", radice + "/circuiti/demo/modelli", fs::copy_options::recursive);
        cartella_.entra();
        scrivi_circuito(".", "demo", parametri_circuito{});
    }

private:
    cartella_bench cartella_;
};

// The point and heading of the centre line at lap distance d.
float punto_giro(const circuito_modello& c, double d, float p[3])
{
    d = std::fmod(d, static_cast<double>(c.lunghezza_totale));
    int i = 0;
    while (i + 1 < c.num_segmenti && c.segmenti[i + 1].distanza_inizio <= d)
        ++i;
    const segmento_circuito& s = c.segmenti[i];
    c.punto_laterale(static_cast<codice_posizione>(i), p, 0.0f,
                     s.lunghezza > 0.0f ? static_cast<float>((d - s.distanza_inizio) / s.lunghezza) : 0.0f);
    return s.angolo;
}

// A body that slides along the centre line by itself: no contacts, no forces.
class corpo_scritto : public ostacolo_modello {
public:
    circuito_modello* circuito;
    double distanza;
    float velocita;

    corpo_scritto(circuito_modello* c, double d, float v)
        : ostacolo_modello("cono", "demo", 0, 0, 0, 0), circuito(c), distanza(d), velocita(v)
    {
    }
    void colloca()
    {
        float p[3];
        punto_giro(*circuito, distanza, p);
        for (int k = 0; k < 3; ++k) {
            posizione[k] = p[k];
            cinematica->matrice_locale[3][k] = p[k];
        }
        cinematica->aggiorna();
    }
    void azzera() override
    {
        ostacolo_modello::azzera();
        colloca();
    }
    void controlla_collisione(corpo_rigido_dy*, int) override {}
    void calcola_contatto_terreno(terreno_dy*, int) override {}
    void calcola_forze(terreno_dy*, const ambiente_dy&, int) override {}
    void integra(int) override
    {
        distanza += velocita;
        colloca();
    }
};

struct mondo_banco {
    cartella_demo cartella;
    circuito_modello* circuito;
    registratore_memoria* memoria;
    elenco<veicolo_modello> veicoli;
    elenco<ostacolo_modello>* ostacoli;
    mondoQUV_modello* mondo = nullptr;

    // auto cars spread 15 m apart from the start line; scritti scripted bodies 5 m apart, each at its own
    // speed; with the circuit's obstacles when richiesti.
    mondo_banco(int auto_demo, int scritti, bool ostacoli_circuito)
        : circuito(new circuito_modello("demo")), memoria(new registratore_memoria(1000000, 1))
    {
        ostacoli = ostacoli_circuito ? carica_ostacoli(circuito) : new elenco<ostacolo_modello>(scritti);
        imposta_directory_modelli("circuiti/demo/modelli/");
        for (int i = 0; i < scritti; ++i) {
            corpo_scritto* s = new corpo_scritto(circuito, 5.0 * i, 0.03f + 0.001f * i);
            ostacoli->aggiungi(s);
            rilascia(s);
        }
        for (int i = 0; i < auto_demo; ++i) {
            veicolo_modello* v = new veicolo_modello("gt86", "", "", "", "");
            veicoli.aggiungi(v);
            rilascia(v);
        }
        mondo = new mondoQUV_modello(memoria, circuito, &veicoli, ostacoli);
        for (int i = 0; i < auto_demo; ++i) {
            veicolo_modello* v = veicoli.voci[i];
            float p[3];
            const float direzione = punto_giro(*circuito, 15.0 * i + 30.0, p);
            p[1] = circuito->calcola_altezza(p) + 0.1f;
            v->imposta_posa(p[0], p[1], p[2], direzione, 0, 1, 0);
            v->flag &= ~(CORPO_FERMO | CORPO_SOLO_RUOTE);
            v->cambio(0)->imposta_modo(CAMBIO_AUTOMATICO);
            v->comandi.canale[CANALE_MARCIA].intero = 1;
            v->comandi.canale[CANALE_MARCIA].flag = FLAG_COMANDO_SCRITTO;
            v->comandi.canale[CANALE_ACCELERATORE].valore = 0.4f;
            v->comandi.canale[CANALE_ACCELERATORE].flag = FLAG_COMANDO_SCRITTO;
        }
        for (int t = 0; t < 1000; ++t)
            mondo->avanza();
    }
    ~mondo_banco()
    {
        rilascia(mondo);
        rilascia(ostacoli);
        rilascia(memoria);
        rilascia(circuito);
    }
};

void per_elemento(benchmark::State& stato, int n)
{
    stato.SetItemsProcessed(stato.iterations() * n);
    stato.counters["s_per_elemento"] =
        benchmark::Counter(static_cast<double>(stato.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TickMondoAuto(benchmark::State& stato)
{
    const int n = static_cast<int>(stato.range(0));
    mondo_banco b(n, 0, false);
    for (auto _ : stato)
        b.mondo->avanza();
    per_elemento(stato, n);
}

void BM_TickMondoScritto(benchmark::State& stato)
{
    const int n = static_cast<int>(stato.range(0));
    mondo_banco b(0, n, false);
    for (auto _ : stato)
        b.mondo->avanza();
    per_elemento(stato, n);
}

void BM_FotogrammaReplay(benchmark::State& stato)
{
    mondo_banco b(static_cast<int>(stato.range(0)), 0, false);
    int t = b.mondo->tempo_live;
    for (auto _ : stato) {
        t += 100;
        b.mondo->registra_fotogramma(t);
    }
}

void BM_CercaReplay(benchmark::State& stato)
{
    // Ten cars and the circuit's six obstacles; three seconds recorded after the settling second.
    mondo_banco b(static_cast<int>(stato.range(0)) - 6, 0, true);
    for (int t = 0; t < 1500; ++t)
        b.mondo->avanza();
    int k = 0;
    for (auto _ : stato)
        b.mondo->cerca_replay((k++ % 2) ? 3000 : 3800);
    b.mondo->termina_riproduzione();
}

}  // namespace

BENCHMARK(BM_TickMondoAuto)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickMondoScritto)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FotogrammaReplay)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CercaReplay)->Arg(16)->Unit(benchmark::kMillisecond);
