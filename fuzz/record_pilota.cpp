// The driver's two network records (messages 120 and 114), read from words as a peer sent them: the first
// byte chooses the record, the rest are big-endian words. Reading past the end is the recorder's fatal
// error, which throws.
#include "aiuto_fuzz.h"

#include "Pilota.h"
#include "VeicoloModello.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    static veicolo_modello* veicolo = [] {
        fuzz::prepara_veicolo_demo("gt86");
        return new veicolo_modello("gt86", "", "", "", "");
    }();
    static const float parametri[6] = {1, 1, 0, 0, 1, 0};
    fuzz::lettore_input in(dati, dimensione);
    const uint8_t scelta = in.byte();
    std::vector<int32_t> parole;
    while (in.resto() >= 4) {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = (w << 8) | in.byte();
        parole.push_back(static_cast<int32_t>(w));
    }
    pilota* p = new pilota(0, veicolo, 0, parametri);
    p->gara.stato = 0xFC000000u;
    registratore r;
    r.buffer_lettura = parole.data();
    r.dimensione = static_cast<int32_t>(parole.size());
    int32_t uscita[16] = {};
    r.buffer_scrittura = uscita;
    r.capacita = 16;
    try {
        if (scelta & 1)
            p->leggi_stato_classifica(r);
        else
            p->leggi_stato_locale(r);
        if ((p->gara.stato & 0xFC000000u) != 0xFC000000u)
            __builtin_trap();  // the local bits must survive any record
        p->scrivi_stato_locale(r);
        p->scrivi_stato_classifica(r);
    } catch (...) {
    }
    rilascia(p);
    return 0;
}
