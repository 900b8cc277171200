/*
 * Builds obstacles from .quvm model texts in a temporary folder and compares the objects, log
 * lines and thrown texts with worked values. The fixture copies the demo models and points the
 * model directory at them; a test that needs a variant reads a text, changes one phrase, writes it
 * back and only then constructs. The CaricaOstacoli tests do without the fixture: they prepare a
 * demo circuit and load its obstacles through it. Objects are reference counted and go back
 * through rilascia.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "OstacoloModello.h"
#include "RegistratoreMemoria.h"
#include "game/contenuto_gioco.h"
#include "game/mondo_prova.h"

namespace {

// GoogleTest constructs a new fixture for each test, so cartella exists before SetUp copies the
// models, and the copy is made afresh each time.
class Ostacolo : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    void SetUp() override
    {
        copia_contenuto("circuiti/demo/modelli");
        imposta_directory_modelli("circuiti/demo/modelli/");
    }
    static std::string testo_demo(const char* nome)
    {
        return cartella_temporanea::leggi(std::string("circuiti/demo/modelli/") + nome + ".quvm");
    }
    static void scrivi_modello(const char* nome, const std::string& testo)
    {
        cartella_temporanea::scrivi(std::string("circuiti/demo/modelli/") + nome + ".quvm", testo);
    }
    // Works on its own copy of the text and replaces the first match only. A phrase that is not
    // found fails the test, but the text comes back unchanged and the test runs on.
    static std::string sostituisci(std::string t, const std::string& da, const std::string& a)
    {
        const size_t p = t.find(da);
        EXPECT_NE(p, std::string::npos) << da;
        if (p != std::string::npos)
            t.replace(p, da.size(), a);
        return t;
    }
};

}  // namespace

TEST_F(Ostacolo, IlConoEIlBloccoDelDemo)
{
    ostacolo_modello* cono = new ostacolo_modello("cono", "demo", 1, 2, 3, 0.5f);
    ostacolo_modello* blocco = new ostacolo_modello("blocco", "demo", 0, 0, 0, 0);
    EXPECT_EQ(cono->flag, CORPO_RILEVA_RIPOSO);
    EXPECT_EQ(blocco->flag, CORPO_CONGELATO);
    EXPECT_STREQ(cono->nome, "cono");
    EXPECT_STREQ(cono->nome_circuito, "demo");
    EXPECT_FLOAT_EQ(cono->sagoma->raggio, 0.6f) << "the first value is the bounding radius";
    EXPECT_FLOAT_EQ(cono->massa, 2.0f);
    EXPECT_FLOAT_EQ(cono->baricentro[1], 0.2f);
    // Per unit mass 0.02 0.01 0.02 0 times 2 kg; the fourth term over (Iy + Iz).
    EXPECT_FLOAT_EQ(cono->inerzia[0], 0.04f);
    EXPECT_FLOAT_EQ(cono->inerzia[1], 0.02f);
    EXPECT_FLOAT_EQ(cono->inerzia[3], 0.0f);
    ASSERT_EQ(cono->componenti.numero, 1);
    elemento_composto* pezzo = dynamic_cast<elemento_composto*>(cono->componente(0));
    ASSERT_NE(pezzo, nullptr);
    EXPECT_EQ(pezzo->sagome.numero, 1);
    EXPECT_FLOAT_EQ(pezzo->smorzamento_angolare[0], 0.01f * 3.92e-5f);
    rilascia(cono);
    rilascia(blocco);
}

// The fourth inertia term k is stored as k / (iy + iz).
TEST_F(Ostacolo, QuartoTermineDiInerzia)
{
    // The shipped text has Ix equal to Iz, so dividing by Ix + Iy would pass unnoticed. With Iz at
    // 0.03 the pair sums are 0.03, 0.04 and 0.05, and only Iy + Iz gives 0.2 / 0.04 = 5.
    scrivi_modello("cono", sostituisci(testo_demo("cono"), "INERZIA 0.02 0.01 0.02 0", "INERZIA 0.02 0.01 0.03 0.2"));
    ostacolo_modello* o = new ostacolo_modello("cono", "demo", 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(o->inerzia[3], 2.0f * 0.2f / (2.0f * 0.01f + 2.0f * 0.03f));
    rilascia(o);
}

TEST_F(Ostacolo, AzzeraRimetteLaPosaIniziale)
{
    ostacolo_modello* o = new ostacolo_modello("cono", "demo", 10, 1, -4, 1.5707964f);
    o->azzera();
    const float p0[3] = {o->cinematica->matrice_mondo[3][0], o->cinematica->matrice_mondo[3][1],
                         o->cinematica->matrice_mondo[3][2]};
    EXPECT_FLOAT_EQ(p0[0], 10.0f);
    EXPECT_FLOAT_EQ(p0[1], 1.0f);
    EXPECT_FLOAT_EQ(p0[2], -4.0f);
    // A quarter turn about y: the body's x axis points along world -z.
    EXPECT_NEAR(o->cinematica->matrice_mondo[0][2], -1.0f, 1e-6f);
    // The second azzera has to undo the shift, the turn and the rest bit; comparing the whole flag
    // word below shows a bit left over.
    o->trasla(3, 0, 2);
    o->applica_rotazione(0.7f, 1, 0, 0);
    o->flag |= CORPO_A_RIPOSO;
    o->azzera();
    EXPECT_FLOAT_EQ(o->cinematica->matrice_mondo[3][0], 10.0f);
    EXPECT_FLOAT_EQ(o->cinematica->matrice_mondo[3][2], -4.0f);
    EXPECT_NEAR(o->cinematica->matrice_mondo[0][2], -1.0f, 1e-6f);
    EXPECT_EQ(o->flag, CORPO_RILEVA_RIPOSO);
    rilascia(o);
}

// A fixed obstacle records nothing into a keyframe and reads nothing back; a movable one writes its block.
TEST_F(Ostacolo, UnOstacoloFissoNonAggiungeParole)
{
    ostacolo_modello* cono = new ostacolo_modello("cono", "demo", 0, 0, 0, 0);
    ostacolo_modello* blocco = new ostacolo_modello("blocco", "demo", 0, 0, 0, 0);
    registratore_memoria m(100, 1);
    m.azzera(2);
    blocco->registra_stato(m);
    EXPECT_EQ(m.numero, 0);
    // The block left the count at 0, so the cone's share is 1 + 3 + 4 + 1 = 9 words.
    cono->registra_stato(m);
    EXPECT_EQ(m.numero, 9) << "flag, position, quaternion and one word of the piece's bits";
    // Back to the start, where the cone's words lie: a read by the fixed block would move the
    // position off 0.
    m.posizione = 0;
    blocco->leggi_stato_registrato(m, 100, 100);
    EXPECT_EQ(m.posizione, 0);
    rilascia(cono);
    rilascia(blocco);
}

// Each failure of one obstacle throws its own text after its log line; nothing is left behind (the
// leak checker watches these runs).
TEST_F(Ostacolo, TabellaDegliErrori)
{
    struct caso {
        const char* nome;
        const char* da;  // replaced in the cone's text; null: no file at all
        const char* a;
        const char* atteso;
    };
    // A bad shape, mass or inertia throws the obstacle's name, a bad header a fixed message. The
    // last row makes Iy + Iz zero, the divisor of the fourth inertia term.
    const caso casi[] = {
        {"manca", nullptr, nullptr, "circuiti/demo/modelli/manca.quvm"},
        {"cono", "QUVM", "QUVX", "File non QUVM"},
        {"cono", "OSTACOLO", "OSTACOLOX", "Modello non di tipo Ostacolo!"},
        {"cono", "CUBO -0.15 0.15 0 0.5 -0.15 0.15", "CUBO -0.15 0.15 0 x", "cono"},
        {"cono", "MODELLO SEMPLICE", "MODELLO COMPLESSO", "cono"},
        {"cono", "MASSA 2.0", "MASSA due", "cono"},
        {"cono", "INERZIA 0.02 0.01 0.02 0", "INERZIA 0.02 0 0 0", "cono"},
    };
    // Each edit starts from this text, so the damage of one row does not pile up on the next.
    const std::string originale = testo_demo("cono");
    for (const caso& c : casi) {
        SCOPED_TRACE(c.atteso);
        if (c.da)
            scrivi_modello("cono", sostituisci(originale, c.da, c.a));
        std::string lanciato;
        try {
            // If the constructor throws, the language frees the memory and rilascia is not
            // reached. If it does not, lanciato stays empty and the comparison below fails.
            rilascia(new ostacolo_modello(c.nome, "demo", 0, 0, 0, 0));
        } catch (const char* t) {
            lanciato = t;
        }
        EXPECT_EQ(lanciato, c.atteso);
        EXPECT_NE(cartella_temporanea::ultima_riga_log().find(c.atteso), std::string::npos);
    }
}

TEST(SiglaSpec, SiScriveUnaVolta)
{
    scrivi_sigla_spec();
    EXPECT_STREQ(sigla_spec, "(SPEC3)");
}

// ---------------------------------------------------------------------------------------------
// Every obstacle of a circuit.

TEST(CaricaOstacoli, GliOstacoliDelCircuitoDemo)
{
    cartella_temporanea cartella;
    prepara_demo();
    circuito_modello* c = new circuito_modello("demo");
    elenco<ostacolo_modello>* o = carica_ostacoli(c);
    EXPECT_STREQ(directory_modelli, "circuiti/demo/modelli/");
    // Fatal because the loop uses one index for both the list and the circuit's own table, whose
    // order must agree.
    ASSERT_EQ(o->numero, c->num_ostacoli);
    for (int i = 0; i < o->numero; ++i) {
        const ostacolo_modello* x = o->voci[i];
        SCOPED_TRACE(i);
        EXPECT_STREQ(x->nome, c->ostacolo(i).nome);
        EXPECT_EQ(x->posizione_iniziale[0], c->ostacolo(i).posizione[0]);
        EXPECT_EQ(x->posizione_iniziale[2], c->ostacolo(i).posizione[2]);
        EXPECT_EQ(x->direzione_iniziale, c->ostacolo(i).rotazione[0]);
        // Wrapped in a std::string so that == compares letters; on two char pointers it would
        // compare addresses.
        EXPECT_EQ(x->flag, std::string(x->nome) == "blocco" ? CORPO_CONGELATO : CORPO_RILEVA_RIPOSO);
        EXPECT_EQ(x->riferimenti, 1) << "the list holds the only reference";
    }
    rilascia(o);
    rilascia(c);
}

TEST(CaricaOstacoli, UnCircuitoSenzaOstacoli)
{
    cartella_temporanea cartella;
    parametri_circuito p;
    p.ostacoli = false;
    prepara_demo(p);
    circuito_modello* c = new circuito_modello("demo");
    elenco<ostacolo_modello>* o = carica_ostacoli(c);
    EXPECT_EQ(o->numero, 0);
    EXPECT_EQ(o->capacita, 1);
    rilascia(o);
    rilascia(c);
}

// One broken obstacle ends the whole list, after its own log line (the leak checker sees the rest go).
TEST(CaricaOstacoli, UnOstacoloRottoFermaTutto)
{
    cartella_temporanea cartella;
    prepara_demo();
    // Written after prepara_demo so that it replaces the demo's block. The magic and the type are
    // right, but the text ends after the radius.
    cartella_temporanea::scrivi("circuiti/demo/modelli/blocco.quvm", "QUVM MODELLO: OSTACOLO 1 2 3 4\nRAGGIO 1\n");
    circuito_modello* c = new circuito_modello("demo");
    std::string lanciato;
    try {
        rilascia(carica_ostacoli(c));
    } catch (const char* t) {
        lanciato = t;
    }
    EXPECT_EQ(lanciato, "impossibile creare ostacoli");
    const auto righe = cartella_temporanea::righe_log();
    // With fewer than two lines the unsigned size() - 2 below would wrap around to a huge index.
    ASSERT_GE(righe.size(), 2u);
    EXPECT_NE(righe.back().find("impossibile creare ostacoli"), std::string::npos);
    EXPECT_NE(righe[righe.size() - 2].find("blocco"), std::string::npos);
    // A failed load leaves the circuit with the test, which still has to release it.
    rilascia(c);
}
