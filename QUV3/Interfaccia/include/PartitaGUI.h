// The screen of a running event: the world's 3D view with the race display over it while the player drives,
// the in-car page with the tyre read-outs, and on the escape key the in-race menu (partita.gui) over a
// smaller view. The menu never pauses the world: the top level steps the event every frame and then calls
// this screen's update and draw. Main (GL) thread only.
#pragma once
#include "KQ_Oggetti.h"

#include <cstdint>

class conseguimenti;
class evento;
class gestore_chat;
class gui;
class mondoQUV3d;
class opzioni_gui;
class pilota;
class titolatrice;
class toolbox_gui;
class veicolo_modello;

// Bits of the enabling word.
namespace abilita_partita {
constexpr uint32_t riprendi = 0x1;
constexpr uint32_t setup = 0x4;
constexpr uint32_t opzioni = 0x8;
}  // namespace abilita_partita

class partita_gui : public oggetto {
public:
    enum : int32_t { stato_entrata_menu = -1, stato_menu = 0, stato_guida = 1, stato_setup = 4, stato_opzioni = 8 };
    // Widgets of partita.gui and of the dialogs.
    enum : int {
        widget_abbandona = 0, widget_riprendi = 1, widget_titolatrice = 7, widget_vista = 8, widget_riavvia = 10,
        widget_prossima = 11, widget_sessione = 12, widget_spento = 20, widget_opzioni = 21, widget_setup = 22,
        widget_chat = 30, widget_storia_chat = 31, widget_no = 150, widget_si = 151,
    };
    // The in-car page: new tyres, the fuel load, 20 + i the read-out of wheel i.
    static constexpr int widget_gomme_nuove = 10, widget_carburante = 11, widget_ruota = 20;

    // Retains the event and the chat, starts the chat session and takes the event world's view. Any failure
    // logs and throws "niente partita_gui!".
    partita_gui(evento* e, gestore_chat* chat, uint32_t abilitazioni);
    ~partita_gui() override;

    // One frame: positive when the player has left the event, 0 stay, negative the replay. A failure logs
    // and throws "attenzione! errore con menu partita!".
    int aggiorna(gui& pannello, titolatrice& display, conseguimenti* traguardi);
    void disegna(gui& pannello, titolatrice& display, conseguimenti* traguardi);

    // The local driver and its vehicle, null when the player has no slot.
    pilota* pilota_locale() const;
    veicolo_modello* veicolo_locale() const;

    evento* partita;
    mondoQUV3d* vista;       // retained
    toolbox_gui* setup;      // the setup screens while open
    opzioni_gui* opzioni;    // the options screens while open
    gestore_chat* chat;      // retained
    uint32_t abilitazioni;
    int32_t stato;
    int32_t ultimo_tasto;
    bool pagina_aperta;

private:
    int aggiorna_stato(gui& pannello, titolatrice& display);
    void entra_menu(gui& pannello, titolatrice& display);
    int menu(gui& pannello);
    int guida(gui& pannello, titolatrice& display);
    void apri_pagina(gui& pannello);
    void aggiorna_pagina(gui& pannello);
    void aggiorna_sessione(gui& pannello);
    bool gomme_nuove_ammesse() const;
};

// The viewport of a panel rectangle (x, y, w, h in the 80 x 60 units) on a W x H drawable.
void viewport_widget(float x, float y, float l, float a, int larghezza, int altezza, int out[4]);
