// A vehicle's presentation file, on its parsing half (no GL, no resources loaded).
#include "aiuto_fuzz.h"

#include "Veicolo3d.h"

#include <cstdio>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    std::FILE* f = std::tmpfile();
    if (f == nullptr)
        return 0;
    std::fwrite(dati, 1, dimensione, f);
    std::rewind(f);
    auto d = std::make_unique<descrizione_veicolo3d>();
    try {
        leggi_descrizione_veicolo3d(f, *d);
    } catch (...) {
    }
    std::fclose(f);
    return 0;
}
