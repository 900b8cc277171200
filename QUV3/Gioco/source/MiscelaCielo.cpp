/*
 * Blends two sky keyframes by sun height into one set of colours, values and map bytes, and
 * derives light colours from a keyframe. aggiorna_miscela_cielo leads: it returns early while
 * height and light have hardly moved, otherwise picks a pair with its weights and blends into
 * k[n], so the array needs n + 1 entries.
 */
#include "MiscelaCielo.h"

#include <cmath>

bool da_rimiscelare(const stato_miscela_cielo& s, float altezza, float luce)
{
    // The light tolerance is relative: at 2 a change below 0.2 is ignored, while at 0 the test
    // can't hold and the sky is blended again. The negated form also answers true for NaN.
    return !(std::fabs(altezza - s.altezza) < 0.05f && std::fabs(luce - s.luce) < 0.1f * luce);
}

coppia_cielo scegli_coppia_cielo(const fotogramma_cielo* k, int n, float altezza)
{
    // Weight 0 cancels the second keyframe, but callers still index k[1].
    if (n <= 1)
        return {0, 1, 1.0f, 0.0f};
    int inferiore = n - 2;
    for (int i = 0; i <= n - 3; ++i) {
        if (k[i].altezza_sole <= altezza) {
            inferiore = i;
            break;
        }
    }
    const int superiore = inferiore + 1;
    const float delta = k[superiore].altezza_sole - k[inferiore].altezza_sole;
    // Two keyframes at one height would divide by zero: the lower one holds.
    if (delta == 0.0f)
        return {inferiore, superiore, 1.0f, 0.0f};
    // An r of 0.25 gives weights 0.75 and 0.25; outside 0 to 1 a single keyframe takes the whole
    // weight.
    const float r = (altezza - k[inferiore].altezza_sole) / delta;
    if (r < 0.0f)
        return {inferiore, superiore, 1.0f, 0.0f};
    if (r > 1.0f)
        return {inferiore, superiore, 0.0f, 1.0f};
    return {inferiore, superiore, 1.0f - r, r};
}

// Fills only colori and valori; the height, level and map of out stay as they were.
void miscela_valori_cielo(const fotogramma_cielo& inf, const fotogramma_cielo& sup, const coppia_cielo& c,
                          fotogramma_cielo& out)
{
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 4; ++j)
            out.colori[i][j] = c.peso_inferiore * inf.colori[i][j] + c.peso_superiore * sup.colori[i][j];
    for (int i = 0; i < 8; ++i)
        out.valori[i] = c.peso_inferiore * inf.valori[i] + c.peso_superiore * sup.valori[i];
}

namespace {

float livello_valido(float l)
{
    return l == 0.0f ? 1.0f : l;
}

}  // namespace

void miscela_mappa_cielo(const fotogramma_cielo& inf, const fotogramma_cielo& sup, const coppia_cielo& c,
                         float luce, unsigned char* out)
{
    const float a = c.peso_inferiore * luce / livello_valido(inf.livello_mappa);
    const float b = c.peso_superiore * luce / livello_valido(sup.livello_mappa);
    for (int i = 0; i < byte_mappa_cielo; ++i) {
        const float l = inf.mappa[i];
        const float u = sup.mappa[i];
        // Mixes squares, not bytes: 100 and 200 with a and b at 0.5 give sqrt(25000), stored as
        // 158, where a plain mean gives 150.
        const float v = std::sqrt(a * l * l + b * u * u);
        // A negative light value or level gives no light rather than NaN.
        out[i] = v > 255.0f ? 255 : (v > 0.0f ? static_cast<unsigned char>(v) : 0);
    }
}

bool aggiorna_miscela_cielo(fotogramma_cielo* k, int n, stato_miscela_cielo& s, float altezza, float luce,
                            unsigned char* mappa, coppia_cielo* usata)
{
    if (!da_rimiscelare(s, altezza, luce))
        return false;
    // Remembers the inputs of the last blend, not of the last call, so slow drift adds up: steps
    // of 0.02 in height trigger a blend at the third.
    s.altezza = altezza;
    s.luce = luce;
    const coppia_cielo c = scegli_coppia_cielo(k, n, altezza);
    if (usata)
        *usata = c;
    miscela_valori_cielo(k[c.inferiore], k[c.superiore], c, k[n]);
    if (mappa)
        miscela_mappa_cielo(k[c.inferiore], k[c.superiore], c, luce, mappa);
    return true;
}

namespace {

float radice_positiva(float v)
{
    return v > 0.0f ? std::sqrt(v) : 0.0f;
}

}  // namespace

// With x at 0.5 and a t1 of 1, sole_ambiente is (1 - 0.5) / 0.5 = 1.
void calcola_luci_cielo(const fotogramma_cielo& b, float x, luci_cielo& out)
{
    const float* t0 = b.colori[0];
    const float* t1 = b.colori[1];
    const float* t2 = b.colori[2];
    const float* t3 = b.colori[3];
    const float* t6 = b.colori[6];
    for (int i = 0; i < 3; ++i) {
        out.cielo_ambiente[i] = t1[i];
        // Ambient plus diffuse gives back t2; the difference is negative where t1 is larger.
        out.cielo_diffusa[i] = t2[i] - t1[i];
        out.cielo_speculare[i] = t3[i];
        // (sqrt(2 x t1) - x t1) / x has no value at x = 0: no sun ambient then.
        out.sole_ambiente[i] = x > 0.0f ? (radice_positiva(2.0f * x * t1[i]) - x * t1[i]) / x : 0.0f;
        out.sole_diffusa[i] = t0[i];
        out.sole_speculare[i] = t0[i];
        out.nebbia[i] = radice_positiva(x * t6[i]);
    }
    out.cielo_ambiente[3] = out.cielo_diffusa[3] = out.cielo_speculare[3] = 1.0f;
    out.sole_ambiente[3] = out.sole_diffusa[3] = out.sole_speculare[3] = 1.0f;
    out.nebbia[3] = 1.0f;
    out.densita_nebbia = b.valori[5];
}
