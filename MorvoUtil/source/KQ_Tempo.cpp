// The millisecond clock and the texts of race times.
#include "KQ_Tempo.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
int32_t orologio_sdl()
{
    return static_cast<int32_t>(SDL_GetTicks());
}
orologio_ms orologio_attuale = orologio_sdl;
}  // namespace

int32_t tempo_corrente_ms()
{
    return orologio_attuale();
}

void imposta_orologio_ms(orologio_ms orologio)
{
    orologio_attuale = orologio ? orologio : orologio_sdl;
}

namespace {
int limita(int v, int minimo, int massimo)
{
    return v < minimo ? minimo : (v > massimo ? massimo : v);
}
}  // namespace

char* formatta_tempo(char* buffer, int32_t tempo_ms, int segno, int cifre_ore, int cifre_minuti, int decimali)
{
    segno = limita(segno, 0, 1);
    cifre_ore = limita(cifre_ore, 0, 2);
    cifre_minuti = cifre_ore > 0 ? 2 : limita(cifre_minuti, 0, 2);
    decimali = limita(decimali, 0, 3);

    const bool negativo = tempo_ms < 0;
    const int64_t v = negativo ? -static_cast<int64_t>(tempo_ms) : tempo_ms;
    const int64_t secondi = v / 1000;
    const int64_t minuti = secondi / 60;
    const int64_t ore = minuti / 60;

    const int larghezza = segno + (cifre_minuti == 0 ? 6 : cifre_minuti + 7) + (cifre_ore == 0 ? 0 : cifre_ore + 1) -
                          (3 - decimali) - (decimali == 0 ? 1 : 0);
    std::memset(buffer, ' ', larghezza);
    buffer[larghezza] = '\0';

    // Filled from the right; primo is the leftmost digit written.
    int p = larghezza;
    int primo = p;
    auto cifra = [&](int64_t c) {
        buffer[--p] = static_cast<char>('0' + c);
        primo = p;
    };
    // A field of one or two digits; the tens are blank while the whole time is below ten units of it.
    auto campo = [&](int64_t valore, int64_t totale, int cifre) {
        cifra(valore % 10);
        if (cifre == 2) {
            if (totale >= 10)
                cifra(valore / 10 % 10);
            else
                --p;
        }
    };

    if (decimali > 0) {
        int64_t frazione = v % 1000;
        for (int i = decimali; i < 3; ++i)
            frazione /= 10;
        for (int i = 0; i < decimali; ++i, frazione /= 10)
            buffer[--p] = static_cast<char>('0' + frazione % 10);
        buffer[--p] = '.';
    }
    // Minutes or hours with the colon after them (modulo the two-digit range), or blanks while the whole
    // time is below one unit of them.
    auto campo_iniziale = [&](int64_t totale, int64_t modulo, int cifre) {
        if (cifre == 0)
            return;
        if (totale < 1) {
            p -= 1 + cifre;
            return;
        }
        buffer[--p] = ':';
        campo(cifre == 1 ? totale % 10 : totale % modulo, totale, cifre);
    };
    campo(secondi % 60, secondi, 2);
    campo_iniziale(minuti, 60, cifre_minuti);
    campo_iniziale(ore, 100, cifre_ore);
    if (segno)
        buffer[primo - 1] = negativo ? '-' : '+';
    return buffer;
}

char* formatta_tempo_breve(int32_t tempo_ms, char* buffer)
{
    const bool negativo = tempo_ms < 0;
    const int64_t v = negativo ? -static_cast<int64_t>(tempo_ms) : tempo_ms;
    const int64_t secondi = v / 1000;
    const char s = negativo ? '-' : '+';
    if (secondi >= 60)
        std::snprintf(buffer, dimensione_testo_tempo, "%c%d:%02d.%03d", s, static_cast<int>(secondi / 60 % 10),
                      static_cast<int>(secondi % 60), static_cast<int>(v % 1000));
    else
        std::snprintf(buffer, dimensione_testo_tempo, "%c%d.%03d", s, static_cast<int>(secondi),
                      static_cast<int>(v % 1000));
    return buffer;
}

void scrivi_numero_allineato(int32_t valore, int larghezza, char* buffer)
{
    if (larghezza <= 0) {
        buffer[0] = '\0';
        return;
    }
    char cifre[16];
    int n = std::snprintf(cifre, sizeof cifre, "%d", static_cast<int>(valore));
    std::memset(buffer, ' ', larghezza);
    const int tenute = n < larghezza ? n : larghezza;  // the rightmost digits when the width is short
    std::memcpy(buffer + larghezza - tenute, cifre + n - tenute, tenute);
    buffer[larghezza] = '\0';
}
