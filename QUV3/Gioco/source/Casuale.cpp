#include "Casuale.h"

#include <cstdlib>

int numero_casuale() { return std::rand(); }

void semina_casuale(unsigned seme) { std::srand(seme); }
