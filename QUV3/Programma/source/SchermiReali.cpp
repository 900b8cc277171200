// The screens the entry runs.
#include "SchermiReali.h"

#include "GLcontext.h"
#include "GUI.h"
#include "InstallerMiniGUI.h"
#include "QUV3GUI.h"

#include <SDL_opengl.h>

menu_principale::menu_principale(bool opzioni_prima) : interfaccia(new quv3_gui(opzioni_prima)) {}

menu_principale::~menu_principale() { rilascia(interfaccia); }

// The interface is updated even when the run is ending; a run state above 0 then replaces its
// result with 1.
int menu_principale::aggiorna()
{
    const int esito = interfaccia->aggiorna();
    return stato_esecuzione > 0 ? 1 : esito;
}

// Nothing clears the frame: every full-screen layout draws its own background, and the first frame of a
// state draws nothing.
void menu_principale::disegna() { interfaccia->disegna(); }

schermo_pannello::schermo_pannello(bool) : pannello(new gui("gui/", "GUI_Font", "musica/"))
{
    try {
        pannello->carica_layout("main.gui");
        pannello->suona_musica_layout();
    } catch (...) {
        // A constructor that throws never gets its destructor called, so the panel must be
        // released here before the error goes on to the caller.
        rilascia(pannello);
        throw;
    }
}

schermo_pannello::~schermo_pannello() { rilascia(pannello); }

// Handles the input first, then tests the result: widget 0 activated, or a run state above 0,
// gives 1. Other widgets leave the screen running.
int schermo_pannello::aggiorna()
{
    pannello->gestisci_input();
    return (pannello->widget_attivato == 0 || stato_esecuzione > 0) ? 1 : 0;
}

void schermo_pannello::disegna()
{
    // Sets its own clear colour, as the GL clear colour is shared state that other screens change.
    // The background goes before the widgets, which are drawn over it.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    pannello->disegna_sfondo();
    pannello->disegna_widget();
}

installer_reale::installer_reale() : installer(new installer_gui()) {}
installer_reale::~installer_reale() { rilascia(installer); }
bool installer_reale::aggiorna() { return installer->aggiorna(); }
void installer_reale::disegna() { installer->disegna(); }

schermo_principale* crea_menu_principale(bool opzioni_prima) { return new menu_principale(opzioni_prima); }
schermo_principale* crea_schermo_pannello(bool opzioni_prima) { return new schermo_pannello(opzioni_prima); }
schermo_installer* crea_installer_reale() { return new installer_reale(); }
