/*
 * Loads collapsible elements from small text sections and checks what a contact does to them. A
 * section becomes shapes and scaled parameters; a contact then gets its depth, approach speed,
 * load and friction from fornisci_parametri_contatto, and calcola_contatto turns it into force,
 * torque, scraping and damage. Some tests fill in the load by hand, to try the second step without
 * the first. Damage also depends on the global flag_simulazione. The sections pass through a file
 * in a temporary folder, which has to exist before an element is loaded.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ComponenteDYX.h"
#include "QUV3base.h"
#include "SagomaDYX.h"
#include "dynamics/supporto_dy.h"
#include "foundation/cartella_temporanea.h"

namespace {

// A full section with four kinds of shape. The third face of the polyhedron names vertex 9
// although there are 4 vertices, so that the loader has something to refuse.
const char* const SEZIONE =
    "SAGOME 4\n"
    "CUBO -1 1 0 0.5 -2 2\n"
    "SFERA 0.4\n"
    "POLIEDRO 4 3\n"
    "0 0 0\n1 0 0\n0 1 0\n0 0 1\n"
    "0 1 2 -1\n0 1 3 -1\n0 2 9 -1\n"
    "PUNTA 1 5 2\n"
    "MODELLOATTRITO SEMPLICE\n"
    "KBUMP 1000\nLBUMP 500\nSENSITIVITY 10\nAREABUMP 2\nMAXDEFORMAZ 0.1\nMAXVELDANN 18\nMAXVELDISTR 36\n";

// Returns an element that the caller must release. The folder object must already be alive in the
// test, because e.txt is written into it.
elemento_collassabile_dy* carica_elemento(const char* testo)
{
    cartella_temporanea::scrivi("e.txt", testo);
    elemento_collassabile_dy* e = new elemento_collassabile_dy("ELEM", nullptr, 1, 2, 3);
    try {
        file f("e.txt", file_lettura_binaria);
        e->carica(f);
    } catch (...) {
        // When loading fails the caller never receives the pointer, so it is released here. The
        // bare throw passes on the same const char* that the tests expect.
        rilascia(e);
        throw;
    }
    return e;
}

// A contact at (1, 0, 0) with its normal along y, so a normal force F gives a torque of F about z.
// What is not set stays 0, the load included.
contatto_dy contatto(float profondita, float avvicinamento, uint32_t flag = 0)
{
    contatto_dy c = {};
    c.superficie.flag = flag;
    c.superficie.attrito = 1.0f;
    c.profondita = profondita;
    c.normale[1] = 1;
    c.punto[0] = 1;
    c.velocita[1] = avvicinamento;
    c.velocita_avvicinamento = avvicinamento;
    return c;
}

}  // namespace

TEST(ElementoCollassabile, CaricaLeSagomeEIParametri)
{
    cartella_temporanea cartella;
    elemento_collassabile_dy* e = carica_elemento(SEZIONE);
    // An ASSERT, because the lines below index the list and would read past its end if shapes were
    // absent.
    ASSERT_EQ(e->sagome.numero, 4);
    EXPECT_EQ(e->sagome.elemento(0)->tipo, SAGOMA_CUBO);
    EXPECT_EQ(e->sagome.elemento(1)->tipo, SAGOMA_SFERA);
    EXPECT_FLOAT_EQ(e->sagome.elemento(1)->raggio, 0.4f);
    auto* poliedro = static_cast<sagoma_convessa*>(e->sagome.elemento(2));
    EXPECT_EQ(poliedro->num_vertici, 4);
    EXPECT_EQ(poliedro->num_facce, 2) << "a face naming vertex 9 of 4 is refused";
    auto* cuneo = static_cast<sagoma_convessa*>(e->sagome.elemento(3));
    EXPECT_EQ(cuneo->num_vertici, 4);
    EXPECT_EQ(cuneo->vertici[1][1], 0.2f);
    EXPECT_EQ(cuneo->vertici[1][2], 2.2f);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(e->sagome.elemento(i)->cinematica, e->cinematica);
    // The 1, 2, 3 given to the constructor end up in the last row of the world matrix, so its
    // third entry is the z position.
    EXPECT_EQ(e->cinematica->matrice_mondo[3][2], 3.0f);
    EXPECT_FLOAT_EQ(e->attrito.valore, 0.8f);
    EXPECT_FLOAT_EQ(e->kbump.valore, 3.92f);
    // Speeds are written in km/h and divided by 1800 on loading: 18 becomes 0.01 and 36 becomes
    // 0.02.
    EXPECT_FLOAT_EQ(e->maxveldann.valore, 0.01f);
    EXPECT_STREQ(e->maxveldistr.etichetta, "MAXVELDISTR");
    const uint32_t somma = e->calcola_checksum(7);
    EXPECT_NE(somma, 7u);
    rilascia(e);
}

TEST(ElementoCollassabile, FileMalformati)
{
    cartella_temporanea cartella;
    // The line "A 1 x y z" announces one entry of three terms, which are skipped. KBUMP being read
    // correctly afterwards shows that the skip ended at the right word.
    elemento_collassabile_dy* vuoto = carica_elemento("SAGOME 0\nA 1 x y z\nKBUMP 1000\n");
    EXPECT_EQ(vuoto->sagome.numero, 0);
    EXPECT_FLOAT_EQ(vuoto->kbump.valore, 3.92f);
    rilascia(vuoto);
    EXPECT_THROW(carica_elemento("SAGOME 0\nMODELLO XYZ\n"), const char*);
    EXPECT_NE(cartella_temporanea::ultima_riga_log().find("Modello di attrito sconosciuto!"), std::string::npos);
    // A count far beyond what the file holds stops at the end of the file.
    EXPECT_THROW(carica_elemento("SAGOME 2000000000\nSFERA 1\n"), const char*);
    EXPECT_THROW(carica_elemento("SAGOME 1\nPOLIEDRO 1000000 1000000\n1 2 3\n"), const char*);
    // Three friction terms per entry for a count near the int limit: the skip ends with the file.
    EXPECT_NO_THROW(rilascia(carica_elemento("SAGOME 0\nA 2000000000 x y z\nKBUMP 1000\n")));
}

TEST(ElementoCollassabile, CaricoDelContatto)
{
    cartella_temporanea cartella;
    elemento_collassabile_dy* e = carica_elemento(SEZIONE);
    struct caso {
        float profondita, avvicinamento;
        float profondita_attesa, avvicinamento_atteso;
    };
    const caso casi[] = {
        {0.3f, 0.01f, 0.2f, 0.01f},     // depth clamped to 0.2 m
        {0.05f, 0.1f, 0.05f, 0.05f},    // approach lowered to the depth
        {-0.1f, -0.01f, 0.0f, -0.01f},  // negative: no load
    };
    for (const caso& k : casi) {
        contatto_dy c = contatto(k.profondita, k.avvicinamento);
        e->fornisci_parametri_contatto(c);
        EXPECT_FLOAT_EQ(c.profondita, k.profondita_attesa);
        EXPECT_FLOAT_EQ(c.velocita_avvicinamento, k.avvicinamento_atteso);
        // Load is depth x 3.92 + approach x 1.0. The first case gives 0.784 + 0.01 = 0.794, the
        // second 0.196 + 0.05 = 0.246, and the third is negative and becomes 0.
        const float carico = k.profondita_attesa * 3.92f + k.avvicinamento_atteso * 1.0f;
        EXPECT_FLOAT_EQ(c.carico, carico > 0 ? carico : 0.0f);
        EXPECT_FLOAT_EQ(c.superficie.attrito, 0.4f) << "plain ground";
    }
    rilascia(e);
}

TEST(ElementoCollassabile, DanniPerVelocitaDUrto)
{
    cartella_temporanea cartella;
    const int32_t prima = flag_simulazione;
    struct caso {
        float avvicinamento;
        int32_t simulazione;
        uint32_t danni;
    };
    // The thresholds of the section in internal units, 0.01 for damage and 0.02 for destruction.
    // One and a half times the second is 0.03, which passes both at once and sets both bits.
    const float dann = 18.0f / 1800.0f, distr = 36.0f / 1800.0f;
    const caso casi[] = {
        {dann, 1, 0},           // exactly the threshold: no damage
        {dann * 1.5f, 1, 2},    // damaged
        {distr * 1.5f, 1, 3},   // destroyed in the same contact
        {distr * 1.5f, 0, 0},   // damage switched off
    };
    for (const caso& k : casi) {
        // A new element for each case, since the damage bits and the peak approach speed stay with
        // it after a contact.
        elemento_collassabile_dy* e = carica_elemento(SEZIONE);
        flag_simulazione = k.simulazione;
        contatto_dy c = contatto(0.2f, k.avvicinamento);
        c.carico = 1.0f;
        float F[3] = {}, T[3] = {};
        e->calcola_contatto(c, F, T);
        EXPECT_EQ(e->flag & 3u, k.danni) << k.avvicinamento;
        EXPECT_FLOAT_EQ(e->picco_avvicinamento, k.avvicinamento);
        // An impact above the threshold sets the time to 0 even with damage switched off, as the
        // last case shows.
        if (k.avvicinamento > dann) {
            EXPECT_EQ(e->tempo_impatto, 0);
        }
        // Straight in: the force is the load along the normal, the torque point x force.
        EXPECT_FLOAT_EQ(F[1], 1.0f);
        EXPECT_FLOAT_EQ(T[2], 1.0f);
        EXPECT_TRUE(e->flag & COMPONENTE_CONTATTO);
        // The contact mark lasts until the update, which clears it and moves the impact time on by
        // 500.
        e->aggiorna(500);
        EXPECT_FALSE(e->flag & COMPONENTE_CONTATTO);
        EXPECT_EQ(e->tempo_impatto, 500);
        registratore_prova r;
        uint32_t parola = 0;
        int32_t bit = 0;
        e->registra_stato(r, parola, bit);
        EXPECT_EQ(parola, k.danni);
        rilascia(e);
    }
    // flag_simulazione is global, so the value found at the start is put back for the tests that
    // follow.
    flag_simulazione = prima;
}

TEST(ElementoCollassabile, AttritoRadenteEViscoso)
{
    cartella_temporanea cartella;
    elemento_collassabile_dy* e = carica_elemento(SEZIONE);
    // Sliding fast sideways: the friction saturates at limit x S / (load + S) against the motion.
    contatto_dy c = contatto(0.01f, 0.0f, 0);
    c.superficie.attrito = 0.5f;
    c.velocita[0] = 0.1f;
    c.carico = 0.01f;
    float F[3] = {}, T[3] = {};
    e->calcola_contatto(c, F, T);
    const float S = 10 * 0.0000392f;
    // With S = 0.000392 the limit of 0.005 is scaled by 0.000392 / 0.010392, which leaves about
    // 0.000189.
    EXPECT_NEAR(F[0], 0.5f * 0.01f * S / (0.01f + S), 1e-7);
    EXPECT_NEAR(e->raschiamento, 0.01f * 0.1f, 1e-7);
    // Creeping: viscous below the sliding limit.
    contatto_dy lento = contatto(0.01f, 0.0f, 0);
    lento.velocita[0] = 1e-9f;
    lento.carico = 0.01f;
    float G[3] = {}, U[3] = {};
    e->calcola_contatto(lento, G, U);
    // Proportional to speed: 0.000000001 x 0.01 / 0.0001568 is about 0.000000064, far below the
    // sliding limit, so no saturation takes part.
    EXPECT_NEAR(G[0], 1e-9f * 0.01f / 0.0001568f, 1e-12);
    rilascia(e);
}
