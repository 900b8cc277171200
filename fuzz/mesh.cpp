// Polygon mesh files (.kr8p): vertices, polygons and levels of detail.
#include "aiuto_fuzz.h"

#include "Kr8_MeshPoligoni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::prepara_risorse_3d();
    fuzz::scrivi_file("risorse/prova.kr8p", dati, dimensione);
    try {
        mesh_poligoni3d* r = mesh_poligoni3d::carica("prova");
        rilascia(r);
    } catch (...) {
    }
    return 0;
}
