// The installed-version file of the program, of a circuit and of a vehicle series; the first byte
// picks which.
#include "aiuto_fuzz.h"

#include "Installazione.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::lettore_input ingresso(dati, dimensione);
    const int scelta = ingresso.byte() % 3;
    const int tipi[] = {contenuto_base, contenuto_circuito, contenuto_serie};
    const char* percorsi[] = {"config/versione.config", "circuiti/prova/config/versione.config",
                              "veicoli/prova/config/versione.config"};
    fuzz::scrivi_file(percorsi[scelta], ingresso.dati(), ingresso.resto());
    char versione[lunghezza_versione];
    char secondo[lunghezza_versione];
    versione_installata("prova", tipi[scelta], versione, secondo);
    return 0;
}
