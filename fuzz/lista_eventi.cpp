// A vehicle's event list, which the event descriptor reads when the circuit has no event file.
#include "aiuto_fuzz.h"

#include "DescrittoreEvento.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::scrivi_file("veicoli/auto/config/eventi_gp.config", dati, dimensione);
    descrittore_evento d{};
    d.carica("gp", "pista");
    return 0;
}
