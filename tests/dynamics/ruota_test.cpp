// The wheel interface: its chain arithmetic, through the test wheel, and the wheel base.
#include <gtest/gtest.h>

#include "ruota_prova.h"

TEST(Ruota, SerialNumbersCountEveryWheelBuilt)
{
    ruota_prova a("A");
    ruota_prova b("B");
    ruota_prova c("C");
    EXPECT_EQ(b.numero_serie, a.numero_serie + 1);
    EXPECT_EQ(c.numero_serie, a.numero_serie + 2);
    EXPECT_EQ(ruota_dy::contatore_ruote, c.numero_serie + 1);
}

TEST(Ruota, EndsTheChainWithRatioOne)
{
    ruota_prova r;
    for (float obiettivo : {-3.0f, 0.0f, 2.5f})
        EXPECT_FLOAT_EQ(r.rapporto_totale(obiettivo), 1.0f);
}

TEST(Ruota, AddedSpeedReachesTheSecondaryValueOnlyWhenAsked)
{
    ruota_prova r;
    r.aggiungi_velocita(false, 0.25f);
    EXPECT_FLOAT_EQ(r.impulso, 0.25f);
    EXPECT_FLOAT_EQ(r.velocita_secondaria(), 0.0f);
    r.aggiungi_velocita(true, 0.5f);
    EXPECT_FLOAT_EQ(r.impulso, 0.75f);
    EXPECT_FLOAT_EQ(r.velocita_secondaria(), 0.5f);
}

TEST(Ruota, DriveInputBecomesSpinAndPositiveSpinIsForward)
{
    ruota_prova r("R", 2.0f);
    r.applica_coppia(0.01f);
    EXPECT_FLOAT_EQ(r.impulso, 0.02f);
    r.passo();
    EXPECT_FLOAT_EQ(r.velocita_rotazione, 0.01f);
    EXPECT_NEAR(r.momento, -0.02, 1e-9);
}

TEST(Ruota, RigidCouplingSharesTheRoadImpulse)
{
    // A road impulse A on a wheel of inertia I joined to a shaft of inertia J: both change speed by
    // the same amount, as one body of inertia I + J.
    ruota_prova r("R", 1.0f);
    r.imposta_velocita(0.1f);
    r.coppia[0] = 0.03f;  // road impulse of this step (momentum units)
    const float J = 2.0f;
    float c = r.risolvi_accoppiamento(J);
    EXPECT_NEAR(c, -0.03f / 3.0f, 1e-7f);
    r.passo();
    EXPECT_NEAR(r.velocita_rotazione, 0.1f + c, 1e-7f);
}

TEST(Ruota, RelativeSpeedIsTheMomentumLeftAtTheEndOfTheStep)
{
    // A brake that adds exactly the relative speed stops the wheel.
    ruota_prova r("R", 1.5f);
    r.imposta_velocita(0.2f);
    r.coppia[0] = 0.01f;
    r.applica_coppia(0.05f);
    r.aggiungi_velocita(true, r.velocita_relativa());
    r.passo();
    EXPECT_NEAR(r.velocita_rotazione, 0.0f, 1e-7f);
}

TEST(Ruota, SteeringAngleIsStored)
{
    ruota_prova r;
    r.imposta_sterzata(0.3f);
    EXPECT_FLOAT_EQ(r.angolo_sterzata, 0.3f);
}

TEST(Ruota, SteeringCurvatureKeepsTheLargestPerAxle)
{
    dati_guida_ia_dy d;
    d.parola[IA_Z_MINIMA] = -1.2f;
    d.parola[IA_Z_MASSIMA] = 1.3f;
    // A wheel at z 1.3 is past the middle: curvature a / (z rear - z) into word 3.
    EXPECT_FLOAT_EQ(registra_sterzata_ia(d, 0.25f, 1.3f), 0.25f / (-1.2f - 1.3f));
    EXPECT_FLOAT_EQ(d.parola[IA_CURVATURA_ANTERIORE], 0.25f / (-2.5f));
    registra_sterzata_ia(d, 0.1f, 1.3f);
    EXPECT_FLOAT_EQ(d.parola[IA_CURVATURA_ANTERIORE], 0.25f / (-2.5f));
    registra_sterzata_ia(d, 0.05f, -1.2f);
    EXPECT_FLOAT_EQ(d.parola[IA_CURVATURA_POSTERIORE], 0.05f / 2.5f);
}
