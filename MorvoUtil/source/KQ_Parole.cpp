/*
 * Splits a stream or a string into words at the characters spazio_parola accepts, consuming an
 * overlong word whole but keeping only what fits the buffer.
 */
#include "KQ_Parole.h"

bool prossima_parola(std::FILE* f, char* parola, std::size_t dimensione)
{
    if (dimensione > 0)
        parola[0] = '\0';
    int c;
    do
        c = std::fgetc(f);
    while (spazio_parola(c));
    if (c == EOF)
        return false;
    std::size_t n = 0;
    for (; c != EOF && !spazio_parola(c); c = std::fgetc(f))
        if (n + 1 < dimensione)
            parola[n++] = static_cast<char>(c);
    if (c != EOF)
        std::ungetc(c, f);
    if (dimensione > 0)
        parola[n] = '\0';
    return true;
}

// Returns the place where the word ended, to be passed to the next call; at the end of testo
// parola is empty.
const char* prossima_parola(const char* testo, char* parola, std::size_t dimensione)
{
    while (*testo && spazio_parola(static_cast<unsigned char>(*testo)))
        ++testo;
    std::size_t n = 0;
    for (; *testo && !spazio_parola(static_cast<unsigned char>(*testo)); ++testo)
        if (n + 1 < dimensione)
            parola[n++] = *testo;
    if (dimensione > 0)
        parola[n] = '\0';
    return testo;
}
