// Value noise over fixed tables, built at compile time from an integer generator so every build and
// machine has the same tables.
#include "KQ_Rumore.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace {
constexpr uint32_t prossimo_casuale(uint32_t& stato)
{
    stato = stato * 1664525u + 1013904223u;
    return stato >> 8;
}

// Each of k / 128 once, shuffled.
constexpr std::array<float, 128> crea_tabella()
{
    std::array<int, 128> k{};
    for (int i = 0; i < 128; ++i)
        k[i] = i;
    uint32_t stato = 0x5EED0001u;
    for (int i = 127; i > 0; --i) {
        int j = static_cast<int>(prossimo_casuale(stato) % static_cast<uint32_t>(i + 1));
        int t = k[i];
        k[i] = k[j];
        k[j] = t;
    }
    std::array<float, 128> t{};
    for (int i = 0; i < 128; ++i)
        t[i] = static_cast<float>(k[i]) / 128.0f;
    return t;
}

// A smooth random profile: random knots every 32 entries in 0.12 .. 1.0, joined by smoothstep curves.
constexpr std::array<float, 1024> crea_profilo(uint32_t seme)
{
    constexpr int passo = 32;
    constexpr int nodi = 1024 / passo;
    std::array<float, nodi> altezza{};
    uint32_t stato = seme;
    for (int i = 0; i < nodi; ++i)
        altezza[i] = 0.12f + 0.88f * static_cast<float>(prossimo_casuale(stato) % 1001u) / 1000.0f;
    std::array<float, 1024> p{};
    for (int i = 0; i < 1024; ++i) {
        int n = i / passo;
        float t = static_cast<float>(i % passo) / passo;
        float s = t * t * (3.0f - 2.0f * t);
        p[i] = altezza[n] + (altezza[(n + 1) % nodi] - altezza[n]) * s;
    }
    return p;
}

constexpr std::array<float, 128> tabella = crea_tabella();
constexpr std::array<float, 1024> profili[2] = {crea_profilo(0xC0FFEE01u), crea_profilo(0xC0FFEE02u)};

// floor(x) as an integer and the fraction; indices are masked, so negative x wraps like positive x.
void dividi(float x, int64_t& intero, float& frazione)
{
    float f = std::floor(x);
    frazione = x - f;
    intero = std::fabs(f) < 9.0e18f ? static_cast<int64_t>(f) : 0;
}
}  // namespace

float rumore_interpolato(float x)
{
    int64_t i;
    float t;
    dividi(x, i, t);
    float a = tabella[static_cast<size_t>(i & 127)];
    float b = tabella[static_cast<size_t>((i + 1) & 127)];
    return (1.0f - t) * a + t * b;
}

float rumore_profilo(int derivata, int tabella_profilo, float x)
{
    const std::array<float, 1024>& p = profili[tabella_profilo & 1];
    int64_t i;
    float t;
    dividi(x, i, t);
    float g = p[static_cast<size_t>(i & 1023)];
    float h = p[static_cast<size_t>((i + 1) & 1023)];
    if (derivata > 0)
        return h - g;
    return (1.0f - t) * g + t * h;
}
