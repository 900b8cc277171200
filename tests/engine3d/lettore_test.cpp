// The word and number reader under every engine text file: what cannot be read throws, long words are
// cut at the buffer, counts are checked against what the stream still holds.
#include "Kr8_Lettore.h"
#include "banco_gl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Opens the text as a stream, runs the reader on it and returns what was thrown. The reader is a
// plain function pointer, so the lambdas passed in cannot capture anything.
std::string lanciato_leggendo(const std::string& testo, void (*leggi)(std::FILE*))
{
    return testo_lanciato([&] { leggi_testo_con(testo, [&](std::FILE* f) { leggi(f); }); });
}

}  // namespace

TEST(Lettore, WhatCannotBeReadThrowsTheReadFailure)
{
    // An empty text, blanks alone and a word in place of a number must all fail alike. The last
    // two cases fail partway: two words where three are to be skipped, and a second number after
    // the only one.
    const struct {
        const char* testo;
        void (*leggi)(std::FILE*);
    } casi[] = {
        {"", [](std::FILE* f) { leggi_intero(f); }},
        {"   \n\t ", [](std::FILE* f) { leggi_intero(f); }},
        {"dodici", [](std::FILE* f) { leggi_intero(f); }},
        {"", [](std::FILE* f) { leggi_reale(f); }},
        {"x1.5", [](std::FILE* f) { leggi_reale(f); }},
        {"", [](std::FILE* f) { leggi_reale_vertice(f); }},
        {"\n\n", [](std::FILE* f) {
             char p[lunghezza_parola];
             leggi_parola(f, p);
         }},
        {"due parole", [](std::FILE* f) { salta_parole(f, 3); }},
        {"7", [](std::FILE* f) {
             leggi_intero(f);
             leggi_intero(f);
         }},
    };
    for (const auto& c : casi)
        EXPECT_STREQ(lanciato_leggendo(c.testo, c.leggi).c_str(), testo_lettura_fallita) << '"' << c.testo << '"';
}

TEST(Lettore, NumbersWordsAndNaNVertices)
{
    leggi_testo_con("  -42 3.25e1 nan parola 1.5", [](std::FILE* f) {
        EXPECT_EQ(leggi_intero(f), -42);
        EXPECT_FLOAT_EQ(leggi_reale(f), 32.5f);
        // The vertex reader turns "nan" into 0.001 but leaves ordinary numbers alone, as 1.5 shows
        // below.
        EXPECT_FLOAT_EQ(leggi_reale_vertice(f), 0.001f);
        char p[lunghezza_parola];
        leggi_parola(f, p);
        EXPECT_STREQ(p, "parola");
        EXPECT_FLOAT_EQ(leggi_reale_vertice(f), 1.5f);
        return 0;
    });
}

TEST(Lettore, ALongWordIsCutAtTheBufferAndItsRestIsTheNextWord)
{
    const std::string lunga(300, 'a');
    leggi_testo_con(lunga + " fine", [&](std::FILE* f) {
        // Eight bytes beyond the word buffer, filled with 'Z', reveal a write past its end.
        char p[lunghezza_parola + 8];
        std::memset(p, 'Z', sizeof p);
        leggi_parola(f, p);
        EXPECT_EQ(std::strlen(p), static_cast<size_t>(lunghezza_parola - 1));
        EXPECT_EQ(p[lunghezza_parola], 'Z') << "written past the word buffer";
        leggi_parola(f, p);
        EXPECT_EQ(std::strlen(p), static_cast<size_t>(lunghezza_parola - 1));
        leggi_parola(f, p);
        // Two full pieces have been read, so what is left of the 300 letters comes as a word of
        // its own, and no letter is lost or read twice.
        EXPECT_EQ(std::string(p), std::string(300 - 2 * (lunghezza_parola - 1), 'a'));
        leggi_parola(f, p);
        EXPECT_STREQ(p, "fine");
        return 0;
    });
}

TEST(Lettore, TryingAWordLeavesTheStreamWhereItWasUnlessItMatches)
{
    leggi_testo_con("VERSIONE: 7.0 FLAG: 3", [](std::FILE* f) {
        // The failed try puts the word back, so the next line can still match "VERSIONE:".
        EXPECT_FALSE(prova_parola(f, "FLAG:"));
        EXPECT_TRUE(prova_parola(f, "VERSIONE:"));
        EXPECT_FLOAT_EQ(leggi_reale(f), 7.0f);
        // Whole words are compared: "FLAG" does not match "FLAG:" and does not consume it.
        EXPECT_FALSE(prova_parola(f, "FLAG"));
        EXPECT_TRUE(prova_parola(f, "FLAG:"));
        EXPECT_EQ(leggi_intero(f), 3);
        // At the end of the stream a try answers false, where the plain readers throw.
        EXPECT_FALSE(prova_parola(f, "FLAG:"));   // at the end
        return 0;
    });
}

TEST(Lettore, CountsMustFitInWhatTheStreamStillHolds)
{
    // The text is 100 bytes long, and reading "12" takes two of them. With 98 left, 24 elements of
    // 4 bytes need 96 and fit, while 25 need 100 and do not.
    leggi_testo_con("12 " + std::string(97, ' '), [](std::FILE* f) {
        EXPECT_EQ(leggi_intero(f), 12);   // 98 bytes are left
        const struct {
            long elementi;
            int byte;
            bool plausibile;
        } casi[] = {
            {0, 4, true}, {24, 4, true}, {25, 4, false}, {98, 1, true}, {99, 1, false},
            {-1, 1, false}, {2147483647L, 1, false}, {1, 99, false}, {1, 98, true},
        };
        for (const auto& c : casi)
            EXPECT_EQ(conteggio_plausibile(f, c.elementi, c.byte), c.plausibile) << c.elementi << " x " << c.byte;
        // The check must put the position back, because the caller goes on to read the elements
        // from there.
        EXPECT_EQ(std::ftell(f), 2) << "the check leaves the stream where it was";
        return 0;
    });
}
