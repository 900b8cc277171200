// The braking system: wheel brakes with heat, fade and wear, the brake pump with its balance and
// the handbrake.
#pragma once

#include <cstdint>

#include "ComponenteDYX.h"
#include "MeccanicaRuotaDYX.h"

class sospensione_dy;

// One of the eleven interpolated records of a wheel brake: the file gives the values at the two ends
// of the disc-size or pad-compound range.
struct parametro_interpolato_dy {
    float valore = 0.0f;
    float base = 0.0f;   // value at the start of the range
    float delta = 0.0f;  // value at the end minus base
    const char* etichetta = "X";
    float scala = 1.0f;

    void interpola(float a) { valore = base + delta * a; }
};

// ---------------------------------------------------------------------------------------------
// The brake of one wheel.

class freno_ruota_dy : public componente_dinamico_dy {
public:
    float fattore_abs;  // 0..1, set by the ABS; 1 after reset
    parametro_intero_dy tipo;  // checksum only
    regolazione_dy dimensioni;       // disc size
    regolazione_dy pastiglie;        // pad compound
    regolazione_dy ventilazione;     // cooling air speed per unit of wheel spin
    parametro_interpolato_dy massa, inerzia_disco, raggio, area_raffreddamento, capacita_termica;  // follow the size
    parametro_interpolato_dy attrito, temperatura_ottima, semi_ampiezza, area_pompante, vita_minima,
        vita_massima;  // follow the pads
    float fattore_pressione;   // torque per unit pressure: piston area x friction x radius
    float fattore_manuale;     // torque per unit handbrake force: friction x radius
    double usura;              // energy / life; worn out at 1
    double vita;
    float temperatura;         // disc, degrees Celsius
    float calore;              // heat of this step, internal energy units
    ruota_dy* ruota;           // retained
    sospensione_dy* supporto;  // retained; may be null
    float temperatura_salvata;

    // Reads "<models>/<nome>.dyxm" (type FRENORUOTA) and takes the wheel's frame.
    freno_ruota_dy(const char* nome, ruota_dy* ruota, sospensione_dy* supporto);
    ~freno_ruota_dy() override;

    void imposta_fattore_abs(float x);
    // Friction factor of the pads at the current disc temperature, 1 at the optimum.
    float fattore_temperatura() const;
    // The braking step with pump pressure p and handbrake force h.
    void frena(float pressione, float forza_manuale);

    uint32_t calcola_checksum(uint32_t seme) override;
    void scrivi_setup(file& f) override;
    void leggi_setup(file& f) override;
    void applica_setup() override;
    void azzera() override;
    void calcola_forze(terreno_dy* terreno, const ambiente_dy& ambiente, float forza_out[3],
                       float coppia_out[3]) override;
    void aggiorna(int tempo) override;
    void inizia_riproduzione(registratore& r) override;
    void termina_riproduzione() override;
};

// ---------------------------------------------------------------------------------------------
// The brake pump: the pedal becomes the front and rear circuit pressures.

class pompa_freno_dy : public componente_dinamico_dy {
public:
    parametro_intero_dy tipo;            // checksum only
    parametro_intero_dy modifica_in_corsa;  // nonzero: the balance may change while driving
    regolazione_dy frenata_max;          // maximum braking force
    regolazione_dy ripartizione;         // share of the force that goes to the rear circuit
    parametro_dy area_anteriore, area_posteriore;  // cylinder areas
    parametro_intero_dy ruote_anteriori; // the first linked brakes that are front brakes
    parametro_intero_dy ruote_posteriori;  // checksum only
    elenco<freno_ruota_dy> freni;
    float pedale_salvato;

    explicit pompa_freno_dy(const char* nome);

    void aggiungi_freno(freno_ruota_dy* f) { freni.aggiungi(f); }
    float pressione_anteriore(float pedale) const;
    float pressione_posteriore(float pedale) const;

    uint32_t calcola_checksum(uint32_t seme) override;
    void scrivi_setup(file& f) override;
    void leggi_setup(file& f) override;
    void azzera() override;
    void calcola_dinamica(float forza_out[3], float coppia_out[3]) override;
    void aggiorna(int tempo) override;
    void registra_stato(registratore& r, uint32_t& parola, int32_t& bit) override;
    void inizia_riproduzione(registratore& r) override;
    void leggi_stato_registrato(registratore& r, uint32_t& parola, int32_t& bit, int tempo_chiave,
                                int tempo_attuale) override;
    void termina_riproduzione() override;
};

// ---------------------------------------------------------------------------------------------
// The handbrake.

class freno_stazionamento_dy : public componente_dinamico_dy {
public:
    parametro_intero_dy tipo;      // checksum only
    regolazione_dy frenata_max;
    parametro_dy area_totale;      // checksum only
    parametro_intero_dy numero_ruote;  // checksum only
    elenco<freno_ruota_dy> freni;

    explicit freno_stazionamento_dy(const char* nome);

    void aggiungi_freno(freno_ruota_dy* f) { freni.aggiungi(f); }

    uint32_t calcola_checksum(uint32_t seme) override;
    void scrivi_setup(file& f) override;
    void leggi_setup(file& f) override;
    void azzera() override;
    void calcola_dinamica(float forza_out[3], float coppia_out[3]) override;
};
