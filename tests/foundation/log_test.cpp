/*
 * Fixes the text format of the log and the behaviour of its levels. A call appends its line to
 * log/log.txt, ending with the global codice_errore_rete, which the tests set first because it
 * outlives them; level 3 then throws.
 */
#include "cartella_temporanea.h"

#include "KQ_Log.h"

#include <regex>
#include <string>

TEST(Log, LinesCarryTheMarkOfTheirLevelAndTheFixedLayout)
{
    cartella_temporanea c;
    codice_errore_rete = 0;
    struct caso {
        int livello;
        const char* segno;
        bool lancia;
    };
    // Level 7 stands for an unknown level and behaves as level 1: no mark, no throw.
    const caso casi[] = {{1, "", false}, {2, "Exception! ", false}, {3, "ERRORE! ", true}, {7, "", false}};
    for (const caso& k : casi) {
        bool lanciato = false;
        try {
            scrivi_log(k.livello, "Niente Motion!", 0, "QUV3/source/Prova.cpp", 42);
        } catch (const char* t) {
            lanciato = true;
            // The thrown text is fixed; the caller's message is found only in the log.
            EXPECT_STREQ(t, "Impossibile Continuare");
        }
        EXPECT_EQ(lanciato, k.lancia) << k.livello;
        // The number 0 is followed by ten spaces and the time by eight. Only the time's digits may
        // vary.
        std::regex forma(std::string(k.segno) +
                         "Niente Motion! 0 {10}- Time:[0-9]+ {8}- File:QUV3/source/Prova\\.cpp - Linea 42 - Rete 0");
        EXPECT_TRUE(std::regex_match(cartella_temporanea::ultima_riga_log(), forma))
            << cartella_temporanea::ultima_riga_log();
    }
    EXPECT_EQ(cartella_temporanea::righe_log().size(), 4u);
}

TEST(Log, LinesComeInCallOrderAndEndWithTheNetworkCode)
{
    cartella_temporanea c;
    codice_errore_rete = 0;
    LOG_QUV(1, "\nInit GLcontext:", 5);
    codice_errore_rete = -3;
    LOG_QUV(1, "seconda", 0);
    codice_errore_rete = 0;
    std::string testo = cartella_temporanea::leggi("log/log.txt");
    EXPECT_EQ(testo.substr(0, 1), "\n");
    auto righe = cartella_temporanea::righe_log();
    // The newline that opens the first message makes righe[0] an empty line.
    ASSERT_EQ(righe.size(), 3u);
    EXPECT_EQ(righe[1].rfind("Init GLcontext: 5 ", 0), 0u);
    EXPECT_NE(righe[1].find(" - Rete 0"), std::string::npos);
    EXPECT_EQ(righe[2].rfind("seconda 0 ", 0), 0u);
    // " Rete -3" is eight characters long.
    EXPECT_EQ(righe[2].substr(righe[2].size() - 8), " Rete -3");
    EXPECT_EQ(testo.back(), '\n');
}

TEST(Log, WithoutALogFolderNothingIsWrittenAndLevelThreeStillThrows)
{
    cartella_temporanea c(false);
    // Without the folder the line is dropped silently, and the folder is not created.
    EXPECT_NO_THROW(LOG_QUV(2, "silenzio", 0));
    EXPECT_THROW(LOG_QUV(3, "fatale", 0), const char*);
    EXPECT_FALSE(std::filesystem::exists("log"));
}
