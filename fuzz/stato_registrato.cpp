// Body and component state read back from a recorder, as a remote vehicle's state arrives from a peer:
// the input is the stream of words (bit fields and floats, NaN and infinity included) of the demo car,
// every component kind of it included. Keys are read on the network recorder and the car is stepped
// between them. The first byte sets the key spacing and the steps between keys, or (bit 3) reads the
// words as the poses of an obstacle at rest instead.
#include "aiuto_fuzz.h"

#include "CorpoRigidoDYX.h"
#include "QUV3base.h"
#include "VeicoloDYX.h"

#include <cstring>
#include <vector>

namespace {

// The network recorder over the input's words.
class registratore_ingresso : public registratore {
public:
    registratore_ingresso(const uint8_t* dati, size_t dimensione) : parole_((dimensione + 3) / 4, 0)
    {
        if (dimensione > 0)
            std::memcpy(parole_.data(), dati, dimensione);
        buffer_lettura = parole_.data();
        this->dimensione = static_cast<int32_t>(parole_.size());
        tipo = tipo_registratore_rete;
        dettaglio = dettaglio_registratore_completo;
    }

private:
    std::vector<int32_t> parole_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::lettore_input ingresso(dati, dimensione);
    const uint8_t scelta = ingresso.byte();
    const int passi = 1 + (scelta & 7);            // 2 ms steps between keys
    const int spaziatura = 2 * passi * (1 + (scelta >> 6));   // ms between keys: later keys may skip
    flag_simulazione = 0;
    if (scelta & 8) {
        // Obstacle poses: seven words each, taken over by a body at rest that they move.
        corpo_rigido_dy* ostacolo = new corpo_rigido_dy("OSTA");
        ostacolo->flag |= CORPO_RILEVA_RIPOSO | CORPO_A_RIPOSO;
        registratore_ingresso r(ingresso.dati(), ingresso.resto());
        try {
            for (int tempo = 2; r.posizione < r.dimensione; tempo += 2) {
                ostacolo->leggi_stato(r);
                ostacolo->integra(tempo);
                ostacolo->flag |= CORPO_A_RIPOSO;
            }
        } catch (...) {
        }
        rilascia(ostacolo);
        return 0;
    }
    fuzz::prepara_veicolo_demo("gt86");
    veicolo_dy* veicolo = new veicolo_dy("gt86", "veicoli/%s/modelli/");
    registratore_ingresso r(ingresso.dati(), ingresso.resto());
    veicolo->inizia_riproduzione(r);
    int tempo = 0;
    try {
        for (int chiave = 0; chiave < 64 && r.posizione < r.dimensione; ++chiave) {
            veicolo->leggi_stato_registrato(r, tempo + spaziatura, tempo);
            for (int p = 0; p < passi; ++p) {
                tempo += 2;
                veicolo->integra(tempo);
            }
        }
    } catch (...) {
        // The recorder's end: reading past its words is its fatal error.
    }
    veicolo->termina_riproduzione();
    rilascia(veicolo);
    return 0;
}
