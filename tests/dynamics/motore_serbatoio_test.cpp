// Engine torque model, engine driving the chain, fuel consumption and the fuel tank.
#include <cmath>
#include <string>

#include "MeccanicaTrasmissioneDYX.h"
#include "supporto_trasmissione.h"

using namespace prova_trasmissione;

namespace {

// Turns a torque in the files' kgm into the unit the engine calculates in: COPPIAMAX 20 becomes
// 7.84e-4.
constexpr float KGM = 3.92e-5f;
// Turns revolutions per minute into the unit of velocita_rotazione: 2000 rpm is about 0.4187.
constexpr float RPM = 0.00020933335f;

// Makes an engine file in which the torque row, the gas lag and the point table can vary. The
// FRENO and TURBO rows are fixed at three numbers, so coppia and punti must describe three points
// as well.
std::string testo_motore(const std::string& coppia = "0.5 1.0 0.8", const std::string& gaslag = "0",
                         const std::string& punti = "NUMPUNTICOPPIA 3\nGIRI 2000 4000 6000\n")
{
    return "DYXM TIPO: MOTORE VERSIONE: 4.2\nNOME prova\n" + punti + "COPPIA " + coppia +
           "\nFRENO -0.2 -0.5 -1.0\nTURBO 0 0 0\n"
           "MINROTAZIONE 1000\nMAXROTAZIONE 8000\nLIMITATORE 7000\nINERZIA 0.1\n"
           "COPPIAMAX(KGM) 20\nFRENOMOT(KGM) 5\nSOVRALIM(KGM) 0\nMAXCARICTIRO 20\nMAXCARICRILASC 5\n"
           "GASLAG " + gaslag + "\nTURBOLAG 0\nCONSUMO(KG/S) 0.01\nVITAMEDIA(MJ) 100 300\n";
}

const char* const TESTO_SERBATOIO = "DYXM TIPO: SERBATOIO VERSIONE: 1.0\nDIMENSIONI 0 100 10\n";

class Motore : public ProvaComponenti {
protected:
    // Static because banco is a nested struct with no fixture object to read it from.
    static constexpr float cdm[3] = {0.0f, 0.0f, 0.0f};

    // The engine in the models folder driving a test wheel at a spin, fed by the tank, with its commands.
    struct banco {
        // The order of these members matters: they are initialised from top to bottom, and the
        // engine's constructor needs the wheel and the tank.
        rif<ruota_prova> r;
        rif<serbatoio_dy> s;
        rif<motore_dy> m;
        comandi_veicolo_dy comandi{};

        // Loads the files "serbatoio" and "motore" from the folder. SetUp writes the first, but
        // each test must write the second before it builds a bench.
        banco(float inerzia, float spin)
            : r(nuova_ruota(inerzia, spin)), s(new serbatoio_dy("serbatoio", cdm, 0, 0, 0)),
              m(new motore_dy("motore", r, s, 0, 0, 0, 0, 1))
        {
            // The engine is given the address of comandi, so a test sets the throttle by writing
            // to the bench's own channel. A bench must therefore stay where it was built, not be
            // copied or moved.
            m->imposta_comandi(&comandi);
        }
    };

    void SetUp() override
    {
        ProvaComponenti::SetUp();
        scrivi("serbatoio", TESTO_SERBATOIO);
    }

    // One step of an engine driving its wheel directly: the chain solve, then the updates in the
    // vehicle's order (the wheel before the engine).
    static void passo(motore_dy& m, ruota_prova& r, float coppia_corpo[3], int t)
    {
        // The chain solve needs a force to write to, but these tests do not look at it. The torque
        // on the body goes back to the caller, who clears it before each step.
        float forza[3] = {0, 0, 0};
        m.calcola_dinamica(forza, coppia_corpo);
        r.aggiorna(t);
        m.aggiorna(t);
    }
};

TEST_F(Motore, TorqueCurveIsInterpolatedAndHeldAtTheEnds)
{
    scrivi("motore", testo_motore());
    banco b(1.0f, 0.0f);

    // The points are 0.5 at 2000, 1.0 at 4000 and 0.8 at 6000 rpm. So 3000 lies halfway at 0.75
    // and 5000 halfway at 0.9, while 1500 and 6900 take the value of the nearest end. 6900 also
    // stays below the limiter at 7000.
    struct caso {
        float giri;
        float frazione;  // of COPPIAMAX at full throttle
    } casi[] = {{1500, 0.5f}, {2000, 0.5f}, {3000, 0.75f}, {4000, 1.0f}, {5000, 0.9f}, {6000, 0.8f}, {6900, 0.8f}};
    for (const caso& c : casi) {
        b.comandi.canale[CANALE_ACCELERATORE].valore = 1.0f;
        b.m->velocita_rotazione = c.giri * RPM;
        EXPECT_NEAR(b.m->calcola_coppia(), c.frazione * 20 * KGM, 1e-9) << c.giri << " rpm";
    }
    // The cursor also finds its way back down the table.
    b.m->velocita_rotazione = 2500 * RPM;
    // A quarter of the way from 2000 to 4000 rpm: 0.5 + 0.25 x 0.5 = 0.625.
    EXPECT_NEAR(b.m->calcola_coppia(), 0.625f * 20 * KGM, 1e-9);
}

TEST_F(Motore, LimiterCutsTheGasAndGivesFullEngineBrake)
{
    scrivi("motore", testo_motore());
    banco b(1.0f, 0.0f);
    b.comandi.canale[CANALE_ACCELERATORE].valore = 1.0f;
    b.m->velocita_rotazione = 7100 * RPM;
    // Above 7000 rpm the last FRENO value, -1.0, applies to the full 5 kgm although the throttle
    // is wide open.
    EXPECT_NEAR(b.m->calcola_coppia(), -1.0f * 5 * KGM, 1e-9);
    EXPECT_EQ(b.m->stato_gas, 0.0f);
}

TEST_F(Motore, IdleRampActsOnlyStrictlyBelowIdleSpeed)
{
    scrivi("motore", testo_motore());
    banco b(1.0f, 0.0f);
    b.m->velocita_rotazione = 0.0f;
    // The torque row gives 0.5 at this end, so the full 20 kgm shows that the ramp works on
    // COPPIAMAX and not on the curve. At 500 rpm, half of the idle speed, half of it is left.
    EXPECT_NEAR(b.m->calcola_coppia(), 20 * KGM, 1e-9);  // the whole ramp at standstill
    b.m->velocita_rotazione = 500 * RPM;
    EXPECT_NEAR(b.m->calcola_coppia(), 10 * KGM, 1e-9);
    // Takes the engine's own converted limit, not 1000 * RPM, so that the speed is exactly equal
    // to it and no rounding puts it on the other side.
    b.m->velocita_rotazione = b.m->minrotazione.valore;
    EXPECT_NEAR(b.m->calcola_coppia(), -0.2f * 5 * KGM, 1e-9);  // engine brake only
}

TEST_F(Motore, BoostFollowsTheTurboStateWithItsLag)
{
    std::string testo = testo_motore("1 1 1");
    // The lengths 11, 15 and 10 are those of the texts searched for, so each replace swaps exactly
    // its own entry.
    testo.replace(testo.find("TURBO 0 0 0"), 11, "TURBO 0 1 1");
    testo.replace(testo.find("SOVRALIM(KGM) 0"), 15, "SOVRALIM(KGM) 10");
    testo.replace(testo.find("TURBOLAG 0"), 10, "TURBOLAG 0.9");
    scrivi("motore", testo);
    banco b(1.0f, 0.0f);
    b.m->velocita_rotazione = 5000 * RPM;
    for (int n = 1; n <= 20; n++) {
        b.comandi.canale[CANALE_ACCELERATORE].valore = 1.0f;
        const float t = b.m->calcola_coppia();
        // A lag of 0.9 keeps nine tenths of the old state at each call: 0.1 after the first, 0.19
        // after the second, about 0.88 after twenty. The first call thus gives 20 + 10 x 0.1 = 21
        // kgm.
        const float turbo = 1.0f - std::pow(0.9f, static_cast<float>(n));
        ASSERT_NEAR(b.m->stato_turbo, turbo, 1e-5) << n;
        ASSERT_NEAR(t, (20 + 10 * turbo) * KGM, 1e-8) << n;
    }
    // Off throttle the boost decays the same way.
    b.comandi.canale[CANALE_ACCELERATORE].valore = 0.0f;
    const float prima = b.m->stato_turbo;
    b.m->calcola_coppia();
    EXPECT_NEAR(b.m->stato_turbo, 0.9f * prima, 1e-6);
}

TEST_F(Motore, ThrottleChannelIsClampedInPlace)
{
    scrivi("motore", testo_motore());
    banco b(1.0f, 0.0f);
    b.m->velocita_rotazione = 4000 * RPM;
    for (float dato : {1.5f, -0.5f, NAN}) {
        b.comandi.canale[CANALE_ACCELERATORE].valore = dato;
        float t = b.m->calcola_coppia();
        // NaN is not greater than 1, so it is expected to become 0, like the negative input.
        float atteso = dato > 1 ? 1.0f : 0.0f;
        EXPECT_EQ(b.comandi.canale[CANALE_ACCELERATORE].valore, atteso) << dato;
        EXPECT_FALSE(std::isnan(t));
    }
}

TEST_F(Motore, DrivesAFlywheelAtTorqueOverTotalInertiaWithReactionOnTheBody)
{
    scrivi("motore", testo_motore("1 1 1"));
    banco b(2.0f, 0.0f);
    b.r->imposta_velocita(2000 * RPM);
    // Engine and wheel start at the same speed, present and previous, so the first step has no
    // difference to make up.
    b.m->velocita_rotazione = b.m->rotazione_precedente = b.r->velocita_rotazione;

    // 7.84e-4 / 2.1 is about 3.73e-4 for each step. A hundred steps add some 178 rpm to the
    // starting 2000, far below the limiter, and the flat torque row keeps the gain constant.
    const float attesa = 20 * KGM / (0.1f + 2.0f);
    for (int t = 2; t <= 200; t += 2) {
        b.comandi.canale[CANALE_ACCELERATORE].valore = 1.0f;
        float prima = b.r->velocita_rotazione;
        float coppia_corpo[3] = {0, 0, 0};
        passo(*b.m, *b.r, coppia_corpo, t);
        float dw = b.r->velocita_rotazione - prima;
        ASSERT_NEAR(dw, attesa, attesa * 0.01f) << "step " << t / 2;
        EXPECT_FLOAT_EQ(b.m->velocita_rotazione, b.r->velocita_rotazione);
        // The first step is left out of the check on the body. After it the reaction is that of
        // the engine's own inertia, 0.1, not of the whole 2.1.
        if (t > 2) {
            // The body takes the reaction of the engine's own spin-up about the engine axis (z).
            EXPECT_NEAR(coppia_corpo[2], -0.1f * attesa, 0.1f * attesa * 0.02f);
            EXPECT_EQ(coppia_corpo[0], 0.0f);
        }
    }
}

TEST_F(Motore, ConsumesItsRatedFuelPerSecondAtLimiterAndFullTorque)
{
    scrivi("motore", testo_motore("1 1 1"));
    // 6993 rpm is just below the limiter at 7000, so the gas is not cut, and with an inertia of a
    // million the wheel hardly gains speed.
    banco b(1e6f, 6993 * RPM);  // the heavy wheel holds the speed
    b.m->velocita_rotazione = b.r->velocita_rotazione;
    const double prima = b.s->massa_carburante;
    // t rises by 2 for each step, so a second is 500 steps. The expected use is 0.01 x 6993 /
    // 7000, or 0.00999 kg.
    for (int t = 2; t <= 1000; t += 2) {  // one second
        b.comandi.canale[CANALE_ACCELERATORE].valore = 1.0f;
        float coppia_corpo[3] = {0, 0, 0};
        passo(*b.m, *b.r, coppia_corpo, t);
    }
    // CONSUMO(KG/S) is the fuel per second at the limiter speed and full torque.
    EXPECT_NEAR(prima - b.s->massa_carburante, 0.01 * 6993.0 / 7000.0, 1e-6);
    EXPECT_NEAR(b.s->carburante(), static_cast<float>(b.s->massa_carburante), 1e-6);
}

TEST_F(Motore, EmptyTankStopsTheEngineAndRefuellingRestartsIt)
{
    // Replaces the tank from SetUp before the bench loads it. The tank starts at the middle of its
    // range, 0.0002 kg, which lasts about 12 steps at 6000 rpm.
    scrivi("serbatoio", "DYXM TIPO: SERBATOIO VERSIONE: 1.0\nDIMENSIONI 0 0.0004 1\n");
    scrivi("motore", testo_motore("1 1 1"));
    banco b(1e6f, 6000 * RPM);
    b.m->velocita_rotazione = b.r->velocita_rotazione;

    int t = 0;
    bool a_secco = false;
    // The limit on t ends the loop if the engine does not stop, and the check after it then fails.
    while (!a_secco && t < 1000) {
        t += 2;
        b.comandi.canale[CANALE_ACCELERATORE].valore = 1.0f;
        float coppia_corpo[3] = {0, 0, 0};
        passo(*b.m, *b.r, coppia_corpo, t);
        a_secco = (b.m->flag & COMPONENTE_GUASTO) != 0;
    }
    ASSERT_TRUE(a_secco);
    EXPECT_EQ(b.s->massa_carburante, 0.0);
    // The engine stands still even though the heavy wheel goes on turning.
    EXPECT_EQ(b.m->velocita_rotazione, 0.0f);
    b.comandi.canale[CANALE_ACCELERATORE].valore = 1.0f;
    EXPECT_EQ(b.m->calcola_coppia(), 0.0f);

    EXPECT_TRUE(b.s->rifornisci(10.0f));  // fills up to the chosen load
    EXPECT_FLOAT_EQ(b.s->carburante(), b.s->dimensioni.valore);
    // The out-of-fuel bit is the last step's: one step later the engine runs again.
    float coppia_corpo[3] = {0, 0, 0};
    passo(*b.m, *b.r, coppia_corpo, t + 2);
    EXPECT_EQ(b.m->flag & COMPONENTE_DISTRUTTO, 0u);
    EXPECT_GT(b.m->velocita_rotazione, 0.0f);
    b.comandi.canale[CANALE_ACCELERATORE].valore = 1.0f;
    EXPECT_GT(b.m->calcola_coppia(), 0.0f);
}

TEST_F(Motore, WearBreaksTheEngineOnlyWithTheDamageSwitch)
{
    scrivi("motore", testo_motore("1 1 1"));
    banco b(1e6f, 6000 * RPM);
    // Set after loading, in place of the life drawn from VITAMEDIA in the file.
    b.m->vita = 1e-3;  // a short life: the engine must break within a few steps at full power
    // The first round runs with the switch at 0 and must gather no wear at all, the second with it
    // at 1. Wear and flags are cleared in between, so the rounds do not affect each other.
    for (int giro = 0; giro < 2; giro++) {
        flag_simulazione = giro;
        b.m->usura = 0.0;
        b.m->flag = 0;
        for (int t = 2; t <= 200; t += 2) {
            b.comandi.canale[CANALE_ACCELERATORE].valore = 1.0f;
            // Brings the engine back to the wheel's speed before each step, so that it keeps
            // pulling at 6000 rpm.
            b.m->velocita_rotazione = b.r->velocita_rotazione;
            float coppia_corpo[3] = {0, 0, 0};
            passo(*b.m, *b.r, coppia_corpo, t);
        }
        if (giro == 0) {
            EXPECT_EQ(b.m->usura, 0.0);
            EXPECT_EQ(b.m->flag & COMPONENTE_DANNEGGIATO, 0u);
        } else {
            EXPECT_GE(b.m->usura, 1.0);
            EXPECT_NE(b.m->flag & COMPONENTE_DANNEGGIATO, 0u);
            EXPECT_NE(b.m->tempo_guasto, 0);
        }
    }
}

TEST_F(Motore, RecordsSpinThrottleAndDamageIn22Bits)
{
    scrivi("motore", testo_motore());
    banco b(1.0f, 0.0f);
    b.m->velocita_rotazione = 5000 * RPM;
    b.comandi.canale[CANALE_ACCELERATORE].valore = 0.99f;
    registro_componente reg;
    reg.registra(*b.m);
    EXPECT_EQ(reg.numero, 1);  // 22 bits and the closing word

    registro_componente rete(tipo_registratore_rete);
    b.m->inizia_riproduzione(rete);
    reg.rileggi(*b.m, 100);
    // The throttle travels in sixteenths counted from 0 to 15 and is cut down, not rounded: 0.99 x
    // 15 = 14.85 becomes 14.
    EXPECT_NEAR(b.comandi.canale[CANALE_ACCELERATORE].valore, 14.0f / 15.0f, 1e-6);
    b.m->aggiorna(100);
    EXPECT_NEAR(b.m->velocita_rotazione, 4999 * RPM, 2 * RPM);  // rpm travel as whole numbers
    b.m->termina_riproduzione();
    EXPECT_EQ(b.m->flag & RIPRODUZIONE_DY, 0u);
    // Playback overwrote the channel with 14/15, and ending it brings back the driver's own value.
    EXPECT_EQ(b.comandi.canale[CANALE_ACCELERATORE].valore, 0.99f);
}

// ---------------------------------------------------------------------------------------------

class Serbatoio : public ProvaComponenti {
protected:
    const float cdm[3] = {0.0f, 0.0f, 0.0f};
};

TEST_F(Serbatoio, StartsAtMidRangeAndRefuelsUpToIt)
{
    scrivi("serbatoio", TESTO_SERBATOIO);
    rif<serbatoio_dy> s(new serbatoio_dy("serbatoio", cdm, 0, 0.3f, -0.8f));
    EXPECT_EQ(s->massa_carburante, 50.0);
    EXPECT_FALSE(s->rifornisci(-20.0f));
    // The limit is the chosen load of 50, not the 100 that the range allows, and true means that
    // the limit was reached.
    EXPECT_TRUE(s->rifornisci(80.0f));
    EXPECT_EQ(s->massa_carburante, 50.0);
}

TEST_F(Serbatoio, MassCentreAndInertiaFollowTheFuel)
{
    scrivi("serbatoio", TESTO_SERBATOIO);
    rif<serbatoio_dy> s(new serbatoio_dy("serbatoio", cdm, 0, 0.3f, -0.8f));
    const float cdm_in[3] = {0.0f, 0.0f, 0.0f}, inerzia_in[3] = {100, 200, 300};
    float cdm_out[3], inerzia_out[3], massa = 0;
    s->combina_baricentro(cdm_in, cdm_out, massa, 1000.0f);
    s->aggiungi_inerzia(inerzia_in, inerzia_out);
    EXPECT_FLOAT_EQ(massa, 1050.0f);
    // 50 kg of fuel at 0.3 and -0.8 shift the centre of the 1050 kg total by 0.0143 and -0.0381.
    // The inertia is that of a point mass, so the first axis gains 50 x 0.73 = 36.5.
    EXPECT_FLOAT_EQ(cdm_out[1], 0.3f * 50 / 1050);
    EXPECT_FLOAT_EQ(cdm_out[2], -0.8f * 50 / 1050);
    EXPECT_FLOAT_EQ(inerzia_out[0], 100 + 50 * (0.09f + 0.64f));
    EXPECT_FLOAT_EQ(inerzia_out[1], 200 + 50 * 0.64f);
    EXPECT_FLOAT_EQ(inerzia_out[2], 300 + 50 * 0.09f);

    s->massa_carburante = 0.0;
    s->combina_baricentro(cdm_in, cdm_out, massa, 1000.0f);
    EXPECT_EQ(massa, 1000.0f);
    EXPECT_EQ(cdm_out[1], 0.0f);
    EXPECT_EQ(cdm_out[2], 0.0f);
}

TEST_F(Serbatoio, NeverRunsDryInAiDriving)
{
    scrivi("serbatoio", TESTO_SERBATOIO);
    rif<serbatoio_dy> s(new serbatoio_dy("serbatoio", cdm, 0, 0, 0));
    // Asking for 60 of 50 kg empties the tank to exactly zero, with no negative rest, and returns
    // false.
    EXPECT_FALSE(s->consuma(60.0f));
    EXPECT_EQ(s->massa_carburante, 0.0);
    dati_guida_ia_dy ia;
    s->imposta_dati_guida_ia(&ia);
    // With the AI data set, the same empty tank reports success and is left with 0.01 kg.
    EXPECT_TRUE(s->consuma(1.0f));
    EXPECT_DOUBLE_EQ(s->massa_carburante, 0.01);
}

TEST_F(Serbatoio, RecordsTheLevelInSixtyThirds)
{
    scrivi("serbatoio", TESTO_SERBATOIO);
    rif<serbatoio_dy> s(new serbatoio_dy("serbatoio", cdm, 0, 0, 0));
    registro_componente reg;
    reg.registra(*s);
    // 50 of 100 is 31.5 sixty-thirds, cut down to 31. Read back, that is 31 / 63 x 100 = 49.206,
    // and ending playback restores the real 50.
    EXPECT_EQ(reg.dati[0], 31);
    s->inizia_riproduzione(reg);
    reg.rileggi(*s, 2);
    EXPECT_NEAR(s->massa_carburante, 49.206, 1e-3);
    s->termina_riproduzione();
    EXPECT_EQ(s->massa_carburante, 50.0);
}

}  // namespace
