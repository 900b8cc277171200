// The millisecond clock and the texts of race times.
#include "KQ_Tempo.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
int32_t orologio_sdl()
{
    return static_cast<int32_t>(SDL_GetTicks());
}
orologio_ms orologio_attuale = orologio_sdl;
}  // namespace

int32_t tempo_corrente_ms()
{
    return orologio_attuale();
}

void imposta_orologio_ms(orologio_ms orologio)
{
    orologio_attuale = orologio ? orologio : orologio_sdl;
}
