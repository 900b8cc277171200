// Reading and writing the engine's text files: whitespace-separated words read scanf-style.
// Its own rule, kept apart from the foundation's words: a word longer than 127 characters is split (scanf's
// "%127s", the rest read as the next word), and every failure throws.
//
// A word or number that cannot be read (end of file, not a number) throws testo_lettura_fallita; each
// loader catches at its boundary, releases what it built, logs its resource name at level 2 and throws
// the name. A write that fails throws testo_scrittura_fallita the same way.
#pragma once

#include <cstdio>
#include <functional>

extern const char* const testo_lettura_fallita;
extern const char* const testo_scrittura_fallita;

constexpr int lunghezza_parola = 128;   // words are at most 127 characters

void leggi_parola(std::FILE* f, char* parola);   // parola holds lunghezza_parola characters
void salta_parole(std::FILE* f, int n);
int leggi_intero(std::FILE* f);
float leggi_reale(std::FILE* f);
// A vertex float: a NaN is stored as 0.001.
float leggi_reale_vertice(std::FILE* f);

// Reads the next word when it equals the one expected; otherwise leaves the stream where it was.
bool prova_parola(std::FILE* f, const char* attesa);
// A count of elements read from the stream is plausible when the rest of the stream can hold them at
// bytes_minimi each (checked before allocating for them); streams that cannot tell are capped instead.
bool conteggio_plausibile(std::FILE* f, long elementi, int byte_minimi);

// Formatted write that throws testo_scrittura_fallita when the stream refuses it.
void scrivi(std::FILE* f, const char* formato, ...) __attribute__((format(printf, 2, 3)));

// Writes <cartella><nome><estensione>: the magic word and a blank line, then what corpo writes. A folder
// and name that with riserva more characters pass 127 are fatal with the name; any failure of the
// writing (the last buffered bytes included) logs the path at level 2 and throws it.
void salva_file(const char* cartella, const char* nome, const char* estensione, int riserva, const char* magia,
                const std::function<void(std::FILE*)>& corpo);

// Logs the text at level 2 and throws it (the engine's usual failure).
[[noreturn]] void fallisci_kr8(const char* testo, int valore, const char* sorgente, int linea);
#define FALLISCI(testo) fallisci_kr8((testo), 0, __FILE__, __LINE__)
#define FALLISCI_VALORE(testo, valore) fallisci_kr8((testo), (valore), __FILE__, __LINE__)

// True when the word begins with the prefix.
bool inizia_con(const char* parola, const char* prefisso);
