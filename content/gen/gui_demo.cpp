// The menu panel's look: its font, the 23 skin pictures (nine-part tiles of 32 x 32), the project's
// wordmark and the standard background; and the race display's font and icons of the demo car.
#include "gencontent.h"
#include "punti_carattere.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct rgba {
    int r, g, b, a;
};

using immagine = std::vector<unsigned char>;   // RGBA rows, top-down

immagine vuota(int w, int h) { return immagine(static_cast<size_t>(w) * h * 4, 0); }

void metti(immagine& im, int w, int x, int y, rgba c)
{
    unsigned char* p = &im[(static_cast<size_t>(y) * w + x) * 4];
    p[0] = static_cast<unsigned char>(c.r);
    p[1] = static_cast<unsigned char>(c.g);
    p[2] = static_cast<unsigned char>(c.b);
    p[3] = static_cast<unsigned char>(c.a);
}

rgba scala(rgba c, double f)
{
    auto v = [f](int x) { return std::min(255, std::max(0, static_cast<int>(x * f))); };
    return {v(c.r), v(c.g), v(c.b), c.a};
}

// A 32 x 32 tile for the nine-part body: a two-pixel rim, a lit top and a darker bottom over the fill.
// With a transparent centre only the rim is drawn (the frame of boxes over pictures).
immagine piastrella(rgba riempimento, rgba bordo, bool centro_trasparente = false)
{
    const int n = 32;
    immagine im = vuota(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int d = std::min(std::min(x, y), std::min(n - 1 - x, n - 1 - y));
            rgba c = riempimento;
            if (d < 2)
                c = bordo;
            else if (centro_trasparente)
                c = d < 4 ? scala(bordo, 0.6) : rgba{0, 0, 0, 0};
            else
                c = scala(riempimento, 1.15 - 0.3 * y / (n - 1.0));
            // Rounded corners.
            const int cx = x < 4 ? 4 - x : (x > n - 5 ? x - (n - 5) : 0);
            const int cy = y < 4 ? 4 - y : (y > n - 5 ? y - (n - 5) : 0);
            if (cx * cx + cy * cy > 16)
                c.a = 0;
            metti(im, n, x, y, c);
        }
    return im;
}

// Uniform colour with an alpha across the whole tile.
immagine tinta(int w, int h, rgba c)
{
    immagine im = vuota(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            metti(im, w, x, y, c);
    return im;
}

// The pointer: an arrow with its tip at (4, 4) of 32 x 32, outlined, transparent around it.
immagine puntatore(rgba corpo)
{
    const int n = 32;
    immagine im = vuota(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int dx = x - 4, dy = y - 4;
            const bool dentro = dx >= 0 && dy >= 0 && dx <= dy && dy < 22 && !(dy > 16 && dx > 2 * (22 - dy));
            const bool gambo = dx >= 6 && dx <= 10 && dy >= 12 && dy <= 26 && dx - 6 <= (dy - 12) / 2 + 2;
            if (dentro || gambo) {
                const bool orlo = dx == 0 || dx == dy || dy == 21;
                metti(im, n, x, y, orlo ? rgba{20, 20, 20, 255} : corpo);
            }
        }
    return im;
}

// The wordmark: "QUVSIM" in the glyph dots, 8 x 8 pixels a dot, light on a transparent field.
immagine wordmark(int& w, int& h)
{
    const char* testo = "QUVSIM";
    const int punto = 6, colonne = 6 * 6;
    w = 256;
    h = 64;
    immagine im = vuota(w, h);
    const int x0 = (w - colonne * punto) / 2, y0 = (h - 7 * punto) / 2;
    for (int i = 0; testo[i]; ++i) {
        const int c = testo[i] - 32;
        for (int r = 0; r < 7; ++r)
            for (int k = 0; k < 5; ++k)
                if (punti_carattere[c][r] & (0x10 >> k))
                    for (int dy = 0; dy < punto; ++dy)
                        for (int dx = 0; dx < punto; ++dx) {
                            const int x = x0 + (i * 6 + k) * punto + dx, y = y0 + r * punto + dy;
                            const double luce = 1.0 - 0.35 * (r * punto + dy) / (7.0 * punto);
                            metti(im, w, x, y, scala(rgba{240, 200, 60, 255}, luce));
                        }
    }
    // An underline in the racing red.
    for (int y = h - 6; y < h - 3; ++y)
        for (int x = x0; x < x0 + colonne * punto; ++x)
            metti(im, w, x, y, {200, 30, 30, 255});
    return im;
}

std::vector<unsigned char> senza_alfa(const immagine& im)
{
    std::vector<unsigned char> out;
    out.reserve(im.size() / 4 * 3);
    for (size_t i = 0; i < im.size(); i += 4)
        out.insert(out.end(), {im[i], im[i + 1], im[i + 2]});
    return out;
}

bool scrivi32(const std::string& percorso, int w, int h, const immagine& im)
{
    return scrivi_file(percorso, crea_bmp(w, h, 32, im));
}

bool genera_gui(const std::string& run)
{
    const std::string g = run + "/gui/";
    std::filesystem::create_directories(g);
    bool ok = scrivi_file(g + "GUI_Font.bmp", crea_bmp(128, 128, 8, atlante_font()));

    const rgba blu{40, 70, 130, 235}, blu_chiaro{70, 120, 200, 245}, oro{230, 180, 40, 255};
    const rgba rosso{170, 30, 30, 240}, rosso_chiaro{220, 60, 50, 250}, grigio{80, 80, 85, 200};
    const rgba scuro{25, 30, 45, 220}, bordo{200, 210, 230, 255}, bordo_chiaro{255, 255, 255, 255};
    struct voce {
        const char* nome;
        immagine im;
    } skin[] = {
        {"bot_preferito", piastrella(rosso, bordo)},
        {"bot_preferito_focus", piastrella(rosso_chiaro, bordo_chiaro)},
        {"bot_normale", piastrella(blu, bordo)},
        {"bot_normale_focus", piastrella(blu_chiaro, bordo_chiaro)},
        {"bot_selezionato", piastrella(oro, bordo_chiaro)},
        {"bot_disabilitato", piastrella(grigio, {120, 120, 125, 200})},
        {"cornice", piastrella(scuro, bordo, true)},
        {"prop", piastrella(scuro, bordo)},
        {"prop_focus", piastrella(scala(scuro, 1.5), bordo_chiaro)},
        {"input", piastrella(scuro, bordo)},
        {"input_focus", piastrella(scala(scuro, 1.5), bordo_chiaro)},
        {"prop_barra", piastrella({200, 150, 30, 255}, {250, 220, 120, 255})},
        {"prop_barra_focus", piastrella({240, 190, 50, 255}, {255, 240, 160, 255})},
        {"input_barra", piastrella({15, 15, 20, 255}, {90, 90, 110, 255})},
        {"input_barra_focus", piastrella({30, 30, 45, 255}, {150, 150, 180, 255})},
        {"prop_divisione", vuota(32, 32)},
        {"linea", vuota(32, 32)},
        {"ombra", tinta(32, 32, {0, 0, 0, 110})},
        {"prop_sfondo", piastrella({10, 10, 15, 255}, {70, 70, 90, 255})},
        {"prop_sfondo_focus", piastrella({25, 25, 35, 255}, {130, 130, 160, 255})},
        {"input_barra_selezionato", piastrella({40, 35, 10, 255}, oro)},
        {"pointer", puntatore({250, 250, 250, 255})},
        {"pointer_premuto", puntatore({240, 190, 40, 255})},
    };
    // Step marks: a thin light line in the middle of the tile; the line: a soft band across the tile.
    for (int y = 6; y < 26; ++y)
        for (int x = 15; x < 17; ++x)
            metti(skin[15].im, 32, x, y, {255, 255, 255, 160});
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double d = std::fabs(y - 15.5) / 16.0;
            metti(skin[16].im, 32, x, y, {220, 225, 235, static_cast<int>(255 * std::max(0.0, 1.0 - 2.5 * d))});
        }
    for (const voce& v : skin)
        ok = ok && scrivi32(g + v.nome + ".bmp", 32, 32, v.im);

    int w = 0, h = 0;
    const immagine logo = wordmark(w, h);
    ok = ok && scrivi32(g + "logosim.bmp", w, h, logo);

    // The standard background: a dark blue field, lighter towards the top, with faint diagonal stripes.
    const int sw = 256, sh = 192;
    immagine sfondo = vuota(sw, sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const double f = 0.55 + 0.45 * (sh - y) / sh + (((x + y) / 12) % 2 ? 0.04 : 0.0);
            metti(sfondo, sw, x, y, scala(rgba{30, 45, 80, 255}, f));
        }
    ok = ok && scrivi_file(g + "sfondobase.bmp", crea_bmp(sw, sh, 24, senza_alfa(sfondo)));
    return ok;
}

bool genera_titolatrice(const std::string& run)
{
    const std::string v = run + "/veicoli/gt86/";
    std::filesystem::create_directories(v + "gui");
    std::filesystem::create_directories(v + "icone");
    bool ok = scrivi_file(v + "gui/Titol_Font.bmp", crea_bmp(128, 128, 8, atlante_font()));

    // A round light of 32 x 32 in the colour, a dark rim around it.
    auto luce = [](rgba c) {
        immagine im = vuota(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const double d = std::hypot(x - 15.5, y - 15.5);
                if (d < 15.5)
                    metti(im, 32, x, y, d > 13.0 ? rgba{20, 20, 20, 255} : scala(c, 1.1 - d / 30.0));
            }
        return im;
    };
    // The needle: a white bar from the centre upward, pivoting about the picture's centre.
    immagine ago = vuota(32, 32);
    for (int y = 2; y < 17; ++y)
        for (int x = 15; x < 17; ++x)
            metti(ago, 32, x, y, {255, 255, 255, 255});
    // A bar gauge: green to red along x.
    immagine barra = vuota(64, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
            metti(barra, 64, x, y, {x * 4, 255 - x * 3, 40, 230});
    ok = ok && scrivi32(v + "icone/luce_rossa.bmp", 32, 32, luce({230, 20, 20, 255}));
    ok = ok && scrivi32(v + "icone/luce_spenta.bmp", 32, 32, luce({60, 20, 20, 255}));
    ok = ok && scrivi32(v + "icone/luce_verde.bmp", 32, 32, luce({20, 220, 40, 255}));
    ok = ok && scrivi32(v + "icone/ago.bmp", 32, 32, ago);
    ok = ok && scrivi32(v + "icone/barra.bmp", 64, 8, barra);
    return ok;
}

const int registrato_gui = registra_generatore("aspetto dei menu", genera_gui);
const int registrato_titolatrice = registra_generatore("titolatrice della gt86", genera_titolatrice);

}  // namespace
