// The circuit scene's per-frame work without GL: the sky's keyframe blend with its environment map, and
// the tyre-mark walk over every wheel slot. Goals (Release): blend <= 1 ms, marks <= 2 ms.
#include "MiscelaCielo.h"
#include "StrisceCircuito.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void BM_MiscelaCielo(benchmark::State& state)
{
    // The trailing parentheses zero every field that the loop below leaves unset, and the whole
    // fourth element.
    std::unique_ptr<fotogramma_cielo[]> k(new fotogramma_cielo[4]());
    for (int i = 0; i < 3; ++i) {
        k[i].altezza_sole = 0.5f - 0.5f * static_cast<float>(i);
        k[i].livello_mappa = 1.0f + static_cast<float>(i);
        // The factor i + 3 gives each keyframe its own map: byte 100 is 44, 144 and 244 in the
        // three, so blending two of them mixes unequal values.
        for (int b = 0; b < byte_mappa_cielo; ++b)
            k[i].mappa[b] = static_cast<unsigned char>((b * (i + 3)) & 0xFF);
    }
    std::vector<unsigned char> mappa(byte_mappa_cielo);
    float altezza = -0.2f;
    for (auto _ : state) {
        stato_miscela_cielo s;   // always blends
        aggiorna_miscela_cielo(k.get(), 3, s, altezza, 0.9f, mappa.data());
        benchmark::DoNotOptimize(mappa.data());
        // The height falls by 0.01 a frame from -0.2 to just under -0.4, then restarts at -0.1, so
        // it stays between the last two keyframes' heights, 0 and -0.5.
        altezza = altezza < -0.4f ? -0.1f : altezza - 0.01f;
    }
}
BENCHMARK(BM_MiscelaCielo)->Unit(benchmark::kMicrosecond);

struct visibile_sempre {
    int operator()(const float*, float, float, float* lod) const
    {
        *lod = 1.0f;
        return 2;
    }
};

// Receives the strip's vertices in place of GL; adding up their coordinates makes the result
// depend on each vertex, so the compiler cannot drop the walk.
struct somma_vertici {
    float somma = 0.0f;
    void apri() {}
    void chiudi() {}
    void vertice(float a, float, float, float x, float, float z) { somma += a + x + z; }
};

void BM_StrisceGomme(benchmark::State& state)
{
    // One flat array: the points of slot s start at s * punti_segno_circuito, the address the
    // timed loop passes.
    std::vector<segno_pneumatico> punti(static_cast<size_t>(ruote_segni_circuito) * punti_segno_circuito);
    for (int s = 0; s < ruote_segni_circuito; ++s)
        for (int i = 0; i < punti_segno_circuito; ++i) {
            segno_pneumatico& p = punti[static_cast<size_t>(s * punti_segno_circuito + i)];
            p.tempo = i;
            // Points lie 0.5 apart, but each index divisible by 97 is pushed 3 ahead: 96, 97 and
            // 98 fall at 48, 51.5 and 49.
            p.posizione[0] = 0.5f * static_cast<float>(i) + ((i % 97) == 0 ? 3.0f : 0.0f);
            p.posizione[1] = 0.05f;
            p.posizione[2] = static_cast<float>(s);
            p.opacita = 0.3f;
            p.semi_larghezza[0] = 0.1f;
            p.semi_larghezza[1] = 0.0f;
        }
    for (auto _ : state) {
        somma_vertici u;
        for (int s = 0; s < ruote_segni_circuito; ++s)
            striscia_segni(&punti[static_cast<size_t>(s * punti_segno_circuito)], punti_segno_circuito, 500,
                           visibile_sempre{}, u);
        benchmark::DoNotOptimize(u.somma);
    }
}
BENCHMARK(BM_StrisceGomme)->Unit(benchmark::kMicrosecond);

}  // namespace
