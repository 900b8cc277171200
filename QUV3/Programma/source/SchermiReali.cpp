// The screens the entry runs.
#include "SchermiReali.h"

#include "GLcontext.h"
#include "GUI.h"
#include "InstallerMiniGUI.h"

#include <SDL_opengl.h>

menu_principale::menu_principale(bool) : pannello(new gui("gui/", "GUI_Font", "musica/"))
{
    try {
        pannello->carica_layout("main.gui");
        pannello->suona_musica_layout();
    } catch (...) {
        rilascia(pannello);
        throw;
    }
}

menu_principale::~menu_principale() { rilascia(pannello); }

int menu_principale::aggiorna()
{
    pannello->gestisci_input();
    return (pannello->widget_attivato == 0 || stato_esecuzione > 0) ? 1 : 0;
}

void menu_principale::disegna()
{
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
schermo_installer* crea_installer_reale() { return new installer_reale(); }
