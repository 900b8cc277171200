// The real program on the bench: start-up into the main menu, its music and layout, and the end by the
// menu's back button.
#include "ui/banco_ui.h"

#include "GUI.h"
#include "SoundDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace banco_ui;

TEST(Avvio, TheMainMenuShowsWithItsMusicAndEscapeEndsTheRun)
{
    banco b;
    int fine_transizione = -1;
    const int esito = b.esegui([&](banco& b) {
        gui* g = b.pannello();
        if (!g)
            return b.frame() < 5;
        if (b.frame() == 1) {
            EXPECT_STREQ(g->percorso_musica, "musica/menu.ogg");
            EXPECT_TRUE(g->musica_ciclica);
            EXPECT_EQ(g->musica_in_corso, 1);
            EXPECT_EQ(dispositivo_audio.stato_musica.load(), 3);   // Ogg Vorbis playing
            EXPECT_EQ(g->effetto, effetto_sbianca_logo);
            EXPECT_EQ(g->widget(0).tipo, widget_bottone);
            EXPECT_STREQ(g->widget(16).testo, "ACHIEVEMENTS");
        }
        if (fine_transizione < 0 && g->progresso() >= 1.0f)
            fine_transizione = b.frame();
        if (fine_transizione >= 0 && b.frame() == fine_transizione + 2) {
            b.salva_schermata("menu");
            // The standard background fills the screen: nothing of the sentinel is left.
            EXPECT_NE(b.pixel(5, 300), magenta);
            b.premi_tasto(SDLK_ESCAPE);
        }
        return b.frame() < 400;
    });
    EXPECT_EQ(esito, 0);
    EXPECT_GT(fine_transizione, 90);   // 1500 ms at 16 ms a frame
    EXPECT_LT(fine_transizione, 100);
    const std::string l = b.log();
    EXPECT_EQ(l.find("Exception!"), std::string::npos) << l;
    EXPECT_NE(l.find("QUV3 Engine (unbranded) fermato!"), std::string::npos);
}

// The other side of the pair below: reaches the main menu on its own run tree and quits by its back button.
TEST(Avvio, ChildReachesTheMenuAndQuitsByItsBackButton)
{
    if (!in_figlio())
        GTEST_SKIP() << "runs as the child of TwoCopiesRunSideBySide";
    banco b;
    const int esito = b.esegui([](banco& b) {
        if (b.pannello() && b.frame() == 3)
            b.clicca_widget(0);
        return b.frame() < 200;
    });
    EXPECT_EQ(esito, 0);
    EXPECT_LT(b.frame(), 10);
    EXPECT_EQ(std::getenv("QUV_PROVA_PORTA") ? std::string(std::getenv("QUV_PROVA_PORTA")) : "", "4321");
}

TEST(Avvio, TwoCopiesRunSideBySide)
{
    if (in_figlio())
        GTEST_SKIP();
    processo_figlio figlio("Avvio.ChildReachesTheMenuAndQuitsByItsBackButton", {{"QUV_PROVA_PORTA", "4321"}});
    banco b;
    const int esito = b.esegui([](banco& b) { return !b.pannello() || b.frame() < 20; });
    EXPECT_EQ(esito, 0);
    EXPECT_EQ(figlio.attendi(), 0) << figlio.uscita();
    EXPECT_NE(figlio.uscita().find("[  PASSED  ] 1 test"), std::string::npos) << figlio.uscita();
}
