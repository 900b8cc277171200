/*
 * Checks a stopwatch, the text layout of race times and a periodic noise function. The stopwatch
 * runs on a clock moved by hand: orologio_a_mano installs orologio_prova for its scope, and a test
 * lets time pass by changing adesso. The noise tests read whole coordinates to recover table
 * entries, then compare fractional and negative coordinates with them.
 */
#include <gtest/gtest.h>

#include "KQ_Rumore.h"
#include "KQ_Tempo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {
int32_t adesso = 0;
int32_t orologio_prova()
{
    return adesso;
}
// Tied to a scope so that the clock is handed back even when a test returns early.
struct orologio_a_mano {
    orologio_a_mano() { imposta_orologio_ms(orologio_prova); }
    ~orologio_a_mano() { imposta_orologio_ms(nullptr); }
};
}  // namespace

TEST(Cronometro, StartsFromAnOffsetStopsAndResumes)
{
    orologio_a_mano o;
    adesso = 50000;
    crono_timer c;
    EXPECT_EQ(c.tempo(), 0);
    c.avvia(2000);
    EXPECT_EQ(c.tempo(), 2000);
    adesso += 1000;
    EXPECT_EQ(c.tempo(), 3000);
    c.ferma();
    adesso += 5000;
    // A second ferma must not take in the 5000 ms spent stopped.
    c.ferma();
    EXPECT_EQ(c.tempo(), 3000);
    c.riprendi();
    adesso += 250;
    // A second riprendi must not restart the span and lose the 250 ms just run: 3000 + 250 = 3250.
    c.riprendi();
    EXPECT_EQ(c.tempo(), 3250);
}

TEST(TestiTempo, RaceTimesAreRightAlignedAndTruncated)
{
    struct caso {
        int32_t ms;
        int segno, ore, minuti, decimali;
        const char* testo;
    };
    // In 5123 the unused minute places and their colon turn blank. Decimals are cut, not rounded:
    // 83456 with two gives .45. Without the sign flag a negative time shows its magnitude alone.
    // INT32_MIN, whose magnitude does not fit an int32_t, is 596 h 31 min 23.648 s and shows 96.
    const caso casi[] = {
        {83456, 0, 0, 2, 3, " 1:23.456"},
        {5123, 0, 0, 2, 3, "    5.123"},
        {600000, 0, 0, 2, 3, "10:00.000"},
        {83456, 0, 0, 2, 2, " 1:23.45"},
        {3723456, 0, 2, 2, 3, " 1:02:03.456"},
        {-1234, 1, 0, 2, 3, "    -1.234"},
        {0, 1, 0, 2, 3, "    +0.000"},
        {9999, 0, 0, 2, 1, "    9.9"},
        {65000, 0, 0, 2, 0, " 1:05"},
        {754321, 1, 0, 1, 3, "+2:34.321"},
        {12345, 1, 0, 0, 3, "+12.345"},
        {-83456, 0, 0, 2, 3, " 1:23.456"},
        {INT32_MIN, 1, 2, 2, 3, "-96:31:23.648"},  // hours keep two digits
        // More than two minute digits without hours is laid out as two.
        {83456, 0, 0, 3, 3, " 1:23.456"},
        {4023456, 1, 0, 7, 2, "+07:03.45"},  // 67 minutes: modulo 60, tens kept
    };
    for (const caso& k : casi) {
        char b[dimensione_testo_tempo];
        EXPECT_EQ(std::string(formatta_tempo(b, k.ms, k.segno, k.ore, k.minuti, k.decimali)), k.testo) << k.ms;
    }
}

TEST(TestiTempo, ShortTimesAreSignedWithOneMinuteDigit)
{
    // Nothing is padded here; 600000 is ten minutes, and the single minute digit drops the tens.
    const std::pair<int32_t, const char*> casi[] = {
        {83456, "+1:23.456"}, {-1234, "-1.234"}, {12345, "+12.345"}, {600000, "+0:00.000"}, {0, "+0.000"}};
    for (auto [ms, testo] : casi) {
        char b[dimensione_testo_tempo];
        EXPECT_STREQ(formatta_tempo_breve(ms, b), testo);
    }
    char n[8];
    scrivi_numero_allineato(0, 4, n);
    EXPECT_STREQ(n, "   0");
    scrivi_numero_allineato(1234, 6, n);
    EXPECT_STREQ(n, "  1234");
}

TEST(Rumore, InterpolatesAShuffledTableOfEachKOver128)
{
    std::vector<float> valori;
    for (int i = 0; i < 128; ++i)
        valori.push_back(rumore_interpolato(static_cast<float>(i)));
    std::vector<float> ordinati = valori;
    std::sort(ordinati.begin(), ordinati.end());
    // After sorting, entry k must be k/128, so each value occurs exactly once in the table.
    for (int k = 0; k < 128; ++k)
        EXPECT_EQ(ordinati[k], k / 128.0f);
    EXPECT_NE(valori, ordinati);
    EXPECT_FLOAT_EQ(rumore_interpolato(127.5f), 0.5f * (valori[127] + valori[0]));
    EXPECT_FLOAT_EQ(rumore_interpolato(128.0f + 3.25f), rumore_interpolato(3.25f));
    EXPECT_FLOAT_EQ(rumore_interpolato(-1.0f), valori[127]);
    // -125.75 lies between entries 2 and 3 of the repeated table, so the index must round down;
    // cutting toward zero would start from 3.
    EXPECT_FLOAT_EQ(rumore_interpolato(-125.75f), rumore_interpolato(2.25f));
}

TEST(Rumore, ExtremeCoordinatesAndTablesStayInsideTheTables)
{
    const float infinito = std::numeric_limits<float>::infinity();
    // Converting a float beyond the integer type's range is undefined: 2.2e9 exceeds 32 bits,
    // 9.5e18 even 64. Infinities may give a result that is not finite, hence the conditional range
    // checks.
    for (float x : {1e30f, -1e30f, 9.5e18f, -9.5e18f, -3.0e9f, 2.2e9f, -0.0f, infinito, -infinito}) {
        SCOPED_TRACE(x);
        const float r = rumore_interpolato(x);
        if (std::isfinite(r)) {
            EXPECT_GE(r, 0.0f);
            EXPECT_LE(r, 127.0f / 128.0f);
        }
        for (int tabella : {0, 1, -1, 7, INT32_MIN}) {
            const float g = rumore_profilo(0, tabella, x);
            if (std::isfinite(g)) {
                EXPECT_GE(g, 0.12f);
                EXPECT_LE(g, 1.0f);
            }
            rumore_profilo(1, tabella, x);
        }
    }
    // Far out, whole coordinates still walk the table as they do near zero.
    EXPECT_EQ(rumore_interpolato(-3.0e9f), rumore_interpolato(static_cast<float>((-3000000000LL % 128 + 128) % 128)));
    // For NaN the calls need only return; their values go unchecked.
    rumore_interpolato(std::numeric_limits<float>::quiet_NaN());
    rumore_profilo(0, 0, std::numeric_limits<float>::quiet_NaN());
}

TEST(Rumore, ProfilesAreSmoothWithinTheirRangeAndGiveDifferences)
{
    for (int tabella : {0, 1}) {
        float minimo = 2, massimo = -2, salto = 0;
        for (int i = 0; i < 1024; ++i) {
            float g = rumore_profilo(0, tabella, static_cast<float>(i));
            minimo = std::min(minimo, g);
            massimo = std::max(massimo, g);
            salto = std::max(salto, std::fabs(rumore_profilo(1, tabella, static_cast<float>(i))));
            // Mode 1 gives the step between the whole coordinates around x, so the extra 0.3 does
            // not change it.
            EXPECT_FLOAT_EQ(rumore_profilo(1, tabella, i + 0.3f),
                            rumore_profilo(0, tabella, i + 1.0f) - rumore_profilo(0, tabella, static_cast<float>(i)));
        }
        EXPECT_GE(minimo, 0.12f);
        EXPECT_LE(massimo, 1.0f);
        EXPECT_GT(massimo - minimo, 0.3f);
        EXPECT_LT(salto, 0.05f);
        // The profile repeats after 1024 entries: -0.5 falls midway between entries 1023 and 0.
        EXPECT_FLOAT_EQ(rumore_profilo(0, tabella, -0.5f),
                        0.5f * (rumore_profilo(0, tabella, 1023.0f) + rumore_profilo(0, tabella, 0.0f)));
    }
    EXPECT_NE(rumore_profilo(0, 0, 10.0f), rumore_profilo(0, 1, 10.0f));
}
