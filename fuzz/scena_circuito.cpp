// A circuit's scene file, read on into its terrain section as the scene and the sky dome read it. The
// first byte says whether the circuit has a height grid (the terrain's grid form then carries planes).
#include "aiuto_fuzz.h"

#include "LetturaScena.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::lettore_input in(dati, dimensione);
    const bool con_griglia = (in.byte() & 1) != 0;
    std::FILE* f = fuzz::flusso_memoria(in.dati(), in.resto());
    try {
        lettore_scena l(f);
        descrizione_scena d;
        leggi_scena(l, d);
        descrizione_terreno t;
        leggi_terreno(l, con_griglia, t);
    } catch (...) {
    }
    std::fclose(f);
    return 0;
}
