// The render world: spheres through the visibility test, world draws of many compositions with and
// without vertex buffers, the shadow-map pass, and frames with planar mirrors. GL work runs in a 64 x 64
// viewport and ends with glFinish, so the times are the driver's.
#include "Kr8_CapacitaGL.h"
#include "Kr8_Composizione.h"
#include "Kr8_Geometria.h"
#include "Kr8_Materiale.h"
#include "Kr8_Mondo.h"
#include "Kr8_Primitive.h"
#include "contesto_bench.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int lato_vista = 64;

// The benchmarks' context, drawing into a 64 x 64 viewport.
bool contesto_gl()
{
    static const bool pronto = [] {
        if (!contesto_bench())
            return false;
        glViewport(0, 0, lato_vista, lato_vista);
        glFrontFace(GL_CW);
        return true;
    }();
    return pronto;
}

// A plain material read from text: its flag words, no texture units, generated programs.
materiale3d* materiale(const char* nome, const char* flag, float opacita)
{
    char testo[512];
    std::snprintf(testo, sizeof testo,
                  "VERSIONE: 7.0\nRIFLESSIONE: 0.8 0.3 0.2\nOPACITA: %f\nMETALLICITA: 0 0 0\nSPECULARITA: 0\n"
                  "FATTFRESNEL: 0\nSPECEXP: 32\nEMISSIONE: 0 0 0\nFLAG: %s\nUNITATEXTURE: 0\nNUMSHADER: 2\n"
                  "Kr8S intgr_auto\nKr8S intgr_scheletro\n",
                  opacita, flag);
    std::FILE* f = fmemopen(testo, std::strlen(testo), "r");
    materiale3d* m = materiale3d::leggi(f, nome);
    std::fclose(f);
    return m;
}

// A composition of a grid of about n triangles over a unit square, facing up.
composizione3d* griglia(const char* nome, int triangoli, materiale3d* m)
{
    int lato = static_cast<int>(std::sqrt(triangoli / 2.0));
    if (lato < 1)
        lato = 1;
    composizione3d* c = new composizione3d(nome, 1, 1, 1);
    c->aggiungi_materiale(m);
    geometria3d* g = new geometria3d(nome, (lato + 1) * (lato + 1), 3);
    for (int j = 0; j <= lato; ++j) {
        for (int i = 0; i <= lato; ++i) {
            int k = g->aggiungi_vertice();
            float* p = g->posizione(k);
            p[0] = static_cast<float>(i) / lato - 0.5f;
            p[2] = static_cast<float>(j) / lato - 0.5f;
            g->valore(k, 1)[1] = 1.0f;
        }
    }
    g->calcola_raggio();
    g->carica_vbo();
    c->aggiungi_geometria(g);
    rilascia(g);
    primitiva3d* p = crea_primitiva("TRI", 6 * lato * lato);
    int n = 0;
    for (int j = 0; j < lato; ++j) {
        for (int i = 0; i < lato; ++i) {
            int a = j * (lato + 1) + i, b = a + 1, d = a + lato + 1, e = d + 1;
            for (int v : {a, b, e, a, e, d}) {
                p->imposta_indice_vertice(v, n);
                p->imposta_indice_normale(v, n);
                p->imposta_indice_texture(v, n);
                ++n;
            }
        }
    }
    c->aggiungi_primitiva(p, 0);
    rilascia(p);
    c->collega_primitive();
    c->seleziona_geometria(0);
    return c;
}

class entita_bench : public entita3d {
public:
    entita_bench(composizione3d* c, float x, float y, float z) : entita3d("bench"), modello(c), x(x), y(y), z(z)
    {
        oggetto::trattieni(c);
    }
    ~entita_bench() override { rilascia(modello); }
    void disegna(mondo3d* mondo, maschera_passate maschera, int) override
    {
        if ((maschera & PASSATA_RIFLESSO) && maschera != PASSATA_RIFLESSO && mondo->entita_riflettente == this)
            return;
        mondo->salva_matrice();
        mondo->trasla(x, y, z);
        const float* m = mondo->ottieni_matrice(GL_MODELVIEW);
        float lod = 0.0f;
        // Every face is drawn (a negative distance), so the triangle counts are what the driver gets.
        if (maschera == PASSATA_OMBRE || mondo->calcola_visibilita(&lod, m[12], m[13], m[14], modello->raggio, 0))
            modello->disegna(mondo, maschera, -1.0f);
        mondo->ripristina_matrice();
    }
    composizione3d* modello;
    float x, y, z;
};

void camera(mondo3d& m)
{
    m.imposta_modo_matrice(GL_PROJECTION);
    m.carica_identita();
    m.moltiplica_frustum(-0.5f, 0.5f, -0.5f, 0.5f, 0.5f, 200.0f);
    m.imposta_modo_matrice(GL_MODELVIEW);
    m.carica_identita();
    m.ruota(0.5f, 1, 0, 0);
    m.trasla(0, -6, -10);
}

// n copies of the composition on a grid in front of the camera.
void popola(mondo3d& m, composizione3d* c, int n)
{
    int lato = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int i = 0; i < n; ++i) {
        auto* e = new entita_bench(c, (i % lato) * 1.2f - lato * 0.6f, 0, -(i / lato) * 1.2f);
        m.aggiungi_entita(e);
        rilascia(e);
    }
}

void fotogramma(mondo3d& m)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    camera(m);
    m.disegna();
    glFinish();
}

}  // namespace

void BM_VisibilitaSfere(benchmark::State& stato)
{
    mondo3d m;
    costruisci_frustum(m.pila[0][0], -1, 1, -0.75f, 0.75f, 1, 1000);
    m.calcola_piani_frustum();
    std::vector<float> sfere;
    unsigned seme = 12345;
    for (int i = 0; i < 1024; ++i) {
        for (int k = 0; k < 3; ++k) {
            seme = seme * 1103515245u + 12345u;
            sfere.push_back((static_cast<float>(seme >> 8) / 16777216.0f - 0.5f) * (k == 2 ? 400.0f : 200.0f));
        }
        sfere.push_back(1.0f + (i % 7));
    }
    int visibili = 0;
    for (auto _ : stato) {
        for (size_t i = 0; i < sfere.size(); i += 4) {
            float lod;
            visibili += m.calcola_visibilita(&lod, sfere[i], sfere[i + 1], sfere[i + 2], sfere[i + 3], 0.5f);
        }
    }
    benchmark::DoNotOptimize(visibili);
    stato.SetItemsProcessed(stato.iterations() * 1024);
}
BENCHMARK(BM_VisibilitaSfere);

// Arguments: compositions, triangles each, vertex buffers on (1) or off (0).
void BM_DisegnoMondo(benchmark::State& stato)
{
    if (!contesto_gl()) {
        stato.SkipWithError("no GL context");
        return;
    }
    imposta_uso_vbo(stato.range(2) != 0);
    materiale3d* mat = materiale("bench_opaco", "OMBREGGIANTE", 1.0f);
    const std::string nome = "bench_griglia_" + std::to_string(stato.range(1)) + "_" + std::to_string(stato.range(2));
    composizione3d* c = griglia(nome.c_str(), static_cast<int>(stato.range(1)), mat);
    {
        mondo3d m;
        popola(m, c, static_cast<int>(stato.range(0)));
        fotogramma(m);   // programs compile on first use
        for (auto _ : stato)
            fotogramma(m);
    }
    stato.counters["fps"] = benchmark::Counter(static_cast<double>(stato.iterations()), benchmark::Counter::kIsRate);
    rilascia(c);
    rilascia(mat);
    imposta_uso_vbo(true);
}
BENCHMARK(BM_DisegnoMondo)
    ->ArgsProduct({{10, 100, 500}, {1000, 20000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PassataOmbre(benchmark::State& stato)
{
    if (!contesto_gl()) {
        stato.SkipWithError("no GL context");
        return;
    }
    imposta_uso_vbo(true);
    materiale3d* mat = materiale("bench_ombra", "OMBREGGIANTE", 1.0f);
    composizione3d* c = griglia("bench_ombra", 1000, mat);
    {
        mondo3d m;
        popola(m, c, 100);
        auto* sole = new luce3d("sole", GL_LIGHT0);
        sole->posizione[0] = -1;
        sole->posizione[1] = 1.2f;
        sole->posizione[3] = 0;
        m.aggiungi_luce(sole);
        rilascia(sole);
        m.imposta_intervallo_ombre(0.5f, 40.0f);
        camera(m);
        m.disegna_mappa_ombre(0);   // programs compile on first use
        for (auto _ : stato) {
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            camera(m);
            m.disegna_mappa_ombre(0);
            m.prepara_proiezione_ombre(0);
            glFinish();
        }
    }
    rilascia(c);
    rilascia(mat);
}
BENCHMARK(BM_PassataOmbre)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: mirror primitives (each its own floor piece); the scene is 20 compositions of 1000 triangles.
void BM_Specchi(benchmark::State& stato)
{
    if (!contesto_gl()) {
        stato.SkipWithError("no GL context");
        return;
    }
    imposta_uso_vbo(true);
    materiale3d* opaco = materiale("bench_scena", "OMBREGGIANTE", 1.0f);
    materiale3d* specchio = materiale("bench_specchio", "RIFLETTENTE TRASPARENTE ALFAOPACITA", 0.5f);
    composizione3d* scena = griglia("bench_scena", 1000, opaco);
    composizione3d* pavimento = griglia("bench_specchio", 2, specchio);
    {
        mondo3d m;
        m.imposta_passate(PASSATA_RIFLESSO | PASSATA_TRASPARENTE);
        for (int i = 0; i < 20; ++i) {
            auto* e = new entita_bench(scena, (i % 5) * 1.2f - 3.0f, 1.0f + (i / 5) * 0.3f, -2.0f - (i / 5));
            m.aggiungi_entita(e);
            rilascia(e);
        }
        for (int i = 0; i < stato.range(0); ++i) {
            auto* e = new entita_bench(pavimento, i * 1.1f - 2.0f, 0, 0);
            m.aggiungi_entita(e);
            rilascia(e);
        }
        fotogramma(m);   // programs compile on first use
        for (auto _ : stato)
            fotogramma(m);
    }
    stato.counters["fps"] = benchmark::Counter(static_cast<double>(stato.iterations()), benchmark::Counter::kIsRate);
    rilascia(pavimento);
    rilascia(scena);
    rilascia(specchio);
    rilascia(opaco);
}
BENCHMARK(BM_Specchi)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
