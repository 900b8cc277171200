// Program entry.
#include "KQ_Log.h"
#include "QUV3base.h"

#include <cfloat>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
// Data paths are relative to the program's own folder: the part of its path before the last separator.
void vai_alla_cartella_del_programma(const char* percorso)
{
    if (percorso == nullptr)
        return;
    std::string p(percorso);
    size_t separatore = p.find_last_of("/\\");
    if (separatore == std::string::npos)
        return;
    p.resize(separatore == 0 ? 1 : separatore);
    if (chdir(p.c_str()) != 0)
        LOG_QUV(1, "Impossibile cambiare cartella", 0);
}

void scrivi_banner()
{
    LOG_QUV(1, "\n\nQUV3 Engine (unbranded) lanciato - Piattaforma SDL\n", 0);
    LOG_QUV(1, " Versione: V1.20", 0);
    LOG_QUV(1, " Versione engine QUV3: V1.20", 0);
    LOG_QUV(1, " Versione DYX: V1.96", 0);
}

// Warns when the floating-point unit keeps subnormal numbers (flush-to-zero is not in force).
void controlla_subnormali()
{
    volatile float x = 1.1754944e-37f;
    for (int i = 0; i < 10; ++i) {
        x = x * 0.5f;
        float v = x;
        if (v != 0.0f && (v < FLT_MIN && v > -FLT_MIN))
            LOG_QUV(1, "ATTENZIONE: numeri subnormali attivi per questa piattaforma!", 0);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    vai_alla_cartella_del_programma(argc > 0 ? argv[0] : nullptr);
    scrivi_banner();
    controlla_subnormali();
    LOG_QUV(1, "\nCaricamento file config", 0);
    if (!opzioni_correnti.carica())
        LOG_QUV(1, "  config file non presente - valori di default", 0);
    return 0;
}
