// The achievements screen: each achievement's name, description and progress.
#pragma once

#include "KQ_Oggetti.h"

#include <cstdint>

class conseguimenti;
class gui;

// The text cut to massimo characters and padded with '_' to larghezza; uscita holds larghezza + 1.
void testo_a_larghezza(char* uscita, const char* testo, int massimo, int larghezza);
// The progress text: "-", "%d%%", "ACHIEVED!", or blinking "100!" / "_" while newly achieved.
void testo_progresso(char* uscita, int dimensione, int percento, bool appena_ottenuto, int32_t ms);

class conseguimenti_gui : public oggetto {
public:
    explicit conseguimenti_gui(conseguimenti* c);  // retained
    ~conseguimenti_gui() override;
    bool aggiorna(gui& g);   // true when the screen is left
    void disegna(gui& g);

    conseguimenti* traguardi;
    int32_t stato;  // -1 layout to load, 0 shown
};
