// Fixture circuits for the game's tests: a temporary run folder with circuiti/<name>/ made by the
// generator, and a loaded model that is released at the end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CircuitoModello.h"
#include "GeneratoreCircuito.h"
#include "foundation/cartella_temporanea.h"

// Writes the circuit text as circuiti/<nome>/modelli/circuito.quvm below the working folder.
inline void scrivi_circuito_prova(const std::string& nome, const std::string& testo)
{
    ASSERT_TRUE(scrivi_testo("circuiti/" + nome + "/modelli/circuito.quvm", testo));
    std::filesystem::create_directories("circuiti/" + nome + "/config");
}

// Loads the circuit; null (with the failure recorded) when it throws.
inline circuito_modello* carica_circuito(const char* nome)
{
    try {
        return new circuito_modello(nome);
    } catch (const char* t) {
        ADD_FAILURE() << "load failed: " << t << "\n" << cartella_temporanea::ultima_riga_log();
    }
    return nullptr;
}

// The thrown text of a load that must fail; null when it loads.
inline const char* errore_caricamento(const char* nome)
{
    try {
        circuito_modello* c = new circuito_modello(nome);
        rilascia(c);
    } catch (const char* t) {
        return t;
    }
    return nullptr;
}

// Releases the model at the end of the scope.
struct circuito_tenuto {
    circuito_modello* c;
    explicit circuito_tenuto(circuito_modello* m) : c(m) {}
    ~circuito_tenuto() { rilascia(c); }
    circuito_modello* operator->() const { return c; }
};
