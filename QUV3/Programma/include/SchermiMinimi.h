// Stand-ins for the top-level user-interface object and the mini installer: each reads the input every
// frame (so the events, the window-close event among them, are taken) and clears the screen.
#pragma once
#include "Programma.h"

// Returns 1 on Escape or once the run has been asked to quit.
class schermo_minimo : public schermo_principale {
public:
    int aggiorna() override;
    void disegna() override;
};

// Ends on Escape.
class installer_minimo : public schermo_installer {
public:
    bool aggiorna() override;
    void disegna() override;
};

schermo_principale* crea_schermo_minimo(bool opzioni_prima);
schermo_installer* crea_installer_minimo();
