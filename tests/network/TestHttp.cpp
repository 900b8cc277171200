// The device's HTTP/1.0 client against a scripted server on 127.0.0.1.
#include "NetDevice.h"
#include "ServerHttpFinto.h"

#include <gtest/gtest.h>

using namespace aiuto_rete;

namespace {

// Runs the device's HTTP client against a scripted local server and checks the request bytes, the
// results, the log lines and the time that failures take. A test follows the client's own order:
// send a GET or POST, read the reply header, read the body, close. The tests share the global
// `dispositivo_rete`, which holds one connection at a time, so it must be closed before the next
// send. `leggi_corpo` gathers a body up to the expected count and stops there, because without a
// Content-Length one more receive would wait for the server to close.
std::string leggi_corpo(int n) {
    std::string corpo;
    char b[64];
    while (static_cast<int>(corpo.size()) < n) {
        const int r = dispositivo_rete.http_ricevi(b, sizeof b);
        if (r <= 0) break;
        corpo.append(b, static_cast<size_t>(r));
    }
    return corpo;
}

class Http : public ::testing::Test {
protected:
    // Closes the shared device's connection even when an ASSERT ends the test early; a leftover
    // one would make the next send return -1.
    void TearDown() override { dispositivo_rete.http_chiudi(); }
    cartella_di_lavoro cartella_;
};

} // namespace

TEST_F(Http, RichiestaGetEsattaERispostaConLunghezza) {
    server_http_finto s({{"HTTP/1.0 200 OK\r\nServer: prova\r\nContent-Length: 17\r\n\r\n"}, {"diciassette byte!"}});
    ASSERT_EQ(dispositivo_rete.invia_get("127.0.0.1", "/quv3/lista.php?serie=86", s.porta()), 0);
    // The refusal must leave the first connection untouched: the reply and the request checked
    // below belong to the first call.
    EXPECT_EQ(dispositivo_rete.invia_get("127.0.0.1", "/altro", s.porta()), -1);   // one connection at a time
    ASSERT_EQ(dispositivo_rete.http_leggi_intestazione(), 0);
    EXPECT_EQ(dispositivo_rete.http_lunghezza(), 17);
    EXPECT_EQ(leggi_corpo(17), "diciassette byte!");
    EXPECT_EQ(s.richiesta(), "GET /quv3/lista.php?serie=86 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

TEST_F(Http, RichiestaPostEsatta) {
    server_http_finto s({{"HTTP/1.0 201 Created\r\n\r\nok"}});
    ASSERT_EQ(dispositivo_rete.invia_post("127.0.0.1", "/quv3/lobby.php", "nome=pilota&canale=2", s.porta()), 0);
    ASSERT_EQ(dispositivo_rete.http_leggi_intestazione(), 0);
    EXPECT_EQ(dispositivo_rete.http_lunghezza(), -1);
    EXPECT_EQ(leggi_corpo(2), "ok");
    // The form body is 20 bytes, 11 for nome=pilota, 1 for the & and 8 for canale=2, and no line
    // end follows it.
    EXPECT_EQ(s.richiesta(),
              "POST /quv3/lobby.php HTTP/1.0\r\nHost: 127.0.0.1\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 20\r\n\r\n"
              "nome=pilota&canale=2");
}

TEST_F(Http, CorpoPostLungoArrivaIntero) {
    // A body far larger than the request buffer and the socket buffers goes out whole, after its header.
    std::string corpo;
    for (int i = 0; corpo.size() < 300000; ++i) corpo += "campo" + std::to_string(i) + "=valore&";
    server_http_finto s({{"HTTP/1.0 200 OK\r\n\r\n"}});
    ASSERT_EQ(dispositivo_rete.invia_post("127.0.0.1", "/p", corpo.c_str(), s.porta()), 0);
    const std::string attesa = "POST /p HTTP/1.0\r\nHost: 127.0.0.1\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                               std::to_string(corpo.size()) + "\r\n\r\n" + corpo;
    const std::string ricevuta = s.richiesta();
    EXPECT_EQ(ricevuta.size(), attesa.size());
    // Compared as a bool so that a failure doesn't print both 300 KB texts.
    EXPECT_TRUE(ricevuta == attesa);
    EXPECT_EQ(dispositivo_rete.http_leggi_intestazione(), 0);
}

TEST_F(Http, IntestazioniDiRisposta) {
    struct caso {
        const char* nome;
        std::vector<pezzo_risposta> risposta;
        int stallo_ms;
        int esito;
        int lunghezza;     // checked when the header was read
        bool aperta;       // connection still open after the header
        const char* riga;  // expected in the log, or null
    };
    std::vector<pezzo_risposta> a_pezzi;
    const std::string intestazione = "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\n";
    // One piece per character, so the blank line that ends the header arrives split over several
    // writes.
    for (char c : intestazione) a_pezzi.push_back({std::string(1, c), 1});
    // Statuses 200 and 204 pass, 300 and 404 fail. A Content-Length that has no digits or
    // overflows an int is ignored and the earlier value stays, 4 in that case and -1 where there
    // was none. The 1100 filler bytes run past the header limit while the server still holds the
    // connection, so the failure is the length, not the close.
    const std::vector<caso> casi = {
        {"200 senza lunghezza", {{"HTTP/1.0 200 OK\r\nX: y\r\n\r\n"}}, 0, 0, -1, true, nullptr},
        {"204 e due lunghezze: vale l'ultima",
         {{"HTTP/1.1 204 OK\r\nContent-Length: 3\r\nContent-Length: 9\r\n\r\n"}}, 0, 0, 9, true, nullptr},
        {"lunghezza in minuscolo non vale", {{"HTTP/1.0 200 OK\r\ncontent-length: 3\r\n\r\n"}}, 0, 0, -1, true, nullptr},
        {"lunghezza oltre un int non vale",
         {{"HTTP/1.0 200 OK\r\nContent-Length: 4\r\nContent-Length: 99999999999999999999\r\n\r\n"}}, 0, 0, 4, true,
         nullptr},
        {"lunghezza senza cifre non vale", {{"HTTP/1.0 200 OK\r\nContent-Length: x\r\n\r\n"}}, 0, 0, -1, true, nullptr},
        {"intestazione a un byte per volta", a_pezzi, 0, 0, 5, true, nullptr},
        {"404", {{"HTTP/1.0 404 Not Found\r\n\r\n"}}, 0, -1, 0, false, "file non trovato 404"},
        {"300", {{"HTTP/1.0 300 Choices\r\n\r\n"}}, 0, -1, 0, false, "file non trovato 300"},
        {"intestazione senza fine", {{"HTTP/1.0 200 OK\r\n" + std::string(1100, 'x')}}, 500, -1, 0, false,
         "header HTTP troppo lungo"},
        {"chiusa a meta'", {{"HTTP/1.0 200 OK\r\nConte"}}, 0, kpn_errore_chiusa, 0, false, "ricezione header HTTP fallito"},
        {"ferma e poi chiusa", {{"HTTP/1.0 200 OK\r\n"}}, 200, kpn_errore_chiusa, 0, false,
         "ricezione header HTTP fallito"},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.nome);
        server_http_finto s(k.risposta, k.stallo_ms);
        ASSERT_EQ(dispositivo_rete.invia_get("127.0.0.1", "/", s.porta()), 0);
        EXPECT_EQ(dispositivo_rete.http_leggi_intestazione(), k.esito);
        if (k.esito == 0) {
            EXPECT_EQ(dispositivo_rete.http_lunghezza(), k.lunghezza);
        }
        // A failed header read closes the connection by itself; this is checked before the
        // http_chiudi below could hide it.
        EXPECT_EQ(dispositivo_rete.http_aperta(), k.aperta);
        if (k.riga) {
            EXPECT_NE(cartella_.log().find(k.riga), std::string::npos) << cartella_.log();
        }
        dispositivo_rete.http_chiudi();
    }
}

TEST_F(Http, ConnessioneRifiutataERichiestaTroppoLunga) {
    // Nothing listens on a port that was just found free, so the connect is refused at once.
    const int porta = porta_libera();
    EXPECT_EQ(dispositivo_rete.invia_get("127.0.0.1", "/", porta), kpn_errore_connessione);
    EXPECT_EQ(dispositivo_rete.invia_post("127.0.0.1", "/", "a=1", porta), kpn_errore_connessione);
    EXPECT_FALSE(dispositivo_rete.http_aperta());
    const std::string log = cartella_.log();
    // The log shows the code as a signed decimal: -2147479550 is the 32-bit pattern 0x80001002.
    EXPECT_NE(log.find("socket per GetHTTP fallito -2147479550"), std::string::npos);
    EXPECT_NE(log.find("socket per PostHTTP fallito -2147479550"), std::string::npos);
    EXPECT_NE(log.find("- File:netlib/source/NetDevice.cpp - Linea "), std::string::npos) << log;

    // Refused before connecting: the server never sees a connection.
    server_http_finto s({{"HTTP/1.0 200 OK\r\n\r\n"}});
    // The path or the host alone is too long for the request here, while a POST body has no such
    // limit, as the 300000-byte one shows. The result -1 tells this apart from
    // kpn_errore_connessione.
    EXPECT_EQ(dispositivo_rete.invia_get("127.0.0.1", std::string(1100, 'p').c_str(), s.porta()), -1);
    EXPECT_EQ(dispositivo_rete.invia_post(std::string(1000, 'h').c_str(), "/", "a", s.porta()), -1);
    EXPECT_FALSE(dispositivo_rete.http_aperta());
    EXPECT_FALSE(s.connesso());
}

TEST_F(Http, SenzaConnessione) {
    // With no connection the client counts as ready, so a caller that polls goes on to the read
    // and gets the error code instead of waiting for ever.
    EXPECT_TRUE(dispositivo_rete.http_pronto());
    EXPECT_EQ(dispositivo_rete.http_leggi_intestazione(), static_cast<int>(0x80000002u));
    char b[4];
    EXPECT_EQ(dispositivo_rete.http_ricevi(b, 4), static_cast<int>(0x80000002u));
    dispositivo_rete.http_chiudi();   // nothing to close
}

TEST_F(Http, ProntoQuandoArrivaLaRisposta) {
    server_http_finto s({{"HTTP/1.0 200 OK\r\n\r\n", 100}});
    ASSERT_EQ(dispositivo_rete.invia_get("127.0.0.1", "/", s.porta()), 0);
    EXPECT_FALSE(dispositivo_rete.http_pronto());
    EXPECT_TRUE(attendi_che([] { return dispositivo_rete.http_pronto(); }, 2000));
    EXPECT_EQ(dispositivo_rete.http_leggi_intestazione(), 0);
}

// Servers that stall, trickle or send too much: every call ends within its time-out (each receive 3 s,
// the whole header 6 s) with the failure the reader reports, and a body ends at its Content-Length.
TEST_F(Http, ServerLentiOMutiFinisconoEntroIlTimeout) {
    struct caso {
        const char* nome;
        std::vector<pezzo_risposta> risposta;
        int esito_intestazione;
        std::string corpo;   // what the body reads give, when the header was read
        int esito_fine;      // the body read after it
        int minimo_ms, massimo_ms;
    };
    std::vector<pezzo_risposta> goccia;   // one byte every 2 s
    // goccia.empty() is evaluated before the push, so the first byte goes at once and the later
    // ones 2 s apart.
    for (char c : std::string("HTTP/1.0 200")) goccia.push_back({std::string(1, c), goccia.empty() ? 0 : 2000});
    // Five bytes cover 0 to 8 s, past the 6 s limit. Each 2 s gap is below the 3 s receive
    // time-out, so the limit on the whole header is what ends the read.
    goccia.resize(5);
    // The time bounds sit around the time-out expected to fire: 2900 to 3600 for one receive, 5900
    // to 6600 for the header. Without a Content-Length the end of the body shows only when the
    // server closes, so the last case gives "hello" and then -1 after 3 s.
    const std::vector<caso> casi = {
        {"non risponde mai", {}, -1, "", 0, 2900, 3600},
        {"si ferma a meta' dell'intestazione", {{"HTTP/1.0 200 OK\r\nContent-Le"}}, -1, "", 0, 2900, 3600},
        {"un byte ogni 2 s", goccia, -1, "", 0, 5900, 6600},
        {"corpo oltre Content-Length", {{"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA EXTRA"}}, 0, "hello", 0,
         0, 500},
        {"aperta dopo il corpo con la lunghezza", {{"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello"}}, 0, "hello", 0,
         0, 500},
        {"aperta dopo il corpo senza lunghezza", {{"HTTP/1.0 200 OK\r\n\r\nhello"}}, 0, "hello", -1, 2900, 3600},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.nome);
        server_http_finto s(k.risposta, 15000);   // then holds the connection open until the client goes
        ASSERT_EQ(dispositivo_rete.invia_get("127.0.0.1", "/", s.porta()), 0);
        const auto inizio = orologio::now();
        EXPECT_EQ(dispositivo_rete.http_leggi_intestazione(), k.esito_intestazione);
        if (k.esito_intestazione == 0) {
            std::string corpo;
            char b[64];
            int r;
            while ((r = dispositivo_rete.http_ricevi(b, sizeof b)) > 0) corpo.append(b, static_cast<size_t>(r));
            EXPECT_EQ(corpo, k.corpo);
            // r is the value that ended the loop: 0 at the end of the body, -1 on a time-out.
            EXPECT_EQ(r, k.esito_fine);
            if (k.esito_fine == 0) {
                EXPECT_EQ(dispositivo_rete.http_ricevi(b, sizeof b), 0);   // and stays at the end
            }
        } else {
            EXPECT_FALSE(dispositivo_rete.http_aperta());
            EXPECT_NE(cartella_.log().find("ricezione header HTTP fallito -1 "), std::string::npos);
        }
        // The lower bound proves that the time-out ended the call and not some quicker failure.
        EXPECT_GE(ms_da(inizio), k.minimo_ms);
        EXPECT_LE(ms_da(inizio), k.massimo_ms);
        // Closing here, before `s` is destroyed, releases the server from its hold of up to 15 s.
        dispositivo_rete.http_chiudi();
    }
}

// A host that never completes the connection: a listening socket whose backlog is full and that never
// accepts drops further connection requests, as a host that drops SYNs does.
TEST_F(Http, ConnessioneSenzaRispostaFinisceEntroCinqueSecondi) {
    int ascolto = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = peer_grezzo::indirizzo(0);
    ASSERT_EQ(bind(ascolto, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t l = sizeof a;
    getsockname(ascolto, reinterpret_cast<sockaddr*>(&a), &l);
    ASSERT_EQ(listen(ascolto, 0), 0);
    // Fill the backlog: connects that complete at once, until one stays pending.
    std::vector<int> riempitivi;
    bool piena = false;
    for (int k = 0; k < 16 && !piena; ++k) {
        // Non-blocking, so the connect that finds the queue full returns at once and poll can see
        // it pending.
        int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        riempitivi.push_back(c);
        connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        pollfd f{c, POLLOUT, 0};
        // Writable within 200 ms means connected; a poll result of 0 means the request is still
        // unanswered and the queue is full.
        piena = poll(&f, 1, 200) == 0;
    }
    ASSERT_TRUE(piena) << "the backlog never filled";
    const auto inizio = orologio::now();
    EXPECT_EQ(dispositivo_rete.invia_get("127.0.0.1", "/", ntohs(a.sin_port)), kpn_errore_connessione);
    EXPECT_GE(ms_da(inizio), 4900);
    EXPECT_LE(ms_da(inizio), 5600);
    EXPECT_FALSE(dispositivo_rete.http_aperta());
    EXPECT_NE(cartella_.log().find("socket per GetHTTP fallito -2147479550"), std::string::npos);
    for (int c : riempitivi) close(c);
    close(ascolto);
}

// A server that reads nothing of a long POST body: the send ends within its time-out (3 s).
TEST_F(Http, PostVersoUnServerCheNonLegge) {
    int ascolto = socket(AF_INET, SOCK_STREAM, 0);
    const int piccolo = 4096;
    // Set before listen, because accepted connections take the buffer size from the listening
    // socket. The small size keeps the 4 MiB body from disappearing into the receive buffer.
    setsockopt(ascolto, SOL_SOCKET, SO_RCVBUF, &piccolo, sizeof piccolo);
    sockaddr_in a = peer_grezzo::indirizzo(0);
    ASSERT_EQ(bind(ascolto, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t l = sizeof a;
    getsockname(ascolto, reinterpret_cast<sockaddr*>(&a), &l);
    ASSERT_EQ(listen(ascolto, 4), 0);   // connections complete in the backlog; nobody reads them
    const std::string corpo(4 << 20, 'b');
    const auto inizio = orologio::now();
    // The connection itself succeeds, so the result is -1 and not kpn_errore_connessione.
    EXPECT_EQ(dispositivo_rete.invia_post("127.0.0.1", "/", corpo.c_str(), ntohs(a.sin_port)), -1);
    EXPECT_GE(ms_da(inizio), 2900);
    EXPECT_LE(ms_da(inizio), 3600);
    EXPECT_FALSE(dispositivo_rete.http_aperta());
    EXPECT_NE(cartella_.log().find("invio messaggio PostHTTP fallito"), std::string::npos);
    close(ascolto);
}
