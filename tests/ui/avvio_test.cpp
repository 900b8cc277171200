// The real program on the bench: start-up into the main menu, its music and layout, and the end by the
// menu's back button.
#include "ui/banco_ui.h"

#include "GUI.h"
#include "SoundDevice.h"

#include <gtest/gtest.h>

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
