// The simulated vehicle: a rigid body that carries every component of the car, assembled from
// veicoli/<name>/modelli/veicolo.dyxm and the component files it names, stepped under the driver's
// commands, with its setups, damage summary and the help it gives the computer driver.
#pragma once

#include <cstdint>

#include "AerodinamicaDYX.h"
#include "ComandiDYX.h"
#include "ComponenteDYX.h"
#include "CorpoRigidoDYX.h"
#include "ElettronicaDYX.h"
#include "KQ_Elenchi.h"
#include "KQ_File.h"
#include "MeccanicaDYX.h"
#include "MeccanicaFreniDYX.h"
#include "MeccanicaRuotaDYX.h"
#include "MeccanicaSterzoDYX.h"
#include "MeccanicaTrasmissioneDYX.h"

class veicolo_dy;

// The dynamics version a vehicle file may ask for at most.
constexpr const char* VERSIONE_DYX = "1.96";

// Bits of the damage summary: the low bit of each pair is "failed", the high bit "damaged".
constexpr uint32_t DANNI_RUOTE = 0x1;
constexpr uint32_t DANNI_CAMBIO = 0x10;
constexpr uint32_t DANNI_MOTORE = 0x10000;
constexpr uint32_t DANNI_CARROZZERIA = 0x40000;
constexpr uint32_t DANNI_ALETTONI = 0x100000;

// Four floats with one label and one scale (the base inertia line).
struct parametro_vettore4_dy {
    float valore[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const char* etichetta = "X";
    float scala = 1.0f;
};

// Builds a component of a section word the loader does not know; returns null to leave the word to
// the loader. A returned component carries its update priority in its nodo priority.
class creatore_componenti_custom_dy {
public:
    virtual ~creatore_componenti_custom_dy() = default;
    virtual componente_dinamico_dy* crea(const char* parola, file& f, veicolo_dy* veicolo) { return nullptr; }
};

class veicolo_dy : public corpo_rigido_dy {
public:
    parametro_dy massa_a_vuoto;              // MASSAAVUOTO
    parametro_vettore_dy baricentro_base;    // POSBASECDM, body axes, m
    parametro_vettore4_dy inerzia_base;      // R2INERZIABASE x the empty mass: Ix, Iy, Iz, Iyz
    parametro_dy rigidezza_torsionale;       // RIGTORS
    parametro_vettore_dy posizione_pilota;   // POSPILOTA, body axes, m

    elenco<componente_dinamico_dy> componenti_ordinati;  // by update priority, highest first

    // Typed lists; section index lines count in these, in the order of addition.
    elenco<componente_rotante_dy> elementi_rotanti;
    elenco<elemento_aerodinamico_dy> elementi_aerodinamici;
    elenco<ruota_dy> ruote;
    elenco<differenziale_dy> differenziali;
    elenco<scatola_cambio_dy> cambi;
    elenco<accoppiamento_dy> accoppiamenti;
    elenco<scatola_sterzo_dy> sterzi;
    elenco<freno_ruota_dy> freni;
    elenco<pompa_freno_dy> pompe_freno;
    elenco<freno_stazionamento_dy> freni_stazionamento;
    elenco<sospensione_dy> sospensioni;
    elenco<barra_rollio_dy> barre_rollio;
    elenco<sospensione_centrale_dy> sospensioni_centrali;
    elenco<motore_dy> motori;
    elenco<kers_dy> kers;
    elenco<carenatura_dy> carenature;
    elenco<alettone_dy> alettoni;
    elenco<cerniera_dy> cerniere;
    elenco<controllo_abs_dy> controlli_abs;
    elenco<controllo_asr_dy> controlli_asr;
    elenco<controllo_mappatura_dy> mappature;
    elenco<massa_aggiuntiva_dy> masse_aggiuntive;
    elenco<serbatoio_dy> serbatoi;

    comandi_veicolo_dy comandi;
    dati_guida_ia_dy dati_guida_ia;  // words 0 and 1: smallest and largest wheel z
    uint32_t riepilogo_danni;

    // Builds and loads the vehicle; formato_directory is a printf format taking the name, for example
    // "veicoli/%s/modelli/". Any failure throws "ERRORE FATALE: impossibile caricare veicolo".
    veicolo_dy(const char* nome, const char* formato_directory);
    ~veicolo_dy() override;

    // Files c by its priority p: before every component of equal or lower priority. Retains it.
    void aggiungi_componente_dinamico(componente_dinamico_dy* c, int p);
    // Mass, centre of mass and inertia from the base values and the additional masses.
    void aggiorna_masse();
    static void imposta_creatore_componenti(creatore_componenti_custom_dy* creatore);

    void applica_setup() override;
    void azzera() override;
    void calcola_forze(terreno_dy* terreno, const ambiente_dy& ambiente, int tempo) override;
    void integra(int tempo) override;
    void scrivi_setup(file& f) override;
    void leggi_setup(file& f) override;
    float calcola_scia(const ambiente_dy& ambiente, float scia[3]) override;

    // Computer-driver mode on or off; repeating the current mode does nothing.
    void imposta_guida_ia(bool attiva);
    // New tyres on wheel i, or on every wheel when i < 0.
    void cambia_gomme(int i);
    void limita_usura_gomme(float x);
    void azzera_degrado_gomme();
    // Grip factor of the downforce at a speed (m/step), for the computer driver.
    float calcola_fattore_carico_aero(float velocita);
    // Downforce of the fairings and wings at a speed (positive down).
    float calcola_carico_aero(float velocita);

    ruota_dy* ruota(int i);
    differenziale_dy* differenziale(int i);
    scatola_cambio_dy* cambio(int i);
    scatola_sterzo_dy* sterzo(int i);
    freno_ruota_dy* freno(int i);
    sospensione_dy* sospensione(int i);
    sospensione_centrale_dy* sospensione_centrale(int i);
    motore_dy* motore(int i);
    kers_dy* unita_kers(int i);
    carenatura_dy* carenatura(int i);
    alettone_dy* alettone(int i);
    controllo_abs_dy* abs(int i);
    controllo_asr_dy* asr(int i);
    controllo_mappatura_dy* mappatura(int i);
    serbatoio_dy* serbatoio(int i);

private:
    void carica(const char* formato_directory);
    void leggi_base(lettore_dyx& l);
    void leggi_sezione(const char* parola, lettore_dyx& l);
    void passo_guida_ia();
    void svuota_elenchi();
    void aggiorna_riepilogo_danni();
};
