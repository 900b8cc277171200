// A fresh temporary folder that becomes the working directory for one test, with log/ and config/ in it
// (as the run folder has them); the old working directory comes back and the folder goes at the end.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class cartella_temporanea {
public:
    explicit cartella_temporanea(bool con_sottocartelle = true)
    {
        namespace fs = std::filesystem;
        precedente_ = fs::current_path();
        std::string modello = (fs::temp_directory_path() / "quvtest-XXXXXX").string();
        std::vector<char> nome(modello.begin(), modello.end());
        nome.push_back('\0');
        if (mkdtemp(nome.data()) == nullptr)
            throw std::runtime_error("mkdtemp");
        percorso_ = nome.data();
        if (con_sottocartelle) {
            fs::create_directory(percorso_ / "log");
            fs::create_directory(percorso_ / "config");
        }
        fs::current_path(percorso_);
    }
    ~cartella_temporanea()
    {
        std::error_code e;
        std::filesystem::current_path(precedente_, e);
        std::filesystem::remove_all(percorso_, e);
    }

    const std::filesystem::path& percorso() const { return percorso_; }

    static std::string leggi(const std::string& nome)
    {
        std::ifstream f(nome, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static void scrivi(const std::string& nome, const std::string& testo)
    {
        std::ofstream f(nome, std::ios::binary);
        f << testo;
    }
    // Lines of log/log.txt, without their line breaks.
    static std::vector<std::string> righe_log()
    {
        std::vector<std::string> righe;
        std::ifstream f("log/log.txt");
        for (std::string r; std::getline(f, r);)
            righe.push_back(r);
        return righe;
    }
    static std::string ultima_riga_log()
    {
        auto r = righe_log();
        return r.empty() ? std::string() : r.back();
    }

private:
    std::filesystem::path precedente_;
    std::filesystem::path percorso_;
};

// Runs the statement, expects the fatal error: a level-3 log line with the message, then the throw of
// "Impossibile Continuare". Needs a cartella_temporanea in scope.
#define EXPECT_FATALE(istruzione, messaggio)                                                    \
    do {                                                                                        \
        const char* lanciato_ = nullptr;                                                        \
        try {                                                                                   \
            istruzione;                                                                         \
        } catch (const char* t) {                                                               \
            lanciato_ = t;                                                                      \
        }                                                                                       \
        ASSERT_NE(lanciato_, nullptr) << "no fatal error";                                      \
        EXPECT_STREQ(lanciato_, "Impossibile Continuare");                                      \
        EXPECT_EQ(cartella_temporanea::ultima_riga_log().rfind(std::string("ERRORE! ") + (messaggio) + " ", 0), 0u) \
            << cartella_temporanea::ultima_riga_log();                                          \
    } while (0)

// The text with the first `da` replaced by `a`; a `da` that is not there fails the test.
inline std::string sostituisci(std::string testo, const std::string& da, const std::string& a)
{
    const size_t p = testo.find(da);
    EXPECT_NE(p, std::string::npos) << da;
    if (p != std::string::npos)
        testo.replace(p, da.size(), a);
    return testo;
}
