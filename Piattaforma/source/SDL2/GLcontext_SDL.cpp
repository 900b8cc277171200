// The display device.

#include "GLcontext.h"
#include "MotionDevice.h"
#include "QUV3base.h"

#include <SDL.h>

#include <SDL_opengl.h>

#include <cstdio>
#include <initializer_list>

// Opens a single SDL window with its OpenGL context, presents each frame and keeps the frame count
// and rate. crea_finestra sets the context attributes, then tries depth sizes in turn through
// crea_con_profondita until one gives both window and context. fine_frame swaps and then counts,
// whether or not a window exists. The window state sits in file-level variables, so the object's
// destructor does not release it: distruggi_finestra must be called explicitly.
motion_device dispositivo_moto;
gl_context contesto_gl;

namespace {

constexpr const char* titolo_finestra = "QUV3 Engine (unbranded)";

SDL_Window* finestra_gl = nullptr;
SDL_GLContext contesto_sdl = nullptr;
// Both sizes stay 0 until a window is first made, and keep their last values after it is
// destroyed.
int32_t larghezza_drawable = 0;
int32_t altezza_drawable = 0;
int32_t pulizia_stereo = 0;  // a stereo clear is pending
contatore_frame frame;

bool stereo_attivo() { return (opzioni_correnti.flag_video & flag_video_stereo) != 0; }

}  // namespace

void contatore_frame::conta(int32_t adesso)
{
    ++numero;
    stampe[numero % numero_stampe] = adesso;
    // After the increment, the next slot is the oldest in the ring. At frame 120 the stamp goes to
    // slot 20 and slot 21 still holds frame 71's; 800 ms between them gives 50000 / 800 = 62.5.
    int32_t intervallo = adesso - stampe[(numero + 1) % numero_stampe];
    if (intervallo > 0)
        fps = 50000.0f / static_cast<float>(intervallo);
}

bool driver_video_accettato(const char* driver, const char* richiesto)
{
    // An empty string counts as no request, so the driver name is still checked.
    if (richiesto != nullptr && richiesto[0] != '\0')
        return true;
    if (driver == nullptr)
        return false;
    for (const char* cieco : {"offscreen", "dummy", "evdev"})
        if (SDL_strcasecmp(driver, cieco) == 0)
            return false;
    return true;
}

int profondita_da_provare(int32_t richiesta, int32_t* profondita)
{
    // A request of 32 gives 32 then 24; a request of 16 gives 16 alone and leaves the second slot
    // unwritten.
    profondita[0] = richiesta;
    if (richiesta <= 24)
        return 1;
    profondita[1] = 24;
    return 2;
}

namespace {

// Window and context with the attributes set, a depth buffer of bit_profondita bits; false (nothing left
// open, SDL's reason in SDL_GetError) when either cannot be made.
bool crea_con_profondita(int32_t bit_profondita)
{
    const opzioni& o = opzioni_correnti;
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, bit_profondita);
    const bool in_finestra = o.runinwindowhack != 0;
    if (in_finestra) {
        SDL_GL_SetAttribute(SDL_GL_STEREO, 0);
        finestra_gl = SDL_CreateWindow(titolo_finestra, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                       o.finestra[2], o.finestra[3], SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    } else {
        SDL_GL_SetAttribute(SDL_GL_STEREO, stereo_attivo() ? 1 : 0);
        const int32_t m = o.indice_modo();
        // Mode 0 keeps the desktop's resolution; the others switch the display to the size asked
        // for.
        Uint32 schermo_intero = o.modo_corrente == 0 ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_FULLSCREEN;
        finestra_gl = SDL_CreateWindow(titolo_finestra, 0, 0, o.larghezze_modo[m], o.altezze_modo[m],
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | schermo_intero);
    }
    if (!finestra_gl)
        return false;
    contesto_sdl = SDL_GL_CreateContext(finestra_gl);
    if (!contesto_sdl) {
        // The window goes too, so the next depth attempt starts with nothing open.
        SDL_DestroyWindow(finestra_gl);
        finestra_gl = nullptr;
        return false;
    }
    return true;
}

}  // namespace

bool gl_context::crea_finestra()
{
    const opzioni& o = opzioni_correnti;
    // SDL reads these attributes when it makes the window and context, so they must be set before
    // the first attempt.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, o.campioni_multisample != 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, o.campioni_multisample != 0 ? o.campioni_multisample : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    int32_t profondita[2];
    const int tentativi = profondita_da_provare(o.bit_profondita, profondita);
    bool creata = false;
    for (int i = 0; i < tentativi && !creata; ++i) {
        creata = crea_con_profondita(profondita[i]);
        if (!creata) {
            char riga[384];
            std::snprintf(riga, sizeof riga, "  Profondita' rifiutata (%s):", SDL_GetError());
            LOG_QUV(1, riga, profondita[i]);
        }
    }
    if (!creata)
        return false;
    int data = 0;
    if (SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &data) == 0)
        LOG_QUV(1, "  Profondita' ottenuta:", data);
    const bool in_finestra = o.runinwindowhack != 0;
    if (!in_finestra)
        SDL_ShowCursor(SDL_DISABLE);
    // -1 asks for adaptive sync, where a late frame swaps at once; drivers that refuse it get
    // plain vertical sync. The call needs the current context, which creation has just set.
    if (SDL_GL_SetSwapInterval(-1) != 0)
        SDL_GL_SetSwapInterval(1);
    int l = 0, a = 0;
    SDL_GL_GetDrawableSize(finestra_gl, &l, &a);
    larghezza_drawable = l;
    altezza_drawable = a;
    return true;
}

void gl_context::distruggi_finestra()
{
    SDL_ShowCursor(SDL_ENABLE);
    // The context is deleted before its window, and the nulled pointers make a repeated call
    // harmless.
    if (contesto_sdl) {
        SDL_GL_DeleteContext(contesto_sdl);
        contesto_sdl = nullptr;
    }
    if (finestra_gl) {
        SDL_DestroyWindow(finestra_gl);
        finestra_gl = nullptr;
    }
}

void gl_context::fine_frame()
{
    if (finestra_gl) {
        if (stereo_attivo() && pulizia_stereo) {
            glClearColor(0, 0, 0, 1);
            // Each swap brings up another back buffer, so three rounds reach every one in a chain
            // of up to three. The image drawn this frame is erased as well.
            for (int i = 0; i < 3; ++i) {
                glDrawBuffer(GL_BACK_RIGHT);
                glClear(GL_COLOR_BUFFER_BIT);
                glDrawBuffer(GL_BACK_LEFT);
                glClear(GL_COLOR_BUFFER_BIT);
                SDL_GL_SwapWindow(finestra_gl);
            }
            // Later drawing goes to both eyes again instead of the left alone.
            glDrawBuffer(GL_BACK);
            pulizia_stereo = 0;
        }
        SDL_GL_SwapWindow(finestra_gl);
    }
    // Counted even without a window, since input polling depends on the frame number advancing.
    frame.conta(tempo_ms());
}

void gl_context::richiedi_pulizia_stereo()
{
    // Without stereo the request is dropped, not kept for later.
    if (stereo_attivo())
        pulizia_stereo = 1;
}

bool gl_context::pulizia_stereo_richiesta() const { return pulizia_stereo != 0; }
int32_t gl_context::larghezza_schermo() const { return larghezza_drawable; }
int32_t gl_context::altezza_schermo() const { return altezza_drawable; }
int32_t gl_context::tempo_ms() const { return tempo_corrente_ms(); }
int32_t gl_context::numero_frame() const { return frame.numero; }
float gl_context::fps_medi() const { return frame.fps; }
SDL_Window* gl_context::finestra() const { return finestra_gl; }
