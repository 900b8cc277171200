// The pit board (oggetti/leccalecca) and the demo circuit's obstacle models (circuiti/demo/oggetti/cono
// and blocco), written through the engine's own writer (their materials are hand-written text); the
// selection screens' pictures: the black fall-back, the demo series' and the demo circuit's icons.
#include "forme_demo.h"
#include "gencontent.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace forme_demo;

// A picture of w x h: a vertical gradient from basso to alto (RGB) with a band of fascia across the middle.
std::vector<unsigned char> quadro(int w, int h, const unsigned char basso[3], const unsigned char alto[3],
                                  const unsigned char fascia[3])
{
    std::vector<unsigned char> p(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const bool in_fascia = y > h * 2 / 5 && y < h * 3 / 5 && x > w / 8 && x < w * 7 / 8;
                const int v = in_fascia ? fascia[c] : alto[c] + (basso[c] - alto[c]) * y / (h - 1);
                p[(static_cast<size_t>(y) * w + x) * 3 + c] = static_cast<unsigned char>(v);
            }
    return p;
}

bool icone(const std::string& run)
{
    std::filesystem::create_directories(run + "/gui");
    std::filesystem::create_directories(run + "/veicoli/gt86/icone");
    std::filesystem::create_directories(run + "/circuiti/demo/icone");
    const unsigned char rosso[3] = {190, 20, 15}, scuro[3] = {60, 5, 5}, bianco[3] = {235, 235, 235};
    const unsigned char verde[3] = {40, 120, 40}, cielo[3] = {90, 140, 230}, asfalto[3] = {70, 70, 75};
    return scrivi_file(run + "/gui/black.bmp", crea_bmp(8, 8, 24, std::vector<unsigned char>(8 * 8 * 3, 0))) &&
           scrivi_file(run + "/veicoli/gt86/icone/icona_86_tribute.bmp", crea_bmp(128, 96, 24, quadro(128, 96, scuro, rosso, bianco))) &&
           scrivi_file(run + "/circuiti/demo/icone/icona.bmp", crea_bmp(128, 96, 24, quadro(128, 96, verde, cielo, asfalto)));
}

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
    return ok && icone(run);
}

const int registrato = registra_generatore("tabellone dei box e ostacoli demo", genera);

}  // namespace
