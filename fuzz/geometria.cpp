// Geometry files (.kr8g): vertex pools in either layout, with three or four vertex sets.
#include "aiuto_fuzz.h"

#include "Kr8_Geometria.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::prepara_risorse_3d();
    fuzz::scrivi_file("risorse/prova.kr8g", dati, dimensione);
    try {
        geometria3d* r = geometria3d::carica("prova");
        rilascia(r);
    } catch (...) {
    }
    return 0;
}
