// The vehicle presentation's per-frame work without GL. BM_AggiornaSuoniVeicolo: one car's sound update
// (twelve sampled sources) with a moving state: engine speed, wheel slip and surfaces changing every frame.
// BM_Telecamere: the set-up of the car's cameras 1 to 3 (swing and steering modes), matrices and listener.
// Goal (Release): the sound update <= 5 us per car per frame; the cameras are reported.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "MeccanicaRuotaDYX.h"
#include "MeccanicaTrasmissioneDYX.h"
#include "SoundDevice.h"
#include "Veicolo3d.h"
#include "VeicoloModello.h"
#include "cartella_bench.h"

namespace {

// The demo car's definition in a temporary working folder, and a presentation with twelve sampled sources
// over one silent buffer and four cameras of the demo's kinds (no file, no GL).
class auto_prova {
public:
    auto_prova()
    {
        namespace fs = std::filesystem;
        const std::string& radice = cartella_.radice();
        const fs::path dati = fs::absolute(fs::path(QUV_BENCH_DATI));
        fs::create_directories(radice + "/veicoli/gt86");
        fs::copy(dati / "veicoli/gt86/modelli", radice + "/veicoli/gt86/modelli", fs::copy_options::recursive);
        cartella_.entra();
        v = new veicolo_modello("gt86", "pilota_base", "", "base", "GT86");
        p = new veicolo3d(v, nullptr);
        suono_buffer* b = new suono_buffer("silenzio", 44100);
        for (int i = 0; i < massimo_campioni_veicolo; ++i) {
            campione_veicolo& c = p->campioni[i];
            c.sorgente = new suono_campionato(b, 0);
            c.guadagno = 0.8f;
            c.soglia = 0.01f;
            c.volume_max = 1.0f;
            c.fattore = 1.0f;
        }
        rilascia(b);
        p->numero_campioni = massimo_campioni_veicolo;
        const int modi[4] = {telecamera_fissa, telecamera_fissa, telecamera_sterzo, telecamera_oscillante};
        for (int k = 0; k < 4; ++k) {
            telecamera_veicolo& t = p->telecamere[k];
            t = telecamera_veicolo{};
            t.modo = modi[k];
            t.posizione[1] = 1.2f;
            t.posizione[2] = k == 3 ? 6.0f : 0.0f;
            t.vicino = 0.2f;
            t.lontano = 800.0f;
            t.semialtezza = 0.1f;
            t.guadagno = k == 3 ? 15.0f : 0.5f;
        }
        p->conteggio_telecamere = 4;
    }
    ~auto_prova()
    {
        dispositivo_audio.ferma_suoni();
        rilascia(p);
        rilascia(v);
    }

private:
    cartella_bench cartella_;   // first made, last gone

public:
    veicolo_modello* v;
    veicolo3d* p;
};

void BM_AggiornaSuoniVeicolo(benchmark::State& state)
{
    auto_prova a;
    motore_dy* m = a.v->motori.elemento(0);
    int t = 0;
    for (auto _ : state) {
        t += 16;
        m->velocita_rotazione = (1000.0f + static_cast<float>(t % 6000)) * 0.00020933335f;
        m->carico = (t / 16) % 2 == 0 ? 0.6f : -0.3f;
        for (int w = 0; w < a.v->ruote.numero; ++w) {
            ruota_dy* r = a.v->ruote.elemento(w);
            r->potenza_attrito = 0.001f * static_cast<float>((t / 16 + w) % 7);
            r->misura_strisciamento = 2.0f;
            r->flag_ultimo_contatto = static_cast<uint32_t>((t / 160 + w) % 3);
        }
        a.p->aggiorna_suoni(t);
    }
}
BENCHMARK(BM_AggiornaSuoniVeicolo)->Unit(benchmark::kMicrosecond);

void BM_Telecamere(benchmark::State& state)
{
    auto_prova a;
    a.v->cinematica->vel_lineare_ass[0] = 0.01f;
    a.v->cinematica->vel_lineare_ass[2] = -0.05f;
    float m[16];
    for (auto _ : state) {
        for (int k = 1; k < 4; ++k) {
            a.p->trasformazione_telecamera(k, 0.0f, a.p->telecamere[k].vicino, a.p->telecamere[k].semialtezza, m);
            benchmark::DoNotOptimize(m);
        }
    }
}
BENCHMARK(BM_Telecamere)->Unit(benchmark::kMicrosecond);

}  // namespace
