// The main of every test program: the floating-point mode the program's entry sets, then the tests.
#include <gtest/gtest.h>

#include "KQ_VirgolaMobile.h"

int main(int argc, char** argv)
{
    imposta_virgola_mobile();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
