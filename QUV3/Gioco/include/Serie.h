// Series rosters: the installed series (veicoli/<v>/config/roster_<serie>.config) and the drivers of one.
#pragma once
#include <cstdint>

// The record trova_serie fills.
struct voce_serie {
    static constexpr int lunghezza_nome = 31;

    char nome[lunghezza_nome + 1];     // in: the name looked for (search by name); out: the name found
    char cartella[lunghezza_nome + 1]; // out: the vehicle folder holding the roster
    int32_t indice;                    // in: the index wanted, -1 to search by name; out: found, or -1
    int32_t numero;                    // out: series found in all
};

// Enumerates the series in the order the folders list them, vehicle folder by vehicle folder, and picks
// the one of that index (or, with a negative index, the first of the entry's name). False when none is
// picked. Throws "veicoli/" without that folder, and the path of a config folder that cannot be listed.
bool trova_serie(voce_serie& voce, int indice);
