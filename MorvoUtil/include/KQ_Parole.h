// The word reader of the text formats: words are separated by white space (space, tab, newline, carriage
// return, form feed, vertical tab, whatever the locale), and a word longer than its buffer is cut to the
// buffer and the rest of it consumed, never split into a second word. The readers of the formats build on
// it; each says at its own reader what it does with a number that cannot be read.
#pragma once

#include <cstddef>
#include <cstdio>

// Space, tab, newline, carriage return, form feed or vertical tab.
inline bool spazio_parola(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Skips white space and reads one word into parola, keeping its first dimensione - 1 characters (a
// dimensione of 0 keeps nothing and writes nothing). The character that ends the word stays in the
// stream. False at the end of the stream, with an empty parola.
bool prossima_parola(std::FILE* f, char* parola, std::size_t dimensione);
// The same over a text; returns where reading goes on (the text's terminator after the last word).
const char* prossima_parola(const char* testo, char* parola, std::size_t dimensione);
