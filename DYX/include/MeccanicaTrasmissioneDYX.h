// The powertrain: fuel tank, power unit and engine, clutch, gearbox and differential.
//
// The elements of a transmission chain talk to their neighbours only through the chain slots of
// componente_rotante_dy. Units are those of the whole dynamics: spin in rad/step, torque as a
// per-step impulse (kgm x 3.92e-5), energy as J x 4e-6, one step is 2 ms.
#pragma once

#include <cstdint>
#include <vector>

#include "ComponenteDYX.h"

// Conversion factors of the component files (replays and network checks depend on these exact values).
constexpr float SCALA_RPM = 0.00020933335f;  // rpm to rad/step (pi taken as 3.14)
constexpr float SCALA_KGM = 3.92e-5f;        // kgm (kgf) to per-step impulse
constexpr float SCALA_MJ = 4.0f;             // MJ to internal energy units

// ---------------------------------------------------------------------------------------------
// The fuel tank: a mass the engine draws from and the vehicle's mass refresh folds into the body.

class serbatoio_dy : public massa_aggiuntiva_dy {
public:
    regolazione_dy dimensioni;  // fuel load range (kg); its value is the refuelling limit
    float posizione[3];         // body frame, m
    float distanze_quadre[3];   // (dy^2 + dz^2), (dz^2 + dx^2), (dx^2 + dy^2) from the base centre of mass
    double massa_carburante;    // current fuel mass, kg
    double carburante_salvato;  // at the start of playback

    // Reads "<models>/<nome>.dyxm" (type SERBATOIO); cdm_base is the vehicle's base centre of mass.
    serbatoio_dy(const char* nome, const float cdm_base[3], float x, float y, float z);

    // Adds fuel; at or above the chosen load it stops there and reports full.
    bool rifornisci(float quantita);
    float carburante() const { return static_cast<float>(massa_carburante); }
    // Draws fuel; false when the tank ran dry (in AI-driving mode it never drops below 0.01). A tank
    // in playback keeps its recorded level and reports fuel.
    bool consuma(double quantita);

    void combina_baricentro(const float cdm_in[3], float cdm_out[3], float& massa_out, float massa_in) override;
    void aggiungi_inerzia(const float inerzia_in[3], float inerzia_out[3]) override;

    void azzera() override;
    void registra_stato(registratore& r, uint32_t& parola, int32_t& bit) override;
    void inizia_riproduzione(registratore& r) override;
    void leggi_stato_registrato(registratore& r, uint32_t& parola, int32_t& bit, int tempo_chiave,
                                int tempo_attuale) override;
    void termina_riproduzione() override;
};

// ---------------------------------------------------------------------------------------------
// The top of a transmission chain: runs the chain solve once per step and puts the reaction of its
// own spin changes on the body.

class unita_propulsiva_dy : public componente_rotante_dy {
public:
    float posizione[3];            // body frame, m
    float asse[3];                 // body-frame axis of the reaction torque
    float rotazione_precedente;    // spin before the last update
    float coppia_trattenuta;       // own torque passed on when this unit is itself driven
    int32_t pilotato;              // nonzero when another power unit drives this one
    componente_rotante_dy* condotto;  // retained; never null

    // A null driven element is fatal.
    unita_propulsiva_dy(const char* nome, componente_rotante_dy* condotto, float x, float y, float z, float ax,
                        float ay, float az);
    ~unita_propulsiva_dy() override;

    // The unit's own torque of this step (per-step impulse).
    virtual float calcola_coppia() = 0;

    void calcola_dinamica(float forza_out[3], float coppia_out[3]) override;
    void collega_motore(int flag) override;
    float rapporto_totale(float obiettivo) override;
    float risolvi_accoppiamento(float inerzia_sopra) override;
    void applica_coppia(float delta_velocita) override;
};

// The combustion engine: three curves over engine speed, lags, limiter, idle ramp, fuel and wear.
class motore_dy : public unita_propulsiva_dy {
public:
    float stato_gas;         // lagged throttle 0..1
    float carico;            // load indicator -1..1
    float stato_turbo;       // lags toward the boost curve
    int32_t tempo_guasto;    // update time the engine was first seen broken; 0 while it is not
    int32_t cursore;         // speed interval found last time
    int32_t numero_punti;    // NUMPUNTICOPPIA, at least 1
    std::vector<float> velocita_punti;  // rad/step, ascending
    std::vector<float> curve[3];        // throttle factor, engine-brake factor, boost target per point
    // Throttle cap 0..1 and engine-brake factor -1..0, left by the electronics. The engine's update puts
    // both back to 1 and -1; the aids, which update after it, each tighten what the others left.
    float fattore_gas;
    float fattore_freno_motore;

    parametro_dy minrotazione;   // idle speed
    parametro_dy maxrotazione;   // the spin is clamped to it
    parametro_dy limitatore;     // above it the gas is cut
    parametro_dy inerzia_motore;
    parametro_dy coppia_max;     // drive torque at curve value 1
    parametro_dy freno_motore;   // engine-brake torque at curve value 1
    parametro_dy sovralimentazione;  // boost torque at turbo state 1
    parametro_dy max_carico_tiro;
    parametro_dy max_carico_rilascio;
    parametro_dy gas_lag;        // share of the old gas state kept per step
    parametro_dy turbo_lag;      // share of the old turbo state kept per step
    parametro_dy consumo;        // fuel per unit of power and step
    parametro_dy vita_media;     // two values; the life is their mean

    float coppia_aggiuntiva;   // written by the energy-recovery unit
    float inerzia_aggiuntiva;
    float potenza;             // spin x positive torque of the last computation
    double usura;              // energy / life; broken at 1
    double vita;
    serbatoio_dy* serbatoio;   // retained

    float rotazione_salvata;   // playback: restored at its end
    float gas_salvato;
    float rotazione_registrata;
    float velocita_registrata;  // spin change per ms between the last two records
    int32_t tempo_registrato;

    // Reads "<models>/<nome>.dyxm" (type MOTORE 4.2); the reaction axis is (ax, 0, az).
    motore_dy(const char* nome, componente_rotante_dy* condotto, serbatoio_dy* serbatoio, float x, float y,
              float z, float ax, float az);
    ~motore_dy() override;

    void imposta_fattore_gas(float x);
    void imposta_fattore_freno_motore(float x);
    // Lower the throttle cap to x, or lessen the engine braking to x, when that is tighter.
    void limita_fattore_gas(float x);
    void limita_fattore_freno_motore(float x);
    // Both factors back to 1 and -1, at the start of the aids' turn in every update.
    void libera_fattori();
    void imposta_coppia_aggiuntiva(float x) { coppia_aggiuntiva = x; }
    void imposta_inerzia_aggiuntiva(float x) { inerzia_aggiuntiva = x; }

    // The three curves at spin w, moving the cursor.
    void valuta_curve(float w, float valori[3]);

    float calcola_coppia() override;
    uint32_t calcola_checksum(uint32_t seme) override;
    void azzera() override;
    void aggiorna(int tempo) override;
    void registra_stato(registratore& r, uint32_t& parola, int32_t& bit) override;
    void inizia_riproduzione(registratore& r) override;
    void leggi_stato_registrato(registratore& r, uint32_t& parola, int32_t& bit, int tempo_chiave,
                                int tempo_attuale) override;
    void termina_riproduzione() override;

private:
    void carica();
};

// ---------------------------------------------------------------------------------------------
// The clutch: a friction coupling whose capacity follows the pedal and an anti-stall opening. It
// splits the chain solve: the engine side and the side below exchange at most the capacity per step.

class accoppiamento_dy : public componente_rotante_dy {
public:
    parametro_intero_dy tipo;       // checksum only
    parametro_dy coppia_max;        // capacity at full engagement
    parametro_dy inerzia_propria;   // at least 0.001 is used
    parametro_dy stacco;            // pedal where disengagement starts (valore) and is complete (valore2)
    parametro_dy antistallo_soglie; // engine speed below which the clutch is open, above which it no longer limits
    parametro_dy vita_media;        // stored and checksummed
    float inerzia_sopra;            // engine side of the solve: the upstream inertia (at least 0.001) plus the clutch's own
    float variazione_trattenuta;    // solve result below, then the engine side's remaining change
    int32_t antistallo_attivo;      // 1 at construction
    componente_rotante_dy* condotto;  // retained

    accoppiamento_dy(const char* nome, componente_rotante_dy* condotto);
    ~accoppiamento_dy() override;

    void imposta_antistallo(int flag) { antistallo_attivo = flag != 0; }
    int antistallo() const { return antistallo_attivo; }
    // Engagement 0..1 at the given pedal and engine speed.
    float innesto(float pedale, float rotazione) const;

    uint32_t calcola_checksum(uint32_t seme) override;
    void azzera() override;
    void aggiorna(int tempo) override;
    void collega_motore(int flag) override;
    float rapporto_totale(float obiettivo) override;
    float risolvi_accoppiamento(float inerzia_sopra) override;
    void applica_coppia(float delta_velocita) override;
};

// ---------------------------------------------------------------------------------------------
// The gearbox: up to 16 ratios with a neutral index, manual and automatic shifting through neutral
// for a stated time, efficiency losses and per-gear wear.

constexpr int MAX_MARCE_DY = 16;
constexpr int CAMBIO_SENZA_FRIZIONE = 0x1;  // mode bit 0: manual without clutch
constexpr int CAMBIO_AUTOMATICO = 0x2;      // mode bit 1: automatic forward gears

class scatola_cambio_dy : public componente_rotante_dy {
public:
    regolazione_dy marce[MAX_MARCE_DY];  // ratio output / input; 0 reverse, FOLLE neutral, above forward
    parametro_intero_dy numero_marce;    // MARCE, 1..16
    parametro_intero_dy folle;           // FOLLE, 0..MARCE-1
    parametro_dy min_vel_tiro;
    parametro_dy max_vel_salita;
    parametro_dy max_vel_scalata;        // over-rev limit
    parametro_dy min_vel_scalata;
    parametro_dy inerzia_propria;
    parametro_dy efficienza;
    parametro_intero_dy ms_salita;
    parametro_intero_dy ms_scalata;
    parametro_dy molt_strappo;           // stored and checksummed
    parametro_dy vita_media;

    int32_t marcia_obiettivo;
    int32_t marcia_inserita;
    componente_rotante_dy* condotto;     // retained
    int32_t modo_;                       // CAMBIO_* bits; 1 at construction
    int32_t timer_cambiata;              // steps left in neutral
    float sincro_ingresso;               // synchronising input change of this step
    float sincro_uscita;                 // synchronising output change of this step
    float energia;                       // transmitted energy of this step
    float rapporto_inverso[MAX_MARCE_DY];  // 1 / ratio; 0 for a zero ratio (neutral)
    float rapporto_quadro[MAX_MARCE_DY];
    double usura[MAX_MARCE_DY];
    double vita[MAX_MARCE_DY];

    int32_t obiettivo_salvato, inserita_salvata, timer_salvato;
    float rotazione_salvata;

    scatola_cambio_dy(const char* nome, componente_rotante_dy* condotto);
    ~scatola_cambio_dy() override;

    // 'R', 'N', or the gear digit ('1' for the first forward gear).
    char lettera_marcia() const;
    void imposta_modo(int m) { modo_ = m; }
    int modo() const { return modo_; }
    // Spreads the forward gears from the first gear's minimum to x (clamped to the top gear's range).
    void imposta_rapporto_finale(float x);
    bool accoppiato() const;

    uint32_t calcola_checksum(uint32_t seme) override;
    void scrivi_setup(file& f) override;
    void leggi_setup(file& f) override;
    void applica_setup() override;
    void azzera() override;
    void aggiorna(int tempo) override;
    void registra_stato(registratore& r, uint32_t& parola, int32_t& bit) override;
    void inizia_riproduzione(registratore& r) override;
    void leggi_stato_registrato(registratore& r, uint32_t& parola, int32_t& bit, int tempo_chiave,
                                int tempo_attuale) override;
    void termina_riproduzione() override;
    void calcola_dinamica(float forza_out[3], float coppia_out[3]) override;
    void collega_motore(int flag) override;
    float rapporto_totale(float obiettivo) override;
    float risolvi_accoppiamento(float inerzia_sopra) override;
    void applica_coppia(float delta_velocita) override;

private:
    void carica();
    int32_t limita_marcia(int32_t g) const;
};

// ---------------------------------------------------------------------------------------------
// The differential: splits its input between two outputs with an axle ratio, a torque split,
// efficiency, a torque-sensing locking part and a preload.

constexpr int32_t BLOCCO_FUSIONE_VELOCITA = 0x10;  // TIPOBLOCCOREAZ: blend low and high values by speed
constexpr int32_t BLOCCO_REAZIONE = 3;             // bits 0-1: reaction-sensing
constexpr int32_t BLOCCO_BIAS = 1;                 // bits 0-1: torque-bias ratio
constexpr int32_t PRECARICO_SOMMATO = 0x1;         // TIPOBLOCCOSLIT: preload added to the locking limit
constexpr int32_t PRECARICO_PROGRESSIVO = 0x2;     // TIPOBLOCCOSLIT: preload grows with the speed difference

class differenziale_dy : public componente_rotante_dy {
public:
    parametro_intero_dy tipo_blocco_reazione;
    parametro_intero_dy tipo_blocco_slittamento;
    parametro_dy efficienza;
    parametro_dy efficienza_interna;  // stored and checksummed
    parametro_dy inerzia_propria;
    regolazione_dy rapporto_ponte;    // R: output speed / input speed
    regolazione_dy ripartizione;      // s: share of output 2
    regolazione_dy tiro_lo, rilascio_lo, tiro_hi, rilascio_hi;
    regolazione_dy soglia;
    regolazione_dy precarica;
    parametro_dy esponente;
    parametro_dy lag_slittamento;     // stored as exp(-LAGSLITT / 500)
    parametro_dy vita_media;          // stored and checksummed
    componente_rotante_dy* uscita1;   // retained
    componente_rotante_dy* uscita2;   // retained

    float inerzia_riflessa;           // I0 = INERZIA x R^2
    float j1_riflessa, j2_riflessa;   // J / k^2
    float k1, k2, k1_quadro, k2_quadro;
    float c1, c2;                     // per-output drive changes of this step
    float reazione_a, reazione_b;
    float differenza_soluzione;
    float coppia_ingresso;
    float differenza_filtrata;        // spin2 - spin1, filtered

    differenziale_dy(const char* nome, componente_rotante_dy* uscita1, componente_rotante_dy* uscita2);
    ~differenziale_dy() override;

    void aggiorna_inerzia();
    // Locking value on drive or release at the current input speed.
    float valore_blocco(bool tiro) const;
    // Largest torque the locking parts transfer between the outputs this step.
    float limite_blocco(float valore) const;

    uint32_t calcola_checksum(uint32_t seme) override;
    void scrivi_setup(file& f) override;
    void leggi_setup(file& f) override;
    void applica_setup() override;
    void azzera() override;
    void aggiorna(int tempo) override;
    void collega_motore(int flag) override;
    float rapporto_totale(float obiettivo) override;
    float risolvi_accoppiamento(float inerzia_sopra) override;
    void applica_coppia(float delta_velocita) override;

private:
    void carica();
    bool fonde_velocita() const { return (tipo_blocco_reazione.valore & BLOCCO_FUSIONE_VELOCITA) != 0; }
};
