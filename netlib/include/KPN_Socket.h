// Socket layer of the KPN library: a thin layer over IPv4 BSD sockets.
//
// Every socket stays blocking. Callers wait for readiness with kpn_attendi_lettura and then make exactly
// one receive per readable socket, so no call blocks longer than its time-out except kpn_invia_tutto on a
// full send buffer and kpn_connetti. The server and the client send with kpn_invia_senza_attesa, which
// never waits. A socket object is used by one thread only. Nothing here logs.
#pragma once
#include "KPN_Errori.h"

#include <netinet/in.h>

struct socket_kpn {
    int descrittore = -1;              // -1 when none
    sockaddr_in indirizzo_locale{};
    sockaddr_in indirizzo_remoto{};    // TCP: the connected peer; UDP: the source of the last datagram
    bool in_ascolto = false;
    bool connesso = false;
    bool datagramma = false;
    bool pronto = false;               // set only by kpn_attendi_lettura, cleared by every receive
    bool senza_segmenti = false;       // UDP: the system refused a send with a segment size once

    bool leggibile() const { return pronto; }
};

// Library start-up and shut-down: nothing to do on Linux.
bool kpn_inizializza();
void kpn_chiudi();

// A TCP socket with address reuse. Listening: bound to any address on the port (a negative port skips the
// bind), backlog 20. Otherwise: no Nagle delay, bound to the port when it is not negative.
errore_kpn kpn_socket_tcp(int porta, bool in_ascolto, socket_kpn** risultato);
// A UDP socket bound to any address on the port when it is not negative. No address reuse: a second
// socket on a port already taken fails with kpn_errore_bind instead of silently losing datagrams.
errore_kpn kpn_socket_udp(int porta, socket_kpn** risultato);
errore_kpn kpn_accetta(socket_kpn* ascolto, socket_kpn** risultato);
errore_kpn kpn_connetti(socket_kpn* s, const char* host, int porta);
// As kpn_connetti, giving up with kpn_errore_connessione after timeout_ms (a host that drops the SYNs).
errore_kpn kpn_connetti_entro(socket_kpn* s, const char* host, int porta, int timeout_ms);
// Resets the connection (linger 0), closes and frees the socket; nothing for none.
void kpn_chiudi_socket(socket_kpn* s);

// Sends until n bytes are out; 0 for n <= 0. A connection the peer closed or reset gives
// kpn_errore_chiusa; any other failure the call's own negative result.
int kpn_invia_tutto(socket_kpn* s, const void* dati, int n);
// Sends what the connection takes right now, without waiting: the bytes taken (0 when its send buffer is
// full), kpn_errore_chiusa when the peer closed or reset it, another negative result on error.
int kpn_invia_senza_attesa(socket_kpn* s, const void* dati, int n);
// One receive of at most n bytes: bytes read, 0 when the peer closed (a reset counts as closed), negative
// on error.
int kpn_ricevi_blocco(socket_kpn* s, void* dati, int n);
// Sends n bytes as one datagram to the peer address of the connected TCP socket (same address and port).
// Never waits: a datagram the socket has no room for is dropped with a negative result.
int kpn_invia_datagramma(socket_kpn* udp, const void* dati, int n, socket_kpn* tcp);
// One datagram of a batch: its parts, sent together in order, to the peer address of a connected TCP
// socket. With a segment size the parts are several datagrams for that peer, each of exactly that many
// bytes but the last, which may be shorter, each beginning at a part: the system cuts them apart in one
// send where it can (UDP segmentation offload), and they go one by one where it cannot. On the wire the
// datagrams are the same either way.
struct parte_kpn {
    const void* dati;
    int n;
};
struct datagramma_kpn {
    const parte_kpn* parti;
    int numero_parti;   // 1 to kpn_parti_per_invio
    const socket_kpn* tcp;
    int segmento = 0;   // 0: the parts are one datagram
};
constexpr int kpn_parti_per_invio = 64;
constexpr int kpn_parti_per_datagramma = 16;   // what the server puts in one datagram at most
constexpr int kpn_segmenti_per_invio = 32;   // datagrams of one send with a segment size, at most
// Sends n datagrams with as few system calls as the system allows, never waiting: a datagram that the
// socket has no room for, or that fails, is dropped and the rest still go. The entries of d that went
// out, or kpn_errore_tipo_socket.
int kpn_invia_datagrammi(socket_kpn* udp, const datagramma_kpn* d, int n);
// One datagram of at most n bytes; its source becomes the socket's peer address.
int kpn_ricevi_datagramma(socket_kpn* udp, void* dati, int n);

// Waits until one of the sockets can be read or the time-out has passed and sets their readable flags.
// Null entries are skipped. Returns the number of readable sockets, 0 for none, negative on error.
int kpn_attendi_lettura(socket_kpn* const* socket, int numero, int timeout_ms);
int kpn_attendi_scrittura(socket_kpn* const* socket, int numero, int timeout_ms);
errore_kpn kpn_non_bloccante(socket_kpn* s, bool attivo);

// A readiness set that the system keeps from one wait to the next (epoll), for a caller that waits often
// on many sockets: the server. Null when the system has none to give.
struct insieme_kpn;
insieme_kpn* kpn_crea_insieme();
void kpn_distruggi_insieme(insieme_kpn* insieme);
// A socket joins the set before its first wait and leaves it before it is closed. false on failure.
bool kpn_aggiungi_a_insieme(insieme_kpn* insieme, socket_kpn* s);
void kpn_togli_da_insieme(insieme_kpn* insieme, socket_kpn* s);
// As kpn_attendi_lettura for the set's members, which the caller lists (null entries skipped): clears
// their readable flags, waits until one can be read or the time-out has passed and sets the flags of those
// that can. The number of readable sockets, 0 for none, negative on error.
int kpn_attendi_insieme(insieme_kpn* insieme, socket_kpn* const* socket, int numero, int timeout_ms);

// The local port of a socket after its bind or connect (host order), 0 when it has none.
int kpn_porta_locale(const socket_kpn* s);
// Whether two socket addresses name the same IPv4 address and port.
bool kpn_stesso_indirizzo(const sockaddr_in& a, const sockaddr_in& b);
