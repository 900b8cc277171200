// The panel's layout reader (.gui) on any text: widgets, pictures, transition, music and logo items.
#include "aiuto_fuzz.h"
#include "pannello_fuzz.h"

#include "GUI.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    gui& g = fuzz::pannello_prova();
    fuzz::scrivi_file("gui/prova.gui", dati, dimensione);
    try {
        g.carica_layout("prova.gui");
    } catch (...) {
    }
    // Every text the reader filled stays terminated within its field.
    size_t n = std::strlen(g.percorso_musica);
    for (int i = 0; i < gui::numero_widget; ++i)
        n += std::strlen(g.widget(i).testo) + std::strlen(g.widget(i).testo_laterale);
    return n > 1000000 ? 1 : 0;
}
