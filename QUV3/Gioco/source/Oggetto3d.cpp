/*
 * Builds a drawable object that takes its name from the rigid body it stands for.
 */
#include "Oggetto3d.h"

#include "CorpoRigidoDYX.h"

oggetto3d::oggetto3d(corpo_rigido_dy* corpo) : entita3d(corpo->nome) {}
