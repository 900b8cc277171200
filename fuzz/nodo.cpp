// Scene-node files (.kr8n): groups, material and mesh nodes, children inline or by file (the demo
// nodes, materials and meshes are present beside them).
#include "aiuto_fuzz.h"

#include "Kr8_NodoScena.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::prepara_risorse_3d();
    fuzz::scrivi_file("risorse/prova.kr8n", dati, dimensione);
    try {
        nodo_scena3d* n = carica_nodo("prova");
        rilascia(n);
    } catch (...) {
    }
    return 0;
}
