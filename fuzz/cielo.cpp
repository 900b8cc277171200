// The shared sky file materiali/skydome.config, read into its keyframes.
#include "aiuto_fuzz.h"

#include "LetturaScena.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    std::FILE* f = fuzz::flusso_memoria(dati, dimensione);
    try {
        lettore_scena l(f);
        descrizione_cielo d;
        leggi_cielo(l, d);
    } catch (...) {
    }
    std::fclose(f);
    return 0;
}
