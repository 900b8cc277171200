// The game's vehicle: the dynamics vehicle with the texts its roster gives it, the in-car information
// pop-up, the ground plane under it, its setup and session files, the track effects it leaves every
// step, and its 3D presentation built on the first request.
//
// Files (beside the content; <v> the vehicle's folder, <c> the circuit's):
//   veicoli/<v>/setup/default.setup (slot 0), veicoli/<v>/setup/<c>_<n>.setup (slot n), searched first;
//   circuiti/<c>/setup/<v>_<n>.setup (also for slot 0), searched second:
//     QUVS / NOMESETUP <one word> / the vehicle's setup body (CHECKSUM line and component lines).
//   veicoli/<v>/setup/<c>.session: SETUPQUALIFICA <n> / SETUPGARA <n> (choices counted from 0).
#pragma once

#include <cstdint>

#include "VeicoloDYX.h"

class circuito_modello;
class veicolo3d;

// Kinds of the information pop-up.
enum tipo_info_veicolo : int32_t {
    info_nessuna = 0,
    info_controllo_trazione = 1,  // value 1 when now on
    info_bilanciamento_freni = 2, // value read live from the first brake pump
    info_kers = 3,                // value 1 when deployment now requested
    info_mappa_motore = 4,        // program number counted from 1
    info_abs = 5,                 // value 1 when now on
};

constexpr int lunghezza_testo_veicolo = 40;  // the four roster texts, at most 39 characters
constexpr int lunghezza_riga_info = 80;
constexpr int lunghezza_nome_setup = 80;

class veicolo_modello : public veicolo_dy {
public:
    char nome_modello_pilota[lunghezza_testo_veicolo];  // composition of the driver figure
    char suffisso_livrea[lunghezza_testo_veicolo];      // livery suffix of the chassis, cockpit and wings
    char nome_aggiuntivo[lunghezza_testo_veicolo];      // stored only
    char nome_esposto[lunghezza_testo_veicolo];         // the name the race display shows
    char righe_info[2][lunghezza_riga_info];            // free lines; "--" and "T > 0" at first
    int32_t info_tipo;      // tipo_info_veicolo; 0 none
    float info_valore;
    float info_valore2;
    int32_t info_inizio;    // world time the pop-up started, ms
    float piano_suolo[4];   // ground plane under the car: unit normal and offset; (0, 1, 0, 0) at first
    veicolo3d* presentazione;  // built by ottieni_veicolo3d; not retained (the presentation empties it)

    // Loads veicoli/<nome>/modelli/veicolo.dyxm; a failure of the vehicle throws through.
    veicolo_modello(const char* nome, const char* modello_pilota, const char* aggiuntivo, const char* livrea,
                    const char* esposto);
    ~veicolo_modello() override;

    // Clears the pop-up, then the vehicle's reset.
    void azzera() override;

    void imposta_info(int32_t tipo, int32_t inizio_ms, float valore, float valore2);
    // The pop-up's value: for kind 2 with a brake pump its live balance, else info_valore.
    float valore_info() const;
    // Line 0 or 1, cut for good at width characters when the width is 1 to 78; the caller may write into
    // it. Any other line gives an empty text.
    char* testo_info(int riga, int larghezza);

    // The presentation (built on the first call, whose reference is the caller's; later calls retain it).
    veicolo3d* ottieni_veicolo3d();

    // The step's track effects: ground plane, rubber, tyre marks, tyre smoke or dust, engine smoke.
    void emetti_effetti_pista(circuito_modello* circuito, int32_t tempo_ms);

    // The session file's two choices; both 0 when it does not exist; a number that cannot be read
    // leaves its output alone.
    void carica_scelta_setup(circuito_modello* circuito, int32_t& qualifica, int32_t& gara);
    void salva_scelta_setup(circuito_modello* circuito, int32_t qualifica, int32_t gara);
    // The name of setup slot n (at most 79 characters into nome), empty when the slot has no file.
    void leggi_nome_setup(circuito_modello* circuito, int n, char nome[lunghezza_nome_setup]);
    // Writes slot n into the vehicle's folder; blanks in the name become '_' so that it reads back as one word.
    void salva_setup(circuito_modello* circuito, int n, const char* nome);
    // Reads slot n into the vehicle; unchanged when the slot has no file. "File non QUVS" and the
    // vehicle's own setup errors are thrown.
    void carica_setup(circuito_modello* circuito, int n);
};
