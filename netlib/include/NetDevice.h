// The game's side of the network: hosts a game (KPN server with the host's own client), joins one (KPN
// client) or stays local.
//
// Game messages are KPN packets whose payload is up to 256 32-bit words, big-endian on the wire. The
// device builds the message to send and opens the received one through its recorder base, so the game
// writes and reads words with registratore::scrivi / leggi. One received message is kept pending at a time:
// the registered handlers are offered each incoming message first, and one that no handler takes stays
// pending for the game, which tests its type itself. Main thread only.
#pragma once
#include "Installazione.h"
#include "KQ_Liste.h"
#include "KQ_Registratore.h"

#include <cstdint>

// A named handler of incoming messages, asked in registration order.
class gestore_rete : public nodo {
public:
    explicit gestore_rete(const char* nome) : nodo(nome) {}
    virtual bool accetta_messaggio(int tipo) = 0;
    // Must consume the pending message: inizia_lettura, read its words, fine_lettura.
    virtual void gestisci_messaggio() = 0;
};

// net_device::modo
constexpr int modo_rete_server = 1;
constexpr int modo_rete_client = 2;
constexpr int modo_rete_locale = 3;

// modo_invio of net_device::invia
constexpr int invio_affidabile = 1;     // TCP
constexpr int invio_semplice = 0;       // UDP
constexpr int invio_filtrato = -1;      // UDP, filtered by the receivers' masks

constexpr int parole_messaggio_rete = 256;   // words of payload in one message
constexpr int dimensione_pacchetto_rete = 16 + 4 * parole_messaggio_rete;

class net_device : public registratore {
public:
    lista<gestore_rete> gestori;   // in registration order; holds one reference on each
    bool errore;                   // a receive or reliable send failed; cleared by a creation or disattiva
    int32_t& codice_errore;        // the last network error code, which every log line ends with
    int modo;                      // modo_rete_*, 0 until inizializza
    bool avviato;                  // the KPN library has been started

    net_device();
    ~net_device() override;

    // Start and stop.
    bool inizializza();
    void chiudi();
    void chiudi_se_attivo();
    void imposta_parametri(const char* nome_server, const char* password, int massimo_client, const char* nome_giocatore,
                           const char* indirizzo_server, int porta, int porta_locale);
    bool crea_server();
    bool crea_client();
    void disattiva();

    // Receiving.
    bool aggiorna();
    bool smista_messaggi();
    int tipo_ricevuto() const;       // 0 when nothing is pending
    int mittente_ricevuto() const;   // -1 when nothing is pending
    void inizia_lettura();
    void fine_lettura();
    bool scarta_e_ricevi();
    bool scarta_pendenti();

    // Sending.
    void inizia_scrittura();
    bool invia(int tipo, int destinazione, int modo_invio);
    bool invia_copia(int tipo, int destinazione, int modo_invio);
    void imposta_maschera(int id_giocatore, int mittente, bool attivo);
    // Length in bytes of the packet being built; *liberi gets the payload bytes still free.
    int lunghezza_scrittura(int* liberi) const;
    // Appends the words of the read side to the message being built.
    void copia_lettura_in_scrittura();

    // Players.
    int id_proprio() const;
    int numero_giocatori() const;
    const char* nome_locale() const;
    const char* nome_giocatore(int id) const;
    bool giocatore_presente(int id) const;
    int id_giocatore(int i) const;
    const char* nome_giocatore_indice(int i) const;

    // Handlers.
    void aggiungi_gestore(gestore_rete* g);
    void rimuovi_gestore(gestore_rete* g);

    // HTTP/1.0 client, one connection at a time. A request whose text does not fit in 1024 bytes is
    // refused before anything is sent; every failure is logged once and leaves no connection open.
    // Every wait is bounded: the connect 5 s, each send and receive 3 s, the whole reply header 6 s.
    int invia_get(const char* host, const char* percorso, int porta);
    int invia_post(const char* host, const char* percorso, const char* corpo, int porta);
    bool http_pronto();
    // Reads the reply header: 0 for a 2xx status (the body follows), 0x80000002 without a connection,
    // -1 for another status, a header longer than 1024 bytes or one that did not arrive in time, the
    // receive's error when it fails.
    int http_leggi_intestazione();
    int http_lunghezza() const;   // Content-Length of the last header, -1 when none
    // One receive of at most n body bytes: 0 once Content-Length bytes have been handed out (or the
    // server closed), -1 when nothing came within the time-out.
    int http_ricevi(void* dati, int n);
    void http_chiudi();
    bool http_aperta() const;
};

extern net_device dispositivo_rete;
