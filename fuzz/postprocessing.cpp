// Post-processing pipeline files (.kr8f), on their parsing half: the pipeline itself needs frame buffer
// objects. The first byte picks the screen size, depth type and stencil mode the "nX" forms scale.
#include "aiuto_fuzz.h"

#include "Kr8_Framebuffer.h"
#include "Kr8_Lettore.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::lettore_input ingresso(dati, dimensione);
    const uint8_t scelta = ingresso.byte();
    const int larghezze[] = {800, 1024, 1920, 1};
    std::FILE* f = fuzz::flusso_memoria(ingresso.dati(), ingresso.resto());
    try {
        char parola[lunghezza_parola];
        leggi_parola(f, parola);
        if (std::strncmp(parola, "Kr8F", 4) == 0) {
            descrizione_kr8f d;
            leggi_kr8f(f, larghezze[scelta & 3], larghezze[(scelta >> 2) & 3] * 3 / 4, 1 + ((scelta >> 4) & 3),
                       (scelta >> 6) & 1, d);
        }
    } catch (...) {
    }
    std::fclose(f);
    return 0;
}
