// KPN: the network library through which copies of the program race each other.
//
// A host creates a server: a thread that listens on one TCP port and one UDP port of the same number,
// admits players whose hello carries the right password, numbers them (1..128; the host's own client,
// the first to connect, is always 1), announces joins and leaves and relays application packets:
// reliable ones over the TCP connections, unreliable ones as UDP datagrams, optionally filtered per
// receiver by 128-bit receive masks. The host's own game joins through a client on 127.0.0.1; a joining
// copy creates only a client. All client operations run on the caller's thread.
#pragma once
#include "KPN_Errori.h"
#include "KPN_Pacchetto.h"

#include <cstdint>

struct connessione_kpn;

constexpr int kpn_massimo_giocatori = 128;

struct giocatore_kpn {
    char nome[kpn_lunghezza_nome];   // NUL-terminated within 31
    uint32_t valore;                 // user value, always 0
    uint16_t id;
    int16_t stato;                   // 0 waiting for its hello, 1 joined, -1 leaving
    uint32_t maschera[4];            // bit s set: receives filtered packets whose sender is s (mod 128)
};

struct tabella_giocatori_kpn {
    giocatore_kpn giocatori[kpn_massimo_giocatori];
    int numero;
};

// Starts a server on the port for at most massimo players (128 at most). With a player name the host's
// own client is created too and connects to 127.0.0.1 from porta_locale. 0 or an error.
errore_kpn kpn_crea_server(int porta, int massimo, const char* nome_server, const char* password, int porta_locale,
                           const char* nome_giocatore, int dimensione_pacchetto, connessione_kpn** risultato);
// Connects a client to a server (host name or dotted IPv4 address) from porta_locale; a local port of 0
// or less takes any free port, the same for TCP and UDP. Waits up to 5 s for the welcome. 0 or an error.
errore_kpn kpn_crea_client(const char* indirizzo, int porta, const char* password, int porta_locale,
                           const char* nome_giocatore, int non_usato, int dimensione_pacchetto,
                           connessione_kpn** risultato);
// Closes the client, stops the server thread and closes the server; nothing for null.
void kpn_distruggi(connessione_kpn* c);

// 1 with the next data packet (in the handle's receive buffer, valid until the next call, application
// type only), 0 when none arrived within the time-out, a negative error; -1 without a client.
int kpn_ricevi(connessione_kpn* c, int timeout_ms, pacchetto_kpn** pacchetto);
void kpn_rilascia(connessione_kpn* c);
// Sends a packet whose payload, application type and destination the caller filled; the library fills
// magic, length, sender and the type bits. 1 or a negative error; -1 without a client.
int kpn_invia(connessione_kpn* c, pacchetto_kpn* pacchetto, int lunghezza, bool affidabile, bool filtrato);

int kpn_numero_giocatori(connessione_kpn* c);
const char* kpn_nome_giocatore(connessione_kpn* c, int i);
int kpn_id_giocatore(connessione_kpn* c, int i);
uint32_t kpn_valore_giocatore(connessione_kpn* c, int i);
int kpn_id_proprio(connessione_kpn* c);

// On the server: sets or clears bit (mittente mod 128) of the receive mask of the player with that id.
void kpn_imposta_maschera(connessione_kpn* c, uint16_t id_giocatore, uint16_t mittente, bool attivo);

// Why the server dropped a connection of its own accord (kpn_espulsione).
constexpr int kpn_motivo_coda_piena = 1;     // its send queue overflowed: it does not read
constexpr int kpn_motivo_coda_ferma = 2;     // it took nothing of its queue for a few seconds
constexpr int kpn_motivo_senza_saluto = 3;   // no valid hello within a few seconds of connecting
constexpr int kpn_motivo_server_pieno = 4;   // a valid hello when the joined players were at the limit
// On the server: the oldest connection it dropped of its own accord and not reported yet, its player id
// and kpn_motivo_*; false when there is none. For the host's log, read on the main thread.
bool kpn_espulsione(connessione_kpn* c, int* id, int* motivo);

// The server thread's state word: 0 no thread, 1 running, 3 stop requested, 4 stopped.
int kpn_stato_server(connessione_kpn* c);
