// Stuck and hostile peers against a live server: meanwhile a well-behaved host and client exchange a
// reliable message every 100 ms with bounded latency and nothing lost, the stuck peer is dropped within
// a bounded time, and the server still stops at once.
#include "AiutoRete.h"
#include "KPN_Interno.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>

using namespace aiuto_rete;

namespace {

constexpr int dimensione = 1040;
constexpr const char* password = "ZOBRIT";
constexpr int latenza_massima_ms = 200;
constexpr int arresto_massimo_ms = 200;
constexpr uint32_t tipo_ping = 700;
constexpr uint32_t tipo_diffusione = 701;

int64_t adesso_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(orologio::now().time_since_epoch()).count();
}

// Whether the server closed or reset a raw connection, without reading what waits in it.
bool chiusa_dal_server(int fd) {
    pollfd f{fd, POLLRDHUP, 0};
    return poll(&f, 1, 0) > 0 && (f.revents & (POLLERR | POLLHUP | POLLRDHUP));
}

// A raw peer that reads next to nothing: a receive buffer of a few KB, set before it connects.
std::unique_ptr<peer_grezzo> peer_che_non_legge() {
    auto g = std::make_unique<peer_grezzo>(0);
    const int piccolo = 4096;
    setsockopt(g->tcp(), SOL_SOCKET, SO_RCVBUF, &piccolo, sizeof piccolo);
    return g;
}

// Joins a raw peer with the right password and reads its welcome; its player id, 0 on failure.
uint16_t unisci(peer_grezzo& g, int porta_server, const char* nome) {
    if (!g.connetti(porta_server)) return 0;
    if (!g.invia(pacchetto_grezzo(kpn_saluto, 0, 0xFFFF, corpo_saluto(nome, password)))) return 0;
    std::vector<unsigned char> p;
    if (!g.leggi(&p) || tipo_di(p) != kpn_benvenuto) return 0;
    return parola16(p, 14);
}

// Sends one data packet from a client: a sequence number and the sending time, padded to `lunghezza`.
int invia_sequenza(connessione_kpn* c, uint32_t tipo, uint16_t destinazione, uint32_t sequenza, int lunghezza = 28) {
    std::vector<uint32_t> parole(dimensione / 4, 0);
    auto* p = reinterpret_cast<pacchetto_kpn*>(parole.data());
    p->tipo = tipo;
    p->destinazione = destinazione;
    const int64_t t = adesso_us();
    std::memcpy(kpn_corpo(p), &sequenza, 4);
    std::memcpy(kpn_corpo(p) + 4, &t, 8);
    return kpn_invia(c, p, lunghezza, true, false);
}

// The well-behaved pair: host (id 1) and client a (id 2) ping each other every 100 ms; every data packet
// they receive is checked for order and loss per sender and type, and its latency recorded.
struct coppia {
    connessione_kpn* host = nullptr;
    connessione_kpn* a = nullptr;
    uint32_t inviati = 0;   // pings sent by each side
    std::map<std::pair<int, uint32_t>, uint32_t> attesi[2];   // (sender, type) -> next sequence
    int peggiore_ms = 0;
    bool fuori_ordine = false;
    int errore = 0;
    orologio::time_point ultimo_ping = orologio::now() - std::chrono::seconds(1);

    void passo() {
        if (ms_da(ultimo_ping) >= 100) {
            ultimo_ping = orologio::now();
            if (invia_sequenza(host, tipo_ping, 2, inviati) != 1) errore = 1;
            if (invia_sequenza(a, tipo_ping, 1, inviati) != 1) errore = 2;
            ++inviati;
        }
        ricevi(host, 0);
        ricevi(a, 1);
    }
    void ricevi(connessione_kpn* c, int k) {
        for (;;) {
            pacchetto_kpn* p = nullptr;
            const int r = kpn_ricevi(c, 0, &p);
            if (r < 0) errore = r;
            if (r != 1) return;
            uint32_t sequenza;
            int64_t t;
            std::memcpy(&sequenza, kpn_corpo(p), 4);
            std::memcpy(&t, kpn_corpo(p) + 4, 8);
            uint32_t& atteso = attesi[k][{p->mittente, p->tipo}];
            if (sequenza != atteso) fuori_ordine = true;
            atteso = sequenza + 1;
            peggiore_ms = std::max(peggiore_ms, static_cast<int>((adesso_us() - t) / 1000));
        }
    }
    // Pings of the other side received so far.
    uint32_t ricevuti(int k, int mittente) { return attesi[k][{mittente, tipo_ping}]; }
};

// One hostile peer (or several): started against the running server, stepped with the pair, asked
// whether the server has dropped it, stopped at the end.
struct attacco {
    std::function<void()> passo = [] {};
    std::function<bool()> respinto;
    std::function<void()> ferma = [] {};
};

struct caso_ostile {
    const char* nome;
    int limite_ms;                 // the stuck peer is dropped within this long after the attack starts
    std::vector<int> motivi;       // what the server may report for it
    int espulsioni;                // how many drops it reports
    std::function<attacco(int porta_server, coppia& c, std::vector<connessione_kpn*>& altri)> avvia;
};

class Bloccati : public ::testing::TestWithParam<int> {};

const std::vector<caso_ostile>& casi() {
    static const std::vector<caso_ostile> v = {
        {"unito che non legge, inondato", 3000, {kpn_motivo_coda_piena, kpn_motivo_coda_ferma}, 1,
         [](int porta, coppia&, std::vector<connessione_kpn*>&) {
             auto vittima = std::shared_ptr<peer_grezzo>(peer_che_non_legge());
             const uint16_t id = unisci(*vittima, porta, "muto");
             auto inondatore = std::make_shared<peer_grezzo>(0);
             const uint16_t id_inondatore = unisci(*inondatore, porta, "piena");
             EXPECT_NE(id, 0);
             EXPECT_NE(id_inondatore, 0);
             auto basta = std::make_shared<std::atomic<bool>>(false);
             // 1 KB packets to the silent peer as fast as the server takes them.
             auto filo = std::make_shared<std::thread>([=] {
                 const auto p = pacchetto_grezzo(kpn_bit_affidabile | 800, id_inondatore, id,
                                                 std::vector<unsigned char>(1008, 7));
                 size_t fatto = 0;
                 const auto inizio = orologio::now();
                 while (!basta->load() && ms_da(inizio) < 10000) {
                     const ssize_t r = send(inondatore->tcp(), p.data() + fatto, p.size() - fatto,
                                            MSG_NOSIGNAL | MSG_DONTWAIT);
                     if (r < 0 && errno != EAGAIN && errno != EINTR) return;
                     if (r > 0) fatto = (fatto + static_cast<size_t>(r)) % p.size();
                     if (r < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                 }
             });
             attacco a;
             a.respinto = [=] { return chiusa_dal_server(vittima->tcp()); };
             a.ferma = [=] {
                 basta->store(true);
                 filo->join();
             };
             return a;
         }},
        {"congelato durante una diffusione a 100 Hz", 5000, {kpn_motivo_coda_piena, kpn_motivo_coda_ferma}, 1,
         [](int porta, coppia& c, std::vector<connessione_kpn*>&) {
             auto vittima = std::shared_ptr<peer_grezzo>(peer_che_non_legge());
             EXPECT_NE(unisci(*vittima, porta, "gelo"), 0);
             auto ultimo = std::make_shared<orologio::time_point>(orologio::now());
             auto sequenza = std::make_shared<uint32_t>(0);
             attacco a;
             // The host sends 1 KB to everyone every 10 ms.
             a.passo = [&c, ultimo, sequenza] {
                 if (ms_da(*ultimo) < 10) return;
                 *ultimo = orologio::now();
                 if (invia_sequenza(c.host, tipo_diffusione, 0, (*sequenza)++, dimensione) != 1) c.errore = 3;
             };
             a.respinto = [=] { return chiusa_dal_server(vittima->tcp()); };
             return a;
         }},
        {"20 connessioni senza saluto su un server da 16, poi un ingresso", 4500, {kpn_motivo_senza_saluto}, 20,
         [](int porta, coppia&, std::vector<connessione_kpn*>& altri) {
             auto muti = std::make_shared<std::vector<std::unique_ptr<peer_grezzo>>>();
             for (int k = 0; k < 20; ++k) {
                 muti->push_back(std::make_unique<peer_grezzo>(0));
                 EXPECT_TRUE(muti->back()->connetti(porta));
             }
             std::this_thread::sleep_for(std::chrono::milliseconds(100));   // all accepted meanwhile
             // A player with the right password still gets in, long before the silent ones time out.
             connessione_kpn* b = nullptr;
             const auto t = orologio::now();
             EXPECT_EQ(kpn_crea_client("127.0.0.1", porta, password, 0, "b", 0, dimensione, &b), 0);
             EXPECT_LT(ms_da(t), 1000);
             if (b) altri.push_back(b);
             attacco a;
             a.respinto = [=] {
                 for (const auto& g : *muti)
                     if (!chiusa_dal_server(g->tcp())) return false;
                 return true;
             };
             return a;
         }},
        {"mezzo saluto e poi silenzio", 4500, {kpn_motivo_senza_saluto}, 1,
         [](int porta, coppia&, std::vector<connessione_kpn*>&) {
             auto g = std::make_shared<peer_grezzo>(0);
             EXPECT_TRUE(g->connetti(porta));
             auto saluto = pacchetto_grezzo(kpn_saluto, 0, 0xFFFF, corpo_saluto("lento", password));
             saluto.resize(40);
             EXPECT_TRUE(g->invia(saluto));
             attacco a;
             a.respinto = [=] { return chiusa_dal_server(g->tcp()); };
             return a;
         }},
    };
    return v;
}

} // namespace

TEST_P(Bloccati, LaCoppiaSanaNonNeRisente) {
    const caso_ostile& k = casi()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(k.nome);
    const auto porte = porte_libere(3);
    coppia c;
    ASSERT_EQ(kpn_crea_server(porte[0], 16, "prova", password, porte[1], "host", dimensione, &c.host), 0);
    ASSERT_EQ(kpn_crea_client("127.0.0.1", porte[0], password, porte[2], "a", 0, dimensione, &c.a), 0);
    ASSERT_TRUE(attendi_giocatori(c.host, 2));
    ASSERT_TRUE(attendi_giocatori(c.a, 2));
    for (int i = 0; i < 5; ++i) {   // the pair runs before the attack too
        c.passo();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::vector<connessione_kpn*> altri;
    std::vector<int> motivi;
    const auto inizio = orologio::now();
    attacco a = k.avvia(porte[0], c, altri);
    int respinto_ms = -1;
    // Until the stuck peer is dropped, then one more second of play.
    while (ms_da(inizio) < k.limite_ms + 2000 && (respinto_ms < 0 || ms_da(inizio) < respinto_ms + 1000)) {
        c.passo();
        a.passo();
        for (auto* b : altri) {
            pacchetto_kpn* p;
            kpn_ricevi(b, 0, &p);
        }
        int id, motivo;
        while (kpn_espulsione(c.host, &id, &motivo)) motivi.push_back(motivo);
        if (respinto_ms < 0 && a.respinto()) respinto_ms = ms_da(inizio);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Every ping sent has arrived, in order.
    const uint32_t inviati = c.inviati;
    EXPECT_TRUE(attendi_che([&] {
        c.ricevi(c.host, 0);
        c.ricevi(c.a, 1);
        return c.ricevuti(0, 2) == inviati && c.ricevuti(1, 1) == inviati;
    }, 1000)) << c.ricevuti(0, 2) << " and " << c.ricevuti(1, 1) << " of " << inviati;
    EXPECT_FALSE(c.fuori_ordine);
    EXPECT_EQ(c.errore, 0);
    EXPECT_LT(c.peggiore_ms, latenza_massima_ms);
    EXPECT_GE(respinto_ms, 0) << "still connected after " << k.limite_ms + 2000 << " ms";
    EXPECT_LE(respinto_ms, k.limite_ms);
    EXPECT_EQ(static_cast<int>(motivi.size()), k.espulsioni);
    for (int m : motivi) EXPECT_NE(std::find(k.motivi.begin(), k.motivi.end(), m), k.motivi.end()) << m;
    std::printf("%s: dropped after %d ms, worst latency of the pair %d ms\n", k.nome, respinto_ms, c.peggiore_ms);

    for (auto* b : altri) kpn_distruggi(b);
    kpn_distruggi(c.a);
    const auto t = orologio::now();
    kpn_distruggi(c.host);
    EXPECT_LT(ms_da(t), arresto_massimo_ms);
    a.ferma();
}

INSTANTIATE_TEST_SUITE_P(Ostili, Bloccati, ::testing::Range(0, 4));

// A server that accepts the connection but never reads: a client's sends fail, or the server counts as
// lost, within the stated time, and no call of the client blocks.
TEST(ServerCheNonLegge, IlClientNonSiBlocca) {
    const auto porte = porte_libere(2);
    int ascolto = socket(AF_INET, SOCK_STREAM, 0);
    const int uno = 1;
    setsockopt(ascolto, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
    const int piccolo = 4096;
    setsockopt(ascolto, SOL_SOCKET, SO_RCVBUF, &piccolo, sizeof piccolo);   // inherited by the connection
    sockaddr_in a = peer_grezzo::indirizzo(porte[0]);
    ASSERT_EQ(bind(ascolto, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(ascolto, 4), 0);
    std::atomic<bool> fine{false};
    std::thread finto([&] {
        pollfd f{ascolto, POLLIN, 0};
        if (poll(&f, 1, 3000) <= 0) return;
        int c = accept(ascolto, nullptr, nullptr);
        unsigned char saluto[84];
        if (recv(c, saluto, sizeof saluto, MSG_WAITALL) != 84) return;
        const auto b = pacchetto_grezzo(kpn_benvenuto, 0xFFFF, 2);
        send(c, b.data(), b.size(), MSG_NOSIGNAL);
        // From here on it reads nothing.
        const auto inizio = orologio::now();
        while (!fine.load() && ms_da(inizio) < 15000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        close(c);
    });

    connessione_kpn* c = nullptr;
    ASSERT_EQ(kpn_crea_client("127.0.0.1", porte[0], password, porte[1], "vittima", 0, dimensione, &c), 0);
    const auto inizio = orologio::now();
    int peggiore_ms = 0;
    int esito = 1;
    int fallito_ms = -1;
    uint32_t n = 0;
    // A game frame: one 1 KB reliable send and one receive every 2 ms until the client reports failure.
    while (ms_da(inizio) < 8000) {
        const auto t = orologio::now();
        esito = invia_sequenza(c, 900, 0, n++, dimensione);
        pacchetto_kpn* p;
        const int r = kpn_ricevi(c, 0, &p);
        peggiore_ms = std::max(peggiore_ms, ms_da(t));
        if (esito != 1 || r < 0) {
            fallito_ms = ms_da(inizio);
            if (esito == 1) esito = r;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(esito == kpn_errore_invio_parziale || esito == kpn_errore_chiusa) << esito;
    EXPECT_GE(fallito_ms, 0);
    EXPECT_LE(fallito_ms, 4000);   // the queue overflows, or stands still for 3 s
    // The game goes on polling: the server, which still reads nothing, counts as lost once the queue has
    // stood still for its time, and stays lost; no poll waits.
    const auto dopo = orologio::now();
    int r = 0;
    while (r >= 0 && ms_da(dopo) < 5000) {
        const auto t = orologio::now();
        pacchetto_kpn* p;
        r = kpn_ricevi(c, 0, &p);
        peggiore_ms = std::max(peggiore_ms, ms_da(t));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(r, kpn_errore_chiusa);
    EXPECT_LE(ms_da(dopo), 3500);
    EXPECT_EQ(invia_sequenza(c, 900, 0, n, 16), kpn_errore_chiusa);
    EXPECT_LT(peggiore_ms, 50);
    const auto t = orologio::now();
    kpn_distruggi(c);
    EXPECT_LT(ms_da(t), arresto_massimo_ms);
    fine.store(true);
    finto.join();
    close(ascolto);
}

// The send queue on a socket pair whose far end reads only when told: packets go whole or not at all,
// in order, and a queue that the socket takes nothing of for its time stands still. The clock is given.
TEST(CodaUscita, PacchettiInteriInOrdineEFerma) {
    int coppia_fd[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, coppia_fd), 0);
    const int piccolo = 4096;
    setsockopt(coppia_fd[0], SOL_SOCKET, SO_SNDBUF, &piccolo, sizeof piccolo);
    socket_kpn s;
    s.descrittore = coppia_fd[0];
    s.connesso = true;
    coda_uscita_kpn coda;
    ASSERT_TRUE(coda.alloca(8 * 1024));
    EXPECT_FALSE(coda.alloca(8 * 1024));

    std::vector<uint32_t> parole(dimensione / 4, 0);
    auto* p = reinterpret_cast<pacchetto_kpn*>(parole.data());
    int64_t t = 1000;
    int accettati = 0;
    int esito = 1;
    // 1000-byte packets until one finds no room: the kernel's few KB and then the 8 KB queue.
    while ((esito = [&] {
               p->tipo = 5;
               p->mittente = 1;
               p->destinazione = 2;
               std::memset(kpn_corpo(p), accettati & 0xFF, 1000 - 16);
               return coda.invia(&s, p, 1000, t);
           }()) == 1) {
        EXPECT_EQ(p->lunghezza, 1000u);   // the header is back in host order
        EXPECT_EQ(p->tipo, 5u);
        if (++accettati > 1000) break;
    }
    EXPECT_EQ(esito, kpn_errore_invio_parziale);
    EXPECT_GT(coda.riempimento(), 8 * 1024 - 1000);
    EXPECT_LE(coda.riempimento(), 8 * 1024);
    EXPECT_FALSE(coda.ferma(t + kpn_attesa_coda_ms - 1));
    EXPECT_TRUE(coda.ferma(t + kpn_attesa_coda_ms));

    // The far end reads everything while the queue drains: the accepted packets, whole and in order.
    std::vector<unsigned char> letti;
    for (int giro = 0; giro < 2000 && static_cast<int>(letti.size()) < accettati * 1000; ++giro) {
        unsigned char b[4096];
        const ssize_t r = recv(coppia_fd[1], b, sizeof b, MSG_DONTWAIT);
        if (r > 0) letti.insert(letti.end(), b, b + r);
        t += 1;
        ASSERT_EQ(coda.svuota(&s, t), 0);
        EXPECT_FALSE(coda.ferma(t + kpn_attesa_coda_ms - 1));
    }
    EXPECT_TRUE(coda.vuota());
    ASSERT_EQ(static_cast<int>(letti.size()), accettati * 1000);
    for (int k = 0; k < accettati; ++k) {
        const unsigned char* q = letti.data() + 1000 * k;
        EXPECT_EQ(std::memcmp(q, "KPN0", 4), 0);
        EXPECT_EQ((uint32_t(q[4]) << 24) | (uint32_t(q[5]) << 16) | (uint32_t(q[6]) << 8) | q[7], 1000u);
        EXPECT_EQ(q[16], k & 0xFF);
        EXPECT_EQ(q[999], k & 0xFF);
    }
    EXPECT_FALSE(coda.ferma(t + 100000));   // empty never stands still
    close(coppia_fd[0]);
    close(coppia_fd[1]);
    s.descrittore = -1;
}
