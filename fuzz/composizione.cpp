// Composition files (.kr8c): materials and geometries by name or inline, primitives of every kind,
// linked to the current geometry; the demo materials and their textures are present beside them.
#include "aiuto_fuzz.h"

#include "Kr8_Composizione.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::prepara_risorse_3d();
    fuzz::scrivi_file("risorse/prova.kr8c", dati, dimensione);
    try {
        composizione3d* c = composizione3d::carica("prova", 1, 1, 0, 0);
        rilascia(c);
    } catch (...) {
    }
    return 0;
}
