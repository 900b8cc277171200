// The setup files and the session-choice file of the demo car on the demo circuit. The first byte picks
// the reader: even, the rest is setup slot 1 (read whole, then its name); odd, the rest is the session
// file. A setup that loads is written back and read again.
#include "aiuto_fuzz.h"

#include <filesystem>

#include "CircuitoModello.h"
#include "GeneratoreCircuito.h"
#include "VeicoloModello.h"

namespace {

struct banco {
    circuito_modello* circuito = nullptr;
    veicolo_modello* veicolo = nullptr;
    banco()
    {
        fuzz::prepara_veicolo_demo("prova");
        std::filesystem::create_directories("veicoli/prova/setup");
        parametri_circuito p;
        p.ostacoli = false;
        scrivi_circuito(".", "demo", p);
        circuito = new circuito_modello("demo");
        veicolo = new veicolo_modello("prova", "", "", "", "");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    static banco b;
    fuzz::lettore_input l(dati, dimensione);
    const uint8_t scelta = l.byte();
    veicolo_modello* v = b.veicolo;
    try {
        if (scelta % 2 == 0) {
            fuzz::scrivi_file("veicoli/prova/setup/demo_1.setup", l.dati(), l.resto());
            char nome[lunghezza_nome_setup];
            try {
                v->leggi_nome_setup(b.circuito, 1, nome);
            } catch (...) {
            }
            v->carica_setup(b.circuito, 1);
            v->salva_setup(b.circuito, 2, nome);
            v->carica_setup(b.circuito, 2);
        } else {
            fuzz::scrivi_file("veicoli/prova/setup/demo.session", l.dati(), l.resto());
            int32_t q = -1, g = -1;
            v->carica_scelta_setup(b.circuito, q, g);
            v->salva_scelta_setup(b.circuito, q, g);
        }
    } catch (...) {
    }
    v->azzera();
    return 0;
}
