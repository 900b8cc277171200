// The display device's own window and GL context for a test or benchmark, opened as the program opens its
// own: windowed at the given size, 24-bit depth, no multisampling. The options are given back after it.
#pragma once

#include "GLcontext.h"
#include "QUV3base.h"

// False when the window or its context cannot be made.
inline bool crea_finestra_display(int larghezza, int altezza)
{
    const opzioni salvate = opzioni_correnti;
    opzioni_correnti.runinwindowhack = 1;
    opzioni_correnti.finestra[2] = larghezza;
    opzioni_correnti.finestra[3] = altezza;
    opzioni_correnti.bit_profondita = 24;
    opzioni_correnti.campioni_multisample = 0;
    const bool fatta = contesto_gl.crea_finestra();
    opzioni_correnti = salvate;
    return fatta;
}
