// Program entry.
#include "Programma_SDL.h"
#include "SchermiReali.h"

#include <SDL.h>

#include <cstdio>

int main(int argc, char** argv)
{
    piattaforma_sdl piattaforma(crea_menu_principale, crea_installer_reale);
    try {
        return esegui_programma(argc > 0 ? argv[0] : "", piattaforma);
    } catch (...) {
        // A fatal error outside the guarded loops: never leave SDL running.
        std::fprintf(stderr, "quvsim: fatal error, see log/log.txt\n");
        SDL_Quit();
        return esito_errore_nel_loop;
    }
}
