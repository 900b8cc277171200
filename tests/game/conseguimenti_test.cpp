/*
 * Checks that conseguimenti gives neutral answers after inizializza for a negative, zero or
 * positive index, and that the event, display and close calls leave ultimo and riferimenti
 * unchanged.
 */
#include "Conseguimenti.h"

#include <gtest/gtest.h>

TEST(Conseguimenti, AnswersNone)
{
    conseguimenti c;
    c.inizializza();
    EXPECT_EQ(c.etichetta, crea_etichetta("CNSG"));
    EXPECT_EQ(c.ultimo, -1);
    EXPECT_EQ(c.tempo_ultimo, 0);
    EXPECT_EQ(c.numero(), 0);
    for (int i : {-1, 0, 5}) {
        EXPECT_STREQ(c.nome(i), "NULL");
        EXPECT_STREQ(c.descrizione(i), "NULL");
        EXPECT_EQ(c.progresso(i), 0);
        EXPECT_FALSE(c.appena_ottenuto(i));
    }
    c.controlla_evento(nullptr);
    c.fine_visualizzazione();
    c.chiudi();
    EXPECT_EQ(c.ultimo, -1);
    EXPECT_EQ(c.riferimenti, 1);
}
