// The word reader every text format builds on: white space, cut words, the end of the stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "KQ_Parole.h"

namespace {

// The words of testo read with a buffer of dimensione, and what the stream still holds after the last.
std::vector<std::string> parole_del_flusso(const std::string& testo, std::size_t dimensione)
{
    std::FILE* f = std::tmpfile();
    std::fputs(testo.c_str(), f);
    std::rewind(f);
    std::vector<std::string> parole;
    char buffer[16] = "x";
    while (prossima_parola(f, buffer, dimensione))
        parole.push_back(buffer);
    EXPECT_STREQ(buffer, "") << "the end leaves an empty word";
    std::fclose(f);
    return parole;
}

std::vector<std::string> parole_del_testo(const std::string& testo, std::size_t dimensione)
{
    std::vector<std::string> parole;
    char buffer[16];
    const char* p = testo.c_str();
    for (;;) {
        p = prossima_parola(p, buffer, dimensione);
        if (buffer[0] == '\0')
            break;
        parole.push_back(buffer);
    }
    EXPECT_EQ(*p, '\0');
    return parole;
}

}  // namespace

TEST(Parole, WordsAreCutNeverSplitAndEverySpaceSeparates)
{
    struct caso {
        const char* testo;
        std::size_t dimensione;
        std::vector<std::string> parole;
    } casi[] = {
        {"CNFG\nCONFIG: OPZIONI", 16, {"CNFG", "CONFIG:", "OPZIONI"}},
        {" \t\r\n\f\va b\n", 16, {"a", "b"}},
        {"abcdefghij klm", 5, {"abcd", "klm"}},    // the rest of the long word is dropped
        {"abcdefghij", 5, {"abcd"}},
        {"", 16, {}},
        {"   \n\t", 16, {}},
        {"\xa0x y", 16, {"\xa0x", "y"}},          // only the six C spaces separate
    };
    for (const caso& k : casi) {
        EXPECT_EQ(parole_del_flusso(k.testo, k.dimensione), k.parole) << k.testo;
        EXPECT_EQ(parole_del_testo(k.testo, k.dimensione), k.parole) << k.testo;
    }
}

TEST(Parole, TheCharacterAfterAWordStaysInTheStream)
{
    std::FILE* f = std::tmpfile();
    std::fputs("VERSIONE:\n1.20", f);
    std::rewind(f);
    char parola[16];
    ASSERT_TRUE(prossima_parola(f, parola, sizeof parola));
    EXPECT_STREQ(parola, "VERSIONE:");
    EXPECT_EQ(std::fgetc(f), '\n');
    std::fclose(f);
}

TEST(Parole, ABufferOfOneKeepsNothingButStillCountsTheWord)
{
    std::FILE* f = std::tmpfile();
    std::fputs("abc def", f);
    std::rewind(f);
    char parola[1] = {'x'};
    EXPECT_TRUE(prossima_parola(f, parola, 1));
    EXPECT_EQ(parola[0], '\0');
    EXPECT_TRUE(prossima_parola(f, parola, 1));
    EXPECT_FALSE(prossima_parola(f, parola, 1));
    std::fclose(f);
}
