// Stand-in screens.
#include "SchermiMinimi.h"

#include "GLcontext.h"
#include "InputDevice.h"

#include <SDL_opengl.h>

namespace {
constexpr codice_tasto tasto_escape = 27;

// The depth clear takes effect only while depth writes are enabled.
void pulisci(float r, float g, float b)
{
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
}  // namespace

// Gives 1 on Escape or once the run state is above 0, otherwise 0.
int schermo_minimo::aggiorna()
{
    bool escape = dispositivo_input.ultimo_tasto() == tasto_escape;
    return (escape || stato_esecuzione > 0) ? 1 : 0;
}

void schermo_minimo::disegna() { pulisci(0.1f, 0.1f, 0.12f); }

// Looks at Escape only; the run state plays no part here.
bool installer_minimo::aggiorna() { return dispositivo_input.ultimo_tasto() == tasto_escape; }

void installer_minimo::disegna() { pulisci(0.05f, 0.1f, 0.3f); }

// The options-first flag has no effect on this screen.
schermo_principale* crea_schermo_minimo(bool) { return new schermo_minimo(); }
schermo_installer* crea_installer_minimo() { return new installer_minimo(); }
