// The learned file circuiti/<c>/config/ia_<v>.config of the demo car on a small generated circuit. A file
// that loads has its line scanned for braking points and is written back at the release.
#include "aiuto_fuzz.h"

#include "CircuitoModello.h"
#include "GeneratoreCircuito.h"
#include "InfoCircuitoIA.h"
#include "VeicoloModello.h"

namespace {

struct banco_ia {
    circuito_modello* circuito = nullptr;
    veicolo_modello* veicolo = nullptr;
    banco_ia()
    {
        fuzz::prepara_veicolo_demo("gt86");
        fuzz::copia_da_sorgenti("content/data/veicoli/gt86/config/ia.config", "veicoli/gt86/config/ia.config");
        parametri_circuito p;
        p.segmenti = 40;
        p.inizio_corsia_box = -1;
        p.ostacoli = false;
        scrivi_circuito(fuzz::cartella(), "prova", p);
        circuito = new circuito_modello("prova");
        veicolo = new veicolo_modello("gt86", "", "", "", "");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    static banco_ia banco;
    fuzz::scrivi_file("circuiti/prova/config/ia_gt86.config", dati, dimensione);
    info_circuito_ia* ia = new info_circuito_ia(banco.veicolo, banco.circuito);
    if (ia->completa())
        for (int i = 0; i < 100; ++i)
            ia->passo_ricerca(banco.circuito);
    else
        ia->livello = 2;  // a new search: nothing to write
    rilascia(ia);
    return 0;
}
