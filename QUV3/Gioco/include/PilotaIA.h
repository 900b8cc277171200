// The computer driver's laws that need no car on the track: the stint plan of a session, the pedal from a
// target speed, the wing level from the racing line and the speed of a braking point's corner. The driving
// step itself is pilota::guida_ia.
#pragma once

#include <cstdint>

class circuito_modello;
class info_circuito_ia;
class veicolo_dy;

// Laps between stops and the length of a stop in the box, ms.
struct piano_stint {
    int32_t giri_stint;
    int32_t tempo_sosta;
};

// The plan of a session: regole the session's rule word (type in bits 0-1, refuelling bit 16, tyre changes
// bit 17), giri its laps, durata its length in ms, numero the driver's box, capacita the first tank's
// capacity. Draws from numero_casuale in a fixed order. The stint is always at least one lap.
piano_stint pianifica_stint(const info_circuito_ia& conoscenza, uint32_t regole, int32_t giri, int32_t durata,
                            int32_t numero, float capacita);

// The pedal before its cap: positive throttle, negative brake (-1 full). obiettivo the target speed and u
// the longitudinal velocity (negative forward), m/step.
float legge_pedale_ia(float obiettivo, float u);

// Wing level 0..1 from the mean curvature of the racing line.
float livello_alettoni_ia(const info_circuito_ia& conoscenza, const circuito_modello& circuito);

// Lap distance of the place a car stops at in box i, as the world gives it for a car on the box point (the
// segment fractions run between the planes half-way to the neighbouring centres, so it lies past the box
// segment's start distance). False (and d untouched) for a box before the lap's first segment.
bool distanza_sosta_box(const circuito_modello& circuito, int32_t box, float& d);

// Speed through a corner of curvature c at the cornering acceleration a, with the car's downforce.
float velocita_curva_ia(veicolo_dy* veicolo, float accelerazione, float curvatura);
