// The interface's top-level object on the real program: from the intro through every screen to driving by
// clicks; the dialogs of pending error codes and of sessions that cannot start; the credit lines.
#include "ui/banco_ui.h"
#include "ui/stati.h"

#include "DescrittoreEvento.h"
#include "Evento.h"
#include "GUI.h"
#include "IntroGUI.h"
#include "CircuitoModello.h"
#include "MondoQUVmodello.h"
#include "PartitaGUI.h"
#include "NetDevice.h"
#include "QUV3GUI.h"
#include "QUV3base.h"
#include "SchermiReali.h"
#include "SelezioneGUI.h"
#include "SoundDevice.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace banco_ui;


TEST(Interfaccia, ErrorCodesChooseTheirDialogs)
{
    struct caso {
        int32_t codice;
        const char* richiesta;
    } casi[] = {
        {static_cast<int32_t>(0x80001002u), "noconnessioneserver.req"},
        {static_cast<int32_t>(0x80001001u), "noconnessioneserver.req"},
        {static_cast<int32_t>(0x80001234u), "errorenetwork.req"},
        {static_cast<int32_t>(0x84000000u), "filenonaperto.req"},
        {1001, "pistaerrata.req"},
        {1000, "veicoloerrato.req"},
        {2, "versionedisallineata.req"},
        {6, nullptr},
        {10, nullptr},
        {0, nullptr},
    };
    for (const caso& c : casi) {
        const char* r = richiesta_per_codice(c.codice);
        if (c.richiesta == nullptr)
            EXPECT_EQ(r, nullptr) << c.codice;
        else
            EXPECT_STREQ(r, c.richiesta) << c.codice;
    }
}

TEST(Interfaccia, CreditLinesEnterFromTheRightAndRestCentred)
{
    EXPECT_STREQ(righe_crediti[0], "THE QUV3 ENGINE");
    for (const char* r : righe_crediti)
        EXPECT_LE(std::strlen(r), 35u) << r;
    float alfa, x, y;
    posizione_riga_crediti(0, scorrimento_crediti(15000), alfa, x, y);
    EXPECT_FLOAT_EQ(alfa, 1.0f);
    EXPECT_FLOAT_EQ(y, 10.0f);
    EXPECT_FLOAT_EQ(x, 10.0f + 80.0f);  // (35 - 15) / 2 plus the offset 80
    posizione_riga_crediti(0, scorrimento_crediti(15500), alfa, x, y);
    EXPECT_FLOAT_EQ(x, 40.0f);  // rests half a second later
    EXPECT_FLOAT_EQ(scorrimento_crediti(73000), 116.0f);
    EXPECT_FLOAT_EQ(scorrimento_crediti(90000), 116.0f) << "scrolling stops at 73 s";
    posizione_riga_crediti(0, 48.5f, alfa, x, y);
    EXPECT_LT(alfa, 0.0f) << "the first line is gone above y 58";
}

namespace {

// The roster's driver count as its file gives it.
int piloti_nel_roster(const banco& b, const char* percorso)
{
    std::ifstream f(b.cartella() / percorso);
    std::string parola;
    while (f >> parola)
        if (parola == "NUMPILOTI:" && f >> parola)
            return std::stoi(parola);
    return -1;
}

struct dimensione {
    int larghezza, altezza;
};

class Percorso : public ::testing::TestWithParam<dimensione> {};

}  // namespace

// The playable path through the real program at two window sizes: the intro, the series screen and back,
// the event, the slot, the race's menu and driving; the sentinel alone in the first frame of every state,
// QUIT ending the run in the frame it is seen.
TEST_P(Percorso, FromTheIntroToDrivingByClicks)
{
    banco b(con_interfaccia(GetParam().larghezza, GetParam().altezza));
    std::vector<int32_t> stati;
    int clic = 0, clic_serie = 0;
    std::string testo_lunghezza, testo_giri, atteso_lunghezza, atteso_giri;
    std::vector<unsigned char> giradischi;
    int frame_quit = -1;
    int32_t precedente = 0;
    int cambi = 0;
    opzioni_stati o;
    o.ogni_frame = [&](banco& b, quv3_gui& q) {
        // The first frame of a state draws nothing of the object's.
        if (precedente != 0 && q.stato != precedente) {
            if (q.stato != stato_quv3_reset)
                ++cambi;
            if (!solo_sentinella(b))
                ADD_FAILURE() << "state " << q.stato << " drew in its first frame (after " << precedente << ")";
        }
        precedente = q.stato;
    };
    const int esito = b.esegui(per_stati(
        {
            {stato_quv3_intro, [&](banco& b, quv3_gui&, gui&) {
                 // The software rasteriser is slow: the race's view in its opaque pass only.
                 opzioni_correnti.passate_render = 2;
                 opzioni_correnti.qualita_ombre = 0;
                 opzioni_correnti.qualita_riflessi = 0;
                 opzioni_correnti.effetto_postprocessing = 0;
                 opzioni_correnti.fattore_lod = 2.0f;
                 b.salva_schermata("intro");
                 b.clicca(40, 30);
                 ++clic;
             }},
            {stato_quv3_menu, [&](banco& b, quv3_gui&, gui& g) {
                 EXPECT_STREQ(g.percorso_musica, "musica/menu.ogg");
                 EXPECT_EQ(dispositivo_audio.stato_musica.load(), 3);   // Ogg Vorbis playing
                 b.salva_schermata("menu");
                 b.clicca_widget(13);  // SERIES
                 ++clic_serie;
             }},
            {stato_quv3_serie, [&](banco& b, quv3_gui& q, gui& g) {
                 b.salva_schermata("serie");
                 EXPECT_STREQ(g.leggi_testo(15), "86_tribute");
                 EXPECT_EQ(g.leggi_testo(16),
                           std::to_string(piloti_nel_roster(b, "veicoli/gt86/config/roster_86_tribute.config")));
                 EXPECT_NE(q.schermo_serie->serie, nullptr);
                 // The series icon in the picture area, not the black fall-back.
                 const colore c = b.pixel_virtuale(26, 32);
                 EXPECT_NE(c, (colore{0, 0, 0, 255}));
                 EXPECT_NE(c, magenta);
                 b.clicca_widget(1);  // SELECT
                 ++clic_serie;
             }},
            {stato_quv3_menu, [&](banco& b, quv3_gui& q, gui&) {
                 EXPECT_STREQ(opzioni_correnti.serie_corrente, "86_tribute");
                 EXPECT_NE(q.serie, nullptr);
                 b.clicca_widget(10);  // RACE
                 ++clic;
             }},
            {stato_quv3_evento, [&](banco& b, quv3_gui& q, gui& g) {
                 b.salva_schermata("evento");
                 testo_lunghezza = g.leggi_testo(16);
                 testo_giri = g.leggi_testo(17);
                 ASSERT_NE(q.schermo_evento->circuito, nullptr);
                 char t[32];
                 std::snprintf(t, sizeof t, "%1.0f MTS",
                               static_cast<double>(q.schermo_evento->circuito->lunghezza_totale));
                 atteso_lunghezza = t;
                 const descrittore_evento& d = q.schermo_evento->descrittore;
                 for (int s = 0; s < d.numero_sessioni; ++s)
                     if ((d.tipo[s] & 3u) == 2u)
                         atteso_giri = std::to_string(d.giri[s]);
                 EXPECT_NE(b.pixel_virtuale(20, 30), magenta);
                 b.clicca_widget(1);  // SELECT
                 ++clic;
             }},
            {stato_quv3_posto, [&](banco& b, quv3_gui&, gui& g) {
                 b.salva_schermata("posto");
                 EXPECT_STREQ(g.leggi_testo(17), "FREE!");
                 giradischi = riquadro(b, 4.1f, 16, 43.8f, 32);
                 b.salta(2700);
             }},
            {stato_quv3_posto, [&](banco& b, quv3_gui& q, gui&) {
                 // The turntable has turned.
                 EXPECT_NE(riquadro(b, 4.1f, 16, 43.8f, 32), giradischi);
                 EXPECT_NE(q.evento_, nullptr);
                 b.clicca_widget(1);  // SELECT
                 ++clic;
             }},
            {stato_quv3_gara, [&](banco& b, quv3_gui& q, gui&) {
                 // The confirmed slot starts the race with the in-race menu open.
                 ASSERT_NE(q.partita, nullptr);
                 EXPECT_EQ(q.partita->stato, partita_gui::stato_menu);
                 EXPECT_NE(q.evento_, nullptr);
                 b.clicca_widget(partita_gui::widget_riprendi);  // RESUME
                 ++clic;
             }},
            // Frames of the race are dear in software: the next steps wait a few frames, not transitions.
            {stato_quv3_gara, [&](banco& b, quv3_gui& q, gui&) {
                 EXPECT_EQ(q.partita->stato, partita_gui::stato_guida);
                 b.salva_schermata("guida");
                 b.premi_tasto(SDLK_ESCAPE);
             }, 3},
            {stato_quv3_gara, [&](banco& b, quv3_gui& q, gui&) {
                 EXPECT_EQ(q.partita->stato, partita_gui::stato_menu);
                 b.clicca_widget(partita_gui::widget_abbandona);  // LEAVE
             }, 5},
            {stato_quv3_gara, [&](banco& b, quv3_gui&, gui& g) {
                 EXPECT_EQ(g.effetto, effetto_richiesta);
                 b.clicca_widget(partita_gui::widget_si);  // YES
             }, 3},
            {stato_quv3_menu, [&](banco& b, quv3_gui& q, gui&) {
                 EXPECT_EQ(q.evento_, nullptr);
                 frame_quit = b.frame();
                 b.clicca_widget(0);  // QUIT
             }},
        },
        stati, o));
    EXPECT_EQ(esito, 0);
    EXPECT_EQ(clic, 5) << "intro, RACE, SELECT, SELECT, RESUME";
    EXPECT_EQ(clic_serie, 2);
    // Button down in the frame after the step, up in the next, whose update returns 1: that frame is the
    // run's last.
    EXPECT_EQ(b.frame(), frame_quit + 3);
    EXPECT_EQ(stati.back(), stato_quv3_reset);
    const std::vector<int32_t> attesi = {stato_quv3_intro, stato_quv3_menu, stato_quv3_serie, stato_quv3_menu,
                                         stato_quv3_evento, stato_quv3_posto, stato_quv3_gara, stato_quv3_menu};
    std::vector<int32_t> senza_reset;
    for (int32_t s : stati)
        if (s != stato_quv3_reset)
            senza_reset.push_back(s);
    EXPECT_EQ(senza_reset, attesi);
    EXPECT_EQ(cambi, 7);
    EXPECT_EQ(testo_lunghezza, atteso_lunghezza);
    EXPECT_NE(testo_lunghezza.find(" MTS"), std::string::npos) << testo_lunghezza;
    EXPECT_EQ(testo_giri, atteso_giri);
    EXPECT_FALSE(testo_giri.empty());
    const std::string l = b.log();
    EXPECT_EQ(l.find("ERRORE!"), std::string::npos) << l;
    EXPECT_EQ(l.find("Exception!"), std::string::npos) << l;
}

INSTANTIATE_TEST_SUITE_P(Interfaccia, Percorso, ::testing::Values(dimensione{800, 600}, dimensione{1280, 720}),
                         [](const ::testing::TestParamInfo<dimensione>& i) {
                             return std::to_string(i.param.larghezza) + "x" + std::to_string(i.param.altezza);
                         });

TEST(Interfaccia, APendingErrorCodeOpensItsDialogOnTheMainMenu)
{
    banco b(con_interfaccia());
    std::vector<int32_t> stati;
    bool aperta = false, chiusa = false;
    const int esito = b.esegui(per_stati(
        {
            {stato_quv3_intro, [&](banco& b, quv3_gui&, gui&) { b.clicca(40, 30); }},
            {stato_quv3_menu, [&](banco&, quv3_gui& q, gui&) {
                 dispositivo_rete.codice_errore = 1001;
                 q.stato = stato_quv3_reset;
             }},
            {stato_quv3_menu, [&](banco& b, quv3_gui&, gui& g) {
                 aperta = g.widget(153).tipo == widget_etichetta &&
                          std::string(g.widget(153).testo).find("CIRCUIT") != std::string::npos;
                 b.salva_schermata("richiesta");
                 b.clicca_widget(150);
             }},
            {stato_quv3_menu, [&](banco& b, quv3_gui&, gui& g) {
                 chiusa = g.effetto != effetto_richiesta;
                 b.clicca_widget(0);
             }},
        },
        stati));
    EXPECT_EQ(esito, 0);
    EXPECT_TRUE(aperta);
    EXPECT_TRUE(chiusa);
    EXPECT_EQ(dispositivo_rete.codice_errore, 0);
}

namespace {

// A socket pair (TCP listening, UDP) bound on a free port of every address, held while it lives; the
// port is free again after.
struct porta_tenuta {
    int tcp = -1, udp = -1, porta = 0;
    porta_tenuta()
    {
        tcp = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t n = sizeof a;
        if (bind(tcp, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(tcp, 1) != 0 ||
            getsockname(tcp, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        udp = socket(AF_INET, SOCK_DGRAM, 0);
        if (bind(udp, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            porta = ntohs(a.sin_port);
    }
    ~porta_tenuta()
    {
        close(tcp);
        if (udp >= 0)
            close(udp);
    }
};

struct sessione_fallita {
    const char* nome;
    int32_t modo;           // the session the options ask for: 1 host, 2 client
    bool porta_occupata;    // the port held by another socket while the session starts
    const char* log;        // the line of the failure
};

std::ostream& operator<<(std::ostream& o, const sessione_fallita& s) { return o << s.nome; }

class SessioneFallita : public ::testing::TestWithParam<sessione_fallita> {};

}  // namespace

// A session that cannot start: the reset logs the failure and sets the options' mode back to 3; the next
// reset opens the dialog of the error code left, and the dialog's first button closes it.
TEST_P(SessioneFallita, TheNextResetShowsTheDialogOfItsCode)
{
    const sessione_fallita& c = GetParam();
    // Client: a port nothing listens on. Host: a port another socket holds.
    std::unique_ptr<porta_tenuta> tenuta(new porta_tenuta());
    const int porta = tenuta->porta, locale = porta_tenuta().porta;
    ASSERT_GT(porta, 0);
    ASSERT_GT(locale, 0);
    if (!c.porta_occupata)
        tenuta.reset();
    banco b(con_interfaccia(400, 300));
    std::vector<int32_t> stati;
    int32_t codice = 0, modo_dopo = 0;
    std::string etichetta, attesa;
    bool chiusa = false;
    opzioni_stati o;
    o.salta_transizioni = true;
    const int esito = b.esegui(per_stati(
        {
            {stato_quv3_intro, [](banco& b, quv3_gui&, gui&) { b.clicca(40, 30); }},
            {stato_quv3_menu, [&](banco&, quv3_gui& q, gui&) {
                 opzioni_correnti.modo_rete = c.modo;
                 std::snprintf(opzioni_correnti.indirizzo_server, sizeof opzioni_correnti.indirizzo_server,
                               "127.0.0.1");
                 std::snprintf(opzioni_correnti.porta_server, sizeof opzioni_correnti.porta_server, "%d", porta);
                 std::snprintf(opzioni_correnti.porta_locale, sizeof opzioni_correnti.porta_locale, "%d", locale);
                 q.stato = stato_quv3_reset;
             }},
            // The reset that failed leaves the state -1 for the next frame, and the code.
            {stato_quv3_reset, [&](banco&, quv3_gui&, gui&) {
                 codice = dispositivo_rete.codice_errore;
                 modo_dopo = opzioni_correnti.modo_rete;
             }, 0},
            {stato_quv3_menu, [&](banco& b, quv3_gui&, gui& g) {
                 if (g.effetto == effetto_richiesta)
                     etichetta = g.widget(153).testo;
                 if (const char* r = richiesta_per_codice(codice)) {
                     std::ifstream f(b.cartella() / "gui" / r);
                     std::string parola;
                     while (f >> parola)
                         if (parola == "LABEL" && f >> parola >> parola >> parola >> parola >> attesa)
                             break;
                 }
                 b.salva_schermata("richiesta");
                 b.clicca_widget(150);
             }},
            {stato_quv3_menu, [&](banco& b, quv3_gui&, gui& g) {
                 chiusa = g.effetto != effetto_richiesta;
                 b.clicca_widget(0);
             }},
        },
        stati, o));
    EXPECT_EQ(esito, 0);
    EXPECT_NE(b.log().find(c.log), std::string::npos) << b.log();
    EXPECT_EQ(modo_dopo, 3);
    EXPECT_EQ(opzioni_correnti.modo_rete, 3);
    EXPECT_LT(codice, 0) << "a network error code";
    if (c.modo == 2)
        EXPECT_EQ(static_cast<uint32_t>(codice), 0x80001002u);
    EXPECT_FALSE(attesa.empty());
    EXPECT_EQ(etichetta, attesa);
    EXPECT_TRUE(chiusa);
    EXPECT_EQ(dispositivo_rete.modo, 3);
}

INSTANTIATE_TEST_SUITE_P(Interfaccia, SessioneFallita,
                         ::testing::Values(sessione_fallita{"ClientToAClosedPort", 2, false, "niente client!"},
                                           sessione_fallita{"HostOnAPortInUse", 1, true, "niente server!"}),
                         [](const ::testing::TestParamInfo<sessione_fallita>& i) { return std::string(i.param.nome); });
