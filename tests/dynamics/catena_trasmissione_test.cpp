// The whole driveline: engine, clutch, gearbox, differential and two wheels stepped in the vehicle's
// order, driving and coasting; and the gt86 demo files.
#include <cmath>
#include <cstdlib>
#include <string>

#include "ElettronicaDYX.h"
#include "MeccanicaFreniDYX.h"
#include "MeccanicaSterzoDYX.h"
#include "MeccanicaTrasmissioneDYX.h"
#include "supporto_trasmissione.h"

using namespace prova_trasmissione;

namespace {

constexpr float RPM = 0.00020933335f;

// A rear axle driven through the whole chain from the gt86 demo files.
class Catena : public ::testing::Test {
protected:
    comandi_veicolo_dy comandi{};
    ruota_prova* ruote[2] = {};
    serbatoio_dy* serbatoio = nullptr;
    differenziale_dy* diff = nullptr;
    scatola_cambio_dy* cambio = nullptr;
    accoppiamento_dy* frizione = nullptr;
    motore_dy* motore = nullptr;

    void SetUp() override
    {
        const char* sorgente = std::getenv("QUV_SOURCE_DIR");
        ASSERT_NE(sorgente, nullptr);
        imposta_directory_modelli((std::string(sorgente) + "/content/data/veicoli/gt86/modelli/").c_str());
        const float cdm[3] = {0, 0, 0};
        // Half the car's mass on each driven wheel, seen as inertia at the wheel: m r^2 / 2.
        for (auto& r : ruote)
            r = nuova_ruota(1050.0f * 0.31f * 0.31f / 2.0f, 0.0f);
        serbatoio = new serbatoio_dy("serbatoio", cdm, 0, 0.3f, -0.8f);
        diff = new differenziale_dy("differenziale", ruote[0], ruote[1]);
        cambio = new scatola_cambio_dy("cambio", diff);
        frizione = new accoppiamento_dy("frizione", cambio);
        motore = new motore_dy("motore", frizione, serbatoio, 0, 0, 0.3f, 1, 0);
        for (componente_dinamico_dy* c : ordine())
            c->imposta_comandi(&comandi);
        for (componente_dinamico_dy* c : ordine())
            c->azzera();
    }
    void TearDown() override
    {
        for (componente_dinamico_dy* c : ordine())
            rilascia(c);
    }

    // The vehicle's update-priority order (all at 300: the last defined first).
    std::vector<componente_dinamico_dy*> ordine()
    {
        return {motore, frizione, cambio, diff, ruote[1], ruote[0], serbatoio};
    }

    void metti_marcia(int marcia)
    {
        comandi.canale[CANALE_MARCIA].intero = marcia;
        comandi.canale[CANALE_MARCIA].flag = FLAG_COMANDO_SCRITTO;
        for (int i = 0; i < 200 && cambio->lettera_marcia() != '0' + marcia; i++)
            passo(i * 2);
        ASSERT_EQ(cambio->lettera_marcia(), '0' + marcia);
    }

    // One step: every component's dynamics from the first to the last, then the updates from the
    // last to the first, as the vehicle and the body run them.
    void passo(int t)
    {
        float forza[3] = {0, 0, 0}, coppia[3] = {0, 0, 0};
        auto lista = ordine();
        for (componente_dinamico_dy* c : lista)
            c->calcola_dinamica(forza, coppia);
        for (auto it = lista.rbegin(); it != lista.rend(); ++it)
            (*it)->aggiorna(t);
    }
};

TEST_F(Catena, FullThrottleInFirstAcceleratesTheCarForwards)
{
    metti_marcia(1);
    int t = 1000;
    for (int i = 0; i < 500; i++) {  // one second
        comandi.canale[CANALE_ACCELERATORE].valore = 1.0f;
        passo(t += 2);
    }
    const float velocita = ruote[0]->velocita_rotazione * 0.31f * 1800.0f;  // km/h
    EXPECT_GT(velocita, 10.0f);
    EXPECT_LT(velocita, 60.0f);
    EXPECT_NEAR(ruote[0]->velocita_rotazione, ruote[1]->velocita_rotazione, 1e-4f);
    EXPECT_GT(motore->velocita_rotazione, motore->minrotazione.valore);
    EXPECT_LT(serbatoio->massa_carburante, 20.0);
}

TEST_F(Catena, ACoastingDrivelineNeverSpeedsUp)
{
    metti_marcia(3);
    // Rolling at about 100 km/h with the engine matching; the throttle closed.
    const float w = 100.0f / 1800.0f / 0.31f;
    for (auto r : ruote)
        r->imposta_velocita(w);
    int t = 1000;
    passo(t += 2);
    frizione->velocita_rotazione = motore->velocita_rotazione = cambio->velocita_rotazione;
    for (int i = 0; i < 20; i++)
        passo(t += 2);
    float prima[2] = {ruote[0]->velocita_rotazione, ruote[1]->velocita_rotazione};
    float motore_prima = motore->velocita_rotazione;
    for (int i = 0; i < 500; i++) {
        passo(t += 2);
        for (int k = 0; k < 2; k++) {
            ASSERT_LE(ruote[k]->velocita_rotazione, prima[k] + 1e-9f) << "step " << i;
            prima[k] = ruote[k]->velocita_rotazione;
        }
        ASSERT_LE(motore->velocita_rotazione, motore_prima + 1e-7f) << "step " << i;
        motore_prima = motore->velocita_rotazione;
    }
    EXPECT_LT(prima[0], w);  // the engine brake slowed the car
    EXPECT_GT(motore->velocita_rotazione, motore->minrotazione.valore);
}

TEST_F(Catena, AnUpShiftUnderPowerBringsTheEngineToTheNewGear)
{
    metti_marcia(1);
    int t = 1000;
    while (motore->velocita_rotazione < 6000 * RPM && t < 20000) {
        comandi.canale[CANALE_ACCELERATORE].valore = 1.0f;
        passo(t += 2);
    }
    ASSERT_GE(motore->velocita_rotazione, 6000 * RPM);
    comandi.canale[CANALE_MARCIA].intero = 2;
    comandi.canale[CANALE_MARCIA].flag = FLAG_COMANDO_SCRITTO;
    for (int i = 0; i < 400; i++) {
        comandi.canale[CANALE_ACCELERATORE].valore = 1.0f;
        passo(t += 2);
        ASSERT_TRUE(std::isfinite(motore->velocita_rotazione)) << i;
        ASSERT_TRUE(std::isfinite(ruote[0]->velocita_rotazione)) << i;
    }
    ASSERT_EQ(cambio->lettera_marcia(), '2');
    const float in_marcia = ruote[0]->velocita_rotazione / (diff->rapporto_ponte.valore * cambio->marce[3].valore);
    EXPECT_NEAR(motore->velocita_rotazione, in_marcia, in_marcia * 0.02f);
    EXPECT_LT(motore->velocita_rotazione, 6000 * RPM);
}

TEST_F(Catena, OverallRatioAndItsTarget)
{
    const float r = diff->rapporto_ponte.valore * cambio->marce[7].valore;
    EXPECT_FLOAT_EQ(cambio->rapporto_totale(0.0f), r);
    // A target is met by the axle ratio within its range, then by the top gear.
    const float ottenuto = cambio->rapporto_totale(0.3f);
    EXPECT_GE(diff->rapporto_ponte.valore, diff->rapporto_ponte.minimo);
    EXPECT_LE(diff->rapporto_ponte.valore, diff->rapporto_ponte.massimo);
    EXPECT_FLOAT_EQ(ottenuto, diff->rapporto_ponte.valore * cambio->marce[7].valore);
}

TEST_F(Catena, DemoBrakesSteeringAndAidsLoad)
{
    rif<freno_ruota_dy> fa(new freno_ruota_dy("freno_ant", ruote[0], nullptr));
    rif<freno_ruota_dy> fp(new freno_ruota_dy("freno_post", ruote[1], nullptr));
    rif<pompa_freno_dy> pompa(new pompa_freno_dy("pompa"));
    rif<freno_stazionamento_dy> mano(new freno_stazionamento_dy("freno_mano"));
    rif<scatola_sterzo_dy> sterzo(new scatola_sterzo_dy("sterzo"));
    rif<controllo_abs_dy> abs(new controllo_abs_dy("abs"));
    rif<controllo_asr_dy> asr(new controllo_asr_dy("asr"));
    rif<controllo_mappatura_dy> mappa(new controllo_mappatura_dy("mappa"));
    EXPECT_EQ(sterzo->numero_ruote.valore, 2);
    EXPECT_EQ(pompa->ruote_anteriori.valore, 2);
    EXPECT_EQ(mappa->numero_programmi.valore, 2);
    EXPECT_EQ(cambio->numero_marce.valore, 8);
    // The gear ratios of the demo box: 1st 0.276 up to 6th 1.304 (output / input).
    EXPECT_NEAR(cambio->marce[2].valore, 0.276f, 1e-3);
    EXPECT_NEAR(cambio->marce[7].valore, 1.304f, 1e-3);
    EXPECT_GT(fa->fattore_pressione, fp->fattore_pressione);
}

}  // namespace
