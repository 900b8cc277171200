// The interface's top-level object on the real program: from the intro through the main menu and the
// selection screens by clicks; the dialogs of pending error codes; the intro's timeline; the credit lines.
#include "ui/banco_ui.h"

#include "Evento.h"
#include "GUI.h"
#include "IntroGUI.h"
#include "MondoQUVmodello.h"
#include "NetDevice.h"
#include "QUV3GUI.h"
#include "QUV3base.h"
#include "SchermiReali.h"
#include "SelezioneGUI.h"
#include "SoundDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace banco_ui;

namespace {

quv3_gui* interfaccia(banco& b)
{
    auto* m = dynamic_cast<menu_principale*>(b.principale());
    return m != nullptr ? m->interfaccia : nullptr;
}

// A script on the top-level object: each step waits until its state is current and the screen has
// settled (transition over), then acts once.
struct passo_stato {
    int32_t stato;
    std::function<void(banco&, quv3_gui&, gui&)> fai;
};

copione per_stati(std::vector<passo_stato> passi, std::vector<int32_t>& visti)
{
    auto prossimo = std::make_shared<size_t>(0);
    auto fermo = std::make_shared<int>(0);
    return [passi, prossimo, fermo, &visti](banco& b) {
        quv3_gui* q = interfaccia(b);
        if (q == nullptr)
            return b.frame() < 10;
        if (visti.empty() || visti.back() != q->stato)
            visti.push_back(q->stato);
        if (*prossimo >= passi.size())
            return false;
        const passo_stato& p = passi[*prossimo];
        if (q->stato != p.stato || q->pannello->progresso() < 1.0f) {
            *fermo = 0;
            return b.frame() < 3000;
        }
        if (++*fermo < 5)  // a few settled frames, so a screen's own loading is done
            return true;
        *fermo = 0;
        p.fai(b, *q, *q->pannello);
        ++*prossimo;
        return true;
    };
}

impostazioni con_interfaccia(int l = 800, int a = 600)
{
    impostazioni i;
    i.interfaccia = true;
    i.larghezza = l;
    i.altezza = a;
    return i;
}

}  // namespace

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

TEST(Interfaccia, FromTheIntroToTheDriverSlotByClicks)
{
    banco b(con_interfaccia());
    std::vector<int32_t> stati;
    int clic = 0;
    std::string testo_lunghezza, testo_giri;
    const int esito = b.esegui(per_stati(
        {
            {stato_quv3_intro, [&](banco& b, quv3_gui&, gui&) {
                 // The software rasteriser is slow: the race's view in its opaque pass only.
                 opzioni_correnti.passate_render = 2;
                 opzioni_correnti.qualita_ombre = 0;
                 opzioni_correnti.qualita_riflessi = 0;
                 b.salva_schermata("intro");
                 b.clicca(40, 30);
                 ++clic;
             }},
            {stato_quv3_menu, [&](banco& b, quv3_gui&, gui& g) {
                 EXPECT_STREQ(g.percorso_musica, "musica/menu.ogg");
                 b.salva_schermata("menu");
                 b.clicca_widget(10);  // RACE
                 ++clic;
             }},
            {stato_quv3_evento, [&](banco& b, quv3_gui& q, gui& g) {
                 b.salva_schermata("evento");
                 testo_lunghezza = g.leggi_testo(16);
                 testo_giri = g.leggi_testo(17);
                 EXPECT_NE(q.schermo_evento->circuito, nullptr);
                 EXPECT_NE(b.pixel_virtuale(20, 30), magenta);
                 b.clicca_widget(1);  // SELECT
                 ++clic;
             }},
            {stato_quv3_posto, [&](banco& b, quv3_gui& q, gui& g) {
                 b.salva_schermata("posto");
                 EXPECT_STREQ(g.leggi_testo(17), "FREE!");
                 EXPECT_NE(q.evento_, nullptr);
                 b.clicca_widget(1);  // SELECT
                 ++clic;
             }},
            {stato_quv3_gara, [&](banco& b, quv3_gui& q, gui&) {
                 // The confirmed slot starts the race with the in-race menu open.
                 EXPECT_NE(q.partita, nullptr);
                 EXPECT_NE(q.evento_, nullptr);
                 b.clicca_widget(0);  // LEAVE
             }},
            {stato_quv3_gara, [&](banco& b, quv3_gui&, gui&) {
                 b.clicca_widget(151);  // YES
             }},
            {stato_quv3_menu, [&](banco& b, quv3_gui& q, gui&) {
                 EXPECT_EQ(q.evento_, nullptr);
                 b.clicca_widget(0);  // QUIT
             }},
        },
        stati));
    EXPECT_EQ(esito, 0);
    EXPECT_EQ(clic, 4);
    const std::vector<int32_t> attesi = {stato_quv3_intro, stato_quv3_menu, stato_quv3_evento, stato_quv3_posto,
                                         stato_quv3_gara, stato_quv3_menu};
    std::vector<int32_t> senza_reset;
    for (int32_t s : stati)
        if (s != stato_quv3_reset)
            senza_reset.push_back(s);
    EXPECT_EQ(senza_reset, attesi);
    EXPECT_NE(testo_lunghezza.find(" MTS"), std::string::npos) << testo_lunghezza;
    EXPECT_FALSE(testo_giri.empty());
    const std::string l = b.log();
    EXPECT_EQ(l.find("ERRORE!"), std::string::npos) << l;
}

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
