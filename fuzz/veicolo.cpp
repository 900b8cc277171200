// The vehicle definition (veicolo.dyxm) and, through the assembly, every component kind it names: the
// input replaces the demo car's definition beside the demo car's component files. A vehicle that loads
// has its checksum taken, is reset, has its setup written and read back and takes a few steps in the air.
#include "aiuto_fuzz.h"

#include "QUV3base.h"
#include "VeicoloDYX.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::prepara_veicolo_demo("prova");
    fuzz::scrivi_file("veicoli/prova/modelli/veicolo.dyxm", dati, dimensione);
    flag_simulazione = 0;
    veicolo_dy* v = nullptr;
    try {
        v = new veicolo_dy("prova", "veicoli/%s/modelli/");
        v->calcola_checksum(0);
        v->azzera();
        {
            file f("setup.tmp", file_scrittura);
            v->scrivi_setup(f);
        }
        {
            file f("setup.tmp", file_lettura);
            v->leggi_setup(f);
        }
        v->applica_setup();
        const ambiente_dy aria = {{0.0f, 0.0f, 0.0f}, 20.0f, 1.0f};
        for (int t = 2; t <= 20; t += 2) {
            v->calcola_forze(nullptr, aria, t);
            v->integra(t);
        }
    } catch (...) {
    }
    rilascia(v);
    return 0;
}
