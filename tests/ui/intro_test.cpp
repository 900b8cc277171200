// The intro and the credits on the real program, on the fake clock: a held button or Escape does not end
// them, the release does; the logo resting with its caption; the first credit line entering from the right
// and resting at x 40; the scrolling stopping at 73 s.
#include "ui/banco_ui.h"
#include "ui/stati.h"

#include "GUI.h"
#include "IntroGUI.h"
#include "QUV3GUI.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace banco_ui;

namespace {

// A band of the screen in panel units, as riquadro reads it, with its width in pixels.
struct fascia {
    std::vector<unsigned char> pixel;
    int larghezza = 0, altezza = 0;
};

fascia leggi_fascia(const banco& b, float y, float a)
{
    fascia f;
    f.pixel = riquadro(b, 0, y, gui::larghezza_virtuale, a);
    f.larghezza = b.larghezza();
    f.altezza = static_cast<int>(f.pixel.size() / 3 / static_cast<size_t>(f.larghezza));
    return f;
}

// The leftmost column (panel units) where two readings of a band differ plainly; -1 when none does.
float prima_colonna_diversa(const fascia& a, const fascia& b)
{
    for (int x = 0; x < a.larghezza; ++x)
        for (int y = 0; y < a.altezza; ++y) {
            const size_t p = (static_cast<size_t>(y) * a.larghezza + x) * 3;
            for (int k = 0; k < 3; ++k)
                if (std::abs(a.pixel[p + k] - b.pixel[p + k]) > 40)
                    return static_cast<float>(x) * gui::larghezza_virtuale / static_cast<float>(a.larghezza);
        }
    return -1.0f;
}

int32_t tempo_intro(quv3_gui& q) { return q.intro != nullptr ? q.intro->orologio.tempo() : -1; }

// Moves the clock so that the next frame's intro time is t.
void porta_a(banco& b, quv3_gui& q, int32_t t) { b.salta(t - tempo_intro(q) - banco::ms_per_frame); }

}  // namespace

TEST(Intro, HeldInputWaitsForItsReleaseAndTheCreditsFollowTheClock)
{
    impostazioni imp = con_interfaccia(400, 300);
    imp.pelle_prova = true;   // the logo in one solid colour
    banco b(imp);
    std::vector<int32_t> stati;
    fascia didascalia_prima, riga_15000, riga_15250, riga_15500, didascalia_dopo;
    fascia schermo_72, schermo_73, schermo_80;
    std::vector<int32_t> tempi;
    colore logo{};
    int frame_rilascio = -1, frame_fine = -1, frame_escape = -1, frame_fine_crediti = -1;
    int32_t stato_tenuto = -1, stato_escape = -1, modo_crediti = -1;
    opzioni_stati o;
    o.salta_transizioni = true;
    const int esito = b.esegui(per_stati(
        {
            {stato_quv3_intro, [&](banco& b, quv3_gui& q, gui&) {
                 EXPECT_EQ(q.intro->stato, 0);
                 EXPECT_EQ(q.intro->modo, 0);
                 b.muovi_mouse(40, 30);
                 b.bottone_mouse(true);   // held from here on
             }},
            {stato_quv3_intro, [&](banco& b, quv3_gui& q, gui&) {
                 stato_tenuto = q.intro->stato;
                 porta_a(b, q, 14000);
             }, 10},
            {stato_quv3_intro, [&](banco& b, quv3_gui& q, gui&) {
                 tempi.push_back(tempo_intro(q));
                 didascalia_prima = leggi_fascia(b, 54.5f, 3);
                 porta_a(b, q, 15000);
             }, 1},
            {stato_quv3_intro, [&](banco& b, quv3_gui& q, gui&) {
                 tempi.push_back(tempo_intro(q));
                 riga_15000 = leggi_fascia(b, 7, 8);
                 porta_a(b, q, 15250);
             }, 1},
            {stato_quv3_intro, [&](banco& b, quv3_gui& q, gui&) {
                 tempi.push_back(tempo_intro(q));
                 riga_15250 = leggi_fascia(b, 7, 8);
                 porta_a(b, q, 15500);
             }, 1},
            {stato_quv3_intro, [&](banco& b, quv3_gui& q, gui&) {
                 tempi.push_back(tempo_intro(q));
                 riga_15500 = leggi_fascia(b, 7, 8);
                 porta_a(b, q, 16000);
             }, 1},
            {stato_quv3_intro, [&](banco& b, quv3_gui& q, gui&) {
                 tempi.push_back(tempo_intro(q));
                 logo = b.pixel_virtuale(10, 49.5f);   // the resting logo at (1, 45, 18, 9)
                 didascalia_dopo = leggi_fascia(b, 54.5f, 3);
                 b.salva_schermata("crediti");
                 porta_a(b, q, 72000);
             }, 1},
            {stato_quv3_intro, [&](banco& b, quv3_gui& q, gui&) {
                 tempi.push_back(tempo_intro(q));
                 schermo_72 = leggi_fascia(b, 0, 60);
                 porta_a(b, q, 73000);
             }, 1},
            {stato_quv3_intro, [&](banco& b, quv3_gui& q, gui&) {
                 tempi.push_back(tempo_intro(q));
                 schermo_73 = leggi_fascia(b, 0, 60);
                 porta_a(b, q, 80000);
             }, 1},
            {stato_quv3_intro, [&](banco& b, quv3_gui& q, gui&) {
                 tempi.push_back(tempo_intro(q));
                 schermo_80 = leggi_fascia(b, 0, 60);
                 EXPECT_EQ(q.intro->stato, 1) << "still held after 80 s";
                 frame_rilascio = b.frame();
                 b.bottone_mouse(false);
             }, 1},
            {stato_quv3_reset, [&](banco& b, quv3_gui&, gui&) { frame_fine = b.frame(); }, 0},
            {stato_quv3_menu, [&](banco& b, quv3_gui&, gui&) { b.clicca_widget(14); }},  // CREDITS
            {stato_quv3_intro, [&](banco& b, quv3_gui& q, gui&) {
                 modo_crediti = q.intro->modo;
                 frame_escape = b.frame();
                 b.premi_tasto(SDLK_ESCAPE, 10);
             }},
            {stato_quv3_intro, [&](banco&, quv3_gui& q, gui&) { stato_escape = q.intro->stato; }, 6},
            {stato_quv3_reset, [&](banco& b, quv3_gui&, gui&) { frame_fine_crediti = b.frame(); }, 0},
            {stato_quv3_menu, [&](banco& b, quv3_gui&, gui&) { b.clicca_widget(0); }},  // QUIT
        },
        stati, o));
    EXPECT_EQ(esito, 0);
    EXPECT_EQ(stato_tenuto, 1);
    EXPECT_EQ(tempi, (std::vector<int32_t>{14000, 15000, 15250, 15500, 16000, 72000, 73000, 80000}));
    // The release is seen in the next frame, which ends the intro.
    EXPECT_EQ(frame_fine, frame_rilascio + 1);
    EXPECT_EQ(modo_crediti, 1);
    EXPECT_EQ(stato_escape, 2) << "Escape held";
    EXPECT_EQ(frame_fine_crediti, frame_escape + 11) << "down in the next frame, up 10 frames later";

    // Line 0 ("THE QUV3 ENGINE", 15 characters) enters from x 10 + 80 (off the screen), halfway at 10 + 55,
    // at rest at 10 + 30.
    EXPECT_FLOAT_EQ(prima_colonna_diversa(riga_15000, riga_15000), -1.0f);
    const float x_15250 = prima_colonna_diversa(riga_15000, riga_15250);
    const float x_15500 = prima_colonna_diversa(riga_15000, riga_15500);
    EXPECT_GE(x_15250, 64.5f);
    EXPECT_LE(x_15250, 66.5f);
    EXPECT_GE(x_15500, 39.5f);
    EXPECT_LE(x_15500, 41.5f);
    // The logo rests in the top left corner with its caption above it.
    EXPECT_LE(std::abs(logo.r - colore_logo.r), 8) << logo;
    EXPECT_LE(std::abs(logo.g - colore_logo.g), 8) << logo;
    EXPECT_LE(std::abs(logo.b - colore_logo.b), 8) << logo;
    EXPECT_GE(prima_colonna_diversa(didascalia_prima, didascalia_dopo), 0.5f);
    EXPECT_LE(prima_colonna_diversa(didascalia_prima, didascalia_dopo), 2.0f);
    // Still scrolling up to 73 s, still from there on.
    EXPECT_NE(schermo_72.pixel, schermo_73.pixel);
    EXPECT_EQ(schermo_73.pixel, schermo_80.pixel);
}
