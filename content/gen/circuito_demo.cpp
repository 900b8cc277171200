// The demo circuit, circuiti/demo/modelli/circuito.quvm, in the section format.
#include "GeneratoreCircuito.h"
#include "gencontent.h"

namespace {
bool genera_circuito_demo(const std::string& cartella_run)
{
    return scrivi_circuito(cartella_run, "demo", parametri_circuito{});
}
const int registrato = registra_generatore("circuito demo", genera_circuito_demo);
}  // namespace
