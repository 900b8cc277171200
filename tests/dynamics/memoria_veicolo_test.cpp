// Heap per car: what a car of the demo model costs the first time and what a second one adds while
// the first is alive, with the tables read from files (tyre compounds, suspension curves, steering
// wheel tables, engine-map defaults) shared between them.
#include <gtest/gtest.h>

#include "conta_allocazioni.h"
#include "veicolo_prova.h"

namespace {

struct due_veicoli {
    cartella_temporanea cartella;
    veicolo_dy* primo = nullptr;
    veicolo_dy* secondo = nullptr;
    int64_t byte_primo = 0, byte_secondo = 0;

    due_veicoli()
    {
        prepara_veicolo_demo();
        // One car built and released first, so that the process's one-off allocations do not count.
        rilascia(new veicolo_dy("gt86", "veicoli/%s/modelli/"));
        byte_primo = costruisci(primo);
        byte_secondo = costruisci(secondo);
        std::printf("heap per car: first %lld bytes, second %lld bytes\n", static_cast<long long>(byte_primo),
                    static_cast<long long>(byte_secondo));
    }
    ~due_veicoli()
    {
        rilascia(secondo);
        rilascia(primo);
    }
    // Bytes still held on this thread after building one demo car.
    static int64_t costruisci(veicolo_dy*& v)
    {
        const int64_t prima = conta_allocazioni::byte_vivi();
        v = new veicolo_dy("gt86", "veicoli/%s/modelli/");
        return conta_allocazioni::byte_vivi() - prima;
    }
};

ruota_ttm_dy* gomma(veicolo_dy* v, int i) { return static_cast<ruota_ttm_dy*>(v->ruota(i)); }

}  // namespace

TEST(MemoriaVeicolo, AFirstDemoCarTakesAtMost64KBAndASecondSharesItsTyreTables)
{
    int64_t inizio = 0, fine = 0;
    {
        due_veicoli d;
        EXPECT_LE(d.byte_primo, 64000);
        // A second car adds no compound tables (two of 7.3 KB for the first) and no curves.
        EXPECT_LE(d.byte_secondo, 40000);
        EXPECT_GE(d.byte_primo - d.byte_secondo, 2 * static_cast<int64_t>(sizeof(tabella_mescole_dy)));

        // The two front tyres share one compound table, the rear ones another, and so do the second car's.
        EXPECT_EQ(gomma(d.primo, 0)->mescole, gomma(d.primo, 1)->mescole);
        EXPECT_EQ(gomma(d.primo, 0)->mescole, gomma(d.secondo, 0)->mescole);
        EXPECT_NE(gomma(d.primo, 0)->mescole, gomma(d.primo, 2)->mescole);
        EXPECT_EQ(gomma(d.primo, 2)->mescole, gomma(d.secondo, 3)->mescole);
        // Each corner's suspension curves are the second car's too; the two sides are two files.
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(d.primo->sospensione(i)->cinematica_sosp.curve,
                      d.secondo->sospensione(i)->cinematica_sosp.curve);
        EXPECT_NE(d.primo->sospensione(0)->cinematica_sosp.curve, d.primo->sospensione(1)->cinematica_sosp.curve);
        // The steering box's wheel table and the engine map's defaults are the second car's too.
        EXPECT_EQ(d.primo->sterzi.voci[0]->tabella_ruote, d.secondo->sterzi.voci[0]->tabella_ruote);
        EXPECT_EQ(d.primo->mappature.voci[0]->predefiniti, d.secondo->mappature.voci[0]->predefiniti);
        inizio = conta_allocazioni::byte_vivi() - d.byte_primo - d.byte_secondo;
    }
    // Releasing both gives every byte back, the shared tables too.
    fine = conta_allocazioni::byte_vivi();
    EXPECT_LE(fine, inizio);
}

// The goal for a second car of a model: what it holds of its own is its state, its setup and the
// numbers of the component files that every component keeps in its lines.
TEST(MemoriaVeicolo, ASecondDemoCarTakesAtMost32KB)
{
    due_veicoli d;
    EXPECT_LE(d.byte_secondo, 32000);
}
