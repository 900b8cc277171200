// The computer driver on the demo circuit with its racing line complete. BM_PassoAutoConPilota: the whole
// car step of N cars spread along the lap (each driver's step and the world tick), per car. BM_GuidaIA: one
// driver's step alone, with 1, 4 or 8 cars within a few metres of it so that its traffic walks have work.
// Goals (Release): BM_PassoAutoConPilota/20 at most 1 us per car above the dynamics' BM_PassoVeicoliConCoppie/20
// measured on the same machine; BM_GuidaIA has no goal of its own.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "CircuitoModello.h"
#include "GeneratoreCircuito.h"
#include "InfoCircuitoIA.h"
#include "MondoQUVmodello.h"
#include "OstacoloModello.h"
#include "Pilota.h"
#include "RegistratoreMemoria.h"
#include "VeicoloModello.h"

namespace {

namespace fs = std::filesystem;

std::string leggi_testo(const char* percorso)
{
    std::ifstream in(percorso);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The demo content in a temporary folder with the learned file of a complete line, made by a short search.
class cartella_ia {
public:
    cartella_ia()
    {
        const fs::path dati = fs::absolute(fs::path(QUV_BENCH_DATI));
        char modello[] = "/tmp/quvbench-XXXXXX";
        radice_ = mkdtemp(modello) != nullptr ? modello : "";
        if (radice_.empty() || getcwd(precedente_, sizeof precedente_) == nullptr || chdir(radice_.c_str()) != 0)
            throw "bench folder";
        fs::create_directories("log");
        fs::create_directories("veicoli/gt86");
        fs::create_directories("circuiti/demo/config");
        fs::copy(dati / "veicoli/gt86", "veicoli/gt86", fs::copy_options::recursive);
        fs::copy(dati / "circuiti/demo/modelli", "circuiti/demo/modelli", fs::copy_options::recursive);
        scrivi_circuito(".", "demo", parametri_circuito{});
        const std::string originale = leggi_testo("veicoli/gt86/config/ia.config");
        std::string t = originale;
        t.replace(t.find("LIVELLORILASS: 200000"), 21, "LIVELLORILASS: 300");
        std::ofstream("veicoli/gt86/config/ia.config") << t;
        circuito_modello* c = new circuito_modello("demo");
        veicolo_modello* v = new veicolo_modello("gt86", "", "", "", "");
        info_circuito_ia* ia = new info_circuito_ia(v, c);
        for (int64_t i = 0; !ia->completa() && i < 100000000; ++i)
            ia->passo_ricerca(c);
        for (int i = 0; i < 4 * ia->numero_sezioni; ++i)
            ia->passo_ricerca(c);
        rilascia(ia);
        rilascia(v);
        rilascia(c);
        std::ofstream("veicoli/gt86/config/ia.config") << originale;
    }
    ~cartella_ia()
    {
        if (chdir(precedente_) == 0)
            fs::remove_all(radice_);
    }

private:
    std::string radice_;
    char precedente_[4096] = {};
};

// n computer drivers with cars on the racing line, spazio metres apart from 30 m after the start line,
// driven for a second so that they are under way.
struct gara_banco {
    cartella_ia cartella;
    circuito_modello* circuito;
    registratore_memoria* memoria;
    elenco<veicolo_modello> veicoli;
    elenco<pilota> piloti;
    elenco<ostacolo_modello>* ostacoli;
    mondoQUV_modello* mondo = nullptr;

    gara_banco(int n, double spazio)
        : circuito(new circuito_modello("demo")), memoria(new registratore_memoria(1000000, 1)),
          ostacoli(new elenco<ostacolo_modello>(1))
    {
        const float parametri[6] = {1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
        for (int i = 0; i < n; ++i) {
            veicolo_modello* v = new veicolo_modello("gt86", "", "", "", "");
            veicoli.aggiungi(v);
            pilota* p = new pilota(i, v, 0, parametri);
            piloti.aggiungi(p);
            rilascia(p);
            rilascia(v);
        }
        for (int i = 0; i < n; ++i)
            piloti.voci[i]->imposta_tipo(pilota_ia, circuito, &piloti);
        mondo = new mondoQUV_modello(memoria, circuito, &veicoli, ostacoli);
        mondo->azzera(0);
        info_circuito_ia* ia = piloti.voci[0]->info_ia;
        for (int i = 0; i < n; ++i) {
            pilota* p = piloti.voci[i];
            p->prepara_sessione(circuito, 2, 100, 3600000, 0.0333f);
            p->flag &= ~0xFFu;
            p->gara.posizione = i + 1;
            const double d = std::fmod(30.0 + spazio * (n - 1 - i), static_cast<double>(circuito->lunghezza_totale));
            int s = 0;
            while (s + 1 < circuito->num_segmenti && circuito->segmenti[s + 1].distanza_inizio <= d)
                ++s;
            const segmento_circuito& g = circuito->segmenti[s];
            float q[3];
            circuito->punto_laterale(static_cast<codice_posizione>(s), q, ia->offset[static_cast<size_t>(s)],
                                     static_cast<float>((d - g.distanza_inizio) / g.lunghezza));
            q[1] = circuito->calcola_altezza(q) + 0.1f;
            veicolo_modello* v = veicoli.voci[i];
            v->imposta_posa(q[0], q[1], q[2], std::atan2(-g.direzione[0], -g.direzione[2]), 0, 1, 0);
            v->flag &= ~CORPO_FERMO;
        }
        for (int t = 0; t < 500; ++t)
            passo();
    }
    void passo()
    {
        for (int i = piloti.numero - 1; i >= 0; --i)
            piloti.voci[i]->passo(circuito);
        mondo->avanza();
    }
    ~gara_banco()
    {
        rilascia(mondo);
        while (piloti.numero > 0)
            piloti.rimuovi(piloti.numero - 1);
        while (veicoli.numero > 0)
            veicoli.rimuovi(veicoli.numero - 1);
        rilascia(ostacoli);
        rilascia(memoria);
        rilascia(circuito);
    }
};

void per_auto(benchmark::State& stato, int n)
{
    stato.SetItemsProcessed(stato.iterations() * n);
    stato.counters["s_per_auto"] = benchmark::Counter(static_cast<double>(stato.iterations()) * n,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PassoAutoConPilota(benchmark::State& stato)
{
    const int n = static_cast<int>(stato.range(0));
    gara_banco b(n, 15.0);
    for (auto _ : stato)
        b.passo();
    per_auto(stato, n);
}

void BM_GuidaIA(benchmark::State& stato)
{
    const int n = static_cast<int>(stato.range(0));
    gara_banco b(n, 6.0);
    pilota* p = b.piloti.voci[n - 1];
    for (auto _ : stato)
        p->guida_ia(b.circuito);
}

}  // namespace

BENCHMARK(BM_PassoAutoConPilota)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuidaIA)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kNanosecond);
