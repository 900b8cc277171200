// Program entry.
#include "Programma_SDL.h"
#include "SchermiReali.h"

#include <SDL.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// The leak checker's list for a plain run of a sanitizer build: leaks inside the system's graphics,
// windowing, sound and bus libraries (kept loaded to the end, see mantieni_librerie_caricate), not ours.
// The same list as the tests' suppression file.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libGL\nleak:libGLX\nleak:libGLdispatch\nleak:libX11\nleak:libxcb\nleak:libSDL2\n"
           "leak:swrast_dri\nleak:libLLVM\nleak:libdbus\nleak:libgallium\nleak:libasound\nleak:libpulse\n"
           "leak:libubsan\nleak:_dl_map_object_deps\nleak:add_to_global_resize\nleak:_dl_new_object\n"
           "leak:_dl_check_map_versions\nleak:_dlerror_run\nleak:_dl_exception_create\n";
}

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

int main(int argc, char** argv)
{
    piattaforma_sdl piattaforma(crea_menu_principale, crea_installer_reale);
    try {
        char eseguibile[4096];
        return esegui_programma(percorso_eseguibile(argc > 0 ? argv[0] : "", eseguibile, sizeof eseguibile),
                                piattaforma);
    } catch (...) {
        // A fatal error outside the guarded loops: never leave SDL running.
        std::fprintf(stderr, "quvsim: fatal error, see log/log.txt\n");
        SDL_Quit();
        return esito_errore_nel_loop;
    }
}
