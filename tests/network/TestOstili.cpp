// Hostile peers on raw sockets: the server and the clients keep running, the other players keep
// exchanging packets and nothing malformed reaches the game.
#include "AiutoRete.h"

#include <gtest/gtest.h>

#include <random>

using namespace aiuto_rete;

namespace {

constexpr int dimensione = 1040;
constexpr const char* password = "ZOBRIT";

std::vector<unsigned char> testo(const std::string& s) { return {s.begin(), s.end()}; }

// A host (id 1) and one client (id 2); raw peers join from the remaining ports.
class Ostili : public ::testing::Test {
protected:
    void SetUp() override {
        porte_ = porte_libere(8);
        ASSERT_EQ(kpn_crea_server(porte_[0], 16, "prova", password, porte_[1], "host", dimensione, &host_), 0);
        ASSERT_EQ(kpn_crea_client("127.0.0.1", porte_[0], password, porte_[2], "a", 0, dimensione, &a_), 0);
        ASSERT_TRUE(attendi_giocatori(host_, 2));
        ASSERT_TRUE(attendi_giocatori(a_, 2));
    }
    void TearDown() override {
        kpn_distruggi(a_);
        kpn_distruggi(host_);
    }
    // A raw peer that is admitted with the right password (id 3 when it is the third player).
    std::unique_ptr<peer_grezzo> unisci_grezzo(int k, const std::string& nome = "grezzo") {
        auto g = std::make_unique<peer_grezzo>(porte_[static_cast<size_t>(k)]);
        EXPECT_TRUE(g->connetti(porte_[0]));
        EXPECT_TRUE(g->invia(pacchetto_grezzo(kpn_saluto, 0, 0xFFFF, corpo_saluto(nome, password))));
        std::vector<unsigned char> p;
        EXPECT_TRUE(g->leggi(&p));
        EXPECT_EQ(tipo_di(p), kpn_benvenuto);
        EXPECT_TRUE(attendi_giocatori(host_, 3));
        EXPECT_TRUE(attendi_giocatori(a_, 3));
        return g;
    }
    // Host and a still exchange reliable and unreliable packets, and nothing else is waiting for them.
    void giocatori_sani() {
        for (bool affidabile : {true, false}) {
            ASSERT_EQ(invia_dati(host_, 700, 2, affidabile, false, "h"), 1);
            ASSERT_EQ(invia_dati(a_, 701, 1, affidabile, false, "a"), 1);
            ricevuto r;
            ASSERT_TRUE(ricevi_entro(a_, &r));
            EXPECT_EQ(r.tipo, 700u);
            EXPECT_EQ(r.mittente, 1);
            ASSERT_TRUE(ricevi_entro(host_, &r));
            EXPECT_EQ(r.tipo, 701u);
            EXPECT_EQ(r.mittente, 2);
        }
        ricevuto r;
        EXPECT_FALSE(ricevi_entro(a_, &r, 50)) << "unexpected type " << r.tipo;
        EXPECT_FALSE(ricevi_entro(host_, &r, 50)) << "unexpected type " << r.tipo;
    }

    std::vector<int> porte_;
    connessione_kpn* host_ = nullptr;
    connessione_kpn* a_ = nullptr;
};

} // namespace

TEST_F(Ostili, SpazzaturaSuTcpEUdp) {
    peer_grezzo g(porte_[3]);
    ASSERT_TRUE(g.connetti(porte_[0]));
    std::mt19937 caso(7);
    std::vector<unsigned char> spazzatura(600);
    for (auto& b : spazzatura) b = static_cast<unsigned char>(caso());
    ASSERT_TRUE(g.invia(spazzatura));
    ASSERT_TRUE(g.invia_udp(spazzatura, porte_[0]));
    ASSERT_TRUE(g.invia_udp(spazzatura, porte_[2]));   // straight at a client
    giocatori_sani();
    EXPECT_EQ(kpn_numero_giocatori(host_), 2);
}

TEST_F(Ostili, SalutoConNomeSenzaTerminatore) {
    auto g = unisci_grezzo(3, "");
    peer_grezzo intruso(porte_[4]);
    ASSERT_TRUE(intruso.connetti(porte_[0]));
    // Nobody's name field is read past its 32 bytes.
    ASSERT_TRUE(intruso.invia(pacchetto_grezzo(kpn_saluto, 0, 0xFFFF, corpo_saluto("", password, true))));
    std::vector<unsigned char> p;
    ASSERT_TRUE(intruso.leggi(&p));
    EXPECT_EQ(tipo_di(p), kpn_benvenuto);
    ASSERT_TRUE(attendi_giocatori(a_, 4));
    EXPECT_STREQ(kpn_nome_giocatore(a_, 3), std::string(31, 'N').c_str());
    giocatori_sani();
}

TEST_F(Ostili, SalutiRifiutati) {
    struct caso {
        const char* nome;
        std::vector<unsigned char> primo;
    };
    const std::vector<caso> casi = {
        {"password senza terminatore", pacchetto_grezzo(kpn_saluto, 0, 0xFFFF, corpo_saluto("x", "", false, true))},
        {"password sbagliata", pacchetto_grezzo(kpn_saluto, 0, 0xFFFF, corpo_saluto("x", "ZOBRI"))},
        {"dati prima del saluto", pacchetto_grezzo(5, 0, 0, testo("ciao"))},
        {"saluto corto", pacchetto_grezzo(kpn_saluto, 0, 0xFFFF, testo("corto"))},
        {"saluto al giocatore 1", pacchetto_grezzo(kpn_saluto, 0, 1, corpo_saluto("x", password))},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.nome);
        peer_grezzo g(porte_[3]);
        ASSERT_TRUE(g.connetti(porte_[0]));
        ASSERT_TRUE(g.invia(k.primo));
        std::vector<unsigned char> p;
        ASSERT_TRUE(g.leggi(&p));
        EXPECT_EQ(tipo_di(p), kpn_rifiuto);
        EXPECT_TRUE(g.chiusa_entro(1000));
        EXPECT_TRUE(attendi_giocatori(host_, 2));
    }
    giocatori_sani();
}

TEST_F(Ostili, MittenteFalsificatoEAnnunciFalsi) {
    auto g = unisci_grezzo(3);   // id 3
    // Over TCP: a packet that claims to be from player 2, a forged join notice, a leave notice.
    ASSERT_TRUE(g->invia(pacchetto_grezzo(800, 2, 0, testo("falso"))));
    std::vector<unsigned char> ingresso(36, 0);
    ingresso[0] = 'Z';
    ingresso[33] = 9;
    ASSERT_TRUE(g->invia(pacchetto_grezzo(kpn_ingresso, 0xFFFF, 0, ingresso)));
    ASSERT_TRUE(g->invia(pacchetto_grezzo(kpn_uscita, 0xFFFF, 0, {0, 1, 0, 0})));
    // Over UDP from its own port (its TCP port): posing as player 2.
    ASSERT_TRUE(g->invia_udp(pacchetto_grezzo(801, 2, 0, testo("falso")), porte_[0]));
    // From another port of the same address, posing as itself.
    peer_grezzo altro(porte_[5]);
    ASSERT_TRUE(altro.invia_udp(pacchetto_grezzo(802, 3, 0, testo("falso")), porte_[0]));
    // Oversized length, then bytes that are no packet.
    ASSERT_TRUE(g->invia(pacchetto_grezzo(803, 3, 0, std::vector<unsigned char>(64, 1), 5000)));
    giocatori_sani();
    EXPECT_EQ(kpn_numero_giocatori(a_), 3);

    // What it sends under its own id still goes through, on both paths.
    ASSERT_TRUE(g->invia(pacchetto_grezzo(kpn_bit_affidabile | 804, 3, 2, testo("vero"))));
    ricevuto r;
    ASSERT_TRUE(ricevi_entro(a_, &r));
    EXPECT_EQ(r.tipo, 804u);
    EXPECT_EQ(r.mittente, 3);
    ASSERT_TRUE(g->invia_udp(pacchetto_grezzo(805, 3, 2, testo("vero")), porte_[0]));
    ASSERT_TRUE(ricevi_entro(a_, &r));
    EXPECT_EQ(r.tipo, 805u);
}

TEST_F(Ostili, UdpVersoIlClientDaUnIndirizzoSconosciuto) {
    peer_grezzo g(porte_[3]);
    // A datagram that claims to be the server's, sent to the client's port from elsewhere.
    ASSERT_TRUE(g.invia_udp(pacchetto_grezzo(900, 0xFFFF, 0, testo("falso")), porte_[2]));
    ASSERT_TRUE(g.invia_udp(pacchetto_grezzo(901, 1, 2, testo("falso")), porte_[2]));
    giocatori_sani();
}

// A fake server that speaks to a real client: forged tables, odd lengths, data right behind the welcome.
TEST(ServerOstile, ClientRestaLimitatoENonPerdeDati) {
    const auto porte = porte_libere(3);
    int ascolto = socket(AF_INET, SOCK_STREAM, 0);
    const int uno = 1;
    setsockopt(ascolto, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
    sockaddr_in a = peer_grezzo::indirizzo(porte[0]);
    ASSERT_EQ(bind(ascolto, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(ascolto, 4), 0);
    int udp_server = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_EQ(bind(udp_server, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);

    std::thread finto([&] {
        pollfd f{ascolto, POLLIN, 0};
        if (poll(&f, 1, 3000) <= 0) return;
        int c = accept(ascolto, nullptr, nullptr);
        unsigned char saluto[84];
        if (recv(c, saluto, sizeof saluto, MSG_WAITALL) != 84) return;
        std::vector<unsigned char> tutto = pacchetto_grezzo(kpn_benvenuto, 0xFFFF, 5);
        auto aggiungi = [&](const std::vector<unsigned char>& p) { tutto.insert(tutto.end(), p.begin(), p.end()); };
        aggiungi(pacchetto_grezzo(kpn_bit_affidabile | 300, 1, 0, testo("dietro al benvenuto")));
        for (int k = 0; k < 200; ++k) {
            std::vector<unsigned char> corpo(36, 0);
            std::memset(corpo.data(), 'A' + k % 26, 32);   // no terminator
            corpo[32] = static_cast<unsigned char>(k >> 8);
            corpo[33] = static_cast<unsigned char>(k);
            aggiungi(pacchetto_grezzo(kpn_ingresso, 0xFFFF, 5, corpo));
        }
        aggiungi(pacchetto_grezzo(kpn_ingresso, 0xFFFF, 5, std::vector<unsigned char>(4, 0)));   // too short
        aggiungi(pacchetto_grezzo(kpn_uscita, 0xFFFF, 5));                                       // too short
        aggiungi(pacchetto_grezzo(kpn_uscita, 7, 5, {0, 1, 0, 0}));                              // not the server
        aggiungi(pacchetto_grezzo(kpn_bit_affidabile | 301, 1, 0, testo("fine")));
        send(c, tutto.data(), tutto.size(), MSG_NOSIGNAL);
        // A datagram from the server's own port is the server's.
        sockaddr_in client = peer_grezzo::indirizzo(porte[1]);
        const auto d = pacchetto_grezzo(302, 1, 0, testo("udp"));
        sendto(udp_server, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&client), sizeof client);
        pollfd g{c, POLLIN, 0};
        poll(&g, 1, 3000);   // until the client goes
        close(c);
    });

    connessione_kpn* c = nullptr;
    ASSERT_EQ(kpn_crea_client("127.0.0.1", porte[0], password, porte[1], "vittima", 0, dimensione, &c), 0);
    EXPECT_EQ(kpn_id_proprio(c), 5);
    // The reliable packets in order, the first one queued right behind the welcome; the datagram may
    // come in between.
    std::vector<uint32_t> affidabili;
    bool udp = false;
    ricevuto r;
    while ((affidabili.size() < 2 || !udp) && ricevi_entro(c, &r)) {
        if (r.tipo == 302u) udp = true; else affidabili.push_back(r.tipo);
    }
    EXPECT_EQ(affidabili, (std::vector<uint32_t>{300u, 301u}));
    EXPECT_TRUE(udp);
    EXPECT_EQ(kpn_numero_giocatori(c), kpn_massimo_giocatori);
    EXPECT_EQ(std::strlen(kpn_nome_giocatore(c, 0)), 31u);
    EXPECT_EQ(kpn_id_giocatore(c, 1), 1);   // the notice of id 1 was not taken as a leave
    kpn_distruggi(c);
    finto.join();
    close(ascolto);
    close(udp_server);
}
