/*
 * Wraps IPv4 TCP and UDP sockets of Linux behind one heap-allocated object that holds the
 * descriptor, its addresses and a readiness mark. A wait, by poll or by an epoll set, clears the
 * marks and sets them on the sockets that have something to read; a receive or an accept clears
 * the mark again. Datagrams are addressed through a connected TCP socket, whose remote address and
 * port serve as the UDP destination. Batched sending gathers several parts per message and lets
 * the kernel cut long messages into datagrams, with a slower path for systems that refuse.
 */
#include "KPN_Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Sockets passed to one readiness wait: the server's 130 slots fit with room to spare.
constexpr int massimo_attesa = 256;
// The kernel's send buffer of a connection. Kept small on purpose: what a slow peer has not taken waits in
// the library's own bounded queue, where it is seen, instead of megabytes of loopback buffer.
constexpr int buffer_invio = 64 * 1024;

// The result is ignored: a refused option leaves the socket with its default behaviour.
void imposta_opzione(int fd, int livello, int nome, int valore) {
    setsockopt(fd, livello, nome, &valore, sizeof valore);
}

// Closes with linger 0: the connection is reset at once, unsent data is dropped.
void chiudi_descrittore(int fd) {
    if (fd < 0) return;
    linger l{};
    l.l_onoff = 1;
    l.l_linger = 0;
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    shutdown(fd, SHUT_RDWR);
    close(fd);
}

bool lega(int fd, int porta, sockaddr_in* locale) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(static_cast<uint16_t>(porta));
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
    socklen_t n = sizeof *locale;
    // Read back because port 0 asks the kernel to choose one: the stored address then holds the
    // real port.
    getsockname(fd, reinterpret_cast<sockaddr*>(locale), &n);
    return true;
}

// Needs a connected descriptor, otherwise getpeername fails and the remote address, which
// datagrams are later sent to, is left as it was.
void leggi_indirizzi(socket_kpn* s) {
    socklen_t n = sizeof s->indirizzo_locale;
    getsockname(s->descrittore, reinterpret_cast<sockaddr*>(&s->indirizzo_locale), &n);
    n = sizeof s->indirizzo_remoto;
    getpeername(s->descrittore, reinterpret_cast<sockaddr*>(&s->indirizzo_remoto), &n);
}

// A listening socket never gets connesso here, so sends and receives on it are refused before any
// system call.
bool tcp_connesso(const socket_kpn* s) { return s && s->descrittore >= 0 && s->connesso && !s->datagramma; }
bool udp_valido(const socket_kpn* s) { return s && s->descrittore >= 0 && s->datagramma; }

// Shared by the read and write waits. Null entries and closed descriptors are left out of the poll
// array, so indice leads back to the caller's position: with entries 0 and 2 present and 1 null,
// fds[1] belongs to socket[2].
int attendi(socket_kpn* const* socket, int numero, int timeout_ms, short evento, bool segna) {
    if (numero < 0 || numero > massimo_attesa) return kpn_errore_tipo_socket;
    pollfd fds[massimo_attesa];
    int indice[massimo_attesa];
    int n = 0;
    for (int i = 0; i < numero; ++i) {
        socket_kpn* s = socket[i];
        if (!s) continue;
        // Cleared before the descriptor is looked at, so no mark from an earlier wait survives,
        // even when this one times out or fails.
        if (segna) s->pronto = false;
        if (s->descrittore < 0) continue;
        fds[n].fd = s->descrittore;
        fds[n].events = evento;
        fds[n].revents = 0;
        indice[n] = i;
        ++n;
    }
    if (timeout_ms < 0) timeout_ms = 0;
    // The deadline is fixed once. A signal that interrupts a 100 ms wait after 30 ms leaves about
    // 70 ms for the next try, so repeated signals cannot stretch the wait.
    const auto fine = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int r;
    for (;;) {
        r = poll(fds, static_cast<nfds_t>(n), timeout_ms);
        if (r >= 0 || errno != EINTR) break;
        const auto resto = std::chrono::duration_cast<std::chrono::milliseconds>(fine - std::chrono::steady_clock::now());
        timeout_ms = resto.count() > 0 ? static_cast<int>(resto.count()) : 0;
    }
    if (r <= 0) return r;
    if (segna) {
        // A closed or failed connection counts as readable: its receive then reports what happened.
        for (int k = 0; k < n; ++k)
            if (fds[k].revents & (evento | POLLERR | POLLHUP)) socket[indice[k]]->pronto = true;
    }
    return r;
}

} // namespace

bool kpn_inizializza() { return true; }
void kpn_chiudi() {}

// A negative port skips the bind. On success the caller owns the new object and gives it back
// through kpn_chiudi_socket; on failure the result stays null and the descriptor is already
// closed.
errore_kpn kpn_socket_tcp(int porta, bool in_ascolto, socket_kpn** risultato) {
    *risultato = nullptr;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return kpn_errore_socket;
    auto* s = new socket_kpn;
    s->descrittore = fd;
    // Must come before the bind to have effect: it lets a listener take its port again while old
    // connections on it linger in TIME_WAIT.
    imposta_opzione(fd, SOL_SOCKET, SO_REUSEADDR, 1);
    if (in_ascolto) {
        if (porta >= 0 && !lega(fd, porta, &s->indirizzo_locale)) {
            kpn_chiudi_socket(s);
            return kpn_errore_bind;
        }
        if (listen(fd, 20) != 0) {
            kpn_chiudi_socket(s);
            return kpn_errore_listen;
        }
        s->in_ascolto = true;
    } else {
        imposta_opzione(fd, IPPROTO_TCP, TCP_NODELAY, 1);
        imposta_opzione(fd, SOL_SOCKET, SO_SNDBUF, buffer_invio);
        if (porta >= 0 && !lega(fd, porta, &s->indirizzo_locale)) {
            kpn_chiudi_socket(s);
            return kpn_errore_bind;
        }
    }
    *risultato = s;
    return 0;
}

// The socket is bound but never connected, so one descriptor serves every peer; each send names
// its destination. As with TCP, a negative port skips the bind.
errore_kpn kpn_socket_udp(int porta, socket_kpn** risultato) {
    *risultato = nullptr;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return kpn_errore_socket;
    auto* s = new socket_kpn;
    s->descrittore = fd;
    s->datagramma = true;
    if (porta >= 0 && !lega(fd, porta, &s->indirizzo_locale)) {
        kpn_chiudi_socket(s);
        return kpn_errore_bind;
    }
    *risultato = s;
    return 0;
}

errore_kpn kpn_accetta(socket_kpn* ascolto, socket_kpn** risultato) {
    *risultato = nullptr;
    if (!ascolto || ascolto->descrittore < 0 || !ascolto->in_ascolto) return kpn_errore_tipo_socket;
    // One wait allows one accept: the listening socket may block, and a second accept with no one
    // waiting would hang.
    ascolto->pronto = false;
    int fd;
    do {
        fd = accept4(ascolto->descrittore, nullptr, nullptr, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return kpn_errore_accetta;
    auto* s = new socket_kpn;
    s->descrittore = fd;
    // Options are set again on each accepted connection instead of relying on what the listener
    // had.
    imposta_opzione(fd, IPPROTO_TCP, TCP_NODELAY, 1);
    imposta_opzione(fd, SOL_SOCKET, SO_SNDBUF, buffer_invio);
    // accept4 was given no address buffer, so both ends are read from the new descriptor.
    leggi_indirizzi(s);
    s->connesso = true;
    *risultato = s;
    return 0;
}

errore_kpn kpn_connetti(socket_kpn* s, const char* host, int porta) { return kpn_connetti_entro(s, host, porta, -1); }

// A negative timeout means a plain blocking connect. The name is resolved first, and that step is
// not covered by timeout_ms.
errore_kpn kpn_connetti_entro(socket_kpn* s, const char* host, int porta, int timeout_ms) {
    if (!s || s->descrittore < 0 || s->in_ascolto || s->connesso || s->datagramma) return kpn_errore_tipo_socket;
    if (!host) return kpn_errore_risoluzione;
    addrinfo richiesta{};
    richiesta.ai_family = AF_INET;
    richiesta.ai_socktype = SOCK_STREAM;
    addrinfo* trovati = nullptr;
    if (getaddrinfo(host, nullptr, &richiesta, &trovati) != 0 || !trovati) return kpn_errore_risoluzione;
    sockaddr_in a{};
    // The hints ask for AF_INET alone, so the first result is a sockaddr_in and can be copied
    // whole. No service was given to the lookup, which is why the port is filled in afterwards.
    std::memcpy(&a, trovati->ai_addr, sizeof a);
    freeaddrinfo(trovati);
    a.sin_port = htons(static_cast<uint16_t>(porta));
    if (timeout_ms < 0) {
        int r;
        do {
            r = connect(s->descrittore, reinterpret_cast<sockaddr*>(&a), sizeof a);
        } while (r != 0 && errno == EINTR);
        if (r != 0) return kpn_errore_connessione;
    } else {
        // Non-blocking for the connect only: wait for the outcome at most timeout_ms, then blocking again.
        const int flag = fcntl(s->descrittore, F_GETFL, 0);
        if (flag < 0 || fcntl(s->descrittore, F_SETFL, flag | O_NONBLOCK) < 0) return kpn_errore_connessione;
        int r = connect(s->descrittore, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // Either error means the attempt goes on in the background; any other one is final and
        // skips the wait.
        if (r != 0 && (errno == EINPROGRESS || errno == EINTR)) {
            pollfd f{s->descrittore, POLLOUT, 0};
            const auto fine = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
            for (;;) {
                const auto resto =
                    std::chrono::duration_cast<std::chrono::milliseconds>(fine - std::chrono::steady_clock::now());
                const int attesa = resto.count() > 0 ? static_cast<int>(resto.count()) : 0;
                const int p = poll(&f, 1, attesa);
                if (p > 0) {
                    int errore = 0;
                    socklen_t n = sizeof errore;
                    // Writable says the attempt has ended, not that it succeeded: a refused
                    // connection wakes the poll too. SO_ERROR holds the actual outcome, 0 for
                    // success.
                    r = getsockopt(s->descrittore, SOL_SOCKET, SO_ERROR, &errore, &n) == 0 && errore == 0 ? 0 : -1;
                    break;
                }
                if (p == 0 || errno != EINTR) {
                    r = -1;
                    break;
                }
            }
        }
        // The saved flags go back on success and on failure alike, so a socket that was blocking
        // before stays so for later receives.
        fcntl(s->descrittore, F_SETFL, flag);
        if (r != 0) return kpn_errore_connessione;
    }
    leggi_indirizzi(s);
    s->connesso = true;
    return 0;
}

// Frees the object as well as the descriptor, so no copy of the pointer may be used afterwards. An
// epoll set keeps such a pointer: take the socket out of the set first.
void kpn_chiudi_socket(socket_kpn* s) {
    if (!s) return;
    chiudi_descrittore(s->descrittore);
    delete s;
}

// Returns n when everything went out. A short send continues where it stopped: if 600 of 1000
// bytes are taken, the next call offers 400 from offset 600. An error returns a negative value
// even when some bytes have already left, so the stream may end inside a packet.
int kpn_invia_tutto(socket_kpn* s, const void* dati, int n) {
    if (!tcp_connesso(s)) return kpn_errore_tipo_socket;
    const char* p = static_cast<const char*>(dati);
    int inviati = 0;
    while (inviati < n) {
        // Without MSG_NOSIGNAL a write to a connection the peer has closed would raise SIGPIPE,
        // which ends the process by default.
        ssize_t r = send(s->descrittore, p + inviati, static_cast<size_t>(n - inviati), MSG_NOSIGNAL);
        if (r < 0) {
            if (errno == EINTR) continue;
            // A peer that closed with linger 0 reset the connection before or during the send.
            if (errno == ECONNRESET || errno == EPIPE) return kpn_errore_chiusa;
            return static_cast<int>(r);
        }
        inviati += static_cast<int>(r);
    }
    return inviati;
}

// May take fewer than n bytes, and 0 means that the kernel's buffer is full for now, not an error.
// The caller must keep the rest and offer it again in order.
int kpn_invia_senza_attesa(socket_kpn* s, const void* dati, int n) {
    if (!tcp_connesso(s)) return kpn_errore_tipo_socket;
    if (n <= 0) return 0;
    ssize_t r;
    do {
        r = send(s->descrittore, dati, static_cast<size_t>(n), MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (r < 0 && errno == EINTR);
    if (r >= 0) return static_cast<int>(r);
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    if (errno == ECONNRESET || errno == EPIPE) return kpn_errore_chiusa;
    return static_cast<int>(r);
}

int kpn_ricevi_blocco(socket_kpn* s, void* dati, int n) {
    if (!tcp_connesso(s)) return kpn_errore_tipo_socket;
    // The mark is spent before the receive: it promised data for one call, and a second call on a
    // blocking socket could wait without limit.
    s->pronto = false;
    if (n <= 0) return -1;   // a receive into no room would read as "closed"
    ssize_t r;
    do {
        r = recv(s->descrittore, dati, static_cast<size_t>(n), 0);
    } while (r < 0 && errno == EINTR);
    // A peer that closes with linger 0 resets the connection; for the caller that is a close.
    if (r < 0 && (errno == ECONNRESET || errno == EPIPE)) return 0;
    return static_cast<int>(r);
}

// Sends to the address and port of the TCP peer, so that peer must have its UDP socket on the same
// port. A full kernel buffer gives a negative result at once, and the datagram is not kept for
// later.
int kpn_invia_datagramma(socket_kpn* udp, const void* dati, int n, socket_kpn* tcp) {
    if (!udp_valido(udp) || !tcp_connesso(tcp)) return kpn_errore_tipo_socket;
    if (n <= 0) return 0;
    ssize_t r;
    do {
        r = sendto(udp->descrittore, dati, static_cast<size_t>(n), MSG_NOSIGNAL | MSG_DONTWAIT,
                   reinterpret_cast<const sockaddr*>(&tcp->indirizzo_remoto), sizeof tcp->indirizzo_remoto);
    } while (r < 0 && errno == EINTR);
    return static_cast<int>(r);
}

namespace {

// The parts of a segmented entry sent one datagram at a time; whether any went out.
bool invia_segmenti(int fd, const datagramma_kpn& x) {
    bool inviato = false;
    for (int q = 0; q < x.numero_parti;) {
        iovec v[kpn_parti_per_invio];
        int nv = 0;
        int byte = 0;
        // Fills a datagram up to segmento bytes without splitting a part: with 1000 and parts of
        // 600, 400 and 500, the first two travel together and the third alone. The nv == 0 case
        // takes at least one part each time, so the outer loop always advances.
        while (q < x.numero_parti && nv < kpn_parti_per_invio && (nv == 0 || byte + x.parti[q].n <= x.segmento)) {
            v[nv++] = {const_cast<void*>(x.parti[q].dati), static_cast<size_t>(x.parti[q].n)};
            byte += x.parti[q++].n;
        }
        msghdr m{};
        m.msg_iov = v;
        m.msg_iovlen = static_cast<size_t>(nv);
        m.msg_name = const_cast<sockaddr_in*>(&x.tcp->indirizzo_remoto);
        m.msg_namelen = sizeof x.tcp->indirizzo_remoto;
        ssize_t r;
        do {
            r = sendmsg(fd, &m, MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (r < 0 && errno == EINTR);
        inviato = inviato || r >= 0;
    }
    return inviato;
}

// The errors with which a system without segmentation offload, or a device that cannot do it, refuses it.
bool segmentazione_rifiutata(int errore) {
    return errore == EIO || errore == EINVAL || errore == ENOPROTOOPT || errore == EOPNOTSUPP;
}

} // namespace

// Returns how many entries went out, counting a segmented entry once however many datagrams it
// became. Entries without a connected TCP socket or without parts are passed over.
int kpn_invia_datagrammi(socket_kpn* udp, const datagramma_kpn* d, int n) {
    if (!udp_valido(udp)) return kpn_errore_tipo_socket;
    // Batches of at most lotto entries, their parts in one array of iovecs.
    constexpr int lotto = 32;
    constexpr size_t spazio_controllo = CMSG_SPACE(sizeof(uint16_t));
    mmsghdr m[lotto];
    iovec v[lotto * kpn_parti_per_invio];
    // Aligned for cmsghdr because the kernel interface reads and writes a header in it; each
    // message of the batch needs its own, since all are handed over in one call.
    alignas(cmsghdr) unsigned char controllo[lotto][spazio_controllo];
    const datagramma_kpn* voce[lotto];
    int inviati = 0;
    for (int inizio = 0; inizio < n;) {
        int k = 0;
        int nv = 0;
        int presi = 0;   // entries of d looked at for this batch
        for (; k < lotto && inizio + presi < n; ++presi) {
            const datagramma_kpn& x = d[inizio + presi];
            if (!tcp_connesso(x.tcp) || x.numero_parti < 1 || !x.parti) continue;
            if (x.segmento > 0 && udp->senza_segmenti) {
                inviati += invia_segmenti(udp->descrittore, x);
                continue;
            }
            // Caps the parts so that a full batch never overruns v. Parts beyond the cap are not
            // sent on this path, so callers must keep an entry within it.
            const int parti = x.numero_parti < kpn_parti_per_invio ? x.numero_parti : kpn_parti_per_invio;
            for (int q = 0; q < parti; ++q)
                v[nv + q] = {const_cast<void*>(x.parti[q].dati), static_cast<size_t>(x.parti[q].n)};
            // Cleared for each use: an earlier batch may have left a control buffer here, which
            // would wrongly segment a plain entry.
            m[k] = {};
            m[k].msg_hdr.msg_iov = v + nv;
            m[k].msg_hdr.msg_iovlen = static_cast<size_t>(parti);
            m[k].msg_hdr.msg_name = const_cast<sockaddr_in*>(&x.tcp->indirizzo_remoto);
            m[k].msg_hdr.msg_namelen = sizeof x.tcp->indirizzo_remoto;
            if (x.segmento > 0) {
                m[k].msg_hdr.msg_control = controllo[k];
                m[k].msg_hdr.msg_controllen = spazio_controllo;
                cmsghdr* c = CMSG_FIRSTHDR(&m[k].msg_hdr);
                // Asks the kernel to cut the payload into datagrams of segmento bytes, the last
                // one taking the remainder: 2500 bytes with a segment of 1000 leave as 1000, 1000
                // and 500.
                c->cmsg_level = SOL_UDP;
                c->cmsg_type = UDP_SEGMENT;
                c->cmsg_len = CMSG_LEN(sizeof(uint16_t));
                const uint16_t segmento = static_cast<uint16_t>(x.segmento);
                std::memcpy(CMSG_DATA(c), &segmento, sizeof segmento);
            }
            // Skipped entries make positions in m and d differ, so the entry behind each message
            // is remembered for the failure path.
            voce[k] = &x;
            nv += parti;
            ++k;
        }
        for (int fatti = 0; fatti < k;) {
            // sendmmsg stops at the first message it cannot send and reports an error just when
            // that is the first offered. If four of ten go out, the next call starts at the fifth,
            // and its errno concerns that one.
            const int r = sendmmsg(udp->descrittore, m + fatti, static_cast<unsigned>(k - fatti), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                // The first of the rest failed: sent one datagram at a time when it was refused for its
                // segment size (and so every later one on this socket), else dropped.
                if (r < 0 && voce[fatti]->segmento > 0 && segmentazione_rifiutata(errno)) {
                    udp->senza_segmenti = true;
                    inviati += invia_segmenti(udp->descrittore, *voce[fatti]);
                }
                // The failed message is passed over whether or not the slower path sent it, so one
                // unreachable peer does not hold back the others.
                ++fatti;
                continue;
            }
            fatti += r;
            inviati += r;
        }
        // Advances by entries looked at, not by messages built; using k would repeat entries after
        // a skipped one.
        inizio += presi;
    }
    return inviati;
}

// Overwrites indirizzo_remoto with the sender's address, so a caller that checks the sender must
// do it before the next receive. A datagram longer than n loses its tail, and 0 means an empty
// datagram, not a closed peer.
int kpn_ricevi_datagramma(socket_kpn* udp, void* dati, int n) {
    if (!udp_valido(udp)) return kpn_errore_tipo_socket;
    udp->pronto = false;
    if (n <= 0) return -1;
    socklen_t lunghezza = sizeof udp->indirizzo_remoto;
    ssize_t r;
    do {
        r = recvfrom(udp->descrittore, dati, static_cast<size_t>(n), 0,
                     reinterpret_cast<sockaddr*>(&udp->indirizzo_remoto), &lunghezza);
    } while (r < 0 && errno == EINTR);
    return static_cast<int>(r);
}

int kpn_attendi_lettura(socket_kpn* const* socket, int numero, int timeout_ms) {
    return attendi(socket, numero, timeout_ms, POLLIN, true);
}

// Sets no marks, so the result tells how many sockets can be written but not which; a caller with
// several must try each one.
int kpn_attendi_scrittura(socket_kpn* const* socket, int numero, int timeout_ms) {
    return attendi(socket, numero, timeout_ms, POLLOUT, false);
}

struct insieme_kpn {
    int descrittore = -1;
};

insieme_kpn* kpn_crea_insieme() {
    const int fd = epoll_create1(EPOLL_CLOEXEC);
    if (fd < 0) return nullptr;
    auto* i = new insieme_kpn;
    i->descrittore = fd;
    return i;
}

void kpn_distruggi_insieme(insieme_kpn* insieme) {
    if (!insieme) return;
    close(insieme->descrittore);
    delete insieme;
}

bool kpn_aggiungi_a_insieme(insieme_kpn* insieme, socket_kpn* s) {
    if (!insieme || !s || s->descrittore < 0) return false;
    epoll_event e{};
    e.events = EPOLLIN;
    // The set stores the object's address, which the wait later writes through, so the socket must
    // stay alive and in place while it is a member.
    e.data.ptr = s;
    return epoll_ctl(insieme->descrittore, EPOLL_CTL_ADD, s->descrittore, &e) == 0;
}

void kpn_togli_da_insieme(insieme_kpn* insieme, socket_kpn* s) {
    if (!insieme || !s || s->descrittore < 0) return;
    epoll_ctl(insieme->descrittore, EPOLL_CTL_DEL, s->descrittore, nullptr);
}

// The set decides who is waited for; the array serves to clear old marks. It should therefore
// cover every member, or a mark from an earlier wait stays on.
int kpn_attendi_insieme(insieme_kpn* insieme, socket_kpn* const* socket, int numero, int timeout_ms) {
    if (!insieme || numero < 0 || numero > massimo_attesa) return kpn_errore_tipo_socket;
    for (int i = 0; i < numero; ++i)
        if (socket[i]) socket[i]->pronto = false;
    epoll_event eventi[massimo_attesa];
    if (timeout_ms < 0) timeout_ms = 0;
    const auto fine = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int r;
    for (;;) {
        // Registration is level-triggered: data left unread is reported again by the next wait, so
        // a reader need not empty the socket each time.
        r = epoll_wait(insieme->descrittore, eventi, massimo_attesa, timeout_ms);
        if (r >= 0 || errno != EINTR) break;
        const auto resto = std::chrono::duration_cast<std::chrono::milliseconds>(fine - std::chrono::steady_clock::now());
        timeout_ms = resto.count() > 0 ? static_cast<int>(resto.count()) : 0;
    }
    // A closed or failed connection counts as readable: its receive then reports what happened.
    for (int k = 0; k < r; ++k) static_cast<socket_kpn*>(eventi[k].data.ptr)->pronto = true;
    return r;
}

errore_kpn kpn_non_bloccante(socket_kpn* s, bool attivo) {
    if (!s || s->descrittore < 0) return kpn_errore_tipo_socket;
    int flag = fcntl(s->descrittore, F_GETFL, 0);
    if (flag < 0) return -1;
    // Changes one bit of the flags just read, so other status flags on the descriptor are
    // preserved.
    flag = attivo ? (flag | O_NONBLOCK) : (flag & ~O_NONBLOCK);
    return fcntl(s->descrittore, F_SETFL, flag) < 0 ? -1 : 0;
}

// Asks the kernel instead of the stored address, so a port it chose is reported too; 0 stands for
// no port known.
int kpn_porta_locale(const socket_kpn* s) {
    if (!s || s->descrittore < 0) return 0;
    sockaddr_in a{};
    socklen_t n = sizeof a;
    if (getsockname(s->descrittore, reinterpret_cast<sockaddr*>(&a), &n) != 0) return 0;
    return ntohs(a.sin_port);
}

bool kpn_stesso_indirizzo(const sockaddr_in& a, const sockaddr_in& b) {
    // Both sides are in network order, so they compare without conversion. The port matters: on
    // one machine several peers share an address.
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}
