// The obstacle model file (circuiti/<c>/modelli/<name>.quvm): the input is the file of one obstacle. An
// obstacle that loads is reset, recorded into a replay memory, read back and stepped a few times in the air.
#include "aiuto_fuzz.h"

#include "OstacoloModello.h"
#include "RegistratoreMemoria.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::scrivi_file("circuiti/prova/modelli/ostacolo.quvm", dati, dimensione);
    imposta_directory_modelli("circuiti/prova/modelli/");
    ostacolo_modello* o = nullptr;
    try {
        o = new ostacolo_modello("ostacolo", "prova", 1.0f, 2.0f, 3.0f, 0.5f);
        o->calcola_checksum(0);
        o->azzera();
        registratore_memoria m(64, 1);
        m.azzera(2);
        o->registra_stato(m);
        o->inizia_riproduzione(m);
        o->leggi_stato_registrato(m, 100, 100);
        o->termina_riproduzione();
        const ambiente_dy aria = {{0.01f, 0.0f, 0.0f}, 30.0f, 1.0f};
        for (int t = 2; t <= 20; t += 2) {
            o->calcola_forze(nullptr, aria, t);
            o->integra(t);
        }
    } catch (...) {
    }
    rilascia(o);
    return 0;
}
