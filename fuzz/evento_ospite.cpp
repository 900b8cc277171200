// The event's messages reaching the host, through the event's scripted channel: the input is a run of
// messages, each a type byte (100 plus the byte modulo 32), a sender byte, a word count byte and that many
// big-endian words (the last one may be cut short); the host's event steps after each.
#include "evento_fuzz.h"

#include "game/canale_finto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    static canale_finto canale;
    static fuzz::banco_evento banco(modo_rete_server, &canale);
    banco.azzera();
    canale.inviati.clear();
    canale.maschere.clear();
    size_t i = 0;
    for (int messaggi = 0; i + 3 <= dimensione && messaggi < 64; ++messaggi) {
        const int tipo = 100 + dati[i] % 32;
        const int mittente = dati[i + 1];
        const size_t parole = dati[i + 2];
        i += 3;
        std::vector<int32_t> w;
        for (size_t k = 0; k < parole && i < dimensione; ++k) {
            uint32_t v = 0;
            for (int b = 0; b < 4; ++b)
                v = (v << 8) | (i < dimensione ? dati[i++] : 0u);
            w.push_back(static_cast<int32_t>(v));
        }
        canale.arriva(tipo, mittente, std::move(w));
        banco.passo();
    }
    return 0;
}
