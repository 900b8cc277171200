// The server reads what waits on its sockets in batches and hands each receiver its share in as few sends
// as it can: every peer still gets whole packets, in the order each sender sent them, filtered as before.
#include "AiutoRete.h"

#include <gtest/gtest.h>

using namespace aiuto_rete;

namespace {

constexpr int dimensione = 1040;
constexpr const char* password = "ZOBRIT";
constexpr int per_mittente = 12;

uint32_t leggi32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Payload k of a burst: lengths that fill a datagram in different ways, the bytes telling k apart.
std::string corpo(int k) {
    const int lunghezze[] = {400, 1000, 0, 37};
    return std::string(static_cast<size_t>(lunghezze[k % 4]), static_cast<char>('a' + k));
}

struct pacchetto_visto {
    uint32_t tipo;
    uint16_t mittente;
    std::string corpo;
};

// The packets of one datagram as a peer that follows the framing cuts it; fails the test when the
// datagram is longer than a packet may be or is not a run of whole packets.
void taglia(const unsigned char* d, int n, std::vector<pacchetto_visto>* visti) {
    ASSERT_LE(n, dimensione);
    int o = 0;
    while (o < n) {
        ASSERT_GE(n - o, 16);
        ASSERT_EQ(leggi32(d + o), kpn_magia);
        const int l = static_cast<int>(leggi32(d + o + 4));
        ASSERT_GE(l, 16);
        ASSERT_LE(l, n - o);
        visti->push_back({leggi32(d + o + 8), static_cast<uint16_t>((d[o + 12] << 8) | d[o + 13]),
                          std::string(reinterpret_cast<const char*>(d + o + 16), static_cast<size_t>(l - 16))});
        o += l;
    }
}

class Raccolta : public ::testing::Test {
protected:
    void SetUp() override {
        porte_ = porte_libere(4);
        ASSERT_EQ(kpn_crea_server(porte_[0], 16, "prova", password, porte_[1], "host", dimensione, &host_), 0);
        ASSERT_EQ(kpn_crea_client("127.0.0.1", porte_[0], password, porte_[2], "a", 0, dimensione, &a_), 0);
        g_ = std::make_unique<peer_grezzo>(porte_[3]);
        ASSERT_TRUE(g_->connetti(porte_[0]));
        ASSERT_TRUE(g_->invia(pacchetto_grezzo(kpn_saluto, 0, 0xFFFF, corpo_saluto("grezzo", password))));
        ASSERT_TRUE(attendi_giocatori(host_, 3));
        ASSERT_TRUE(attendi_giocatori(a_, 3));
        // Its welcome and the three join notices.
        for (int k = 0; k < 4; ++k) {
            std::vector<unsigned char> p;
            ASSERT_TRUE(g_->leggi(&p));
        }
    }
    void TearDown() override {
        kpn_distruggi(a_);
        kpn_distruggi(host_);
    }

    std::vector<int> porte_;
    connessione_kpn* host_ = nullptr;
    connessione_kpn* a_ = nullptr;
    std::unique_ptr<peer_grezzo> g_;   // id 3
};

} // namespace

TEST_F(Raccolta, RaffichePerOgniRiceventeInteroInOrdineEFiltrate) {
    // The host and a take each other's filtered packets; the raw peer only a's.
    kpn_imposta_maschera(host_, 1, 2, true);
    kpn_imposta_maschera(host_, 2, 1, true);
    kpn_imposta_maschera(host_, 3, 2, true);
    for (int k = 0; k < per_mittente; ++k) {
        ASSERT_EQ(invia_dati(a_, 500 + k, 0, false, true, corpo(k)), 1);
        ASSERT_EQ(invia_dati(host_, 600 + k, 0, false, true, corpo(k)), 1);
        ASSERT_EQ(invia_dati(a_, 700 + k, 0, true, false, corpo(k)), 1);
    }

    // The raw peer: a's unreliable packets in whole datagrams, none of the host's.
    std::vector<pacchetto_visto> udp;
    const auto inizio = orologio::now();
    while (ms_da(inizio) < 2000 && udp.size() < per_mittente + 1u) {
        pollfd f{g_->udp(), POLLIN, 0};
        if (poll(&f, 1, udp.size() < per_mittente ? 100 : 200) <= 0) {
            if (udp.size() >= per_mittente) break;
            continue;
        }
        unsigned char d[4096];
        const ssize_t n = recv(g_->udp(), d, sizeof d, 0);
        ASSERT_GT(n, 0);
        taglia(d, static_cast<int>(n), &udp);
        if (HasFatalFailure()) return;
    }
    ASSERT_EQ(udp.size(), size_t(per_mittente));
    for (int k = 0; k < per_mittente; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(udp[k].tipo, kpn_bit_filtrato | uint32_t(500 + k));
        EXPECT_EQ(udp[k].mittente, 2);
        EXPECT_EQ(udp[k].corpo, corpo(k));
    }
    // Its reliable packets in order over TCP.
    for (int k = 0; k < per_mittente; ++k) {
        std::vector<unsigned char> p;
        ASSERT_TRUE(g_->leggi(&p)) << k;
        EXPECT_EQ(leggi32(p.data() + 8), kpn_bit_affidabile | uint32_t(700 + k));
        EXPECT_EQ(std::string(p.begin() + 16, p.end()), corpo(k));
    }

    // The library's own clients cut the same datagrams apart: each sender's packets in order.
    auto attesi = [](connessione_kpn* c, std::vector<uint32_t> udp_attesi, std::vector<uint32_t> tcp_attesi) {
        std::vector<uint32_t> visti_udp, visti_tcp;
        ricevuto r;
        while (visti_udp.size() + visti_tcp.size() < udp_attesi.size() + tcp_attesi.size() && ricevi_entro(c, &r)) {
            EXPECT_EQ(std::string(r.corpo.begin(), r.corpo.end()), corpo(static_cast<int>(r.tipo % 100)));
            (r.tipo >= 700 ? visti_tcp : visti_udp).push_back(r.tipo);
        }
        EXPECT_EQ(visti_udp, udp_attesi);
        EXPECT_EQ(visti_tcp, tcp_attesi);
        EXPECT_FALSE(ricevi_entro(c, &r, 50)) << "unexpected type " << r.tipo;
    };
    std::vector<uint32_t> da_a, da_host, affidabili;
    for (int k = 0; k < per_mittente; ++k) {
        da_a.push_back(500 + k);
        da_host.push_back(600 + k);
        affidabili.push_back(700 + k);
    }
    {
        SCOPED_TRACE("host");
        attesi(host_, da_a, affidabili);
    }
    {
        SCOPED_TRACE("a");
        attesi(a_, da_host, {});
    }
}

TEST_F(Raccolta, MoltiDatagrammiInArrivoNonFermanoLeConnessioni) {
    // Far more datagrams than one batch, garbage among them: every valid one is relayed and the
    // TCP side keeps up.
    kpn_imposta_maschera(host_, 1, 3, true);
    constexpr int numero = 300;
    for (int k = 0; k < numero; ++k) {
        if (k % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(20));   // within the buffers
        if (k % 10 == 0) ASSERT_TRUE(g_->invia_udp({'x', 'y', 'z'}, porte_[0]));
        ASSERT_TRUE(g_->invia_udp(pacchetto_grezzo(kpn_bit_filtrato | 800, 3, 1, std::vector<unsigned char>(8, 1)),
                                  porte_[0]));
    }
    ASSERT_EQ(invia_dati(a_, 900, 1, true, false, "dopo"), 1);
    int udp = 0;
    bool tcp = false;
    ricevuto r;
    while ((udp < numero || !tcp) && ricevi_entro(host_, &r)) {
        if (r.tipo == 800) ++udp;
        if (r.tipo == 900) tcp = true;
    }
    // Loopback may drop a datagram when a receive buffer is full; nearly all arrive.
    EXPECT_GE(udp, numero * 9 / 10);
    EXPECT_TRUE(tcp);
}
