// The screens the entry runs: the mini installer, and a main screen on the menu panel that shows the main
// menu's layout with its music and ends on its back button, until the top-level object takes its place.
#pragma once
#include "Programma.h"

class gui;
class installer_gui;

class menu_principale : public schermo_principale {
public:
    explicit menu_principale(bool opzioni_prima);  // throws "Niente GUI" when the panel cannot be built
    ~menu_principale() override;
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
schermo_installer* crea_installer_reale();
