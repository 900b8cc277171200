// The event's messages between copies of the program, and the channel they travel through: the network
// device in the game, a scripted channel in tests and fuzzing.
//
// Every message is a type and up to 256 32-bit words. The host (mode 1) owns the slot table and race
// control; a client (mode 2) fetches the descriptor, asks for a slot, joins and follows the host's sessions;
// every peer sends the states of the cars it drives.
#pragma once
#include "KQ_Registratore.h"

#include <cstdint>

class descrittore_evento;

enum messaggio_evento : int {
    msg_sessione = 100,              // host -> clients: session index, world time
    msg_richiesta_evento = 101,      // client -> host: protocol version, 0
    msg_richiesta_posto = 102,       // client -> host: slot, vehicle check value, slot password
    msg_ingresso_evento = 103,       // client -> host: slot, vehicle, circuit and world check values, password
    msg_richiesta_sessione = 104,    // client -> host: nothing
    msg_descrittore_evento = 111,    // host -> client: status, the descriptor's network form
    msg_rifiuto = 112,               // host -> client: codice_rifiuto
    msg_posto_libero = 113,          // host -> client: nothing
    msg_dati_pilota = 114,           // host -> clients: peer id, slot, the standings record (11 words)
    msg_stato_gara = 120,            // client -> host: peer id, slot, the lap-crossing record (7 words)
    msg_stato_veicolo = 130,         // vehicle index, world time, the vehicle's recorded state
    msg_stato_oggetto = 131,         // body index, world time, the body's pose (7 words)
};

// Results of the descriptor, slot and join operations.
namespace codice_rifiuto {
constexpr int accettato = 0;
constexpr int nessuna_risposta = 1;
constexpr int altra_versione = 2;
constexpr int altro_evento = 5;
constexpr int veicolo_diverso = 6;
constexpr int circuito_diverso = 7;
constexpr int mondo_diverso = 8;
constexpr int posto_occupato = 10;  // also: no answer within 2000 ms
constexpr int password_errata = 11;
}  // namespace codice_rifiuto

constexpr int32_t versione_protocollo_evento = 1;
constexpr int32_t attesa_risposta_ms = 2000;       // every wait of the protocol
constexpr int32_t tentativi_descrittore = 3;
constexpr int32_t finestra_stati_ms = 1999;        // states count only this close to the world time
constexpr int32_t massimo_giocatori_evento = 64;   // the device's largest client count

// The calls of the network device that the event uses. One message is pending at a time.
class canale_evento {
public:
    virtual ~canale_evento() = default;
    virtual int modo() const = 0;
    virtual int id_proprio() const = 0;
    virtual bool aggiorna() = 0;
    virtual int tipo_ricevuto() const = 0;     // 0 when nothing is pending
    virtual int mittente_ricevuto() const = 0;
    // Opens the pending message's words for reading.
    virtual registratore& inizia_lettura() = 0;
    virtual void fine_lettura() = 0;
    virtual bool scarta_e_ricevi() = 0;
    virtual bool scarta_pendenti() = 0;
    // Starts a new message to send.
    virtual registratore& inizia_scrittura() = 0;
    virtual bool invia(int tipo, int destinazione, int modo_invio) = 0;
    virtual bool invia_copia(int tipo, int destinazione, int modo_invio) = 0;
    virtual void imposta_maschera(int id_giocatore, int mittente, bool attivo) = 0;
    virtual bool giocatore_presente(int id) const = 0;
    virtual const char* nome_giocatore(int id) const = 0;
    // Waits a moment inside a protocol wait, so that the loop does not spin.
    virtual void pausa() = 0;
};

// The network device as the event's channel.
canale_evento& canale_dispositivo();

// The client's descriptor request: a codice_rifiuto, 0 with the host's descriptor in d.
int richiedi_descrittore(canale_evento& c, descrittore_evento& d, const char* evento, const char* circuito);

// Words still to read in the message.
inline int32_t parole_rimaste(const registratore& r) { return r.dimensione - r.posizione; }
