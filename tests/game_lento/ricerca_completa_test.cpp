// The racing-line search of the demo circuit with the shipped parameters, to its end.
#include "game/banco_ricerca.h"

#include <cstdio>

// With the shipped parameters the search takes some 41 million steps (some 200000 driver steps).
TEST_F(RicercaTraiettoria, TheDemoCircuitSearchCompletesWithTheShippedParameters)
{
    prepara();
    info_circuito_ia* ia = new info_circuito_ia(v, c);
    ASSERT_EQ(ia->livello, 4);
    const int forza = ia->forza;
    const int64_t passi = completa(ia, c, 2000000000);
    const double secondi = static_cast<double>(passi) / forza * 0.002;
    std::printf("search of the demo circuit: %lld steps, %.1f s of simulated time at %d steps per 2 ms\n",
                static_cast<long long>(passi), secondi, forza);
    RecordProperty("passi_ricerca", std::to_string(passi));
    verifica_linea_completa(ia);
    rilascia(ia);
}

