// BMP images: into a buffer of the loader's own, and into a small buffer of the caller's.
#include "aiuto_fuzz.h"

#include "KQ_CaricatoreBMP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::lettore_input ingresso(dati, dimensione);
    const uint8_t scelta = ingresso.byte();
    fuzz::scrivi_file("immagine.bmp", ingresso.dati(), ingresso.resto());
    try {
        if (scelta & 1) {
            unsigned char buffer[16 * 16 * 4];
            int larghezza = 16, altezza = 16, byte_pixel = 1 + (scelta >> 1) % 4;
            carica_bmp("immagine.bmp", buffer, larghezza, altezza, byte_pixel);
        } else {
            int larghezza = 0, altezza = 0, byte_pixel = 1 + (scelta >> 1) % 4;
            delete[] carica_bmp("immagine.bmp", nullptr, larghezza, altezza, byte_pixel);
        }
    } catch (...) {
    }
    return 0;
}
