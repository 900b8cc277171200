// The millisecond clock, the stopwatch on it, and the texts of race times.
#pragma once
#include "KQ_Oggetti.h"

#include <cstdint>

// Milliseconds since the SDL library started: the clock of every stopwatch and screen timer.
int32_t tempo_corrente_ms();

// Replaces the clock (tests drive time by hand); null restores the SDL clock.
using orologio_ms = int32_t (*)();
void imposta_orologio_ms(orologio_ms orologio);

// A stopwatch that can start from an offset, stop and resume.
class crono_timer : public oggetto {
public:
    int32_t tempo_fermo;  // ms held while stopped
    int32_t base;         // clock reading at which the running time was 0
    bool in_corsa;

    crono_timer() : oggetto(crea_etichetta("CRON")), tempo_fermo(0), base(0), in_corsa(false) {}

    void avvia(int32_t offset_ms)
    {
        tempo_fermo = offset_ms;
        base = tempo_corrente_ms() - offset_ms;
        in_corsa = true;
    }
    void ferma()
    {
        if (in_corsa) {
            tempo_fermo = tempo_corrente_ms() - base;
            in_corsa = false;
        }
    }
    void riprendi()
    {
        if (!in_corsa) {
            base = tempo_corrente_ms() - tempo_fermo;
            in_corsa = true;
        }
    }
    int32_t tempo() const { return in_corsa ? tempo_corrente_ms() - base : tempo_fermo; }
};

// Longest text of formatta_tempo with its terminator (sign, h:mm:ss.ddd with two hour digits).
constexpr int dimensione_testo_tempo = 16;

// The time right-aligned in a fixed width: [sign][hours:][minutes:]seconds[.decimals]. segno 0 or 1,
// cifre_ore 0-2 (hours need cifre_minuti 2), cifre_minuti 0-2, decimali 0-3 (truncated). Empty leading
// places are blanks; with the sign flag '+' (also for 0) or '-' stands right before the first digit.
// buffer holds at least dimensione_testo_tempo characters.
char* formatta_tempo(char* buffer, int32_t tempo_ms, int segno, int cifre_ore, int cifre_minuti, int decimali);

// Signed text with three decimals and no leading blanks: +1:23.456, -1.234, +12.345 (minutes keep one
// digit). buffer holds at least dimensione_testo_tempo characters; the result points into it.
char* formatta_tempo_breve(int32_t tempo_ms, char* buffer);

// The decimal digits of valore right-aligned in larghezza characters (blanks in front); buffer holds
// larghezza + 1 characters.
void scrivi_numero_allineato(int32_t valore, int larghezza, char* buffer);
