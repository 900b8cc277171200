// Helpers shared by the fuzz targets.
//
// Every target runs in a private working folder (made before the target's first input, removed at
// exit), so readers that take paths relative to the working folder ("config/...", "download/...") find
// only what the target wrote there. The folder has no log/ folder: the readers' log lines go nowhere,
// which keeps an input fast. The 3D engine runs without a GL context: its extension entry points
// resolve to nothing and GL 1.1 calls do nothing, so its readers run their parsing half only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// libFuzzer's entry point; the replay driver calls the same one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione);

namespace fuzz {

// The private working folder, with a trailing '/'.
const std::string& cartella();

// Writes the bytes to the path (relative to the working folder or absolute), making its folders.
void scrivi_file(const std::string& percorso, const uint8_t* dati, size_t dimensione);
void scrivi_file(const std::string& percorso, const std::string& testo);
// Copies a file of the source tree (a path below the project root) to a path in the working folder.
void copia_da_sorgenti(const std::string& sorgente, const std::string& destinazione);
// The 3D engine's resources the demo content names (materials, shaders, meshes, nodes, pipelines from
// content/data, small stand-ins for the generated textures and font), all in "risorse/", and every
// engine folder pointed there. Once per process; later calls only point the folders again.
void prepara_risorse_3d();
// The demo vehicle's files (content/data/veicoli/gt86/modelli) in "veicoli/<nome>/modelli/"; once per
// name and process.
void prepara_veicolo_demo(const std::string& nome);
// Removes a file or a folder with everything in it; nothing when it does not exist.
void rimuovi(const std::string& percorso);

// A read-only stream over the bytes (an empty input gives an empty stream); the caller closes it.
std::FILE* flusso_memoria(const uint8_t* dati, size_t dimensione);

// Takes bytes off the front of an input: small choices a target makes before the reader's bytes.
class lettore_input {
public:
    lettore_input(const uint8_t* dati, size_t dimensione) : dati_(dati), resto_(dimensione) {}
    uint8_t byte()
    {
        if (resto_ == 0)
            return 0;
        --resto_;
        return *dati_++;
    }
    const uint8_t* dati() const { return dati_; }
    size_t resto() const { return resto_; }

private:
    const uint8_t* dati_;
    size_t resto_;
};

}  // namespace fuzz
