// The intro at start and the credits of the main menu: the logo animated for 15 s, then the credit lines
// scrolling with their reflection, until a click or Escape is released.
#pragma once

#include "KQ_Oggetti.h"
#include "KQ_Tempo.h"

#include <cstdint>

class gui;

constexpr int numero_righe_crediti = 58;
extern const char* const righe_crediti[numero_righe_crediti];

// Where credit line n stands at scroll position s (rows): its alpha (below 0 when gone) and x offset.
void posizione_riga_crediti(int n, float s, float& alfa, float& x, float& y);
// The scroll position for a clock reading t (ms).
float scorrimento_crediti(int32_t t);

class intro_gui : public oggetto {
public:
    explicit intro_gui(int modo);  // 0 at start, 1 from the menu
    ~intro_gui() override;
    // True when the screen ends.
    bool aggiorna(gui& g);
    void disegna(gui& g);

    crono_timer orologio;
    int32_t stato;  // -1 layout to load, 0 running, 1 mouse button held, 2 Escape held
    int32_t modo;
};
