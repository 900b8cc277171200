// Server and clients on 127.0.0.1: joins, ids, relay, refusals, leaves, stopping.
#include "AiutoRete.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace aiuto_rete;

namespace {

constexpr int dimensione = 1040;
constexpr const char* password = "ZOBRIT";

// A host (server with its own client, id 1) and up to a few clients, each on its own local port.
class Sessione : public ::testing::Test {
protected:
    void SetUp() override { porte_ = porte_libere(10); }
    void TearDown() override {
        for (auto* c : client_) kpn_distruggi(c);
        kpn_distruggi(host_);
    }
    int porta_server() const { return porte_[0]; }
    int porta(int k) const { return porte_[static_cast<size_t>(k)]; }

    void avvia_host(int massimo = 64) {
        ASSERT_EQ(kpn_crea_server(porta_server(), massimo, "prova", password, porta(1), "host", dimensione, &host_), 0);
        ASSERT_EQ(kpn_id_proprio(host_), 1);
    }
    // Joins a client from the next unused local port and waits until every player knows every other.
    connessione_kpn* unisci(const char* nome) {
        connessione_kpn* c = nullptr;
        const int k = prossima_porta_++;
        EXPECT_EQ(kpn_crea_client("127.0.0.1", porta_server(), password, porta(k), nome, 0, dimensione, &c), 0);
        if (!c) return nullptr;
        client_.push_back(c);
        const int n = static_cast<int>(client_.size()) + 1;
        EXPECT_TRUE(attendi_giocatori(host_, n));
        for (auto* altro : client_) EXPECT_TRUE(attendi_giocatori(altro, n));
        return c;
    }
    void lascia(connessione_kpn* c) {
        client_.erase(std::find(client_.begin(), client_.end(), c));
        kpn_distruggi(c);
    }

    std::vector<int> porte_;
    int prossima_porta_ = 2;
    connessione_kpn* host_ = nullptr;
    std::vector<connessione_kpn*> client_;
};

std::vector<int> ids(connessione_kpn* c) {
    std::vector<int> v;
    for (int i = 0; i < kpn_numero_giocatori(c); ++i) v.push_back(kpn_id_giocatore(c, i));
    return v;
}

} // namespace

TEST_F(Sessione, IdAssegnatiInOrdineERiusatiDopoUnUscita) {
    avvia_host();
    auto* a = unisci("a");
    auto* b = unisci("b");
    auto* c = unisci("c");
    EXPECT_EQ(kpn_id_proprio(a), 2);
    EXPECT_EQ(kpn_id_proprio(b), 3);
    EXPECT_EQ(kpn_id_proprio(c), 4);
    lascia(a);
    ASSERT_TRUE(attendi_giocatori(host_, 3));
    // The highest id from count + 1 = 4 down that nobody uses: 4 and 3 are taken, so 2 again.
    auto* d = unisci("d");
    EXPECT_EQ(kpn_id_proprio(d), 2);
    auto* e = unisci("e");
    EXPECT_EQ(kpn_id_proprio(e), 5);
}

TEST_F(Sessione, NuovoGiocatoreConosceSeStessoPoiGliAltriDallUltimo) {
    avvia_host();
    unisci("a");
    auto* b = unisci("b");
    // Its own join notice first, then the others' from the server's last entry to the first.
    EXPECT_EQ(ids(b), (std::vector<int>{3, 2, 1}));
    EXPECT_STREQ(kpn_nome_giocatore(b, 0), "b");
    EXPECT_STREQ(kpn_nome_giocatore(b, 2), "host");
    EXPECT_EQ(ids(host_), (std::vector<int>{1, 2, 3}));
    EXPECT_STREQ(kpn_nome_giocatore(b, 3), "");
    EXPECT_EQ(kpn_id_giocatore(b, -1), 0);
}

TEST_F(Sessione, MatriceDiInoltro) {
    avvia_host();
    auto* a = unisci("a");   // 2
    auto* b = unisci("b");   // 3
    auto* c = unisci("c");   // 4
    std::map<int, connessione_kpn*> per_id = {{1, host_}, {2, a}, {3, b}, {4, c}};
    // The host takes every filtered packet, as the game sets it up; player 2 takes those of 4 only.
    for (int s = 0; s <= 64; ++s) kpn_imposta_maschera(host_, 1, static_cast<uint16_t>(s), true);
    kpn_imposta_maschera(host_, 2, 4, true);

    struct caso {
        int mittente;
        uint16_t destinazione;
        bool affidabile;
        bool filtrato;
        std::set<int> riceventi;
    };
    const std::vector<caso> casi = {
        {4, 0, true, false, {1, 2, 3}},
        {4, 2, true, false, {2}},
        {4, 0xFFFF, true, false, {}},
        {4, 0, true, true, {1, 2, 3}},   // the filter plays no part on TCP
        {4, 0, false, false, {1, 2, 3}},
        {4, 3, false, false, {3}},
        {4, 0, false, true, {1, 2}},
        {3, 0, false, true, {1}},
        {1, 0, false, true, {}},          // nobody has bit 1 but the host itself
        {2, 0, true, false, {1, 3, 4}},
    };
    uint32_t tipo = 100;
    for (const auto& k : casi) {
        SCOPED_TRACE("tipo " + std::to_string(tipo));
        ASSERT_EQ(invia_dati(per_id[k.mittente], tipo, k.destinazione, k.affidabile, k.filtrato, "carico"), 1);
        // A marker behind it on the same path, to everyone: whoever sees the marker has seen the packet.
        ASSERT_EQ(invia_dati(per_id[k.mittente], 999, 0, k.affidabile, false), 1);
        for (auto& [id, conn] : per_id) {
            if (id == k.mittente) continue;
            std::set<uint32_t> visti;
            ricevuto r;
            while (ricevi_entro(conn, &r, 1000)) {
                visti.insert(r.tipo);
                if (r.tipo == 999) break;
                EXPECT_EQ(r.mittente, k.mittente);
                EXPECT_EQ(r.corpo, (std::vector<unsigned char>{'c', 'a', 'r', 'i', 'c', 'o'}));
            }
            EXPECT_EQ(visti.count(999), 1u) << "id " << id;
            EXPECT_EQ(visti.count(tipo), k.riceventi.count(id)) << "id " << id;
        }
        ++tipo;
    }
}

TEST_F(Sessione, CodiciDiErroreDiConnessione) {
    avvia_host(2);
    connessione_kpn* c = nullptr;
    EXPECT_EQ(kpn_crea_client("127.0.0.1", porta_server(), "sbagliata", porta(6), "x", 0, dimensione, &c),
              kpn_errore_accetta);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(kpn_crea_client("127.0.0.1", porta(9), password, porta(7), "x", 0, dimensione, &c),
              kpn_errore_connessione);
    unisci("a");   // the host's own client and a: the server is full
    EXPECT_EQ(kpn_crea_client("127.0.0.1", porta_server(), password, porta(8), "x", 0, dimensione, &c),
              kpn_errore_chiusa);
    EXPECT_EQ(c, nullptr);
    // The same local port twice is refused at bind instead of losing datagrams.
    EXPECT_EQ(kpn_crea_client("127.0.0.1", porta_server(), password, porta(1), "x", 0, dimensione, &c),
              kpn_errore_bind);
    EXPECT_EQ(kpn_numero_giocatori(host_), 2);
}

TEST_F(Sessione, PortaLocaleZeroUsaLaStessaPortaPerTcpEUdp) {
    avvia_host();
    connessione_kpn* c = nullptr;
    ASSERT_EQ(kpn_crea_client("127.0.0.1", porta_server(), password, 0, "zero", 0, dimensione, &c), 0);
    client_.push_back(c);
    ASSERT_TRUE(attendi_giocatori(host_, 2));
    ASSERT_EQ(invia_dati(host_, 300, 0, false, false), 1);
    ricevuto r;
    ASSERT_TRUE(ricevi_entro(c, &r));
    EXPECT_EQ(r.tipo, 300u);
}

TEST_F(Sessione, UscitaAnnunciataSubitoAgliAltri) {
    avvia_host();
    auto* a = unisci("a");
    auto* b = unisci("b");
    const auto t = orologio::now();
    lascia(a);
    ASSERT_TRUE(attendi_giocatori(host_, 2, 1000));
    ASSERT_TRUE(attendi_giocatori(b, 2, 1000));
    EXPECT_LT(ms_da(t), 300);
    EXPECT_EQ(ids(b), (std::vector<int>{3, 1}));
}

TEST_F(Sessione, ArrestoDelServerRapido) {
    avvia_host();
    unisci("a");
    EXPECT_EQ(kpn_stato_server(host_), 1);
    const auto t = orologio::now();
    kpn_distruggi(host_);
    host_ = nullptr;
    EXPECT_LT(ms_da(t), 200);
    // The client sees the server gone.
    EXPECT_TRUE(attendi_che([&] {
        pacchetto_kpn* p;
        return kpn_ricevi(client_[0], 0, &p) < 0;
    }, 1000));
}

TEST_F(Sessione, SenzaHandleOClient) {
    pacchetto_kpn* p = nullptr;
    EXPECT_EQ(kpn_ricevi(nullptr, 0, &p), -1);
    EXPECT_EQ(kpn_invia(nullptr, p, 16, true, false), -1);
    EXPECT_EQ(kpn_numero_giocatori(nullptr), 0);
    EXPECT_EQ(kpn_id_proprio(nullptr), 0);
    EXPECT_STREQ(kpn_nome_giocatore(nullptr, 0), "");
    kpn_distruggi(nullptr);
    // A server without a player of its own has no client to receive with.
    connessione_kpn* solo = nullptr;
    ASSERT_EQ(kpn_crea_server(porta_server(), 8, "solo", password, 0, nullptr, dimensione, &solo), 0);
    EXPECT_EQ(kpn_ricevi(solo, 0, &p), -1);
    kpn_imposta_maschera(solo, 5, 1, true);   // no such player: nothing happens
    kpn_distruggi(solo);
}

TEST(SessioneLenta, ServerMutoDaErroreBenvenutoDopoCinqueSecondi) {
    const auto p = porte_libere(2);
    socket_kpn* muto = nullptr;
    ASSERT_EQ(kpn_socket_tcp(p[0], true, &muto), 0);   // listens, never accepts or answers
    connessione_kpn* c = nullptr;
    const auto t = orologio::now();
    EXPECT_EQ(kpn_crea_client("127.0.0.1", p[0], password, p[1], "x", 0, dimensione, &c), kpn_errore_benvenuto);
    EXPECT_GE(ms_da(t), 4500);
    EXPECT_LT(ms_da(t), 8000);
    kpn_chiudi_socket(muto);
}
