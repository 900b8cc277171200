// One race event in progress: its drivers and their cars, the circuit, the world, the standings and the
// sessions copied from the event descriptor. The same object runs a local game, a hosted one and a client.
//
// A driver slot is an index into piloti; veicoli has the same index, and the world's bodies begin with the
// same cars in the same order, so a slot is also a vehicle index and a body index on every peer.
//
// Calling order: construct; occupa_posto; cambia_sessione(0, 0); passo every 2 ms step; cambia_sessione
// for each later session; release.
#pragma once
#include "CanaleEvento.h"
#include "Classifica.h"
#include "DescrittoreEvento.h"
#include "KQ_Elenchi.h"
#include "KQ_Oggetti.h"
#include "MondoQUVmodello.h"
#include "Pilota.h"

#include <cstdint>

class circuito_modello;
class piloti_scuderie;
class registratore_memoria;
class veicolo_modello;

// Drives the cars of computer drivers in place of their own driving: when the event has one, it is called
// every step for each computer driver that is free to drive, after the driver's own update and before the
// world step, and writes the car's throttle, brake and steering.
class guida_sostitutiva {
public:
    virtual ~guida_sostitutiva() = default;
    virtual void guida(int32_t posto, pilota* p, circuito_modello* circuito) = 0;
};

class evento : public oggetto {
public:
    int32_t sessione;                // index into the descriptor's sessions; 0 after construction
    descrittore_evento descrittore;  // copy; its sessions are the event's sessions
    elenco<veicolo_modello> veicoli; // one per slot, retained
    circuito_modello* circuito;      // retained
    mondoQUV_modello* mondo;         // owned
    elenco<pilota> piloti;           // one per slot, retained
    classifica classifica_sessione;  // the drivers taking part in the current session, in standings order
    guida_sostitutiva* guida_ia;     // may be null; not owned
    canale_evento* canale;           // the network device unless a test gives its own; not owned
    uint8_t destinatari[massimo_giocatori_evento + 1];  // by player id, of the last destinatari_stato

    // Builds the world from the circuit, the first drivers of the roster (as many as the circuit has car
    // places) and the circuit's obstacles. Any failure releases what was taken, logs "niente evento!" at
    // level 2 and throws that text.
    evento(registratore_memoria* memoria, circuito_modello* circuito, piloti_scuderie* roster,
           const descrittore_evento& descrittore);
    ~evento() override;

    // 0 when the slot may be taken: always on the host, in a local game and for a negative slot.
    int verifica_posto(int32_t posto, int32_t password);
    // The local player takes the slot (negative: none) and every slot gets its driver kind: computer
    // drivers fill the lowest other slots, free remote slots the rest. A codice_rifiuto, 0 when taken.
    int occupa_posto(int32_t posto, int32_t password);
    // Goes to a session at that world time (host and local game); 0, or 1 when a client gets no answer.
    int cambia_sessione(int32_t indice, tempo_mondo t);
    // Sets the session up on this copy; an index outside the descriptor's sessions is the fatal "errore!".
    void applica_sessione(int32_t indice, tempo_mondo t);
    // One 2 ms step of the event. Allocates nothing; a network failure throws "errore di rete".
    void passo();

    // Slot bookkeeping. A remote slot is free while its peer id is 0.
    bool assegna_posto(int32_t id, int32_t posto);
    void libera_posto(int32_t posto);
    bool posto_libero(int32_t posto) const;
    bool controlla_password(int32_t password, int32_t posto) const;

    // Marks in destinatari the players that receive the state of that vehicle: the drivers of the nearest
    // cars ahead and behind it, and always the host (entry 1).
    void destinatari_stato(int32_t veicolo);
    // Handles one received message of the event; a malformed one is logged and dropped.
    void gestisci_messaggio(int tipo, int mittente, registratore& r);
    // The vehicle and object states due at the world's time, sent at the end of a step.
    void invia_stati_periodici();

    int32_t numero_posti() const { return piloti.numero; }
    pilota* pilota_posto(int32_t posto) const { return piloti.voci[posto]; }

private:
    bool modo_autorevole() const;
    int32_t massimo_giocatori() const;
    int32_t attendi_ingresso(int32_t posto, int32_t password);
    void scrivi_dati_pilota(registratore& w, int32_t posto) const;
    void invia_dati_piloti(int destinazione);
    void rispondi_sessione(int destinazione);
    void rispondi_rifiuto(int destinazione, int codice);
    void gestisci_ingresso(int mittente, registratore& r);
    void gestisci_stato_veicolo(int mittente, registratore& r);
    void controlla_rete();
    void gestisci_messaggi();
    void invia_sessione();
    void invia_cambi_direzione();
    void invia_stato_gara();
    void rilascia_tutto();
};
