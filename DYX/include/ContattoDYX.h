// The plain records that the contact and force passes hand around: the surface record of the
// ground or of a shape, the 20-word contact record and the air record of a body.
#pragma once

#include <cstdint>

// Surface record: eight 32-bit words, copied into every contact made on it. The circuit fills one
// per surface kind; each shape carries its own for shape-against-shape contacts.
struct superficie_dy {
    uint32_t flag;               // kind in 0x300 (0x200 rubber law, 0x300 loose, 0 plain); 0xC00 soft/wet;
                                 // 0xF000 no sinking subtraction
    float temperatura;           // ground temperature, degrees Celsius
    float attrito;               // friction coefficient
    float offset_log_frequenza;  // tyre law: log-frequency offset
    float peso_carico;           // load weight (coefficient a of the collapsible element)
    float peso_area;             // area weight (coefficient b)
    float affondamento;          // sinking rate, or the water term
    float resistenza;            // drag factor
};
static_assert(sizeof(superficie_dy) == 32, "the surface record is eight words");

// Contact record, filled in turn by the surface (words 0-7), the shape (depth, point, normal), the
// body (relative velocity, approach speed) and the component (normal load). Lives in the fixed
// 16-record buffers of the contact passes; nothing here is allocated per step.
struct contatto_dy {
    superficie_dy superficie;      // words 0-7
    float profondita;              // word 8: penetration depth, m
    float punto[3];                // words 9-11: contact point, component frame's own axes
    float normale[3];              // words 12-14: unit contact normal, own axes
    float velocita[3];             // words 15-17: relative velocity at the point, own axes, m/step
    float velocita_avvicinamento;  // word 18: normale . velocita
    float carico;                  // word 19: normal load (per-step impulse)
};
static_assert(sizeof(contatto_dy) == 80, "the contact record is twenty words");

// Most contact records a shape fills for the body in one pass.
constexpr int MAX_CONTATTI_DY = 16;

// Air record the game builds for each body every step and hands to every component's force pass.
struct ambiente_dy {
    float vento[3];     // wind velocity, world axes, m/step, slipstream wake included
    float temperatura;  // ambient temperature, degrees Celsius
    float densita;      // air density factor, 1.0 normally
};
