// Demo textures of the engine: BMP images and texture files in both variants, beside the demo materials.
#include "gencontent.h"

#include "Kr8_Texture2d.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool scrivi_file(const std::string& percorso, const std::vector<unsigned char>& dati)
{
    std::FILE* f = std::fopen(percorso.c_str(), "wb");
    if (!f)
        return false;
    const bool scritto = std::fwrite(dati.data(), 1, dati.size(), f) == dati.size();
    return std::fclose(f) == 0 && scritto;
}

// A 24 or 32-bit BMP from top-down RGB(A) rows.
std::vector<unsigned char> bmp(int w, int h, int c, const std::vector<unsigned char>& pixel)
{
    const int riga = (w * c + 3) / 4 * 4;
    std::vector<unsigned char> out(54 + static_cast<size_t>(riga) * h, 0);
    auto le32 = [&](int posizione, int v) {
        for (int i = 0; i < 4; ++i)
            out[posizione + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    le32(2, static_cast<int>(out.size()));
    le32(10, 54);
    le32(14, 40);
    le32(18, w);
    le32(22, h);
    out[26] = 1;
    out[28] = static_cast<unsigned char>(c * 8);
    for (int y = 0; y < h; ++y) {
        const unsigned char* s = &pixel[static_cast<size_t>(h - 1 - y) * w * c];
        unsigned char* d = &out[54 + static_cast<size_t>(y) * riga];
        for (int x = 0; x < w; ++x) {
            d[x * c] = s[x * c + 2];
            d[x * c + 1] = s[x * c + 1];
            d[x * c + 2] = s[x * c];
            if (c == 4)
                d[x * c + 3] = s[x * c + 3];
        }
    }
    return out;
}

std::vector<unsigned char> kr8t(bool scramblata, int w, int h, int c, std::vector<unsigned char> pixel)
{
    std::vector<unsigned char> out(dimensione_intestazione_kr8t);
    scrivi_intestazione_kr8t(out.data(), scramblata, w, h, c);
    if (scramblata)
        scrambla_pixel(pixel.data(), static_cast<long>(pixel.size()));
    out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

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
            p[3] = static_cast<unsigned char>(x * 17);
        }
    return scrivi_file(cartella + "demo_scacchi.bmp", bmp(64, 64, 3, scacchi)) &&
           scrivi_file(cartella + "demo_alfa.bmp", bmp(16, 16, 4, alfa)) &&
           scrivi_file(cartella + "demo_piana.kr8t", kr8t(false, 32, 32, 3, uniforme(32, 32, {60, 180, 90}))) &&
           scrivi_file(cartella + "demo_mista.kr8t", kr8t(true, 32, 32, 4, uniforme(32, 32, {40, 90, 220, 255})));
}

const int registrato = registra_generatore("texture demo del motore", genera);

}  // namespace
