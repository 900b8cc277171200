// The standings of the current session and race control: start lights, sector and lap timing,
// infractions and penalties, flags, the finishing rule, the order of the drivers and their positions.
//
// Per 2 ms step the event calls aggiorna_semaforo, (drivers and world), aggiorna_passaggi, direzione_gara
// (host and local game only), its sends, then ordina_posizioni. None of them allocates.
#pragma once
#include "KQ_Liste.h"
#include "MondoQUVmodello.h"
#include "Pilota.h"

#include <cstdint>

class circuito_modello;

// The drivers taking part, linked in standings order (first = leading); each is held by the list.
class classifica : public lista<pilota> {
public:
    uint32_t tipo_sessione;  // the session's type word (tipo_evento bits)
    int32_t giri;            // the session's laps
    int32_t durata;          // time limit, ms; in a race lowered to the winner's finishing time
    float limite_velocita;   // pit lane, metres per step

    classifica();
    ~classifica() override;

    // Clears the driver's race-control and timing fields (all but sector and wrong-way count) and appends
    // it. A driver already in a list, or the list itself, is the fatal error "classifica".
    void aggiungi_pilota(pilota* p);
    // Unlinks and releases the driver; nothing when it is in no list.
    void rimuovi_pilota(pilota* p);

    // A new session from scratch (the first on the host and in a local game, every one on a client).
    void inizia_sessione(circuito_modello* c, uint32_t tipo, int32_t giri, int32_t durata, float limite);
    // A later session on the host or in a local game: results carried from qualifying and race.
    void prosegui_sessione(circuito_modello* c, uint32_t tipo, int32_t giri, int32_t durata, float limite);

    // Start lights into the circuit's light byte, before the drivers move.
    void aggiorna_semaforo(circuito_modello* c, tempo_mondo t);
    // Sectors and laps of the drivers this copy drives, the timed flag checks, the local infractions.
    void aggiorna_passaggi(circuito_modello* c, tempo_mondo t);
    // Penalties, counted laps, best times, flags, order and positions (host and local game).
    void direzione_gara(circuito_modello* c, tempo_mondo t, const uint32_t regole[6]);
    // Clears the change marks and orders by position (a client gets the host's order this way).
    void ordina_posizioni();

private:
    void ordina();
    void assegna_posizioni();
};
