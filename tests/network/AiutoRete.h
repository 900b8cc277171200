// Helpers of the network tests: free ports, bounded waits, a raw peer speaking bytes on real sockets.
#pragma once
#include "KPN.h"

#include <algorithm>
#include <arpa/inet.h>
#include <random>
#include <chrono>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace aiuto_rete {

// A fresh temp folder made the working folder (with log/ in it) for the life of the object.
class cartella_di_lavoro {
public:
    cartella_di_lavoro() {
        char modello[] = "/tmp/quv_rete_XXXXXX";
        radice_ = mkdtemp(modello);
        getcwd(prima_, sizeof prima_);
        percorso_ = radice_ + "/lavoro";
        mkdir(percorso_.c_str(), 0775);
        chdir(percorso_.c_str());
        mkdir("log", 0775);
    }
    ~cartella_di_lavoro() {
        chdir(prima_);
        std::system(("rm -rf " + radice_).c_str());
    }
    cartella_di_lavoro(const cartella_di_lavoro&) = delete;
    cartella_di_lavoro& operator=(const cartella_di_lavoro&) = delete;

    const std::string& radice() const { return radice_; }      // holds only lavoro/
    const std::string& percorso() const { return percorso_; }  // the working folder
    std::string log() const { return leggi_file("log/log.txt"); }

    static std::string leggi_file(const std::string& nome) {
        std::ifstream f(nome, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static void scrivi_file(const std::string& nome, const std::string& testo) {
        std::ofstream f(nome, std::ios::binary);
        f << testo;
    }

private:
    std::string radice_;
    std::string percorso_;
    char prima_[4096] = {};
};

using orologio = std::chrono::steady_clock;

inline int ms_da(orologio::time_point t) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(orologio::now() - t).count());
}

// n distinct ports on which both TCP and UDP can bind right now. They are drawn below the kernel's
// ephemeral range, so that no connection made elsewhere on the machine takes one before the test binds it.
inline std::vector<int> porte_libere(int n) {
    static std::mt19937 caso(static_cast<unsigned>(getpid()) * 2654435761u ^
                             static_cast<unsigned>(orologio::now().time_since_epoch().count()));
    std::vector<int> tenuti, porte;
    while (static_cast<int>(porte.size()) < n) {
        const int porta = 21000 + static_cast<int>(caso() % 11000);
        if (std::find(porte.begin(), porte.end(), porta) != porte.end()) continue;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(static_cast<uint16_t>(porta));
        int t = socket(AF_INET, SOCK_STREAM, 0);
        int u = socket(AF_INET, SOCK_DGRAM, 0);
        const bool ok = bind(t, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                        bind(u, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        tenuti.push_back(t);
        tenuti.push_back(u);
        if (ok) porte.push_back(porta);
    }
    for (int fd : tenuti) close(fd);
    return porte;
}

inline int porta_libera() { return porte_libere(1)[0]; }

// Polls cond every millisecond until it holds or limite_ms have passed.
inline bool attendi_che(const std::function<bool()>& cond, int limite_ms = 2000) {
    const auto inizio = orologio::now();
    while (!cond()) {
        if (ms_da(inizio) > limite_ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A received data packet, copied out of the library's buffer.
struct ricevuto {
    uint32_t tipo = 0;
    uint16_t mittente = 0;
    uint16_t destinazione = 0;
    std::vector<unsigned char> corpo;
};

// Pumps a client until a data packet arrives or the limit passes; false on time-out or error.
inline bool ricevi_entro(connessione_kpn* c, ricevuto* r, int limite_ms = 1000) {
    const auto inizio = orologio::now();
    while (ms_da(inizio) <= limite_ms) {
        pacchetto_kpn* p = nullptr;
        const int esito = kpn_ricevi(c, 5, &p);
        if (esito < 0) return false;
        if (esito == 1) {
            r->tipo = p->tipo;
            r->mittente = p->mittente;
            r->destinazione = p->destinazione;
            r->corpo.assign(kpn_corpo(p), kpn_corpo(p) + (p->lunghezza - kpn_lunghezza_intestazione));
            return true;
        }
    }
    return false;
}

// Pumps a client until its table holds n players (control packets only are expected meanwhile).
inline bool attendi_giocatori(connessione_kpn* c, int n, int limite_ms = 2000) {
    return attendi_che([&] {
        pacchetto_kpn* p = nullptr;
        kpn_ricevi(c, 0, &p);
        return kpn_numero_giocatori(c) == n;
    }, limite_ms);
}

// Sends one application packet from a client.
inline int invia_dati(connessione_kpn* c, uint32_t tipo, uint16_t destinazione, bool affidabile, bool filtrato,
                      const std::string& corpo = "") {
    std::vector<uint32_t> parole((kpn_lunghezza_intestazione + corpo.size() + 3) / 4 + 1, 0);
    auto* p = reinterpret_cast<pacchetto_kpn*>(parole.data());
    p->tipo = tipo;
    p->destinazione = destinazione;
    std::memcpy(kpn_corpo(p), corpo.data(), corpo.size());
    return kpn_invia(c, p, kpn_lunghezza_intestazione + static_cast<int>(corpo.size()), affidabile, filtrato);
}

// Bytes of one packet as they travel (big-endian header).
inline std::vector<unsigned char> pacchetto_grezzo(uint32_t tipo, uint16_t mittente, uint16_t destinazione,
                                                   const std::vector<unsigned char>& corpo = {},
                                                   int lunghezza = -1, uint32_t magia = 0x4B504E30u) {
    std::vector<unsigned char> b(16);
    const uint32_t l = lunghezza < 0 ? static_cast<uint32_t>(16 + corpo.size()) : static_cast<uint32_t>(lunghezza);
    auto w32 = [&](int o, uint32_t v) {
        for (int k = 0; k < 4; ++k) b[o + k] = static_cast<unsigned char>(v >> (24 - 8 * k));
    };
    w32(0, magia);
    w32(4, l);
    w32(8, tipo);
    b[12] = static_cast<unsigned char>(mittente >> 8);
    b[13] = static_cast<unsigned char>(mittente);
    b[14] = static_cast<unsigned char>(destinazione >> 8);
    b[15] = static_cast<unsigned char>(destinazione);
    b.insert(b.end(), corpo.begin(), corpo.end());
    return b;
}

inline std::vector<unsigned char> corpo_saluto(const std::string& nome, const std::string& password,
                                               bool nome_senza_fine = false, bool password_senza_fine = false) {
    std::vector<unsigned char> c(68, 0);
    if (nome_senza_fine) std::memset(&c[4], 'N', 32); else std::memcpy(&c[4], nome.data(), nome.size());
    if (password_senza_fine) std::memset(&c[36], 'P', 32); else std::memcpy(&c[36], password.data(), password.size());
    return c;
}

// A peer that speaks raw bytes: one TCP connection and a UDP socket on the same local port.
class peer_grezzo {
public:
    explicit peer_grezzo(int porta_locale) : porta_(porta_locale) {
        tcp_ = socket(AF_INET, SOCK_STREAM, 0);
        udp_ = socket(AF_INET, SOCK_DGRAM, 0);
        const int uno = 1;
        setsockopt(tcp_, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
        sockaddr_in a = indirizzo(porta_locale);
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        bind(tcp_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        bind(udp_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~peer_grezzo() {
        if (tcp_ >= 0) close(tcp_);
        close(udp_);
    }
    peer_grezzo(const peer_grezzo&) = delete;
    peer_grezzo& operator=(const peer_grezzo&) = delete;

    static sockaddr_in indirizzo(int porta) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(porta));
        return a;
    }

    bool connetti(int porta_server) {
        sockaddr_in a = indirizzo(porta_server);
        return connect(tcp_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    bool invia(const std::vector<unsigned char>& b) {
        return send(tcp_, b.data(), b.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(b.size());
    }
    bool invia_udp(const std::vector<unsigned char>& b, int porta) {
        sockaddr_in a = indirizzo(porta);
        return sendto(udp_, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a) ==
               static_cast<ssize_t>(b.size());
    }
    // Reads one whole packet from TCP within the limit; false on time-out or close. Assumes a sane peer.
    bool leggi(std::vector<unsigned char>* p, int limite_ms = 1000) {
        p->clear();
        if (!leggi_n(p, 16, limite_ms)) return false;
        const uint32_t l = (uint32_t((*p)[4]) << 24) | (uint32_t((*p)[5]) << 16) | (uint32_t((*p)[6]) << 8) | (*p)[7];
        if (l < 16 || l > 4096) return false;
        return leggi_n(p, static_cast<int>(l) - 16, limite_ms);
    }
    // True when the server closed or reset the connection within the limit.
    bool chiusa_entro(int limite_ms) {
        const auto inizio = orologio::now();
        unsigned char b[512];
        while (ms_da(inizio) <= limite_ms) {
            pollfd f{tcp_, POLLIN, 0};
            if (poll(&f, 1, 10) <= 0) continue;
            const ssize_t r = recv(tcp_, b, sizeof b, 0);
            if (r <= 0) return true;
        }
        return false;
    }
    int porta() const { return porta_; }
    int tcp() const { return tcp_; }
    int udp() const { return udp_; }

private:
    bool leggi_n(std::vector<unsigned char>* p, int n, int limite_ms) {
        const auto inizio = orologio::now();
        while (n > 0) {
            const int resto = limite_ms - ms_da(inizio);
            if (resto < 0) return false;
            pollfd f{tcp_, POLLIN, 0};
            if (poll(&f, 1, resto) <= 0) return false;
            unsigned char b[4096];
            const ssize_t r = recv(tcp_, b, static_cast<size_t>(n), 0);
            if (r <= 0) return false;
            p->insert(p->end(), b, b + r);
            n -= static_cast<int>(r);
        }
        return true;
    }

    int porta_;
    int tcp_ = -1;
    int udp_ = -1;
};

inline uint32_t tipo_di(const std::vector<unsigned char>& p) {
    return (uint32_t(p[8]) << 24) | (uint32_t(p[9]) << 16) | (uint32_t(p[10]) << 8) | p[11];
}
inline uint16_t parola16(const std::vector<unsigned char>& p, int o) {
    return static_cast<uint16_t>((p[o] << 8) | p[o + 1]);
}

} // namespace aiuto_rete
