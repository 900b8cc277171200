// The program's log and its failure convention.
//
// scrivi_log appends one line to log/log.txt. Level 1 is information, level 2 an error that ends the
// operation in hand (the caller then throws its own constant text), level 3 a fatal error: after the line
// is written the function throws "Impossibile Continuare". The program's own code throws nothing but
// constant texts, so every handler is a catch-all.
#pragma once
#include <cstdint>

void scrivi_log(int livello, const char* messaggio, int valore, const char* sorgente, int linea);

// Level 3 as a function the compiler knows does not return.
[[noreturn]] void errore_fatale(const char* messaggio, int valore, const char* sorgente, int linea);

#define LOG_QUV(livello, messaggio, valore) scrivi_log((livello), (messaggio), (valore), __FILE__, __LINE__)
#define ERRORE_FATALE(messaggio, valore) errore_fatale((messaggio), (valore), __FILE__, __LINE__)

// The text every level-3 call throws.
constexpr const char* testo_impossibile_continuare = "Impossibile Continuare";

// Last error code of the network device, printed at the end of every log line; 0 when there is none.
// The network device writes it; the log only reads it.
extern int32_t codice_errore_rete;

// Shared scratch text of 2048 characters that many files format paths and texts into; each user takes its
// text out before the next one is built.
constexpr int dimensione_buffer_testo = 2048;
extern char buffer_testo[dimensione_buffer_testo];
