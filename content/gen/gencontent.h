// Generators of the binary content files; each registers itself and writes below the run folder.
#pragma once
#include <string>

using generatore_contenuto = bool (*)(const std::string& cartella_run);

// Registers a generator at static-initialisation time; returns a dummy value for the registering global.
int registra_generatore(const char* nome, generatore_contenuto g);
