// The log.
#include "KQ_Log.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// Set once the failure to write the log has been said on standard error.
std::atomic<bool> log_negato{false};
}  // namespace

void scrivi_log(int livello, const char* messaggio, int valore, const char* sorgente, int linea)
{
    // Opened and closed for every line, so the log survives a crash up to the last line written.
    if (std::FILE* f = std::fopen("log/log.txt", "a")) {
        if (livello == 3)
            std::fputs("ERRORE! ", f);
        else if (livello == 2)
            std::fputs("Exception! ", f);
        std::fprintf(f, "%s %d          - Time:%d        - File:", messaggio, valore,
                     static_cast<int>(SDL_GetTicks()));
        std::fputs(sorgente, f);
        std::fprintf(f, " - Linea %d -", linea);
        std::fprintf(f, " Rete %d\n", static_cast<int>(codice_errore_rete));
        std::fflush(f);
        std::fclose(f);
    } else if (!log_negato.exchange(true)) {
        std::fprintf(stderr, "quvsim: cannot write log/log.txt (%s); no log is kept\n", std::strerror(errno));
    }
    if (livello == 3)
        throw testo_impossibile_continuare;
}

void errore_fatale(const char* messaggio, int valore, const char* sorgente, int linea)
{
    scrivi_log(3, messaggio, valore, sorgente, linea);
    throw testo_impossibile_continuare;
}
