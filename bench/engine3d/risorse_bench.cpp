// Engine resources: material pass begin and end, shader text generation, reading a large mesh file.
#include "Kr8_Cache.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_Materiale.h"
#include "Kr8_MeshPoligoni.h"
#include "Kr8_Shader.h"
#include "Kr8_Texture2d.h"
#include "contesto_bench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A current-layout material with n colour units on one shared texture, read from text.
materiale3d* materiale_con_unita(int n)
{
    std::string testo =
        "VERSIONE: 7.0\nRIFLESSIONE: 1 1 1\nOPACITA: 1\nMETALLICITA: 0 0 0\nSPECULARITA: 0\nFATTFRESNEL: 0\n"
        "SPECEXP: 32\nEMISSIONE: 0 0 0\nFLAG: OMBREGGIANTE\nUNITATEXTURE: " +
        std::to_string(n) + "\nNUMSHADER: 2\n";
    // The header has already announced n units, so exactly n two-line blocks must follow.
    for (int i = 0; i < n; ++i)
        testo += "Kr8T_2D bench\n\tFLAG: COORDTEX_STANDARD RGB_COLORE\n";
    testo += "Kr8S intgr_bench\nKr8S intgr_bench\n";
    // The stream reads straight from testo's buffer, so testo must stay alive and unchanged until
    // fclose.
    std::FILE* f = fmemopen(const_cast<char*>(testo.data()), testo.size(), "r");
    // The count is part of the name: 4 units give "bench_4", so the runs' materials have different
    // names.
    materiale3d* m = materiale3d::leggi(f, ("bench_" + std::to_string(n)).c_str());
    std::fclose(f);
    return m;
}

// Times a begin and end pair with no draw between them and no glFinish, so the figure is the cost
// of issuing the calls.
void BM_PassataMateriale(benchmark::State& stato)
{
    if (!contesto_bench()) {
        stato.SkipWithError("no GL context");
        return;
    }
    // The texture the units load: registered once, shared by every unit.
    texture2d* t = texture2d::trova_o_crea("bench", 4, 4, 3);
    t->invia_pixel();
    materiale3d* m = materiale_con_unita(static_cast<int>(stato.range(0)));
    for (auto _ : stato) {
        m->inizia_passata();
        m->termina_passata();
    }
    rilascia(m);
    rilascia(t);
}
BENCHMARK(BM_PassataMateriale)->Arg(1)->Arg(4)->Arg(8);

void BM_TestoShaderIntegrato(benchmark::State& stato)
{
    const std::vector<std::vector<uint32_t>> tabella = {
        {0x101}, {0x101, 0x401}, {0x20001, 0x101, 0x101, 0x101}, {0x100001, 0x101}, {0x101, 0x20, 0x200010},
        {0x20001, 0x101, 0x101, 0x401, 0x2101, 0x1101, 0x20, 0x200010}};
    std::string v, f;
    for (auto _ : stato) {
        for (const auto& u : tabella) {
            genera_testo_integrato(0x1003000, static_cast<int>(u.size()), u.data(), v, f);
            benchmark::DoNotOptimize(f.data());
        }
    }
    // One iteration generates text for six unit lists, of 1 to 8 units, so the rate is per list,
    // not per iteration.
    stato.SetItemsProcessed(stato.iterations() * static_cast<int64_t>(tabella.size()));
}
BENCHMARK(BM_TestoShaderIntegrato);

// Builds a mesh and writes it to memory once, outside the timing; the loop then parses that text,
// and each pass also pays for opening the stream and releasing the mesh.
void BM_LetturaMesh(benchmark::State& stato)
{
    const int vertici = 50000;
    mesh_poligoni3d m("bench_mesh", vertici, 8, vertici / 2, 3, MESH_INDICIZZATA);
    for (int i = 0; i < vertici; ++i) {
        float* p = m.aggiungi_vertice();
        for (int k = 0; k < 8; ++k)
            p[k] = static_cast<float>((i * 7 + k) % 1000) * 0.01f;
    }
    // The modulo keeps indices below the vertex count: polygon 16666 gets 49998, 49999 and 0.
    for (int i = 0; i < vertici / 2; ++i) {
        uint32_t* q = m.aggiungi_poligono();
        for (int k = 0; k < 3; ++k)
            q[k] = static_cast<uint32_t>((i * 3 + k) % vertici);
    }
    char* testo = nullptr;
    size_t lunghezza = 0;
    // testo and lunghezza are only dependable after fclose, which flushes the stream; the buffer
    // is then the caller's to free.
    std::FILE* scritto = open_memstream(&testo, &lunghezza);
    m.scrivi_corpo(scritto);
    std::fclose(scritto);
    for (auto _ : stato) {
        std::FILE* f = fmemopen(testo, lunghezza, "r");
        mesh_poligoni3d* letta = mesh_poligoni3d::leggi(f, "bench_letta");
        std::fclose(f);
        benchmark::DoNotOptimize(letta->vertici.voci);
        rilascia(letta);
    }
    // Every iteration reads the whole text, so the throughput is in bytes of mesh text.
    stato.SetBytesProcessed(stato.iterations() * static_cast<int64_t>(lunghezza));
    std::free(testo);
}
BENCHMARK(BM_LetturaMesh)->Unit(benchmark::kMillisecond);

}  // namespace
