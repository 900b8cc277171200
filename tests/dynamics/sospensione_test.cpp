// Suspensions: the spring-damper unit, the suspension travel and kinematics, the anti-roll bar and
// the central suspension.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MeccanicaDYX.h"
#include "pneumatico_prova.h"
#include "ruota_prova.h"

namespace {

// A test wheel on a body frame, carried by a suspension from a file.
struct angolo_prova {
    // One reference is held here, whether the frame was made for this corner or shared.
    cinematica_dy* corpo;
    ruota_prova* ruota;
    // Stays null until the file has loaded, which can fail.
    sospensione_dy* sosp = nullptr;

    // The file is a bare name, resolved to modelli/<name>.dyxm. Passing a shared body puts several
    // corners on one frame, as the anti-roll bar and the central suspension need; the caller keeps
    // its own reference.
    explicit angolo_prova(const char* file = "sosp_ant_sx", cinematica_dy* corpo_condiviso = nullptr)
        : corpo(corpo_condiviso ? corpo_condiviso : new cinematica_dy()), ruota(new ruota_prova("RUOTA"))
    {
        // A new frame already comes with the reference the destructor drops. A shared one needs an
        // extra reference, or the destructor would take the caller's.
        if (corpo_condiviso)
            corpo->trattieni();
        // The mass must be set before the suspension is built, because the suspension adds it to
        // its own unsprung mass: 12 + 25 from the file = 37.
        ruota->massa.valore = 12.0f;
        cinematica_dy* c = new cinematica_dy();
        c->matrice_locale[3][0] = -0.75f;
        c->matrice_locale[3][1] = 0.3f;
        // With the body as parent, the wheel's local position is its hub position in body
        // coordinates.
        c->imposta_genitore(corpo);
        ruota->imposta_cinematica(c);
        rilascia(c);
        try {
            sosp = new sospensione_dy(file, ruota, -0.75f, 0.3f, 0.0f);
        } catch (...) {
            // A destructor does not run for an object whose constructor throws, so the wheel and
            // the body are released here. The error is then passed on unchanged for the test to
            // read.
            rilascia(ruota);
            rilascia(corpo);
            throw;
        }
    }
    ~angolo_prova()
    {
        rilascia(sosp);
        rilascia(ruota);
        rilascia(corpo);
    }

    // One step with an upward load on the wheel, in the order of the vehicle: the suspension's step
    // reads the wheel's accumulators, then the wheel moves to its new hub.
    void passo(float carico)
    {
        // The load is assigned, not added, so each step carries exactly the value passed in.
        ruota->forza[1] = carico;
        float f[3] = {0, 0, 0}, t[3] = {0, 0, 0};
        sosp->calcola_dinamica(f, t);
        ruota->aggiorna(0);
        // The suspension only computes posizione_mozzo; copying it into the frame is what moves
        // the wheel. Without the copy and the aggiorna after it, the wheel's frame would stay at
        // the old hub.
        for (int i = 0; i < 3; i++)
            ruota->cinematica->matrice_locale[3][i] = ruota->posizione_mozzo[i];
        ruota->cinematica->aggiorna();
    }
    float corsa() const { return sosp->cinematica_sosp.corsa; }
};

class Sospensione : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    // Writes the demo models into the temporary folder before each test, so a test may overwrite
    // them freely.
    void SetUp() override { prepara_modelli_demo(); }

    // The demo file as text. Tests replace single pieces of it to get a variant that is valid in
    // everything else.
    static std::string testo_demo() { return cartella_temporanea::leggi("modelli/sosp_ant_sx.dyxm"); }
};

}  // namespace

TEST_F(Sospensione, DemoFileLoadsAndResetsAtTheBumpStop)
{
    angolo_prova a;
    const gruppo_molla_ammortizzatore_dy& u = a.sosp->unita;
    EXPECT_EQ(u.flag_molla, 3);
    EXPECT_FLOAT_EQ(u.corsa.massimo, 0.14f);
    EXPECT_FLOAT_EQ(u.corsa.valore, 0.12f);
    EXPECT_FLOAT_EQ(u.tampone.valore, 0.01f);  // bump stop and preload start at their minimum
    EXPECT_FLOAT_EQ(u.precarica.valore, 0.0f);
    // The file's stiffness is 80; the factor 0.00392 turns it into the units of the step.
    EXPECT_FLOAT_EQ(u.k_lineare.valore, 80 * 0.00392f);
    // The reset travel is the full travel less the bump stop: 0.14 - 0.01.
    EXPECT_FLOAT_EQ(a.corsa(), 0.13f);
    EXPECT_FLOAT_EQ(a.sosp->massa, 37.0f);
    EXPECT_FLOAT_EQ(a.ruota->inclinazione_perno, -8 * 0.0175f);  // left side: top towards +x
    EXPECT_FLOAT_EQ(a.ruota->max_vel_lat.valore, 40.0f / 1800.0f);
}

TEST_F(Sospensione, KinematicsPassThroughEveryPoint)
{
    angolo_prova a;
    cinematica_sospensione_dy& k = a.sosp->cinematica_sosp;
    ASSERT_EQ(k.curve->punti, 3);
    // Extensions 0, 0.07, 0.14 are travels 0.14, 0.07, 0; hub y offsets 0.07, 0, -0.07 from the
    // construction hub; camber -1, -0.5, 0 degrees.
    const float corse[3] = {0.14f, 0.07f, 0.0f};
    const float mozzo_y[3] = {0.3f + 0.07f, 0.3f, 0.3f - 0.07f};
    const float camber[3] = {-1.0f * 0.0175f, -0.5f * 0.0175f, 0.0f};
    for (int i = 0; i < 3; i++) {
        // valuta fills valore and derivata for one travel, so both must be read before the next
        // call.
        k.valuta(corse[i]);
        EXPECT_NEAR(k.valore[cinematica_sospensione_dy::MOZZO_Y], mozzo_y[i], 1e-5f) << i;
        EXPECT_NEAR(k.valore[cinematica_sospensione_dy::MOZZO_X], -0.75f, 1e-5f) << i;
        EXPECT_NEAR(k.valore[cinematica_sospensione_dy::CAMPANATURA], camber[i], 1e-6f) << i;
        // The hub rises 0.07 for each 0.07 of travel, so the slope is 1.
        EXPECT_NEAR(k.derivata[cinematica_sospensione_dy::MOZZO_Y], 1.0f, 1e-4f) << i;
    }
}

TEST_F(Sospensione, SuspensionsOfOneFileShareItsCurvesAndARewrittenFileGetsItsOwn)
{
    angolo_prova a, b;
    // Comparing the pointers shows that the curves are shared, not merely equal.
    EXPECT_EQ(a.sosp->cinematica_sosp.curve, b.sosp->cinematica_sosp.curve);
    // The same path with another camber curve while the first lives.
    cartella_temporanea::scrivi("modelli/sosp_ant_sx.dyxm",
                                sostituisci(testo_demo(), "CAMP -1.0 -0.5 0", "CAMP -2.0 -1.0 0"));
    angolo_prova c;
    // The path is the same but the contents differ, so the name alone must not decide which curves
    // are reused.
    ASSERT_NE(c.sosp->cinematica_sosp.curve, a.sosp->cinematica_sosp.curve);
    // The new curves are evaluated first; the older suspension must still give its own -1 degree
    // afterwards.
    c.sosp->cinematica_sosp.valuta(0.14f);
    a.sosp->cinematica_sosp.valuta(0.14f);
    const int camp = cinematica_sospensione_dy::CAMPANATURA;
    EXPECT_NEAR(c.sosp->cinematica_sosp.valore[camp], -2.0f * 0.0175f, 1e-6f);
    EXPECT_NEAR(a.sosp->cinematica_sosp.valore[camp], -1.0f * 0.0175f, 1e-6f);
    // The derivative of the shared polynomial: camber -1, -0.5, 0 degrees over travels 0.14, 0.07, 0 is a
    // line of slope -1 / 0.14 degrees per metre.
    EXPECT_NEAR(a.sosp->cinematica_sosp.derivata[camp], -0.0175f / 0.14f, 1e-4f);
}

TEST_F(Sospensione, BadPointSetsAreLoadErrors)
{
    // Each row swaps one piece of the demo text for another, so the expected message can only come
    // from that change. With a count of 17 the lines still hold three values, yet the count is
    // what must be reported. In the last row two points share the extension 0.07 with different
    // hub heights, which no single curve can pass through.
    struct caso {
        const char* da;
        const char* a;
        const char* errore;
    } casi[] = {
        {"TIPO: SOSPENSIONE", "TIPO: RUOTA", "File sospensione non compatibile DYXM"},
        {"OFFSETXYZANGOLI 3", "XYZ 3", "file di tipo errato!"},
        {"OFFSETXYZANGOLI 3", "OFFSETXYZANGOLI 1", "troppi pochi punti estensioni corsa!"},
        {"OFFSETXYZANGOLI 3", "OFFSETXYZANGOLI 17", "troppi punti estensioni corsa!"},
        {"ESTENSCORSA 0 0.07 0.14", "ESTENSCORSA 0 0.07 0.07", "punti estensioni corsa troppo vicini: usare meno punti!"},
    };
    for (const caso& c : casi) {
        cartella_temporanea::scrivi("modelli/guasta.dyxm", sostituisci(testo_demo(), c.da, c.a));
        const char* errore = nullptr;
        try {
            angolo_prova a("guasta");
        } catch (const char* e) {
            // Load errors are plain strings, not std::exception.
            errore = e;
        }
        ASSERT_NE(errore, nullptr) << c.a;
        EXPECT_STREQ(errore, c.errore);
    }
}

TEST_F(Sospensione, TwoPointsGiveStraightLines)
{
    // PUNTI gives absolute hub positions where OFFSET gives distances from the construction hub:
    // HUBX 1 means 1.0 here, not -0.75 + 1.
    std::string t = sostituisci(testo_demo(), "OFFSETXYZANGOLI 3", "PUNTIXYZANGOLI 2");
    t = sostituisci(t, "ESTENSCORSA 0 0.07 0.14\nHUBX 0 0 0\nHUBY 0.07 0 -0.07\nHUBZ 0 0 0\nINCID 0 0 0\nCONV 0 0 0\nCAMP -1.0 -0.5 0",
                    "ESTENSCORSA 0 0.14\nHUBX 1 1\nHUBY 0.5 0.2\nHUBZ 0 0\nINCID 0 0\nCONV 0 0\nCAMP 0 -1");
    cartella_temporanea::scrivi("modelli/due.dyxm", t);
    angolo_prova a("due");
    cinematica_sospensione_dy& k = a.sosp->cinematica_sosp;
    // The travel 0.035 is a quarter of 0.14. Extension runs the other way, so HUBY goes from 0.2
    // at travel 0 to 0.5 at full travel, and a quarter of the way is 0.275.
    k.valuta(0.035f);
    EXPECT_NEAR(k.valore[cinematica_sospensione_dy::MOZZO_Y], 0.2f + 0.3f * 0.25f, 1e-5f);
    EXPECT_NEAR(k.valore[cinematica_sospensione_dy::MOZZO_X], 1.0f, 1e-6f);  // absolute positions
    EXPECT_NEAR(k.derivata[cinematica_sospensione_dy::MOZZO_Y], 0.3f / 0.14f, 1e-4f);
}

TEST_F(Sospensione, SpringAndBumpStopForces)
{
    angolo_prova a;
    // Forces are negative because they push against the travel. At x = 0.07 the spring is
    // compressed by 0.07 - 0.02 = 0.05; below 0.02 it is slack and must not pull.
    const gruppo_molla_ammortizzatore_dy& u = a.sosp->unita;
    const float k = u.k_lineare.valore;
    // The spring starts at x = L - c - p = 0.02; the bump stop acts only past L - t = 0.13.
    struct caso {
        float x, atteso;
    } casi[] = {
        {0.0f, 0.0f},
        {0.02f, 0.0f},
        {0.07f, -k * 0.05f},
        {0.13f, -k * 0.11f},
        {0.135f, -k * 0.115f - (0.0001f / 0.005f - 0.01f) * u.k_tampone.valore},
        {0.2f, -k * 0.18f - (0.0001f / 0.001f - 0.01f) * u.k_tampone.valore},
    };
    // The bump stop follows t * t / (L - x) - t, with t = 0.01. At x = 0.13 that is 0.01 - 0.01 =
    // 0, so it sets in without a jump; at 0.135 it is 0.02 - 0.01 = 0.01. Past full travel the
    // remaining distance is held at 0.001, so x = 0.2 gives a finite 0.09 instead of a change of
    // sign.
    for (const caso& c : casi)
        EXPECT_NEAR(u.forza_molla(c.x), c.atteso, 1e-6f) << c.x;
}

TEST_F(Sospensione, BilinearDampingWithItsKnees)
{
    std::string t = sostituisci(testo_demo(), "AMMORTIZZATORE 0\nAMMOLO 2000 4000 8\nRIMBLO 3000 6000 8",
                                "AMMORTIZZATORE 1\nAMMOLO 2000 4000 8\nRIMBLO 3000 6000 8\nAMMOHI 1000 1000 1\n"
                                "RIMBHI 1500 1500 1\nSOGLIA 0.001 0.001 1");
    cartella_temporanea::scrivi("modelli/ammo.dyxm", t);
    angolo_prova a("ammo");
    const gruppo_molla_ammortizzatore_dy& u = a.sosp->unita;
    // Damping starts in the middle of its range, unlike the bump stop: 2000 to 4000 gives 3000.
    // AMMOHI has equal ends and so is fixed at 1000.
    const float lo = 3000 * 0.002f, hi = 1000 * 0.002f, s = 0.001f * 0.002f;
    EXPECT_FLOAT_EQ(u.coefficiente_smorzamento(0.5f * s), lo);
    // Beyond the knee the force c v grows with the high-speed slope, continuous at the knee.
    float v = 3.0f * s;
    // The function returns force divided by speed, not the local slope. At v = 3 s, with lo = 6
    // and hi = 2, the force is 6 s + 2 * 2 s = 10 s, and the coefficient is 10 / 3.
    EXPECT_NEAR(u.coefficiente_smorzamento(v) * v, lo * s + hi * (v - s), 1e-9f);
    // Rebound without its own knee mirrors the bump knee.
    const float rlo = 4500 * 0.002f, rhi = 1500 * 0.002f;
    // Negative speed is rebound. Here rlo = 9 and rhi = 3, so at 3 s the force is 15 s and the
    // coefficient 5, again positive.
    EXPECT_NEAR(u.coefficiente_smorzamento(-v) * -v, -(rlo * s + rhi * (v - s)), 1e-9f);
    EXPECT_FLOAT_EQ(u.coefficiente_smorzamento(-0.5f * s), rlo);
}

TEST_F(Sospensione, ConstantLoadSettlesAtTheSpringBalance)
{
    angolo_prova a;
    const float carico = 0.01f;
    const gruppo_molla_ammortizzatore_dy& u = a.sosp->unita;
    // k (x - L + c) = load - weight of the unsprung mass (the hub rises 1:1 with the travel).
    const float atteso = u.corsa.massimo - u.corsa.valore + (carico - 0.0000392f * a.sosp->massa) / u.k_lineare.valore;
    // Each swing away from the balance is smaller than the one before.
    float e2 = 1.0f, e1 = 1.0f, picco = 1.0f;
    for (int i = 0; i < 1000; i++) {
        a.passo(carico);
        float e = std::fabs(a.corsa() - atteso);
        // e1 is a local peak if it exceeds the value before it and is not below the one after.
        // Starting both at 1.0 keeps the first samples from counting as a peak.
        if (e1 > e2 && e1 >= e) {
            EXPECT_LE(e1, picco) << "step " << i;
            picco = e1;
        }
        e2 = e1;
        e1 = e;
    }
    EXPECT_NEAR(a.corsa(), atteso, 0.001f);
    // The hub is at its construction height of 0.3 when the travel is 0.07.
    EXPECT_NEAR(a.ruota->posizione_mozzo[1], 0.3f + a.corsa() - 0.07f, 1e-4f);
}

TEST_F(Sospensione, LightlyDampedLoadSwingsAboutTheBalanceAndSettles)
{
    // The demo damping is near critical for a wheel alone: a tenth of it shows the swing.
    std::string testo = sostituisci(testo_demo(), "AMMOLO 2000 4000 8", "AMMOLO 200 400 8");
    testo = sostituisci(testo, "RIMBLO 3000 6000 8", "RIMBLO 300 600 8");
    cartella_temporanea::scrivi("modelli/sosp_leggera.dyxm", testo);
    angolo_prova a("sosp_leggera");
    const float carico = 0.01f;
    const gruppo_molla_ammortizzatore_dy& u = a.sosp->unita;
    const float atteso = u.corsa.massimo - u.corsa.valore + (carico - 0.0000392f * a.sosp->massa) / u.k_lineare.valore;
    // Signed swings: the sign alternates about the balance and each is smaller than the one before.
    std::vector<float> picchi;
    float e2 = 0.0f, e1 = 0.0f;
    for (int i = 0; i < 2000; i++) {
        a.passo(carico);
        const float e = a.corsa() - atteso;
        // The first two steps only fill e2 and e1. Swings under 0.0005 are left out as too small
        // to judge, and a peak is taken only on the side opposite to the last one, so a swing is
        // counted once.
        if (i >= 2 && std::fabs(e1) > 0.0005f && std::fabs(e1) >= std::fabs(e2) && std::fabs(e1) >= std::fabs(e) &&
            (picchi.empty() || (picchi.back() > 0) != (e1 > 0)))
            picchi.push_back(e1);
        e2 = e1;
        e1 = e;
    }
    // Without enough peaks the loop below would pass while checking almost nothing.
    ASSERT_GE(picchi.size(), 3u) << "an oscillation about the balance";
    for (size_t i = 1; i < picchi.size(); i++) {
        EXPECT_LT(picchi[i] * picchi[i - 1], 0.0f) << i;
        EXPECT_LT(std::fabs(picchi[i]), std::fabs(picchi[i - 1])) << i;
    }
    EXPECT_NEAR(a.corsa(), atteso, 0.001f);
}

TEST_F(Sospensione, TravelStopsAtTheBumpStopWithTheRemainingDistance)
{
    angolo_prova a;
    // With no load the spring pushes the wheel away from the reset position, which leaves some
    // travel to cover before the stop.
    a.passo(0.0f);
    float prima = a.corsa();
    ASSERT_LT(prima, 0.13f);
    cinematica_sospensione_dy& k = a.sosp->cinematica_sosp;
    // The loop ends with the step that reaches the stop, so prima holds the travel just before it.
    for (int i = 0; i < 20 && a.corsa() < 0.13f; i++) {
        prima = a.corsa();
        a.passo(100.0f);
    }
    EXPECT_FLOAT_EQ(a.corsa(), 0.13f);
    // The speed, in metres per step, must be the distance really covered in that last step and not
    // the larger one the load asked for.
    EXPECT_FLOAT_EQ(k.velocita, 0.13f - prima);
}

TEST_F(Sospensione, SetupRoundTrip)
{
    angolo_prova a;
    sospensione_dy& s = *a.sosp;
    s.unita.k_lineare.valore = 95 * 0.00392f;
    s.unita.tampone.valore = 0.02f;
    s.convergenza.valore = 0.25f * 0.0175f;
    s.incidenza.valore = 6 * 0.0175f;
    {
        // The block closes the file, so everything is written before it is opened again for
        // reading.
        file f("s.setup", file_scrittura);
        s.scrivi_setup(f);
    }
    // Puts the defaults back. Otherwise the values would still be in memory and the reading would
    // prove nothing.
    s.azzera();
    {
        file f("s.setup", file_lettura);
        s.leggi_setup(f);
    }
    EXPECT_NEAR(s.unita.k_lineare.valore, 95 * 0.00392f, 1e-6f);
    EXPECT_NEAR(s.unita.tampone.valore, 0.02f, 1e-6f);
    EXPECT_NEAR(s.convergenza.valore, 0.25f * 0.0175f, 1e-6f);
    EXPECT_NEAR(s.incidenza.valore, 6 * 0.0175f, 1e-6f);
    std::string t = cartella_temporanea::leggi("s.setup");
    // The setup is written in the units of the file, 95.0 and not 0.3724; the angle below is
    // likewise in degrees.
    EXPECT_EQ(t.rfind("KLINEARE 95.0", 0), 0u) << t;
    EXPECT_NE(t.find("\nINCIDENZA 6.0"), std::string::npos) << t;
}

TEST_F(Sospensione, AntiRollBarActsOnTravelDifferenceOnly)
{
    cinematica_dy* corpo = new cinematica_dy();
    {
        // The inner block destroys the bar first, then the two corners, before the last reference
        // to the body is dropped.
        angolo_prova sx("sosp_ant_sx", corpo), dx("sosp_ant_dx", corpo);
        barra_rollio_dy barra("barra_ant", sx.sosp, dx.sosp);
        EXPECT_FLOAT_EQ(barra.durezza.valore, 200 * 0.00392f);
        cinematica_sospensione_dy& a = sx.sosp->cinematica_sosp;
        cinematica_sospensione_dy& b = dx.sosp->cinematica_sosp;
        float f[3] = {0, 0, 0}, t[3] = {0, 0, 0};

        // Travel and impulse are set by hand and no suspension step runs, so whatever appears in
        // impulso comes from the bar.
        a.corsa = b.corsa = 0.05f;
        a.impulso = b.impulso = 0.0f;
        barra.calcola_dinamica(f, t);
        EXPECT_EQ(a.impulso, 0.0f);
        EXPECT_EQ(b.impulso, 0.0f);

        a.corsa = 0.06f;
        b.corsa = 0.04f;
        barra.calcola_dinamica(f, t);
        // The difference 0.06 - 0.04 = 0.02 times the stiffness 0.784 gives 0.01568: against the
        // travel on the more compressed side, and the same amount with it on the other.
        EXPECT_FLOAT_EQ(a.impulso, -0.02f * barra.durezza.valore);
        EXPECT_FLOAT_EQ(b.impulso, -a.impulso);
    }
    rilascia(corpo);
}

TEST_F(Sospensione, CentralSuspensionWithoutInerterOrDampingLeavesEachStep)
{
    // Mass, spring rate, preload and damping are all 0, so the unit has nothing to pass on to the
    // corners it joins.
    cartella_temporanea::scrivi("modelli/centrale.quvm",
                                "QUVM TIPO: SOSPENSIONECENTRALE X X\nMASSAJDAMPER 0 0 1\nMOLLA 0\nKLINEARE 0 0 1\n"
                                "CORSA 0.10 0.14 4\nPRECARICA 0 0 1\nTAMPONE 0.01 0.03 4\nAMMORTIZZATORE 0\n"
                                "AMMOLO 0 0 1\nRIMBLO 0 0 1\n");
    cinematica_dy* corpo = new cinematica_dy();
    {
        // a and b are joined by the central suspension; c and d get the same loads without it and
        // serve as the reference.
        angolo_prova a("sosp_ant_sx", corpo), b("sosp_ant_sx", corpo), c("sosp_ant_sx", corpo), d("sosp_ant_sx", corpo);
        sospensione_centrale_dy* centrale = new sospensione_centrale_dy("centrale", a.sosp, b.sosp);
        EXPECT_TRUE(a.sosp->collegata);
        EXPECT_FLOAT_EQ(centrale->unita.corsa.valore, 0.14f);
        for (int i = 0; i < 300; i++) {
            float f[3] = {0, 0, 0}, t[3] = {0, 0, 0};
            // The first load swings between 0.008 and 0.016 while the second stays at 0.006, so
            // the joined corners move differently.
            float ca = 0.012f + 0.004f * std::sin(i * 0.05f), cb = 0.006f;
            // The central suspension steps before the corners do, so the loads must already be on
            // the wheels; passo writes the same values again.
            a.ruota->forza[1] = ca;
            b.ruota->forza[1] = cb;
            centrale->calcola_dinamica(f, t);
            a.passo(ca);
            b.passo(cb);
            c.passo(ca);
            d.passo(cb);
            ASSERT_NEAR(a.corsa(), c.corsa(), 1e-6f) << i;
            ASSERT_NEAR(b.corsa(), d.corsa(), 1e-6f) << i;
        }
        rilascia(centrale);
    }
    rilascia(corpo);
}

TEST(Cerniera, SwingsUnderGravityUpToItsLimitAndNoFurther)
{
    cinematica_dy* corpo = new cinematica_dy();
    elemento_collassabile_dy* e = new elemento_collassabile_dy("COFANO", corpo, 0.0f, 0.5f, 1.0f);
    e->termini_attrito[2] = 0.2f;
    cerniera_dy* c = new cerniera_dy("CERNIERA", e, 2.0f, 0.0f, 0.0f);
    // The axis was given with length 2 and must come back with length 1.
    EXPECT_FLOAT_EQ(c->asse[0], 1.0f);
    float precedente = 0.0f;
    bool raggiunto = false;
    for (int i = 0; i < 3000; i++) {
        c->aggiorna(2 * i);
        EXPECT_LE(std::fabs(c->angolo), 0.5f);
        EXPECT_GE(c->angolo, precedente);  // gravity alone swings it one way
        precedente = c->angolo;
        // Exact equality is intended: the angle is set to the limit, not merely brought near it.
        raggiunto = raggiunto || c->angolo == 0.5f;
    }
    EXPECT_TRUE(raggiunto);
    EXPECT_FLOAT_EQ(e->cinematica->vel_angolare_rel[0], 0.0f);  // held at the limit
    c->azzera();
    EXPECT_EQ(c->angolo, 0.0f);
    rilascia(c);
    rilascia(e);
    rilascia(corpo);
}

TEST_F(Sospensione, TravelWithoutMassOrDampingStaysFinite)
{
    // Removes what could give the travel any inertia or resistance: the unsprung mass, the damping
    // and, with a flat HUBY, the link between travel and hub height. A division by their sum would
    // then give an infinity or a NaN.
    std::string t = sostituisci(testo_demo(), "MASSANONSOSP 25", "MASSANONSOSP 0");
    t = sostituisci(t, "AMMOLO 2000 4000 8\nRIMBLO 3000 6000 8", "AMMOLO 0 0 1\nRIMBLO 0 0 1");
    t = sostituisci(t, "HUBY 0.07 0 -0.07", "HUBY 0 0 0");
    cartella_temporanea::scrivi("modelli/vuota.dyxm", t);
    angolo_prova a("vuota");
    a.ruota->massa.valore = 0.0f;
    // The wheel's mass changed after the suspension had read it, so the total has to be worked out
    // again.
    a.sosp->applica_setup();
    for (int i = 0; i < 10; i++)
        a.passo(0.01f);
    EXPECT_TRUE(std::isfinite(a.corsa()));
    EXPECT_TRUE(std::isfinite(a.ruota->posizione_mozzo[1]));
}
