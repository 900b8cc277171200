// Demo font of the engine: an 8 x 8 atlas of 16-pixel cells with the characters 32 to 95 drawn from a
// 5 x 7 dot table, as an 8-bit BMP (the value is the glyph's alpha) and its 64-wide mipmap image.
#include "gencontent.h"
#include "punti_carattere.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

std::vector<unsigned char> atlante_font()
{
    const int lato = 128, cella = 16;
    std::vector<unsigned char> atlante(lato * lato, 0);
    for (int c = 0; c < 64; ++c) {
        const int x0 = (c % 8) * cella + 3, y0 = (c / 8) * cella + 1;   // dots doubled, 10 x 14 in the cell
        for (int r = 0; r < 7; ++r)
            for (int k = 0; k < 5; ++k)
                if (punti_carattere[c][r] & (0x10 >> k))
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            atlante[(y0 + r * 2 + dy) * lato + x0 + k * 2 + dx] = 255;
    }
    return atlante;
}

namespace {

bool genera(const std::string& run)
{
    const std::string cartella = run + "/font/";
    std::filesystem::create_directories(cartella);
    const int lato = 128;
    const std::vector<unsigned char> atlante = atlante_font();
    std::vector<unsigned char> meta(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int s = atlante[(2 * y) * lato + 2 * x] + atlante[(2 * y) * lato + 2 * x + 1] +
                          atlante[(2 * y + 1) * lato + 2 * x] + atlante[(2 * y + 1) * lato + 2 * x + 1];
            meta[y * 64 + x] = static_cast<unsigned char>(s / 4);
        }
    return scrivi_file(cartella + "demo_font.bmp", crea_bmp(lato, lato, 8, atlante)) &&
           scrivi_file(cartella + "demo_font64.bmp", crea_bmp(64, 64, 8, meta));
}

const int registrato = registra_generatore("font demo del motore", genera);

}  // namespace
