// The race display's layout reader (.hud) on any text, with the demo layout's icons and a default font at
// hand (no GL context: icon and font textures are names of nothing).
#include "aiuto_fuzz.h"
#include "pannello_fuzz.h"

#include "Titolatrice.h"

#include <cstring>

namespace {

titolatrice& modello()
{
    static titolatrice* t = [] {
        fuzz::scrivi_bmp_piccola("veicoli/fz/gui/Titol_Font.bmp", 255);
        fuzz::scrivi_bmp_piccola("veicoli/fz/gui/Altro_Font.bmp", 255);
        for (const char* icona : {"ago.bmp", "barra.bmp", "luce_rossa.bmp", "luce_spenta.bmp", "luce_verde.bmp"})
            fuzz::scrivi_bmp_piccola((std::string("veicoli/fz/icone/") + icona).c_str(), 90);
        return new titolatrice();
    }();
    return *t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    titolatrice& t = modello();
    fuzz::scrivi_file("veicoli/fz/gui/titolatrice_fz.hud", dati, dimensione);
    t.scarica();
    try {
        t.carica("fz", "fz");
    } catch (...) {
    }
    size_t n = 0;
    for (int i = 0; i < titolatrice::numero_elementi; ++i)
        n += std::strlen(t.elementi[i].testo);
    return n > 100000000 ? 1 : 0;
}
