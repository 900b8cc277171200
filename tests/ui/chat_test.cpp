// The chat: its history and rows against a text sink, the typed line into the panel and onto the wire,
// and a peer's lines received by a hosting device, one without its 0 word among them.
#include "network/AiutoRete.h"
#include "ui/banco_ui.h"
#include "ui/sequenza.h"

#include "Chat.h"
#include "GUI.h"
#include "NetDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace banco_ui;

namespace {

// Checks gestore_chat from three sides: how its rows are laid out in a box, what a confirmed input
// field shows and sends, and what a peer's message leaves in the history. The history is the array
// righe, newest line at index 19; the tests fill it directly, through a widget or over a
// connection. Layout is read back through raccoglitore, which stores what disponi writes. Sending
// and receiving go through the global dispositivo_rete, so the tests that open it themselves also
// close it at their end.
struct riga_scritta {
    std::string testo;
    float x, y;
};

class raccoglitore : public scrittore_testo {
public:
    void scrivi(const char* testo, float x, float y) override { righe.push_back({testo, x, y}); }
    std::vector<riga_scritta> righe;
};

// Overwrites row k in place without shifting the others, so a test can leave gaps. Longer text is
// cut to the row's size with its terminator; k itself is not checked.
void metti_riga(gestore_chat& c, int k, const std::string& t)
{
    std::snprintf(c.righe[k], sizeof c.righe[k], "%s", t.c_str());
}

// The words of the message being built, as characters.
std::string parole_uscita()
{
    std::string s;
    for (int i = 0; i < dispositivo_rete.numero; ++i) {
        // A message holds one character per 32-bit word. The closing 0 word is spelled as a
        // backslash and a 0, so the end of the message shows up in a comparison.
        const int32_t w = dispositivo_rete.buffer_scrittura[i];
        s += w == 0 ? std::string("\\0") : std::string(1, static_cast<char>(w));
    }
    return s;
}

}  // namespace

TEST(Chat, RowsAreCutToTheBoxNewestAtTheBottomAndEmptyLinesTakeNoRow)
{
    aiuto_rete::cartella_di_lavoro cartella;
    gestore_chat* c = new gestore_chat();
    EXPECT_STREQ(c->nome, "chat");
    EXPECT_TRUE(c->accetta_messaggio(1000));
    EXPECT_FALSE(c->accetta_messaggio(1001));
    metti_riga(*c, 17, "OLDER");
    metti_riga(*c, 19, "ABCDEFGHIJKLMNOPQRSTUVWXY");   // 25 characters, 10 columns in a box 12 wide
    raccoglitore r;
    c->disponi(5, 7, 12, 6, r);   // 4 rows
    ASSERT_EQ(r.righe.size(), 4u);
    // The box loses one unit on each side: 12 wide gives 10 columns, 6 high gives 4 rows, and text
    // starts at (5 + 1, 7 + 1). Larger y is higher on screen, so the pieces of 10, 10 and 5
    // characters come last piece first from the bottom, with OLDER above them.
    const riga_scritta attese[] = {{"UVWXY", 6, 8}, {"KLMNOPQRST", 6, 9}, {"ABCDEFGHIJ", 6, 10}, {"OLDER", 6, 11}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.righe[i].testo, attese[i].testo) << i;
        EXPECT_FLOAT_EQ(r.righe[i].x, attese[i].x);
        EXPECT_FLOAT_EQ(r.righe[i].y, attese[i].y);
    }
    raccoglitore poche;
    c->disponi(5, 7, 12, 4.5f, poche);   // int(2.5) = 2 rows: the oldest part scrolls out
    ASSERT_EQ(poche.righe.size(), 2u);
    EXPECT_EQ(poche.righe[1].testo, "KLMNOPQRST");
    rilascia(c);
}

TEST(Chat, ALocalSessionStartsWithItsBannerAtTheBottom)
{
    aiuto_rete::cartella_di_lavoro cartella;
    ASSERT_TRUE(dispositivo_rete.inizializza());
    gestore_chat* c = new gestore_chat();
    // Old content and a non-zero time show that inizia_sessione resets both: the box has room for
    // 8 rows, yet 3 come out.
    metti_riga(*c, 3, "STALE");
    c->tempo_ultima = 99;
    c->inizia_sessione();
    EXPECT_EQ(c->tempo_ultima, 0);
    raccoglitore r;
    c->disponi(0, 0, 40, 10, r);
    ASSERT_EQ(r.righe.size(), 3u);
    EXPECT_EQ(r.righe[0].testo, " ");
    EXPECT_EQ(r.righe[1].testo, "LOCAL SESSION (NO CHAT)");
    EXPECT_EQ(r.righe[2].testo, ">> QUV3engine <<");
    EXPECT_FLOAT_EQ(r.righe[0].y, 1.0f);
    rilascia(c);
    dispositivo_rete.chiudi_se_attivo();
}

TEST(Chat, AConfirmedFieldShowsItsLineAndSendsItsFirst32Characters)
{
    impostazioni i;
    i.file["gui/chat.gui"] = "0 TRANSIZIONE NULLA 0 0 0 0 0 0\n30 INPUT 2 1 76 4 CHAT\n31 CRIQUADRO 2 10 40 20\n-1 FINE\n";
    banco b(i);
    gestore_chat* c = new gestore_chat();
    const std::string quaranta = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:;";
    const int esito = b.esegui(sequenza({
        {0, [&](banco& b, gui& g) {
             g.carica_layout("chat.gui");
             dispositivo_rete.imposta_parametri("s", "p", 8, "PILOTA", "127.0.0.1", 1, 2);
             c->inizia_sessione();
             b.clicca_widget(30);
         }},
        {2, [&](banco& b, gui& g) {
             ASSERT_TRUE(g.widget(30).selezionato);
             g.imposta_testo_input(30, (quaranta + "^").c_str());
             b.premi_tasto(SDLK_RETURN);
         }},
        {1, [&](banco& b, gui& g) {
             ASSERT_EQ(g.widget_attivato, 30);
             c->invia_testo_widget(g, 30);
             EXPECT_EQ(std::string(c->righe[19]), quaranta);   // the local line, without name and '>'
             EXPECT_EQ(std::string(c->righe[18]), " ");
             // All 40 characters appear locally, while the message is 7 words of name and '>', 32
             // of text and the 0 word.
             EXPECT_EQ(parole_uscita(), "PILOTA>" + quaranta.substr(0, 32) + "\\0");
             EXPECT_STREQ(g.widget(30).testo_laterale, "");
             EXPECT_TRUE(g.widget(30).selezionato);   // still editing for the next line
             c->invia_testo_widget(g, 31);            // not the fired widget: nothing
             EXPECT_EQ(std::string(c->righe[18]), " ");
         }},
        {2, [&](banco& b, gui&) { b.premi_tasto(SDLK_RETURN); }},   // the key released in between
        {1, [&](banco& b, gui& g) {
             ASSERT_EQ(g.widget_attivato, 30);
             c->invia_testo_widget(g, 30);   // an empty field
             EXPECT_EQ(std::string(c->righe[19]), "...");
             EXPECT_EQ(std::string(c->righe[18]), quaranta);
             // An empty field goes out as three dots. The buffer holds this message alone, 7 + 3 +
             // 1 = 11 words, so building a message starts it afresh.
             EXPECT_EQ(parole_uscita(), "PILOTA>...\\0");
         }},
        {1, [&](banco& b, gui& g) {
             c->disegna(g, 31);
             b.salva_schermata("chat");
         }},
    }));
    EXPECT_EQ(esito, 0);
    rilascia(c);
}

namespace {

int invia_chat(connessione_kpn* client, const std::string& testo, bool con_zero)
{
    std::string corpo;
    auto parola = [&](uint32_t w) {
        // Highest byte first: 'o' becomes 00 00 00 6F.
        for (int k = 3; k >= 0; --k)
            corpo.push_back(static_cast<char>(w >> (8 * k)));
    };
    // Going through unsigned char keeps a byte above 127 from being sign-extended into the upper
    // three bytes.
    for (char ch : testo)
        parola(static_cast<uint32_t>(static_cast<unsigned char>(ch)));
    if (con_zero)
        parola(0);
    return aiuto_rete::invia_dati(client, 1000, 0, true, false, corpo);
}

}  // namespace

TEST(Chat, APeersLinesReachTheHostOneWithoutItsEndWordIsKeptUpToItsLastWord)
{
    using namespace aiuto_rete;
    cartella_di_lavoro cartella;
    const std::vector<int> porte = porte_libere(3);
    ASSERT_TRUE(dispositivo_rete.inizializza());
    gestore_chat* c = new gestore_chat();
    dispositivo_rete.aggiungi_gestore(c);
    dispositivo_rete.imposta_parametri("prova", "PW", 8, "host", "127.0.0.1", porte[0], porte[1]);
    ASSERT_TRUE(dispositivo_rete.crea_server());
    connessione_kpn* client = nullptr;
    ASSERT_EQ(kpn_crea_client("127.0.0.1", porte[0], "PW", porte[2], "ospite", 0, 1040, &client), 0);
    // The host handles its traffic in aggiorna, so the wait has to keep calling it; the count of 2
    // is the host plus the client.
    ASSERT_TRUE(attendi_che([&] {
        dispositivo_rete.aggiorna();
        return dispositivo_rete.numero_giocatori() == 2;
    }, 30000));

    // Waits for the text to be the newest row. A second line sent before the first was seen could
    // push it to 18 and make the wait fail, so the lines below go one at a time.
    auto arrivata = [&](const std::string& riga) {
        return attendi_che([&] {
            dispositivo_rete.aggiorna();
            return std::string(c->righe[19]) == riga;
        }, 30000);
    };
    ASSERT_EQ(invia_chat(client, "ospite>NO END", false), 1);
    EXPECT_TRUE(arrivata("ospite>NO END")) << c->righe[19];
    EXPECT_NE(cartella.log().find("messaggio chat senza terminatore"), std::string::npos) << cartella.log();
    ASSERT_EQ(invia_chat(client, std::string(70, 'Z'), true), 1);
    EXPECT_TRUE(arrivata(std::string(63, 'Z')));
    ASSERT_EQ(invia_chat(client, "ospite>STILL HERE", true), 1);
    EXPECT_TRUE(arrivata("ospite>STILL HERE"));
    EXPECT_EQ(std::string(c->righe[18]), std::string(63, 'Z'));
    EXPECT_EQ(std::string(c->righe[17]), "ospite>NO END");
    EXPECT_EQ(dispositivo_rete.modo, modo_rete_server);

    kpn_distruggi(client);
    // c is registered with the device, so it is taken out before it is released.
    dispositivo_rete.rimuovi_gestore(c);
    rilascia(c);
    dispositivo_rete.chiudi_se_attivo();
}
