// Differential locking laws, wheel brakes, brake pump and handbrake.
#include <cmath>
#include <string>

#include "MeccanicaFreniDYX.h"
#include "MeccanicaTrasmissioneDYX.h"
#include "supporto_trasmissione.h"

using namespace prova_trasmissione;

namespace {

// Factor applied to the kgm figures of the texts to get the values expected from the code: a
// FRENATAMAX of 1000 becomes 0.0392, a PRECARICA of 2 becomes 0.0000784.
constexpr float KGM = 3.92e-5f;

// Builds a complete differential text. Minimum and maximum of a setting are written equal with 1
// step, so the value in use is known exactly. The HI lines and SOGLIA appear only when bit 0x10 of
// tipo is set, between RILASCIOLO and TIPOBLOCCOSLIT.
std::string testo_differenziale(int tipo, float blocco, int tipo_slit, float precarica)
{
    // std::to_string writes six decimals, so 0.5 becomes "0.500000" and anything finer than a
    // millionth is lost from the text.
    const std::string l = std::to_string(blocco), p = std::to_string(precarica);
    std::string alta = (tipo & 0x10) ? "TIROHI 4 4 1\nRILASCIOHI 4 4 1\nSOGLIA 50 50 1\n" : "";
    return "DYXM TIPO: DIFFERENZIALE VERSIONE: 4.0\nEFFICIENZA 1\nEFFICINTERNA 1\nINERZIA 0\n"
           "RAPPORTOPONTE 0.25 0.25 1\nRIPARTIZIONE 0.5 0.5 1\nTIPOBLOCCOREAZ " + std::to_string(tipo) +
           "\nTIROLO " + l + " " + l + " 1\nRILASCIOLO " + l + " " + l + " 1\n" + alta +
           "TIPOBLOCCOSLIT " + std::to_string(tipo_slit) + "\nPRECARICA(KGM) " + p + " " + p +
           " 1\nESPONENTE 1\nLAGSLITT 0\nVITAMEDIA(MJ) 100 200\n";
}

class Differenziale : public ProvaComponenti {
protected:
    // One chain step on the differential alone: solve, drive with input change a, wheel updates.
    static void passo(differenziale_dy& d, ruota_prova& r1, ruota_prova& r2, float a)
    {
        // The order matters: the solve prepares what applica_coppia hands out as impulses, the
        // wheels turn those impulses into speed, and the differential updates last, when the
        // wheels have their new speeds.
        d.risolvi_accoppiamento(0.0f);
        d.applica_coppia(a);
        r1.aggiorna(2);
        r2.aggiorna(2);
        d.aggiorna(2);
    }
};

// With no lock and no preload the two outputs get the same impulse, so their speeds differ only
// through their inertias, 1 against 3.
TEST_F(Differenziale, OpenTypeSplitsTheDriveEquallyAndTheLighterSideSpinsUp)
{
    scrivi("diff", testo_differenziale(0, 0, 0, 0));
    rif<ruota_prova> r1(nuova_ruota(1.0f, 0.0f)), r2(nuova_ruota(3.0f, 0.0f));
    rif<differenziale_dy> d(new differenziale_dy("diff", r1, r2));
    passo(*d, *r1, *r2, 0.01f);
    const float w1 = r1->velocita_rotazione, w2 = r2->velocita_rotazione;
    EXPECT_GT(w1, 0.0f);
    EXPECT_NEAR(1.0f * w1, 3.0f * w2, 1e-8);        // equal torque on both sides
    EXPECT_NEAR(w1 / w2, 3.0f, 1e-4);              // the lighter side spins up three times faster
    // The input turns at the mean of the outputs divided by the ratio 0.25, which is 2 (w1 + w2).
    // For an input change of 0.01 the sum is 0.005, shared as 0.00375 and 0.00125.
    EXPECT_NEAR(2.0f * (w1 + w2), 0.01f, 1e-7);     // the input moved by a through the axle ratio
}

// Runs the locking laws on two equal wheels with output 1 turning 0.1 faster. The impulses are
// read before the wheels update, while they still show how the torque was shared out.
TEST_F(Differenziale, LockingLawsLimitTheTorqueMovedBetweenTheOutputs)
{
    struct caso {
        const char* nome;
        int tipo;
        float blocco;
        float precarica_kgm;
        float guida;  // input change of the step
    } casi[] = {
        {"open", 0, 0.0f, 0.0f, 0.01f},
        {"torque bias 3", 1, 3.0f, 0.0f, 0.01f},
        {"torque bias 1", 1, 1.0f, 0.0f, 0.01f},
        {"torque bias below 1 locks nothing", 1, 0.5f, 0.0f, 0.01f},
        {"locked fraction", 0, 100.0f, 0.0f, 0.01f},
        {"preload only", 0, 0.0f, 2.0f, 0.0f},
    };
    for (const caso& c : casi) {
        scrivi("diff", testo_differenziale(c.tipo, c.blocco, 0, c.precarica_kgm));
        rif<ruota_prova> r1(nuova_ruota(1.0f, 0.1f)), r2(nuova_ruota(1.0f, 0.0f));
        rif<differenziale_dy> d(new differenziale_dy("diff", r1, r2));
        d->risolvi_accoppiamento(0.0f);
        d->applica_coppia(c.guida);
        // Equal wheels: the even split gives both the same impulse; the rest is the locking torque.
        const float trasferita = (r2->impulso - r1->impulso) * 0.5f;
        const float mezza_ingresso = std::fabs(d->coppia_ingresso * 0.5f);
        // With both inertias at 1 this is 0.1 x 1 x 1 / 2 = 0.05: taking 0.05 from output 1 and
        // giving it to output 2 brings both to the same speed.
        const float per_pareggiare = 0.1f * 0.5f;  // speed difference x J1 J2 / (J1 + J2)
        SCOPED_TRACE(c.nome);
        // A bias of 3 moves (3 - 1) / (3 + 1) = half of the half input. A bias of 1 gives 0, and
        // 0.5 gives -1/3, which fmax raises to 0. The open case ends in the last branch with a
        // preload of 0, so nothing may move there.
        if (c.tipo == 1)
            EXPECT_NEAR(trasferita, std::fmax(0.0f, (c.blocco - 1) / (c.blocco + 1)) * mezza_ingresso, 1e-9);
        else if (c.blocco >= 100.0f)
            EXPECT_NEAR(trasferita, per_pareggiare, 1e-7);
        else
            EXPECT_NEAR(trasferita, c.precarica_kgm * KGM, 1e-10);
        // Holds for all the laws: whatever the limit allows, no more moves than levels the two
        // speeds.
        EXPECT_LE(trasferita, per_pareggiare + 1e-7);

        r1->aggiorna(2);
        r2->aggiorna(2);
        if (c.blocco >= 100.0f) {
            EXPECT_NEAR(r1->velocita_rotazione, r2->velocita_rotazione, 1e-6);  // the difference is gone
        }
    }
}

// Tries both signs of the speed difference, once with a preload larger than needed and once with
// one that is too small to level the outputs.
TEST_F(Differenziale, PreloadMovesNoMoreThanEvensTheOutputs)
{
    // A preload of 20 kgm against a speed difference that 0.0005 evens out: only that much moves,
    // so the outputs meet and do not swap sides.
    struct caso {
        float precarica_kgm, differenza;
    } casi[] = {{20.0f, 0.001f}, {20.0f, -0.001f}, {2.0f, 0.1f}, {2.0f, -0.1f}};
    for (const caso& c : casi) {
        SCOPED_TRACE(std::to_string(c.precarica_kgm) + " kgm, " + std::to_string(c.differenza));
        scrivi("diff", testo_differenziale(0, 0, 0, c.precarica_kgm));
        rif<ruota_prova> r1(nuova_ruota(1.0f, c.differenza)), r2(nuova_ruota(1.0f, 0.0f));
        rif<differenziale_dy> d(new differenziale_dy("diff", r1, r2));
        d->risolvi_accoppiamento(0.0f);
        d->applica_coppia(0.0f);
        const float trasferita = (r2->impulso - r1->impulso) * 0.5f;
        const float per_pareggiare = c.differenza * 0.5f;
        const float precarica = c.precarica_kgm * KGM;
        // The smaller of preload and need, signed like the difference. 20 kgm gives 0.000784
        // against a need of 0.0005, so 0.0005 moves; 2 kgm gives 0.0000784 against 0.05, so the
        // whole preload moves.
        const float atteso = std::copysign(std::fmin(precarica, std::fabs(per_pareggiare)), c.differenza);
        EXPECT_NEAR(trasferita, atteso, 1e-9);
        r1->aggiorna(2);
        r2->aggiorna(2);
        const float dopo = r1->velocita_rotazione - r2->velocita_rotazione;
        // The product turns negative if the difference changes sign; the small allowance covers
        // rounding when the outputs meet at almost the same speed.
        EXPECT_GE(dopo * c.differenza, -1e-9f) << "the outputs swapped sides";
        EXPECT_LE(std::fabs(dopo), std::fabs(c.differenza));
    }
}

// The speed is written straight into the differential, with no step run, so valore_blocco is
// tested on its own. At speed 0 the low value 2 counts alone; at SOGLIA it is (2 + 4) / 2 = 3.
TEST_F(Differenziale, SpeedBlendWeighsLowAndHighEquallyAtTheThreshold)
{
    scrivi("diff", testo_differenziale(0x10 | 1, 2.0f, 0, 0));
    rif<ruota_prova> r1(nuova_ruota(1.0f, 0.0f)), r2(nuova_ruota(1.0f, 0.0f));
    rif<differenziale_dy> d(new differenziale_dy("diff", r1, r2));
    d->velocita_rotazione = d->soglia.valore;
    EXPECT_FLOAT_EQ(d->valore_blocco(true), 3.0f);  // mean of TIROLO 2 and TIROHI 4
    d->velocita_rotazione = 0.0f;
    EXPECT_FLOAT_EQ(d->valore_blocco(false), 2.0f);
}

// TIPOBLOCCOSLIT 2 makes the preload depend on the filtered speed difference, so before the first
// update the limit is exactly 0 even though PRECARICA is 5.
TEST_F(Differenziale, ProgressivePreloadGrowsWithTheFilteredSpeedDifference)
{
    scrivi("diff", testo_differenziale(0, 0, 2, 5));
    rif<ruota_prova> r1(nuova_ruota(1.0f, 0.0f)), r2(nuova_ruota(1.0f, 0.0f));
    rif<differenziale_dy> d(new differenziale_dy("diff", r1, r2));
    EXPECT_EQ(d->limite_blocco(0.0f), 0.0f);
    r2->imposta_velocita(0.5f);
    d->aggiorna(2);  // LAGSLITT 0: the filter follows at once
    EXPECT_FLOAT_EQ(d->differenza_filtrata, 0.5f);
    // Worked out: 5 x 0.0000392 = 0.000196, times 0.5 / 500 gives 0.000000196. The tolerance has
    // to be this tight for so small a value to mean anything.
    EXPECT_NEAR(d->limite_blocco(0.0f), 5 * KGM * 0.5f / 500.0f, 1e-12);
}

// ---------------------------------------------------------------------------------------------

const char* const TESTO_FRENO =
    "DYXM TIPO: FRENORUOTA VERSIONE: 1.0\nTIPOFRENO: 0\nDIMENSIONI 0 1 2\nPASTIGLIE 0 1 2\nRAPPVENTILVROT 0.5 0.5 1\n"
    "MASSAD1 4 4\nINERZIAD1 0.03 0.03\nRAGGIOFRENOD1 0.15 0.15\nARAFFREDAMD1 0.05 0.05\nCAPACTERMICAD1 2000 2000\n"
    "ATTRITOP1 0.5 0.5\nTEMPOTTIMAP1 400 400\nTEMPDIMEZP1 300 300\nAREAPOMPANTIP1 0.002 0.002\n"
    "VITAMIND1(MJ) 1 1\nVITAMAXD1(MJ) 1 1\n";

class Freni : public ProvaComponenti {
protected:
    // Zeroed for each test, since the framework builds a new fixture every time. The pump and the
    // handbrake get its address, and they write clamped values and cleared flags back into it, so
    // the tests read the results here.
    comandi_veicolo_dy comandi{};
};

// The expected factors fit 1 / (1 + ((T - 400) / 300)^2), with 400 from TEMPOTTIMAP1 and 300 from
// TEMPDIMEZP1. At 700 and at 100 this gives 1 / 2, at 1000 it gives 1 / 5.
TEST_F(Freni, TorqueFadesAwayFromTheOptimumTemperature)
{
    scrivi("freno", TESTO_FRENO);
    struct caso {
        float temperatura, fattore;
    } casi[] = {{400, 1.0f}, {700, 0.5f}, {100, 0.5f}, {1000, 0.2f}};
    for (const caso& c : casi) {
        // Wheel and brake are new for each temperature, so heat and lost speed do not carry over
        // into the next case.
        rif<ruota_prova> r(nuova_ruota(1.0f, 0.5f));
        rif<freno_ruota_dy> f(new freno_ruota_dy("freno", r, nullptr));
        r->imposta_velocita(0.5f);  // with the disc's inertia added
        f->temperatura = c.temperatura;
        EXPECT_NEAR(f->fattore_temperatura(), c.fattore, 1e-6) << c.temperatura;
        f->frena(10.0f, 0.0f);
        r->aggiorna(2);
        // Pad area x friction x disc radius x pressure x factor. At 400 degrees this is 0.0015,
        // and a wheel of inertia 1.03 loses 0.001456 of its speed.
        const float coppia = 0.002f * 0.5f * 0.15f * 10.0f * c.fattore;
        EXPECT_NEAR(r->velocita_rotazione, 0.5f - coppia / r->inerzia, 1e-7) << c.temperatura;
    }
}

// Checks one light braking by its heat balance, then a braking so strong that its torque has to be
// cut to what the wheel still carries.
TEST_F(Freni, BrakingHeatsTheDiscByTheWorkDoneAndNeverReversesTheWheel)
{
    scrivi("freno", TESTO_FRENO);
    rif<ruota_prova> r(nuova_ruota(1.0f, 0.2f));
    rif<freno_ruota_dy> f(new freno_ruota_dy("freno", r, nullptr));
    EXPECT_FLOAT_EQ(r->inerzia, 1.03f);  // the disc's inertia joins the wheel's
    r->imposta_velocita(0.2f);
    const float t0 = f->temperatura;
    EXPECT_FLOAT_EQ(t0, (30.0f + 400.0f) * 0.5f);
    // Read before braking, because the heating that follows changes the factor. At the starting
    // 215 degrees it is about 0.724, so the torque is about 0.00109.
    const float coppia = 0.002f * 0.5f * 0.15f * 10.0f * f->fattore_temperatura();
    f->frena(10.0f, 0.0f);
    f->aggiorna(2);
    r->aggiorna(2);
    // The work is torque times the speed of 0.2 that the wheel had when frena was called, before
    // it slowed. Divided by 0.008 this is a rise of about 0.027 degrees.
    EXPECT_NEAR(f->temperatura - t0, 0.2f * coppia / (2000 * 4e-6f), 1e-5);

    // A brake far stronger than the wheel's momentum stops it and no more.
    for (int i = 0; i < 3; i++) {
        // Repeated because the second and third calls meet a wheel already at rest, which must
        // stay still instead of being pushed backwards.
        f->frena(1e6f, 0.0f);
        r->aggiorna(2);
        EXPECT_NEAR(r->velocita_rotazione, 0.0f, 1e-7);
    }
}

// The two runs start from 600 degrees and differ only in the wind, so the drop in temperature
// measures the effect of the air alone.
TEST_F(Freni, DiscCoolsFasterInFasterAir)
{
    scrivi("freno", TESTO_FRENO);
    ambiente_dy aria{{0, 0, 0}, 20.0f, 1.0f};
    float calo[2];
    for (int i = 0; i < 2; i++) {
        rif<ruota_prova> r(nuova_ruota(1.0f, 0.0f));
        rif<freno_ruota_dy> f(new freno_ruota_dy("freno", r, nullptr));
        f->temperatura = 600.0f;
        aria.vento[2] = i == 0 ? 0.0f : 0.05f;  // still air, then 90 km/h
        float forza[3] = {0, 0, 0}, coppia[3] = {0, 0, 0};
        // Hands the air to the brake, so it has to come before aggiorna, where the new temperature
        // is read. It must add no force and no torque of its own, which the sum below checks.
        f->calcola_forze(nullptr, aria, forza, coppia);
        f->aggiorna(2);
        calo[i] = 600.0f - f->temperatura;
        EXPECT_GT(calo[i], 0.0f);
        EXPECT_EQ(forza[0] + forza[1] + forza[2] + coppia[0] + coppia[1] + coppia[2], 0.0f);
    }
    EXPECT_GT(calo[1], 10.0f * calo[0]);
}

// Full wear with the damage switch on marks the part as failed and takes away its torque, while
// the rubbing still warms the disc.
TEST_F(Freni, WornPadsGiveNoTorqueButStillHeat)
{
    scrivi("freno", TESTO_FRENO);
    rif<ruota_prova> r(nuova_ruota(1.0f, 0.2f));
    rif<freno_ruota_dy> f(new freno_ruota_dy("freno", r, nullptr));
    r->imposta_velocita(0.2f);
    flag_simulazione = 1;
    f->usura = 1.0;
    const float t0 = f->temperatura;
    f->frena(10.0f, 0.0f);
    f->aggiorna(2);
    r->aggiorna(2);
    EXPECT_EQ(f->flag & COMPONENTE_GUASTO, COMPONENTE_GUASTO);
    // An exact comparison is right here: with no impulse given, the update must leave the speed
    // untouched.
    EXPECT_EQ(r->velocita_rotazione, 0.2f);
    EXPECT_GT(f->temperatura, t0);

    // Wear grows with the work only while the damage switch is on.
    f->azzera();
    // After azzera the same braking is done with the switch off and then on, at the same wheel
    // speed, so the switch alone decides whether usura moves from 0.
    flag_simulazione = 0;
    f->frena(10.0f, 0.0f);
    EXPECT_EQ(f->usura, 0.0);
    flag_simulazione = 1;
    f->frena(10.0f, 0.0f);
    EXPECT_GT(f->usura, 0.0);
}

// Follows one pump through its pressures, the clamping of the brake command, a recording played
// back, and changes of the balance. RIPARTIZIONE is the rear share, and the front gets what
// remains.
TEST_F(Freni, PumpPressuresFollowTheBalance)
{
    scrivi("pompa",
           "DYXM TIPO: POMPAFRENI VERSIONE: 2.0\nTIPOIMPFRENI 0\nMODIFINCORSA 1\nFRENATAMAX 1000 1000 1\n"
           "RIPARTIZIONE 30 50 4\nAREACILINANT 0.0005\nAREACILINPOS 0.001\nNUMRUOTEANT 2\nNUMRUOTEPOS 2\n");
    rif<pompa_freno_dy> p(new pompa_freno_dy("pompa"));
    p->imposta_comandi(&comandi);
    // The starting value is the middle of 30 and 50, as a fraction. The 4 steps between them make
    // one step 0.05.
    EXPECT_FLOAT_EQ(p->ripartizione.valore, 0.4f);
    // Share x maximum force / cylinder area: 0.02352 / 0.0005 = 47.04 in front and 0.01568 / 0.001
    // = 15.68 at the rear.
    EXPECT_FLOAT_EQ(p->pressione_anteriore(1.0f), 0.6f * 1000 * KGM / 0.0005f);
    EXPECT_FLOAT_EQ(p->pressione_posteriore(1.0f), 0.4f * 1000 * KGM / 0.001f);

    float f[3] = {0, 0, 0}, t[3] = {0, 0, 0};
    // Beyond the accepted range on purpose: calcola_dinamica writes the clamped 1.5 back into the
    // command itself.
    comandi.canale[CANALE_FRENO].valore = 2.0f;
    p->calcola_dinamica(f, t);
    EXPECT_EQ(comandi.canale[CANALE_FRENO].valore, 1.5f);
    registro_componente reg;
    reg.registra(*p);
    // Playback starts before the record is read, so the live command of 1.5 is kept aside. The
    // record then overwrites it with 1.0, and ending playback puts 1.5 back.
    p->inizia_riproduzione(reg);
    reg.rileggi(*p, 2);
    EXPECT_EQ(comandi.canale[CANALE_FRENO].valore, 1.0f);  // the record holds 0..1 in fifteenths
    p->termina_riproduzione();
    EXPECT_EQ(comandi.canale[CANALE_FRENO].valore, 1.5f);

    // The cases build on each other. A relative command moves the balance by one step whatever its
    // size, so 3 takes 0.40 to 0.45 and -1 takes it back. Absolute values are clamped, 0.9 to 0.5
    // and 0.1 to 0.3.
    struct caso {
        float valore;
        int intero;
        uint32_t bit;
        float atteso;
    } casi[] = {{0, 3, FLAG_COMANDO_RELATIVO, 0.45f}, {0, -1, FLAG_COMANDO_RELATIVO, 0.4f},
                {0.9f, 0, 0, 0.5f},                {0.1f, 0, 0, 0.3f}};
    for (const caso& c : casi) {
        if (c.bit)
            comandi.canale[CANALE_RIPARTIZIONE].intero = c.intero;
        else
            comandi.canale[CANALE_RIPARTIZIONE].valore = c.valore;
        comandi.canale[CANALE_RIPARTIZIONE].flag = FLAG_COMANDO_SCRITTO | c.bit;
        p->calcola_dinamica(f, t);
        p->aggiorna(2);
        EXPECT_NEAR(p->ripartizione.valore, c.atteso, 1e-6);
        // The pending bit must be gone after the step, or the same relative command would move the
        // balance again on the next one.
        EXPECT_EQ(comandi.canale[CANALE_RIPARTIZIONE].flag & FLAG_COMANDO_SCRITTO, 0u);
    }

    // Without MODIFINCORSA the commands are ignored (the pending bit still clears).
    scrivi("pompa2",
           "DYXM TIPO: POMPAFRENI VERSIONE: 2.0\nTIPOIMPFRENI 0\nMODIFINCORSA 0\nFRENATAMAX 1000 1000 1\n"
           "RIPARTIZIONE 30 50 4\nAREACILINANT 0.0005\nAREACILINPOS 0.001\nNUMRUOTEANT 2\nNUMRUOTEPOS 2\n");
    rif<pompa_freno_dy> q(new pompa_freno_dy("pompa2"));
    q->imposta_comandi(&comandi);
    // 0.5 lies inside the limits, so a pump that accepted the command would show it; staying at
    // 0.4 proves that it was ignored.
    comandi.canale[CANALE_RIPARTIZIONE].valore = 0.5f;
    comandi.canale[CANALE_RIPARTIZIONE].flag = FLAG_COMANDO_SCRITTO;
    q->calcola_dinamica(f, t);
    q->aggiorna(2);
    EXPECT_FLOAT_EQ(q->ripartizione.valore, 0.4f);
    EXPECT_EQ(comandi.canale[CANALE_RIPARTIZIONE].flag & FLAG_COMANDO_SCRITTO, 0u);
}

// The cylinder areas are equal and both brakes start at the same temperature, so the balance alone
// makes the speed losses differ.
TEST_F(Freni, PumpBrakesFrontAndRearWheelsWithTheirPressures)
{
    scrivi("freno", TESTO_FRENO);
    scrivi("pompa",
           "DYXM TIPO: POMPAFRENI VERSIONE: 2.0\nTIPOIMPFRENI 0\nMODIFINCORSA 1\nFRENATAMAX 1000 1000 1\n"
           "RIPARTIZIONE 40 40 1\nAREACILINANT 0.0005\nAREACILINPOS 0.0005\nNUMRUOTEANT 1\nNUMRUOTEPOS 1\n");
    rif<ruota_prova> ra(nuova_ruota(1.0f, 1.0f)), rp(nuova_ruota(1.0f, 1.0f));
    rif<freno_ruota_dy> fa(new freno_ruota_dy("freno", ra, nullptr)), fp(new freno_ruota_dy("freno", rp, nullptr));
    rif<pompa_freno_dy> p(new pompa_freno_dy("pompa"));
    ra->imposta_velocita(1.0f);
    rp->imposta_velocita(1.0f);
    p->imposta_comandi(&comandi);
    // The order of adding decides the axle: with NUMRUOTEANT 1 the first brake takes the front
    // pressure and the second the rear one.
    p->aggiungi_freno(fa);
    p->aggiungi_freno(fp);
    comandi.canale[CANALE_FRENO].valore = 0.5f;
    float f[3] = {0, 0, 0}, t[3] = {0, 0, 0};
    p->calcola_dinamica(f, t);
    ra->aggiorna(2);
    rp->aggiorna(2);
    const float perdita_ant = 1.0f - ra->velocita_rotazione, perdita_post = 1.0f - rp->velocita_rotazione;
    EXPECT_GT(perdita_post, 0.0f);
    // Inertia, friction and temperature factor cancel in the ratio, leaving 0.6 / 0.4 = 1.5.
    EXPECT_NEAR(perdita_ant / perdita_post, 0.6f / 0.4f, 1e-3);
}

// Four braked wheels are built but just the last two are handed to the handbrake, so the first two
// must keep their speed of exactly 1.
TEST_F(Freni, HandbrakeActsOnItsWheelsOnly)
{
    scrivi("freno", TESTO_FRENO);
    scrivi("mano", "DYXM TIPO: FRENOSTAZIONAMENTO VERSIONE: 1.0\nTIPOIMPFRENI 0\nFRENATAMAX 1000 3000 4\n"
                   "AREATOTCIL 1\nNUMRUOTE 2\n");
    rif<freno_stazionamento_dy> m(new freno_stazionamento_dy("mano"));
    m->imposta_comandi(&comandi);
    EXPECT_FLOAT_EQ(m->frenata_max.valore, 2000 * KGM);
    ruota_prova* ruote[4];
    freno_ruota_dy* freni[4];
    for (int i = 0; i < 4; i++) {
        ruote[i] = nuova_ruota(1.0f, 1.0f);
        freni[i] = new freno_ruota_dy("freno", ruote[i], nullptr);
        ruote[i]->imposta_velocita(1.0f);
    }
    m->aggiungi_freno(freni[2]);
    m->aggiungi_freno(freni[3]);
    comandi.canale[CANALE_FRENO_MANO].valore = 3.0f;
    float f[3] = {0, 0, 0}, t[3] = {0, 0, 0};
    m->calcola_dinamica(f, t);
    EXPECT_EQ(comandi.canale[CANALE_FRENO_MANO].valore, 1.0f);
    for (int i = 0; i < 4; i++) {
        ruote[i]->aggiorna(2);
        // Friction 0.5 x radius 0.15 x force 0.0784 x the factor of about 0.724, over inertia
        // 1.03, costs about 0.0041. The factor is still the starting one, as the brakes have not
        // been updated.
        const float atteso = i < 2 ? 1.0f : 1.0f - 0.5f * 0.15f * 2000 * KGM * freni[i]->fattore_temperatura() / ruote[i]->inerzia;
        EXPECT_NEAR(ruote[i]->velocita_rotazione, atteso, 1e-7) << i;
        // These are plain pointers, not held by rif, so they are released by hand. A failed EXPECT
        // does not leave the loop, so the releases are still reached.
        rilascia(freni[i]);
        rilascia(ruote[i]);
    }
}

}  // namespace

// Checks the law chosen by TIPOBLOCCOREAZ 3, where the locking torque comes from the reactions of
// the outputs and not from the drive.
TEST_F(Differenziale, ReactionSensingLockFollowsTheOutputsReactionsAndTheSplit)
{
    // No drive (input change 0) and no own inertia, so the solve leaves the split terms at 0 and each output's
    // reaction is minus its road impulse: A = -g1, B = -g2. Outputs of inertia 1 and 2, locking value L:
    //   X = (L - 1) min(|s A|, |(1 - s) B|) when A B >= 0, else 0;  limit = min(X, |s (A + B) - B|);
    //   needed = (r1 - r2 + w1 - w2) x 2/3 with r1 = -g1, r2 = -g2 / 2; the torque moved is needed clamped.
    // Output 1's impulse is then -T and output 2's +T.
    struct caso {
        const char* nome;
        // First case traced: s A is 0.003 and (1 - s) B is 0.007 in size, so X = 2 x 0.003 =
        // 0.006. The cap is |0.3 x -0.02 + 0.01| = 0.004, and needed is 0.095 x 2/3 = 0.063, so
        // 0.004 moves.
        float s, l, g1, g2, w1;
        float trasferita;  // T, worked out by hand
    } casi[] = {
        {"capped by the split", 0.3f, 3.0f, 0.01f, 0.01f, 0.1f, 0.004f},        // X 0.006, cap 0.004
        {"the weaker side limits", 0.3f, 3.0f, 0.01f, 0.002f, 0.1f, 0.0016f},   // X 0.0028, cap 0.0016
        {"an even split limits otherwise", 0.5f, 3.0f, 0.01f, 0.002f, 0.1f, 0.002f},  // X 0.002, cap 0.004
        {"reactions of opposite sign lock nothing", 0.3f, 3.0f, 0.01f, -0.01f, 0.1f, 0.0f},
        {"a locking value of 1 locks nothing", 0.3f, 1.0f, 0.01f, 0.01f, 0.1f, 0.0f},
        {"less than the limit is needed", 0.3f, 3.0f, 0.01f, 0.01f, 0.0f, -0.01f / 3},  // needed -0.00333
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const std::string s = std::to_string(c.s), l = std::to_string(c.l);
        // Written out here because testo_differenziale fixes RIPARTIZIONE at 0.5, while this law
        // depends on the split. Type 3 has bit 0x10 clear, so no HI lines are given.
        scrivi("diff", "DYXM TIPO: DIFFERENZIALE VERSIONE: 4.0\nEFFICIENZA 1\nEFFICINTERNA 1\nINERZIA 0\n"
                       "RAPPORTOPONTE 0.25 0.25 1\nRIPARTIZIONE " + s + " " + s + " 1\nTIPOBLOCCOREAZ 3\n"
                       "TIROLO " + l + " " + l + " 1\nRILASCIOLO " + l + " " + l + " 1\n"
                       "TIPOBLOCCOSLIT 0\nPRECARICA(KGM) 0 0 1\nESPONENTE 1\nLAGSLITT 0\nVITAMEDIA(MJ) 100 200\n");
        rif<ruota_prova> r1(nuova_ruota(1.0f, c.w1)), r2(nuova_ruota(2.0f, 0.0f));
        rif<differenziale_dy> d(new differenziale_dy("diff", r1, r2));
        // The road impulses go in before the solve, which works out the reactions from them.
        r1->coppia[0] = c.g1;
        r2->coppia[0] = c.g2;
        d->risolvi_accoppiamento(0.0f);
        d->applica_coppia(0.0f);
        // A positive T is taken from output 1 and given to output 2. In the last case T is
        // -0.00333, so the signs turn round and output 1 gains.
        EXPECT_NEAR(r1->impulso, -c.trasferita, 2e-7);
        EXPECT_NEAR(r2->impulso, c.trasferita, 2e-7);
    }
}
