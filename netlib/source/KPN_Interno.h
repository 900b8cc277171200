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

private:
    errore_kpn accetta_connessione();
    bool saluto_valido(const pacchetto_kpn* p) const;
    void ammetti(int i, const pacchetto_kpn* saluto);
    void rimuovi_connessione(int i);
    void inoltra_tcp(int a, pacchetto_kpn* p);
    void inoltra_udp(pacchetto_kpn* p);
    // Sends the control packet built in invio_ to entry i.
    void invia_controllo(int i, uint32_t tipo, uint16_t destinazione, int lunghezza);
    bool id_usato(int id) const;

    char nome_[kpn_lunghezza_nome] = {};
    char password_[kpn_lunghezza_nome] = {};
    socket_kpn* socket_[kpn_numero_slot] = {};
    buffer_flusso_kpn* flussi_[kpn_numero_slot] = {};   // slot 0's stays empty
    tabella_giocatori_kpn tabella_{};
    int massimo_ = 0;
    int dimensione_ = 0;
    pacchetto_kpn* ricezione_ = nullptr;
    pacchetto_kpn* invio_ = nullptr;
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

    socket_kpn* tcp_ = nullptr;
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
