// One rigid-body step with frame-carrying components, and one terrain height query.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "CorpoRigidoDYX.h"
#include "TerrenoDYX.h"

namespace {

// A component on its own frame of the body that pushes a little every step.
class spinta_bench : public componente_dy {
public:
    explicit spinta_bench(cinematica_dy* corpo, float x) : componente_dy("BNCH")
    {
        // The component's frame is a child of the body's frame, shifted by x along the first axis.
        // The constructor gives back its own reference at the end, while the component goes on
        // using the frame through cinematica.
        cinematica_dy* c = new cinematica_dy();
        c->matrice_locale[3][0] = x;
        c->imposta_genitore(corpo);
        imposta_cinematica(c);
        rilascia(c);
    }
    void calcola_forze(terreno_dy*, const ambiente_dy&, float F[3], float T[3]) override
    {
        F[1] += 1e-3f;
        T[0] += 1e-6f;
    }
    void aggiorna(int t) override
    {
        cinematica->aggiorna();
        componente_dy::aggiorna(t);
    }
};

// Runs with 0, 8 and 32 components, so the body's own cost can be told from that of a component:
// the time at 32 less the time at 8, divided by 24.
void BM_PassoCorpoRigido(benchmark::State& stato)
{
    corpo_rigido_dy corpo("BNCH");
    std::vector<componente_dy*> componenti;
    for (int i = 0; i < stato.range(0); i++) {
        componenti.push_back(new spinta_bench(corpo.cinematica, 0.1f * (float)i));
        corpo.aggiungi_componente(componenti.back());
    }
    corpo.momento_angolare[1] = 0.5;
    const ambiente_dy aria = {{0, 0, 0}, 20, 1};
    int tempo = 0;
    for (auto _ : stato) {
        tempo += 2;
        corpo.calcola_forze(nullptr, aria, tempo);
        corpo.integra(tempo);
        // tempo grows by 2, so its low 16 bits are zero once every 32768 steps; the reset keeps
        // the constant pushes from building up over a long run.
        if ((tempo & 0xFFFF) == 0)
            corpo.azzera();
    }
    benchmark::DoNotOptimize(corpo.posizione[1]);
    stato.SetItemsProcessed(stato.iterations());
    for (componente_dy* c : componenti)
        rilascia(c);
}
BENCHMARK(BM_PassoCorpoRigido)->Arg(0)->Arg(8)->Arg(32);

// A 200 m square of 2 x 2 m quads, with bumps, as a circuit's ground is.
class terreno_bench : public terreno_dy {
public:
    terreno_bench() : terreno_dy("BNCH")
    {
        superficie = {};
        superficie_default = &superficie;
        const int n = 100;
        // All 101 x 101 points are stored before a triangle points at one, since a later push_back
        // could move the storage and leave the pointers dangling. Heights run from 0 to 0.04.
        for (int j = 0; j <= n; j++)
            for (int i = 0; i <= n; i++)
                punti.push_back({-100.0f + 2.0f * i, 0.01f * (float)((i * 7 + j * 13) % 5), -100.0f + 2.0f * j});
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++) {
                // Points lie row by row, 101 to a row: quad (0, 0) has a = 0, b = 1, c = 102, d =
                // 101, and is split along the diagonal from a to c.
                const int a = i + (n + 1) * j, b = a + 1, c = a + n + 2, d = a + n + 1;
                for (const std::array<int, 3>& t : {std::array<int, 3>{a, b, c}, std::array<int, 3>{a, c, d}}) {
                    triangolo_terreno_dy r = {};
                    for (int k = 0; k < 3; k++) {
                        r.vertice[k] = punti[t[k]].data();
                        r.normale[k] = su.data();
                    }
                    r.ampiezza_rilievo = 0.005f;
                    r.frequenza_rilievo = 3.0f;
                    r.superficie = &superficie;
                    tri.push_back(r);
                }
            }
        for (auto& t : tri)
            t.calcola_superficie();
        // The address is taken only once tri has stopped growing. costruisci_regioni takes no
        // arguments, so the array and its count must be set first.
        triangoli = tri.data();
        num_triangoli = (int)tri.size();
        costruisci_regioni();
    }
    superficie_dy superficie;
    std::array<float, 3> su = {0, 1, 0};
    std::vector<std::array<float, 3>> punti;
    std::vector<triangolo_terreno_dy> tri;
};

void BM_AltezzaTerreno(benchmark::State& stato)
{
    static terreno_bench terreno;
    const bool con_suggerimento = stato.range(0) != 0;
    triangolo_terreno_dy* suggerimento = nullptr;
    // The queries stay in one triangle: x runs from 10.3 to about 10.4 with z at 20.7, inside the
    // quad whose corner a is (10, 20), on the a, c, d side of its diagonal.
    float p[3] = {10.3f, 1.0f, 20.7f};
    float n[3];
    int i = 0;
    for (auto _ : stato) {
        // A wheel creeping along: the hint stays valid for many queries.
        p[0] = 10.3f + 0.0001f * (float)(i++ & 1023);
        float h = con_suggerimento ? terreno.calcola_altezza(p, n, &suggerimento) : terreno.calcola_altezza(p, n);
        benchmark::DoNotOptimize(h);
    }
    stato.SetItemsProcessed(stato.iterations());
}
BENCHMARK(BM_AltezzaTerreno)->Arg(0)->Arg(1);

}  // namespace
