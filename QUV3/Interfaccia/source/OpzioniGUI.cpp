// The options screen: the main page, the steps and labels of every page, and the audio, input, filters,
// network, feedback and game pages (the video and calibration pages are in OpzioniGUIVideo.cpp).
#include "OpzioniGUI.h"

#include "GLcontext.h"
#include "GUI.h"
#include "InputDevice.h"
#include "KQ_Log.h"
#include "SoundDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// Static, so an assignment under way is shared by all instances of the screen; -1 means none.
int32_t opzioni_gui::tasto_in_assegnazione = -1;
int32_t opzioni_gui::asse_in_assegnazione = -1;
int32_t opzioni_gui::assi_ricordati[opzioni_gui::numero_assi_grezzi] = {};
float opzioni_gui::valori_controlli[4] = {};

// Steps and labels -------------------------------------------------------------------------------------

namespace passi_opzioni {

// The scale runs 0, 2, 4, 8 and on: 0 is off and 1 is skipped both ways. There is no upper limit
// here.
int multisample_giu(int c) { return c <= 2 ? 0 : c / 2; }
int multisample_su(int c) { return c <= 0 ? 2 : c * 2; }

// Steps along 16, 24, 32 and stays put at either end.
int bit_giu(int b) { return b > 24 ? 24 : 16; }
int bit_su(int b) { return b < 24 ? 24 : 32; }

// A limit of 0 or less means no limit, so stepping down starts from the maximum: with massimo
// 4096, -1 becomes 2048. It never goes below 256.
int limite_texture_giu(int limite, int massimo)
{
    const int da = limite <= 0 ? massimo : limite;
    return std::max(da / 2, 256);
}

int limite_texture_su(int limite, int massimo)
{
    if (limite <= 0)
        return -1;
    // Past the maximum the limit is dropped: with massimo 4096, 2048 becomes 4096 and the next
    // step gives -1.
    const int n = limite * 2;
    return n > massimo ? -1 : n;
}

float anisotropia_giu(float a) { return std::max(a / 2.0f, 1.0f); }
float anisotropia_su(float a) { return std::min(a * 2.0f, 32.0f); }

// Smaller values are finer. The steps 0.25, 0.5, 1 and 2 match the four names given by
// nome_dettaglio.
float dettaglio_piu_fine(float f) { return std::max(f / 2.0f, 0.25f); }
float dettaglio_piu_grossolano(float f) { return std::min(f * 2.0f, 2.0f); }

const char* nome_dettaglio(float f)
{
    // Each name covers its value up to halfway to the next one on the doubling scale.
    if (f < 0.35f)
        return "HIGH";
    if (f < 0.75f)
        return "MEDIUM";
    if (f < 1.5f)
        return "LOW";
    return "VERY_LOW";
}

// The bounds sit half a point below 80, 90 and 100 percent so that the name agrees with the
// rounded figure beside it: 0.796 shows as 80% and CLUB.
const char* livello_ia(float forza)
{
    if (forza < 0.795f)
        return "ROOKIE";
    if (forza < 0.895f)
        return "CLUB";
    if (forza < 0.995f)
        return "PRO";
    return "ACE";
}

// Codes 40 to 90 and 97 to 122 print as their character, other codes below 256 as C and the
// number, and those from 256 up as B counted from 1. So 65 gives A, 27 gives C27 and 256 gives B1.
void etichetta_tasto(codice_tasto k, char* testo, size_t dimensione)
{
    if ((k >= 40 && k <= 90) || (k >= 97 && k <= 122))
        std::snprintf(testo, dimensione, "%c", static_cast<char>(k));
    else if (k < 256)
        std::snprintf(testo, dimensione, "C%d", k);
    else
        std::snprintf(testo, dimensione, "B%d", k - 255);
}

// Inverse of metri_da_cursore. 2.575 m gives 0.25 under the root and so 0.5 on the slider; 10 m
// gives 1. The upper end is not limited here.
float cursore_da_metri(float m)
{
    const float q = (m - 0.1f) / 9.9f;
    return q > 0.0f ? std::sqrt(q) : 0.0f;   // NaN and anything below 0.1 m give 0
}

// The square gives short distances finer steps than long ones, from 0.1 m at 0 to 10 m at 1.
float metri_da_cursore(float v) { return 9.9f * v * v + 0.1f; }

namespace {
// Keeps a within 0 to 0.99 so that the divisions by 1 - a below never meet zero. NaN fails the
// comparison and becomes 0.
float filtro_limitato(float a) { return a >= 0.0f ? std::min(a, 0.99f) : 0.0f; }
}  // namespace

// For a = 0.5 the result is 2 ms, and at the 0.99 limit about 198 ms.
float millisecondi_filtro(float a)
{
    a = filtro_limitato(a);
    return 2.0f * a / (1.0f - a);
}

float cursore_filtro(float a)
{
    a = filtro_limitato(a);
    return std::min(0.01f * a / (1.0f - a), 1.0f);
}

}  // namespace passi_opzioni

using namespace passi_opzioni;

namespace {

const char* const errore_opzioni = "attenzione: problema con gestione opzioni";

// Ties a main-page button to its mask bit, layout file and page number. passo uses the table to
// enable buttons and principale to open pages. A new entry also needs a case in the switch of
// passo, or its page would close at once.
struct pagina_layout {
    int widget;
    uint32_t bit;
    const char* layout;
    int32_t pagina;
};
constexpr pagina_layout pagine[] = {
    {opzioni_gui::widget_video, opzioni_gui::maschera_video, "opzioni_video.gui", opzioni_gui::pagina_video},
    {opzioni_gui::widget_audio, opzioni_gui::maschera_audio, "opzioni_audio.gui", opzioni_gui::pagina_audio},
    {opzioni_gui::widget_input, opzioni_gui::maschera_input, "opzioni_input.gui", opzioni_gui::pagina_input},
    {opzioni_gui::widget_rete, opzioni_gui::maschera_rete, "opzioni_rete.gui", opzioni_gui::pagina_rete},
    {opzioni_gui::widget_feedback, opzioni_gui::maschera_feedback, "opzioni_feedback.gui", opzioni_gui::pagina_feedback},
    {opzioni_gui::widget_gioco, opzioni_gui::maschera_gioco, "opzioni_gioco.gui", opzioni_gui::pagina_gioco},
};

// "?" and nothing in turn every 256 ms, for the binding or axis being assigned.
const char* lampeggio() { return contesto_gl.tempo_ms() % 512 >= 256 ? "" : "?"; }

// A slider whose two buttons move it by a step of v. The value is written back only in a frame in which the
// player moved it, so that merely showing a page never snaps a stored value to the slider's steps.
struct cursore_con_bottoni {
    // Made afresh for each use and holds only a reference to the gui. The ids cursore + 1 and
    // cursore + 2 must belong to the step-down and step-up buttons.
    gui& g;
    int cursore;
    float giu, su;

    void mostra(const char* testo, float v, int passi) const
    {
        g.imposta_passi_cursore(cursore, passi);
        g.imposta_valore_cursore(cursore, testo, v);
    }
    // After the input: true when the slider or one of its buttons was used; v is then the new position.
    bool letto(float& v) const
    {
        const int w = g.widget_attivato;
        if (w == cursore + 1 || w == cursore + 2) {
            // A button steps from the value the slider now shows, so mostra or an equivalent call
            // must have set it earlier in the frame. The side text is passed back unchanged.
            const elemento_gui& e = g.widget(cursore);
            g.imposta_valore_cursore(cursore, e.testo_laterale, e.valore + (w == cursore + 1 ? giu : su));
        } else if (w != cursore) {
            return false;
        }
        // Read back from the slider instead of using the sum, so v is what the slider really
        // holds.
        v = g.leggi_valore_cursore(cursore);
        return true;
    }
};

}  // namespace

// The screen ---------------------------------------------------------------------------------------------

opzioni_gui::opzioni_gui(opzioni& o, uint32_t m)
    : oggetto(crea_etichetta("OPZN")), opz(o), maschera(m), pagina(pagina_nessuna), ricostruisci(false)
{
}

opzioni_gui::~opzioni_gui() = default;

// Returns true when the screen is to close. An exception from a page also closes it, after
// stopping the music and dropping any pending assignment, since those are static and would still
// be active at the next opening.
bool opzioni_gui::aggiorna(gui& g)
{
    try {
        return passo(g);
    } catch (...) {
        dispositivo_audio.ferma_musica();
        // Logged before pagina is reset, so the message carries the page that failed.
        LOG_QUV(1, errore_opzioni, pagina);
        pagina = pagina_nessuna;
        tasto_in_assegnazione = asse_in_assegnazione = -1;
        return true;
    }
}

void opzioni_gui::disegna(gui& g)
{
    if (pagina < 0)
        return;
    g.disegna_sfondo();
    g.disegna_widget();
}

void opzioni_gui::apri(gui& g, const char* layout, int32_t nuova)
{
    g.carica_layout(layout);
    // Set only after the layout has loaded, so a failed load never leaves the new page marked as
    // open.
    pagina = nuova;
    if (nuova == pagina_calibra)
        entra_calibrazione();
}

void opzioni_gui::entra_calibrazione()
{
    // A range that every movement widens: the controls learn their travel again from here.
    for (int k = 0; k < opzioni::numero_comandi; ++k) {
        const impostazione_asse& a = opz.comandi[k].asse;
        // The limits start crossed, the first very high and the second at the smallest int32, so
        // they hold no range yet. Inversion, axis and factor keep their stored values.
        dispositivo_input.imposta_controllo(k, 0x7F000000, static_cast<int32_t>(0x80000000u), a.invertito, a.asse,
                                            a.fattore);
    }
    asse_in_assegnazione = -1;
}

// Runs one frame of the current page. Sub-pages never close the whole screen: they only go back to
// the main page, and only principale can return true.
bool opzioni_gui::passo(gui& g)
{
    if (pagina == pagina_nessuna) {
        g.carica_layout("opzioni.gui");
        g.suona_musica_layout();
        // Save and apply are offered only when every page is open to the player; a partial mask
        // also greys out the pages it leaves out.
        const bool tutte = maschera == tutte_le_pagine;
        g.imposta_abilitato(widget_salva, tutte);
        g.imposta_abilitato(widget_applica, tutte);
        for (const pagina_layout& p : pagine)
            g.imposta_abilitato(p.widget, (maschera & p.bit) != 0);
        pagina = pagina_principale;
    }
    if (pagina == pagina_principale)
        return principale(g);

    bool finita = false;
    switch (pagina) {
    case pagina_video: finita = video(g); break;
    case pagina_audio: finita = audio(g); break;
    case pagina_input: {
        const int esito = input(g);
        // 2 asks for the follow-up page: calibration in control mode 1, filters in the others. The
        // early return matters because apri has already set pagina and the code below could reset
        // it.
        if (esito == 2) {
            if (opz.modo_controllo == 1)
                apri(g, "opzioni_calibra.gui", pagina_calibra);
            else
                apri(g, "opzioni_filtri.gui", pagina_filtri);
            return false;
        }
        finita = esito != 0;
        break;
    }
    case pagina_calibra: finita = calibrazione(g); break;
    case pagina_filtri: finita = filtri(g); break;
    case pagina_rete: finita = rete(g); break;
    case pagina_feedback: finita = feedback(g); break;
    case pagina_gioco: finita = gioco(g); break;
    // An unknown page number falls back to the main page.
    default: finita = true; break;
    }
    if (finita)
        pagina = pagina_nessuna;   // the next frame loads the main page again
    return false;
}

bool opzioni_gui::principale(gui& g)
{
    // Must come before widget_attivato is read, since it handles this frame's input.
    g.gestisci_input();
    bool esci = ricostruisci;   // the display is rebuilt from the options in memory: nothing is saved
    if (!esci) {
        const int w = g.widget_attivato;
        if (w == widget_esci) {
            esci = true;
        } else if (w == widget_salva) {
            opz.salva();
            esci = true;
        } else {
            for (const pagina_layout& p : pagine)
                if (w == p.widget) {
                    apri(g, p.layout, p.pagina);
                    break;
                }
        }
    }
    if (!esci)
        return false;
    // Reset so that the next aggiorna loads the main layout again and sets its buttons from the
    // mask.
    pagina = pagina_nessuna;
    dispositivo_audio.ferma_musica();
    return true;
}

// Audio ------------------------------------------------------------------------------------------------

bool opzioni_gui::audio(gui& g)
{
    // The order of this array fixes the widgets: slider 10 + 3 * i, that is 10, 13, 16, 19 and 22,
    // each followed by its two buttons.
    float* const valori[5] = {&opz.volume_menu, &opz.volume_posizionale, &opz.volume_gara, &opz.volume_musica,
                              &opz.suono_piattaforma};
    for (int i = 0; i < 5; ++i)
        g.imposta_valore_cursore(10 + 3 * i, "", *valori[i]);
    // 22 is the slider of the fifth value, suono_piattaforma.
    g.imposta_abilitato(22, dispositivo_audio.regolazione_supportata());
    g.gestisci_input();
    for (int i = 0; i < 5; ++i) {
        float v = 0.0f;
        if (cursore_con_bottoni{g, 10 + 3 * i, -0.05f, 0.05f}.letto(v))
            *valori[i] = v;
    }
    opz.applica();   // heard at once
    // Widget 0 is the way back on this page, as on the others below.
    return g.widget_attivato == 0;
}

// Input ------------------------------------------------------------------------------------------------

int opzioni_gui::input(gui& g)
{
    // Checked every frame, so a joystick unplugged while the page is open also drops mode 1.
    if (!dispositivo_input.joystick_presente() && opz.modo_controllo == 1)
        opz.modo_controllo = 0;
    g.imposta_abilitato(71, dispositivo_input.joystick_presente());
    for (int m = 0; m < 3; ++m)
        g.imposta_selezionato(70 + m, opz.modo_controllo == m);
    // Binding i has its button at 10 + i and its label at 80 + i. The one being assigned blinks in
    // place of its key name.
    for (int i = 0; i < opzioni::numero_tasti; ++i) {
        char testo[16];
        if (tasto_in_assegnazione == i)
            std::snprintf(testo, sizeof testo, "%s", lampeggio());
        else
            etichetta_tasto(opz.tasti[i], testo, sizeof testo);
        g.imposta_testo(80 + i, testo);
        g.imposta_selezionato(10 + i, tasto_in_assegnazione == i);
    }
    for (int w : {17, 18, 38})
        g.imposta_abilitato(w, false);
    // Bindings 0 and 1 can be changed only in mode 2, bindings 2 and 3 in modes 0 and 2.
    g.imposta_abilitato(10, opz.modo_controllo == 2);
    g.imposta_abilitato(11, opz.modo_controllo == 2);
    g.imposta_abilitato(12, opz.modo_controllo != 1);
    g.imposta_abilitato(13, opz.modo_controllo != 1);

    g.gestisci_input();
    const int w = g.widget_attivato;
    // Leaving by either button drops a pending assignment; otherwise the next visit would take the
    // first key pressed. 1 means back and 2 means on to the follow-up page.
    if (w == 0 || w == 1) {
        tasto_in_assegnazione = -1;
        return w == 0 ? 1 : 2;
    }
    if (w >= 70 && w <= 72)
        opz.modo_controllo = w - 70;
    if (w >= 10 && w < 10 + opzioni::numero_tasti)
        tasto_in_assegnazione = w - 10;
    if (tasto_in_assegnazione >= 0 && tasto_in_assegnazione < opzioni::numero_tasti) {
        // Every frame from the click on, a key of 0 included: whoever holds the key takes the old one.
        const codice_tasto k = dispositivo_input.ultimo_tasto();
        // Read before the loop and the store below, because the swap needs the old key. With 65 in
        // slot 0 and 66 in slot 1, pressing 66 for slot 0 leaves 66 and 65, so neither slot loses
        // its key.
        const codice_tasto vecchio = opz.tasti[tasto_in_assegnazione];
        for (codice_tasto& t : opz.tasti)
            if (t == k)
                t = vecchio;
        // No key yet: the assignment stays open and the next frame looks again.
        if (k > 0) {
            opz.tasti[tasto_in_assegnazione] = k;
            tasto_in_assegnazione = -1;
        }
    }
    return 0;
}

// Filters ----------------------------------------------------------------------------------------------

bool opzioni_gui::filtri(gui& g)
{
    auto mostra = [&g](int w, float valore) {
        char testo[32];
        std::snprintf(testo, sizeof testo, "%1.0f%%", static_cast<double>(100.0f * valore));
        g.imposta_valore_cursore(w, testo, valore);
    };
    // Three groups of four sliders start at 15, 25 and 35. The second of each shows the axis
    // factor and is disabled, so the reading loop below has no case for it.
    for (int i = 0; i < 3; ++i) {
        const comando_asse& c = opz.comandi[i];
        mostra(15 + 10 * i, c.risposta[0]);
        mostra(16 + 10 * i, c.asse.fattore);
        mostra(17 + 10 * i, c.risposta[1]);
        mostra(18 + 10 * i, c.risposta[2]);
        g.imposta_abilitato(16 + 10 * i, false);
    }
    g.imposta_abilitato(15, opz.modo_controllo == 2);
    g.imposta_abilitato(17, opz.modo_controllo == 2);
    g.gestisci_input();
    const int w = g.widget_attivato;
    // Only the slider just used is written back, so the others keep their exact stored values.
    for (int i = 0; i < 3; ++i) {
        comando_asse& c = opz.comandi[i];
        if (w == 15 + 10 * i)
            c.risposta[0] = g.leggi_valore_cursore(w);
        else if (w == 17 + 10 * i)
            c.risposta[1] = g.leggi_valore_cursore(w);
        else if (w == 18 + 10 * i)
            c.risposta[2] = g.leggi_valore_cursore(w);
    }
    return w == 0;
}

// Network ----------------------------------------------------------------------------------------------

bool opzioni_gui::rete(gui& g)
{
    auto numero = [&g](int w, int v) {
        char testo[16];
        std::snprintf(testo, sizeof testo, "%d", v);
        g.imposta_testo(w, testo);
    };
    numero(25, opz.giocatori_max);
    // The limits are kept by disabling the buttons: players stay within 1 to 32, computer drivers
    // within 0 to 32. The switch below adds or subtracts without a check, so a new button needs
    // its own condition here.
    g.imposta_abilitato(24, opz.giocatori_max > 1);
    g.imposta_abilitato(26, opz.giocatori_max < 32);
    numero(29, opz.piloti_ia_rete);
    g.imposta_abilitato(28, opz.piloti_ia_rete > 0);
    g.imposta_abilitato(30, opz.piloti_ia_rete < 32);
    // Widgets 32 to 34 form one choice, and subtracting 32 gives the stored value 0 to 2.
    for (int i = 0; i < 3; ++i)
        g.imposta_selezionato(32 + i, opz.scelta_rete == i);
    numero(37, opz.auto_dietro);
    g.imposta_abilitato(36, opz.auto_dietro > 1);
    g.imposta_abilitato(38, opz.auto_dietro < 32);
    numero(41, opz.auto_davanti);
    g.imposta_abilitato(40, opz.auto_davanti > 1);
    g.imposta_abilitato(42, opz.auto_davanti < 32);
    g.imposta_selezionato(44, opz.password_posti != 0);
    g.imposta_selezionato(45, opz.password_posti == 0);
    // With 44 disabled, the only change the player can make is to 0, through 45.
    g.imposta_abilitato(44, false);
    g.imposta_abilitato(48, false);

    g.gestisci_input();
    switch (g.widget_attivato) {
    case 24: --opz.giocatori_max; break;
    case 26: ++opz.giocatori_max; break;
    case 28: --opz.piloti_ia_rete; break;
    case 30: ++opz.piloti_ia_rete; break;
    case 32:
    case 33:
    case 34: opz.scelta_rete = g.widget_attivato - 32; break;
    case 36: --opz.auto_dietro; break;
    case 38: ++opz.auto_dietro; break;
    case 40: --opz.auto_davanti; break;
    case 42: ++opz.auto_davanti; break;
    case 45: opz.password_posti = 0; break;
    default: break;
    }
    return g.widget_attivato == 0;
}

// Feedback ---------------------------------------------------------------------------------------------

bool opzioni_gui::feedback(gui& g)
{
    // How a stored value maps to the slider: metri by square root, doppia with 1 at mid-slider,
    // intera unchanged, and angles as a share of pi. angolo_negativo is for values stored below
    // zero.
    enum scala { metri, doppia, intera, angolo, angolo_negativo };
    struct riga {
        int cursore;
        float* valore;
        scala s;
        bool abilitato;
    };
    // The rows point straight at the options, and both loops use the same table, so showing and
    // writing back cannot drift apart.
    const riga righe[] = {
        {11, &opz.larghezza_schermo_m, metri, true},      {14, &opz.distanza_osservatore, metri, true},
        {17, &opz.separazione_stereo, doppia, true},      {31, &opz.angolo_altoparlante_sx, angolo, true},
        {34, &opz.distanza_altoparlante_sx, metri, true}, {37, &opz.angolo_altoparlante_dx, angolo_negativo, true},
        {40, &opz.distanza_altoparlante_dx, metri, true}, {51, &opz.guadagno_forza, doppia, true},
        {54, &opz.forma_forza, intera, true},             {57, &opz.fattori_feedback[0], doppia, false},
        {60, &opz.fattori_feedback[1], intera, false},
    };
    // The same constant divides here and multiplies below, so showing and reading cancel out. An
    // angle of 0.785 prints as 45 DEGREES and sits at about 0.25.
    constexpr float pi = 3.1415f;
    for (const riga& r : righe) {
        const float x = *r.valore;
        char testo[32];
        float v = 0.0f;
        switch (r.s) {
        case metri:
            std::snprintf(testo, sizeof testo, "%1.2f METERS", static_cast<double>(x));
            v = cursore_da_metri(x);
            break;
        case doppia:
            std::snprintf(testo, sizeof testo, "%3.0f%%", static_cast<double>(100.0f * x));
            v = x / 2.0f;
            break;
        case intera:
            std::snprintf(testo, sizeof testo, "%3.0f%%", static_cast<double>(100.0f * x));
            v = x;
            break;
        case angolo:
        case angolo_negativo:
            std::snprintf(testo, sizeof testo, "%2.0f DEGREES", static_cast<double>(57.3f * x));
            v = (r.s == angolo ? x : -x) / pi;
            break;
        }
        // Metre sliders work on the square-root scale, so they have their own button steps and
        // number of positions.
        const bool radice = r.s == metri;
        cursore_con_bottoni c{g, r.cursore, radice ? radice_giu : lineare_giu, radice ? radice_su : lineare_su};
        c.mostra(testo, v, radice ? passi_radice : passi_lineari);
        for (int k = 0; k < 3; ++k)
            g.imposta_abilitato(r.cursore + k, r.abilitato);
    }
    // Comes after the sliders are filled, because letto steps from the value they hold.
    g.gestisci_input();
    for (const riga& r : righe) {
        const bool radice = r.s == metri;
        float v = 0.0f;
        if (!r.abilitato ||
            !cursore_con_bottoni{g, r.cursore, radice ? radice_giu : lineare_giu, radice ? radice_su : lineare_su}
                 .letto(v))
            continue;
        // Exact inverse of the switch above; a new scale must be added to both.
        switch (r.s) {
        case metri: *r.valore = metri_da_cursore(v); break;
        case doppia: *r.valore = 2.0f * v; break;
        case intera: *r.valore = v; break;
        case angolo: *r.valore = pi * v; break;
        case angolo_negativo: *r.valore = -pi * v; break;
        }
    }
    if (g.widget_attivato != 0)
        return false;
    // Reached only on the way out, unlike the audio page, which applies in every frame.
    opz.applica();
    return true;
}

// Game -------------------------------------------------------------------------------------------------

bool opzioni_gui::gioco(gui& g)
{
    char testo[48];
    // While the field is selected its text is left alone; otherwise each frame would overwrite
    // what the player is typing.
    if (!g.widget(11).selezionato)
        g.imposta_testo_input(11, opz.nome_giocatore);
    // Stored from 0 but shown from 1. The up button works until 30, so the highest stored place is
    // 31, shown as 32.
    std::snprintf(testo, sizeof testo, "%d", opz.posto_partenza + 1);
    g.imposta_testo(17, testo);
    g.imposta_abilitato(16, opz.posto_partenza > 0);
    g.imposta_abilitato(18, opz.posto_partenza <= 30);
    g.imposta_selezionato(19, opz.scegli_posto == 0);
    g.imposta_selezionato(20, opz.scegli_posto != 0);
    float* const lunghezze[3] = {&opz.lunghezza_prove, &opz.lunghezza_qualifica, &opz.lunghezza_gara};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(testo, sizeof testo, "%3.0f%%", static_cast<double>(100.0f * *lunghezze[i]));
        g.imposta_passi_cursore(35 + 4 * i, 20);
        g.imposta_valore_cursore(35 + 4 * i, testo, *lunghezze[i]);
    }
    std::snprintf(testo, sizeof testo, "%3.0f%% - %s", static_cast<double>(100.0f * opz.forza_ia),
                  livello_ia(opz.forza_ia));
    // The strength range 0.7 to 1.0 fills the slider, so each of the 30 steps is worth 0.01, and
    // 0.85 sits in the middle.
    g.imposta_passi_cursore(47, 30);
    g.imposta_valore_cursore(47, testo, (opz.forza_ia - 0.7f) / 0.3f);
    std::snprintf(testo, sizeof testo, "%d", opz.piloti_ia);
    g.imposta_testo(53, testo);
    g.imposta_abilitato(52, opz.piloti_ia > 1);
    g.imposta_abilitato(54, opz.piloti_ia < 32);
    // Damage is read from a bit of flag_simulazione and not from opz. Widget 56 is disabled, so
    // the player can only switch it off.
    g.imposta_selezionato(56, (flag_simulazione & SIMULAZIONE_DANNI) != 0);
    g.imposta_selezionato(57, (flag_simulazione & SIMULAZIONE_DANNI) == 0);
    g.imposta_abilitato(56, false);
    g.imposta_selezionato(60, opz.opzione_simulazione == 0);
    g.imposta_selezionato(61, opz.opzione_simulazione != 0);
    g.imposta_abilitato(61, false);
    g.imposta_abilitato(62, false);
    g.imposta_selezionato(64, (flag_simulazione & SIMULAZIONE_OPZIONE_GIOCO) != 0);
    g.imposta_selezionato(65, (flag_simulazione & SIMULAZIONE_OPZIONE_GIOCO) == 0);

    g.gestisci_input();
    // Copied in every frame, after the input, so the latest typed character is included. At most
    // 31 characters are kept.
    std::snprintf(opz.nome_giocatore, sizeof opz.nome_giocatore, "%.31s", g.leggi_testo_input(11));
    const int w = g.widget_attivato;
    // Sliders 35, 39 and 43 hold the session lengths. The floor of 0.1 keeps a slider at its left
    // end from giving a session of no length.
    for (int i = 0; i < 3; ++i)
        if (w == 35 + 4 * i)
            *lunghezze[i] = std::max(g.leggi_valore_cursore(w), 0.1f);
    switch (w) {
    case 16: --opz.posto_partenza; break;
    case 18: ++opz.posto_partenza; break;
    case 19: opz.scegli_posto = 0; break;
    case 20: opz.scegli_posto = 1; break;
    // Inverse of the mapping used for display: 0.5 on the slider gives 0.85.
    case 47: opz.forza_ia = 0.7f + 0.3f * g.leggi_valore_cursore(47); break;
    case 52: --opz.piloti_ia; break;
    case 54: ++opz.piloti_ia; break;
    // Clears this one bit and leaves the other simulation flags as they are.
    case 57: flag_simulazione &= ~SIMULAZIONE_DANNI; break;
    case 60: opz.opzione_simulazione = 0; break;
    case 64: flag_simulazione |= SIMULAZIONE_OPZIONE_GIOCO; break;
    case 65: flag_simulazione &= ~SIMULAZIONE_OPZIONE_GIOCO; break;
    default: break;
    }
    return w == 0;
}
