// Series rosters: the installed series (veicoli/<v>/config/roster_<serie>.config) and the drivers of one.
#pragma once
#include "KQ_Elenchi.h"

#include <cstdint>

class pilota;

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

// The drivers of one series in file order, each retained; their slots in the event are in this order.
class piloti_scuderie : public elenco<pilota> {
public:
    static constexpr int massimo_piloti = 32;

    char nome[voce_serie::lunghezza_nome + 1];      // the series
    char cartella[voce_serie::lunghezza_nome + 1];  // the vehicle folder holding the roster
    int32_t veicoli_caricati;                       // 1 while the roster holds its vehicles' presentations

    // An empty roster with the two names (31 characters each).
    piloti_scuderie(const char* nome_serie, const char* cartella_veicolo, int32_t capacita);
    // Releases the presentations when they are held, then every driver.
    ~piloti_scuderie() override;

    // Takes every driver's vehicle presentation (loading it on first use) and keeps that reference.
    // When one cannot be loaded, the ones taken are given back before the exception goes on.
    void carica_veicoli();
    // Gives back the references carica_veicoli kept.
    void rilascia_veicoli();
};

// Loads the roster of the series of that name, or of series 0 when no series has it; the caller owns the
// reference. Throws "nessuna serie installata!" or "impossibile caricare piloti e scuderie!".
piloti_scuderie* carica_serie(const char* nome);
