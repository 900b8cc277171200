// The shared sky and mark textures in materiali/: the three environment maps of the sky's keyframes
// (day, dusk, night), the plain-sky background, the cloud noise, the smoke puff and the tyre-mark and
// rubber streaks. Procedural and deterministic.
#include "gencontent.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double mescola(double a, double b, double t)
{
    return a + (b - a) * t;
}

unsigned char byte(double v)
{
    return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// Smooth value noise on a periodic lattice of n cells, in 0..1.
struct rumore_periodico {
    int n;
    std::vector<double> v;
    explicit rumore_periodico(int celle, uint32_t seme) : n(celle), v(static_cast<size_t>(celle * celle))
    {
        for (double& x : v) {
            seme = seme * 1664525u + 1013904223u;
            x = static_cast<double>(seme >> 8) / 16777216.0;
        }
    }
    double operator()(double x, double y) const
    {
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        auto at = [&](int i, int j) { return v[static_cast<size_t>(((j % n + n) % n) * n + (i % n + n) % n)]; };
        const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        return mescola(mescola(at(x0, y0), at(x0 + 1, y0), sx), mescola(at(x0, y0 + 1), at(x0 + 1, y0 + 1), sx), sy);
    }
};

struct colore {
    double r, g, b;
};

// An environment map: the sky from the zenith colour at the top to the horizon colour at mid-height,
// the ground colour below.
std::vector<unsigned char> mappa_ambiente(colore zenit, colore orizzonte, colore suolo)
{
    constexpr int lato = 256;
    std::vector<unsigned char> p(static_cast<size_t>(lato * lato * 3));
    for (int y = 0; y < lato; ++y) {
        const double t = static_cast<double>(y) / (lato / 2 - 1);
        colore c = y < lato / 2 ? colore{mescola(zenit.r, orizzonte.r, t), mescola(zenit.g, orizzonte.g, t),
                                         mescola(zenit.b, orizzonte.b, t)}
                                : suolo;
        for (int x = 0; x < lato; ++x) {
            unsigned char* q = &p[static_cast<size_t>((y * lato + x) * 3)];
            q[0] = byte(c.r), q[1] = byte(c.g), q[2] = byte(c.b);
        }
    }
    return p;
}

std::vector<unsigned char> nuvole()
{
    constexpr int lato = 256;
    const rumore_periodico a(8, 11u), b(16, 23u), c(32, 37u);
    std::vector<unsigned char> p(static_cast<size_t>(lato * lato * 3));
    for (int y = 0; y < lato; ++y)
        for (int x = 0; x < lato; ++x) {
            const double u = static_cast<double>(x) / lato, v = static_cast<double>(y) / lato;
            const double r = 0.55 * a(u * 8, v * 8) + 0.3 * b(u * 16, v * 16) + 0.15 * c(u * 32, v * 32);
            unsigned char* q = &p[static_cast<size_t>((y * lato + x) * 3)];
            q[0] = q[1] = q[2] = byte(r);
        }
    return p;
}

// The plain sky's background: blue, lighter towards the bottom (the horizon).
std::vector<unsigned char> sfondo()
{
    constexpr int lato = 128;
    std::vector<unsigned char> p(static_cast<size_t>(lato * lato * 3));
    for (int y = 0; y < lato; ++y)
        for (int x = 0; x < lato; ++x) {
            const double t = static_cast<double>(y) / (lato - 1);
            unsigned char* q = &p[static_cast<size_t>((y * lato + x) * 3)];
            q[0] = byte(mescola(0.25, 0.7, t)), q[1] = byte(mescola(0.45, 0.8, t)), q[2] = byte(mescola(0.85, 0.95, t));
        }
    return p;
}

// A soft grey puff, opaque in the middle, transparent at the rim.
std::vector<unsigned char> fumo()
{
    constexpr int lato = 64;
    const rumore_periodico r(8, 5u);
    std::vector<unsigned char> p(static_cast<size_t>(lato * lato * 4));
    for (int y = 0; y < lato; ++y)
        for (int x = 0; x < lato; ++x) {
            const double dx = (x + 0.5) / lato * 2 - 1, dy = (y + 0.5) / lato * 2 - 1;
            const double d = std::sqrt(dx * dx + dy * dy);
            const double a = std::clamp(1.0 - d, 0.0, 1.0) * (0.7 + 0.3 * r(x / 8.0, y / 8.0));
            unsigned char* q = &p[static_cast<size_t>((y * lato + x) * 4)];
            q[0] = q[1] = q[2] = byte(0.85);
            q[3] = byte(a * a * (3 - 2 * a));
        }
    return p;
}

// A white streak whose alpha rises from the edges of s (across the mark) to the middle, with a grain
// along t; the vertex colour darkens it.
std::vector<unsigned char> striscia(double forza, uint32_t seme)
{
    constexpr int lato = 64;
    const rumore_periodico r(16, seme);
    std::vector<unsigned char> p(static_cast<size_t>(lato * lato * 4));
    for (int y = 0; y < lato; ++y)
        for (int x = 0; x < lato; ++x) {
            const double s = (x + 0.5) / lato;
            const double bordo = std::clamp(std::sin(3.14159265358979 * s) * 1.6, 0.0, 1.0);
            const double a = forza * bordo * (0.75 + 0.25 * r(x / 4.0, y / 4.0));
            unsigned char* q = &p[static_cast<size_t>((y * lato + x) * 4)];
            q[0] = q[1] = q[2] = 255;
            q[3] = byte(a);
        }
    return p;
}

bool genera(const std::string& run)
{
    const std::string cartella = run + "/materiali/";
    std::filesystem::create_directories(cartella);
    return scrivi_file(cartella + "env_giorno.bmp",
                       crea_bmp(256, 256, 24,
                                mappa_ambiente({0.25, 0.45, 0.9}, {0.75, 0.85, 0.95}, {0.35, 0.37, 0.33}))) &&
           scrivi_file(cartella + "env_tramonto.bmp",
                       crea_bmp(256, 256, 24,
                                mappa_ambiente({0.25, 0.25, 0.5}, {0.95, 0.55, 0.3}, {0.2, 0.17, 0.15}))) &&
           scrivi_file(cartella + "env_notte.bmp",
                       crea_bmp(256, 256, 24,
                                mappa_ambiente({0.01, 0.02, 0.06}, {0.05, 0.06, 0.1}, {0.02, 0.02, 0.02}))) &&
           scrivi_file(cartella + "cloud_noise.bmp", crea_bmp(256, 256, 24, nuvole())) &&
           scrivi_file(cartella + "sfondolato.bmp", crea_bmp(128, 128, 24, sfondo())) &&
           scrivi_file(cartella + "fumo.bmp", crea_bmp(64, 64, 32, fumo())) &&
           scrivi_file(cartella + "sgumma1.bmp", crea_bmp(64, 64, 32, striscia(1.0, 71u))) &&
           scrivi_file(cartella + "sgumma2.bmp", crea_bmp(64, 64, 32, striscia(0.8, 89u)));
}

const int registrato = registra_generatore("cielo e segni del circuito", genera);

}  // namespace
