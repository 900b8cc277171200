/*
 * Checks that the floating-point mode turns subnormal results into zero and that
 * imposta_virgola_mobile switches it on.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "KQ_VirgolaMobile.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace {
bool prodotti_azzerati()
{
    // volatile makes the products run under the current mode instead of being folded at compile
    // time; both exact results are subnormal.
    volatile float minimo = FLT_MIN;
    volatile float meta = 0.5f;
    volatile double minimo_d = DBL_MIN;
    volatile double quarto = 0.25;
    return minimo * meta == 0.0f && minimo_d * quarto == 0.0;
}
}  // namespace

// The test main sets the mode, as the program's entry does.
TEST(VirgolaMobile, SubnormalResultsAreFlushedToZero)
{
    EXPECT_TRUE(virgola_mobile_impostata());
    EXPECT_TRUE(prodotti_azzerati());
}

#if defined(__x86_64__) || defined(__i386__)
TEST(VirgolaMobile, TheCallSwitchesAClearedModeOn)
{
    const unsigned int modo = _mm_getcsr();
    // Clears flush-to-zero (0x8000) and denormals-are-zero (0x40), keeping the other bits.
    _mm_setcsr(modo & ~0x8040u);
    EXPECT_FALSE(virgola_mobile_impostata());
    EXPECT_FALSE(prodotti_azzerati());  // subnormal results without it
    imposta_virgola_mobile();
    EXPECT_TRUE(virgola_mobile_impostata());
    EXPECT_TRUE(prodotti_azzerati());
    // EXPECT goes on after a failure, so the saved mode is still restored for later tests.
    _mm_setcsr(modo);
}
#endif
