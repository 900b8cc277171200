// The demo sounds: menu clicks (16-bit AIFF), ambient and surface loops (raw 8-bit), one sample in the
// own format, two Ogg Vorbis pieces and the demo car's engine recording with its cycle database.
// Everything is synthesised here, deterministically.
#include "gencontent.h"

#include "Rombex.h"
#include "ScritturaSuoni.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

// A fixed pseudo-random sequence in -1..1.
struct rumore {
    uint32_t s;
    explicit rumore(uint32_t seme) : s(seme) {}
    double operator()()
    {
        s = s * 1664525u + 1013904223u;
        return static_cast<double>(s >> 8) / 8388608.0 - 1.0;
    }
};

int8_t a_byte(double v)
{
    return static_cast<int8_t>(std::lround(std::max(-1.0, std::min(1.0, v)) * 127.0));
}

int16_t a_parola(double v)
{
    return static_cast<int16_t>(std::lround(std::max(-1.0, std::min(1.0, v)) * 32767.0));
}

// Noise through a one-pole low-pass with a slow swell; for wind, rain, crowd, water and sand.
std::vector<int8_t> rumore_filtrato(int n, double taglio, double livello, double onda, uint32_t seme)
{
    rumore r(seme);
    std::vector<int8_t> c(static_cast<size_t>(n));
    double y = 0.0;
    for (int i = 0; i < n; ++i) {
        y += taglio * (r() - y);
        // The swell runs a whole number of periods, so the loop joins smoothly.
        const double ampiezza = 1.0 + onda * std::sin(2.0 * pi * 2.0 * i / n);
        c[static_cast<size_t>(i)] = a_byte(livello * ampiezza * y / std::sqrt(taglio));
    }
    return c;
}

// A short click: a decaying tone with a little noise at its attack.
std::vector<int16_t> clic(double frequenza, double secondi, uint32_t seme)
{
    rumore r(seme);
    const int n = static_cast<int>(secondi * 44100);
    std::vector<int16_t> c(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 44100;
        const double inviluppo = std::exp(-t * 40.0) * std::min(1.0, i / 40.0);
        c[static_cast<size_t>(i)] = a_parola(0.6 * inviluppo * (std::sin(2 * pi * frequenza * t) + 0.15 * r() * std::exp(-t * 300)));
    }
    return c;
}

// Stereo music from notes: each (start s, length s, frequency Hz, pan -1..1).
struct nota {
    double inizio, durata, frequenza, pan;
};
std::vector<float> musica(double secondi, const std::vector<nota>& note)
{
    const size_t n = static_cast<size_t>(secondi * 44100);
    std::vector<float> s(2 * n, 0.0f);
    for (const nota& k : note) {
        const size_t a = static_cast<size_t>(k.inizio * 44100);
        const size_t b = std::min(n, static_cast<size_t>((k.inizio + k.durata) * 44100));
        for (size_t i = a; i < b; ++i) {
            const double t = static_cast<double>(i - a) / 44100;
            const double inviluppo = std::min(1.0, t * 20.0) * std::exp(-t * 1.5) * std::min(1.0, (k.durata - t) * 10.0);
            const double v = 0.18 * inviluppo * (std::sin(2 * pi * k.frequenza * t) + 0.3 * std::sin(4 * pi * k.frequenza * t));
            s[2 * i] += static_cast<float>(v * (1.0 - k.pan) * 0.5 + v * 0.5);
            s[2 * i + 1] += static_cast<float>(v * (1.0 + k.pan) * 0.5 + v * 0.5);
        }
    }
    return s;
}

double semitono(double base, int n)
{
    return base * std::pow(2.0, n / 12.0);
}

std::vector<float> pezzo_intro()
{
    std::vector<nota> note;
    const int accordi[4][3] = {{0, 4, 7}, {5, 9, 12}, {7, 11, 14}, {0, 7, 12}};
    for (int a = 0; a < 4; ++a)
        for (int k = 0; k < 6; ++k)
            note.push_back({a * 1.5 + k * 0.25, 1.0, semitono(220.0, accordi[a][k % 3] + 12 * (k / 3)), (k % 3 - 1) * 0.6});
    return musica(6.0, note);
}

std::vector<float> pezzo_menu()
{
    std::vector<nota> note;
    const int scala[8] = {0, 3, 5, 7, 10, 7, 5, 3};
    for (int k = 0; k < 16; ++k)
        note.push_back({k * 0.5, 1.2, semitono(146.83, scala[k % 8] + (k >= 8 ? 12 : 0)), k % 2 ? 0.5 : -0.5});
    for (int k = 0; k < 4; ++k)
        note.push_back({k * 2.0, 2.0, semitono(73.42, k % 2 ? 5 : 0), 0.0});
    return musica(8.0, note);
}

// One cycle of a four-cylinder engine: two revolutions, four firings; it starts and ends at 0, so
// consecutive cycles join.
void aggiungi_ciclo(std::vector<int16_t>& registrazione, int lunghezza, double carattere, rumore& r)
{
    for (int i = 0; i < lunghezza; ++i) {
        const double p = 2.0 * pi * i / lunghezza;
        const double v = 0.45 * std::sin(4 * p) + 0.2 * carattere * std::sin(2 * p) + 0.12 * std::sin(8 * p) +
                         0.08 * std::sin(p) + 0.05 * std::sin(12 * p) + 0.03 * r() * std::sin(p / 2);
        registrazione.push_back(a_parola(v));
    }
}

bool scrivi_motore(const std::string& cartella)
{
    // Two cycles at each of 24 speeds from 1000 to 6000 rpm, in ascending order.
    std::vector<int16_t> registrazione;
    std::vector<ciclo_motore> cicli;
    rumore r(0x51C0FFEE);
    for (int k = 0; k < 48; ++k) {
        const double giri = 1000.0 + 5000.0 * (k / 2) / 23.0;
        const int lunghezza = static_cast<int>(std::lround(2.0 * 2646000.0 / giri));
        cicli.push_back({static_cast<int>(registrazione.size()), lunghezza, static_cast<float>(giri), 0.0f});
        aggiungi_ciclo(registrazione, lunghezza, k % 2 ? 0.8 : 1.2, r);
    }
    if (!strumenti_audio::scrivi_aiff(cartella + "motore.aiff", registrazione))
        return false;
    generatore_rumore_motore g;
    g.ridimensiona_cicli(static_cast<int>(cicli.size()));
    for (size_t i = 0; i < cicli.size(); ++i)
        g.cicli[i] = cicli[i];
    g.calcola_cicli(2, 8);
    try {
        g.salva_database((cartella + "motore_cicli.config").c_str());
    } catch (...) {
        return false;
    }
    return true;
}

bool genera_suoni(const std::string& run)
{
    using namespace strumenti_audio;
    const std::string s = run + "/suoni/";
    bool ok = true;
    ok = ok && scrivi_grezzo(s + "vento.raw", rumore_filtrato(33075, 0.02, 0.5, 0.4, 11));
    ok = ok && scrivi_grezzo(s + "pioggia.raw", rumore_filtrato(33075, 0.6, 0.25, 0.1, 12));
    ok = ok && scrivi_grezzo(s + "folla.raw", rumore_filtrato(44100, 0.08, 0.45, 0.6, 13));
    ok = ok && scrivi_grezzo(s + "acqua.raw", rumore_filtrato(11025, 0.15, 0.5, 0.3, 14));
    ok = ok && scrivi_grezzo(s + "sabbia.raw", rumore_filtrato(11025, 0.5, 0.4, 0.2, 15));

    const std::string g = run + "/gui/";
    ok = ok && scrivi_aiff(g + "selezione.aiff", clic(1320.0, 0.12, 21));
    ok = ok && scrivi_aiff(g + "focus.aiff", clic(880.0, 0.06, 22));
    ok = ok && scrivi_aiff(g + "finestra.aiff", clic(440.0, 0.15, 23));

    ok = ok && scrivi_ogg(run + "/musica/QUV3intro.ogg", pezzo_intro(), 0.1f);
    ok = ok && scrivi_ogg(run + "/musica/menu.ogg", pezzo_menu(), 0.1f);

    const std::string v = run + "/veicoli/gt86/suoni/";
    ok = ok && crea_cartelle(v) && scrivi_motore(v);
    ok = ok && scrivi_codificato(v + "cambio.snd", rumore_filtrato(4410, 0.3, 0.6, 0.0, 31));
    return ok;
}

const int registrato = registra_generatore("suoni", genera_suoni);

}  // namespace
