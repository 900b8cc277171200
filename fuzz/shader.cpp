// Shader files (.kr8s): read and handed to a driver that offers no GLSL entry points.
#include "aiuto_fuzz.h"

#include "Kr8_Shader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    shader3d::imposta_directory("shader/");
    fuzz::scrivi_file("shader/prova.kr8s", dati, dimensione);
    try {
        shader3d* s = shader3d::carica("prova");
        rilascia(s);
    } catch (...) {
    }
    return 0;
}
