// Copies of the demo content in a temporary folder, for the game's tests: the obstacles' model files,
// the demo car. Files the system writes beside the content then land in the copy.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/cartella_temporanea.h"

// A folder of the shipped content (below content/data) copied whole into the current folder.
inline void copia_contenuto(const std::string& relativo)
{
    namespace fs = std::filesystem;
    const char* sorgente = std::getenv("QUV_SOURCE_DIR");
    const fs::path da = fs::path(sorgente ? sorgente : ".") / "content/data" / relativo;
    fs::create_directories(relativo);
    fs::copy(da, relativo, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The same from the assembled run folder (content the generator makes at build time).
inline bool copia_contenuto_costruito(const std::string& relativo)
{
    namespace fs = std::filesystem;
    const char* run = std::getenv("QUV_RUN_DIR");
    const fs::path da = fs::path(run ? run : ".") / relativo;
    if (!fs::exists(da))
        return false;
    fs::create_directories(relativo);
    fs::copy(da, relativo, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return true;
}
