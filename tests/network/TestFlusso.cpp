// Stream framing and the bytes on the wire, over a local socket pair.
#include "AiutoRete.h"
#include "KPN_Pacchetto.h"

#include <gtest/gtest.h>

#include <random>

using namespace aiuto_rete;

namespace {

// Feeds raw bytes to the framing buffer, through a local stream pair or a UDP socket, and checks
// which receive call hands out which packet. `coppia` owns the two descriptors, `ricevitore` the
// buffer and the output packet, and `dati` and `unisci` build the input. What one receive leaves
// in the buffer decides the result of the next, so the order of writes and receives matters. A
// receive gives 1 for a packet, 0 for none yet and a negative value for an error.
constexpr int dimensione = 1040;

// A connected stream pair: `noi` is a socket_kpn the framing reads from, `loro` the raw writer.
struct coppia {
    socket_kpn noi;
    int loro = -1;
    coppia() {
        int fd[2];
        // A stream socket keeps no message boundaries, so two writes may be read as one; the tests
        // receive between writes to control how the bytes are split.
        socketpair(AF_UNIX, SOCK_STREAM, 0, fd);
        noi.descrittore = fd[0];
        noi.connesso = true;
        loro = fd[1];
    }
    ~coppia() {
        close(noi.descrittore);
        // The test that closes `loro` itself sets it to -1, so this close fails without effect and
        // doesn't hit a descriptor number reused elsewhere.
        close(loro);
    }
    void scrivi(const std::vector<unsigned char>& b) { ASSERT_EQ(write(loro, b.data(), b.size()), ssize_t(b.size())); }
    // Bytes waiting unread on our side.
    int in_attesa() {
        pollfd f{noi.descrittore, POLLIN, 0};
        return poll(&f, 1, 0);
    }
};

// The length field counts the 16-byte header too, so dati(5, 8) is 24 bytes long and dati(7, 0) is
// a bare header of 16.
std::vector<unsigned char> dati(uint32_t tipo, int n_corpo, unsigned char riempi = 0xAB) {
    return pacchetto_grezzo(tipo, 7, 9, std::vector<unsigned char>(static_cast<size_t>(n_corpo), riempi));
}

std::vector<unsigned char> unisci(std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ricevitore {
    buffer_flusso_kpn flusso;
    pacchetto_kpn* uscita = kpn_alloca_pacchetto(dimensione);
    ricevitore() { flusso.alloca_buffer(dimensione, kpn_pacchetti_per_lettura); }   // as a TCP connection
    ~ricevitore() { kpn_libera_pacchetto(uscita); }
    int ricevi(coppia& c) { return flusso.ricevi(&c.noi, nullptr, uscita, dimensione); }
};

} // namespace

TEST(Flusso, DuePacchettiInUnaLetturaEsconoInDueChiamateSenzaSecondaLettura) {
    coppia c;
    ricevitore r;
    // 24 + 20 bytes land in the socket together; the first receive reads all 44 and keeps the
    // second packet in the buffer.
    c.scrivi(unisci(dati(5, 8), dati(6, 4)));
    ASSERT_EQ(r.ricevi(c), 1);
    EXPECT_EQ(r.uscita->tipo, 5u);
    EXPECT_EQ(r.uscita->lunghezza, 24u);
    c.scrivi(dati(7, 0));   // if the second call read, it would see these bytes too
    ASSERT_EQ(r.ricevi(c), 1);
    EXPECT_EQ(r.uscita->tipo, 6u);
    EXPECT_EQ(r.flusso.riempimento(), 0);
    EXPECT_EQ(c.in_attesa(), 1);
}

TEST(Flusso, PacchettoInTreLettureArrivaDopoLaTerza) {
    coppia c;
    ricevitore r;
    const auto p = dati(5, 100);
    // 10 bytes are less than the header, 60 are the header and part of the body, 116 are the
    // whole; both partial states must give 0, not an error.
    c.scrivi({p.begin(), p.begin() + 10});
    EXPECT_EQ(r.ricevi(c), 0);
    c.scrivi({p.begin() + 10, p.begin() + 60});
    EXPECT_EQ(r.ricevi(c), 0);
    c.scrivi({p.begin() + 60, p.end()});
    ASSERT_EQ(r.ricevi(c), 1);
    EXPECT_EQ(r.uscita->lunghezza, 116u);
    EXPECT_EQ(kpn_corpo(r.uscita)[99], 0xAB);
}

TEST(Flusso, IngressoMalformatoSvuotaIlBuffer) {
    struct caso {
        const char* nome;
        std::vector<unsigned char> prima;   // one read that must deliver nothing and leave the buffer empty
    };
    std::vector<unsigned char> spazzatura(16, 0x55);
    // In the last case the leading packet is well formed, yet the four bytes after it cost the
    // whole read: nothing is delivered. 0x4B504E31 reads KPN1 on the wire, where a good packet
    // starts with KPN0.
    const std::vector<caso> casi = {
        {"spazzatura poi pacchetto", unisci(spazzatura, dati(5, 4))},
        {"lunghezza 2000", pacchetto_grezzo(5, 1, 0, std::vector<unsigned char>(40, 1), 2000)},
        {"lunghezza sotto 16", pacchetto_grezzo(5, 1, 0, {}, 12)},
        {"magia sbagliata", pacchetto_grezzo(5, 1, 0, std::vector<unsigned char>(8, 1), -1, 0x4B504E31u)},
        {"pacchetto seguito da 4 byte estranei", unisci(dati(5, 4), {'X', 'Y', 'Z', 'W'})},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.nome);
        coppia c;
        ricevitore r;
        c.scrivi(k.prima);
        EXPECT_EQ(r.ricevi(c), 0);
        EXPECT_EQ(r.flusso.riempimento(), 0);
        // The stream recovers on the next packet that arrives in a later read.
        c.scrivi(dati(9, 4));
        ASSERT_EQ(r.ricevi(c), 1);
        EXPECT_EQ(r.uscita->tipo, 9u);
    }
}

TEST(Flusso, ChiusuraDelPeerESenzaBuffer) {
    coppia c;
    ricevitore r;
    close(c.loro);
    c.loro = -1;
    EXPECT_EQ(r.ricevi(c), kpn_errore_chiusa);
    buffer_flusso_kpn vuoto;
    EXPECT_EQ(vuoto.ricevi(&c.noi, nullptr, r.uscita, dimensione), -1);
    EXPECT_FALSE(r.flusso.alloca_buffer(dimensione));   // a second allocation is refused
}

TEST(Flusso, ByteSulFiloSonoBigEndianEIntestazioneTornaInOrdineHost) {
    coppia c;
    // magia and lunghezza are not set here; after the send both must be filled in, the length from
    // the last argument, 17 = header + one body byte.
    auto* p = kpn_alloca_pacchetto(dimensione);
    p->tipo = 0x10000123u;
    p->mittente = 0x0102;
    p->destinazione = 0x0304;
    kpn_corpo(p)[0] = 0xEE;
    ASSERT_EQ(kpn_invia_pacchetto(&c.noi, nullptr, p, 17), 1);
    EXPECT_EQ(p->magia, kpn_magia);
    EXPECT_EQ(p->lunghezza, 17u);
    EXPECT_EQ(p->tipo, 0x10000123u);
    EXPECT_EQ(p->mittente, 0x0102);
    unsigned char b[32];
    ASSERT_EQ(read(c.loro, b, sizeof b), 17);
    // Magic, length and type take four bytes each, sender and destination two: 0x0102 goes out as
    // 1, 2.
    const unsigned char atteso[17] = {'K', 'P', 'N', '0', 0, 0, 0, 17, 0x10, 0, 0x01, 0x23, 1, 2, 3, 4, 0xEE};
    EXPECT_EQ(0, std::memcmp(b, atteso, 17));
    kpn_libera_pacchetto(p);
}

TEST(Flusso, PezziCasualiConsegnanoSoloPacchettiBenFormati) {
    std::mt19937 caso(1234);
    coppia c;
    ricevitore r;
    int consegnati = 0;
    for (int giro = 0; giro < 3000; ++giro) {
        std::vector<unsigned char> b;
        if (caso() % 3 == 0) {
            b = dati(caso() % 1000, static_cast<int>(caso() % 200));
        } else {
            b.resize(caso() % 120);
            for (auto& x : b) x = static_cast<unsigned char>(caso() % 4 == 0 ? "KPN0"[caso() % 4] : caso());
        }
        if (b.empty()) continue;
        c.scrivi(b);
        // Both conditions are needed: one read may bring several packets, so a complete one can
        // sit in the buffer when the socket is already empty.
        while (r.flusso.completo() || c.in_attesa() > 0) {
            const int esito = r.ricevi(c);
            ASSERT_GE(esito, 0);
            if (esito == 0) continue;
            ++consegnati;
            ASSERT_EQ(r.uscita->magia, kpn_magia);
            ASSERT_GE(r.uscita->lunghezza, 16u);
            ASSERT_LE(r.uscita->lunghezza, uint32_t(dimensione));
        }
    }
    // About a third of the rounds send a whole packet, so a low count would mean that the range
    // checks above hardly ran.
    EXPECT_GT(consegnati, 100);
}

TEST(Flusso, OgniDatagrammaStaDaSolo) {
    const auto porte = porte_libere(2);
    socket_kpn* udp = nullptr;
    ASSERT_EQ(kpn_socket_udp(porte[0], &udp), 0);
    peer_grezzo g(porte[1]);
    buffer_flusso_kpn flusso;
    ASSERT_TRUE(flusso.alloca_buffer(dimensione));
    pacchetto_kpn* uscita = kpn_alloca_pacchetto(dimensione);
    // The type that comes out of one receive; 0 for none, -1 when the datagram did not arrive in time.
    auto ricevi = [&](bool attendi) -> long {
        // Waits just for the receive that follows a datagram; the second packet of the same
        // datagram must already be in the buffer.
        if (attendi && kpn_attendi_lettura(&udp, 1, 1000) <= 0) return -1;
        return flusso.ricevi(nullptr, udp, uscita, dimensione) == 1 ? long(uscita->tipo) : 0;
    };
    const auto lungo = dati(5, 24);
    const std::vector<unsigned char> prima_meta(lungo.begin(), lungo.begin() + 20), seconda_meta(lungo.begin() + 20, lungo.end());
    struct caso {
        const char* nome;
        std::vector<unsigned char> datagramma;
        std::vector<long> tipi;   // what successive receives give, the first after the datagram arrives
    };
    // The cases share one buffer and run in this order: the second half must not complete the
    // first, and the last packet must get through after the refused ones.
    const std::vector<caso> casi = {
        {"prima meta' di un pacchetto", prima_meta, {0}},
        {"la seconda meta' non la completa", seconda_meta, {0}},
        {"un pacchetto intero", dati(6, 8), {6}},
        {"vuoto", {}, {0}},
        {"lunghezza oltre il massimo", pacchetto_grezzo(7, 7, 9, std::vector<unsigned char>(24, 1), 5000), {0}},
        {"lunghezza sotto l'intestazione", pacchetto_grezzo(7, 7, 9, std::vector<unsigned char>(24, 1), 8), {0}},
        {"magia sbagliata", pacchetto_grezzo(7, 7, 9, {}, -1, 0x4B504E31u), {0}},
        {"lunghezza oltre il datagramma", pacchetto_grezzo(7, 7, 9, std::vector<unsigned char>(8, 1), 60), {0}},
        {"due pacchetti in un datagramma", unisci(dati(8, 4), dati(9, 4)), {8, 9}},
        {"dopo tutto, un pacchetto passa", dati(10, 0), {10}},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.nome);
        ASSERT_TRUE(g.invia_udp(k.datagramma, porte[0]));
        for (size_t i = 0; i < k.tipi.size(); ++i) EXPECT_EQ(ricevi(i == 0), k.tipi[i]) << i;
    }
    kpn_libera_pacchetto(uscita);
    kpn_chiudi_socket(udp);
}
