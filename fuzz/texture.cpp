// Texture files: the engine's .kr8t (plain "Kr8T" and scrambled "Kr8B") and the .bmp fall-back, read
// and halved to the driver's size limit; the upload does nothing without a context. The first byte
// picks the file kind and the scramble switch.
#include "aiuto_fuzz.h"

#include "Kr8_Texture2d.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::lettore_input ingresso(dati, dimensione);
    const uint8_t scelta = ingresso.byte();
    const bool bmp = scelta & 1;
    texture2d::imposta_directory("texture/");
    texture2d::imposta_modo_file((scelta & 2) == 0);
    std::remove(bmp ? "texture/prova.kr8t" : "texture/prova.bmp");
    fuzz::scrivi_file(bmp ? "texture/prova.bmp" : "texture/prova.kr8t", ingresso.dati(), ingresso.resto());
    try {
        texture2d* t = texture2d::carica("prova", scelta & 4, scelta & 8, scelta & 16);
        rilascia(t);
    } catch (...) {
    }
    return 0;
}
