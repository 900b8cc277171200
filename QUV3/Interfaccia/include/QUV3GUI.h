// The top-level object of the interface: it owns the menu panel and every screen, the current series,
// the event descriptor, the replay memory and, during a race, the event; it steps the race up to the
// target world time and turns pending error codes into dialogs on the main menu. The main loop steps and
// draws it once a frame.
#pragma once

#include "Chat.h"
#include "Conseguimenti.h"
#include "DescrittoreEvento.h"
#include "KQ_Oggetti.h"
#include "Serie.h"

#include <cstdint>

class evento;
class gui;
class conseguimenti_gui;
class download_gui;
class intro_gui;
class mondoQUV_modello;
class opzioni_gui;
class partita_gui;
class piloti_scuderie;
class registratore_memoria;
class replay_gui;
class selezionaevento_gui;
class selezionarete_gui;
class selezionaserie_gui;
class selezionaveicolo_gui;
class titolatrice;

enum stato_quv3 : int32_t {
    stato_quv3_reset = -1,
    stato_quv3_intro = 1,
    stato_quv3_menu = 2,
    stato_quv3_opzioni = 4,
    stato_quv3_serie = 8,
    stato_quv3_rete = 16,
    stato_quv3_evento = 32,
    stato_quv3_posto = 64,
    stato_quv3_gara = 128,
    stato_quv3_replay = 256,
    stato_quv3_download = 512,
    stato_quv3_conseguimenti = 1024,
};

// The dialog file for a pending error code, or null when the code shows none.
const char* richiesta_per_codice(int32_t codice);

class quv3_gui : public oggetto {
public:
    // Throws the constant text of the failure when neither series nor race display can be loaded.
    explicit quv3_gui(bool opzioni_prima);
    ~quv3_gui() override;

    // One frame: 0 go on, 1 quit, -1 rebuild the display.
    int aggiorna();
    void disegna();

    gui* pannello;
    titolatrice* hud;
    gestore_chat* chat;
    registratore_memoria* memoria;
    conseguimenti* traguardi;
    voce_serie voce;
    descrittore_evento descrittore;
    int32_t stato;
    int32_t ultimo_disegnato;
    bool opzioni_prima;
    bool intro_prima;

    piloti_scuderie* serie;   // retained
    evento* evento_;          // retained
    mondoQUV_modello* mondo;  // retained
    intro_gui* intro;
    selezionaserie_gui* schermo_serie;
    selezionaevento_gui* schermo_evento;
    selezionaveicolo_gui* schermo_posto;
    selezionarete_gui* schermo_rete;
    download_gui* schermo_download;
    conseguimenti_gui* schermo_conseguimenti;
    opzioni_gui* schermo_opzioni;
    partita_gui* partita;
    replay_gui* replay;

private:
    int passo_stato();
    void reset();
    void rilascia_schermi();
    void carica_titolatrice();
    int gara();
    int riproduzione();
};
