// One world tick of the bodies on a terrain, in the order the world steps them every 2 ms: contacts
// (pairs of bodies, then each body with the terrain), then each body's air and forces, then each body's
// integration. The game's world, the tests and the benches all step through these, so the order, and with
// it the recorded runs, is written once. Nothing here allocates while the lists have room.
#pragma once

#include "CorpoRigidoDYX.h"
#include "KQ_Elenchi.h"

class terreno_dy;

// The air one body feels in a tick, where the world has slipstream to add.
class aria_corpi_dy {
public:
    virtual ~aria_corpi_dy() = default;
    // Called once per awake body, just before its forces, with aria a copy of the tick's record; may add the
    // wake the body is in to aria.vento and set or clear CORPO_IN_SCIA.
    virtual void prepara(corpo_rigido_dy* corpo, int tempo, ambiente_dy& aria) = 0;
};

// Contacts: for each awake body q in list order, its collision with every later awake body, then with every
// resting body of fermi (may be null) from the last to the first; a resting body whose CORPO_A_RIPOSO the
// contact clears moves to the end of attivi and takes its own turn later in this pass; then q's terrain
// contact. Two resting bodies are never tested.
void contatti_corpi_dy(elenco<corpo_rigido_dy>& attivi, elenco<corpo_rigido_dy>* fermi, terreno_dy* terreno,
                       int tempo);
// Forces: for each awake body in list order, its air (ambiente, then aria->prepara when aria is not null)
// and its forces.
void forze_corpi_dy(elenco<corpo_rigido_dy>& attivi, terreno_dy* terreno, const ambiente_dy& ambiente,
                    int tempo, aria_corpi_dy* aria = nullptr);
// Integration: one 2 ms step (or playback) of each awake body in list order.
void integra_corpi_dy(elenco<corpo_rigido_dy>& attivi, int tempo);

// The whole tick: contatti_corpi_dy, forze_corpi_dy, integra_corpi_dy.
void passo_corpi_dy(elenco<corpo_rigido_dy>& attivi, elenco<corpo_rigido_dy>* fermi, terreno_dy* terreno,
                    const ambiente_dy& ambiente, int tempo, aria_corpi_dy* aria = nullptr);
