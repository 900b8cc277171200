// The menu panel in the real run, with the solid-colour test skin: buttons, Escape, held keys, text fields,
// sliders and their step marks, pictures on two screen shapes, the modal dialog and the slide transition.
#include "ui/banco_ui.h"
#include "ui/sequenza.h"

#include "GUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace banco_ui;

namespace {

// Buttons right (1) and left (2) of the middle, a selected (3) and a disabled (4) one, a text field (5), a
// low wide field (6), two sliders (7, 8); widget 0 is a label, so Escape has nothing to fire.
const std::string prova_gui = layout(
    "0 TRANSIZIONE NULLA 0 0 0 0 0 0\n"
    "0 LABEL 30 55 20 3 PANEL\n"
    "1 BOTTONE 50 40 10 4 A\n"
    "2 BOTTONE 10 40 10 4 B\n"
    "3 BOTTONE 10 30 10 4 C\n"
    "4 BOTTONE 50 30 10 4 D\n"
    "5 INPUT 10 20 60 4 N\n"
    "6 INPUT 2 10 76 1 X\n"
    "7 PROP 10 50 30 4 V\n"
    "8 PROP 45 50 30 4 W\n");

// Each call hands back a fresh settings object with its files supplied as text, so a test can add
// its own layouts before building the bench. prova.gui names a null transition and so shows at
// once, while scorre.gui names none, which is what the slide test relies on.
impostazioni con_pelle_prova()
{
    impostazioni i;
    i.pelle_prova = true;
    i.file["gui/prova.gui"] = prova_gui;
    i.file["gui/scorre.gui"] = layout("1 BOTTONE 50 40 10 4 A\n2 BOTTONE 10 40 10 4 B\n");
    i.file["gui/domanda.req"] = layout("2 LABEL 10 30 60 4 SURE?\n0 BOTTONE 16 23 20 4 NO\n1 BOTTONE 44 23 20 4 SI\n");
    return i;
}

::testing::AssertionResult vicino(const colore& c, const colore& atteso)
{
    // Compares red, green and blue within 2 steps, which absorbs rounding in halved or blended
    // colours (255 / 2 may come out as 127 or 128). Alpha is not compared.
    if (std::abs(c.r - atteso.r) <= 2 && std::abs(c.g - atteso.g) <= 2 && std::abs(c.b - atteso.b) <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << c << " is not " << atteso;
}

// The pixel at a fraction of a widget's rectangle.
colore nel_widget(banco& b, gui& g, int slot, float fx, float fy)
{
    // The fractions run from the widget's own corner: widget 2 (x 10, y 40, 10 x 4) probed at
    // 0.15, 0.5 reads the point 11.5, 42.
    const elemento_gui& w = g.widget(slot);
    return b.pixel_virtuale(w.x + fx * w.larghezza, w.y + fy * w.altezza);
}

colore pelle(int indice) { return colore_skin(indice); }

// Has the signature of a script step, so it can stand in a sequence directly or be called from
// another step. The two states are set after the load, on the widgets it has just filled.
void carica_prova(banco&, gui& g)
{
    g.carica_layout("prova.gui");
    g.imposta_selezionato(3, true);
    g.imposta_abilitato(4, false);
}

}  // namespace

// The number before each step is the count of frames to wait after the previous step. Input given
// in one step is therefore checked in a later one, once the panel has had a frame to react.
TEST(Pannello, ButtonsFireOnReleaseOnlyAfterAPressOverThemAndShowTheirState)
{
    banco b(con_pelle_prova());
    const int esito = b.esegui(sequenza({
        {0, carica_prova},
        {1, [](banco& b, gui& g) {   // untouched looks
             EXPECT_TRUE(vicino(nel_widget(b, g, 2, 0.15f, 0.5f), pelle(gui::skin_bot_normale)));
             EXPECT_TRUE(vicino(nel_widget(b, g, 3, 0.15f, 0.5f), pelle(gui::skin_bot_selezionato)));
             EXPECT_TRUE(vicino(nel_widget(b, g, 4, 0.15f, 0.5f), pelle(gui::skin_bot_disabilitato)));
             // The middle of button 1, which spans x 50 to 60 and y 40 to 44.
             b.muovi_mouse(55, 42);
         }},
        {2, [](banco& b, gui& g) {   // hover
             EXPECT_TRUE(g.widget(1).hover);
             EXPECT_FALSE(g.widget(2).hover);
             EXPECT_TRUE(vicino(nel_widget(b, g, 1, 0.15f, 0.5f), pelle(gui::skin_bot_normale_focus)));
             b.bottone_mouse(true);
         }},
        {1, [](banco& b, gui& g) {   // pressed inside, drawn 0.2 lower; released far away
             EXPECT_TRUE(g.widget(1).premuto);
             // Pressing alone fires nothing; the index appears after the release.
             EXPECT_EQ(g.widget_attivato, -1);
             // The point 70, 5 lies below all the widgets of this layout. The next step still sees
             // button 1 fire, so the place of the press decides, not that of the release.
             b.muovi_mouse(70, 5);
             b.bottone_mouse(false);
         }},
        {1, [](banco& b, gui& g) {
             EXPECT_EQ(g.widget_attivato, 1);
             // Button 1 lies right of the middle and gives 1, button 2 on the left gives 2 further
             // down. The slide test depends on this value surviving until the next layout is
             // loaded.
             EXPECT_EQ(g.direzione_scorrimento, 1);
             EXPECT_FALSE(g.widget(1).premuto);
             b.bottone_mouse(true);   // pressed and released where no button is
             b.bottone_mouse(false, 1);
         }},
        {1, [](banco&, gui& g) { EXPECT_EQ(g.widget_attivato, -1); }},
        {1, [](banco& b, gui& g) {
             EXPECT_EQ(g.widget_attivato, -1);
             b.clicca_widget(3);   // selected: no hover, so no press
         }},
        {2, [](banco& b, gui& g) {
             EXPECT_FALSE(g.widget(3).hover);
             EXPECT_EQ(g.widget_attivato, -1);
             b.clicca_widget(4);   // disabled
         }},
        {2, [](banco& b, gui& g) {
             EXPECT_EQ(g.widget_attivato, -1);
             b.clicca_widget(2);
         }},
        {2, [](banco& b, gui& g) {
             EXPECT_EQ(g.widget_attivato, 2);
             EXPECT_EQ(g.direzione_scorrimento, 2);
             b.salva_schermata("pulsanti");
             b.premi_tasto(SDLK_ESCAPE);   // widget 0 is a label
         }},
        {1, [](banco&, gui& g) { EXPECT_EQ(g.widget_attivato, -1); }},
    }));
    EXPECT_EQ(esito, 0);
}

// Three Escape presses on the same layout. The first two each have one obstacle, a disabled button
// and then an open dialog, and the third has neither, so a failure points at one condition.
TEST(Pannello, EscapeFiresWidgetZeroOnlyAsAnEnabledButtonWithoutADialog)
{
    impostazioni i = con_pelle_prova();
    i.file["gui/zero.gui"] = layout("0 TRANSIZIONE NULLA 0 0 0 0 0 0\n0 BOTTONE 2 2 14 4 BACK\n");
    // Set by the step that sees widget 0 fire. The program ends by itself there, and without this
    // flag a run that ended too early would also return 0 and pass.
    bool fine_vista = false;
    banco b(i);
    const int esito = b.esegui(sequenza({
        {0, [](banco& b, gui& g) {
             g.carica_layout("zero.gui");
             g.imposta_abilitato(0, false);
             b.premi_tasto(SDLK_ESCAPE);
         }},
        {1, [](banco&, gui& g) { EXPECT_EQ(g.widget_attivato, -1); }},
        {1, [](banco& b, gui& g) {
             // The button is enabled again before the dialog is shown, so the dialog is the one
             // thing left that can hold Escape back.
             g.imposta_abilitato(0, true);
             g.carica_richiesta("domanda.req");
             g.mostra_richiesta();
             b.premi_tasto(SDLK_ESCAPE);
         }},
        {1, [](banco&, gui& g) { EXPECT_EQ(g.widget_attivato, -1); }},
        {1, [](banco& b, gui& g) {
             g.chiudi_richiesta();
             b.premi_tasto(SDLK_ESCAPE);   // the main screen ends on widget 0
         }},
        {1, [&](banco&, gui& g) {
             EXPECT_EQ(g.widget_attivato, 0);
             fine_vista = true;
         }},
        {1, [](banco&, gui&) { ADD_FAILURE() << "the run went on after widget 0 fired"; }},
    }));
    EXPECT_EQ(esito, 0);
    EXPECT_TRUE(fine_vista);
}

// While a field is edited, its stored text ends in the caret '^', and leggi_testo_input returns
// the text without it. The steps follow one field from the click through typing, refused keys and
// deletion to Return, then fill a second field to its limit.
TEST(Pannello, TextFieldTakesItsCharacterSetOnceEachAndNeverOverrunsItsText)
{
    banco b(con_pelle_prova());
    // Copies the text into a std::string, so the checks compare characters rather than pointers.
    auto testo = [](gui& g, int w) { return std::string(g.widget(w).testo_laterale); };
    std::vector<passo> passi = {
        {0, carica_prova},
        {1, [](banco& b, gui&) { b.clicca_widget(5); }},
        {2, [&](banco& b, gui& g) {
             EXPECT_TRUE(g.widget(5).selezionato);
             EXPECT_EQ(testo(g, 5), "^");
             // An empty field reads as three dots, not as an empty string, so callers have to
             // expect that value.
             EXPECT_STREQ(g.leggi_testo_input(5), "...");
             b.premi_tasto(SDLK_BACKSPACE);   // nothing before the caret
         }},
        {2, [&](banco& b, gui& g) {
             EXPECT_EQ(testo(g, 5), "^");
             b.premi_tasto(SDLK_a, 5);   // held for five frames: typed once
         }},
        {7, [&](banco& b, gui& g) {
             EXPECT_EQ(testo(g, 5), "a^");
             b.premi_tasto(SDLK_SPACE);
         }},
        {1, [&](banco& b, gui& g) {
             EXPECT_EQ(testo(g, 5), "a_^");
             // A space is turned into an underscore before it is stored, and the panel's current
             // key shows the converted character too.
             EXPECT_EQ(g.tasto, '_');
             b.premi_tasto(SDLK_HASH);
         }},
        {2, [&](banco& b, gui& g) {
             EXPECT_EQ(testo(g, 5), "a_^");
             // Like the hash before it, the asterisk is refused: the text stays "a_^" in the next
             // step.
             b.premi_tasto(SDLK_ASTERISK);
         }},
        {2, [&](banco& b, gui& g) {
             EXPECT_EQ(testo(g, 5), "a_^");
             EXPECT_STREQ(g.leggi_testo_input(5), "a_");   // read while editing: no caret
             b.premi_tasto(SDLK_BACKSPACE);
         }},
        {2, [&](banco& b, gui& g) {
             EXPECT_EQ(testo(g, 5), "a^");
             // Return ends the editing: the field fires its own index like a button, loses its
             // selection and drops the caret from the stored text.
             b.premi_tasto(SDLK_RETURN);
         }},
        {1, [&](banco& b, gui& g) {
             EXPECT_EQ(g.widget_attivato, 5);
             EXPECT_FALSE(g.widget(5).selezionato);
             EXPECT_EQ(testo(g, 5), "a");
             b.clicca_widget(6);
         }},
        {2, [&](banco&, gui& g) { EXPECT_TRUE(g.widget(6).selezionato); }},
    };
    // 120 keys into a field 76 wide and 1 high, a new key each frame: its geometry alone would take ~140.
    for (int k = 0; k < 120; ++k)
        passi.push_back({1, [k](banco& b, gui&) { b.premi_tasto(k % 2 ? SDLK_b : SDLK_a); }});
    // The keys alternate between a and b because a held key types once; with a change of key in
    // each frame, none is taken for a repeat. The wait of 3 frames lets the last one arrive.
    passi.push_back({3, [&](banco& b, gui& g) {
        const std::string t = testo(g, 6);
        // 82 characters plus the caret, out of 120 keys sent. The limit on the text length stops
        // the typing before the width of the field would.
        EXPECT_EQ(t.size(), 83u) << t;
        // The caret is still the last character, so the keys past the limit neither overwrote it
        // nor pushed it out.
        EXPECT_EQ(t.back(), '^');
        EXPECT_EQ(t.substr(0, 4), "abab");
        b.salva_schermata("campi");
    }});
    // The steps hold the local helper testo by reference, so the run has to finish inside this
    // function, as it does here.
    const int esito = b.esegui(sequenza(passi));
    EXPECT_EQ(esito, 0);
}

// The expected values fit a value times steps plus 0.1, cut to a whole number and divided by the
// steps. With 4 steps, 0.99 gives int(4.06) = 4, so 1.0, and 0.62 gives int(2.58) = 2, so 0.5.
TEST(Pannello, SlidersStoreTheirStepAndShowStepMarksUpToAHundredSteps)
{
    banco b(con_pelle_prova());
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const int esito = b.esegui(sequenza({
        {0, [&](banco&, gui& g) {
             // The step's own bench parameter has no name, so b here is the test's bench, captured
             // by reference.
             carica_prova(b, g);
             // Beside plain rounding, the rows cover values out of range: not-a-number and minus
             // infinity end at 0, infinity and 7 at 1. With zero or negative steps there is no
             // rounding, just the limit to 0..1: 0.37 stays and 1.5 becomes 1.
             const struct {
                 int passi;
                 float valore, atteso;
             } casi[] = {
                 {4, 0.62f, 0.5f}, {4, 0.99f, 1.0f}, {4, 0.1f, 0.0f}, {20, 0.5f, 0.5f},
                 {4, nan, 0.0f},   {4, inf, 1.0f},   {4, -inf, 0.0f}, {4, 7.0f, 1.0f},
                 {0, 0.37f, 0.37f}, {-3, 1.5f, 1.0f},
             };
             for (const auto& c : casi) {
                 // The step count goes in before the value, because the value is rounded to the
                 // steps when it is stored.
                 g.imposta_passi_cursore(7, c.passi);
                 g.imposta_valore_cursore(7, "X", c.valore);
                 EXPECT_FLOAT_EQ(g.leggi_valore_cursore(7), c.atteso) << c.passi << " steps, " << c.valore;
             }
             EXPECT_STREQ(g.widget(7).testo_laterale, "X");
             EXPECT_FLOAT_EQ(g.leggi_valore_cursore(1), 0.0f);   // not a slider
             g.imposta_passi_cursore(7, 4);
             g.imposta_valore_cursore(7, nullptr, 0.5f);
             // 101 is the first count past the limit for marks. The value 0.5 fills about half the
             // bar, so its start shows the filled colour and its end the background.
             g.imposta_passi_cursore(8, 101);
             g.imposta_valore_cursore(8, nullptr, 0.5f);
         }},
        {1, [](banco& b, gui& g) {
             // Near the bar's start, in its filled part: marks across the bar up to 100 steps only.
             const elemento_gui& v = g.widget(7);
             const elemento_gui& w = g.widget(8);
             // Both sliders are probed at the same place, one unit into the bar: slider 7 with 4
             // steps shows the colour of the marks, slider 8 with 101 steps the plain bar.
             EXPECT_TRUE(vicino(b.pixel_virtuale(v.x + v.inizio_barra + 1.0f, v.y + 0.5f), pelle(gui::skin_prop_divisione)));
             EXPECT_TRUE(vicino(b.pixel_virtuale(w.x + w.inizio_barra + 1.0f, w.y + 0.5f), pelle(gui::skin_prop_barra)));
             EXPECT_TRUE(vicino(b.pixel_virtuale(w.x + w.inizio_barra + w.lunghezza_barra - 1.0f, w.y + 0.5f),
                                pelle(gui::skin_prop_sfondo)));
             // Drag on slider 7 at 70 % of its bar: 4 steps store 0.5 (int(2.9) = 2 steps), every frame fires.
             b.muovi_mouse(v.x + v.inizio_barra + 0.7f * v.lunghezza_barra, v.y + 2.0f);
             // The button stays down through the next two steps, which makes the following pointer
             // move a drag.
             b.bottone_mouse(true);
         }},
        {1, [](banco& b, gui& g) {
             // A slider fires while it is held, without waiting for the release as a button does.
             EXPECT_EQ(g.widget_attivato, 7);
             EXPECT_FLOAT_EQ(g.leggi_valore_cursore(7), 0.5f);
             const elemento_gui& v = g.widget(7);
             // At 80 % of the bar the sum is 4 x 0.8 + 0.1 = 3.3, cut to 3 steps, so 0.75 is
             // stored.
             b.muovi_mouse(v.x + v.inizio_barra + 0.8f * v.lunghezza_barra, v.y + 2.0f);
         }},
        {1, [](banco& b, gui& g) {
             EXPECT_EQ(g.widget_attivato, 7);
             EXPECT_FLOAT_EQ(g.leggi_valore_cursore(7), 0.75f);
             b.salva_schermata("cursori");
             // Letting go ends the firing: the next step reads -1, not one last 7.
             b.bottone_mouse(false);
         }},
        {1, [](banco&, gui& g) { EXPECT_EQ(g.widget_attivato, -1); }},
    }));
    EXPECT_EQ(esito, 0);
}

TEST(Pannello, ADialogBlocksTheLayoutAndItsFirstButtonHasThePreferredLook)
{
    banco b(con_pelle_prova());
    const int esito = b.esegui(sequenza({
        {0, [](banco& b, gui& g) {
             carica_prova(b, g);
             g.carica_richiesta("domanda.req");
             EXPECT_EQ(g.effetto, effetto_nulla);   // loaded, not shown
             EXPECT_EQ(g.widget(150).tipo, widget_bottone);
             EXPECT_EQ(g.widget(152).tipo, widget_etichetta);
             g.mostra_richiesta();
             EXPECT_EQ(g.effetto, effetto_richiesta);
             // The opening takes 500 ms. At 16 ms a frame, the 32 frames before the next step give
             // 512 ms, just past its end.
             EXPECT_EQ(g.durata_transizione, 500);
         }},
        {32, [](banco& b, gui& g) {   // 512 ms: fully shown
             EXPECT_TRUE(vicino(nel_widget(b, g, 150, 0.1f, 0.5f), pelle(gui::skin_bot_preferito)));
             EXPECT_TRUE(vicino(nel_widget(b, g, 151, 0.1f, 0.5f), pelle(gui::skin_bot_normale)));
             // Outside the band the layout shows through black at half alpha.
             const colore sotto = nel_widget(b, g, 2, 0.15f, 0.8f);
             // Black at half alpha halves each channel. The integer division may be one off from
             // the drawn value, which the tolerance of vicino covers.
             const colore pieno = pelle(gui::skin_bot_normale);
             EXPECT_TRUE(vicino(sotto, {pieno.r / 2, pieno.g / 2, pieno.b / 2, 255}));
             b.salva_schermata("richiesta");
             b.clicca_widget(2);   // a layout button under the dialog
         }},
        {2, [](banco& b, gui& g) {
             EXPECT_EQ(g.widget_attivato, -1);
             EXPECT_FALSE(g.widget(2).premuto);
             b.clicca_widget(150);
         }},
        {2, [](banco&, gui& g) {
             // A dialog button fires its slot number, not its number in the file, so NO (0 in the
             // file) cannot be mistaken for the layout's widget 0.
             EXPECT_EQ(g.widget_attivato, 150);
             g.chiudi_richiesta();
             EXPECT_EQ(g.effetto, effetto_nulla);
         }},
    }));
    EXPECT_EQ(esito, 0);
}

// The same layout is loaded three times, and what changes is the last button pressed: none gives
// no effect, the right one a slide to the left, the left one a slide to the right.
TEST(Pannello, ALayoutWithoutTransitionSlidesInFromTheSideOfTheLastPressedButton)
{
    banco b(con_pelle_prova());
    // Button 2's left part (x 11) lies at x 11 + 80 d squared while sliding in from the right.
    const int esito = b.esegui(sequenza({
        {0, [](banco&, gui& g) {
             g.carica_layout("scorre.gui");
             EXPECT_EQ(g.effetto, effetto_nulla);   // no button pressed yet
             EXPECT_EQ(g.durata_transizione, 500);
         }},
        {1, [](banco& b, gui& g) {
             // The probe at 11, 42 falls inside button 2, which starts at x 10, so the layout
             // already stands in place.
             EXPECT_TRUE(vicino(b.pixel_virtuale(11.0f, 42.0f), pelle(gui::skin_bot_normale)));
             b.clicca_widget(1);
         }},
        {2, [](banco&, gui& g) {
             ASSERT_EQ(g.widget_attivato, 1);
             g.carica_layout("scorre.gui");
             EXPECT_EQ(g.effetto, effetto_scorri_sinistra);
             EXPECT_FALSE(g.orologio_transizione.in_corsa);   // starts at the next drawing
         }},
        {16, [](banco& b, gui& g) {
             // 15 frames after the first drawing: 240 ms, d = 0.52, shifted by 21.6.
             EXPECT_NEAR(g.progresso(), 0.48f, 0.001f);
             // Progress is 240 / 500 = 0.48, so d is 0.52 and the shift 80 x 0.52 x 0.52 = 21.6.
             // Button 2 then begins at x 31.6 and the probe at 33.1 is inside it.
             EXPECT_TRUE(vicino(b.pixel_virtuale(11.0f + 21.6f + 0.5f, 42.0f), pelle(gui::skin_bot_normale)));
             // The button's resting place has to be empty at this moment, or the layout would be
             // drawn without its shift.
             EXPECT_FALSE(vicino(b.pixel_virtuale(11.0f, 42.0f), pelle(gui::skin_bot_normale)));
         }},
        {17, [](banco& b, gui& g) {
             // 32 frames after the first drawing make 512 ms, past the 500 of the slide, and
             // progress stops at 1.
             EXPECT_FLOAT_EQ(g.progresso(), 1.0f);
             EXPECT_TRUE(vicino(b.pixel_virtuale(11.0f, 42.0f), pelle(gui::skin_bot_normale)));
             b.clicca_widget(2);
         }},
        {2, [](banco&, gui& g) {
             ASSERT_EQ(g.widget_attivato, 2);
             g.carica_layout("scorre.gui");
             EXPECT_EQ(g.effetto, effetto_scorri_destra);
         }},
    }));
    EXPECT_EQ(esito, 0);
}

namespace {

// A 64 x 32 picture in mode 2 over the whole screen: its height is 32 x 80 / (64 r), centred.
void prova_larghezza_esatta(int larghezza, int altezza, float y_dentro, float y_fuori)
{
    impostazioni i = con_pelle_prova();
    i.larghezza = larghezza;
    i.altezza = altezza;
    // Builds an uncompressed 24-bit bitmap by hand: 54 bytes of headers, then the pixels. A row
    // takes 64 x 3 = 192 bytes, a multiple of four, so it needs no padding; another width might.
    std::string bmp(54 + 64 * 32 * 3, '\0');
    // Writes the lowest byte first, as the bitmap format wants, whatever the byte order of the
    // machine.
    auto le32 = [&](size_t p, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            bmp[p + k] = static_cast<char>(v >> (8 * k));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    le32(2, static_cast<uint32_t>(bmp.size()));
    le32(10, 54);
    le32(14, 40);
    le32(18, 64);
    le32(22, 32);
    // This and the next are two-byte fields; their high bytes are already zero from the string's
    // fill.
    bmp[26] = 1;
    bmp[28] = 24;
    for (size_t p = 54; p + 2 < bmp.size(); p += 3) {
        bmp[p] = 0;
        bmp[p + 1] = static_cast<char>(255);   // green
        bmp[p + 2] = 0;
    }
    i.file["gui/quadro.bmp"] = bmp;
    i.file["gui/quadro.gui"] = layout("0 TRANSIZIONE NULLA 0 0 0 0 0 0\n0 FOTO quadro.bmp LARGESATTA 0 0 80 60 0 0 0 0 0 0\n");
    banco b(i);
    const int esito = b.esegui(sequenza({
        {0, [](banco& b, gui& g) {
             // Puts the pointer in a corner, away from the points probed below.
             b.muovi_mouse(79.0f, 1.0f);
             g.carica_layout("quadro.gui");
             EXPECT_EQ(g.immagini[0].modo, immagine_larghezza_esatta);
             EXPECT_EQ(g.immagini[0].larghezza_pixel, 64);
         }},
        {2, [&](banco& b, gui&) {
             const colore verde{0, 255, 0, 255};
             EXPECT_TRUE(vicino(b.pixel_virtuale(40.0f, 30.0f), verde));
             EXPECT_TRUE(vicino(b.pixel_virtuale(5.0f, y_dentro), verde)) << y_dentro;
             EXPECT_FALSE(vicino(b.pixel_virtuale(5.0f, y_fuori), verde)) << y_fuori;
             // The mirror of the outer probe, for example 51 for 9. Together the two show that the
             // picture is centred and not just short at one end.
             EXPECT_FALSE(vicino(b.pixel_virtuale(5.0f, 60.0f - y_fuori), verde)) << 60.0f - y_fuori;
             b.salva_schermata(std::to_string(larghezza) + "x" + std::to_string(altezza));
         }},
    }));
    EXPECT_EQ(esito, 0);
}

}  // namespace

TEST(Pannello, AnExactWidthPictureIsAThirdTallerOnAWideScreen)
{
    // 4:3: r = 1, 40 units tall from y 10 to 50. 16:9: r = 0.75, 53.3 units from y 3.3 to 56.7.
    prova_larghezza_esatta(800, 600, 11.0f, 9.0f);
    // The height is 32 x 80 / (64 x 0.75) = 53.3, leaving 3.3 at each end, so 4.0 is inside and
    // 2.5 outside. On the 4:3 screen y 4.0 would be outside, so ignoring the screen shape would
    // fail here.
    prova_larghezza_esatta(1280, 720, 4.0f, 2.5f);
}

// The first half of the time clears the white over the logo at its first place, and the second
// half moves and resizes it. The probes are chosen so that each lies in some of the three
// rectangles and not in the others.
TEST(Pannello, TheWhiteFadeWithTheLogoMovesItToItsRestingPlaceInTheSecondHalf)
{
    impostazioni i = con_pelle_prova();
    // First shown at (30, 20, 20, 20), resting at (50, 40, 20, 10); 1600 ms, so 100 frames.
    i.file["gui/logo.gui"] = layout("0 TRANSIZIONE SBIANCALOGO 30 20 20 20 1600 0\n0 VLOGO 50 40 20 10\n");
    banco b(i);
    const int esito = b.esegui(sequenza({
        {0, [](banco& b, gui& g) {
             b.muovi_mouse(79.0f, 1.0f);
             g.carica_layout("logo.gui");
             EXPECT_EQ(g.effetto, effetto_sbianca_logo);
         }},
        {26, [](banco& b, gui& g) {   // a = 0.25: the first rectangle under the white fade at alpha 0.5
             // The wait is 26 frames because the clock starts with the first drawing, one frame
             // after the load: 25 x 16 = 400 ms of 1600.
             EXPECT_NEAR(g.progresso(), 0.25f, 0.001f);
             const colore c = b.pixel_virtuale(40.0f, 30.0f);
             EXPECT_TRUE(vicino(c, {255, 191, 127, 255})) << c;
             // This point belongs to the resting rectangle, so grey here also shows that the logo
             // has not moved yet.
             EXPECT_TRUE(vicino(b.pixel_virtuale(65.0f, 45.0f), {127, 127, 127, 255}));   // black under the fade
         }},
        {50, [](banco& b, gui& g) {   // a = 0.75: half way, at (40, 30, 20, 15); no fade left
             // The move is half done, (0.75 - 0.5) x 2 = 0.5, so each number is the mean of its
             // two ends: x (30 + 50) / 2 = 40, height (20 + 10) / 2 = 15.
             EXPECT_NEAR(g.progresso(), 0.75f, 0.001f);
             EXPECT_TRUE(vicino(b.pixel_virtuale(55.0f, 43.0f), colore_logo));
             // Inside the first rectangle alone; the next probe is inside the resting one alone.
             // Neither may show the logo half way.
             EXPECT_FALSE(vicino(b.pixel_virtuale(35.0f, 25.0f), colore_logo));
             EXPECT_FALSE(vicino(b.pixel_virtuale(65.0f, 47.0f), colore_logo));
         }},
        {30, [](banco& b, gui& g) {   // done: the resting rectangle
             EXPECT_FLOAT_EQ(g.progresso(), 1.0f);
             EXPECT_TRUE(vicino(b.pixel_virtuale(65.0f, 47.0f), colore_logo));
             // This point was covered at the start and half way, but lies outside the resting
             // rectangle.
             EXPECT_FALSE(vicino(b.pixel_virtuale(45.0f, 35.0f), colore_logo));
             b.salva_schermata("logo");
         }},
    }));
    EXPECT_EQ(esito, 0);
}

// Slots 150 to 153 are the dialog's, so 154 is the first index past the end. The call both writes
// to the log and throws a plain C string, which is caught inside the step so that it does not
// leave through the run.
TEST(Pannello, AWidgetIndexPastTheDialogSlotsIsFatal)
{
    banco b(con_pelle_prova());
    const int esito = b.esegui(sequenza({
        {0, [](banco& b, gui& g) {
             const char* lanciato = nullptr;
             try {
                 g.widget(154);
             } catch (const char* t) {
                 lanciato = t;
             }
             // The pointer stays null if nothing was thrown, and this check reports that as a
             // failure instead of reading through it.
             EXPECT_STREQ(lanciato, "Impossibile Continuare");
             EXPECT_NE(b.log().find("ERRORE! errore gad 154"), std::string::npos);
             // The last valid slot can be read without an error and is empty, since no dialog has
             // been loaded.
             EXPECT_EQ(g.widget(153).tipo, widget_vuoto);
         }},
    }));
    EXPECT_EQ(esito, 0);
}

// Calls the placement function directly, with no window. A wide picture covering the box at full
// height would be 120 wide, so 80 / 120 = 2/3 of it shows, from 1/6 to 5/6. A tall one would be
// 160 high, so 60 / 160 = 0.375 shows.
TEST(Pannello, PictureModesFitCropAndKeepTheirEdgeAsTheirModeSays)
{
    // Box 80 x 60; a wide picture 64 x 32 and a tall one 32 x 64; r = 1 (4:3) unless given.
    const struct {
        const char* nome;
        int modo, lp, ap;
        float r;
        // The first four numbers are the drawn corners in screen units, the last four the part of
        // the picture used, as fractions, with t 0 at its top. A picture without a pixel size is
        // expected to fill the box uncropped.
        quadro_immagine atteso;   // x0 y0 x1 y1, s0 t0 s1 t1
    } casi[] = {
        {"stretched", immagine_stirata, 64, 32, 1.0f, {0, 0, 80, 60, 0, 0, 1, 1}},
        {"exact width, wide", immagine_larghezza_esatta, 64, 32, 1.0f, {0, 10, 80, 50, 0, 0, 1, 1}},
        {"exact width, wide, 16:9", immagine_larghezza_esatta, 64, 32, 0.75f, {0, 10.0f / 3, 80, 170.0f / 3, 0, 0, 1, 1}},
        {"exact width, tall: cropped at both ends", immagine_larghezza_esatta, 32, 64, 1.0f, {0, 0, 80, 60, 0, 0.3125f, 1, 0.6875f}},
        {"exact height, tall", immagine_altezza_esatta, 32, 64, 1.0f, {25, 0, 55, 60, 0, 0, 1, 1}},
        {"exact height, wide: cropped at both sides", immagine_altezza_esatta, 64, 32, 1.0f, {0, 0, 80, 60, 1.0f / 6, 0, 5.0f / 6, 1}},
        {"cover, wide", immagine_copertura, 64, 32, 1.0f, {0, 0, 80, 60, 1.0f / 6, 0, 5.0f / 6, 1}},
        {"cover, tall", immagine_copertura, 32, 64, 1.0f, {0, 0, 80, 60, 0, 0.3125f, 1, 0.6875f}},
        {"cover keeping the top", immagine_copertura_alta, 32, 64, 1.0f, {0, 0, 80, 60, 0, 0, 1, 0.375f}},
        {"cover keeping the bottom", immagine_copertura_bassa, 32, 64, 1.0f, {0, 0, 80, 60, 0, 0.625f, 1, 1}},
        {"cover keeping the top, wide: side crop", immagine_copertura_alta, 64, 32, 1.0f, {0, 0, 80, 60, 1.0f / 6, 0, 5.0f / 6, 1}},
        {"no pixel size", immagine_larghezza_esatta, 0, 32, 1.0f, {0, 0, 80, 60, 0, 0, 1, 1}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const quadro_immagine q = disponi_immagine(c.modo, 0, 0, 80, 60, c.lp, c.ap, c.r);
        const float ottenuti[8] = {q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1};
        const float attesi[8] = {c.atteso.x0, c.atteso.y0, c.atteso.x1, c.atteso.y1,
                                 c.atteso.s0, c.atteso.t0, c.atteso.s1, c.atteso.t1};
        // The tolerance is needed because values such as 1/6 and 10/3 have no exact float form.
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR(ottenuti[k], attesi[k], 1e-4f) << "value " << k;
    }
}
