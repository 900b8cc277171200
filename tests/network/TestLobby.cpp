// Readers of the web lobby's tagged replies, served by a scripted local server whole and in pieces.
#include "Installazione.h"
#include "NetDevice.h"
#include "ServerHttpFinto.h"

#include <gtest/gtest.h>

using namespace aiuto_rete;

namespace {

// A reply body with each tag placed at a chosen byte offset, filler words in between.
std::string corpo_con_tag(const std::vector<std::pair<size_t, std::string>>& tag, size_t lunghezza = 0) {
    // Each tag lands exactly at its offset: filler stops one byte short, then a space separates
    // the tag from the word before it. For offset 40 the filler grows the text to 39 bytes and the
    // space makes it 40. Offsets must ascend and leave room for the previous tag; a tag whose
    // offset has already been passed is simply appended late.
    std::string c;
    for (const auto& [offset, testo] : tag) {
        while (c.size() + 1 < offset) c += (c.size() % 7 == 6) ? ' ' : 'z';
        if (c.size() < offset) c += ' ';
        c += testo;
        c += ' ';
    }
    while (c.size() < lunghezza) c += (c.size() % 7 == 6) ? ' ' : 'z';
    return c;
}

// What one chat read produced, copied out so that a test can check it after the server is gone.
struct esito_chat {
    int risultato, utenti, messaggi;
    std::vector<voce_chat_lobby> voci;
};

// Runs one complete request against its own server and leaves the connection closed, so a test can
// call it repeatedly. The expectations in here don't stop the caller, which still has to check
// risultato.
esito_chat leggi_chat(const std::vector<pezzo_risposta>& risposta, int n) {
    server_http_finto s(risposta);
    esito_chat e{};
    e.voci.resize(static_cast<size_t>(n));
    for (auto& v : e.voci) std::memset(&v, 'Q', sizeof v);   // cleared by the reader
    EXPECT_EQ(dispositivo_rete.invia_get("127.0.0.1", "/lobby", s.porta()), 0);
    e.risultato = lobby_leggi_chat(&e.utenti, &e.messaggi, e.voci.data(), n);
    EXPECT_FALSE(dispositivo_rete.http_aperta());
    return e;
}

class Lobby : public ::testing::Test {
protected:
    // All tests share the one global dispositivo_rete, so a test that stops at a failed ASSERT
    // must not leave its connection open for the next one.
    void TearDown() override { dispositivo_rete.http_chiudi(); }
    cartella_di_lavoro cartella_;
};

} // namespace

TEST_F(Lobby, ChatRiempieDallUltimaVoceEContaIlPrimoNonZero) {
    const std::string corpo = corpo_con_tag({{0, "[ID_SESSIONE] s1234567ABCDEFGH"},
                                             {40, "[NUM_UTENTI] 0"},
                                             {60, "[NUM_MESSAGGI] 2"},
                                             {80, "[MSG] 1 anna ciao_a_tutti"},
                                             {130, "[NUM_UTENTI] 7"},
                                             {150, "[NUM_UTENTI] 9"},
                                             {600, "[MSG] 2 bruno pronto?"}});
    // The same body must give the same result however it arrives. Pieces of 7 bytes are shorter
    // than any tag name but [MSG], so names such as [NUM_MESSAGGI] reach the reader split.
    for (size_t pezzo : {size_t(0), size_t(100), size_t(7)}) {
        SCOPED_TRACE(pezzo);
        const auto e = leggi_chat(server_http_finto::corpo(corpo, pezzo, pezzo ? 1 : 0), 5);
        EXPECT_EQ(e.risultato, 0);
        // The counts arrive as 0, 7 and 9: the 0 doesn't settle the value, the 7 does, and the 9
        // after it is ignored.
        EXPECT_EQ(e.utenti, 7);
        EXPECT_EQ(e.messaggi, 2);
        // Entries are filled from the end in order of arrival: with n = 5 the first message goes
        // to index 4 and the second to index 3.
        EXPECT_STREQ(e.voci[4].utente, "anna");
        EXPECT_STREQ(e.voci[4].testo, "ciao_a_tutti");
        EXPECT_STREQ(e.voci[3].utente, "bruno");   // the tag at byte 600, found in the second window
        for (int i = 0; i < 3; ++i) EXPECT_STREQ(e.voci[static_cast<size_t>(i)].utente, "");
        EXPECT_STREQ(lobby_sessione(), "s1234567ABCDEFGH");
    }
    // Room for 'P', eight characters of the session id and the terminator.
    char nome[10];
    lobby_nome_generato(nome);
    // Characters 8-15 of s1234567ABCDEFGH are ABCDEFGH.
    EXPECT_STREQ(nome, "PABCDEFGH");
}

TEST_F(Lobby, TagACavalloDeiConfiniDellaFinestraTrovatiUnaVolta) {
    // Offsets around every half-window boundary of a 3 KB reply.
    std::vector<std::pair<size_t, std::string>> tag;
    int k = 0;
    // Around 512 the tags start at 482, 511 and 532: one ends before the boundary, one has only
    // its opening bracket before it, and one lies wholly after it.
    for (size_t confine : {size_t(512), size_t(1024), size_t(1536), size_t(2048), size_t(2560)})
        for (int d : {-30, -1, 20}) {
            // A negative d wraps around as size_t, and the unsigned sum wraps back: 512 plus the
            // converted -30 is 482.
            tag.push_back({confine + static_cast<size_t>(d), "[MSG] " + std::to_string(k) + " u" + std::to_string(k) + " t"});
            ++k;
        }
    const std::string corpo = corpo_con_tag(tag, 3100);
    for (size_t pezzo : {size_t(0), size_t(100), size_t(33)}) {
        SCOPED_TRACE(pezzo);
        // There are 15 tags for 20 entries, so a tag found twice has room to show up instead of
        // being dropped as surplus.
        const auto e = leggi_chat(server_http_finto::corpo(corpo, pezzo, pezzo ? 1 : 0), 20);
        ASSERT_EQ(e.risultato, 0);
        // u0 must be at index 19 and u14 at index 5; a missed or repeated tag would shift all
        // those after it.
        for (int i = 0; i < k; ++i) EXPECT_EQ(std::string(e.voci[static_cast<size_t>(19 - i)].utente), "u" + std::to_string(i));
        for (int i = 0; i < 20 - k; ++i) EXPECT_STREQ(e.voci[static_cast<size_t>(i)].utente, "");
    }
}

TEST_F(Lobby, OltreNVociIgnorate) {
    // The first two messages use indexes 1 and 0; the third has no entry left and must not be
    // written before the array.
    const auto e = leggi_chat(server_http_finto::corpo("[MSG] 1 a x [MSG] 2 b y [MSG] 3 c z"), 2);
    EXPECT_STREQ(e.voci[1].utente, "a");
    EXPECT_STREQ(e.voci[0].utente, "b");
}

TEST_F(Lobby, ServerConCampiInOrdineEParoleTagliate) {
    const std::string lunga(80, 'L');
    const std::string corpo = "[ID_SESSIONE] x [TOTALE_SERVER] 12 [NUM_SERVER] 2 "
                              "[SRV] 0 mario 1.20 terzo Gara_serale 192.0.2.7 20000 86_tribute sera 5 6 7 1 "
                              "[SRV] 1 " + lunga + " 1.20 t " + lunga + " " + lunga + " 20001 s d 3 0 0 0 ";
    // Pieces of 50 bytes are shorter than the 80-letter words, so each of those words arrives
    // split.
    server_http_finto s(server_http_finto::corpo(corpo, 50, 1));
    ASSERT_EQ(dispositivo_rete.invia_get("127.0.0.1", "/server", s.porta()), 0);
    // Left uninitialised: the empty name expected in voci[0], which gets no server, has to come
    // from the reader.
    voce_server_lobby voci[3];
    int totale = -1, numero = -1;
    ASSERT_EQ(lobby_leggi_server(&totale, &numero, voci, 3), 0);
    EXPECT_EQ(totale, 12);
    EXPECT_EQ(numero, 2);
    // The first server is in the last entry, as with chat. The number right after [SRV] goes to
    // none of the fields checked here; the words after it fill them in order.
    const voce_server_lobby& v = voci[2];
    EXPECT_STREQ(v.nome_lobby, "mario");
    EXPECT_STREQ(v.versione, "1.20");
    EXPECT_STREQ(v.terzo_testo, "terzo");
    EXPECT_STREQ(v.nome_server, "Gara_serale");
    EXPECT_STREQ(v.indirizzo, "192.0.2.7");
    EXPECT_STREQ(v.porta, "20000");
    EXPECT_STREQ(v.serie, "86_tribute");
    EXPECT_STREQ(v.dopo_serie, "sera");
    EXPECT_EQ(v.giocatori, 5);
    EXPECT_EQ(v.valore_2, 6);
    EXPECT_EQ(v.valore_3, 7);
    EXPECT_EQ(v.flag, 1);
    // Long words are cut to their field, and the words after them keep their places.
    EXPECT_EQ(std::string(voci[1].nome_lobby), std::string(31, 'L'));
    EXPECT_EQ(std::string(voci[1].indirizzo), std::string(63, 'L'));
    EXPECT_STREQ(voci[1].porta, "20001");
    EXPECT_EQ(voci[1].giocatori, 3);
    EXPECT_STREQ(voci[0].nome_server, "");
}

TEST_F(Lobby, SenzaConnessioneORispostaVuota) {
    int utenti = 5, messaggi = 5;
    voce_chat_lobby voci[2];
    std::memset(voci, 'Q', sizeof voci);
    // No request was made, so the read fails, yet it still zeroes both counts and clears the
    // entries.
    EXPECT_EQ(lobby_leggi_chat(&utenti, &messaggi, voci, 2), -1);
    EXPECT_EQ(utenti, 0);
    EXPECT_EQ(messaggi, 0);
    EXPECT_STREQ(voci[0].utente, "");
    EXPECT_EQ(lobby_leggi_sessione(), -1);
    int totale = 1, numero = 1;
    // A null array is accepted when the count is 0.
    EXPECT_EQ(lobby_leggi_server(&totale, &numero, nullptr, 0), -1);
    EXPECT_EQ(totale, 0);
    // A reply with a header and no body.
    const auto e = leggi_chat({{"HTTP/1.0 200 OK\r\n\r\n"}}, 1);
    EXPECT_EQ(e.risultato, -1);
    // Requests report failure without connecting.
    EXPECT_EQ(lobby_invia_chat("p", 1, "ciao"), -1);
    EXPECT_EQ(lobby_richiedi_server("p", 0, 10), -1);
    EXPECT_EQ(lobby_registra_server("p", "s", 20000), -1);
    EXPECT_EQ(lobby_rimuovi_server("p"), -1);
    EXPECT_EQ(lobby_aggiorna_giocatori("p", 3), -1);
    EXPECT_EQ(lobby_pronta(), 1);
}

TEST_F(Lobby, SessioneENomi) {
    char nome[10];
    lobby_nome_generato(nome);
    EXPECT_STREQ(nome, "P");   // the initial id "0" has nothing at 8-15
    {
        server_http_finto s(server_http_finto::corpo("[ID_SESSIONE] 0123456789abcdefXYZ"));
        ASSERT_EQ(dispositivo_rete.invia_get("127.0.0.1", "/", s.porta()), 0);
        ASSERT_EQ(lobby_leggi_sessione(), 0);
    }
    lobby_nome_generato(nome);
    // Only characters 8-15 of the id are used, so the trailing XYZ is left out.
    EXPECT_STREQ(nome, "P89abcdef");
    {
        // A shorter id leaves nothing of the longer one behind.
        server_http_finto s(server_http_finto::corpo("[ID_SESSIONE] corto"));
        ASSERT_EQ(dispositivo_rete.invia_get("127.0.0.1", "/", s.porta()), 0);
        ASSERT_EQ(lobby_leggi_sessione(), 0);
    }
    lobby_nome_generato(nome);
    // "corto" has five characters and nothing at 8-15; leftovers of the earlier id would give
    // P89abcdef again.
    EXPECT_STREQ(nome, "P");
    // Generating a name doesn't set the lobby name, which changes only below.
    EXPECT_STREQ(lobby_nome(), "0");
    lobby_imposta_nome(std::string(40, 'n').c_str());
    // A name of 40 characters is cut to 31.
    EXPECT_EQ(std::string(lobby_nome()), std::string(31, 'n'));
}

TEST_F(Lobby, ChiudiRispostaLeggeTuttoEChiude) {
    server_http_finto s(server_http_finto::corpo(std::string(3000, 'r'), 700, 1));
    ASSERT_EQ(dispositivo_rete.invia_get("127.0.0.1", "/", s.porta()), 0);
    // The header is read first because lobby_chiudi_risposta only drops what is left of the reply;
    // the tag readers are called straight after invia_get.
    ASSERT_EQ(dispositivo_rete.http_leggi_intestazione(), 0);
    EXPECT_EQ(lobby_chiudi_risposta(), 0);
    EXPECT_FALSE(dispositivo_rete.http_aperta());
}

// A server that never stops sending (1 KB per millisecond, no length): a reader takes at most 64 KB of
// the reply and ends; so does dropping the rest of a reply.
TEST_F(Lobby, RispostaSenzaFineVieneTagliata) {
    std::vector<pezzo_risposta> senza_fine = {{"HTTP/1.0 200 OK\r\n\r\n[ID_SESSIONE] s123456789abcdef "}};
    for (int k = 0; k < 20000; ++k) senza_fine.push_back({std::string(1024, 'z'), 1});
    for (int chiudi : {0, 1}) {
        SCOPED_TRACE(chiudi);
        server_http_finto s(senza_fine);
        ASSERT_EQ(dispositivo_rete.invia_get("127.0.0.1", "/", s.porta()), 0);
        const auto inizio = orologio::now();
        if (chiudi) {
            ASSERT_EQ(dispositivo_rete.http_leggi_intestazione(), 0);
            EXPECT_EQ(lobby_chiudi_risposta(), 0);
        } else {
            // The id came in the first piece, so a reply cut at the limit still counts as a
            // successful read.
            EXPECT_EQ(lobby_leggi_sessione(), 0);
            EXPECT_STREQ(lobby_sessione(), "s123456789abcdef");
        }
        EXPECT_LT(ms_da(inizio), 2000);   // 64 KB at 1 KB/ms, far below the 20 s the server would send
        EXPECT_FALSE(dispositivo_rete.http_aperta());
    }
}

// A reply that declares its length: the reader stops there even though the connection stays open.
TEST_F(Lobby, RispostaFinisceAllaSuaLunghezza) {
    const std::string corpo = "[ID_SESSIONE] lunghezza01 ";
    // The declared length is 26 bytes, up to the space after lunghezza01. The second id is sent
    // along with them but lies beyond the end of the body.
    server_http_finto s({{"HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(corpo.size()) + "\r\n\r\n" + corpo +
                          "[ID_SESSIONE] oltre "}},
                        15000);
    ASSERT_EQ(dispositivo_rete.invia_get("127.0.0.1", "/", s.porta()), 0);
    const auto inizio = orologio::now();
    EXPECT_EQ(lobby_leggi_sessione(), 0);
    EXPECT_STREQ(lobby_sessione(), "lunghezza01");
    // A reader that waited for the connection to close would exceed this limit.
    EXPECT_LT(ms_da(inizio), 500);
}
