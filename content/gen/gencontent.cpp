// The registry of content generators and the helpers they share.
#include "gencontent.h"

#include <cstdio>
#include <vector>

namespace {
// A name, used only for the failure message, paired with the function to run.
struct voce { const char* nome; generatore_contenuto g; };
std::vector<voce>& generatori()
{
    // Created on the first call, so registrations made by static initialisers in other source
    // files work whatever order those files are initialised in.
    static std::vector<voce> v;
    return v;
}
}

int registra_generatore(const char* nome, generatore_contenuto g)
{
    generatori().push_back({nome, g});
    return 0;
}

bool scrivi_file(const std::string& percorso, const std::vector<unsigned char>& dati)
{
    std::FILE* f = std::fopen(percorso.c_str(), "wb");
    if (!f)
        return false;
    // The file is closed even after a short write, and a failing close counts too, because
    // buffered bytes may only reach the disk then.
    const bool scritto = std::fwrite(dati.data(), 1, dati.size(), f) == dati.size();
    return std::fclose(f) == 0 && scritto;
}

std::vector<unsigned char> crea_bmp(int w, int h, int bit, const std::vector<unsigned char>& pixel)
{
    const int c = bit / 8;
    const int inizio = 54 + (c == 1 ? 256 * 4 : 0);
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and become 16.
    const int riga = (w * c + 3) / 4 * 4;
    std::vector<unsigned char> out(inizio + static_cast<size_t>(riga) * h, 0);
    // Stores the low byte first, whatever the host's byte order.
    auto le32 = [&](int posizione, int v) {
        for (int i = 0; i < 4; ++i)
            out[posizione + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    le32(2, static_cast<int>(out.size()));
    le32(10, inizio);
    le32(14, 40);
    le32(18, w);
    le32(22, h);
    out[26] = 1;
    out[28] = static_cast<unsigned char>(bit);
    if (c == 1) {
        le32(46, 256);
        for (int i = 0; i < 256; ++i)
            out[54 + i * 4] = out[55 + i * 4] = out[56 + i * 4] = static_cast<unsigned char>(i);
    }
    for (int y = 0; y < h; ++y) {   // BMP rows are bottom-up, blue-green-red
        // The source is top-down, so output row 0 reads source row h - 1; pixel must hold w * h *
        // c bytes.
        const unsigned char* s = &pixel[static_cast<size_t>(h - 1 - y) * w * c];
        unsigned char* d = &out[inizio + static_cast<size_t>(y) * riga];
        for (int x = 0; x < w; ++x) {
            if (c == 1) {
                d[x] = s[x];
                continue;
            }
            d[x * c] = s[x * c + 2];
            d[x * c + 1] = s[x * c + 1];
            d[x * c + 2] = s[x * c];
            if (c == 4)
                d[x * c + 3] = s[x * c + 3];
        }
    }
    return out;
}

int esegui_generatori(const std::string& cartella_run)
{
    int errori = 0;
    for (const voce& v : generatori()) {
        // A failure is counted and the remaining generators still run.
        if (!v.g(cartella_run)) {
            std::fprintf(stderr, "quv_gencontent: %s failed\n", v.nome);
            ++errori;
        }
    }
    return errori;
}
