// Throughput of the KPN library against a minimal relay over raw sockets (the same 16-byte framing, one
// send per message and receiver), and the server thread's load in a 64-player game. Every figure is
// reported as median and minimum of its repetitions or windows.
//
// Everything runs on 127.0.0.1 with ports chosen free at set-up. Sends block, so every sender has a
// receiver on another thread, or sends batches well below the socket buffers.
#include "KPN_Interno.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using orologio = std::chrono::steady_clock;
constexpr int dimensione = 1040;
constexpr const char* password = "bench";

std::vector<int> porte_libere(int n) {
    std::vector<int> tenuti, porte;
    while (static_cast<int>(porte.size()) < n) {
        int t = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        socklen_t l = sizeof a;
        bind(t, reinterpret_cast<sockaddr*>(&a), sizeof a);
        getsockname(t, reinterpret_cast<sockaddr*>(&a), &l);
        int u = socket(AF_INET, SOCK_DGRAM, 0);
        const bool ok = bind(u, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        tenuti.push_back(t);
        tenuti.push_back(u);
        if (ok) porte.push_back(ntohs(a.sin_port));
    }
    for (int fd : tenuti) close(fd);
    return porte;
}

sockaddr_in loopback(int porta) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(porta));
    return a;
}

// Waits for cond within the limit, sleeping 20 us between looks (never spinning); false on time-out.
template <class F>
bool attendi(F cond, int limite_ms) {
    const auto fine = orologio::now() + std::chrono::milliseconds(limite_ms);
    while (!cond()) {
        if (orologio::now() > fine) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    return true;
}

// Pumps a client until its table holds n players.
bool attendi_giocatori(connessione_kpn* c, int n) {
    return attendi([&] {
        pacchetto_kpn* p;
        kpn_ricevi(c, 1, &p);
        return kpn_numero_giocatori(c) == n;
    }, 10000);
}

// A data packet of n payload bytes, reused for every send.
struct messaggio {
    std::vector<uint32_t> parole;
    int lunghezza;
    explicit messaggio(int n, uint32_t tipo = 100, uint16_t destinazione = 0)
        : parole((kpn_lunghezza_intestazione + n) / 4 + 1, 0x5A5A5A5Au), lunghezza(kpn_lunghezza_intestazione + n) {
        pacchetto()->tipo = tipo;
        pacchetto()->destinazione = destinazione;
    }
    pacchetto_kpn* pacchetto() { return reinterpret_cast<pacchetto_kpn*>(parole.data()); }
    // The bytes as they travel, for the raw side.
    std::vector<unsigned char> grezzo() {
        std::vector<unsigned char> b(static_cast<size_t>(lunghezza), 0x5A);
        const uint32_t h[3] = {htonl(kpn_magia), htonl(static_cast<uint32_t>(lunghezza)), htonl(100)};
        std::memcpy(b.data(), h, sizeof h);
        b[12] = 0;
        b[13] = 2;
        b[14] = 0;
        b[15] = 0;
        return b;
    }
};

// Cuts a raw TCP byte stream into complete frames.
struct lettore_frame {
    std::vector<unsigned char> buffer = std::vector<unsigned char>(64 * 1024);
    size_t pieno = 0;
    // One receive; hands every frame now complete to su_frame(bytes, length). The frames handed, -1 when
    // the receive failed or the peer closed.
    template <class F>
    int leggi(int fd, F su_frame) {
        const ssize_t r = recv(fd, buffer.data() + pieno, buffer.size() - pieno, 0);
        if (r <= 0) return -1;
        pieno += static_cast<size_t>(r);
        int n = 0;
        size_t inizio = 0;
        while (pieno - inizio >= 16) {
            uint32_t l;
            std::memcpy(&l, buffer.data() + inizio + 4, 4);
            l = ntohl(l);
            if (pieno - inizio < l) break;
            su_frame(buffer.data() + inizio, l);
            inizio += l;
            ++n;
        }
        std::memmove(buffer.data(), buffer.data() + inizio, pieno - inizio);
        pieno -= inizio;
        return n;
    }
    int leggi(int fd) {
        return leggi(fd, [](const unsigned char*, uint32_t) {});
    }
};

// The baseline: a relay thread over raw sockets that forwards every complete frame from one TCP
// connection to every other with one send each, and every UDP datagram to every other registered peer.
class relay_grezzo {
public:
    relay_grezzo(int porta, int connessioni) {
        ascolto_ = socket(AF_INET, SOCK_STREAM, 0);
        const int uno = 1;
        setsockopt(ascolto_, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
        sockaddr_in a = loopback(porta);
        bind(ascolto_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(ascolto_, 128);
        udp_ = socket(AF_INET, SOCK_DGRAM, 0);
        bind(udp_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        attesi_ = connessioni;
        thread_ = std::thread([this] { ciclo(); });
    }
    ~relay_grezzo() {
        fermo_ = true;
        thread_.join();
        for (int fd : tcp_)
            if (fd >= 0) close(fd);
        close(ascolto_);
        close(udp_);
    }
    int connesse() const { return connesse_.load(); }

private:
    void ciclo() {
        std::vector<lettore_frame> lettori;
        while (!fermo_) {
            std::vector<pollfd> f;
            f.push_back({ascolto_, POLLIN, 0});
            f.push_back({udp_, POLLIN, 0});
            for (int fd : tcp_) f.push_back({fd, POLLIN, 0});
            if (poll(f.data(), f.size(), 10) <= 0) continue;
            if ((f[0].revents & POLLIN) && static_cast<int>(tcp_.size()) < attesi_) {
                int c = accept(ascolto_, nullptr, nullptr);
                const int uno = 1;
                setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
                tcp_.push_back(c);
                lettori.emplace_back();
                sockaddr_in peer{};
                socklen_t l = sizeof peer;
                getpeername(c, reinterpret_cast<sockaddr*>(&peer), &l);
                peer_.push_back(peer);
                connesse_.store(static_cast<int>(tcp_.size()));
            }
            if (f[1].revents & POLLIN) {
                unsigned char b[2048];
                sockaddr_in da{};
                socklen_t l = sizeof da;
                const ssize_t r = recvfrom(udp_, b, sizeof b, 0, reinterpret_cast<sockaddr*>(&da), &l);
                for (const auto& p : peer_)
                    if (r > 0 && p.sin_port != da.sin_port)
                        sendto(udp_, b, static_cast<size_t>(r), 0, reinterpret_cast<const sockaddr*>(&p), sizeof p);
            }
            for (size_t i = 0; i + 2 < f.size(); ++i) {
                if (!(f[i + 2].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const int n = lettori[i].leggi(tcp_[i], [&](const unsigned char* frame, uint32_t l) {
                    for (size_t j = 0; j < tcp_.size(); ++j)
                        if (j != i && tcp_[j] >= 0) send(tcp_[j], frame, l, MSG_NOSIGNAL);
                });
                if (n < 0) {   // the peer went: out of the poll set, which skips negative descriptors
                    close(tcp_[i]);
                    tcp_[i] = -1;
                }
            }
        }
    }

    int ascolto_ = -1;
    int udp_ = -1;
    int attesi_ = 0;
    std::vector<int> tcp_;
    std::vector<sockaddr_in> peer_;
    std::atomic<int> connesse_{0};
    std::atomic<bool> fermo_{false};
    std::thread thread_;
};

// A raw peer of the baseline: TCP and UDP on the same local port.
struct peer_grezzo {
    int tcp = -1;
    int udp = -1;
    peer_grezzo(int porta_locale, int porta_relay) {
        tcp = socket(AF_INET, SOCK_STREAM, 0);
        const int uno = 1;
        setsockopt(tcp, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
        setsockopt(tcp, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
        sockaddr_in a = loopback(porta_locale);
        bind(tcp, reinterpret_cast<sockaddr*>(&a), sizeof a);
        udp = socket(AF_INET, SOCK_DGRAM, 0);
        bind(udp, reinterpret_cast<sockaddr*>(&a), sizeof a);
        sockaddr_in r = loopback(porta_relay);
        connect(tcp, reinterpret_cast<sockaddr*>(&r), sizeof r);
        connect(udp, reinterpret_cast<sockaddr*>(&r), sizeof r);
    }
    ~peer_grezzo() {
        close(tcp);
        close(udp);
    }
};

// One sender, one receiver on its own thread that counts what arrives.
class coppia {
public:
    virtual ~coppia() = default;
    virtual void invia(int n) = 0;
    std::atomic<int64_t> ricevuti{0};

protected:
    std::atomic<bool> fermo_{false};
    std::thread ricevitore_;
    void ferma() {
        fermo_ = true;
        if (ricevitore_.joinable()) ricevitore_.join();
    }
};

class coppia_kpn : public coppia {
public:
    coppia_kpn(int byte, bool affidabile) : messaggio_(byte, 100, 0), affidabile_(affidabile) {
        const auto p = porte_libere(3);
        kpn_crea_server(p[0], 8, "bench", password, 0, nullptr, dimensione, &server_);
        kpn_crea_client("127.0.0.1", p[0], password, p[1], "a", 0, dimensione, &a_);
        kpn_crea_client("127.0.0.1", p[0], password, p[2], "b", 0, dimensione, &b_);
        attendi_giocatori(a_, 2);
        attendi_giocatori(b_, 2);
        ricevitore_ = std::thread([this] {
            pacchetto_kpn* pk;
            while (!fermo_)
                if (kpn_ricevi(b_, 5, &pk) == 1) ++ricevuti;
        });
    }
    ~coppia_kpn() override {
        ferma();
        kpn_distruggi(a_);
        kpn_distruggi(b_);
        kpn_distruggi(server_);
    }
    void invia(int n) override {
        for (int k = 0; k < n; ++k) kpn_invia(a_, messaggio_.pacchetto(), messaggio_.lunghezza, affidabile_, false);
    }

private:
    messaggio messaggio_;
    bool affidabile_;
    connessione_kpn* server_ = nullptr;
    connessione_kpn* a_ = nullptr;
    connessione_kpn* b_ = nullptr;
};

class coppia_grezza : public coppia {
public:
    coppia_grezza(int byte, bool affidabile) : affidabile_(affidabile) {
        messaggio m(byte);
        frame_ = m.grezzo();
        const auto p = porte_libere(3);
        relay_ = std::make_unique<relay_grezzo>(p[0], 2);
        a_ = std::make_unique<peer_grezzo>(p[1], p[0]);
        attendi([&] { return relay_->connesse() == 1; }, 5000);
        b_ = std::make_unique<peer_grezzo>(p[2], p[0]);
        attendi([&] { return relay_->connesse() == 2; }, 5000);
        ricevitore_ = std::thread([this] {
            lettore_frame lf;
            unsigned char d[2048];
            while (!fermo_) {
                pollfd f[2] = {{b_->tcp, POLLIN, 0}, {b_->udp, POLLIN, 0}};
                if (poll(f, 2, 5) <= 0) continue;
                if (f[0].revents & POLLIN) {
                    const int n = lf.leggi(b_->tcp);
                    if (n > 0) ricevuti += n;
                }
                if ((f[1].revents & POLLIN) && recv(b_->udp, d, sizeof d, 0) > 0) ++ricevuti;
            }
        });
    }
    ~coppia_grezza() override { ferma(); }
    void invia(int n) override {
        for (int k = 0; k < n; ++k) send(affidabile_ ? a_->tcp : a_->udp, frame_.data(), frame_.size(), MSG_NOSIGNAL);
    }

private:
    bool affidabile_;
    std::vector<unsigned char> frame_;
    std::unique_ptr<relay_grezzo> relay_;
    std::unique_ptr<peer_grezzo> a_;
    std::unique_ptr<peer_grezzo> b_;
};

double minimo(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Sends batches and waits until they arrived (UDP may lose some: the wait is bounded and the count is
// what arrived).
void misura_coppia(benchmark::State& stato, coppia& c) {
    const int lotto = stato.range(1);
    int64_t inviati = 0;
    for (auto _ : stato) {
        c.invia(lotto);
        inviati += lotto;
        attendi([&] { return c.ricevuti.load() >= inviati; }, 200);
        inviati = std::max(inviati, c.ricevuti.load());
    }
    stato.SetItemsProcessed(c.ricevuti.load());
    stato.counters["persi"] = static_cast<double>(inviati - c.ricevuti.load());
}

void BM_KpnDaClientAClient(benchmark::State& stato) {
    coppia_kpn c(static_cast<int>(stato.range(0)), stato.range(2) != 0);
    misura_coppia(stato, c);
}
void BM_GrezzoDaClientAClient(benchmark::State& stato) {
    coppia_grezza c(static_cast<int>(stato.range(0)), stato.range(2) != 0);
    misura_coppia(stato, c);
}
// {payload bytes, batch, reliable}
BENCHMARK(BM_KpnDaClientAClient)->Args({64, 64, 1})->Args({1024, 64, 1})->Args({64, 16, 0})->UseRealTime()
    ->Repetitions(3)->ComputeStatistics("min", minimo)->ReportAggregatesOnly(true);
BENCHMARK(BM_GrezzoDaClientAClient)->Args({64, 64, 1})->Args({1024, 64, 1})->Args({64, 16, 0})->UseRealTime()
    ->Repetitions(3)->ComputeStatistics("min", minimo)->ReportAggregatesOnly(true);

constexpr int riceventi = 64;   // 63 clients plus the host's own

void BM_KpnDiffusioneA64(benchmark::State& stato) {
    const auto p = porte_libere(riceventi + 3);
    connessione_kpn* host = nullptr;
    kpn_crea_server(p[0], 128, "bench", password, p[1], "host", dimensione, &host);
    std::vector<connessione_kpn*> tutti = {host};
    for (int k = 0; k < riceventi; ++k) {   // 63 receivers and the sender, last
        connessione_kpn* c = nullptr;
        kpn_crea_client("127.0.0.1", p[0], password, p[static_cast<size_t>(2 + k)], "c", 0, dimensione, &c);
        tutti.push_back(c);
    }
    for (auto* c : tutti)
        if (!attendi_giocatori(c, riceventi + 1)) stato.SkipWithError("joins not announced");
    connessione_kpn* mittente = tutti.back();
    tutti.pop_back();
    messaggio m(64);
    for (auto _ : stato) {
        kpn_invia(mittente, m.pacchetto(), m.lunghezza, true, false);
        // In the order the server sends: from its last entry to the first (the host's own client).
        for (auto c = tutti.rbegin(); c != tutti.rend(); ++c) {
            pacchetto_kpn* pk;
            attendi([&] { return kpn_ricevi(*c, 1, &pk) == 1; }, 2000);
        }
    }
    stato.SetItemsProcessed(stato.iterations() * riceventi);
    kpn_distruggi(mittente);
    for (auto* c : tutti)
        if (c != host) kpn_distruggi(c);
    kpn_distruggi(host);
}
BENCHMARK(BM_KpnDiffusioneA64)->UseRealTime()->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)->ComputeStatistics("min", minimo)->ReportAggregatesOnly(true);

void BM_GrezzoDiffusioneA64(benchmark::State& stato) {
    const auto p = porte_libere(riceventi + 2);
    relay_grezzo relay(p[0], riceventi + 1);
    std::vector<std::unique_ptr<peer_grezzo>> tutti;
    for (int k = 0; k <= riceventi; ++k) {
        tutti.push_back(std::make_unique<peer_grezzo>(p[static_cast<size_t>(1 + k)], p[0]));
        attendi([&] { return relay.connesse() == k + 1; }, 5000);
    }
    auto mittente = std::move(tutti.back());
    tutti.pop_back();
    messaggio m(64);
    const auto frame = m.grezzo();
    std::vector<lettore_frame> lettori(tutti.size());
    for (auto _ : stato) {
        send(mittente->tcp, frame.data(), frame.size(), MSG_NOSIGNAL);
        for (size_t k = 0; k < tutti.size(); ++k)
            while (lettori[k].leggi(tutti[k]->tcp) == 0) {
            }
    }
    stato.SetItemsProcessed(stato.iterations() * riceventi);
}
BENCHMARK(BM_GrezzoDiffusioneA64)->UseRealTime()->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)->ComputeStatistics("min", minimo)->ReportAggregatesOnly(true);

double tempo_cpu_thread(std::thread& t) {
    clockid_t orologio_cpu;
    if (pthread_getcpuclockid(t.native_handle(), &orologio_cpu) != 0) return 0;
    timespec ts{};
    clock_gettime(orologio_cpu, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// The game's own load: 64 players, each sending its vehicle state (400 bytes, unreliable, filtered, every
// mask open) every 100 ms, for five seconds. Reports the server thread's share of one core over the whole run
// and the median and minimum of its one-second windows. The players' side sleeps between its 10 ms steps and
// then reads what arrived, so the only thread that runs meanwhile is the server's.
void BM_KpnCaricoPartita64(benchmark::State& stato) {
    const auto p = porte_libere(66);
    connessione_kpn* host = nullptr;
    kpn_crea_server(p[0], 128, "bench", password, p[1], "host", dimensione, &host);
    std::vector<connessione_kpn*> tutti = {host};
    for (int k = 1; k < 64; ++k) {
        connessione_kpn* c = nullptr;
        kpn_crea_client("127.0.0.1", p[0], password, p[static_cast<size_t>(1 + k)], "c", 0, dimensione, &c);
        tutti.push_back(c);
    }
    for (auto* c : tutti)
        if (!attendi_giocatori(c, 64)) stato.SkipWithError("joins not announced");
    for (int r = 1; r <= 64; ++r)
        for (int s = 0; s < 128; ++s) kpn_imposta_maschera(host, static_cast<uint16_t>(r), static_cast<uint16_t>(s), true);
    messaggio m(400, 130, 0);
    constexpr int finestre = 5;        // one-second windows
    constexpr int passi_finestra = 100;  // 10 ms steps: each player sends every 10th step
    double quota = 0;
    std::vector<double> quote;
    int64_t ricevuti = 0;
    for (auto _ : stato) {
        const double cpu_inizio = tempo_cpu_thread(host->thread);
        const auto inizio = orologio::now();
        double cpu_finestra = cpu_inizio;
        auto inizio_finestra = inizio;
        for (int passo = 0; passo < finestre * passi_finestra; ++passo) {
            for (size_t k = 0; k < tutti.size(); ++k)
                if (static_cast<int>(k % 10) == passo % 10) kpn_invia(tutti[k], m.pacchetto(), m.lunghezza, false, true);
            std::this_thread::sleep_until(inizio + std::chrono::milliseconds(10 * (passo + 1)));
            for (auto* c : tutti) {
                pacchetto_kpn* pk;
                while (kpn_ricevi(c, 0, &pk) == 1) ++ricevuti;
            }
            if ((passo + 1) % passi_finestra == 0) {
                const double cpu = tempo_cpu_thread(host->thread);
                const auto ora = orologio::now();
                quote.push_back((cpu - cpu_finestra) / std::chrono::duration<double>(ora - inizio_finestra).count());
                cpu_finestra = cpu;
                inizio_finestra = ora;
            }
        }
        const double secondi = std::chrono::duration<double>(orologio::now() - inizio).count();
        quota = (tempo_cpu_thread(host->thread) - cpu_inizio) / secondi;
        ricevuti = static_cast<int64_t>(static_cast<double>(ricevuti) / secondi);
    }
    std::sort(quote.begin(), quote.end());
    stato.counters["quota_core_server"] = quota;
    stato.counters["quota_mediana_1s"] = quote.empty() ? 0 : quote[quote.size() / 2];
    stato.counters["quota_minima_1s"] = quote.empty() ? 0 : quote.front();
    stato.counters["ricevuti_per_s"] = static_cast<double>(ricevuti);
    for (auto* c : tutti)
        if (c != host) kpn_distruggi(c);
    kpn_distruggi(host);
}
BENCHMARK(BM_KpnCaricoPartita64)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
