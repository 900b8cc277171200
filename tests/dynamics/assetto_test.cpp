// A body on four corners (suspension and tyre each) dropped onto flat ground settles at the ride
// height the spring and tyre rates give, with the tyre loads carrying its weight.
#include <gtest/gtest.h>

#include <cmath>

#include "CorpoRigidoDYX.h"
#include "MeccanicaDYX.h"
#include "pneumatico_prova.h"
#include "terreno_prova.h"

namespace {

constexpr float MASSA_CORPO = 900.0f;
constexpr float Y_MOZZO = 0.3f;  // construction hub height in the body frame

// The body with its corners, stepped as the vehicle steps it: terrain contact, forces, then each
// component's calcola_dinamica by update priority (wheels 300, suspensions 200), then integration.
struct vettura_prova {
    corpo_rigido_dy* corpo = new corpo_rigido_dy("VETTURA");
    ruota_ttm_dy* gomme[4] = {};
    sospensione_dy* sosp[4] = {};
    ambiente_dy ambiente{{0.0f, 0.0f, 0.0f}, 25.0f, 1.0f};
    int tempo = 0;

    vettura_prova()
    {
        corpo->massa = MASSA_CORPO;
        corpo->inerzia[0] = 900.0f;
        corpo->inerzia[1] = 1100.0f;
        corpo->inerzia[2] = 400.0f;
        const float x[4] = {-0.75f, 0.75f, -0.75f, 0.75f};
        const float z[4] = {-1.3f, -1.3f, 1.3f, 1.3f};
        for (int i = 0; i < 4; i++) {
            gomme[i] = new ruota_ttm_dy("pneumatico_ant", corpo->cinematica, x[i], Y_MOZZO, z[i]);
            sosp[i] = new sospensione_dy(x[i] < 0 ? "sosp_ant_sx" : "sosp_ant_dx", gomme[i], x[i], Y_MOZZO, z[i]);
        }
        // In the vehicle's priority order, highest first.
        for (ruota_ttm_dy* g : gomme)
            corpo->aggiungi_componente(g);
        for (sospensione_dy* s : sosp)
            corpo->aggiungi_componente(s);
        corpo->azzera();
    }
    ~vettura_prova()
    {
        for (int i = 0; i < 4; i++) {
            rilascia(sosp[i]);
            rilascia(gomme[i]);
        }
        rilascia(corpo);
    }

    // Rolling forwards (-z) at v0 on its wheels, at the ride height, 100 m behind the origin.
    void lancia(float v0)
    {
        corpo->imposta_posa(0.0f, 0.028f, 100.0f, 0.0f, 0.0f, 1.0f, 0.0f);
        corpo->quantita_moto[2] = -MASSA_CORPO * v0;
        for (ruota_ttm_dy* g : gomme)
            g->momento = -g->inerzia * v0 / 0.3;
    }

    void passo(terreno_dy* t)
    {
        tempo += 2;
        corpo->calcola_contatto_terreno(t, tempo);
        corpo->calcola_forze(t, ambiente, tempo);
        for (ruota_ttm_dy* g : gomme)
            g->calcola_dinamica(corpo->somma_forze, corpo->somma_coppie);
        for (sospensione_dy* s : sosp)
            s->calcola_dinamica(corpo->somma_forze, corpo->somma_coppie);
        corpo->integra(tempo);
    }
};

// Flat asphalt over [-lato, lato] in x and z, in a folder of its own with the demo models.
struct pista_piana {
    cartella_temporanea cartella;
    terreno_prova terreno;
    superficie_dy asfalto = asfalto_prova();

    explicit pista_piana(float lato)
    {
        prepara_modelli_demo();
        terreno.aggiungi_quad(-lato, -lato, lato, lato, 0.0f, 0.0f, 0.0f, &asfalto);
        terreno.costruisci();
    }
};

}  // namespace

TEST(Assetto, FourCornersSettleAtThePredictedRideHeight)
{
    pista_piana pista(30.0f);
    vettura_prova v;
    // Prediction: each tyre carries a quarter of the weight; the spring carries that less the
    // unsprung weight; the hub sits 1:1 with the travel about its construction height at x = 0.07.
    const float carico = MASSA_CORPO * 0.0000392f / 4.0f;
    const gruppo_molla_ammortizzatore_dy& u = v.sosp[0]->unita;
    const float corsa = u.corsa.massimo - u.corsa.valore + (carico - 0.0000392f * v.sosp[0]->massa) / u.k_lineare.valore;
    const float R = v.gomme[0]->raggio.valore;
    auto altezza = [&]() {
        const float ky = v.gomme[0]->pressioni_attuali().ky;
        return R - carico / ky - (Y_MOZZO + corsa - 0.07f);
    };
    const float partenza = altezza() + 0.05f;
    v.corpo->imposta_posa(0.0f, partenza, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);

    // At rest the radial damping of each tyre acts like dry friction, so the loads alternate by a
    // few kgf from step to step: their sum is taken over the last 100 steps.
    double somma = 0.0;
    for (int i = 0; i < 2500; i++) {
        v.passo(&pista.terreno);
        if (i >= 2400)
            for (ruota_ttm_dy* g : v.gomme)
                somma += g->carico_normale / 100.0;
    }

    EXPECT_NEAR(v.corpo->posizione[1], altezza(), 0.005);
    EXPECT_NEAR(somma, MASSA_CORPO * 0.0000392f, 0.01f * MASSA_CORPO * 0.0000392f);
    for (sospensione_dy* s : v.sosp)
        EXPECT_NEAR(s->cinematica_sosp.corsa, corsa, 0.003f);
    EXPECT_LT(std::fabs(v.corpo->cinematica->vel_lineare_mondo[1]), 0.00001f);
}

TEST(Assetto, CoastingCarRunsStraightAndSlowsOnlyByRollingResistance)
{
    pista_piana pista(200.0f);
    vettura_prova v;
    const float v0 = 20.0f * MS_PROVA;
    v.lancia(v0);
    const int passi = 3000;
    for (int i = 0; i < passi; i++)
        v.passo(&pista.terreno);

    const float* vel = v.corpo->cinematica->vel_lineare_mondo;
    EXPECT_LT(std::fabs(v.corpo->posizione[0]), 0.001);
    EXPECT_LT(std::fabs(vel[0]), 1e-6f);
    EXPECT_NEAR(v.corpo->posizione[1], 0.0277, 0.002);
    // Rolling resistance of a fraction of a percent of the weight.
    const float decelerazione = (v0 + vel[2]) / passi / 0.0000392f;  // in g
    EXPECT_GT(decelerazione, 0.002f);
    EXPECT_LT(decelerazione, 0.02f);
    for (ruota_ttm_dy* g : v.gomme) {
        const float r = g->raggio.valore - g->carico_normale / g->pressioni_attuali().ky;
        EXPECT_NEAR(g->velocita_rotazione, -vel[2] / r, 0.005f * v0 / r);
        EXPECT_LT(std::fabs(g->slittamento_longitudinale), 0.001f * v0);
    }
}

TEST(Assetto, SteeredFrontWheelsTurnTheCarOnItsWheelbaseRadius)
{
    pista_piana pista(200.0f);
    vettura_prova v;
    const float v0 = 15.0f * MS_PROVA, sterzo = 0.05f, passo_ruote = 2.6f;
    v.lancia(v0);
    for (int i = 0; i < 1500; i++) {
        v.gomme[0]->imposta_sterzata(sterzo);  // the front pair, at z = -1.3
        v.gomme[1]->imposta_sterzata(sterzo);
        v.passo(&pista.terreno);
    }
    // A gentle turn follows the wheelbase geometry: yaw rate = speed x steer / wheelbase. A positive
    // angle turns the car to the left (towards -x, yaw about +y).
    const float* w = v.corpo->cinematica->vel_angolare_mondo;
    const float* vel = v.corpo->cinematica->vel_lineare_mondo;
    const float velocita = std::hypot(vel[0], vel[2]);
    EXPECT_NEAR(w[1], velocita * sterzo / passo_ruote, 0.05f * velocita * sterzo / passo_ruote);
    EXPECT_LT(v.corpo->posizione[0], -1.0);
    EXPECT_NEAR(v.corpo->posizione[1], 0.0277, 0.003);
}
