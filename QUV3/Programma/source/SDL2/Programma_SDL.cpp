// The run on SDL and the program's devices.
#include "Programma_SDL.h"

#include "GLcontext.h"
#include "InputDevice.h"
#include "KQ_Log.h"
#include "Kr8_CapacitaGL.h"
#include "MotionDevice.h"
#include "NetDevice.h"
#include "OstacoloModello.h"
#include "SoundDevice.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <dlfcn.h>
#include <link.h>

namespace {
// Why SDL was refused after it started; empty when SDL's own error says it.
char errore_avvio[160] = "";
}  // namespace

// On either failure nothing of SDL is left for the caller to use: SDL_Init has failed, or SDL_Quit
// has run here. The reason is then read through errore_sdl.
bool piattaforma_sdl::avvia_sdl()
{
    // Clears the text of an earlier refused start. Otherwise errore_sdl would report that one
    // instead of SDL's own error when SDL_Init fails.
    errore_avvio[0] = '\0';
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC) != 0)
        return false;
    // Without a display SDL falls back to a driver that shows nothing: that is no start.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver_video_accettato(driver, SDL_getenv("SDL_VIDEODRIVER"))) {
        // Formatted before SDL_Quit, because the driver name belongs to SDL. A text over 159
        // characters is cut.
        std::snprintf(errore_avvio, sizeof errore_avvio, "no display (only the \"%s\" video driver, which shows nothing)",
                      driver ? driver : "");
        SDL_Quit();
        return false;
    }
    return true;
}

// The text set by avvia_sdl wins over SDL's error until the next avvia_sdl clears it.
const char* piattaforma_sdl::errore_sdl() { return errore_avvio[0] != '\0' ? errore_avvio : SDL_GetError(); }
void piattaforma_sdl::chiudi_sdl() { SDL_Quit(); }

bool piattaforma_sdl::avvia_moto()
{
    return dispositivo_moto.avvia();
}

void piattaforma_sdl::chiudi_moto_se_attivo() { dispositivo_moto.chiudi_se_attivo(); }

bool piattaforma_sdl::avvia_rete()
{
    return dispositivo_rete.inizializza();
}

void piattaforma_sdl::chiudi_rete_se_attiva() { dispositivo_rete.chiudi_se_attivo(); }

// Returns the program's static version buffer, so leggi_versione_programma has to fill it first.
// The text changes with the next read.
const char* piattaforma_sdl::leggi_versione()
{
    azzera_aggiornamenti();
    scrivi_sigla_spec();
    leggi_versione_programma();
    return versione_programma();
}

// Asks about display 0 only. On failure both outputs keep the values the caller gave them.
bool piattaforma_sdl::modo_desktop(int& larghezza, int& altezza)
{
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) != 0)
        return false;
    larghezza = m.w;
    altezza = m.h;
    return true;
}

int piattaforma_sdl::numero_modi()
{
    // SDL gives a negative number on error; it becomes 0, so a loop over the modes simply does not
    // run.
    int n = SDL_GetNumDisplayModes(0);
    return n > 0 ? n : 0;
}

// The index runs from 0 to numero_modi() - 1. Outside that range SDL reports an error, the result
// is false and the outputs stay untouched.
bool piattaforma_sdl::modo(int indice, int& larghezza, int& altezza)
{
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, indice, &m) != 0)
        return false;
    larghezza = m.w;
    altezza = m.h;
    return true;
}

bool piattaforma_sdl::crea_finestra() { return contesto_gl.crea_finestra(); }

// Needs a current GL context. Sets the fixed-function state once, then switches off what the
// passes enable themselves.
void imposta_stato_gl_fisso()
{
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_FOG_HINT, GL_NICEST);
    glHint(GL_TEXTURE_COMPRESSION_HINT, GL_NICEST);
    glMatrixMode(GL_MODELVIEW);
    // LEQUAL instead of GL's default LESS lets a later pass over the same geometry draw at equal
    // depth.
    glDepthFunc(GL_LEQUAL);
    // Negative values pull polygons towards the viewer. They act only where a polygon offset mode
    // is enabled, which is not done here.
    glPolygonOffset(-0.5f, -0.5f);
    // The opposite of GL's default: culling and two-sided tests take clockwise polygons as front
    // faces.
    glFrontFace(GL_CW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    // GL_ALWAYS lets every fragment through, so the enabled test rejects nothing until another
    // function is set.
    glAlphaFunc(GL_ALWAYS, 0.0f);
    glEnable(GL_TEXTURE_2D);
    // Filters belong to the texture bound at this moment, so these two calls are no default for
    // textures created later.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    // R cannot use GL_SPHERE_MAP, which GL allows for S and T only. Generation itself stays off
    // until each coordinate is enabled.
    glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    // Black replaces GL's default global ambient of 0.2, so ambient light comes only from the
    // lights themselves.
    const GLfloat ambiente[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambiente);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glMaterialf(GL_FRONT, GL_SHININESS, 32.0f);
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_EXP);
    // The engine switches these per pass.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
}

namespace {
#if defined(__SANITIZE_ADDRESS__)
// Called once per loaded object; returning 0 keeps the walk going to the next.
int mantieni_libreria(dl_phdr_info* info, size_t, void*)
{
    // The main program is listed with an empty name and is skipped. RTLD_NOLOAD loads nothing new,
    // and RTLD_NODELETE keeps the library mapped after later dlclose calls.
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
        dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}
#endif

// In a sanitizer build, every library loaded so far (the GL driver's above all) stays mapped to the end,
// so the leak checker at exit can name the library its own leaks come from.
void mantieni_librerie_caricate()
{
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(mantieni_libreria, nullptr);
#endif
}
}  // namespace

void piattaforma_sdl::prepara_gl()
{
    // Runs once the window exists, so that the GL driver is among the loaded libraries.
    mantieni_librerie_caricate();
    LOG_QUV(1, " Init OpenGL", 0);
    LOG_QUV(1, "  Versione OpenGL:", versione_gl_maggiore());
    LOG_QUV(1, "  Rilascio OpenGL:", versione_gl_minore());
    const int32_t l = contesto_gl.larghezza_schermo();
    const int32_t a = contesto_gl.altezza_schermo();
    glViewport(0, 0, l, a);
    // Keeps the rectangle given to glViewport, as x, y, width and height. Change the two together.
    contesto_gl.viewport[0] = 0;
    contesto_gl.viewport[1] = 0;
    contesto_gl.viewport[2] = l;
    contesto_gl.viewport[3] = a;
    // Three clears and swaps reach each buffer of a double or triple buffered window, so no
    // undefined contents show.
    for (int i = 0; i < 3; ++i) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(contesto_gl.finestra());
    }
    imposta_stato_gl_fisso();
    LOG_QUV(1, " GLcontext = OK", 0);
}

void piattaforma_sdl::distruggi_finestra() { contesto_gl.distruggi_finestra(); }

bool piattaforma_sdl::avvia_input()
{
    // Set before avvia, so the device has the address of the run state from its start. The screens
    // end their loop when that state is above 0.
    dispositivo_input.stato_uscita = &stato_esecuzione;
    return dispositivo_input.avvia();
}

void piattaforma_sdl::chiudi_input_se_attivo() { dispositivo_input.chiudi_se_attivo(); }

bool piattaforma_sdl::avvia_suono()
{
    return dispositivo_audio.avvia();
}

void piattaforma_sdl::chiudi_suono_se_attivo() { dispositivo_audio.chiudi_se_attivo(); }
void piattaforma_sdl::applica_opzioni() { opzioni_correnti.applica(); }
schermo_principale* piattaforma_sdl::crea_principale(bool opzioni_prima) { return fabbrica_principale_(opzioni_prima); }
schermo_installer* piattaforma_sdl::crea_installer() { return fabbrica_installer_(); }
void piattaforma_sdl::fine_frame() { contesto_gl.fine_frame(); }
void piattaforma_sdl::aggiorna_suono() { dispositivo_audio.aggiorna(); }
