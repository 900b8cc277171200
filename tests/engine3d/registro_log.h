// The log of one test: the working directory moves to a fresh folder with log/ in it (the log writes
// log/log.txt below the working directory) and comes back at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class registro_log {
public:
    registro_log()
    {
        namespace fs = std::filesystem;
        precedente = fs::current_path();
        std::string modello = (fs::temp_directory_path() / "quv_log_XXXXXX").string();
        std::vector<char> nome(modello.begin(), modello.end());
        nome.push_back('\0');
        cartella = mkdtemp(nome.data()) ? nome.data() : fs::temp_directory_path();
        fs::create_directory(cartella / "log");
        fs::current_path(cartella);
    }
    ~registro_log()
    {
        std::error_code e;
        std::filesystem::current_path(precedente, e);
        std::filesystem::remove_all(cartella, e);
    }
    std::string testo() const
    {
        std::ifstream f(cartella / "log" / "log.txt");
        std::string t, r;
        while (std::getline(f, r))
            t += r + "\n";
        return t;
    }
    bool contiene(const std::string& pezzo) const { return testo().find(pezzo) != std::string::npos; }

private:
    std::filesystem::path precedente, cartella;
};
