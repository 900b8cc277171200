// Program entry.
#include "Programma_SDL.h"
#include "SchermiMinimi.h"

int main(int argc, char** argv)
{
    // Uses the minimal screens; with no arguments the program path is empty.
    piattaforma_sdl piattaforma(crea_schermo_minimo, crea_installer_minimo);
    return esegui_programma(argc > 0 ? argv[0] : "", piattaforma);
}
