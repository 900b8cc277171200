// One 512-frame callback of the mixer (11.6 ms of sound), with every effect on (echo, double tap and
// tremolo or flutter on ten sampled voices, six engine noises, three master taps, the filter, the limiter and
// music) and with sixteen plain sampled voices; the full one again after the per-frame update that a race
// makes before each buffer; and the per-frame update alone over 200 playing sources.
#include "Rombex.h"
#include "SoundDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

std::vector<float> tono(int n, double frequenza)
{
    std::vector<float> c(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        c[static_cast<size_t>(i)] = static_cast<float>(0.3 * std::sin(2 * pi * frequenza * i / 44100.0));
    return c;
}

// A recording of 24 cycles from 1000 to 6000 rpm and its database in a private temporary folder, so that
// two copies of the bench can run at once.
struct motore_prova {
    std::string cartella;
    std::string database;
    suono_buffer* registrazione = nullptr;
    motore_prova()
    {
        std::vector<int> lunghezze;
        int totale = 0;
        for (int c = 0; c < 24; ++c) {
            lunghezze.push_back(static_cast<int>(std::lround(5292000.0 / (1000.0 + 5000.0 * c / 23))));
            totale += lunghezze.back();
        }
        registrazione = new suono_buffer("motore", totale);
        std::string modello = (std::filesystem::temp_directory_path() / "quvbench_audio-XXXXXX").string();
        if (!mkdtemp(modello.data()))
            throw std::runtime_error("cannot make a temporary folder for the engine database");
        cartella = modello;
        database = cartella + "/motore.config";
        std::FILE* f = std::fopen(database.c_str(), "w");
        if (!f)
            throw std::runtime_error("cannot write " + database);
        std::fprintf(f, "CNFG\n\nCONFIG: GENRUMOREMOTORE\nVERSIONE: 1.0\n\nNUMCICLI: 24\nGIRIPERCICLO: 2\nNUMSEMICICLI: 8\n\n");
        int inizio = 0;
        for (int l : lunghezze) {
            std::fprintf(f, "%d %d 0\n", inizio, l);
            for (int i = 0; i < l; ++i)
                registrazione->campioni()[inizio + i] = static_cast<float>(0.5 * std::sin(8 * pi * i / l));
            inizio += l;
        }
        std::fclose(f);
    }
    ~motore_prova()
    {
        rilascia(registrazione);
        std::error_code e;
        std::filesystem::remove_all(cartella, e);
    }
};

struct scena {
    std::unique_ptr<sound_device> d = std::make_unique<sound_device>();
    std::vector<std::vector<float>> campioni;
    std::vector<suono*> sorgenti;
    explicit scena(bool effetti)
    {
        static motore_prova motore;
        for (int k = 0; k < numero_voci; ++k)
            campioni.push_back(tono(44100, 110.0 * (k + 1)));
        for (int k = 0; k < numero_voci; ++k) {
            suono* s;
            if (effetti && k >= 10) {
                auto* m = new rumore_motore(motore.registrazione, motore.database.c_str());
                m->generatore.imposta_giri(1500.0f + 500.0f * k);
                s = m;
            } else {
                s = new suono_campionato(campioni[static_cast<size_t>(k)].data(), 44100, 0);
                if (effetti) {
                    s->imposta_ritardo(0.3f, k % 3 == 0, 0.03f + 0.003f * k);
                    s->imposta_ritardo_doppio(0.4f, 0.01f + 0.002f * k);
                    if (k % 2)
                        s->imposta_tremolo(0.5f, 0.1f);
                    else
                        s->imposta_fluttuazione(0.3f, 0.05f);
                }
            }
            s->posizione[0] = static_cast<float>(k - 8);
            s->posizione[2] = -5.0f;
            s->velocita[2] = 0.01f * k;
            s->frequenza = 30000.0f + 500.0f * k;
            d->suona(s);
            sorgenti.push_back(s);
        }
        if (effetti) {
            d->imposta_eco(0, 0.3f, true, 0.05f);
            d->imposta_eco(1, 0.2f, false, 0.11f);
            d->imposta_eco(2, 0.15f, true, 0.23f);
            d->imposta_filtro(1.0f, 0.4f, 3000.0f);
            for (int i = 0; i < dimensione_anello_musica; ++i)
                d->anello_musica[i] = static_cast<unsigned char>(i * 13);
            d->stato_musica = 2;
        }
        d->aggiorna();
    }
    ~scena()
    {
        d->stato_musica = 0;
        d->ferma_suoni();
        for (suono* s : sorgenti)
            rilascia(s);
    }
};

void mixa_buffer(benchmark::State& stato, bool effetti)
{
    scena s(effetti);
    std::vector<int16_t> uscita(512 * 2);
    for (auto _ : stato) {
        s.d->mixa(uscita.data(), 512 * 4);
        benchmark::DoNotOptimize(uscita.data());
        benchmark::ClobberMemory();
    }
    stato.counters["voci"] = numero_voci;
}

void BM_MixCompleto(benchmark::State& stato)
{
    mixa_buffer(stato, true);
}

// The full mix as a race runs it: before each buffer the game's per-frame work on the sound, the sources
// and the listener moving, the engines' speeds changing, then the update of every playing source, which
// also refills the music ring from the menu music of the run folder.
void BM_MixCompletoConAggiornamento(benchmark::State& stato)
{
    scena s(true);
    s.d->stato_musica = 0;
    if (!s.d->avvia_musica(QUV_BENCH_RUN "/musica/menu.ogg", true)) {
        stato.SkipWithError("no music in the run folder");
        return;
    }
    std::vector<int16_t> uscita(512 * 2);
    int fotogramma = 0;
    for (auto _ : stato) {
        ++fotogramma;
        for (size_t k = 0; k < s.sorgenti.size(); ++k) {
            suono* x = s.sorgenti[k];
            x->posizione[2] = -5.0f + 0.05f * static_cast<float>(fotogramma % 200);
            x->velocita[2] = 0.01f * static_cast<float>(k);
            if (k >= 10)
                static_cast<rumore_motore*>(x)->generatore.imposta_giri(
                    1500.0f + 500.0f * static_cast<float>(k) + 10.0f * static_cast<float>(fotogramma % 100));
        }
        s.d->posizione_ascoltatore[0] = 0.02f * static_cast<float>(fotogramma % 100);
        s.d->aggiorna();
        s.d->mixa(uscita.data(), 512 * 4);
        benchmark::DoNotOptimize(uscita.data());
        benchmark::ClobberMemory();
    }
    s.d->ferma_musica();
    stato.counters["voci"] = numero_voci;
}

void BM_MixSemplice(benchmark::State& stato)
{
    mixa_buffer(stato, false);
}

void BM_Aggiorna200Sorgenti(benchmark::State& stato)
{
    auto d = std::make_unique<sound_device>();
    const auto c = tono(1000, 440.0);
    std::vector<suono*> s;
    for (int k = 0; k < 200; ++k) {
        auto* x = new suono_campionato(c.data(), 1000, 0);
        x->posizione[0] = static_cast<float>(k % 20);
        x->posizione[2] = static_cast<float>(k / 20);
        d->suona(x);
        s.push_back(x);
    }
    for (auto _ : stato) {
        d->aggiorna();
        benchmark::ClobberMemory();
    }
    d->ferma_suoni();
    for (suono* x : s)
        rilascia(x);
}

double minimo(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

}  // namespace

BENCHMARK(BM_MixCompleto)->Unit(benchmark::kMicrosecond)->Repetitions(30)->ComputeStatistics("min", minimo);
BENCHMARK(BM_MixCompletoConAggiornamento)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(30)
    ->ComputeStatistics("min", minimo);
BENCHMARK(BM_MixSemplice)->Unit(benchmark::kMicrosecond)->Repetitions(30)->ComputeStatistics("min", minimo);
BENCHMARK(BM_Aggiorna200Sorgenti)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ComputeStatistics("min", minimo);
