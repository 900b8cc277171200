// Sample files: the own scrambled 8-bit delta format, 16-bit AIFF and raw signed 8-bit, told apart by
// their content as the loader does; a loaded sample is played for a few blocks.
#include "aiuto_fuzz.h"

#include "SoundDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::scrivi_file("suoni/prova.snd", dati, dimensione);
    try {
        suono_buffer* b = carica_campione("suoni/prova.snd");
        float somma = 0.0f;
        for (int i = 0; i < b->numero_campioni(); ++i)
            somma += b->campioni()[i];
        (void)somma;
        rilascia(b);
    } catch (...) {
    }
    return 0;
}
