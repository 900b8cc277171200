// Small helpers shared by the mechanical, tyre and electronics sources.
#pragma once

#include <cmath>
#include <cstdint>

#include "ComponenteDYX.h"

namespace meccanica_dy {

// v clamped into [lo, hi]; a NaN gives lo, so no bad value leaves a clamp.
inline float limita(float v, float lo, float hi)
{
    if (!(v > lo))
        return lo;
    return v < hi ? v : hi;
}

// v clamped into the closed range of two limits in either order.
inline float limita_tra(float v, float a, float b)
{
    return a <= b ? limita(v, a, b) : limita(v, b, a);
}

inline float meta(const regolazione_dy& r) { return (r.minimo + r.massimo) * 0.5f; }

// Larger and smaller of two values, inlined for the step (a NaN gives the second value).
inline float massimo(float a, float b) { return a > b ? a : b; }
inline float minimo(float a, float b) { return a < b ? a : b; }

// Integer part of a non-negative value, saturated into 0..limite (a NaN gives 0).
inline uint32_t parte_intera(float v, uint32_t limite)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= static_cast<float>(limite))
        return limite;
    return static_cast<uint32_t>(v);
}

// True when the range of r holds 0: a ratio that could be zero.
inline bool intervallo_con_zero(const regolazione_dy& r) { return !(r.minimo * r.massimo > 0.0f); }

// Channel shortcuts of a dynamic component.
inline canale_comando_dy& canale(componente_dinamico_dy& c, int i) { return c.comandi->canale[i]; }

inline bool in_guida_ia_o_riproduzione(const componente_dy& c)
{
    return (c.flag & (COMPONENTE_GUIDA_IA | RIPRODUZIONE_DY)) != 0;
}

}  // namespace meccanica_dy
