// The component framework of the vehicle dynamics: the protocol through which a rigid body and a
// vehicle drive their parts, the component files with their adjustable parameters, and the
// dynamic component bases (dynamic, rotating, added mass, collapsible element).
#pragma once

#include <cstddef>
#include <cstdint>

#include "CinematicaDYX.h"
#include "ComandiDYX.h"
#include "ContattoDYX.h"
#include "KQ_Elenchi.h"
#include "KQ_File.h"
#include "KQ_Oggetti.h"
#include "KQ_Registratore.h"

class sagoma_dy;
class terreno_dy;

// ---------------------------------------------------------------------------------------------
// Failures of the loaders: a level-2 log line, then the message thrown as a constant text.

[[noreturn]] void errore_dy(const char* messaggio, const char* sorgente, int linea);
#define ERRORE_DY(messaggio) errore_dy((messaggio), __FILE__, __LINE__)

// ---------------------------------------------------------------------------------------------
// Component files.

// Prefix of every component path; ":modelli:" until a loader sets it.
extern char directory_modelli[128];

// Sets the models directory; a text of 128 characters or more is fatal (level 3), with the text
// itself as the message.
void imposta_directory_modelli(const char* directory);

// The path models directory + name + extension, in a static buffer valid until the next call.
// A path of more than 1023 characters is logged at level 2 and thrown (cut to 1023 characters)
// rather than silently opening another file.
const char* percorso_componente(const char* nome, const char* estensione = ".dyxm");

// Reads the five header tokens: "DYXM..." magic, label, the exact type word, label, a version at
// or above the minimum (compared as text). Logs nothing; the caller logs and throws its message.
bool controlla_intestazione_dyx(file& f, const char* tipo, const char* versione_minima);
// The same check where a refused header is a load failure with the caller's message, logged at
// the caller's line.
void richiedi_intestazione_dyx(file& f, const char* tipo, const char* versione_minima, const char* messaggio,
                               const char* sorgente, int linea);
#define RICHIEDI_INTESTAZIONE_DYX(f, tipo, versione_minima, messaggio) \
    richiedi_intestazione_dyx((f), (tipo), (versione_minima), (messaggio), __FILE__, __LINE__)

// The ".quvm" header: magic "QUVM...", label, type word, two tokens skipped. Logs at level 2 and
// throws "File non QUVM" or "file di tipo errato!".
void controlla_intestazione_quvm(file& f, const char* tipo);

// The tokenizer of the component files: the foundation's words (prossima_parola) with a one-token push-back.
// Its own rule: a token that is not a number is put back and the reading goes on.
// It keeps no buffer of its own (the push-back seeks the stream back), so any number of readers may
// be made on the same open file one after the other. Numbers are read in the C locale.
class lettore_dyx {
public:
    static constexpr int MAX_TOKEN = 256;

    explicit lettore_dyx(file& f);

    // Next token into the reader's buffer (longer tokens are cut, but consumed whole);
    // null at end of file.
    const char* token();
    // Puts the last token back: the next token() returns it again.
    void rimetti();
    // "%f": the next token as a float; a token that does not start with a number is put back and
    // false returned, leaving v unchanged.
    bool numero(float& v);
    // "%d": the same for an integer.
    bool intero(int32_t& v);
    bool fine_file();

    FILE* flusso() const { return flusso_; }

private:
    FILE* flusso_;
    long inizio_ultimo_;
    char buffer_[MAX_TOKEN];
};

// Adjustable parameter: one setup line; the setup screens show valore / scala.
struct regolazione_dy {
    float valore = 0.0f;   // internal units
    float minimo = 0.0f;   // first limit, internal units
    float massimo = 0.0f;  // second limit (may be below the first)
    int32_t passi = 0;     // steps offered by the setup screens
    const char* etichetta = "X";  // key word of setup files; a literal of the reader
    float scala = 1.0f;    // file value x scala = internal value
};

// Fixed float parameter; valore2 is filled only by the lines that carry two numbers.
struct parametro_dy {
    float valore = 0.0f;
    float valore2 = 0.0f;
    const char* etichetta = "X";
    float scala = 1.0f;
};

// Fixed integer parameter; valore2 only for the lines that carry two integers.
struct parametro_intero_dy {
    int32_t valore = 0;
    int32_t valore2 = 0;
    const char* etichetta = "X";
    int32_t scala = 1;
};

// Three floats with one label and one scale.
struct parametro_vettore_dy {
    float valore[3] = {0.0f, 0.0f, 0.0f};
    const char* etichetta = "X";
    float scala = 1.0f;
};

// Line readers. Each sets label and scale first, then reads its line; a number that fails to scan
// leaves the value it would have set unchanged.
// "%s %f %f %d": limits and steps; the value starts at the midpoint of the range.
void leggi_regolazione(lettore_dyx& l, regolazione_dy& r, const char* etichetta, float scala);
// "%s %f": value = number x scale.
void leggi_parametro(lettore_dyx& l, parametro_dy& p, const char* etichetta, float scala);
// "%s %f %f": value and second value, both x scale.
void leggi_parametro_doppio(lettore_dyx& l, parametro_dy& p, const char* etichetta, float scala);
// "%s %f": value = (number truncated towards zero) x scale.
void leggi_parametro_intero(lettore_dyx& l, parametro_intero_dy& p, const char* etichetta, int32_t scala);
// "%s %d %d": value and second value, x scale.
void leggi_parametro_intero_doppio(lettore_dyx& l, parametro_intero_dy& p, const char* etichetta, int32_t scala);
// "%s" then three "%f", each x scale.
void leggi_vettore(lettore_dyx& l, parametro_vettore_dy& p, const char* etichetta, float scala);

// The line readers note the first value they read that a vehicle cannot run with: a number that is not
// finite, or for the key of a physical quantity (mass, inertia, thermal capacity, stiffness, radius,
// area) one not above zero or above 1e12. controlla_valore is that check for a reader of its own;
// valore_rifiutato_dy gives the note ("Valore non finito per <key>", "Valore non positivo per <key>",
// "Valore fuori scala per <key>", a stable text) and clears it, null when there is none. The vehicle
// loader turns it into its load error.
void controlla_valore(const char* etichetta, float valore);
const char* valore_rifiutato_dy();

// Setup lines: "%s %f\n" with the label and value / scale ...
void scrivi_regolazione_setup(file& f, const regolazione_dy& r);
// ... read back as value = number x scale, clamped into the closed range of the two limits.
void leggi_regolazione_setup(lettore_dyx& l, regolazione_dy& r);

// Checksums add 32-bit patterns (floats as their IEEE bits) with wrap-around.
uint32_t somma_checksum(uint32_t somma, float valore);
uint32_t somma_checksum(uint32_t somma, int32_t valore);
// The two limits of a setup range, the first then the second.
uint32_t somma_intervallo(uint32_t somma, const regolazione_dy& r);

// A table of fixed parameters read from a component file and never written again (count 1 when made,
// every entry "X" x 1 until read). Components built from the same file share one: see condividi_parametri.
class tabella_parametri_dy : public oggetto {
public:
    parametro_dy* voci;
    int32_t numero;

    explicit tabella_parametri_dy(int32_t n);
    ~tabella_parametri_dy() override;

    // The same count and, entry by entry, the same numbers, labels and scales.
    bool uguale(const tabella_parametri_dy& altra) const;
};

// The table to keep for the file at percorso: the one another component of that file registered when
// its entries equal those of letta (letta is then released), letta itself otherwise (registered when
// the file has none yet). The caller owns one reference to the result.
tabella_parametri_dy* condividi_parametri(const char* percorso, tabella_parametri_dy* letta);


// ---------------------------------------------------------------------------------------------
// The component.

// State word bits of a component (the free bits belong to the kinds).
constexpr uint32_t COMPONENTE_GUASTO = 0x1;       // failed; with 0x2: destroyed
constexpr uint32_t COMPONENTE_DANNEGGIATO = 0x2;  // damaged
constexpr uint32_t COMPONENTE_DISTRUTTO = 0x3;
constexpr uint32_t COMPONENTE_CONTATTO = 0x1000;  // had a contact this step (collapsible element)
constexpr uint32_t RIPRODUZIONE_REPLAY = 0x100;   // playback from the replay memory
constexpr uint32_t RIPRODUZIONE_RETE = 0x200;     // playback from the network (remote vehicle)
constexpr uint32_t RIPRODUZIONE_DY = 0x300;
constexpr uint32_t COMPONENTE_GUIDA_IA = 0x10000; // holds the vehicle's AI-driving record

class componente_dy : public nodo {
public:
    uint32_t flag;         // state word: low 16 bits running state, high 16 configuration
    float forza[3];        // force of this step, own frame axes, applied at the frame origin
    float coppia[3];       // torque of this step, same axes
    uint32_t flag_salvati; // the state word when playback began
    cinematica_dy* cinematica;  // retained; null for a component with no place on the body
    elenco<sagoma_dy> sagome;   // collision shapes, one reference each

    explicit componente_dy(const char* nome);
    ~componente_dy() override;

    // Retains the new frame (null allowed) and releases the old one.
    void imposta_cinematica(cinematica_dy* nuova);
    // Appends and retains a shape; a null shape is fatal.
    void aggiungi_sagoma(sagoma_dy* s);

    bool distrutto() const { return (flag & COMPONENTE_DISTRUTTO) == COMPONENTE_DISTRUTTO; }
    bool in_riproduzione() const { return (flag & RIPRODUZIONE_DY) != 0; }

    virtual uint32_t calcola_checksum(uint32_t seme);
    virtual void scrivi_setup(file& f);
    virtual void leggi_setup(file& f);
    virtual void applica_setup();
    virtual void azzera();
    virtual void fornisci_parametri_contatto(contatto_dy& c);
    virtual void calcola_contatto(contatto_dy& c, float forza_out[3], float coppia_out[3]);
    virtual void calcola_forze(terreno_dy* terreno, const ambiente_dy& ambiente, float forza_out[3],
                               float coppia_out[3]);
    virtual void aggiorna(int tempo);
    virtual void registra_stato(registratore& r, uint32_t& parola, int32_t& bit);
    virtual void inizia_riproduzione(registratore& r);
    virtual void leggi_stato_registrato(registratore& r, uint32_t& parola, int32_t& bit, int tempo_chiave,
                                        int tempo_attuale);
    virtual void termina_riproduzione();

protected:
    void azzera_forze();
};

// True when the terrain handed to a force pass is missing.
inline bool terreno_assente(const terreno_dy* t) { return t == nullptr; }

// ---------------------------------------------------------------------------------------------
// Dynamic component bases.

// A component of the vehicle's per-step dynamics, with the vehicle's command block and AI record.
class componente_dinamico_dy : public componente_dy {
public:
    comandi_veicolo_dy* comandi;    // the vehicle's block; the shared all-zero block until linked
    dati_guida_ia_dy* dati_guida_ia; // null outside AI-driving mode

    explicit componente_dinamico_dy(const char* nome);

    void imposta_comandi(comandi_veicolo_dy* c) { comandi = c; }
    // A record sets COMPONENTE_GUIDA_IA, null clears it.
    void imposta_dati_guida_ia(dati_guida_ia_dy* d);

    // Pre-integration work of the step, into the body's force and torque accumulators.
    virtual void calcola_dinamica(float forza_out[3], float coppia_out[3]);
};

// An element of the transmission chain: engine, clutch, gearbox, differential, wheel.
class componente_rotante_dy : public componente_dinamico_dy {
public:
    float inerzia;            // moment of inertia seen at the input shaft; 1.0 at construction
    float velocita_rotazione; // spin of the input shaft, rad/step

    explicit componente_rotante_dy(const char* nome);

    // Passed down from a power unit with 1.
    virtual void collega_motore(int flag) = 0;
    // Overall speed ratio from this input to the wheels; a target above 0 makes gearboxes and
    // differentials rescale to reach it.
    virtual float rapporto_totale(float obiettivo);
    // Exchanges momentum with the rigidly joined inertia above; returns the caller's correction.
    virtual float risolvi_accoppiamento(float inerzia_sopra) = 0;
    // Passes a drive input (input speed change, rad/step) down the chain to the wheels.
    virtual void applica_coppia(float delta_velocita) = 0;
};

// A mass carried at a fixed place whose size changes while driving (the fuel tank).
class massa_aggiuntiva_dy : public componente_dinamico_dy {
public:
    explicit massa_aggiuntiva_dy(const char* nome) : componente_dinamico_dy(nome) {}

    // cdm_out = (own position x own mass + cdm_in x massa_in) / (massa_in + own mass);
    // massa_out = massa_in + own mass.
    virtual void combina_baricentro(const float cdm_in[3], float cdm_out[3], float& massa_out,
                                    float massa_in) = 0;
    // inerzia_out = inerzia_in + own mass x the per-axis squared distances (x, y, z only).
    virtual void aggiungi_inerzia(const float inerzia_in[3], float inerzia_out[3]) = 0;
};

// A damageable body part with collision shapes: bump stiffness and damping, friction, damage by
// impact speed, sinking into soft ground, scraping and an impact snapshot.
class elemento_collassabile_dy : public componente_dinamico_dy {
public:
    parametro_dy attrito;         // friction coefficient; 0.8 after the loader
    float termini_attrito[3];     // 0, 0, 0.2 after the loader (checksum only)
    parametro_dy kbump;           // normal load per metre of penetration
    parametro_dy lbump;           // normal load per m/step of approach speed
    parametro_dy sensibilita;     // friction saturation load
    parametro_dy areabump;        // contact area term
    parametro_dy maxdeformaz;     // stored and checksummed only
    parametro_dy maxveldann;      // approach speed above which the element is damaged
    parametro_dy maxveldistr;     // approach speed above which it is destroyed
    float quaternione[4];         // orientation w, x, y, z written into the frame every update
    uint32_t flag_ultimo_contatto;
    float raschiamento;           // largest depth x sliding speed of the step, decays 0.95
    float picco_avvicinamento;    // largest approach speed seen, decays 0.95
    int32_t tempo_impatto;        // 0 right after a damaging impact
    float posizione_impatto[3];   // world position of the frame origin at the impact update
    float velocita_impatto[3];    // frame origin velocity then, own axes
    float punto_impatto[3];       // contact point of the damaging contact
    float normale_impatto[3];     // its normal; (0, 1, 0) after reset
    float affondamento;           // sinking into soft ground, m; decays 0.95

    // A new frame at (x, y, z) on the parent frame, attached to the element.
    elemento_collassabile_dy(const char* nome, cinematica_dy* genitore, float x, float y, float z);

    // Reads the shape list, the friction line and the seven bump lines.
    virtual void carica(file& f);

    uint32_t calcola_checksum(uint32_t seme) override;
    void azzera() override;
    void fornisci_parametri_contatto(contatto_dy& c) override;
    void calcola_contatto(contatto_dy& c, float forza_out[3], float coppia_out[3]) override;
    void aggiorna(int tempo) override;
    void registra_stato(registratore& r, uint32_t& parola, int32_t& bit) override;
    void inizia_riproduzione(registratore& r) override;
    void leggi_stato_registrato(registratore& r, uint32_t& parola, int32_t& bit, int tempo_chiave,
                                int tempo_attuale) override;

private:
    void scrivi_quaternione_in_cinematica();
    // Contact and impact state as at reset, orientation the identity (the frame is not written).
    void azzera_stato_impatto();
};
