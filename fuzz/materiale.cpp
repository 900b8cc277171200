// Material files (.kr8m), every layout version, with the demo textures and shaders they name present
// beside them, so the reader goes on past its texture units.
#include "aiuto_fuzz.h"

#include "Kr8_Materiale.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::prepara_risorse_3d();
    fuzz::scrivi_file("risorse/prova.kr8m", dati, dimensione);
    try {
        materiale3d* m = materiale3d::carica("prova");
        rilascia(m);
    } catch (...) {
    }
    return 0;
}
