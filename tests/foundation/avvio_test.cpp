/*
 * Runs the built quvsim program as a child process and judges its start-up by exit status and log.
 * The program is first copied into a temporary run folder with empty log and config folders, then
 * started through the shell without a real display. Each test expects status 4 before it reads the
 * log, and skips itself when there is no program to copy.
 */
#include "cartella_temporanea.h"

#include <cstdlib>
#include <regex>
#include <string>
#include <sys/wait.h>

namespace {
// Put directly in front of the program path, so the trailing space is needed. Leak detection is
// off because a leak report would change the exit status.
const std::string senza_gl = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ";

// A copy of the program in its own run folder inside the test's folder.
std::filesystem::path prepara_programma(const cartella_temporanea& c)
{
    const char* run = std::getenv("QUV_RUN_DIR");
    std::filesystem::path programma = run ? std::filesystem::path(run) / "quvsim" : std::filesystem::path();
    if (!run || !std::filesystem::exists(programma))
        return {};
    std::filesystem::path cartella = c.percorso() / "run";
    std::filesystem::create_directories(cartella / "log");
    std::filesystem::create_directories(cartella / "config");
    std::filesystem::copy_file(programma, cartella / "quvsim");
    return cartella;
}
}  // namespace

TEST(Avvio, FromAnotherFolderTheProgramLogsItsBannerBesideItself)
{
    cartella_temporanea c;
    std::filesystem::path run = prepara_programma(c);
    if (run.empty())
        GTEST_SKIP() << "quvsim is not built";
    // Without GL (the dummy video driver) the program ends after its start-up, with the no-window status.
    std::string comando = senza_gl + (run / "quvsim").string() + " > /dev/null 2>&1";
    ASSERT_EQ(WEXITSTATUS(std::system(comando.c_str())), 4);
    // The log must not land in the caller's working directory; an absent or empty file there
    // passes.
    EXPECT_FALSE(std::filesystem::exists("log/log.txt") && !cartella_temporanea::leggi("log/log.txt").empty());

    std::string log = cartella_temporanea::leggi((run / "log/log.txt").string());
    auto riga = [](const std::string& messaggio, const std::string& sorgente = "QUV3/Programma/source/Programma\\.cpp") {
        // Time and line number are matched as patterns because they vary, while the padding must
        // be exact.
        return messaggio + " 0 {10}- Time:[0-9]+ {8}- File:" + sorgente + " - Linea [0-9]+ - Rete 0\n";
    };
    std::regex banner("^\n\nQUV3 Engine \\(unbranded\\) lanciato - Piattaforma SDL\n" + riga("") +
                      riga(" Versione: V1\\.20") + riga(" Versione engine QUV3: V1\\.20") + riga(" Versione DYX: V1\\.96"));
    EXPECT_TRUE(std::regex_search(log, banner, std::regex_constants::match_continuous)) << log;
    EXPECT_NE(log.find("  config file non presente - valori di default 0          - Time:"), std::string::npos);
    EXPECT_EQ(log.find("ATTENZIONE"), std::string::npos);
}

TEST(Avvio, WithAnOptionsFileTheDefaultsLineIsNotLogged)
{
    cartella_temporanea c;
    std::filesystem::path run = prepara_programma(c);
    if (run.empty())
        GTEST_SKIP() << "quvsim is not built";
    cartella_temporanea::scrivi((run / "config/opzioni.config").string(), "CNFG\n\nCONFIG: QUV3OPTIONS\nVERSIONE: 1.0\n");
    // Starting from the root folder means the options file is found only through the program's own
    // location.
    std::string comando = "cd / && " + senza_gl + (run / "quvsim").string() + " > /dev/null 2>&1";
    ASSERT_EQ(WEXITSTATUS(std::system(comando.c_str())), 4);
    std::string log = cartella_temporanea::leggi((run / "log/log.txt").string());
    EXPECT_NE(log.find("Caricamento file config"), std::string::npos);
    EXPECT_EQ(log.find("valori di default"), std::string::npos);
}
