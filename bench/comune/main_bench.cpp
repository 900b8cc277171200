// The main of every benchmark program: the floating-point mode the program's entry sets, then the runs.
#include <benchmark/benchmark.h>

#include "KQ_VirgolaMobile.h"

int main(int argc, char** argv)
{
    imposta_virgola_mobile();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
