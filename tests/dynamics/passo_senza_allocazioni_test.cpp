// The 2 ms step allocates nothing: the demo car driven through launch, shifts, curves, ABS braking and
// traction control, with every allocation on the test thread counted.
#include <gtest/gtest.h>

#include "QUV3base.h"
#include "conta_allocazioni.h"
#include "veicolo_prova.h"

TEST(ContaAllocazioni, CountsEveryFormOfNew)
{
    conta_allocazioni conta;
    delete new int(1);
    delete[] new char[3];
    struct alignas(64) largo {
        char c[64];
    };
    delete new largo;
    EXPECT_EQ(conta.numero(), 3);
}

TEST(PassoVeicolo, FiveThousandStepsOfTheDemoCarAllocateNothing)
{
    cartella_temporanea cartella;
    prepara_veicolo_demo();
    const int32_t simulazione_prima = flag_simulazione;
    flag_simulazione = SIMULAZIONE_DANNI;
    veicolo_dy* veicolo = new veicolo_dy("gt86", "veicoli/%s/modelli/");
    {
        guida_prova g(veicolo);
        g.parti();
        g.passo();  // the first step may warm what it touches
        conta_allocazioni conta;
        g.comando(CANALE_FRENO_MANO, 1);
        g.passi(1000);
        g.comando(CANALE_FRENO_MANO, 0);
        veicolo->cambio(0)->imposta_modo(CAMBIO_AUTOMATICO);
        g.marcia(1);
        g.comando(CANALE_ACCELERATORE, 1);
        g.passi(4000);
        veicolo->sterzo(0)->imposta_sterzo_relativo(0.2f);
        g.passi(1000);
        g.comando(CANALE_ACCELERATORE, 0);
        g.comando(CANALE_FRENO, 1);
        g.passi(2000);
        g.comando(CANALE_FRENO, 0);
        g.comando(CANALE_ACCELERATORE, 1);
        veicolo->sterzo(0)->imposta_sterzo_relativo(-0.3f);
        g.passi(2000);
        EXPECT_EQ(g.tempo, 2 + 10000);  // the first step and 5000 counted ones
        EXPECT_EQ(conta.numero(), 0);
        EXPECT_TRUE(g.sempre_finito);
    }
    rilascia(veicolo);
    flag_simulazione = simulazione_prima;
}
