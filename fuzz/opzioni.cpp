// The options file (config/opzioni.config): read from defaults, then written back as the options
// screen does, so every value read also goes through the writer.
#include "aiuto_fuzz.h"

#include "QUV3base.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    opzioni o;
    o.imposta_predefiniti();
    std::FILE* f = fuzz::flusso_memoria(dati, dimensione);
    o.leggi_opzioni(f);
    std::fclose(f);
    std::FILE* uscita = std::fopen("/dev/null", "w");
    o.scrivi_opzioni(uscita);
    std::fclose(uscita);
    return 0;
}
