// The demo car's base setup, veicoli/gt86/setup/default.setup: the car as its files define it, written as
// the game writes a setup (the game itself never writes slot 0).
#include <cstdio>
#include <filesystem>

#include "KQ_File.h"
#include "VeicoloDYX.h"
#include "gencontent.h"

namespace {
bool genera_setup_demo(const std::string& cartella_run)
{
    namespace fs = std::filesystem;
    std::error_code e;
    const fs::path precedente = fs::current_path(e);
    // The car reads its files relative to the run folder, as the game does.
    fs::current_path(cartella_run, e);
    if (e)
        return false;
    bool fatto = false;
    veicolo_dy* v = nullptr;
    try {
        v = new veicolo_dy("gt86", "veicoli/%s/modelli/");
        fs::create_directories("veicoli/gt86/setup");
        file f("veicoli/gt86/setup/default.setup", 3);
        std::fprintf(f.flusso, "QUVS\n");
        std::fprintf(f.flusso, "NOMESETUP base\n");
        v->scrivi_setup(f);
        fatto = true;
    } catch (...) {
    }
    rilascia(v);
    fs::current_path(precedente, e);
    return fatto;
}
const int registrato = registra_generatore("setup demo", genera_setup_demo);
}  // namespace
