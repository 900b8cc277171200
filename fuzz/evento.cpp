// A circuit's event file, read by the event descriptor on the host or in a local game.
#include "aiuto_fuzz.h"

#include "DescrittoreEvento.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::scrivi_file("circuiti/pista/config/evento_gp.config", dati, dimensione);
    descrittore_evento d{};
    d.carica("gp", "pista");
    return 0;
}
