// An obstacle of the circuit as a rigid body: loaded from circuiti/<c>/modelli/<name>.quvm, put back at
// its start pose at every session reset, movable (rest detection on) or fixed (never moves, records
// nothing). Its 3D object is built on the first request.
#pragma once

#include <cstdint>

#include "AerodinamicaDYX.h"
#include "ComponenteDYX.h"
#include "CorpoRigidoDYX.h"
#include "KQ_Elenchi.h"

class circuito_modello;
class ostacolo3d;

// The one collapsible piece of an obstacle: its shapes, a simple per-axis drag and an angular damping.
class elemento_composto : public elemento_collassabile_dy {
public:
    aero_semplice_dy aero;
    float smorzamento_angolare[3];  // per axis, internal force units (kgf x 3.92e-5)

    elemento_composto(const char* nome, cinematica_dy* genitore);

    // The collapsible element's data, then the simple aerodynamics and the damping line.
    void carica(file& f) override;
    uint32_t calcola_checksum(uint32_t seme) override;
    void calcola_forze(terreno_dy* terreno, const ambiente_dy& ambiente, float forza_out[3],
                       float coppia_out[3]) override;
};

class ostacolo_modello : public corpo_rigido_dy {
public:
    ostacolo3d* oggetto3d;        // built by ottieni_ostacolo3d; not retained (the 3D object empties it)
    float posizione_iniziale[3];  // from the circuit, m
    float direzione_iniziale;     // heading about the vertical axis, rad
    char nome_circuito[40];       // the circuit folder, at most 39 characters

    // Loads circuiti/<circuito>/modelli/<nome>.quvm. A missing file throws the path (the file layer logs
    // it); a bad header logs and throws "File non QUVM" or "Modello non di tipo Ostacolo!"; any other
    // failure logs the obstacle's name at level 2 and throws it.
    ostacolo_modello(const char* nome, const char* circuito, float x, float y, float z, float direzione);
    ~ostacolo_modello() override;

    // The body's reset, then the start pose.
    void azzera() override;

    // The 3D object (built on the first call; that call's reference is the caller's, later calls retain it).
    ostacolo3d* ottieni_ostacolo3d();
};

// Every obstacle of the circuit, in the circuit's order (capacity at least 1). Any failure releases what
// was built, logs "impossibile creare ostacoli" at level 2 and throws that text.
elenco<ostacolo_modello>* carica_ostacoli(circuito_modello* circuito);

// Formats the build mark "(SPEC3)" into sigla_spec; called once at start.
extern char sigla_spec[128];
void scrivi_sigla_spec();
