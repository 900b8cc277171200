// The vehicle's electronics: anti-lock brakes, traction control, engine maps and the kinetic-energy
// recovery unit. The driver aids act once per step in their update, after the body has moved, and
// stand aside (neutral factors) in AI-driving mode and in playback.
#pragma once

#include <cstdint>

#include "ComponenteDYX.h"
#include "MeccanicaFreniDYX.h"
#include "MeccanicaRuotaDYX.h"
#include "MeccanicaTrasmissioneDYX.h"

class corpo_rigido_dy;

// ---------------------------------------------------------------------------------------------
// ABS: a release factor for each linked brake from its wheel's slip.

class controllo_abs_dy : public componente_dinamico_dy {
public:
    int32_t indicatore;  // 1 active; while releasing, bit 8 of the time (blinks every 256 ms); 0 off
    regolazione_dy sblocco_inizio_ant, sblocco_totale_ant;  // front: slip where release starts, span to full release
    regolazione_dy sblocco_inizio_post, sblocco_totale_post;
    parametro_intero_dy ruote_anteriori;   // the first linked brakes that are front brakes
    parametro_intero_dy ruote_posteriori;  // checksum only
    elenco<freno_ruota_dy> freni;
    pompa_freno_dy* pompa;  // retained; may be null until linked
    int32_t attivo_;        // 1 at construction

    explicit controllo_abs_dy(const char* nome);
    ~controllo_abs_dy() override;

    void aggiungi_freno(freno_ruota_dy* f) { freni.aggiungi(f); }
    void imposta_pompa(pompa_freno_dy* p);
    // Off also puts the pump's balance back to the middle of its range.
    void attiva(bool acceso);
    bool attivo() const { return attivo_ == 1; }
    // Release factor for a wheel slip s with the start and span of its axle.
    static float fattore_rilascio(float slittamento, float inizio, float ampiezza);

    uint32_t calcola_checksum(uint32_t seme) override;
    void scrivi_setup(file& f) override;
    void leggi_setup(file& f) override;
    void aggiorna(int tempo) override;
};

// ---------------------------------------------------------------------------------------------
// Traction control: one engine throttle factor from the largest excess slip of the linked wheels.

class controllo_asr_dy : public componente_dinamico_dy {
public:
    int32_t indicatore;
    regolazione_dy inizio_lo, taglio_lo, inizio_hi, taglio_hi;  // slip where the cut starts, span to full cut
    regolazione_dy soglia;            // wheel-speed scale of the blend between low and high values
    parametro_intero_dy numero_ruote; // checksum only
    elenco<ruota_dy> ruote;
    motore_dy* motore;  // retained; may be null until linked
    int32_t attivo_;

    explicit controllo_asr_dy(const char* nome);
    ~controllo_asr_dy() override;

    void aggiungi_ruota(ruota_dy* r) { ruote.aggiungi(r); }
    void imposta_motore(motore_dy* m);
    void attiva(bool acceso) { attivo_ = acceso ? 1 : 0; }
    bool attivo() const { return attivo_ == 1; }

    uint32_t calcola_checksum(uint32_t seme) override;
    void scrivi_setup(file& f) override;
    void leggi_setup(file& f) override;
    void aggiorna(int tempo) override;
};

// ---------------------------------------------------------------------------------------------
// Engine map: up to 16 programs of per-gear throttle caps and engine-brake factors.

constexpr int MAX_PROGRAMMI_DY = 16;

class controllo_mappatura_dy : public componente_dinamico_dy {
public:
    int32_t programma;                    // selected program, 0 after reset
    parametro_intero_dy tipo;             // checksum only
    parametro_intero_dy numero_programmi; // 1..16
    parametro_intero_dy rapporti;         // first (valore) and end, exclusive (valore2), of the gears covered
    // By program and gear, for the file's programs only (at least one row); each car's own, as its setup
    // changes them.
    regolazione_dy (*mappa_gas)[MAX_MARCE_DY];
    regolazione_dy (*mappa_freno)[MAX_MARCE_DY];
    // Default throttle (valore) and engine brake (valore2) by gear, MAX_MARCE_DY entries; shared with every
    // map of the same file, read only.
    const tabella_parametri_dy* predefiniti;
    motore_dy* motore;          // retained; may be null until linked
    scatola_cambio_dy* cambio;  // retained; may be null

    explicit controllo_mappatura_dy(const char* nome);
    ~controllo_mappatura_dy() override;

    void imposta_motore(motore_dy* m);
    void imposta_cambio(scatola_cambio_dy* c);
    // A negative p is the last program; p at or past the count is program 0.
    void seleziona_programma(int p);
    // Programs held in mappa_gas and mappa_freno: NUMPROGRAMMI, at least one.
    int32_t programmi() const { return righe_; }

    uint32_t calcola_checksum(uint32_t seme) override;
    void scrivi_setup(file& f) override;
    void leggi_setup(file& f) override;
    void azzera() override;
    void aggiorna(int tempo) override;

private:
    int32_t righe_;  // programs held in the maps
};

// ---------------------------------------------------------------------------------------------
// Kinetic-energy recovery: stores energy while braking or coasting and gives it back as extra
// engine torque on request.

// VITAMEDIA(KWH): an adjustable range kept in doubles.
struct regolazione_doppia_dy {
    double valore = 0.0, minimo = 0.0, massimo = 0.0;
    int32_t passi = 0;
    const char* etichetta = "X";
    float scala = 1.0f;
};

class kers_dy : public componente_dinamico_dy {
public:
    float carica;  // stored energy as a share of MAXACCUMULO; 1 after reset
    parametro_intero_dy tipo;  // checksum only
    parametro_dy inerzia_kers;
    parametro_dy efficienza_carica, efficienza_potenza;
    parametro_dy max_carica;     // charging power, per step
    parametro_dy max_potenza;    // deploy power, per step
    parametro_dy max_accumulo;   // storable energy
    parametro_dy lag_polarita;   // share of the old level kept per step
    regolazione_dy inizio_carica, taglio_carica, inizio_potenza, taglio_potenza;  // speeds
    regolazione_dy max_coppia_carica, max_coppia_potenza;
    regolazione_doppia_dy vita_media;  // stored and checksummed
    float livello_obiettivo;  // positive to deploy, negative to recharge
    float livello;            // lagged level
    int32_t erogazione;       // deploy request
    motore_dy* motore;        // retained
    corpo_rigido_dy* corpo;   // retained: the body whose forward speed is read

    float carica_salvata;
    int32_t erogazione_salvata;
    int32_t tempo_precedente, tempo_ultimo;
    float carica_precedente, carica_obiettivo;

    // Reads "<models>/<nome>.quvm" (type KERS).
    kers_dy(const char* nome, motore_dy* motore, corpo_rigido_dy* corpo);
    ~kers_dy() override;

    void imposta_erogazione(bool richiesta) { erogazione = richiesta ? 1 : 0; }
    bool erogazione_richiesta() const { return erogazione != 0; }
    void imposta_livello_erogazione(float x);
    void imposta_livello_ricarica(float x);
    // The deploy or recharge of one step.
    void calcola_erogazione();

    uint32_t calcola_checksum(uint32_t seme) override;
    void scrivi_setup(file& f) override;
    void leggi_setup(file& f) override;
    void azzera() override;
    void aggiorna(int tempo) override;
    void registra_stato(registratore& r, uint32_t& parola, int32_t& bit) override;
    void inizia_riproduzione(registratore& r) override;
    void leggi_stato_registrato(registratore& r, uint32_t& parola, int32_t& bit, int tempo_chiave,
                                int tempo_attuale) override;
    void termina_riproduzione() override;
};
