// The replay screen: the current session's recording played back on the world's own bodies, with a position
// slider, pause, 40 ms steps and a third, half, normal and double speed. It steers the playback only through
// the world's clock and seek; the top level plays the ticks up to the clock's target. Main (GL) thread only.
#pragma once
#include "KQ_Oggetti.h"

#include <cstdint>

class gui;
class mondoQUV3d;
class mondoQUV_modello;

class replay_gui : public oggetto {
public:
    enum : int32_t { stato_nuovo = -1, stato_pausa = 0, stato_riproduzione = 1 };
    // Widgets of replay.gui.
    enum : int {
        widget_esci = 0, widget_posizione = 10, widget_indietro = 11, widget_avanti = 12, widget_pausa = 13,
        widget_terzo = 14, widget_mezzo = 15, widget_normale = 16, widget_doppio = 17,
    };
    static constexpr int passi_cursore = 1000;
    static constexpr int32_t passo_ms = 40;   // one step of the back and forward buttons

    // Retains the world, takes its view and seeks to the oldest keyframe, paused (the world is then in replay).
    explicit replay_gui(mondoQUV_modello* mondo);
    // Leaves the replay: the live bodies come back and the clock runs at the live time with scale 1.
    ~replay_gui() override;

    // One frame; true when the screen is left (the exit button or a failure).
    bool aggiorna(gui& pannello);
    void disegna(gui& pannello);

    // The recorded span (the world's; both 0 while the memory holds fewer than two keyframes).
    int32_t tempo_primo() const;
    int32_t tempo_ultimo() const;

    mondoQUV_modello* mondo;   // retained
    mondoQUV3d* vista;         // retained
    int32_t stato;

private:
    bool passo(gui& pannello);
    void pausa();
    void cerca(int32_t t, bool ferma_scala);
};
