// The rubber file (circuiti/<c>/config/gommatura.config) beside a small fixture circuit: the input is the
// file. A circuit that loads lays rubber, is destroyed (writing the file back) and is loaded again.
#include "CircuitoModello.h"
#include "GeneratoreCircuito.h"
#include "aiuto_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    static const bool pronto = [] {
        parametri_circuito p;
        p.segmenti = 8;
        p.celle = 7;
        p.inizio_corsia_box = -1;
        p.ostacoli = false;
        return scrivi_circuito(".", "gomma", p);
    }();
    if (!pronto)
        return 0;
    fuzz::scrivi_file("circuiti/gomma/config/gommatura.config", dati, dimensione);
    for (int giro = 0; giro < 2; ++giro) {
        circuito_modello* c = nullptr;
        try {
            c = new circuito_modello("gomma");
            for (int i = 0; i < c->num_segmenti; ++i)
                c->deposita_gomma(static_cast<codice_posizione>(i), c->segmenti[i].traiettoria, 100.0f, 0.01f);
            c->costruisci_gommatura();
        } catch (...) {
        }
        rilascia(c);
    }
    return 0;
}
