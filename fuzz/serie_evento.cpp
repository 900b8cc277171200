// The current series and event (config/serie_evento.config), read from the file the program reads.
#include "aiuto_fuzz.h"

#include "QUV3base.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::scrivi_file("config/serie_evento.config", dati, dimensione);
    opzioni o;
    o.imposta_predefiniti();
    o.carica_serie_evento();
    return 0;
}
