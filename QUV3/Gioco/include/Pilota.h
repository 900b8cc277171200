// The driver of one car in an event: the human at this computer (kind 1), a computer driver (kind 3) or a
// driver whose car another copy of the program moves (kind 4). It prepares its car for each session, feeds
// the human controls into the car every 2 ms, keeps the pit-box rules and carries its race record.
#pragma once
#include "KQ_Elenchi.h"
#include "KQ_Liste.h"
#include "KQ_Registratore.h"
#include "QUV3base.h"
#include "RecordGara.h"

#include <cstdint>

class circuito_modello;
class info_circuito_ia;
class veicolo_dy;
class veicolo_modello;

enum tipo_pilota : int32_t {
    pilota_locale = 1,   // the human at this computer
    pilota_ia = 3,       // a computer driver
    pilota_remoto = 4,   // moved by another copy of the program
};

// Bits of pilota::flag.
namespace flag_pilota {
constexpr uint32_t in_box = 0x1;          // the car stands in its pit box
constexpr uint32_t in_menu = 0x2;         // the local player is in the in-race menu
constexpr uint32_t sospeso = 0x4;
constexpr uint32_t attesa_griglia = 0x8;  // the car goes to its grid slot when the start procedure runs
// Bits 4-5 and 7-16 belong to the computer driver.
constexpr uint32_t sosta_richiesta = 0x10;
constexpr uint32_t in_corsia_box = 0x20;
constexpr uint32_t frenata = 0x80;
constexpr uint32_t sbandata = 0x100;
constexpr uint32_t frenata_tardiva = 0x200;
constexpr uint32_t attesa_traiettoria = 0x800;
constexpr uint32_t affiancato = 0x2000;
constexpr uint32_t errore = 0x4000;
constexpr uint32_t giro_non_valido = 0x8000;
constexpr uint32_t prudenza = 0x10000;
// Kept across a session start.
constexpr uint32_t conservati = 0xFFF00000u;
}  // namespace flag_pilota

// Bits of pilota::regole (the session's flags word of the event descriptor).
namespace regole_sessione {
constexpr uint32_t tipo = 0x3;  // 0 practice, 1 qualifying, 2 race
constexpr uint32_t prove = 0, qualifica = 1, gara = 2;
constexpr uint32_t rifornimento = 0x10000;
constexpr uint32_t cambio_gomme = 0x20000;
}  // namespace regole_sessione

// The four control targets and the outputs written into the car.
enum controllo_pilota { controllo_sterzo = 0, controllo_acceleratore = 1, controllo_freno = 2, controllo_frizione = 3 };

class pilota : public nodo {
public:
    record_gara gara;          // the race record: the standings and the network records write it
    float diagnostica[4];      // values of the race display's diagnostic readout
    int32_t tipo;              // tipo_pilota; 3 at construction
    int32_t numero;            // index in the roster; also the pit box
    int32_t codice;            // the roster line's hexadecimal value
    int32_t proprietario;      // id of the player who drives the car
    veicolo_modello* modello;  // retained
    info_circuito_ia* info_ia; // retained; null unless a computer driver
    float parametri[6];        // roster values: pace and spread in qualifying and otherwise, mistake, spare

    // Session record
    uint32_t regole;           // regole_sessione bits
    int32_t giri;              // laps of the session
    int32_t durata;            // ms
    float limite_velocita;     // pit-lane limit, m/step

    uint32_t flag;             // flag_pilota bits
    int32_t tempo_fermo;       // ms stopped outside the box
    int32_t tempo_box;         // ms stopped in the box

    // Computer driver's state
    int32_t conto_partenza;        // start countdown, ms
    int32_t tempo_sosta;           // planned stop in the box, ms
    float abilita;                 // pace factor of the session
    float spostamento;             // lateral shift of the target from the line, m
    float velocita_obiettivo;      // m/step; 0.4 means none
    float velocita_intermedia;
    float fattore_traffico;        // headway, -500 times a time in seconds
    float sbandata_filtrata;
    float giri_motore_filtrati;
    float carburante_inizio_giro;
    float usura_inizio_giro;
    int32_t giri_visti;
    int32_t giri_stint;
    int32_t giri_sessione;
    int32_t staccata_corrente;
    int32_t staccata_frenata;
    float velocita_controllo;

    // Human driver's controls
    int32_t tasto_marcia;      // binding (30-37) of the gear key held, 31 once released, -1 when none
    codice_tasto tasto_premuto; // key newly pressed this frame, 0 when none
    float uscite[6];           // steering -1..1 (right positive), throttle, brake, clutch, handbrake, aero boost
    float coppia_volante;      // filtered steering-wheel torque
    int32_t orologio;          // world ms of the interpolation, advanced 2 per step
    float obiettivi[4];        // controllo_pilota targets read from the device
    float pendenze[4];         // their slopes per ms
    int32_t tempo_obiettivi;   // world ms the targets belong to
    float forza_precedente;    // force-feedback history
    float pendenza_forza;      // per ms
    int32_t tempo_forza;       // world ms
    int32_t riservato[8];      // pads the record to 512 bytes

    static constexpr int uscita_sterzo = 0, uscita_acceleratore = 1, uscita_freno = 2, uscita_frizione = 3,
                         uscita_freno_mano = 4, uscita_spinta_aero = 5;

    // A computer driver without track knowledge. A null model is the fatal error of trattieni.
    pilota(int32_t numero, veicolo_modello* modello, int32_t codice, const float parametri[6]);
    ~pilota() override;

    // Sets the kind; a computer driver shares the track knowledge of the circuit and vehicle with the first
    // driver of piloti that holds it (piloti may be null), else builds it.
    void imposta_tipo(int32_t tipo, circuito_modello* circuito, elenco<pilota>* piloti);
    void imposta_in_menu(bool in_menu);
    void imposta_sospeso(bool sospeso);
    // The computer driver's pace factor for the current session.
    float calcola_abilita();
    // Places and prepares the car for a new session.
    void prepara_sessione(circuito_modello* circuito, uint32_t regole, int32_t giri, int32_t durata,
                          float limite_velocita);
    // Once per race frame for the local driver, before the steps: t_obiettivo is the world time the frame's
    // steps reach, t_corrente the world time now.
    void leggi_comandi_locali(int32_t t_obiettivo, int32_t t_corrente);
    // Every 2 ms step, for every driver.
    void passo(circuito_modello* circuito);
    // Once per race frame for the local driver, after the steps.
    void aggiorna_ritorno_forza(int32_t t);

    // Message 120: the lap-crossing record; message 114: the standings record.
    void scrivi_stato_locale(registratore& r) const;
    void leggi_stato_locale(registratore& r);
    void scrivi_stato_classifica(registratore& r) const;
    void leggi_stato_classifica(registratore& r);

    // The computer driver's step, and its part of the session preparation (after the car is in its box).
    void guida_ia(circuito_modello* circuito);
    void inizia_sessione_ia(circuito_modello* circuito);

    // u, the longitudinal velocity of the car in its own frame: negative forward, m/step.
    float velocita_longitudinale() const;

private:
    void guida_locale();
    void azzera_comandi();
    void azzera_stato_ia();
    void metti_in_box(circuito_modello* circuito);
    void metti_in_griglia(circuito_modello* circuito);
    void posa_a_terra(circuito_modello* circuito, const float punto[3], float angolo);
    void trattieni_ferma();
    void sosta_ferma(circuito_modello* circuito);
};

static_assert(sizeof(pilota) == 512, "the driver record is 512 bytes; riservato pads it");

// Every adjustment of every bodywork and wing element of the vehicle at that fraction of its range.
void imposta_regolazioni_aero(veicolo_dy* veicolo, float frazione);

// The last force-feedback level of the local driver, for the race display.
extern float ultima_forza;
