// Drawing, cameras and sounds of the vehicle presentation.
#include "Veicolo3d.h"

void veicolo3d::disegna(mondo3d*, maschera_passate, int) {}

void veicolo3d::imposta_suoni_circuito(circuito3d*) {}

void veicolo3d::imposta_telecamera(mondoQUV3d*, circuito3d*, int32_t, int32_t) {}

void veicolo3d::aggiorna_suoni(int32_t) {}
