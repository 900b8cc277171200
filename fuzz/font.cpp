// Font images: the atlas BMP of a bitmap font (its mip images are absent), laid out for a line of text.
#include "aiuto_fuzz.h"

#include "Kr8_Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::prepara_risorse_3d();
    fuzz::scrivi_file("risorse/prova.bmp", dati, dimensione);
    try {
        texture_font2d* f = texture_font2d::carica("prova");
        rilascia(f);
    } catch (...) {
    }
    return 0;
}
