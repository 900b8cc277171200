/*
 * Numbers come from the C library's rand until a replacement generator is installed; passing null
 * restores rand.
 */
#include "Casuale.h"

#include <cstdlib>

namespace {
int (*generatore_corrente)() = nullptr;
}

int numero_casuale() { return generatore_corrente != nullptr ? generatore_corrente() : std::rand(); }

void semina_casuale(unsigned seme) { std::srand(seme); }

void imposta_generatore_casuale(int (*generatore)()) { generatore_corrente = generatore; }
