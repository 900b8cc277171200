// The screens the entry runs: the mini installer, and the interface's top-level object behind the main
// loop's screen.
#pragma once
#include "Programma.h"

class gui;
class quv3_gui;
class installer_gui;

class menu_principale : public schermo_principale {
public:
    explicit menu_principale(bool opzioni_prima);  // throws what the top-level object's construction throws
    ~menu_principale() override;                  // releases it (an oggetto: never deleted directly)
    int aggiorna() override;  // the top level's result; 1 when the run is asked to quit
    void disegna() override;

    quv3_gui* interfaccia;  // owned
};

// The menu panel alone on the main menu's layout, ending on its back button: the panel's own tests run on it.
class schermo_pannello : public schermo_principale {
public:
    explicit schermo_pannello(bool opzioni_prima);  // throws "Niente GUI" when the panel cannot be built
    ~schermo_pannello() override;
    int aggiorna() override;  // 1 once widget 0 fires or the run is asked to quit
    void disegna() override;

    gui* pannello;  // owned
};

// Steps the installer object and releases it at the end.
class installer_reale : public schermo_installer {
public:
    installer_reale();
    ~installer_reale() override;
    bool aggiorna() override;
    void disegna() override;

    installer_gui* installer;  // owned
};

schermo_principale* crea_menu_principale(bool opzioni_prima);
schermo_principale* crea_schermo_pannello(bool opzioni_prima);
schermo_installer* crea_installer_reale();
