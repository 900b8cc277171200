// The socket layer on 127.0.0.1.
#include "AiutoRete.h"
#include "KPN_Socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>

using namespace aiuto_rete;

namespace {

// A listener, a connected client and the accepted server side.
struct connessione {
    // All three stay null until the constructor fills them. A test that closes one early sets it
    // back to null, because the destructor closes whatever is still here and must not close the
    // same socket twice.
    socket_kpn* ascolto = nullptr;
    socket_kpn* client = nullptr;
    socket_kpn* server = nullptr;
    int porta_server = 0;
    int porta_client = 0;
    // Connects before it accepts, on one thread: the kernel finishes the handshake for a listening
    // socket and keeps the connection queued until kpn_accetta takes it. The checks are EXPECT
    // because an ASSERT returns from its function, which a constructor does not allow, so a failed
    // step lets the test go on with a null socket.
    connessione() {
        const auto p = porte_libere(2);
        porta_server = p[0];
        // The client gets a known local port so that a test can bind a UDP socket to the same
        // number; TCP and UDP ports do not collide.
        porta_client = p[1];
        EXPECT_EQ(kpn_socket_tcp(porta_server, true, &ascolto), 0);
        EXPECT_EQ(kpn_socket_tcp(porta_client, false, &client), 0);
        EXPECT_EQ(kpn_connetti(client, "127.0.0.1", porta_server), 0);
        EXPECT_EQ(kpn_accetta(ascolto, &server), 0);
    }
    ~connessione() {
        kpn_chiudi_socket(client);
        kpn_chiudi_socket(server);
        kpn_chiudi_socket(ascolto);
    }
};

} // namespace

TEST(Socket, IndirizziEFlagDellaConnessione) {
    connessione c;
    ASSERT_NE(c.server, nullptr);
    EXPECT_TRUE(c.client->connesso);
    EXPECT_TRUE(c.server->connesso);
    // sin_port is in network byte order, so it needs ntohs before it can be compared with a plain
    // int.
    EXPECT_EQ(ntohs(c.client->indirizzo_locale.sin_port), c.porta_client);
    EXPECT_EQ(ntohs(c.client->indirizzo_remoto.sin_port), c.porta_server);
    EXPECT_EQ(ntohs(c.server->indirizzo_remoto.sin_port), c.porta_client);
    EXPECT_EQ(kpn_invia_tutto(c.client, "ciao", 4), 4);
    socket_kpn* lista[] = {c.server};
    // The wait is what sets the flag that leggibile() reports, and its result counts the ready
    // sockets, here 1 of 1.
    EXPECT_EQ(kpn_attendi_lettura(lista, 1, 1000), 1);
    EXPECT_TRUE(c.server->leggibile());
    char b[8];
    EXPECT_EQ(kpn_ricevi_blocco(c.server, b, sizeof b), 4);
    // No wait ran since the flag was seen set, so it is the read itself that clears it. A caller
    // has to wait again before it trusts the flag for another read.
    EXPECT_FALSE(c.server->leggibile());
    // An empty send reports 0 bytes, which is not an error.
    EXPECT_EQ(kpn_invia_tutto(c.client, b, 0), 0);
}

TEST(Socket, ChiusuraResettaSubitoAncheConDatiNonInviati) {
    connessione c;
    // Fill the pipe towards the client, which reads nothing yet, until the sender would block.
    std::vector<char> blocco(64 * 1024, 'x');
    long scritti = 0;
    for (;;) {
        // Uses the descriptor directly for MSG_DONTWAIT: once the buffers on both sides are full,
        // send returns -1 and the loop ends instead of hanging. MSG_NOSIGNAL keeps a broken
        // connection from killing the test with SIGPIPE.
        const ssize_t r = send(c.server->descrittore, blocco.data(), blocco.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (r <= 0) break;
        scritti += r;
    }
    kpn_chiudi_socket(c.server);
    // Closed by hand above, so the destructor must find null here.
    c.server = nullptr;
    // The client sees the end at once, and the data still unsent when the socket closed never comes.
    long letti = 0;
    const auto t = orologio::now();
    socket_kpn* lista[] = {c.client};
    for (;;) {
        ASSERT_EQ(kpn_attendi_lettura(lista, 1, 1000), 1);
        // May still deliver bytes, which are counted; the loop ends at the first result that is
        // not positive.
        const int r = kpn_ricevi_blocco(c.client, blocco.data(), static_cast<int>(blocco.size()));
        if (r <= 0) {
            EXPECT_EQ(r, 0);   // a reset reads as "peer closed"
            break;
        }
        letti += r;
    }
    // Strictly less: a close that went on delivering in the background would bring letti up to
    // scritti.
    EXPECT_LT(letti, scritti);
    EXPECT_LT(ms_da(t), 500);
}

TEST(Socket, AttesaRispettaIlTimeout) {
    connessione c;
    // The null in the middle checks that an empty slot in the list is passed over.
    socket_kpn* lista[] = {c.client, nullptr, c.server};
    auto t = orologio::now();
    // A time-out of 0 only looks and returns; it must not be taken as "wait for ever".
    EXPECT_EQ(kpn_attendi_lettura(lista, 3, 0), 0);
    EXPECT_LT(ms_da(t), 50);
    t = orologio::now();
    EXPECT_EQ(kpn_attendi_lettura(lista, 3, 300), 0);
    // The lower bound leaves 20 ms for timer rounding, the upper one is wide so that a busy
    // machine does not fail the test.
    EXPECT_GE(ms_da(t), 280);
    EXPECT_LT(ms_da(t), 1000);
}

TEST(Socket, DatagrammaVaAllaPortaDelPeerTcp) {
    connessione c;
    socket_kpn* udp_client = nullptr;
    socket_kpn* udp_server = nullptr;
    ASSERT_EQ(kpn_socket_udp(c.porta_client, &udp_client), 0);
    ASSERT_EQ(kpn_socket_udp(c.porta_server, &udp_server), 0);
    // The destination is given as a TCP socket: the datagram goes to that connection's remote
    // address, the client's port, where udp_client is bound under the same number.
    EXPECT_EQ(kpn_invia_datagramma(udp_server, "dg", 2, c.server), 2);
    socket_kpn* lista[] = {udp_client};
    ASSERT_EQ(kpn_attendi_lettura(lista, 1, 1000), 1);
    char b[8];
    EXPECT_EQ(kpn_ricevi_datagramma(udp_client, b, sizeof b), 2);
    // Receiving stores the sender's address in the UDP socket, so indirizzo_remoto names the
    // source of the latest datagram.
    EXPECT_EQ(ntohs(udp_client->indirizzo_remoto.sin_port), c.porta_server);
    // Without address reuse a second UDP socket on a taken port fails instead of stealing datagrams.
    socket_kpn* doppio = nullptr;
    EXPECT_EQ(kpn_socket_udp(c.porta_client, &doppio), kpn_errore_bind);
    EXPECT_EQ(doppio, nullptr);
    kpn_chiudi_socket(udp_client);
    kpn_chiudi_socket(udp_server);
}

TEST(Socket, DatagrammiInUnaChiamataConLeLoroParti) {
    connessione uno, due;
    socket_kpn* udp_uno = nullptr;
    socket_kpn* udp_due = nullptr;
    socket_kpn* udp_server = nullptr;
    ASSERT_EQ(kpn_socket_udp(uno.porta_client, &udp_uno), 0);
    ASSERT_EQ(kpn_socket_udp(due.porta_client, &udp_due), 0);
    ASSERT_EQ(kpn_socket_udp(-1, &udp_server), 0);
    const parte_kpn parti[] = {{"ab", 2}, {"cde", 3}, {"f", 1}, {"gh", 2}};
    // Each entry holds a pointer to its first part, the number of parts and the destination.
    // Entries may share the parts array, and they go to different receivers in one call.
    const datagramma_kpn d[] = {
        {parti, 2, uno.server},      // "abcde" to the first client
        {parti + 3, 1, due.server},  // "gh" to the second
        {parti + 2, 1, nullptr},     // no destination: skipped
        {parti + 2, 0, uno.server},  // no parts: skipped
        {parti + 2, 1, uno.server},  // "f" to the first, after its "abcde"
    };
    // Counts the datagrams sent: of the five entries, the one without destination and the one
    // without parts are left out, and neither stops the entries behind it.
    EXPECT_EQ(kpn_invia_datagrammi(udp_server, d, 5), 3);
    // Waits before reading so that a lost datagram cannot block the test; the marker strings show
    // up in the failed comparison instead.
    auto leggi = [](socket_kpn* u) {
        socket_kpn* lista[] = {u};
        if (kpn_attendi_lettura(lista, 1, 1000) != 1) return std::string("(nulla)");
        char b[16];
        const int n = kpn_ricevi_datagramma(u, b, sizeof b);
        return n < 0 ? std::string("(errore)") : std::string(b, static_cast<size_t>(n));
    };
    EXPECT_EQ(leggi(udp_uno), "abcde");
    EXPECT_EQ(leggi(udp_uno), "f");
    EXPECT_EQ(leggi(udp_due), "gh");
    socket_kpn* lista[] = {udp_uno, udp_due};
    // Nothing is left over, so the skipped entries did not go out as stray or empty datagrams.
    EXPECT_EQ(kpn_attendi_lettura(lista, 2, 50), 0);
    // Parts that are several datagrams of one segment size, the last shorter: the same datagrams arrive
    // whether the system cuts them apart or the layer sends them one by one.
    const parte_kpn segmentate[] = {{"abc", 3}, {"de", 2}, {"f", 1}, {"ghi", 3}, {"jk", 2}};
    // Both ways run over the same socket; true forces the path without the system's segmentation.
    for (bool senza : {false, true}) {
        SCOPED_TRACE(senza ? "one by one" : "cut by the system");
        udp_server->senza_segmenti = senza;
        datagramma_kpn s{segmentate, 5, uno.server};
        // The parts add up to 3 + 2 + 1 + 3 + 2 = 11 bytes, cut every 3: "abc", "de" with "f",
        // "ghi", and the 2 bytes left, "jk".
        s.segmento = 3;
        // The result counts entries, not what goes over the wire: one entry, though four datagrams
        // arrive.
        EXPECT_EQ(kpn_invia_datagrammi(udp_server, &s, 1), 1);
        for (const char* atteso : {"abc", "def", "ghi", "jk"}) EXPECT_EQ(leggi(udp_uno), atteso);
        EXPECT_EQ(kpn_attendi_lettura(lista, 2, 50), 0);
    }
    EXPECT_EQ(kpn_invia_datagrammi(uno.client, d, 1), kpn_errore_tipo_socket);
    EXPECT_EQ(kpn_invia_datagrammi(udp_server, d, 0), 0);
    kpn_chiudi_socket(udp_uno);
    kpn_chiudi_socket(udp_due);
    kpn_chiudi_socket(udp_server);
}

// A set keeps its members between waits, while the list passed to each wait names the sockets
// whose flags are refreshed.
TEST(Socket, InsiemeSegnaSoloIPronti) {
    connessione uno, due;
    insieme_kpn* insieme = kpn_crea_insieme();
    ASSERT_NE(insieme, nullptr);
    ASSERT_TRUE(kpn_aggiungi_a_insieme(insieme, uno.server));
    ASSERT_TRUE(kpn_aggiungi_a_insieme(insieme, due.server));
    EXPECT_FALSE(kpn_aggiungi_a_insieme(insieme, nullptr));
    socket_kpn* lista[] = {uno.server, nullptr, due.server};
    // Nothing to read: the whole time-out, no flag.
    auto t = orologio::now();
    EXPECT_EQ(kpn_attendi_insieme(insieme, lista, 3, 150), 0);
    EXPECT_GE(ms_da(t), 130);
    EXPECT_FALSE(uno.server->leggibile() || due.server->leggibile());
    // Bytes for the second: only its flag, and the flags are cleared again by the next wait.
    ASSERT_EQ(kpn_invia_tutto(due.client, "x", 1), 1);
    EXPECT_EQ(kpn_attendi_insieme(insieme, lista, 3, 1000), 1);
    EXPECT_FALSE(uno.server->leggibile());
    EXPECT_TRUE(due.server->leggibile());
    // A stale flag, set by hand, that the next wait has to clear. The byte for due.server is still
    // unread and is reported again, so the result stays 1: readiness lasts until the data is read.
    uno.server->pronto = true;
    EXPECT_EQ(kpn_attendi_insieme(insieme, lista, 3, 0), 1);
    EXPECT_FALSE(uno.server->leggibile());
    // A socket taken out is not reported, even with bytes waiting.
    kpn_togli_da_insieme(insieme, due.server);
    EXPECT_EQ(kpn_attendi_insieme(insieme, lista, 3, 50), 0);
    EXPECT_FALSE(due.server->leggibile());
    // A peer that closes makes its connection readable, as in the plain wait.
    kpn_chiudi_socket(uno.client);
    // Already closed; null keeps the destructor from closing it again.
    uno.client = nullptr;
    EXPECT_EQ(kpn_attendi_insieme(insieme, lista, 3, 1000), 1);
    EXPECT_TRUE(uno.server->leggibile());
    EXPECT_EQ(kpn_attendi_insieme(nullptr, lista, 3, 0), kpn_errore_tipo_socket);
    // The set goes while uno.server is still a member. The sockets are closed later, by the
    // destructors of the two connections.
    kpn_distruggi_insieme(insieme);
}

TEST(Socket, OperazioniSuSocketDelTipoSbagliato) {
    connessione c;
    socket_kpn* udp = nullptr;
    ASSERT_EQ(kpn_socket_udp(-1, &udp), 0);
    socket_kpn* nuovo = nullptr;
    char b[4] = {};
    EXPECT_EQ(kpn_invia_tutto(udp, b, 4), kpn_errore_tipo_socket);
    EXPECT_EQ(kpn_invia_tutto(nullptr, b, 4), kpn_errore_tipo_socket);
    EXPECT_EQ(kpn_ricevi_blocco(c.ascolto, b, 4), kpn_errore_tipo_socket);
    EXPECT_EQ(kpn_ricevi_datagramma(c.client, b, 4), kpn_errore_tipo_socket);
    EXPECT_EQ(kpn_invia_datagramma(c.client, b, 4, c.server), kpn_errore_tipo_socket);
    // The sender is fine here; the destination is refused because a listener has no peer whose
    // address could be used.
    EXPECT_EQ(kpn_invia_datagramma(udp, b, 4, c.ascolto), kpn_errore_tipo_socket);
    EXPECT_EQ(kpn_accetta(c.client, &nuovo), kpn_errore_tipo_socket);
    // This client is connected already, and a second connect is refused with the same code as a
    // wrong kind of socket.
    EXPECT_EQ(kpn_connetti(c.client, "127.0.0.1", c.porta_server), kpn_errore_tipo_socket);
    EXPECT_EQ(kpn_connetti(udp, "127.0.0.1", c.porta_server), kpn_errore_tipo_socket);
    kpn_chiudi_socket(udp);
}

TEST(Socket, ConnessioneRifiutataENomeIrrisolvibile) {
    // A port that was just found free has no listener, so loopback refuses the connection at once.
    const int porta = porta_libera();
    socket_kpn* s = nullptr;
    ASSERT_EQ(kpn_socket_tcp(-1, false, &s), 0);
    EXPECT_EQ(kpn_connetti(s, "127.0.0.1", porta), kpn_errore_connessione);
    kpn_chiudi_socket(s);
    // Starts over with a new socket, since POSIX leaves the state of a socket unspecified after a
    // failed connect.
    ASSERT_EQ(kpn_socket_tcp(-1, false, &s), 0);
    EXPECT_EQ(kpn_connetti(s, "", porta), kpn_errore_risoluzione);
    kpn_chiudi_socket(s);
}

namespace {
// Does nothing, but has to exist: the default action of SIGUSR1 ends the process, and an ignored
// signal would not interrupt poll.
void ignora_segnale(int) {}
} // namespace

TEST(Socket, AttesaInterrottaDaUnSegnaleDuraTuttoIlTimeout) {
    // A handler without SA_RESTART: the wait's poll returns EINTR at each signal.
    struct sigaction azione{}, precedente{};
    azione.sa_handler = ignora_segnale;
    sigemptyset(&azione.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &azione, &precedente), 0);
    connessione c;
    socket_kpn* lista[] = {c.server};
    int risultato = -99;
    long durata = 0;
    // Holds the signals back until the thread is running. Only this flag is atomic; risultato and
    // durata are read after join, which orders the accesses.
    std::atomic<bool> in_attesa{false};
    std::thread attesa([&] {
        in_attesa = true;
        const auto t = orologio::now();
        risultato = kpn_attendi_lettura(lista, 1, 400);
        durata = ms_da(t);
    });
    while (!in_attesa)
        std::this_thread::yield();
    // The signals come at about 80, 160 and 240 ms, all inside the 400 ms wait. A wait that gave
    // up at the first one would last some 80 ms and miss the lower bound of 380.
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        // Aims at the waiting thread; a signal sent to the whole process could be handled by
        // another one.
        pthread_kill(attesa.native_handle(), SIGUSR1);
    }
    attesa.join();
    sigaction(SIGUSR1, &precedente, nullptr);
    EXPECT_EQ(risultato, 0);
    EXPECT_GE(durata, 380);
    EXPECT_LT(durata, 2000);
}
