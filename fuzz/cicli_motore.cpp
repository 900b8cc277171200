// The engine-noise cycle database ("CONFIG: GENRUMOREMOTORE") over a recording of six seconds, then the
// generator driven across its speed range.
#include "aiuto_fuzz.h"

#include "Rombex.h"

#include <cmath>
#include <vector>

namespace {

const std::vector<float>& registrazione()
{
    static std::vector<float> r = [] {
        std::vector<float> v(262144);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = std::sin(static_cast<float>(i) * 0.05f) * 0.5f;
        return v;
    }();
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::scrivi_file("suoni/cicli.config", dati, dimensione);
    generatore_rumore_motore g;
    g.imposta_campioni(registrazione().data(), static_cast<int>(registrazione().size()));
    try {
        g.carica_database("suoni/cicli.config");
    } catch (...) {
        return 0;
    }
    for (float giri : {0.0f, 800.0f, 3000.0f, 9000.0f, -100.0f}) {
        g.imposta_giri(giri);
        for (int i = 0; i < 256; ++i)
            g.prossimo_campione(1.0f);
    }
    return 0;
}
