// The pit board (oggetti/leccalecca) and the demo circuit's obstacle models (circuiti/demo/oggetti/cono
// and blocco), written through the engine's own writer; their materials are hand-written text.
#include "forme_demo.h"
#include "gencontent.h"

#include <filesystem>
#include <string>

namespace {

using namespace forme_demo;

// Written from inside the run folder: the engine's writer takes paths of at most 127 characters.
bool genera(const std::string& run)
{
    const std::filesystem::path prima = std::filesystem::current_path();
    std::filesystem::current_path(run);
    std::filesystem::create_directories("oggetti");
    std::filesystem::create_directories("circuiti/demo/oggetti");
    bool ok = true;
    {
        // A pole and a board facing +z, 2.2 m tall.
        forma f(2);
        f.scatola(0, -0.03f, 0.0f, -0.03f, 0.03f, 1.6f, 0.03f);
        f.scatola(1, -0.35f, 1.6f, -0.02f, 0.35f, 2.2f, 0.02f);
        ok = ok && salva_forma("oggetti/", "leccalecca", f, {"leccalecca_asta", "leccalecca_tabellone"});
    }
    {
        // A cone: a stack of shrinking boxes on a square base.
        forma f(1);
        f.scatola(0, -0.15f, 0.0f, -0.15f, 0.15f, 0.03f, 0.15f);
        for (int i = 0; i < 5; ++i) {
            const float r = 0.11f - 0.02f * i, y = 0.03f + 0.09f * i;
            f.scatola(0, -r, y, -r, r, y + 0.09f, r);
        }
        ok = ok && salva_forma("circuiti/demo/oggetti/", "cono", f, {"ostacolo_cono"});
    }
    {
        forma f(1);
        f.scatola(0, -0.5f, 0.0f, -0.5f, 0.5f, 1.0f, 0.5f);
        ok = ok && salva_forma("circuiti/demo/oggetti/", "blocco", f, {"ostacolo_blocco"});
    }
    std::filesystem::current_path(prima);
    return ok;
}

const int registrato = registra_generatore("tabellone dei box e ostacoli demo", genera);

}  // namespace
