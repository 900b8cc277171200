// The 3D object of an obstacle: its composition drawn at the body's pose. Built by
// ostacolo_modello::ottieni_ostacolo3d; the model's slot holds no reference.
#pragma once

#include "Oggetto3d.h"

class composizione3d;
class ostacolo_modello;

class ostacolo3d : public oggetto3d {
public:
    // Retains the model; the slot is the model's 3D object field, emptied by the destructor.
    ostacolo3d(ostacolo_modello* modello, ostacolo3d** slot);
    ~ostacolo3d() override;

    // Loads the obstacle's composition from circuiti/<c>/oggetti/; throws the obstacle's name.
    void carica();

    void disegna(mondo3d* mondo, maschera_passate maschera, int tempo) override;
    corpo_rigido_dy* modello() override;
    void prepara_frame() override {}
    void imposta_suoni_circuito(circuito3d*) override {}
    int32_t numero_telecamere() override { return 0; }
    void imposta_telecamera(mondoQUV3d*, circuito3d*, int32_t, int32_t) override {}
    void azzera_stato_vista() override {}
    void aggiorna_suoni(int32_t) override {}

    ostacolo_modello* modello_ostacolo;  // retained
    ostacolo3d** slot;
    composizione3d* composizione;        // retained
};
