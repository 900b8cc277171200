// The panel's dialog reader (.req) on any text, over a loaded layout.
#include "aiuto_fuzz.h"
#include "pannello_fuzz.h"

#include "GUI.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    gui& g = fuzz::pannello_prova();
    fuzz::scrivi_file("gui/prova.req", dati, dimensione);
    try {
        g.carica_richiesta("prova.req");
        g.mostra_richiesta();
        g.chiudi_richiesta();
    } catch (...) {
    }
    size_t n = 0;
    for (int i = gui::primo_widget_richiesta; i < gui::numero_widget; ++i)
        n += std::strlen(g.widget(i).testo);
    return n > 1000000 ? 1 : 0;
}
