#include <cmath>

#include "aiuto_circuito.h"

TEST(CircuitoDemo, Loads)
{
    cartella_temporanea t;
    info_circuito info;
    scrivi_circuito_prova("demo", testo_circuito(parametri_circuito{}, &info));
    circuito_tenuto c(carica_circuito("demo"));
    ASSERT_NE(c.c, nullptr);
    EXPECT_EQ(c->num_segmenti, 400);
    EXPECT_NEAR(c->lunghezza_totale, info.lunghezza, info.lunghezza * 0.001);
    EXPECT_LT(c->settore1, c->settore2);
    EXPECT_GE(c->numero_box(), 13);
}
