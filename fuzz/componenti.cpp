// Component files of the vehicle dynamics, one kind per input (the first byte picks it), each built
// as the vehicle builds it: linked to a demo tyre, suspension, tank, engine and body read from the demo
// vehicle's files. A component that loads then has its checksum taken, is reset, and has its setup
// written and read back.
#include "aiuto_fuzz.h"

#include "AerodinamicaDYX.h"
#include "ComponenteDYX.h"
#include "CorpoRigidoDYX.h"
#include "ElettronicaDYX.h"
#include "MeccanicaDYX.h"
#include "MeccanicaFreniDYX.h"
#include "MeccanicaRuotaDYX.h"
#include "MeccanicaSterzoDYX.h"
#include "MeccanicaTrasmissioneDYX.h"
#include "QUV3base.h"

#include <functional>

namespace {

// Base names, without extension, of the parts that veicolo_minimo loads from file. A part added to
// its constructor needs its name here too, or its file will not be in modelli/.
const char* const file_demo[] = {"pneumatico_ant", "sosp_ant_sx", "sosp_ant_dx", "serbatoio", "motore"};

// Runs during static initialisation, so the demo files are in place before the first input. Inputs
// are stored under the name prova and do not overwrite them.
const bool preparato = [] {
    for (const char* nome : file_demo)
        fuzz::copia_da_sorgenti(std::string("content/data/veicoli/gt86/modelli/") + nome + ".dyxm",
                                std::string("modelli/") + nome + ".dyxm");
    return true;
}();

// The parts a component links to, released in reverse order.
struct veicolo_minimo {
    const float cdm[3] = {0.0f, 0.0f, 0.0f};
    corpo_rigido_dy* corpo = nullptr;
    ruota_ttm_dy* ruota = nullptr;
    sospensione_dy* sinistra = nullptr;
    sospensione_dy* destra = nullptr;
    serbatoio_dy* serbatoio = nullptr;
    motore_dy* motore = nullptr;

    // The order follows the links: the wheel needs the body's cinematica, both suspensions need
    // the wheel, and the engine needs the wheel and the tank. Moving a line up would pass a null
    // pointer.
    veicolo_minimo()
    {
        corpo = new corpo_rigido_dy("CORP");
        ruota = new ruota_ttm_dy("pneumatico_ant", corpo->cinematica, 0.7f, 0.3f, 1.2f);
        sinistra = new sospensione_dy("sosp_ant_sx", ruota, 0.7f, 0.3f, 1.2f);
        destra = new sospensione_dy("sosp_ant_dx", ruota, -0.7f, 0.3f, 1.2f);
        serbatoio = new serbatoio_dy("serbatoio", cdm, 0.0f, 0.2f, -1.0f);
        motore = new motore_dy("motore", ruota, serbatoio, 0.0f, 0.3f, 1.5f, 0.0f, 1.0f);
    }
    // A part goes before whatever its constructor was given: the engine before the tank and wheel,
    // the wheel before the body.
    ~veicolo_minimo()
    {
        rilascia(motore);
        rilascia(serbatoio);
        rilascia(destra);
        rilascia(sinistra);
        rilascia(ruota);
        rilascia(corpo);
    }
};

// The extension is used only to write the input file; crea receives the bare name, so the two must
// agree on the file to open. The caller owns the component that crea returns.
struct tipo_componente {
    const char* estensione;
    std::function<componente_dy*(veicolo_minimo&, const char*)> crea;
};

// The position in this table is what the first input byte selects, modulo the number of entries.
// With 19 entries byte 31 gives 12, the kers_dy with its .quvm file. Adding or moving an entry
// changes which component a stored input reaches.
const tipo_componente tipi[] = {
    {".dyxm", [](veicolo_minimo& v, const char* n) { return new serbatoio_dy(n, v.cdm, 0, 0, 0); }},
    {".dyxm", [](veicolo_minimo& v, const char* n) { return new motore_dy(n, v.ruota, v.serbatoio, 0, 0, 0, 0, 1); }},
    {".dyxm", [](veicolo_minimo& v, const char* n) { return new accoppiamento_dy(n, v.ruota); }},
    {".dyxm", [](veicolo_minimo& v, const char* n) { return new scatola_cambio_dy(n, v.ruota); }},
    {".dyxm", [](veicolo_minimo& v, const char* n) { return new differenziale_dy(n, v.ruota, v.ruota); }},
    {".dyxm", [](veicolo_minimo& v, const char* n) { return new freno_ruota_dy(n, v.ruota, v.sinistra); }},
    {".dyxm", [](veicolo_minimo&, const char* n) { return new pompa_freno_dy(n); }},
    {".dyxm", [](veicolo_minimo&, const char* n) { return new freno_stazionamento_dy(n); }},
    {".dyxm", [](veicolo_minimo&, const char* n) { return new scatola_sterzo_dy(n); }},
    {".dyxm", [](veicolo_minimo&, const char* n) { return new controllo_abs_dy(n); }},
    {".dyxm", [](veicolo_minimo&, const char* n) { return new controllo_asr_dy(n); }},
    {".dyxm", [](veicolo_minimo&, const char* n) { return new controllo_mappatura_dy(n); }},
    {".quvm", [](veicolo_minimo& v, const char* n) { return new kers_dy(n, v.motore, v.corpo); }},
    {".dyxm", [](veicolo_minimo& v, const char* n) { return new sospensione_dy(n, v.ruota, 0.7f, 0.3f, 1.2f); }},
    {".dyxm", [](veicolo_minimo& v, const char* n) { return new barra_rollio_dy(n, v.sinistra, v.destra); }},
    {".quvm", [](veicolo_minimo& v, const char* n) { return new sospensione_centrale_dy(n, v.sinistra, v.destra); }},
    {".dyxm", [](veicolo_minimo& v, const char* n) { return new carenatura_dy(n, v.corpo->cinematica); }},
    {".dyxm", [](veicolo_minimo& v, const char* n) { return new alettone_dy(n, v.corpo->cinematica, 0, 0.5f, -2); }},
    // A bodywork element without an aerodynamic part: its shape list and bump lines, no header.
    {".dyxm",
     [](veicolo_minimo& v, const char* n) {
         // Here loading is a separate step after construction. If it throws, the caller has not
         // yet received the pointer, so the element must be released here; rethrowing then makes
         // the caller skip the checksum, reset and setup.
         auto* e = new elemento_collassabile_dy(n, v.corpo->cinematica, 0, 0, 0);
         try {
             file f(percorso_componente(n), file_lettura_binaria);
             e->carica(f);
         } catch (...) {
             rilascia(e);
             throw;
         }
         return static_cast<componente_dy*>(e);
     }},
};
constexpr int numero_tipi = sizeof tipi / sizeof tipi[0];

void prova_setup(componente_dy* c)
{
    {
        // The inner scope destroys the writer before the same file is opened for reading, so the
        // two never hold setup.tmp at once.
        file f("setup.tmp", file_scrittura);
        c->scrivi_setup(f);
    }
    file f("setup.tmp", file_lettura);
    c->leggi_setup(f);
    c->applica_setup();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    // Taking the selector byte first leaves dati() and resto() covering just the component file's
    // content.
    fuzz::lettore_input ingresso(dati, dimensione);
    const tipo_componente& tipo = tipi[ingresso.byte() % numero_tipi];
    // Must name the same directory as the path written below, since the component is asked for by
    // name alone.
    imposta_directory_modelli("modelli/");
    flag_simulazione = 0;
    fuzz::scrivi_file(std::string("modelli/prova") + tipo.estensione, ingresso.dati(), ingresso.resto());
    // Built outside the try block: an exception from a demo part is not swallowed like one caused
    // by the input.
    veicolo_minimo v;
    // Declared outside the try block so that a component which loads but throws in a later step is
    // still released below. It stays null when crea itself throws.
    componente_dy* c = nullptr;
    try {
        c = tipo.crea(v, "prova");
        c->calcola_checksum(0);
        c->azzera();
        prova_setup(c);
    } catch (...) {
    }
    // Must come before v goes out of scope at the return, because the component may be linked to
    // v's parts.
    rilascia(c);
    return 0;
}
