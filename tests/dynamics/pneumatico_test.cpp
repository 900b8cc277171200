// The thermo-mechanical tyre: file, setup, contact forces, spin, heat and wear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "pneumatico_prova.h"
#include "QUV3base.h"
#include "supporto_dy.h"

namespace {

constexpr float GRADO = 3.14159265f / 180.0f;
// One step lasts 2 ms, so 20 m/s is 0.04 m/step.
constexpr float V20 = 20.0f * MS_PROVA;   // 20 m/s
// 300 kgf is 0.01176 in per-step impulse units. On the demo tyre's middle stiffness of 0.9996 it
// needs a penetration of about 11.8 mm.
constexpr float CARICO = 300.0f * KGF_PROVA;

// Reads the copy in modelli/ under the current folder, so prepara_modelli_demo must have run. A
// test that rewrites that copy gets its own edited text back from then on.
std::string testo_demo(const char* nome = "pneumatico_ant")
{
    return cartella_temporanea::leggi(std::string("modelli/") + nome + ".dyxm");
}

// The load-independent upper bound of the rubber friction limit at load n (x = 0, full area).
float limite_massimo(ruota_ttm_dy& g, float n)
{
    // The contact pressure is c2 n^e2, so the area is n / (c2 n^e2) = n^(1 - e2) / c2. For
    // compound 0 at 300 kgf the pressure is 0.574 and the area 0.0205, which makes the limit 0.8 +
    // 0.32 x 0.85 / 0.574 = 1.27 times the load.
    const mescola_dy& m = g.mescola_attuale();
    float area = std::pow(n, 1.0f - m.e2) / m.c2;
    return m.g0.valore * n + m.p0.valore * m.perc_pieni.valore * area;
}

// Steady lateral force at slip angle alfa with the spin held at pure rolling; from a reset, or with
// the nine zone temperatures given.
float forza_laterale(banco_pneumatico& b, float alfa, float carico, int passi = 250,
                     const float* temperature = nullptr)
{
    // The reset lets one rig serve a whole sweep of angles, because no force state or heat is left
    // from the previous call. The given temperatures are copied after it, since the reset puts the
    // zones back to their starting values.
    b.gomma->azzera();
    if (temperature != nullptr)
        std::copy(temperature, temperature + 9, b.gomma->temperature);
    // The load comes first because spin_rotolamento uses the depth it sets: the rolling radius is
    // 0.31 less the penetration.
    b.imposta_carico(carico);
    b.imposta_velocita(V20, alfa);
    float spin = b.spin_rotolamento() * std::cos(alfa);
    // passo imposes a held spin only after the contact has been computed. Without this step in the
    // air, the first loaded contact would still see the spin left by the reset.
    b.avvia_rotazione(spin);
    float f[3] = {0, 0, 0};
    // 250 steps are 0.5 s, or 10 m of road, which lets the relaxation build up. Each step
    // overwrites f, so the result is the force of the last step and not a mean. With alfa positive
    // the body slides towards +x and the force points towards -x, which is why callers negate it.
    for (int i = 0; i < passi; i++)
        b.passo(&spin, f);
    return f[0];
}

// Steady longitudinal force at slip ratio s (spin = (1 + s) x rolling spin).
float forza_longitudinale(banco_pneumatico& b, float s, int passi = 250)
{
    b.gomma->azzera();
    b.imposta_carico(CARICO);
    b.imposta_velocita(V20);
    // At s = 0.05 the wheel turns 5 % faster than rolling, at s = 1 twice as fast, and at s = -1
    // the spin is zero and the wheel is locked.
    float spin = (1.0f + s) * b.spin_rotolamento();
    b.avvia_rotazione(spin);
    float f[3] = {0, 0, 0};
    for (int i = 0; i < passi; i++)
        b.passo(&spin, f);
    return f[2];
}

// SetUp runs before each test and overwrites existing copies of the demo files, so a test that
// rewrites pneumatico_ant.dyxm does not hand its numbers to the next one.
class Pneumatico : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    void SetUp() override { prepara_modelli_demo(); }
};

}  // namespace

// The arguments after the force are the limit L = 1, the linear share u = 0.5 and the stretch
// factor n = 3. The curve starts at u L = 0.5 with r = 0.5 left to the limit, so it must arrive
// there at a force of 0.5 + 3 x 0.5 = 2.
TEST(SaturaForza, LinearThenSmoothToTheLimit)
{
    struct caso {
        float forza, atteso;
    } casi[] = {
        {0.2f, 0.2f},   // below u L: unchanged
        {0.5f, 0.5f},   // at u L
        {10.0f, 1.0f},  // far beyond: the limit
        {2.0f, 1.0f},   // d = n r exactly
    };
    for (const caso& c : casi)
        EXPECT_NEAR(satura_forza(c.forza, 1.0f, 0.5f, 3.0f), c.atteso, 1e-6f) << c.forza;
    // Slope 1 at the join and below the limit in between.
    float a = satura_forza(0.5001f, 1.0f, 0.5f, 3.0f);
    // A curve that left the join with slope 0.5 would give 0.50005 here, fifty times the tolerance
    // away.
    EXPECT_NEAR(a, 0.5001f, 1e-6f);
    // 1.2 lies inside the curved part, between the join at 0.5 and the end at 2. The result must
    // therefore be strictly between the linear share and the limit.
    float m = satura_forza(1.2f, 1.0f, 0.5f, 3.0f);
    EXPECT_GT(m, 0.5f);
    EXPECT_LT(m, 1.0f);
}

TEST_F(Pneumatico, DemoFileLoadsWithReferenceTemperatureAndCompounds)
{
    banco_pneumatico b;
    ruota_ttm_dy& g = *b.gomma;
    EXPECT_EQ(g.numero_mescole(), 2);
    EXPECT_EQ(g.mescola.valore, 0);
    EXPECT_FLOAT_EQ(g.raggio_cerchio.valore, 0.2f);
    // 0.00392 is 100 times KGF_PROVA, so a figure of 1000 in the file stands for 1000 kgf per
    // centimetre, held internally as 3.92 per metre.
    EXPECT_FLOAT_EQ(g.k_cerchio.valore, 1000 * 0.00392f);
    EXPECT_FLOAT_EQ(g.larghezza.valore, 0.225f);
    EXPECT_FLOAT_EQ(g.inerzia, 1.2f);
    // (4 - LOGFAPICCO0GRADI) x 8 with -5: 72 C, where new tyres start; -4.5 gives 68.
    EXPECT_FLOAT_EQ(g.mescole[0].t0, 72.0f);
    EXPECT_FLOAT_EQ(g.mescole[1].t0, 68.0f);
    EXPECT_FLOAT_EQ(g.temperatura(0), 72.0f);
    EXPECT_FLOAT_EQ(g.temperatura(5), 72.0f);
    // The tyre has nine zones, 0 to 8. An index on either side of them must return 0 and not read
    // a neighbouring field.
    EXPECT_FLOAT_EQ(g.temperatura(9), 0.0f);
    EXPECT_FLOAT_EQ(g.temperatura(-1), 0.0f);
    // 1.7 is the middle of the file's 1.4 to 2.0 range and 0.4 converts it to internal units,
    // giving 0.68. The hot pressure equals the set one here because the carcass is still at its
    // reference temperature.
    EXPECT_FLOAT_EQ(g.pressione(), 1.7f * 0.4f);
    EXPECT_EQ(g.sagome.numero, 1);
    EXPECT_EQ(g.modello_attrito.valore, 1);
}

TEST_F(Pneumatico, RimLinesAreOptional)
{
    std::string t = sostituisci(testo_demo(), "RCERCHIO 0.2\nKCERC 1000\nLCERC 20000\n", "");
    cartella_temporanea::scrivi("modelli/senza_cerchio.dyxm", t);
    banco_pneumatico b("senza_cerchio");
    // These three are the loader's own defaults, used when the lines are absent. The rim radius
    // differs from the demo's 0.2, which shows the value did not come from the file.
    EXPECT_FLOAT_EQ(b.gomma->raggio_cerchio.valore, 0.175f);
    EXPECT_FLOAT_EQ(b.gomma->k_cerchio.valore, 3.92f);
    EXPECT_FLOAT_EQ(b.gomma->l_cerchio.valore, 40.0f);
    // Width and radius are still in the file. They must load unchanged, so looking for the missing
    // rim lines may not consume or shift the lines that remain.
    EXPECT_FLOAT_EQ(b.gomma->larghezza.valore, 0.225f);
    EXPECT_FLOAT_EQ(b.gomma->raggio.valore, 0.31f);
}

TEST_F(Pneumatico, EightCompoundsLoadNineFail)
{
    // The file is cut into the text before the first compound, that compound's block, and the text
    // from MAXVELSVERG on. The second compound is dropped, so each generated file repeats the
    // first block and all its compounds have a reference of 72 C.
    std::string t = testo_demo();
    size_t inizio = t.find("G0PICCORISPFREQ");
    size_t secondo = t.find("G0PICCORISPFREQ", inizio + 1);
    size_t fine = t.find("MAXVELSVERG");
    std::string testa = t.substr(0, inizio), blocco = t.substr(inizio, secondo - inizio), coda = t.substr(fine);
    auto con_mescole = [&](int n) {
        // The upper limit on the MESCOLA line also tells the loader how many blocks follow, so it
        // has to change together with the number of blocks appended.
        std::string s = sostituisci(testa, "MESCOLA 0 2 2", "MESCOLA 0 " + std::to_string(n) + " 2");
        for (int i = 0; i < n; i++)
            s += blocco;
        return s + coda;
    };
    cartella_temporanea::scrivi("modelli/otto.dyxm", con_mescole(8));
    cartella_temporanea::scrivi("modelli/nove.dyxm", con_mescole(9));
    {
        banco_pneumatico b("otto");
        EXPECT_EQ(b.gomma->numero_mescole(), 8);
        EXPECT_FLOAT_EQ(b.gomma->mescole[7].t0, 72.0f);
        // This value stands after the compound blocks. Reading 40 km/h correctly shows that the
        // loader consumed exactly eight blocks before going on.
        EXPECT_FLOAT_EQ(b.gomma->max_vel_lat.valore, 40.0f / 1800.0f);
    }
    const char* errore = nullptr;
    try {
        banco_pneumatico b("nove");
    } catch (const char* e) {
        errore = e;
    }
    ASSERT_NE(errore, nullptr);
    EXPECT_STREQ(errore, "Troppe mescole definite in ruota!");

    // With the table full, the range's top (8) is one past the last compound: a setup asking for it,
    // or beyond, gets compound 7, and so does an index set past the table.
    banco_pneumatico b("otto");
    ruota_ttm_dy& g = *b.gomma;
    for (const char* riga : {"MESCOLA 8\n", "MESCOLA 9\n", "MESCOLA 1e9\n", "MESCOLA 1e30\n", "MESCOLA inf\n"}) {
        cartella_temporanea::scrivi("otto.setup", std::string("PRESSIONE 1.7\n") + riga);
        // Starting from compound 0 means the 7 can only come from the line just read. For 1e30 and
        // inf the range has to be applied before any conversion to int, because C++ leaves the
        // conversion of an out-of-range float undefined.
        g.mescola.valore = 0;
        file f("otto.setup", file_lettura);
        g.leggi_setup(f);
        EXPECT_EQ(g.mescola.valore, 7) << riga;
        EXPECT_EQ(g.indice_mescola(), 7) << riga;
        EXPECT_EQ(g.mescola_attuale().t0, g.mescole[7].t0) << riga;
    }
    // Below the range the first compound; not a number keeps the compound chosen.
    for (const char* riga : {"MESCOLA -1e30\n", "MESCOLA nan\n"}) {
        cartella_temporanea::scrivi("otto.setup", std::string("PRESSIONE 1.7\n") + riga);
        g.mescola.valore = 3;
        file f("otto.setup", file_lettura);
        g.leggi_setup(f);
        // Character 8 is the first one after "MESCOLA ", so a minus sign picks the row that must
        // clamp to 0. The other row is nan and must keep the 3 set above.
        EXPECT_EQ(g.mescola.valore, riga[8] == '-' ? 0 : 3) << riga;
    }
    // Writing the index directly bypasses the clamp in leggi_setup, so indice_mescola has to bound
    // it again, at both ends, before it is used on the table.
    g.mescola.valore = 8;
    EXPECT_EQ(g.indice_mescola(), 7);
    g.mescola.valore = -1;
    EXPECT_EQ(g.indice_mescola(), 0);
}

TEST_F(Pneumatico, LoaderErrorsAreThrownAndLogged)
{
    // Each row changes one piece of the valid demo file and names the message it must cause. The
    // nan row matters because nan compares false with everything: a test that only asks whether a
    // limit is too small or too large would let it pass.
    struct caso {
        const char* da;
        const char* a;
        const char* errore;
    } casi[] = {
        {"TIPO: RUOTA", "TIPO: SOSPENSIONE", "File ruota non compatibile DYXM"},
        {"VERSIONE: 4.0", "VERSIONE: 3.9", "File ruota non compatibile DYXM"},
        {"TERMOMECCANICO1", "TERMOMECCANICO2", "Modello attrito sconosciuto!"},
        {"MESCOLA 0 2 2", "MESCOLA 0 0 2", "Nessuna mescola definita in ruota!"},
        {"MESCOLA 0 2 2", "MESCOLA 0 1e30 2", "Limiti mescola non validi in ruota!"},
        {"MESCOLA 0 2 2", "MESCOLA nan 2 2", "Limiti mescola non validi in ruota!"},
        {"PESOOTTIMALEP1(KG) 200 500", "PESOOTTIMALEP1(KG) 0 500", "Carico o pressione ottimale non positivi in ruota!"},
        {"SPESSORECONTATTO 0.002", "SPESSORECONTATTO 0", "Parametro di mescola nullo in ruota!"},
        {"RAGGIO 0.31", "RAGGIO 0", "Raggio, larghezza o inerzia non positivi in ruota!"},
        {"PRESSIONE 1.4 2.0 12", "PRESSIONE 0 2.0 12", "Limiti pressione non positivi in ruota!"},
        {"PRESSIONE 1.4 2.0 12", "PRESSIONE 1.4 -2.0 12", "Limiti pressione non positivi in ruota!"},
        // (4 - 38.125) x 8 = -273: the gas law's reference at absolute zero; -1e38 overflows it.
        {"LOGFAPICCO0GRADI -5", "LOGFAPICCO0GRADI 38.125", "Temperatura di riferimento non sopra lo zero assoluto in ruota!"},
        {"LOGFAPICCO0GRADI -5", "LOGFAPICCO0GRADI -1e38", "Temperatura di riferimento non sopra lo zero assoluto in ruota!"},
    };
    for (const caso& c : casi) {
        cartella_temporanea::scrivi("modelli/guasto.dyxm", sostituisci(testo_demo(), c.da, c.a));
        const char* errore = nullptr;
        try {
            banco_pneumatico b("guasto");
        } catch (const char* e) {
            errore = e;
        }
        ASSERT_NE(errore, nullptr) << c.a;
        EXPECT_STREQ(errore, c.errore);
        // The same text must also be in the last line of the log, so a load that throws without
        // logging, or logs something else afterwards, fails here.
        EXPECT_NE(cartella_temporanea::ultima_riga_log().find(c.errore), std::string::npos);
    }
    // A file that cannot be opened is reported differently from a malformed one: the thrown text
    // is the path itself.
    const char* errore = nullptr;
    try {
        banco_pneumatico b("assente");
    } catch (const char* e) {
        errore = e;
    }
    ASSERT_NE(errore, nullptr);
    EXPECT_STREQ(errore, "modelli/assente.dyxm");
}

TEST_F(Pneumatico, SetupRoundTripAndCompoundClamp)
{
    banco_pneumatico b;
    ruota_ttm_dy& g = *b.gomma;
    // The internal 0.76 must appear in the file as 1.9, so writing divides by 0.4 and reading
    // multiplies again. The compound index goes through the same decimal format and is written as
    // 1.000000.
    g.pressione_setup.valore = 1.9f * 0.4f;
    g.mescola.valore = 1;
    {
        file f("prova.setup", file_scrittura);
        g.scrivi_setup(f);
    }
    EXPECT_EQ(cartella_temporanea::leggi("prova.setup"), "PRESSIONE 1.900000\nMESCOLA 1.000000\n");
    g.azzera();
    // The index is moved away from 1 so that the 1 checked below has to come from the file. The
    // writer's block has already ended, so the file is no longer held open when it is read back.
    g.mescola.valore = 0;
    {
        file f("prova.setup", file_lettura);
        g.leggi_setup(f);
    }
    // Reading only fills the setup values. This call carries them into the working pressure that
    // pressione returns.
    g.applica_setup();
    EXPECT_NEAR(g.pressione_setup.valore, 0.76f, 1e-6f);
    EXPECT_EQ(g.mescola.valore, 1);
    EXPECT_NEAR(g.pressione(), 0.76f, 1e-6f);

    // Out of range: the pressure clamps to its limits and the compound to the last loaded one.
    cartella_temporanea::scrivi("fuori.setup", "PRESSIONE 9.0\nMESCOLA 2\n");
    {
        file f("fuori.setup", file_lettura);
        g.leggi_setup(f);
    }
    EXPECT_FLOAT_EQ(g.pressione_setup.valore, 2.0f * 0.4f);
    // The range on the file's MESCOLA line ends at 2, but the demo tyre has only compounds 0 and
    // 1. The asked 2 is inside the range and still has to come down to 1.
    EXPECT_EQ(g.mescola.valore, 1);
}

TEST_F(Pneumatico, WheelsOfOneFileShareItsCompoundsAndARewrittenFileGetsItsOwn)
{
    // The count is compared with its value at the start, so tables held by wheels outside this
    // test would not disturb the result.
    const int32_t prima = tabella_mescole_dy::condivise();
    {
        banco_pneumatico a, b;
        EXPECT_EQ(a.gomma->mescole, b.gomma->mescole);
        EXPECT_EQ(tabella_mescole_dy::condivise(), prima + 1);
        // Each wheel interpolates its own working copy: a hot one leaves the other as it was.
        b.gomma->pressione_setup.valore = b.gomma->pressione_setup.massimo;
        // The stiffness is interpolated over the pressure range: 230 at the minimum, 280 at the
        // maximum and 255 in the middle, where wheel a stays.
        b.gomma->applica_setup();
        EXPECT_NEAR(b.gomma->pressioni_attuali().ky, 280 * 0.00392f, 1e-6f);
        EXPECT_NEAR(a.gomma->pressioni_attuali().ky, 255 * 0.00392f, 1e-6f);

        // The same path with other numbers while the first table lives: the new wheel reads its own.
        cartella_temporanea::scrivi("modelli/pneumatico_ant.dyxm",
                                    sostituisci(testo_demo(), "KYEQUIVP1 230 280", "KYEQUIVP1 130 180"));
        // Sharing cannot go by path alone, since this wheel has the same path as a and b but
        // different contents. Its middle stiffness is (130 + 180) / 2 = 155, while a must keep its
        // 255.
        banco_pneumatico c;
        EXPECT_NE(c.gomma->mescole, a.gomma->mescole);
        EXPECT_NEAR(c.gomma->pressioni_attuali().ky, 155 * 0.00392f, 1e-6f);
        EXPECT_NEAR(a.gomma->pressioni_attuali().ky, 255 * 0.00392f, 1e-6f);
        // Another file, another table.
        banco_pneumatico d("pneumatico_post");
        EXPECT_NE(d.gomma->mescole, a.gomma->mescole);
    }
    // The last wheel of a file takes its table with it.
    EXPECT_EQ(tabella_mescole_dy::condivise(), prima);
}

TEST_F(Pneumatico, PressureDependentValuesFollowTheSetup)
{
    banco_pneumatico b;
    ruota_ttm_dy& g = *b.gomma;
    g.pressione_setup.valore = g.pressione_setup.minimo;
    g.applica_setup();
    EXPECT_NEAR(g.pressioni_attuali().ky, 230 * 0.00392f, 1e-6f);
    g.pressione_setup.valore = g.pressione_setup.massimo;
    g.applica_setup();
    EXPECT_NEAR(g.pressioni_attuali().ky, 280 * 0.00392f, 1e-6f);
    // Another compound fitted takes the same setup pressure.
    g.mescola.valore = 1;
    // No applica_setup comes between the change of compound and this read, so pressioni_attuali
    // has to give values for the compound now selected without being told.
    EXPECT_NEAR(g.pressioni_attuali().ky, 280 * 0.00392f, 1e-6f);
    // The file's table itself is shared and keeps the numbers as read.
    EXPECT_NEAR(g.mescole[0].ky.valore_min, 230 * 0.00392f, 1e-6f);
}

TEST_F(Pneumatico, FixedPressureTyreGivesFiniteForces)
{
    // Equal values at both ends of the pressure range make the pressure laws 0/0.
    std::string t = sostituisci(testo_demo(), "PRESSIONE 1.4 2.0 12", "PRESSIONE 1.7 1.7 1");
    t = sostituisci(t, "PESOOTTIMALEP1(KG) 200 500", "PESOOTTIMALEP1(KG) 300 300");
    t = sostituisci(t, "PRESSIMPROTTIMAP1 1.2 1.8", "PRESSIMPROTTIMAP1 1.5 1.5");
    cartella_temporanea::scrivi("modelli/fissa.dyxm", t);
    banco_pneumatico b("fissa");
    float f = forza_laterale(b, 4.0f * GRADO, CARICO, 100);
    EXPECT_TRUE(std::isfinite(f));
    // A finite result is not enough, since a tyre that gave up and returned 0 would also be
    // finite. At 4 degrees it must still carry a real share of the load.
    EXPECT_GT(std::fabs(f), 0.2f * CARICO);
    EXPECT_TRUE(std::isfinite(b.gomma->pressione()));
}

TEST_F(Pneumatico, LateralForceRisesPeaksAndStaysWithinTheLimit)
{
    // Ground and air at 80 C from a reset (tread at T0); the rig's 25 C asphalt and air with the tyre
    // started cold and warmed by cornering at 5 degrees.
    struct caso {
        float temperatura;
        int secondi_riscaldamento;
    } casi[] = {{80.0f, 0}, {25.0f, 200}};
    for (const caso& c : casi) {
        banco_pneumatico b;
        b.superficie = asfalto_prova(c.temperatura);
        b.ambiente.temperatura = c.temperatura;
        // Declared outside the warm-up block because partenza keeps pointing at it through the
        // whole sweep.
        float caldo[9];
        const float* partenza = nullptr;
        if (c.secondi_riscaldamento > 0) {
            float freddo[9];
            std::fill(freddo, freddo + 9, c.temperatura);
            // 200 s at 500 steps a second. The returned force is not needed: the run is made for
            // the temperatures it leaves on the tyre, which are copied out before the next call
            // resets them.
            forza_laterale(b, 5.0f * GRADO, CARICO, c.secondi_riscaldamento * 500, freddo);
            std::copy(b.gomma->temperature, b.gomma->temperature + 9, caldo);
            EXPECT_GT(caldo[1], c.temperatura + 30.0f) << "the tread warms";
            partenza = caldo;
        }
        std::vector<float> f;
        // Every angle restarts from the same temperatures and lasts only 0.5 s, so the curve shows
        // the effect of the angle and not of heat gathered along the sweep. The index in f is the
        // angle in degrees.
        for (int gradi = 0; gradi <= 20; gradi++)
            f.push_back(-forza_laterale(b, gradi * GRADO, CARICO, 250, partenza));
        EXPECT_NEAR(f[0], 0.0f, 0.01f * CARICO) << c.temperatura;
        int picco = static_cast<int>(std::max_element(f.begin(), f.end()) - f.begin());
        for (int i = 1; i <= picco; i++)
            EXPECT_GT(f[i], f[i - 1]) << "at " << i << " degrees, " << c.temperatura;
        EXPECT_GE(picco, 3) << c.temperatura;
        EXPECT_LT(picco, 20) << c.temperatura;
        EXPECT_LT(f[20], f[picco]) << c.temperatura;
        float mu = f[picco] / CARICO;
        // The friction limit for this load is about 1.27 times the load, and the peak has to come
        // close to it. The later check against limite_massimo bounds every point of the curve, not
        // just the peak.
        EXPECT_GT(mu, 1.1f) << c.temperatura;
        EXPECT_LT(mu, 1.35f) << c.temperatura;
        for (float x : f)
            EXPECT_LE(x, limite_massimo(*b.gomma, CARICO) * 1.001f) << c.temperatura;
    }
}

TEST_F(Pneumatico, LongitudinalForceDrivesAndBrakesWithinTheLimit)
{
    banco_pneumatico b;
    b.superficie = asfalto_prova(80.0f);
    b.ambiente.temperatura = 80.0f;
    const float limite = limite_massimo(*b.gomma, CARICO);
    // With verso 1 the sweep goes from rolling to twice the rolling spin. With -1 it goes from
    // rolling to a locked wheel.
    for (float verso : {1.0f, -1.0f}) {
        std::vector<float> f;
        for (int i = 0; i <= 20; i++)
            f.push_back(forza_longitudinale(b, verso * i * 0.05f));
        // Forward is -z: drive pushes towards -z, braking towards +z.
        for (int i = 1; i <= 20; i++) {
            // The sweep is checked from i = 1, since at zero slip only a small rolling force is
            // left and its sign does not depend on verso.
            EXPECT_LT(verso * f[i], 0.0f) << i;
            EXPECT_LE(std::fabs(f[i]), limite * 1.001f);
        }
        std::vector<float> m(f.size());
        for (size_t i = 0; i < f.size(); i++)
            m[i] = std::fabs(f[i]);
        int picco = static_cast<int>(std::max_element(m.begin(), m.end()) - m.begin());
        EXPECT_GT(picco, 0);
        for (int i = 1; i <= picco; i++)
            EXPECT_GT(m[i], m[i - 1]);
        EXPECT_LT(m[20], m[picco]);
        EXPECT_GT(m[picco] / CARICO, 1.0f);
    }
}

TEST_F(Pneumatico, PeakGripFallsWithLoad)
{
    banco_pneumatico b;
    b.superficie = asfalto_prova(80.0f);
    b.ambiente.temperatura = 80.0f;
    float mu_prec = 10.0f;
    // The factors must rise, because each grip is compared with that of the previous load. The
    // area grows only as n^0.56, so its share of the limit shrinks: the bound is about 1.44 times
    // the load at half load, 1.27 at full and 1.15 at double.
    for (float fattore : {0.5f, 1.0f, 2.0f}) {
        float n = CARICO * fattore;
        float picco = 0.0f;
        for (int gradi = 2; gradi <= 16; gradi++)
            picco = std::max(picco, -forza_laterale(b, gradi * GRADO, n, 200));
        float mu = picco / n;
        EXPECT_LT(mu, mu_prec) << "load factor " << fattore;
        mu_prec = mu;
    }
}

TEST_F(Pneumatico, FreeRollingSettlesToRollingResistanceForwardsAndInReverse)
{
    for (float v : {V20, -5.0f * MS_PROVA}) {
        banco_pneumatico b;
        b.imposta_carico(CARICO);
        b.imposta_velocita(v);
        // No spin is imposed, so the wheel has to find its own speed from the contact force within
        // 4 s.
        float f[3] = {0, 0, 0};
        for (int i = 0; i < 2000; i++)
            b.passo(nullptr, f);
        ruota_ttm_dy& g = *b.gomma;
        // Spin positive rolling forwards (towards -z).
        EXPECT_GT(g.velocita_rotazione * v, 0.0f);
        EXPECT_NEAR(g.velocita_rotazione, b.spin_rotolamento(), 0.005f * std::fabs(b.spin_rotolamento()));
        EXPECT_LT(std::fabs(g.slittamento_longitudinale), 0.005f * std::fabs(v));
        // What is left is rolling resistance: small and against the motion (motion along -z x v).
        EXPECT_LT(std::fabs(f[2]), 0.02f * CARICO);
        // Forwards v is positive, the travel is along -z and the resistance along +z. In reverse
        // all three change sign, so the product stays positive in both cases.
        EXPECT_GT(f[2] * v, 0.0f);
        EXPECT_NEAR(f[1], CARICO, 0.01f * CARICO);
    }
}

TEST_F(Pneumatico, DrivenWheelPushesForwardBrakedWheelSlows)
{
    banco_pneumatico b;
    b.imposta_carico(CARICO);
    b.imposta_velocita(V20);
    float f[3];
    for (int i = 0; i < 500; i++)
        b.passo(nullptr, f);
    ruota_ttm_dy& g = *b.gomma;
    float rotolamento = g.velocita_rotazione;

    // Drive: a speed change per step through the chain.
    for (int i = 0; i < 200; i++)
        b.passo(nullptr, f, [&] { g.applica_coppia(0.004f); });
    EXPECT_LT(f[2], -0.2f * CARICO);
    EXPECT_GT(g.velocita_rotazione, rotolamento);

    // One second of free rolling lets the wheel drop back to the road speed, so the spin noted
    // before the drive phase can serve as the reference for braking too.
    for (int i = 0; i < 500; i++)
        b.passo(nullptr, f);
    // Brake: the wheel's momentum balance clamped by a brake torque.
    const float freno = 0.004f;
    for (int i = 0; i < 200; i++)
        b.passo(nullptr, f, [&] {
            // The brake takes what the balance asks for, but at most 0.004 in either direction.
            // The clamp makes it a resisting torque that cannot push harder than needed to stop
            // the relative motion.
            float r = g.velocita_relativa();
            g.aggiungi_velocita(true, std::max(-freno, std::min(freno, r)));
            EXPECT_NE(g.velocita_secondaria(), 0.0f);
        });
    EXPECT_GT(f[2], 0.2f * CARICO);
    EXPECT_LT(g.velocita_rotazione, rotolamento);
    EXPECT_GT(g.velocita_rotazione, 0.0f);
}

TEST_F(Pneumatico, WheelAtStandstillReversesByAtMostOnePercent)
{
    // The momentum starts at -1.2 x 0.01 = -0.012 and the pending impulse is -0.024. Taking it
    // away leaves +0.012, a spin of -0.01, which is accepted when the body moves at 3 km/h. At
    // standstill the reversal is held to 1 % of the old spin, -0.0001, so a braked wheel does not
    // swing back and forth.
    for (bool fermo : {true, false}) {
        banco_pneumatico b;
        ruota_ttm_dy& g = *b.gomma;
        b.imposta_velocita(fermo ? 0.0f : 3.0f * KMH_PROVA);
        g.momento = -g.inerzia * 0.01;
        g.velocita_rotazione = 0.01f;
        // A brake impulse twice the momentum, pending before the tyre's own step.
        g.aggiungi_velocita(false, static_cast<float>(2.0 * g.momento));
        float f[3] = {0, 0, 0}, t[3] = {0, 0, 0};
        g.calcola_dinamica(f, t);
        g.aggiorna(2);
        if (fermo) {
            EXPECT_NEAR(g.velocita_rotazione, -0.0001f, 1e-7f);
        } else {
            EXPECT_NEAR(g.velocita_rotazione, -0.01f, 1e-7f);
        }
    }
}

TEST_F(Pneumatico, OverspeedIsClampedWithTheMomentum)
{
    banco_pneumatico b;
    ruota_ttm_dy& g = *b.gomma;
    // Unclamped, 5 rad/step would be a rolling speed of 1.55 m/step. The ceiling is 0.5555556
    // m/step, or 1000 km/h, and the momentum has to be cut with the spin or the next step would
    // bring the overspeed back.
    g.applica_coppia(5.0f);
    float f[3] = {0, 0, 0}, t[3] = {0, 0, 0};
    g.calcola_dinamica(f, t);
    g.aggiorna(2);
    EXPECT_FLOAT_EQ(g.vel_rotolamento, 0.5555556f);
    EXPECT_FLOAT_EQ(g.velocita_rotazione, 0.5555556f / g.raggio.valore);
    EXPECT_NEAR(g.momento, -g.inerzia * g.velocita_rotazione, 1e-6);
}

TEST_F(Pneumatico, ContactEdgeCases)
{
    banco_pneumatico b;
    ruota_ttm_dy& g = *b.gomma;
    b.imposta_velocita(V20, 5.0f * GRADO);

    // Below 1 kgf nothing happens, not even the contact flag.
    b.profondita = 0.5f * KGF_PROVA / g.mescole[0].ky.valore;
    // contatto gives a copy made from the rig's present state, so it must be called again after
    // each change of depth or surface. fornisci_parametri_contatto then writes the corrected
    // depth, friction and load into that copy.
    contatto_dy c = b.contatto();
    g.fornisci_parametri_contatto(c);
    float f[3] = {0, 0, 0}, t[3] = {0, 0, 0};
    g.calcola_contatto(c, f, t);
    EXPECT_EQ(g.flag & COMPONENTE_CONTATTO, 0u);
    EXPECT_EQ(f[0], 0.0f);

    // A penetration beyond the radius is the radius.
    b.profondita = 1.0f;
    c = b.contatto();
    g.fornisci_parametri_contatto(c);
    EXPECT_FLOAT_EQ(c.profondita, g.raggio.valore);

    // Plain ground: the friction coefficient is forced to 1.
    b.superficie.flag = 0;
    b.superficie.attrito = 0.3f;
    b.imposta_carico(CARICO);
    c = b.contatto();
    g.fornisci_parametri_contatto(c);
    EXPECT_FLOAT_EQ(c.superficie.attrito, 1.0f);
    EXPECT_NEAR(c.carico, CARICO, 1e-6f);

    // A step without contact clears the force states.
    b.superficie = asfalto_prova();
    // The body still moves at 5 degrees of slip, so 50 loaded steps build a lateral force. Only
    // then does the airborne step have something to clear.
    for (int i = 0; i < 50; i++)
        b.passo();
    EXPECT_NE(g.stato_laterale, 0.0);
    b.profondita = 0.0f;
    b.passo();
    EXPECT_EQ(g.stato_laterale, 0.0);
    EXPECT_EQ(g.stato_longitudinale, 0.0);
    EXPECT_FLOAT_EQ(g.scala_x1, 1.0f);

    // In the air the shape reports no contact at all: the last contact's load does not linger.
    b.imposta_carico(CARICO);
    b.passo();
    EXPECT_GT(g.carico_normale, 0.5f * CARICO);
    // The contact calls are left out on purpose here, unlike the step above that reported a
    // contact of zero depth. The load must be cleared by the tyre's own step in this case too.
    g.calcola_forze(nullptr, b.ambiente, g.forza, g.coppia);
    g.calcola_dinamica(b.forza_corpo, b.coppia_corpo);
    g.aggiorna(b.tempo += 2);
    EXPECT_EQ(g.carico_normale, 0.0f);
}

TEST_F(Pneumatico, SlipHeatsTheTreadFasterThanTheCarcass)
{
    // Ground and air at the tyre's own temperature: only the slip heats it.
    banco_pneumatico b;
    ruota_ttm_dy& g = *b.gomma;
    b.superficie = asfalto_prova(g.temperatura(1));
    b.ambiente.temperatura = g.temperatura(1);
    b.imposta_carico(CARICO);
    b.imposta_velocita(V20, 5.0f * GRADO);
    float spin = b.spin_rotolamento() * std::cos(5.0f * GRADO);
    float prima = g.temperatura(1);
    for (int i = 0; i < 1000; i++) {
        float t = g.temperatura(1);
        b.passo(&spin);
        EXPECT_GE(g.temperatura(1), t - 1e-4f) << i;
    }
    float battistrada = g.temperatura(1) - prima;
    float carcassa = g.temperatura(4) - prima;
    EXPECT_GT(battistrada, 2.0f);
    EXPECT_GT(battistrada, 3.0f * carcassa);
    // Hot pressure follows the carcass temperature by the gas law.
    float atteso = ((g.temperatura(3) + g.temperatura(4) + g.temperatura(5)) / 3 + 273) * g.pressione_setup.valore /
                   (273 + g.mescole[0].t0);
    // For example, with the carcass at a mean of 82 C, the 0.68 set at 72 C becomes 355 x 0.68 /
    // 345 = 0.6997.
    EXPECT_NEAR(g.pressione(), atteso, 1e-6f);
    EXPECT_GT(g.pressione(), g.pressione_setup.valore);
}

TEST_F(Pneumatico, PureRollingSettlesWhereRollingHeatMeetsCooling)
{
    // A tyre without carcass on plain ground: the rolling heat goes to the tread alone and nothing
    // wears, so the tread settles where the ground and the air take that heat away.
    cartella_temporanea::scrivi("modelli/sottile.dyxm", sostituisci(testo_demo(), "SPESSORETOT 0.012", "SPESSORETOT 0"));
    banco_pneumatico b("sottile");
    b.superficie.flag = 0;
    b.imposta_carico(CARICO);
    b.imposta_velocita(V20);
    ruota_ttm_dy& g = *b.gomma;
    for (float& t : g.temperature)
        t = 25.0f;
    float spin = b.spin_rotolamento();
    // One minute of rolling, long enough for the tread to come to rest at its final temperature.
    // It starts at the 25 C of ground and air, so the rise is due to rolling heat alone.
    for (int i = 0; i < 30000; i++)
        b.passo(&spin);

    const mescola_dy& m = g.mescola_attuale();
    const float R = g.raggio.valore, d = b.profondita;
    const float vr = (R - d) * spin, u = std::sqrt(8 * R * d);
    const float area = std::pow(CARICO, 1.0f - m.e2) / m.c2;
    // Heat given to the ground per degree. It grows with the solid part of the contact area and
    // with the square root of the speed over the patch length u, because a patch that is renewed
    // more often meets fresher ground.
    const float suolo = area * m.perc_pieni.valore * std::sqrt(0.5f * m.capac_termica.valore * m.conduc_termica.valore * vr / u);
    const float aria = (V20 * 0.0000148f + 0.0000000472f) * m.raffred_aria.valore;
    const float rotolamento = spin * m.smorzamento.valore * 2 * R * d;
    // At rest the rolling heat equals the rise above 25 C times the two cooling terms, which gives
    // the temperature directly.
    const float atteso = 25.0f + rotolamento / (suolo + aria);
    // Keeps the check meaningful: the tolerance is 2 % of the rise, so the rise itself must be
    // more than a degree.
    EXPECT_GT(atteso, 26.0f);
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(g.temperatura(i), atteso, 0.02f * (atteso - 25.0f)) << i;
    EXPECT_FLOAT_EQ(g.temperatura(4), 25.0f);  // no carcass, no conduction
    // A constant temperature does not degrade.
    double prima = g.degrado_termico;
    for (int i = 0; i < 1000; i++)
        b.passo(&spin);
    EXPECT_LT(g.degrado_termico - prima, 1e-6);
}

TEST_F(Pneumatico, WearGrowsWithFrictionWork)
{
    float usura[3];
    float angoli[3] = {0.0f, 2.0f, 8.0f};
    // A fresh rig for each angle, so every wear figure starts from zero and covers the same 2 s.
    for (int k = 0; k < 3; k++) {
        banco_pneumatico b;
        b.imposta_carico(CARICO);
        b.imposta_velocita(V20, angoli[k] * GRADO);
        float spin = b.spin_rotolamento() * std::cos(angoli[k] * GRADO);
        b.avvia_rotazione(spin);
        for (int i = 0; i < 1000; i++)
            b.passo(&spin);
        usura[k] = b.gomma->usura();
    }
    EXPECT_LT(usura[0], 1e-7f);
    EXPECT_GT(usura[1], 0.0f);
    // Eight degrees has four times the sideways slip speed of two, and more force as well, so the
    // friction work must be well over three times as large.
    EXPECT_GT(usura[2], 3.0f * usura[1]);
}

TEST_F(Pneumatico, WornThroughTyrePuncturesUntilNewTyres)
{
    banco_pneumatico b;
    ruota_ttm_dy& g = *b.gomma;
    b.imposta_carico(CARICO);
    b.imposta_velocita(V20, 8.0f * GRADO);
    // Almost worn through, so a few steps of hard slip are enough to cross the limit. The loop
    // stops at the puncture bit and gives up after 200 steps.
    g.imposta_usura(0.99999f);
    float spin = b.spin_rotolamento();
    for (int i = 0; i < 200 && !(g.flag & 1); i++)
        b.passo(&spin);
    EXPECT_TRUE(g.flag & 1);
    // One zone is made hot so that the 72 C read below proves that new tyres also reset the
    // temperatures.
    g.temperature[2] = 130.0f;
    g.monta_gomme_nuove();
    EXPECT_FALSE(g.flag & 1);
    EXPECT_EQ(g.usura(), 0.0f);
    EXPECT_EQ(g.degrado(), 0.0f);
    EXPECT_FLOAT_EQ(g.temperatura(2), 72.0f);
}

TEST_F(Pneumatico, CarcassTemperaturesEvenOut)
{
    banco_pneumatico b;
    ruota_ttm_dy& g = *b.gomma;
    g.temperature[3] = 60.0f;
    g.temperature[4] = 90.0f;
    g.temperature[5] = 120.0f;
    EXPECT_FLOAT_EQ(g.uniforma_temperature(), 90.0f);
    EXPECT_FLOAT_EQ(g.temperatura(3), 90.0f);
    EXPECT_FLOAT_EQ(g.temperatura(5), 90.0f);
}

TEST_F(Pneumatico, NetworkRecordingCarriesTheSlipAsOneByte)
{
    banco_pneumatico b;
    ruota_ttm_dy& g = *b.gomma;
    // The values cover zero, a slip beyond the largest that can be stored, a negative and a small
    // positive.
    const float slittamenti[] = {0.0f, 2.0f, -0.003f, 0.01f};
    registratore_prova r(64, tipo_registratore_rete);
    uint32_t parola = 0;
    int32_t bit = 0;
    g.flag |= 2;
    for (float s : slittamenti) {
        g.slittamento_longitudinale = s;
        g.registra_stato(r, parola, bit);
    }
    // registra_stato writes out only the words it fills. Four records of 10 bits make one full
    // word and 8 bits more, and this last partial word is left to the caller.
    r.scrivi(parola);
    EXPECT_EQ(r.numero, 2);  // 4 x 10 bits
    EXPECT_EQ(r.parola(0) >> 2 & 0xff, 128u);  // a slip of 0 is the middle byte

    g.impulso = 0.0f;
    // Set before playback to see that it survives. When playback ends, the spin is rebuilt from it
    // as 0.3 / 1.2 = 0.25 rad/step.
    g.momento = -0.3;
    g.inizia_riproduzione(r);
    EXPECT_TRUE(g.flag & RIPRODUZIONE_RETE);
    // Both state bits are cleared so that the 2 checked in the loop has to come from the recorded
    // data.
    g.flag &= ~3u;
    r.riavvolgi();
    parola = r.leggi_u();
    bit = 0;
    int tempo = 100;
    for (float s : slittamenti) {
        g.leggi_stato_registrato(r, parola, bit, tempo, tempo);
        EXPECT_EQ(g.flag & 3, 2u);
        // The slip is stored as a square root, which gives finer steps near zero. For -0.003 the
        // root is 9.2 and is cut to 9, which reads back as -81 x 0.5688889 / 16129 = -0.00286. The
        // slip of 2 saturates at 127 and reads back as 0.569.
        int c = static_cast<int>(std::fmin(std::sqrt(std::fabs(s) / 0.5688889f) * 127.0f, 127.0f));
        float atteso = (s > 0 ? 1.0f : -1.0f) * c * c * 1024.0f / 1800.0f / 16129.0f;
        EXPECT_FLOAT_EQ(g.chiave_slittamento, atteso) << s;
        EXPECT_GE(g.chiave_slittamento * s, 0.0f);
        tempo += 100;
    }
    // In playback the spin follows the body's motion less the interpolated slip.
    b.imposta_velocita(V20);
    // tempo has already moved on by one interval after the loop, so the last key lies 100 before
    // it. Playback is then sampled 10 after that key, where the slope counts as well.
    const int ultimo = tempo - 100;
    g.aggiorna(ultimo + 10);
    float s = g.chiave_slittamento + 10 * g.pendenza_slittamento;
    EXPECT_NEAR(g.velocita_rotazione, (V20 - s) / g.raggio.valore, 1e-6f);
    g.termina_riproduzione();
    EXPECT_FALSE(g.flag & RIPRODUZIONE_DY);
    EXPECT_NEAR(g.velocita_rotazione, 0.3f / g.inerzia, 1e-6f);
}

// The detail word decides the slip byte, the kind only the playback: a replay recorder at full detail
// carries it, a network-kind recorder at detail 0 does not.
TEST_F(Pneumatico, TheDetailWordNotTheKindAddsTheSlipByte)
{
    struct caso {
        int32_t tipo, dettaglio, bit_attesi;
    };
    // Two bits are the tyre's state flags, written in every case. The other eight are the slip
    // byte.
    for (caso c : {caso{tipo_registratore_replay, dettaglio_registratore_completo, 10},
                   caso{tipo_registratore_replay, 0, 2}, caso{tipo_registratore_rete, 0, 2}}) {
        banco_pneumatico b;
        registratore_prova r(64, c.tipo);
        r.dettaglio = c.dettaglio;
        uint32_t parola = 0;
        int32_t bit = 0;
        b.gomma->registra_stato(r, parola, bit);
        EXPECT_EQ(bit, c.bit_attesi) << c.tipo << " " << c.dettaglio;
    }
}

TEST_F(Pneumatico, AiDrivingModeReportsItsGripIntoTheRecord)
{
    banco_pneumatico b;
    ruota_ttm_dy& g = *b.gomma;
    dati_guida_ia_dy d;
    g.imposta_dati_guida_ia(&d);
    ASSERT_TRUE(g.flag & COMPONENTE_GUIDA_IA);
    b.imposta_carico(CARICO);
    b.imposta_velocita(V20, 6.0f * GRADO);
    float spin = b.spin_rotolamento();
    b.avvia_rotazione(spin);
    float f[3];
    for (int i = 0; i < 100; i++) {
        // Cleared before every step, so the values checked afterwards belong to the last step
        // alone and can be compared with its force f.
        d.parola[IA_LIMITE_LATERALE] = d.parola[IA_FORZA_LATERALE] = 0.0f;
        b.passo(&spin, f);
    }
    // The lateral limit is the grip factor times the friction limit; the force opposes the slide.
    EXPECT_GT(d.parola[IA_LIMITE_LATERALE], 0.8f * CARICO);
    EXPECT_LT(d.parola[IA_FORZA_LATERALE], 0.0f);
    EXPECT_LE(-d.parola[IA_FORZA_LATERALE], d.parola[IA_LIMITE_LATERALE] * 1.0001f);
    EXPECT_FLOAT_EQ(f[0], d.parola[IA_FORZA_LATERALE]);
    // Worn through, the tyre still never punctures in this mode.
    g.imposta_usura(1.5f);
    b.passo(&spin, f);
    EXPECT_FALSE(g.flag & 1);
    // b is declared before d and is destroyed after it, so the record is detached while it still
    // exists.
    g.imposta_dati_guida_ia(nullptr);
    EXPECT_FALSE(g.flag & COMPONENTE_GUIDA_IA);
}

TEST_F(Pneumatico, ChecksumCoversTheNumbersItNames)
{
    banco_pneumatico b;
    // Both sums must start from the same seed, 7 here, or they would differ for that reason alone.
    const uint32_t base = b.gomma->calcola_checksum(7);
    struct caso {
        const char* da;
        const char* a;
        bool cambia;
    } casi[] = {
        {"MASSA 12", "MASSA 13", true},
        {"KYEQUIVP1 230 280", "KYEQUIVP1 231 280", true},
        {"LIMITEOTTIMOIA 0.95 0.9", "LIMITEOTTIMOIA 0.95 0.8", true},
        {"MAXVELVERT 40", "MAXVELVERT 41", true},
        {"BOMBATURA 0.05", "BOMBATURA 0.06", false},  // the crown shapes the contact only
    };
    for (const caso& c : casi) {
        cartella_temporanea::scrivi("modelli/somma.dyxm", sostituisci(testo_demo(), c.da, c.a));
        // This wheel is loaded under another file name. The crown row expects an equal sum, so the
        // name cannot be part of it.
        banco_pneumatico altra("somma");
        EXPECT_EQ(altra.gomma->calcola_checksum(7) != base, c.cambia) << c.a;
    }
}

TEST_F(Pneumatico, EverySurfaceKindGivesBoundedForces)
{
    struct caso {
        const char* nome;
        uint32_t flag;
        float attrito, parola3, a, b, affondamento, resistenza;
    } casi[] = {
        {"plain", 0x000, 0.7f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"asphalt", 0x200, 1.0f, 4.0f, 1.0f, 1.0f, 0.0f, 0.0f},
        {"loose", 0x300, 0.6f, 1.0f, 0.8f, 0.5f, 0.0f, 0.0f},
        {"wet asphalt", 0x600, 1.0f, 4.0f, 1.0f, 1.0f, 0.001f, 10000.0f},
        {"soft loose", 0xf00, 0.6f, 1.0f, 0.8f, 0.5f, 0.05f, 0.5f},
        {"wall", 0x1100, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    float asciutto = 0.0f;
    for (const caso& c : casi) {
        banco_pneumatico b;
        b.superficie = superficie_dy{c.flag, 25.0f, c.attrito, c.parola3, c.a, c.b, c.affondamento, c.resistenza};
        b.imposta_carico(CARICO);
        b.imposta_velocita(V20, 6.0f * GRADO);
        float f[3] = {0, 0, 0};
        // The wheel is free to find its own spin on each surface, so a wrong drag or friction term
        // would also show up in the rotation checked below.
        for (int i = 0; i < 300; i++)
            b.passo(nullptr, f);
        for (float x : f)
            ASSERT_TRUE(std::isfinite(x)) << c.nome;
        EXPECT_LT(f[0], 0.0f) << c.nome;
        EXPECT_LT(std::hypot(f[0], f[2]), 2.0f * CARICO) << c.nome;
        EXPECT_GT(f[1], 0.5f * CARICO) << c.nome;
        EXPECT_TRUE(std::isfinite(b.gomma->velocita_rotazione)) << c.nome;
        // The dry result is kept for the wet row, so the asphalt row must come before it in the
        // table. Otherwise the wet force would be compared with 0.
        if (c.flag == 0x200)
            asciutto = -f[0];
        if (c.flag == 0x600) {
            EXPECT_LT(-f[0], asciutto) << "water drains grip";
            EXPECT_LT(b.gomma->livello_superficie, 0.0f) << "spray";
        }
        // Only the 0xf00 row passes: it has both 0x400 and 0x800 set and nothing in the top four
        // bits. The wet row has just 0x400 and the wall has neither.
        if ((c.flag & 0xc00) == 0xc00 && (c.flag & 0xf000) == 0) {
            EXPECT_GT(b.gomma->affondamento, 0.0f);
        }
    }
}
