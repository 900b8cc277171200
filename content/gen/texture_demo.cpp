// Demo textures of the engine: BMP images and texture files in both variants, beside the demo materials.
#include "gencontent.h"

#include "Kr8_Texture2d.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The pixel vector is taken by value, so scrambling in place touches only this copy. Scrambling
// happens before the append, which leaves the header readable: only the bytes after the first
// dimensione_intestazione_kr8t are changed.
std::vector<unsigned char> kr8t(bool scramblata, int w, int h, int c, std::vector<unsigned char> pixel)
{
    std::vector<unsigned char> out(dimensione_intestazione_kr8t);
    scrivi_intestazione_kr8t(out.data(), scramblata, w, h, c);
    if (scramblata)
        scrambla_pixel(pixel.data(), static_cast<long>(pixel.size()));
    out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

// The length of colore is the number of bytes per pixel, and it must equal the c given to kr8t:
// {60, 180, 90} at 32 x 32 makes 3072 bytes for c = 3.
std::vector<unsigned char> uniforme(int w, int h, std::vector<unsigned char> colore)
{
    std::vector<unsigned char> p;
    for (int i = 0; i < w * h; ++i)
        p.insert(p.end(), colore.begin(), colore.end());
    return p;
}

bool genera(const std::string& run)
{
    const std::string cartella = run + "/materiali/";
    std::filesystem::create_directories(cartella);

    // 64 x 64 checker of 8-pixel squares: light grey and red.
    std::vector<unsigned char> scacchi(64 * 64 * 3);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Integer division numbers the squares, and the parity of the sum picks the colour:
            // (7, 0) gives 0, light; (8, 0) gives 1, red; (8, 8) gives 2, light again.
            const bool chiaro = ((x / 8) + (y / 8)) % 2 == 0;
            unsigned char* p = &scacchi[(y * 64 + x) * 3];
            p[0] = chiaro ? 230 : 200;
            p[1] = chiaro ? 230 : 40;
            p[2] = chiaro ? 230 : 40;
        }
    // 16 x 16 white with an alpha ramp along x.
    std::vector<unsigned char> alfa(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            unsigned char* p = &alfa[(y * 16 + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // 17 is 255 / 15, so column 0 is 0 and column 15 exactly 255, with no overflow of the
            // byte.
            p[3] = static_cast<unsigned char>(x * 17);
        }
    // The chain stops at the first failed write: later files are not attempted, earlier ones stay.
    return scrivi_file(cartella + "demo_scacchi.bmp", crea_bmp(64, 64, 24, scacchi)) &&
           scrivi_file(cartella + "demo_alfa.bmp", crea_bmp(16, 16, 32, alfa)) &&
           scrivi_file(cartella + "demo_piana.kr8t", kr8t(false, 32, 32, 3, uniforme(32, 32, {60, 180, 90}))) &&
           scrivi_file(cartella + "demo_mista.kr8t", kr8t(true, 32, 32, 4, uniforme(32, 32, {40, 90, 220, 255})));
}

const int registrato = registra_generatore("texture demo del motore", genera);

}  // namespace
