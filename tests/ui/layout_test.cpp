// The layout (.gui) and dialog (.req) readers against small fixtures, malformed ones among them, in the
// real run's panel.
#include "ui/banco_ui.h"
#include "ui/sequenza.h"

#include "GUI.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>

using namespace banco_ui;

namespace {

// One layout fixture. Its name serves twice, as the file name under gui/ and as the trace shown on
// failure; verifica runs right after the load of that file.
struct caso {
    const char* nome;
    std::string testo;
    std::function<void(gui&)> verifica;
};

const std::string lungo(200, 'W');

// Called once to write the files and again to load and check them, so both calls must give the
// same names and texts.
std::vector<caso> casi_layout()
{
    return {
        {"tipi", "1 BOTTONE 10 20 30 4 OK\n2 CRIQUADRO 1 2 3 4\n3 DLINEA 5 6 7 0\n4 INPUT 10 10 40 4 NAME\n"
                 "5 LABEL 1 1 10 2 TEXT\n6 PROP 10 30 40 4 VOL\n-1 FINE\n9 BOTTONE 0 0 5 5 AFTER\n",
         [](gui& g) {
             EXPECT_EQ(g.widget(1).tipo, widget_bottone);
             EXPECT_FLOAT_EQ(g.widget(1).x, 10.0f);
             EXPECT_FLOAT_EQ(g.widget(1).y, 20.0f);
             EXPECT_FLOAT_EQ(g.widget(1).larghezza, 30.0f);
             EXPECT_FLOAT_EQ(g.widget(1).altezza, 4.0f);
             EXPECT_STREQ(g.widget(1).testo, "OK");
             EXPECT_EQ(g.widget(2).tipo, widget_riquadro);
             EXPECT_STREQ(g.widget(2).testo, "");
             EXPECT_EQ(g.widget(3).tipo, widget_linea);
             EXPECT_EQ(g.widget(4).tipo, widget_campo_testo);
             EXPECT_STREQ(g.widget(4).testo, "NAME");
             EXPECT_EQ(g.widget(5).tipo, widget_etichetta);
             EXPECT_EQ(g.widget(6).tipo, widget_cursore);
             // Knob 2: the bar starts 5 + 3 letters x 2 units in and runs to 2 before the end.
             EXPECT_FLOAT_EQ(g.widget(6).inizio_barra, 11.0f);
             // 40 wide, less the 11 before the bar and the 2 after it: 27.
             EXPECT_FLOAT_EQ(g.widget(6).lunghezza_barra, 27.0f);
             EXPECT_FLOAT_EQ(g.widget(6).valore, 0.5f);
             EXPECT_EQ(g.widget(6).passi, 20);
             EXPECT_STREQ(g.widget(6).testo_laterale, " %");
             EXPECT_EQ(g.widget(9).tipo, widget_vuoto);   // after the negative index
             EXPECT_EQ(g.effetto, effetto_nulla);        // no button pressed yet: no slide
             EXPECT_EQ(g.durata_transizione, 500);
         }},
        {"solo_la_prima_lettera", "3 BXYZ 10 10 20 5 OK\n4 bottone\n7 XYZ\n8 LABEL 1 1 4 2 SEEN\n",
         [](gui& g) {
             EXPECT_EQ(g.widget(3).tipo, widget_bottone);
             EXPECT_STREQ(g.widget(3).testo, "OK");
             EXPECT_EQ(g.widget(4).tipo, widget_vuoto);   // lower case b is another kind: index and word only
             EXPECT_EQ(g.widget(7).tipo, widget_vuoto);
             EXPECT_EQ(g.widget(8).tipo, widget_etichetta);
         }},
        {"indice_ripetuto", "1 BOTTONE 10 10 10 4 FIRST\n1 LABEL 0 0 5 5 SECOND\n2 BOTTONE 0 0 5 5 LOST\n",
         [](gui& g) {
             EXPECT_EQ(g.widget(1).tipo, widget_bottone);
             EXPECT_STREQ(g.widget(1).testo, "FIRST");
             // The repeated index ends the load, so the item after it is not read either.
             EXPECT_EQ(g.widget(2).tipo, widget_vuoto);
         }},
        {"indice_oltre", "1 BOTTONE 10 10 10 4 A\n150 BOTTONE 0 0 5 5 B\n2 BOTTONE 0 0 5 5 C\n",
         [](gui& g) {
             EXPECT_EQ(g.widget(1).tipo, widget_bottone);
             // Index 150 is the first dialog slot: a layout's widget may not use it, and the load
             // ends there, before index 2.
             EXPECT_EQ(g.widget(150).tipo, widget_vuoto);
             EXPECT_EQ(g.widget(2).tipo, widget_vuoto);
         }},
        {"senza_slot_a_200", "200 FOTO sfondobase.bmp COPERTURA 0 0 80 60 0 0 0 0 0 0\n"
                             "200 TRANSIZIONE SCORRISU 1 2 3 4 750 9\n200 MUSICA pezzo.ogg 0.4\n"
                             "200 VLOGO 1 2 3 4\n2 BOTTONE 0 0 5 5 AFTER\n",
         [](gui& g) {
             // With index 200 the picture is dropped but the load goes on: the transition, music
             // and logo items after it need no slot and take effect.
             for (const immagine_gui& im : g.immagini)
                 EXPECT_EQ(im.modo, immagine_nessuna);
             EXPECT_EQ(g.effetto, effetto_scorri_su);
             EXPECT_FLOAT_EQ(g.parametri_transizione[3], 4.0f);
             EXPECT_EQ(g.durata_transizione, 750);
             EXPECT_EQ(g.intero_transizione, 9);
             EXPECT_STREQ(g.percorso_musica, "musica/pezzo.ogg");
             EXPECT_FALSE(g.musica_ciclica);
             EXPECT_FLOAT_EQ(g.rettangolo_logo[2], 3.0f);
             EXPECT_EQ(g.widget(2).tipo, widget_bottone);
         }},
        {"immagini", "3 FOTO sfondobase.bmp ALTESATTA 1 2 30 40 0 0 0 0 0 0\n4 FOTO sfondobase.bmp ALTRO 0 0 8 6 1 1 1 1 1 1\n"
                     "5 FOTO manca.bmp COPERTURA 0 0 8 6 0 0 0 0 0 0\n0 SFONDO base 0 0 0 1 1 1 0 0 80 60\n",
         [](gui& g) {
             EXPECT_EQ(g.immagini[3].modo, immagine_altezza_esatta);
             EXPECT_FLOAT_EQ(g.immagini[3].altezza, 40.0f);
             EXPECT_EQ(g.immagini[3].larghezza_pixel, 256);
             EXPECT_EQ(g.immagini[4].modo, immagine_stirata);   // any other keyword
             EXPECT_EQ(g.immagini[5].modo, immagine_nessuna);   // the picture cannot be read
             EXPECT_EQ(g.immagini[2].modo, immagine_stirata);   // the standard background
             // The background's item has index 0 and fills picture 2; its last four numbers, 0 0
             // 80 60, are the rectangle.
             EXPECT_FLOAT_EQ(g.immagini[2].larghezza, 80.0f);
             EXPECT_NE(g.immagini[2].texture, 0u);
         }},
        {"logo", "0 TRANSIZIONE SBIANCALOGO 30 20 20 20 1200 0\n0 VLOGO 50 40 20 10\n0 TRANSIZIONE IGNOTA 0 0 0 0 100 0\n",
         [](gui& g) {
             EXPECT_EQ(g.effetto, effetto_sbianca_logo);   // an unknown keyword keeps the effect
             // The second TRANSIZIONE still replaces the numbers: the first parameter goes from 30
             // to 0 and the duration from 1200 to 100.
             EXPECT_FLOAT_EQ(g.parametri_transizione[0], 0.0f);
             EXPECT_EQ(g.durata_transizione, 100);
             EXPECT_FLOAT_EQ(g.rettangolo_logo[0], 50.0f);
             EXPECT_FLOAT_EQ(g.rettangolo_logo[3], 10.0f);
         }},
        {"testi_lunghi", "1 BOTTONE 1 1 10 4 " + lungo + "\n0 MUSICA " + lungo + " 1\n2 LABEL 0 0 5 5 NEXT\n",
         [](gui& g) {
             EXPECT_EQ(std::strlen(g.widget(1).testo), 79u);
             // The folder is part of the 63: 7 characters of "musica/" and 56 of the name.
             EXPECT_EQ(std::strlen(g.percorso_musica), 63u);
             EXPECT_EQ(std::string(g.percorso_musica).rfind("musica/WWW", 0), 0u);
             EXPECT_TRUE(g.musica_ciclica);
             // The cut-off part of a long text must not be taken for the next item.
             EXPECT_STREQ(g.widget(2).testo, "NEXT");
         }},
        {"numero_malformato", "1 BOTTONE 10 20 30 4 OK\n2 BOTTONE 10 abc 5 5 BAD\n3 BOTTONE 1 1 1 1 LOST\n",
         [](gui& g) {
             EXPECT_STREQ(g.widget(1).testo, "OK");
             EXPECT_EQ(g.widget(2).tipo, widget_bottone);   // made from what scanf read
             EXPECT_FLOAT_EQ(g.widget(2).x, 10.0f);
             // The malformed number ends the load after its own item, so index 3 stays empty.
             EXPECT_EQ(g.widget(3).tipo, widget_vuoto);
         }},
        {"troncato", "1 BOTTONE 10 20", [](gui& g) {
             EXPECT_EQ(g.widget(1).tipo, widget_bottone);
             EXPECT_STREQ(g.widget(1).testo, "");
         }},
        {"vuoto", "", [](gui& g) {
             EXPECT_EQ(g.widget(0).tipo, widget_vuoto);
             EXPECT_EQ(g.effetto, effetto_nulla);
         }},
    };
}

// Settings for a run whose folder gets these files: one layout per fixture, then a second folder,
// the dialogs and two more layouts. The tests load them by name, so a renamed entry must change
// there too.
impostazioni con_casi()
{
    impostazioni i;
    i.pelle_prova = true;
    for (const caso& c : casi_layout())
        i.file[std::string("gui/") + c.nome + ".gui"] = c.testo;
    // Outside gui/, to be found only when the caller names the folder.
    i.file["altrove/altrove.gui"] = "4 BOTTONE 1 1 5 5 ELSEWHERE\n";
    // Indexes 0 to 3 cover the four dialog slots; the PROP is read past, dialogs having no slider.
    i.file["gui/domanda.req"] = "0 BOTTONE 16 23 20 4 NO\n1 LABEL 12 30 56 4 SURE\n2 CRIQUADRO 10 20 60 18\n"
                                "3 PROP 1 1 1 1 SKIPPED\n";
    // Index 4 is one past the last dialog index, 3.
    i.file["gui/oltre.req"] = "1 BOTTONE 1 1 5 5 ONE\n4 BOTTONE 1 1 5 5 FOUR\n0 BOTTONE 1 1 5 5 LOST\n";
    i.file["gui/negativo.req"] = "0 BOTTONE 1 1 5 5 ZERO\n-1 BOTTONE 1 1 5 5 MINUS\n1 BOTTONE 1 1 5 5 LOST\n";
    i.file["gui/ripetuto.req"] = "0 BOTTONE 1 1 5 5 ZERO\n0 LABEL 1 1 5 5 AGAIN\n1 BOTTONE 1 1 5 5 LOST\n";
    // On a panel 80 units wide one button lies in the right half and the other in the left, so
    // that pressing them gives opposite slides.
    i.file["gui/scorre.gui"] = "1 BOTTONE 60 40 10 4 RIGHT\n2 BOTTONE 10 40 10 4 LEFT\n";
    // A picture file cut short: its pixels would end before its size says.
    i.file["gui/corta.gui"] = "1 FOTO corta.bmp COPERTURA 0 0 8 6 0 0 0 0 0 0\n";
    return i;
}

// Runs f and gives back the path it threw, or an empty string when it threw nothing. Only a const
// char* is caught; another type would leave the function.
std::string lanciato(const std::function<void()>& f)
{
    try {
        f();
    } catch (const char* t) {
        return t;
    }
    return "";
}

}  // namespace

TEST(Layout, EachFixtureFillsThePanelAsItsItemsSayAndEndsWhereTheFormatEnds)
{
    banco b(con_casi());
    const int esito = b.esegui(sequenza({
        {0, [](banco&, gui& g) {
             for (const caso& c : casi_layout()) {
                 SCOPED_TRACE(c.nome);
                 // With one argument the folder is gui/. Each load comes on top of the previous
                 // fixture in the same panel, so an item left over from it could show in the
                 // checks.
                 g.carica_layout((std::string(c.nome) + ".gui").c_str());
                 c.verifica(g);
             }
             g.carica_layout("altrove.gui", "altrove/");
             EXPECT_STREQ(g.widget(4).testo, "ELSEWHERE");
         }},
    }));
    EXPECT_EQ(esito, 0);
}

TEST(Layout, AMissingFileLogsAndThrowsItsPathAndLeavesThePanelAsItWas)
{
    banco b(con_casi());
    const int esito = b.esegui(sequenza({
        {0, [&](banco& b, gui& g) {
             // Loaded first so that there is something to lose: "OK" must still be in slot 1 after
             // the two failed loads.
             g.carica_layout("tipi.gui");
             EXPECT_EQ(lanciato([&] { g.carica_layout("manca.gui"); }), "gui/manca.gui");
             EXPECT_EQ(lanciato([&] { g.carica_richiesta("manca.req"); }), "gui/manca.req");
             EXPECT_STREQ(g.widget(1).testo, "OK");
             EXPECT_NE(b.log().find("Exception! gui/manca.gui"), std::string::npos) << b.log();
         }},
    }));
    EXPECT_EQ(esito, 0);
}

// The dialog is loaded over a layout, since both live in the panel at once: dialog indexes 0 to 3
// go to slots 150 to 153 and the layout's slots keep their items.
TEST(Layout, DialogItemsFillTheFourDialogSlotsAndTouchNothingElse)
{
    banco b(con_casi());
    const int esito = b.esegui(sequenza({
        {0, [](banco&, gui& g) {
             g.carica_layout("tipi.gui");
             g.carica_richiesta("domanda.req");
             EXPECT_EQ(g.widget(150).tipo, widget_bottone);
             EXPECT_EQ(g.widget(150).texture_normale, g.skin[gui::skin_bot_preferito]);
             EXPECT_EQ(g.widget(151).tipo, widget_etichetta);
             EXPECT_EQ(g.widget(152).tipo, widget_riquadro);
             EXPECT_EQ(g.widget(153).tipo, widget_vuoto);   // only B, C and L make widgets
             EXPECT_EQ(g.effetto, effetto_nulla);
             EXPECT_STREQ(g.widget(1).testo, "OK");       // the layout stays

             // The four end conditions: each keeps the items read before it.
             const struct {
                 const char* file;
                 uint32_t tipi[4];   // slots 150-153 after the load
             } finali[] = {
                 {"oltre.req", {widget_vuoto, widget_bottone, widget_vuoto, widget_vuoto}},
                 {"negativo.req", {widget_bottone, widget_vuoto, widget_vuoto, widget_vuoto}},
                 {"ripetuto.req", {widget_bottone, widget_vuoto, widget_vuoto, widget_vuoto}},
             };
             // In oltre.req index 1 fills slot 151, then 4 ends the load, so the 0 after it is
             // lost and slot 150 is empty. That slot held the button of domanda.req until now, so
             // a load also has to clear the dialog slots.
             for (const auto& f : finali) {
                 SCOPED_TRACE(f.file);
                 g.carica_richiesta(f.file);
                 for (int k = 0; k < 4; ++k)
                     EXPECT_EQ(g.widget(150 + k).tipo, f.tipi[k]) << "slot " << 150 + k;
             }
         }},
    }));
    EXPECT_EQ(esito, 0);
}

// The direction comes from the button last pressed, so the layout is loaded again after each
// click, once the panel knows of it. The slide goes away from the pressed button's side: the right
// one at x 60 slides left, the left one at x 10 slides right.
TEST(Layout, TheSlideFollowsTheLastPressedButtonAndAShortPictureLeavesItsSlot)
{
    impostazioni i = con_casi();
    banco b(i);
    {
        // The short picture: the standard background's first half.
        const std::string intera = [] {
            std::ifstream f(std::string(std::getenv("QUV_RUN_DIR")) + "/gui/sfondobase.bmp", std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(f), {});
        }();
        // Removing the name first means the write below makes a new file; opened through a link it
        // would cut the file the link points to.
        std::filesystem::remove(b.cartella() / "gui/corta.bmp");
        // The stream is a temporary, closed at the end of this statement, so the half picture is
        // on disk before the run starts.
        std::ofstream(b.cartella() / "gui/corta.bmp", std::ios::binary) << intera.substr(0, intera.size() / 2);
    }
    const int esito = b.esegui(sequenza({
        {0, [](banco&, gui& g) {
             g.carica_layout("corta.gui");
             EXPECT_EQ(g.immagini[1].modo, immagine_nessuna);
             EXPECT_EQ(g.immagini[1].texture, 0u);
             g.carica_layout("scorre.gui");
         }},
        {1, [](banco& b, gui&) { b.clicca_widget(1); }},
        {2, [](banco& b, gui& g) {
             EXPECT_EQ(g.widget_attivato, 1);
             g.carica_layout("scorre.gui");
             EXPECT_EQ(g.effetto, effetto_scorri_sinistra);
             b.clicca_widget(2);
         }},
        {2, [](banco&, gui& g) {
             EXPECT_EQ(g.widget_attivato, 2);
             g.carica_layout("scorre.gui");
             EXPECT_EQ(g.effetto, effetto_scorri_destra);
             EXPECT_EQ(g.durata_transizione, 500);
         }},
    }));
    EXPECT_EQ(esito, 0);
    EXPECT_NE(b.log().find("File Bitmap danneggiato"), std::string::npos);
}
