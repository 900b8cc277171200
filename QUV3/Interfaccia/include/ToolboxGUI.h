// The setup screens: a setup menu (the vehicle's setup.gui) that leads to six adjustment pages (wheels,
// suspension, dampers, electronics, transmission, balance) and to the save/load page with three named setup
// slots and the qualifying and race choices. A page binds the sliders and buttons of its layout to the
// adjustable parameters of the vehicle's components and applies the setup every frame, so a change acts at
// once; nothing is written unless the player saves a slot. Main (GL) thread only.
//
// A slider at widget w is followed by its minus (w + 1) and plus (w + 2) buttons.
#pragma once
#include "KQ_Oggetti.h"
#include "VeicoloModello.h"

#include <cstdint>

class circuito_modello;
class gui;
class veicolo3d;
struct regolazione_dy;

// Bits of the enabled-pages mask.
namespace pagine_toolbox {
constexpr uint32_t ruote = 0x1;
constexpr uint32_t sospensioni = 0x2;
constexpr uint32_t ammortizzatori = 0x4;
constexpr uint32_t elettronica = 0x8;
constexpr uint32_t trasmissione = 0x10;
constexpr uint32_t bilanciamento = 0x20;
constexpr uint32_t salvacarica = 0x100;
constexpr uint32_t tutte = 0xFFFF;
}  // namespace pagine_toolbox

class toolbox_gui : public oggetto {
public:
    enum : int32_t {
        stato_entrata = -1, stato_menu = 0, stato_ruote = 1, stato_sospensioni = 2, stato_ammortizzatori = 4,
        stato_elettronica = 8, stato_trasmissione = 16, stato_bilanciamento = 32, stato_salvacarica = 256,
    };
    // Widgets of setup.gui.
    enum : int { widget_indietro = 0, widget_salvacarica = 1, widget_prima_pagina = 10 };
    // Widgets of setup_salvacarica.gui (slot i = 0, 1, 2) and of its dialogs.
    enum : int {
        widget_salva = 10,        // + 2 i
        widget_nome = 11,         // + 2 i, the name field
        widget_carica = 20,       // + 2 i
        widget_etichetta = 21,    // + 2 i
        widget_qualifica = 31,    // + i
        widget_nome_qualifica = 34,
        widget_gara = 36,         // + i
        widget_nome_gara = 39,
        widget_no = 150,
        widget_si = 151,
    };
    static constexpr int numero_slot = 3;
    // The last widget a page binds.
    static constexpr int ultimo_widget_legato = 153;

    // Retains the circuit (it names the setup files) and the vehicle, and takes the vehicle's presentation.
    toolbox_gui(circuito_modello* circuito, veicolo_modello* veicolo, uint32_t pagine);
    ~toolbox_gui() override;

    // One frame; non-zero when the setup screens close (back from the menu, any exit of the save/load
    // page, or a failure, which logs "attenzione: problema con menu toolbox" with the state).
    int aggiorna(gui& pannello);
    // The layout, with the vehicle's preview under an adjustment page's widgets.
    void disegna(gui& pannello);

    circuito_modello* circuito;   // retained
    veicolo_modello* veicolo;     // retained
    veicolo3d* presentazione;     // retained; may be null
    uint32_t pagine;
    int32_t stato;
    int32_t slot_qualifica;       // 0-2: setup slots 1-3
    int32_t slot_gara;
    char nomi[numero_slot][lunghezza_nome_setup];   // empty: the slot has no setup

    // The slot being named on the save/load page (-1 none); it keeps its value from one opening to the next.
    static int32_t slot_in_nome;

    // The save/load page's contents from the files: choices, slot names, enabling and selection.
    void riempi_pagina_setup(gui& pannello);

private:
    int passo(gui& pannello);
    bool pagina(gui& pannello);
    bool pagina_salvacarica(gui& pannello);
    void ruote(gui& pannello, bool leggi);
    void sospensioni(gui& pannello, bool leggi);
    void ammortizzatori(gui& pannello, bool leggi);
    void elettronica(gui& pannello, bool leggi);
    void trasmissione(gui& pannello, bool leggi);
    void bilanciamento(gui& pannello, bool leggi);
    void bottoni(gui& pannello, int attivato);
    int32_t programma_inizio;   // the first engine map's program when the frame began
};

// One slider bound to one parameter. Shows: with steps above 0 and distinct limits, the slider takes the
// parameter's steps, its text is formato applied to (attuale / divisor, value / divisor) when attuale is
// given, else to (value / divisor), and its position is (value - minimum) / (maximum - minimum). A divisor of
// exactly 1 means the parameter's scale.
void mostra_cursore_regolazione(gui& pannello, int cursore, const regolazione_dy& p, const char* formato,
                                const float* attuale, float divisore);
// Reads back: the plus button (cursore + 2) moves the slider one step up, the minus (cursore + 1) one down
// (neither for a parameter without steps); then value = minimum + (maximum - minimum) x position.
void leggi_cursore_regolazione(gui& pannello, int cursore, regolazione_dy& p);
// The same two, only when the index is at most 153 and the widget there is a slider.
void mostra_regolazione_se_cursore(gui& pannello, int cursore, const regolazione_dy& p, const char* formato,
                                   const float* attuale, float divisore);
void leggi_regolazione_se_cursore(gui& pannello, int cursore, regolazione_dy& p);
