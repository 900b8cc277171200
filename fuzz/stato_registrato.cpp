// Body and component state read back from a recorder, as a remote vehicle's state arrives from a peer:
// the input is the stream of words (bit fields and floats, NaN and infinity included) of a body carrying
// the demo vehicle's tyre, suspension, engine, clutch, gearbox, differential, brake, tank and a
// collapsible element. Keys are read on the network recorder and the body is stepped between them.
// The first byte sets the key spacing and the steps between keys.
#include "aiuto_fuzz.h"

#include "ComponenteDYX.h"
#include "CorpoRigidoDYX.h"
#include "MeccanicaDYX.h"
#include "MeccanicaFreniDYX.h"
#include "MeccanicaRuotaDYX.h"
#include "MeccanicaTrasmissioneDYX.h"
#include "QUV3base.h"

#include <cstring>
#include <vector>

namespace {

const char* const file_demo[] = {"pneumatico_ant", "sosp_ant_sx", "serbatoio", "motore",
                                 "frizione",       "cambio",      "differenziale", "freno_ant"};

const char* const elemento_demo =
    "SAGOME 2\nSFERA 0.3\nCUBO -1 0 -2 1 1 2\nMODELLOATTRITO SEMPLICE\nKBUMP 100\nLBUMP 10\nSENSITIVITY 100\n"
    "AREABUMP 1\nMAXDEFORMAZ 0.1\nMAXVELDANN 30\nMAXVELDISTR 60\n";

const bool preparato = [] {
    for (const char* nome : file_demo)
        fuzz::copia_da_sorgenti(std::string("content/data/veicoli/gt86/modelli/") + nome + ".dyxm",
                                std::string("modelli/") + nome + ".dyxm");
    fuzz::scrivi_file("modelli/scocca.dyxm", elemento_demo);
    return true;
}();

// The network recorder over the input's words.
class registratore_ingresso : public registratore {
public:
    registratore_ingresso(const uint8_t* dati, size_t dimensione) : parole_((dimensione + 3) / 4, 0)
    {
        if (dimensione > 0)
            std::memcpy(parole_.data(), dati, dimensione);
        buffer_lettura = parole_.data();
        dimensione = static_cast<int32_t>(parole_.size());
        tipo = tipo_registratore_rete;
    }

private:
    std::vector<int32_t> parole_;
};

// A body with one of each part the recorded state covers; the body holds them.
corpo_rigido_dy* crea_corpo()
{
    const float cdm[3] = {0.0f, 0.0f, 0.0f};
    corpo_rigido_dy* corpo = new corpo_rigido_dy("CORP");
    auto* ruota = new ruota_ttm_dy("pneumatico_ant", corpo->cinematica, 0.7f, 0.3f, 1.2f);
    auto* sospensione = new sospensione_dy("sosp_ant_sx", ruota, 0.7f, 0.3f, 1.2f);
    auto* freno = new freno_ruota_dy("freno_ant", ruota, sospensione);
    auto* differenziale = new differenziale_dy("differenziale", ruota, ruota);
    auto* cambio = new scatola_cambio_dy("cambio", differenziale);
    auto* frizione = new accoppiamento_dy("frizione", cambio);
    auto* serbatoio = new serbatoio_dy("serbatoio", cdm, 0.0f, 0.2f, -1.0f);
    auto* motore = new motore_dy("motore", frizione, serbatoio, 0.0f, 0.3f, 1.5f, 0.0f, 1.0f);
    auto* scocca = new elemento_collassabile_dy("scocca", corpo->cinematica, 0.0f, 0.0f, 0.0f);
    {
        file f(percorso_componente("scocca"), file_lettura_binaria);
        scocca->carica(f);
    }
    componente_dy* parti[] = {ruota, sospensione, freno, differenziale, cambio, frizione, serbatoio, motore, scocca};
    for (componente_dy* c : parti) {
        corpo->aggiungi_componente(c);
        rilascia(c);
    }
    return corpo;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::lettore_input ingresso(dati, dimensione);
    const uint8_t scelta = ingresso.byte();
    const int passi = 1 + (scelta & 7);            // 2 ms steps between keys
    const int spaziatura = 2 * passi * (1 + (scelta >> 6));   // ms between keys: later keys may skip
    imposta_directory_modelli("modelli/");
    flag_simulazione = 0;
    corpo_rigido_dy* corpo = crea_corpo();
    registratore_ingresso r(ingresso.dati(), ingresso.resto());
    corpo->inizia_riproduzione(r);
    int tempo = 0;
    try {
        for (int chiave = 0; chiave < 64 && r.posizione < r.dimensione; ++chiave) {
            corpo->leggi_stato_registrato(r, tempo + spaziatura, tempo);
            for (int p = 0; p < passi; ++p) {
                tempo += 2;
                corpo->integra(tempo);
            }
        }
    } catch (...) {
        // The recorder's end: reading past its words is its fatal error.
    }
    corpo->termina_riproduzione();
    rilascia(corpo);
    return 0;
}
