// The in-race screen.
#include "PartitaGUI.h"

#include "Chat.h"
#include "Conseguimenti.h"
#include "Evento.h"
#include "GLcontext.h"
#include "GUI.h"
#include "InputDevice.h"
#include "KQ_Log.h"
#include "MondoQUV3d.h"
#include "MondoQUVmodello.h"
#include "NetDevice.h"
#include "OpzioniGUI.h"
#include "Pilota.h"
#include "QUV3base.h"
#include "SoundDevice.h"
#include "Titolatrice.h"
#include "ToolboxGUI.h"
#include "VeicoloModello.h"

#include <GL/gl.h>

#include <cstdio>

namespace {

// Both messages are thrown as plain pointers, so a handler has to catch const char*.
const char* const errore_costruzione = "niente partita_gui!";
const char* const errore_menu = "attenzione! errore con menu partita!";
constexpr int32_t flag_video_affiancato = 0x200;   // side-by-side stereo of the views

// Each volume is checked by itself: one outside 0 to 1 leaves its present value in place while the
// other can still be set.
void imposta_volumi(float v3d, float v2d)
{
    if (v3d >= 0.0f && v3d <= 1.0f)
        dispositivo_audio.volume_3d = v3d;
    if (v2d >= 0.0f && v2d <= 1.0f)
        dispositivo_audio.volume_2d = v2d;
}

// Sets the viewport in OpenGL and in the copy held by contesto_gl together. Calling glViewport
// alone would leave the copy behind.
void imposta_viewport(int x, int y, int l, int a)
{
    glViewport(x, y, l, a);
    contesto_gl.viewport[0] = x;
    contesto_gl.viewport[1] = y;
    contesto_gl.viewport[2] = l;
    contesto_gl.viewport[3] = a;
}

// Only the server or a local game may restart the event or move it to another session.
bool autorevole() { return dispositivo_rete.modo == modo_rete_server || dispositivo_rete.modo == modo_rete_locale; }

}  // namespace

// Turns a widget's box, in layout units of 80 by 60, into pixels with a margin inside its frame:
// 0.1 at each side, 2 at the top and bottom. On a height of 600, y = 10 and a = 20 give 120 and
// 160. Fractions are cut off.
void viewport_widget(float x, float y, float l, float a, int larghezza, int altezza, int out[4])
{
    const float w = static_cast<float>(larghezza), h = static_cast<float>(altezza);
    out[0] = static_cast<int>((x + 0.1f) * w / 80.0f);
    out[1] = static_cast<int>((y + 2.0f) * h / 60.0f);
    out[2] = static_cast<int>((l - 0.2f) * w / 80.0f);
    out[3] = static_cast<int>((a - 4.0f) * h / 60.0f);
}

// The pointers start at null so that the handler below can tell what has been taken. The object
// holds references to the event, the chat and the view until it is destroyed.
partita_gui::partita_gui(evento* e, gestore_chat* c, uint32_t bit)
    : oggetto(crea_etichetta("PART")), partita(nullptr), vista(nullptr), setup(nullptr), opzioni(nullptr),
      chat(nullptr), abilitazioni(bit), stato(stato_entrata_menu), ultimo_tasto(0), pagina_aperta(false)
{
    try {
        if (!e || !e->mondo || !c)
            throw errore_costruzione;
        trattieni(e);
        partita = e;
        trattieni(c);
        chat = c;
        chat->inizia_sessione();
        vista = partita->mondo->ottieni_mondoQUV3d();
        if (!vista)
            throw errore_costruzione;
    } catch (...) {
        // A destructor does not run for an object whose constructor throws, so the references are
        // given back here. The view is not among them, since nothing throws once it is set.
        rilascia(chat);
        rilascia(partita);
        LOG_QUV(2, errore_costruzione, 0);
        throw errore_costruzione;
    }
}

partita_gui::~partita_gui()
{
    rilascia(chat);
    // The options and the setup normally go when they close; these two lines cover destruction
    // while one of them is open.
    rilascia(opzioni);
    rilascia(setup);
    rilascia(vista);
    rilascia(partita);
}

// Gives null when the local index is outside the list, so callers have to test the result.
pilota* partita_gui::pilota_locale() const
{
    const int32_t i = partita->mondo->indice_locale;
    return i >= 0 && i < partita->piloti.numero ? partita->piloti.voci[i] : nullptr;
}

// Null here means that there is no car to drive; the setup, the page on the track and its keys all
// depend on this test.
veicolo_modello* partita_gui::veicolo_locale() const
{
    const int32_t i = partita->mondo->indice_locale;
    return i >= 0 && i < partita->veicoli.numero ? partita->veicoli.voci[i] : nullptr;
}

// Returns 0 to stay, 1 to leave the event and -1 for the replay. Any exception from below is
// logged and leaves as errore_menu, whatever its type was.
int partita_gui::aggiorna(gui& pannello, titolatrice& display, conseguimenti*)
{
    try {
        return aggiorna_stato(pannello, display);
    } catch (...) {
        LOG_QUV(2, errore_menu, 0);
        throw errore_menu;
    }
}

int partita_gui::aggiorna_stato(gui& pannello, titolatrice& display)
{
    switch (stato) {
    case stato_entrata_menu:
        // Entry prepares the menu and sets the next state, then the menu runs in the same call, so
        // no frame is lost.
        entra_menu(pannello, display);
        return menu(pannello);
    case stato_menu:
        return menu(pannello);
    case stato_guida:
        return guida(pannello, display);
    case stato_setup:
        if (setup->aggiorna(pannello) != 0) {
            rilascia(setup);
            // Null after the release, or the destructor would release the object again.
            setup = nullptr;
            // Back through the entry state rather than straight to the menu, because the layout,
            // the enabled widgets and the volumes have to be set again.
            stato = stato_entrata_menu;
        }
        return 0;
    case stato_opzioni:
        if (opzioni->aggiorna(pannello)) {
            rilascia(opzioni);
            opzioni = nullptr;
            stato = stato_entrata_menu;
        }
        return 0;
    default:
        stato = stato_entrata_menu;
        return 0;
    }
}

// Work done once per visit to the menu. What can change while it is open, the session, is
// refreshed by menu itself.
void partita_gui::entra_menu(gui& pannello, titolatrice& display)
{
    contesto_gl.richiedi_pulizia_stereo();
    pannello.carica_layout("partita.gui");
    // Leaving ends the game for everybody when this machine is the server, so the question asked
    // is a different one.
    pannello.carica_richiesta(dispositivo_rete.modo == modo_rete_server ? "shutdownserver.req" : "abbandonaevento.req");
    pannello.imposta_abilitato(widget_riavvia, autorevole());
    aggiorna_sessione(pannello);
    pannello.imposta_abilitato(widget_chat, dispositivo_rete.modo != modo_rete_locale);
    pannello.imposta_abilitato(widget_riprendi, (abilitazioni & abilita_partita::riprendi) != 0);
    pannello.imposta_abilitato(widget_opzioni, (abilitazioni & abilita_partita::opzioni) != 0);
    pannello.imposta_abilitato(widget_setup, veicolo_locale() && (abilitazioni & abilita_partita::setup));
    pannello.imposta_abilitato(widget_spento, false);
    display.azzera_pagine();
    // Behind the menu the sounds of the race play at a quarter: a volume of 0.8 becomes 0.2.
    // Resuming sets the full value.
    imposta_volumi(opzioni_correnti.volume_posizionale * 0.25f, opzioni_correnti.volume_menu);
    stato = stato_menu;
}

void partita_gui::aggiorna_sessione(gui& pannello)
{
    const int32_t s = partita->sessione;
    // With 3 sessions the last index is 2, and 2 + 1 < 3 fails, so the button closes there.
    pannello.imposta_abilitato(widget_prossima, autorevole() && s + 1 < partita->descrittore.numero_sessioni);
    if (s >= 0 && s < partita->descrittore.numero_sessioni) {
        static const char* const nomi[3] = {"PRACTISE", "QUALIFY", "RACE"};
        // The type is in the two lowest bits. A value of 3 has no name, and the text is then left
        // as it was.
        const uint32_t tipo = partita->descrittore.tipo[s] & 3u;
        if (tipo < 3)
            pannello.imposta_testo(widget_sessione, nomi[tipo]);
    }
}

int partita_gui::menu(gui& pannello)
{
    // Repeated at each call because the session can change while the menu is open.
    aggiorna_sessione(pannello);
    pilota* p = pilota_locale();
    if (p)
        p->imposta_in_menu(true);
    vista->gestisci_tasti_telecamera();
    pannello.gestisci_input();
    chat->invia_testo_widget(pannello, widget_chat);
    const int w = pannello.widget_attivato;
    // While the question is open only its yes and no count; the return below keeps the menu's own
    // widgets from acting.
    if (pannello.effetto == effetto_richiesta) {
        if (w == widget_si) {
            // The entry state is set before leaving, so a later call on this object would build
            // the menu afresh.
            stato = stato_entrata_menu;
            return 1;
        }
        if (w == widget_no)
            pannello.chiudi_richiesta();
        return 0;
    }
    switch (w) {
    case widget_abbandona:
        pannello.mostra_richiesta();
        break;
    case widget_riprendi:
        // With a car its page replaces the menu's layout, though it stays hidden until asked for;
        // without one the widgets are simply removed.
        if (veicolo_locale())
            apri_pagina(pannello);
        else
            pannello.svuota();
        stato = stato_guida;
        pagina_aperta = false;
        imposta_volumi(opzioni_correnti.volume_posizionale, opzioni_correnti.volume_gara);
        break;
    case widget_opzioni:
        // The permission is tested again here and does not rest on the widget being disabled. The
        // same goes for the cases below.
        if (abilitazioni & abilita_partita::opzioni) {
            opzioni = new opzioni_gui(opzioni_correnti, opzioni_gui::pagine_in_gara);
            stato = stato_opzioni;
            // The sounds are stopped because disegna does not update them in the options and setup
            // states.
            dispositivo_audio.ferma_suoni();
        }
        break;
    case widget_riavvia:
        if (autorevole())
            partita->cambia_sessione(0, 0);
        break;
    case widget_prossima:
        if (autorevole() && partita->sessione + 1 < partita->descrittore.numero_sessioni)
            partita->cambia_sessione(partita->sessione + 1, 0);
        break;
    case widget_setup:
        if (veicolo_locale() && (abilitazioni & abilita_partita::setup)) {
            setup = new toolbox_gui(partita->circuito, veicolo_locale(), 0xFFFF);
            stato = stato_setup;
            dispositivo_audio.ferma_suoni();
        }
        break;
    default:
        break;
    }
    return 0;
}

// Each car brings its own page: a car named abc has its folder at veicoli/abc/gui/. Without a car
// nothing is loaded.
void partita_gui::apri_pagina(gui& pannello)
{
    veicolo_modello* v = veicolo_locale();
    if (!v)
        return;
    char cartella[160];
    std::snprintf(cartella, sizeof cartella, "veicoli/%s/gui/", v->nome);
    pannello.carica_layout("inpista.gui", cartella);
}

int partita_gui::guida(gui& pannello, titolatrice& display)
{
    pilota* p = pilota_locale();
    if (p)
        p->imposta_in_menu(false);
    vista->gestisci_tasti_telecamera();
    codice_tasto k = dispositivo_input.ultimo_tasto();
    // A key counts once, when it first appears; while it is held k is 0 and the tests below do not
    // see it.
    if (k == ultimo_tasto) {
        k = 0;
    } else {
        // Escape acts when it is let go or another key takes its place, not when it goes down, so
        // the menu does not open with the key still held.
        if (ultimo_tasto == gui::tasto_escape) {
            stato = stato_entrata_menu;
            pagina_aperta = false;
        }
        ultimo_tasto = k;
    }
    if (stato != stato_guida)
        return 0;
    const codice_tasto* tasti = opzioni_correnti.tasti;
    // The replay, in a local game only.
    if (k != 0 && k == tasti[11] && dispositivo_rete.modo == modo_rete_locale) {
        // The page is closed first, so that driving does not resume with it open after the replay.
        pagina_aperta = false;
        return -1;
    }
    // With the page open the input goes to its widgets, and the display's own pages are not
    // updated.
    if (pagina_aperta) {
        aggiorna_pagina(pannello);
        pannello.gestisci_input();
        veicolo_modello* v = veicolo_locale();
        if (v && v->serbatoi.numero > 0)
            leggi_regolazione_se_cursore(pannello, widget_carburante, v->serbatoi.voci[0]->dimensioni);
        // The tyre key works only with the page open, and both it and the button are subject to
        // the session rule.
        if (v && (k == tasti[6] || pannello.widget_attivato == widget_gomme_nuove) && gomme_nuove_ammesse())
            v->cambia_gomme(-1);
        // The key that opens the page also closes it. As k is cleared while the key is held, one
        // press cannot do both.
        if (k == tasti[21] || pannello.widget_attivato == 0)
            pagina_aperta = false;
        return 0;
    }
    display.aggiorna_pagine();
    if (veicolo_locale() && (k == tasti[21] || dispositivo_input.pulsante_mouse())) {
        apri_pagina(pannello);
        pagina_aperta = true;
    }
    return 0;
}

void partita_gui::aggiorna_pagina(gui& pannello)
{
    veicolo_modello* v = veicolo_locale();
    if (!v)
        return;
    // Stops at the end of the layout's widgets too, so a car with many wheels cannot write past
    // them.
    for (int i = 0; i < v->ruote.numero && widget_ruota + i < gui::widget_layout; ++i) {
        ruota_dy* r = v->ruota(i);
        char testo[96];
        std::snprintf(testo, sizeof testo, "%3.0f%%  %3.0f[/%3.0f[/%3.0f[", static_cast<double>(r->usura() * 100.0f),
                      static_cast<double>(r->temperatura(3)), static_cast<double>(r->temperatura(4)),
                      static_cast<double>(r->temperatura(5)));
        pannello.imposta_passi_cursore(widget_ruota + i, 1000);
        // Wear is a fraction and moves the slider directly, while the text shows it times 100:
        // 0.25 reads 25%.
        pannello.imposta_valore_cursore(widget_ruota + i, testo, r->usura());
    }
    // A car without a tank shows no fuel load.
    if (v->serbatoi.numero > 0)
        mostra_regolazione_se_cursore(pannello, widget_carburante, v->serbatoi.voci[0]->dimensioni, "%3.0f KG",
                                      nullptr, 1.0f);
}

bool partita_gui::gomme_nuove_ammesse() const
{
    // New tyres from the page in practice sessions only.
    const int32_t s = partita->sessione;
    // The range is tested first because s indexes the list of types. Type 0 is the one that the
    // menu calls PRACTISE.
    return s >= 0 && s < partita->descrittore.numero_sessioni && (partita->descrittore.tipo[s] & 3u) == 0;
}

void partita_gui::disegna(gui& pannello, titolatrice& display, conseguimenti* traguardi)
{
    const int W = contesto_gl.larghezza_schermo(), H = contesto_gl.altezza_schermo();
    // One time for the whole frame, so the view, the sounds and the display agree.
    const int32_t t = partita->mondo->tempo();
    const classifica* piloti = &partita->classifica_sessione;
    switch (stato) {
    case stato_menu: {
        // The order matters: the background first, then the view and the display in their boxes,
        // and the widgets over them.
        pannello.disegna_sfondo();
        int v[4];
        const elemento_gui& w8 = pannello.widget(widget_vista);
        // A layout may leave this box out; the view is then not drawn and its sounds are not
        // updated.
        if (w8.tipo != widget_vuoto) {
            viewport_widget(w8.x, w8.y, w8.larghezza, w8.altezza, W, H, v);
            imposta_viewport(v[0], v[1], v[2], v[3]);
            // The view's clear stays inside its box: the menu's background is already drawn.
            glScissor(v[0], v[1], v[2], v[3]);
            glEnable(GL_SCISSOR_TEST);
            vista->disegna(t);
            // Switched off at once, or everything drawn afterwards would be cut to this box.
            glDisable(GL_SCISSOR_TEST);
            vista->aggiorna_suoni(t);
        }
        const elemento_gui& w7 = pannello.widget(widget_titolatrice);
        if (w7.tipo != widget_vuoto) {
            viewport_widget(w7.x, w7.y, w7.larghezza, w7.altezza, W, H, v);
            imposta_viewport(v[0], v[1], v[2], v[3]);
            display.disegna(t, piloti, partita->mondo, traguardi, 16);
        }
        // The boxes changed the viewport, and the widgets need the whole screen again.
        imposta_viewport(0, 0, W, H);
        pannello.disegna_widget();
        chat->disegna(pannello, widget_storia_chat);
        break;
    }
    case stato_guida: {
        imposta_viewport(0, 0, W, H);
        vista->disegna(t);
        vista->aggiorna_suoni(t);
        // The view is drawn once above, but the flat layer over it has to be repeated for each
        // half.
        const bool affiancato = (opzioni_correnti.flag_video & flag_video_affiancato) != 0;
        const int volte = affiancato ? 2 : 1;
        for (int i = 0; i < volte; ++i) {
            if (affiancato) {
                // On a width of 1920 the halves start at 0 and 960, each 960 wide.
                imposta_viewport(i * (W / 2), 0, W / 2, H);
                // Makes up for the halved width, so texts and widgets are not squeezed.
                contesto_gl.fattore_aspetto = 2.0f;
            } else {
                imposta_viewport(0, 0, W, H);
            }
            if (pagina_aperta) {
                pannello.disegna_sfondo();
                pannello.disegna_widget();
            } else {
                display.disegna(t, piloti, partita->mondo, traguardi, 0);
            }
        }
        // The factor is shared state and has to return to 1, or whatever is drawn next would still
        // use the value for a half screen.
        contesto_gl.fattore_aspetto = 1.0f;
        imposta_viewport(0, 0, W, H);
        break;
    }
    case stato_setup:
        // The state is set to setup only after the object is made and left when it is released, so
        // the pointer is valid here. The options follow the same rule.
        setup->disegna(pannello);
        break;
    case stato_opzioni:
        opzioni->disegna(pannello);
        break;
    default:
        break;
    }
}
