#include <gtest/gtest.h>

#include <cfloat>

// The foundation library switches flush-to-zero and denormals-are-zero on before main runs.
TEST(VirgolaMobile, SubnormalResultsAreFlushedToZero)
{
    volatile float minimo = FLT_MIN;
    volatile float meta = 0.5f;
    float prodotto = minimo * meta;
    EXPECT_EQ(prodotto, 0.0f);
    volatile double minimo_d = DBL_MIN;
    double prodotto_d = minimo_d * 0.25;
    EXPECT_EQ(prodotto_d, 0.0);
}
