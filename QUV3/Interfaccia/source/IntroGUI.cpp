/*
 * Shows an animated logo with music, then scrolls the credits upwards over a faint mirror image
 * until a click or ESC ends the screen. The first aggiorna loads the layout and starts music and
 * clock; until it succeeds, disegna draws nothing. From then on the picture depends on the clock
 * alone: the logo grows until 7350 ms, shakes until 14000 and shrinks into its corner by 15000,
 * when the credits begin.
 */
#include "IntroGUI.h"

#include "GUI.h"
#include "InputDevice.h"
#include "SoundDevice.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

// Empty strings keep their row as spacing. The list must fill the array: a missing entry would be
// a null pointer handed to strlen.
const char* const righe_crediti[numero_righe_crediti] = {
    "THE QUV3 ENGINE", "", "A RACING SIMULATOR", "", "",
    "VEHICLE DYNAMICS", "RIGID BODIES AND CONTACTS", "THERMAL TYRES", "SUSPENSIONS AND STEERING",
    "ENGINE, GEARBOX, DIFFERENTIAL", "BRAKES AND DRIVER AIDS", "AERODYNAMICS AND SLIPSTREAM", "",
    "3D ENGINE", "COMPOSITIONS AND MATERIALS", "GENERATED SHADERS", "SHADOWS AND MIRRORS",
    "POST-PROCESSING", "TERRAIN AND SKY", "",
    "SOUND", "SOFTWARE MIXER", "ENGINE-NOISE SYNTHESIS", "3D SOURCES AND DOPPLER", "MUSIC STREAMING", "",
    "NETWORK", "HOSTED SESSIONS", "RELIABLE AND FILTERED MESSAGES", "EVENTS ACROSS COPIES", "",
    "RACING GAME", "CIRCUITS AND RACING LINES", "COMPUTER DRIVERS THAT LEARN", "SERIES, EVENTS, SESSIONS",
    "STANDINGS AND RACE CONTROL", "REPLAYS", "",
    "USER INTERFACE", "MENUS AND DIALOGS", "RACE DISPLAY", "SETUP PAGES", "",
    "DEMO CONTENT", "THE DEMO CIRCUIT", "THE GT86 DEMO CAR", "SOUNDS AND MUSIC", "", "",
    "THANKS FOR DRIVING", "", "", "", "", "", "", "", "SEE YOU ON TRACK"};

// Rows lie 2 units apart and slide in from the right during one unit of scroll. Row 5 has 16
// characters, so at s = 10.5 it is half a unit in: offset 55, x = 64.5, y = 10.5. Alpha falls from
// 1 to 0 between 47 and 48 units and goes negative after that.
void posizione_riga_crediti(int n, float s, float& alfa, float& x, float& y)
{
    const float r = 2.0f * static_cast<float>(n);
    alfa = std::min(1.0f, 48.0f - s + r);
    const float d = s - r;
    const float offset = std::max(30.0f, std::min(80.0f, 80.0f * (1.0f - d) + 30.0f * d));
    x = (35.0f - static_cast<float>(std::strlen(righe_crediti[n]))) / 2.0f + offset;
    y = 10.0f + s - r;
}

// One unit every 500 ms, so a new row each second. The stop at 116, reached at 73 s, leaves the
// last row resting at y = 12.
float scorrimento_crediti(int32_t t)
{
    return std::min(static_cast<float>(t - 15000) / 500.0f, 116.0f);
}

intro_gui::intro_gui(int m) : oggetto(crea_etichetta("INTR")), stato(-1), modo(m) {}

intro_gui::~intro_gui() = default;

bool intro_gui::aggiorna(gui& g)
{
    try {
        if (stato == -1) {
            g.carica_layout("credits.gui");
            dispositivo_audio.avvia_musica("musica/QUV3intro.ogg", true);
            orologio.avvia(0);
            stato = 0;
        }
        // A press only marks the state; the screen ends on the first call that finds the button
        // up. ESC below works the same way with state 2.
        if (dispositivo_input.pulsante_mouse()) {
            stato = 1;
        } else if (stato == 1) {
            dispositivo_audio.ferma_musica();
            return true;
        }
        if (dispositivo_input.ultimo_tasto() == 27) {
            stato = 2;
        } else if (stato == 2) {
            dispositivo_audio.ferma_musica();
            return true;
        }
        return false;
    } catch (...) {
        // If the start fails, stato is still -1 and the next call tries again.
        return false;
    }
}

namespace {

// The negative height draws the copy downwards from the same base line, at an eighth of the
// opacity.
void logo_riflesso(gui& g, float x, float y, float l, float a, float alfa)
{
    glColor4f(1, 1, 1, alfa);
    g.disegna_logo(x, y, l, a);
    glColor4f(1, 1, 1, alfa / 8.0f);
    g.disegna_logo(x, y, l, -a);
}

}  // namespace

void intro_gui::disegna(gui& g)
{
    if (stato < 0)
        return;
    g.disegna_sfondo();
    const int32_t t = orologio.tempo();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The logo's last move ends at 15 s, where the credits start: it rests there with its caption.
    if (t < 7350) {
        // The logo grows from 4 x 2 to 60 x 30 around the centre (40, 30) while the black cover
        // fades.
        const float h = static_cast<float>(t) / 7350.0f;
        glDisable(GL_TEXTURE_2D);
        glColor4f(0, 0, 0, 1 - h);
        glBegin(GL_QUADS);
        glVertex2f(0, 0);
        glVertex2f(80, 0);
        glVertex2f(80, 60);
        glVertex2f(0, 60);
        glEnd();
        glEnable(GL_TEXTURE_2D);
        logo_riflesso(g, 38 + (10 - 38) * h, 29 + (15 - 29) * h, 4 + 56 * h, 2 + 28 * h, h);
    } else if (t < 14000) {
        const int gg = t % 1850;
        // k is positive for gg 1 to 199 and 301 to 499, peaking at 100: two shakes in each 1850
        // ms.
        const int k = gg <= 100 ? gg : gg <= 300 ? 200 - gg : gg <= 400 ? gg - 300 : 500 - gg;
        if (k > 0) {
            // Eight copies at an eighth of the opacity blur the logo, even ones to the left and
            // odd ones to the right. At k = 100 the last is 2.19 units off.
            for (int i = 0; i < 8; ++i) {
                const float dx = static_cast<float>(k) / 40.0f * static_cast<float>(i) / 8.0f * ((i & 1) ? 1.0f : -1.0f);
                glColor4f(1, 1, 1, 0.125f);
                g.disegna_logo(10 + dx, 15, 60, 30);
                glColor4f(1, 1, 1, 1.0f / 64.0f);
                g.disegna_logo(10 + dx, 15, 60, -30);
            }
        } else {
            logo_riflesso(g, 10, 15, 60, 30, 1);
        }
    } else {
        const float l = std::min(1.0f, static_cast<float>(t - 14000) / 1000.0f);
        glColor4f(1, 1, 1, 1);
        g.disegna_logo(10 - 9 * l, 15 + 30 * l, 60 - 42 * l, 30 - 21 * l);
        glColor4f(1, 1, 1, 0.125f);
        // The mirror image moves down as the logo moves up, and ends below the screen.
        g.disegna_logo(10 - 9 * l, 15 - 30 * l, 60 - 42 * l, -(30 - 21 * l));
        if (l >= 1.0f)
            g.scrivi_testo("CLICK OR PRESS ESC", 1, 55, 1);
    }
    if (t >= 15000) {
        const float s = scorrimento_crediti(t);
        for (int n = 0; n < numero_righe_crediti; ++n) {
            float alfa, x, y;
            posizione_riga_crediti(n, s, alfa, x, y);
            if (alfa < 0.0f)
                continue;
            g.scrivi_testo(righe_crediti[n], x, y, alfa);
            // Mirrored about y = 10: a row at 12 has its reflection at 8.
            g.scrivi_testo(righe_crediti[n], x, 20.0f - y, 0.125f * alfa);
        }
        g.disegna_widget();
    }
    glColor4f(1, 1, 1, 1);
}
