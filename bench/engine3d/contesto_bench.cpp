/*
 * Makes the benchmarks' GL context on the first call and keeps the outcome, so later calls only
 * return it.
 */
#include "contesto_bench.h"

#include <SDL.h>

bool contesto_bench()
{
    static const bool pronto = [] {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        // SDL reads these attributes when it creates the window, so they come first.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_Window* w = SDL_CreateWindow("bench", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        return w != nullptr && SDL_GL_CreateContext(w) != nullptr;
    }();
    return pronto;
}
