// A series roster, loaded against the demo car.
#include "aiuto_fuzz.h"

#include "KQ_Oggetti.h"
#include "Serie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::prepara_veicolo_demo("gt86");
    fuzz::scrivi_file("veicoli/gt86/config/roster_prova.config", dati, dimensione);
    try {
        rilascia(carica_serie("prova"));
    } catch (...) {
    }
    return 0;
}
