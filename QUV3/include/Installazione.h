// Installed versions of the program, circuits and vehicle series, and the content update list.
#pragma once

// tipo_contenuto: the kind of an installable item.
constexpr int contenuto_base = 1;
constexpr int contenuto_base_alpha = 2;
constexpr int contenuto_eseguibile = 16;
constexpr int contenuto_eseguibile_alpha = 32;
constexpr int contenuto_circuito = 256;
constexpr int contenuto_serie = 512;

constexpr int lunghezza_versione = 32;   // version texts: up to 31 characters

// Reads the installed version of an item (name unused for the program) from its versione.config.
// Without the file an item whose content is there has version "1.0". On failure the version is "0.0",
// the second text "-" and the result false. Either output may be null.
bool versione_installata(const char* nome, int tipo, char* versione, char* secondo_testo);

// The program's version, read once at start-up.
void leggi_versione_programma();
const char* versione_programma();

// The update list: never filled, so every accessor gives its default.
void azzera_aggiornamenti();
