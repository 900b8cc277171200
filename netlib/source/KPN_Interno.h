// Inside of the KPN library: the server, the client and the handle. Private to the library (its bench
// and the control-packet fuzz target reach in); the game uses KPN.h.
#pragma once
#include "KPN.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

constexpr int kpn_slot_ascolto = 0;   // the listening TCP socket
constexpr int kpn_slot_udp = 1;       // the UDP socket
constexpr int kpn_slot_primo = 2;     // slot 2 + i: the TCP connection of player-table entry i
constexpr int kpn_numero_slot = kpn_slot_primo + kpn_massimo_giocatori;

// Sends never wait for a peer: what a connection does not take at once waits in its send queue of
// kpn_capacita_coda bytes. A peer whose queue overflows, or that takes nothing of it for
// kpn_attesa_coda_ms, is stuck: the server drops it, a client counts its server as lost.
constexpr int kpn_capacita_coda = 64 * 1024;
constexpr int kpn_attesa_coda_ms = 3000;
// A connection that has not sent a valid hello this long after it was accepted is closed.
constexpr int kpn_attesa_saluto_ms = 3000;
// Unreliable packets the server reads in one batch before it relays them, each receiver's share of a
// batch gathered into as few datagrams as the packet size allows.
constexpr int kpn_pacchetti_udp_per_lotto = 32;
// Batches per poll at most: a flood on UDP cannot keep the server from its TCP connections.
constexpr int kpn_lotti_udp_per_giro = 8;

// Milliseconds of a steady clock.
int64_t kpn_adesso_ms();

// The bytes of whole packets that a TCP connection has not taken yet, in order, in a buffer allocated once.
class coda_uscita_kpn {
public:
    coda_uscita_kpn() = default;
    ~coda_uscita_kpn();
    coda_uscita_kpn(const coda_uscita_kpn&) = delete;
    coda_uscita_kpn& operator=(const coda_uscita_kpn&) = delete;

    bool alloca(int capacita);
    bool vuota() const { return riempimento_ == 0; }
    int riempimento() const { return riempimento_; }
    // Sends one packet whose header is in host order (and is so again afterwards): straight to the socket
    // when nothing waits, what it does not take into the queue; a packet goes whole or not at all. 1 sent
    // or queued, kpn_errore_invio_parziale when it does not fit, a negative socket error.
    int invia(socket_kpn* s, pacchetto_kpn* p, int lunghezza, int64_t adesso_ms);
    // As invia, but the packet only joins the queue, for one send of everything with svuota later; the
    // socket is handed what waits first when the packet finds no room.
    int accoda(socket_kpn* s, pacchetto_kpn* p, int lunghezza, int64_t adesso_ms);
    // Hands the socket what it takes now: 0, or a negative socket error.
    int svuota(socket_kpn* s, int64_t adesso_ms);
    // Bytes wait and the socket has taken none of them for kpn_attesa_coda_ms.
    bool ferma(int64_t adesso_ms) const { return riempimento_ > 0 && adesso_ms - progresso_ms_ >= kpn_attesa_coda_ms; }

private:
    unsigned char* dati_ = nullptr;
    int capacita_ = 0;
    int inizio_ = 0;
    int riempimento_ = 0;
    int64_t progresso_ms_ = 0;   // the last time the socket took bytes, or the queue was empty
};

// A name field of a received packet into a name of the table. The field is NUL-terminated within 31
// characters only by convention: never read past it.
inline void kpn_copia_nome(char* destinazione, const unsigned char* sorgente) {
    std::memcpy(destinazione, sorgente, kpn_lunghezza_nome - 1);
    destinazione[kpn_lunghezza_nome - 1] = 0;
}

// The server, owned by the server thread. The main thread reaches it only through imposta_maschera;
// mutex_ guards the table's ids, count and masks, which the thread changes and the main thread reads or
// sets. The thread reads its own table without the lock.
class server_kpn {
public:
    server_kpn() = default;
    ~server_kpn();
    server_kpn(const server_kpn&) = delete;
    server_kpn& operator=(const server_kpn&) = delete;

    errore_kpn apri(int porta, int massimo, const char* nome, const char* password, int dimensione_pacchetto);
    void chiudi();
    // One poll: waits at most timeout_ms for any socket, then serves what is readable.
    void servi(int timeout_ms);
    void imposta_maschera(uint16_t id_giocatore, uint16_t mittente, bool attivo);
    // The oldest connection the server dropped of its own accord: its id and kpn_motivo_*; false for none.
    bool espulsione(int* id, int* motivo);

private:
    errore_kpn accetta_connessione();
    bool saluto_valido(const pacchetto_kpn* p) const;
    void ammetti(int i, const pacchetto_kpn* saluto);
    void rimuovi_connessione(int i);
    void inoltra_tcp(int a, pacchetto_kpn* p);
    // Reads what waits on UDP, a batch at a time, and relays each batch.
    void ricevi_udp();
    // Keeps the packet just received on UDP for the batch when its sender may send it.
    void raccogli_udp(const pacchetto_kpn* p);
    // Relays the batch: to every receiver its packets in order, gathered into datagrams.
    void inoltra_udp();
    // Hands every connection's socket what its queue holds.
    void svuota_code();
    // Sends the control packet built in invio_ to entry i.
    void invia_controllo(int i, uint32_t tipo, uint16_t destinazione, int lunghezza);
    // Sends over TCP to entry i through its queue; a connection whose queue overflows is marked.
    void invia_a(int i, pacchetto_kpn* p, int lunghezza);
    void segna(int i, int motivo);
    // Drops every marked connection (a leave notice may mark more).
    void rimuovi_segnati();
    void sposta_slot(int da, int a);
    int giocatori_uniti() const;
    bool id_usato(int id) const;

    char nome_[kpn_lunghezza_nome] = {};
    char password_[kpn_lunghezza_nome] = {};
    socket_kpn* socket_[kpn_numero_slot] = {};
    insieme_kpn* insieme_ = nullptr;   // the sockets of the slots in use, kept by the system between polls
    buffer_flusso_kpn* flussi_[kpn_numero_slot] = {};   // slot 0's stays empty
    // Per connection slot: its send queue, when it was accepted, why it is to be dropped (0 it is not).
    coda_uscita_kpn* code_[kpn_numero_slot] = {};
    int64_t accettato_ms_[kpn_numero_slot] = {};
    int motivo_[kpn_numero_slot] = {};
    int64_t adesso_ms_ = 0;   // the clock at the start of the current poll
    // Drops that the main thread has not read yet, oldest first (guarded by mutex_).
    struct espulso {
        int id;
        int motivo;
    };
    static constexpr int massimo_espulsi = 32;
    espulso espulsi_[massimo_espulsi] = {};
    int numero_espulsi_ = 0;
    tabella_giocatori_kpn tabella_{};
    int massimo_ = 0;
    int dimensione_ = 0;
    pacchetto_kpn* ricezione_ = nullptr;
    pacchetto_kpn* invio_ = nullptr;
    // The UDP batch: its packets one after the other, each in a room of the packet size, header in
    // network order; and what the relay needs of each one.
    struct arrivato {
        int lunghezza;
        uint16_t mittente;
        uint16_t destinazione;
        bool filtrato;
    };
    unsigned char* lotto_ = nullptr;
    int stanza_ = 0;   // bytes between two packets of lotto_
    arrivato arrivati_[kpn_pacchetti_udp_per_lotto] = {};
    int numero_arrivati_ = 0;
    // The datagrams of one relay and their parts: at most every packet of a batch to every receiver.
    parte_kpn parti_[kpn_pacchetti_udp_per_lotto * kpn_massimo_giocatori] = {};
    datagramma_kpn datagrammi_[kpn_pacchetti_udp_per_lotto * kpn_massimo_giocatori] = {};
    std::mutex mutex_;
};

class client_kpn {
public:
    client_kpn() = default;
    ~client_kpn();
    client_kpn(const client_kpn&) = delete;
    client_kpn& operator=(const client_kpn&) = delete;

    // Connects, sends the hello and reads until the welcome has given the own id; what follows the
    // welcome stays buffered for the next ricevi. ricezione is scratch space of the packet size.
    errore_kpn connetti(const char* indirizzo, int porta, const char* password, int porta_locale,
                        const char* nome, int dimensione_pacchetto, pacchetto_kpn* ricezione);
    void chiudi();
    // 1 with a data packet in uscita, 0 for none, negative on a TCP error.
    int ricevi(int timeout_ms, pacchetto_kpn* uscita, bool fino_al_benvenuto = false);
    int invia(const pacchetto_kpn* p, int lunghezza, bool affidabile, bool filtrato);

    tabella_giocatori_kpn tabella{};
    uint16_t id_proprio = 0;   // 0 until the welcome

private:
    void gestisci_controllo(const pacchetto_kpn* p);
    // Hands the server what waits in the queue; kpn_errore_chiusa once the server counts as lost.
    int svuota();

    socket_kpn* tcp_ = nullptr;
    coda_uscita_kpn coda_;
    bool perso_ = false;   // the server took nothing of the queue for kpn_attesa_coda_ms
    socket_kpn* udp_ = nullptr;
    buffer_flusso_kpn flusso_tcp_;
    buffer_flusso_kpn flusso_udp_;
    int dimensione_ = 0;
    pacchetto_kpn* invio_ = nullptr;
};

struct connessione_kpn {
    server_kpn* server = nullptr;
    client_kpn* client = nullptr;
    std::atomic<int> stato_thread{0};   // 0 no thread, 1 running, 3 stop requested, 4 stopped
    pacchetto_kpn* ricezione = nullptr; // the last received packet
    std::thread thread;
};
