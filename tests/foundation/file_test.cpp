/*
 * Checks the counted file wrapper and the directory walker drawer against real files in a
 * temporary folder. Failures to open arrive as a thrown const char* holding the path, so the tests
 * look at that text as well as at the throw. Blocks and rilascia close a file before its content
 * is read back.
 */
#include "cartella_temporanea.h"

#include "KQ_Drawer.h"
#include "KQ_File.h"

#include <set>
#include <string>

TEST(File, OpensInEachModeAndAMissingFileThrowsItsPath)
{
    cartella_temporanea c;
    {
        file w("prova.txt", file_scrittura);
        std::fputs("ciao", w.flusso);
    }
    {
        file r("prova.txt", file_lettura_binaria);
        char t[8] = {};
        EXPECT_EQ(std::fread(t, 1, 7, r.flusso), 4u);
        EXPECT_STREQ(t, "ciao");
    }
    std::string percorso = "non/esiste.txt";
    const char* lanciato = nullptr;
    try {
        file f(percorso.c_str(), file_lettura);
    } catch (const char* t) {
        lanciato = t;
    }
    ASSERT_NE(lanciato, nullptr);
    // Fourteen characters, as many as the path, overwrite the string in place; a thrown pointer
    // into it would now read x's.
    percorso.assign("xxxxxxxxxxxxxx");  // the thrown text does not live in the caller's buffer
    EXPECT_STREQ(lanciato, "non/esiste.txt");
    EXPECT_EQ(cartella_temporanea::ultima_riga_log().rfind("Exception! non/esiste.txt 0 ", 0), 0u);
}

TEST(File, ConfigFilesLiveInTheConfigFolder)
{
    cartella_temporanea c;
    file* f = apri_file_config("prova.config", file_scrittura);
    std::fputs("CNFG", f->flusso);
    rilascia(f);
    EXPECT_EQ(cartella_temporanea::leggi("config/prova.config"), "CNFG");
    EXPECT_THROW(apri_file_config("manca.config", file_lettura), const char*);
}

TEST(Drawer, WalksVisibleEntriesThenRewinds)
{
    cartella_temporanea c;
    for (const char* n : {"a.kr8f", ".hidden.kr8f", "b.txt", "c.kr8f", ".kr8f"})
        cartella_temporanea::scrivi(std::string("log/") + n, "");
    drawer d("log");
    // The call that returns false also rewinds, so the second round must find the same names.
    for (int giro = 0; giro < 2; ++giro) {
        std::set<std::string> nomi;
        // voce comes without the extension here, while prossimo below keeps it. A name that is
        // only the extension counts as hidden.
        while (d.prossimo_con_estensione(".kr8f"))
            nomi.insert(d.voce);
        EXPECT_EQ(nomi, (std::set<std::string>{"a", "c"}));
    }
    std::set<std::string> tutti;
    while (d.prossimo())
        tutti.insert(d.voce);
    EXPECT_EQ(tutti, (std::set<std::string>{"a.kr8f", "b.txt", "c.kr8f"}));
}

TEST(Drawer, LongNamesAreCutAndAMissingDirectoryThrowsItsPath)
{
    cartella_temporanea c;
    std::string lungo(80, 'n');
    cartella_temporanea::scrivi("config/" + lungo + ".config", "");
    drawer d("config");
    // The extension is matched on the full name, although the cut copy in voce no longer reaches
    // it.
    ASSERT_TRUE(d.prossimo_con_estensione(".config"));
    EXPECT_EQ(std::string(d.voce), std::string(59, 'n'));
    EXPECT_THROW(drawer("manca"), const char*);
}
