// Tyre files (RUOTA): a thermo-mechanical tyre and wheel read on a body's frame, then its checksum,
// reset and setup round trip, and its compound choice.
#include "aiuto_fuzz.h"

#include "CorpoRigidoDYX.h"
#include "MeccanicaRuotaDYX.h"
#include "QUV3base.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    imposta_directory_modelli("modelli/");
    flag_simulazione = 0;
    fuzz::scrivi_file("modelli/prova.dyxm", dati, dimensione);
    corpo_rigido_dy* corpo = new corpo_rigido_dy("CORP");
    ruota_ttm_dy* r = nullptr;
    try {
        r = new ruota_ttm_dy("prova", corpo->cinematica, 0.7f, 0.3f, 1.2f);
        r->calcola_checksum(0);
        r->azzera();
        {
            file f("setup.tmp", file_scrittura);
            r->scrivi_setup(f);
        }
        file f("setup.tmp", file_lettura);
        r->leggi_setup(f);
        r->applica_setup();
        r->mescola_attuale();
    } catch (...) {
    }
    rilascia(r);
    rilascia(corpo);
    return 0;
}
