// Word reader of the game's configuration files (event files, event lists, rosters), on the foundation's
// words (prossima_parola). Its own rule: a missing word, an over-long one or a bad number is a load
// failure, the loaders' convention: a level-2 line with the message, then the message thrown.
#pragma once
#include "KQ_Log.h"

#include <cstdint>
#include <cstdio>

// Logs the message at level 2 with the caller's place and throws it.
[[noreturn]] void fallisci_config(const char* messaggio, int valore, const char* sorgente, int linea);
#define FALLISCI_CONFIG(messaggio, valore) fallisci_config((messaggio), (valore), __FILE__, __LINE__)

class lettore_config {
public:
    // Longest token the files may hold; a longer one is a load error, never cut silently.
    static constexpr int lunghezza_token = 79;

    explicit lettore_config(std::FILE* f) : f_(f) {}

    // The next token; the end of the file and an over-long token are load errors.
    const char* token();
    void salta(int quanti = 1);
    // Throws "tipo file errato" unless the next token begins with "CNFG"; then skips the four tokens of
    // the "CONFIG:" and "VERSIONE:" lines.
    void intestazione();

    // The next token as "%d", "%x" and "%f" read it: a leading number, the rest of the token ignored.
    // No number, or one outside 32 bits, is a load error.
    int32_t intero();
    uint32_t esadecimale();
    float reale();

private:
    std::FILE* f_;
    char token_[lunghezza_token + 2];
};
