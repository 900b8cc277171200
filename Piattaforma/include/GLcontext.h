// The display device: the SDL window with its OpenGL 2.1 context, the viewport the views read, the end
// of a frame (buffer swap, pending stereo clearing) and the frame rate over the last 50 frames.
#pragma once
#include "Device.h"

#include <cstdint>

struct SDL_Window;

// Quad-buffer stereo in opzioni::flag_video.
constexpr int32_t flag_video_stereo = 0x100;

// Frame counter and the ring of the last 50 frame stamps.
class contatore_frame {
public:
    static constexpr int numero_stampe = 50;

    int32_t numero = 0;                 // frames ended so far
    int32_t stampe[numero_stampe] = {};  // ms; slot n % 50 holds frame n's stamp
    float fps = 0.0f;                   // frames per second over the last 50 frames

    // Counts a frame ended at adesso (ms). The rate comes from the stamp written 49 frames earlier
    // (0 during the first frames, which gives a low rate at start); with no time gone by it keeps
    // the previous rate.
    void conta(int32_t adesso);
};

// Whether SDL's video driver will do: the off-screen and dummy drivers show nothing, so they are taken
// only when richiesto (SDL_VIDEODRIVER, may be null) names a driver explicitly.
bool driver_video_accettato(const char* driver, const char* richiesto);

// The depth-buffer sizes a window asks in turn for a request: the request, then 24 bits when it asked
// more (no driver gives 32). Fills profondita (at least two slots) and returns how many.
int profondita_da_provare(int32_t richiesta, int32_t* profondita);

class gl_context : public device {
public:
    float fattore_aspetto = 1.0f;  // horizontal stretch read by cameras and the race display; 2.0 while
                                   // each side-by-side stereo eye draws into half of the window
    int32_t viewport[4] = {0, 0, 1, 1};  // x, y, width, height; views change and restore it

    ~gl_context() override { chiudi_se_attivo(); }

    // The program never calls these two: it makes and tears down the window itself.
    bool inizializza() override { return true; }
    void chiudi() override {}

    // Window and context from the options, the depth buffer as profondita_da_provare gives (each refusal
    // logged with SDL's reason, then the depth given); false when neither can be made (nothing is left open).
    bool crea_finestra();
    // Shows the cursor again, deletes the context and destroys the window (nothing when there is none).
    void distruggi_finestra();
    // Pending stereo clearing, buffer swap (when there is a window), frame count and rate.
    void fine_frame();
    // In quad-buffer stereo (bit 8 of flag_video) asks the next frame end to clear both back buffers.
    void richiedi_pulizia_stereo();
    bool pulizia_stereo_richiesta() const;

    int32_t larghezza_schermo() const;  // drawable size in pixels, as read when the window was made
    int32_t altezza_schermo() const;
    int32_t tempo_ms() const;           // the millisecond clock
    int32_t numero_frame() const;       // frames ended so far; the input device polls once per frame
    float fps_medi() const;
    SDL_Window* finestra() const;       // null when there is none
};

extern gl_context contesto_gl;
