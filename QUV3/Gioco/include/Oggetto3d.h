// The drawable counterpart of a body of the world: what the world's 3D view draws, follows with its
// cameras and sounds. Vehicles and obstacles implement it.
#pragma once

#include "Kr8_Mondo.h"

#include <cstdint>

class circuito3d;
class corpo_rigido_dy;
class mondoQUV3d;

class oggetto3d : public entita3d {
public:
    // The entity takes the body's name.
    explicit oggetto3d(corpo_rigido_dy* corpo);
    ~oggetto3d() override = default;

    // The body it presents (not retained by this base).
    virtual corpo_rigido_dy* modello() = 0;
    // Once per frame before the passes.
    virtual void prepara_frame() = 0;
    // Binds the circuit's surface sounds to the object.
    virtual void imposta_suoni_circuito(circuito3d* circuito) = 0;
    virtual int32_t numero_telecamere() = 0;
    // Places the view's camera on camera indice of the object at world time tempo (ms).
    virtual void imposta_telecamera(mondoQUV3d* vista, circuito3d* circuito, int32_t indice, int32_t tempo) = 0;
    // Forgets what the last camera set up (the on-board state).
    virtual void azzera_stato_vista() = 0;
    // Drives the object's sounds at world time tempo (ms).
    virtual void aggiorna_suoni(int32_t tempo) = 0;
};
