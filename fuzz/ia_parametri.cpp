// The driver parameter file veicoli/<v>/config/ia.config, read by the track knowledge of the demo car on a
// small generated circuit; a read that gets through starts the line search and takes a few of its steps.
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
    fuzz::rimuovi("circuiti/prova/config");
    fuzz::scrivi_file("veicoli/gt86/config/ia.config", dati, dimensione);
    info_circuito_ia* ia = new info_circuito_ia(banco.veicolo, banco.circuito);
    for (int i = 0; i < 400; ++i)
        ia->passo_ricerca(banco.circuito);
    ia->livello = 2;  // nothing to write
    rilascia(ia);
    return 0;
}
