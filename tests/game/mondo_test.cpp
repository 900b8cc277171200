/*
 * Steps scripted bodies, which follow the track at a set speed without contacts or forces, so that
 * lap distances and gaps can be worked out by hand. The tests add bodies, build the world from
 * them, tick it and then let controlla_anello compare the linked ring with the world's lists and
 * the tracked distances. They cover overtaking, the start line, moved and held bodies, and bodies
 * that leave and return. The last tests look at keyframe times, the checksum and the scaled clock,
 * which is driven by a fake millisecond source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KQ_Liste.h"
#include "KQ_Tempo.h"
#include "game/mondo_prova.h"

namespace {

// A world of scripted bodies on the demo circuit.
class MondoScritto : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    circuito_modello* circuito = nullptr;
    registratore_memoria* memoria = nullptr;
    mondoQUV_modello* mondo = nullptr;
    // The fixture keeps one reference per body and releases it in TearDown after the world. The
    // bodies hold a plain pointer to the circuit, so that goes last.
    std::vector<corpo_scritto*> corpi;
    float giro = 0.0f;

    void SetUp() override
    {
        prepara_demo();
        // Every corpo_scritto builds its base from the model named cono, so the folder must be set
        // before the first aggiungi.
        imposta_directory_modelli("circuiti/demo/modelli/");
        circuito = new circuito_modello("demo");
        memoria = new registratore_memoria(100000, 1);
        giro = circuito->lunghezza_totale;
    }
    void TearDown() override
    {
        rilascia(mondo);
        for (corpo_scritto* c : corpi)
            rilascia(c);
        rilascia(memoria);
        rilascia(circuito);
    }
    // d is only stored here. The body reaches its place on the track when colloca runs, from
    // azzera, teletrasporta or integra.
    corpo_scritto* aggiungi(double d, float v)
    {
        corpi.push_back(new corpo_scritto(circuito, d, v));
        return corpi.back();
    }
    // The world of the bodies added so far, plus further obstacles.
    void costruisci(const std::vector<ostacolo_modello*>& altri = {})
    {
        // This list ends with the function. The bodies in corpi stay alive through the fixture's
        // references, and a caller that passes altri keeps and releases its own.
        elenco<ostacolo_modello> ostacoli;
        for (corpo_scritto* c : corpi)
            ostacoli.aggiungi(c);
        for (ostacolo_modello* o : altri)
            ostacoli.aggiungi(o);
        mondo = new mondoQUV_modello(memoria, circuito, nullptr, &ostacoli);
    }
    // Distance forwards from dietro to davanti, from 0 up to one lap. On a lap of 1000 m, 995 and
    // 30 give -965, which becomes 35.
    float gap(const corpo_rigido_dy* dietro, const corpo_rigido_dy* davanti) const
    {
        float g = davanti->tracciamento.distanza_pista - dietro->tracciamento.distanza_pista;
        return g < 0.0f ? g + giro : g;
    }
    // The ring holds the awake and resting bodies in cyclic order of their lap distance, each gap is the
    // distance to the body ahead, and the gaps make one lap.
    void controlla_anello()
    {
        std::vector<corpo_rigido_dy*> anello;
        for (const elenco<corpo_rigido_dy>* l : {&mondo->corpi_attivi, &mondo->corpi_fermi})
            for (int i = 0; i < l->numero; ++i)
                anello.push_back(l->voci[i]);
        for (int i = 0; i < mondo->corpi_sospesi.numero; ++i)
            EXPECT_TRUE(mondo->corpi_sospesi.voci[i]->solo()) << "a body outside the ring is unlinked";
        if (anello.empty())
            return;
        // Handled apart because gap would give 0 for a body and itself, while the world reports a
        // whole lap.
        if (anello.size() == 1) {
            EXPECT_TRUE(anello[0]->solo());
            EXPECT_FLOAT_EQ(anello[0]->tracciamento.distacco, giro) << "a lone body is a lap from itself";
            return;
        }
        // precedente leads to the body ahead, so as many steps as there are bodies must end where
        // the walk began.
        corpo_rigido_dy* q = anello[0];
        float somma = 0.0f, distacchi = 0.0f;
        for (size_t k = 0; k < anello.size(); ++k) {
            corpo_rigido_dy* a = static_cast<corpo_rigido_dy*>(q->precedente);
            // Checked before a is used: a link to a body outside both lists ends the walk here.
            ASSERT_TRUE(in_elenco(mondo->corpi_attivi, a) || in_elenco(mondo->corpi_fermi, a));
            EXPECT_NEAR(q->tracciamento.distacco, gap(q, a), 2e-3f);
            EXPECT_EQ(static_cast<corpo_rigido_dy*>(a->successivo), q);
            // One sum comes from the tracked distances, the other from the stored gaps. A wrong
            // order shows in the first: 100, 700, 400 on a lap of 1000 m gives 600 + 700 + 700,
            // two laps and not one.
            somma += gap(q, a);
            distacchi += q->tracciamento.distacco;
            q = a;
        }
        EXPECT_EQ(q, anello[0]) << "the ring closes after every body";
        EXPECT_NEAR(somma, giro, 1e-2f) << "walking ahead goes round the lap once: cyclic order";
        EXPECT_NEAR(distacchi, giro, 1e-2f);
    }
};

}  // namespace

// A new world lists the body as suspended. The first tick both inserts and integrates it, so 200
// further ticks make 201 integrations and 200 x 0.05 = 10 m of travel.
TEST_F(MondoScritto, UnCorpoSoloDistaUnGiro)
{
    corpo_scritto* c = aggiungi(100, 0.05f);
    costruisci();
    EXPECT_TRUE(in_elenco(mondo->corpi_sospesi, c));
    mondo->avanza();
    EXPECT_EQ(c->integrazioni, 1);
    EXPECT_TRUE(in_elenco(mondo->corpi_attivi, c));
    const float inizio = c->tracciamento.distanza_pista;
    for (int t = 0; t < 200; ++t) {
        mondo->avanza();
        controlla_anello();
    }
    EXPECT_EQ(c->integrazioni, 201);
    EXPECT_NEAR(c->tracciamento.distanza_pista - inizio, 200 * 0.05f, 0.3f);
}

// B passes A: in the tick the gap turns negative they swap, and C behind them gets its gap to A.
TEST_F(MondoScritto, UnSorpassoScambiaNelTickDelSorpasso)
{
    corpo_scritto* a = aggiungi(200, 0.02f);
    // B starts 0.99 m behind and gains 0.04 m a tick, so it is still 0.03 m behind after 24 ticks
    // and 0.01 m ahead after 25. The odd start avoids a tick in which the two are level.
    corpo_scritto* b = aggiungi(199.01, 0.06f);
    corpo_scritto* c = aggiungi(150, 0.02f);
    costruisci();
    bool passato = false;
    for (int t = 0; t < 100; ++t) {
        mondo->avanza();
        SCOPED_TRACE(t);
        controlla_anello();
        // Both distances are read after the tick, so the links must already show the new order in
        // the very tick in which the sign changes.
        const float vantaggio = b->tracciamento.distanza_pista - a->tracciamento.distanza_pista;
        if (vantaggio > 0.0f) {
            EXPECT_EQ(a->precedente, b) << "B leads";
            EXPECT_EQ(c->precedente, a);
            if (!passato) {
                EXPECT_NEAR(c->tracciamento.distacco, a->tracciamento.distanza_pista - c->tracciamento.distanza_pista,
                            1e-3f)
                    << "the gap behind is fixed in the tick of the swap";
            }
            passato = true;
        } else {
            EXPECT_EQ(b->precedente, a);
            EXPECT_EQ(c->precedente, b);
        }
    }
    EXPECT_TRUE(passato);
}

// x needs about 100 ticks for the 5 m to the line, so the crossing falls in the middle of the run.
// The true gap stays 5 + 30 = 35 m throughout.
TEST_F(MondoScritto, LaLineaDelTraguardoNonSpezzaIlDistacco)
{
    corpo_scritto* x = aggiungi(giro - 5.0f, 0.05f);
    corpo_scritto* y = aggiungi(30, 0.05f);
    costruisci();
    mondo->avanza();
    float prima = x->tracciamento.distacco;
    bool attraversato = false;
    for (int t = 0; t < 200; ++t) {
        const float d = x->tracciamento.distanza_pista;
        mondo->avanza();
        controlla_anello();
        // A drop of more than half a lap within one tick can only be the line.
        attraversato = attraversato || x->tracciamento.distanza_pista < d - 0.5f * giro;
        // Compared with the tick before, so a gap that was off by a lap even once would fail.
        EXPECT_NEAR(x->tracciamento.distacco, prima, 0.01f) << t;
        prima = x->tracciamento.distacco;
    }
    EXPECT_TRUE(attraversato);
    EXPECT_NEAR(x->tracciamento.distacco, 35.0f, 0.5f);
    EXPECT_EQ(x->precedente, y);
}

// A body placed a metre or more away leaves the ring and comes back next to the nearest body in the same
// tick, integrated once.
TEST_F(MondoScritto, UnTeletrasportoRientraNelloStessoTick)
{
    aggiungi(100, 0.02f);
    corpo_scritto* m = aggiungi(400, 0.02f);
    aggiungi(700, 0.02f);
    corpo_scritto* t = aggiungi(110, 0.02f);
    costruisci();
    for (int k = 0; k < 10; ++k)
        mondo->avanza();
    // The count must rise by exactly one, although the body leaves the ring and enters it again
    // within that tick.
    const int integrazioni = t->integrazioni;
    t->teletrasporta(395.0);
    mondo->avanza();
    EXPECT_EQ(t->integrazioni, integrazioni + 1);
    EXPECT_TRUE(in_elenco(mondo->corpi_attivi, t));
    EXPECT_EQ(t->precedente, m) << "just behind the nearest body, which is ahead";
    controlla_anello();
    t->teletrasporta(405.0);
    mondo->avanza();
    EXPECT_EQ(t->successivo, m) << "just ahead of it";
    controlla_anello();
}

// A held body is not collided, not integrated, not in the ring; it comes back the tick after release.
TEST_F(MondoScritto, UnCorpoTrattenuto)
{
    aggiungi(100, 0.02f);
    corpo_scritto* h = aggiungi(120, 0.02f);
    aggiungi(140, 0.02f);
    costruisci();
    for (int k = 0; k < 5; ++k)
        mondo->avanza();
    // Held after five normal ticks, so the body has to be taken out of a ring it is already part
    // of.
    h->flag |= CORPO_FERMO;
    const int integrazioni = h->integrazioni, collisioni = h->collisioni;
    for (int k = 0; k < 20; ++k) {
        mondo->avanza();
        controlla_anello();
        EXPECT_TRUE(h->solo());
        EXPECT_TRUE(in_elenco(mondo->corpi_sospesi, h));
    }
    EXPECT_EQ(h->integrazioni, integrazioni);
    // The counter rises both when the body tests another and when another tests it, so an
    // unchanged value rules out both roles.
    EXPECT_EQ(h->collisioni, collisioni);
    h->flag &= ~CORPO_FERMO;
    mondo->avanza();
    EXPECT_EQ(h->integrazioni, integrazioni + 1);
    EXPECT_TRUE(in_elenco(mondo->corpi_attivi, h));
    EXPECT_FALSE(h->solo());
    controlla_anello();
    // Three bodies, so room for three in the active list is enough even after one has left and
    // come back.
    EXPECT_EQ(mondo->corpi_attivi.capacita, 3) << "the lists never grow";
}

// When one of two bodies leaves the ring, the other is alone again: one lap from itself.
TEST_F(MondoScritto, UnoDiDueEsceEDallAltroManca)
{
    aggiungi(100, 0.02f);
    corpo_scritto* h = aggiungi(120, 0.02f);
    costruisci();
    for (int k = 0; k < 5; ++k)
        mondo->avanza();
    controlla_anello();
    h->flag |= CORPO_FERMO;
    mondo->avanza();
    controlla_anello();
    // The remaining body no longer measures to the held one but a full lap to itself.
    EXPECT_FLOAT_EQ(corpi[0]->tracciamento.distacco, giro);
    h->flag &= ~CORPO_FERMO;
    mondo->avanza();
    controlla_anello();
    // h missed one tick of 0.02 m while the other moved on, so the gap returns as about 19.98 m.
    EXPECT_NEAR(corpi[0]->tracciamento.distacco, 20.0f, 0.5f);
}

// 500 ticks reach 1000 ms, and a keyframe falls on every multiple of 100 after the start. That
// makes ten, with none at time 0.
TEST_F(MondoScritto, FotogrammiOgniCentoMillisecondi)
{
    aggiungi(100, 0.02f);
    ostacolo_modello* blocco = new ostacolo_modello("blocco", "demo", 0, 0, 0, 0);
    costruisci({blocco});
    for (int k = 0; k < 500; ++k)
        mondo->avanza();
    EXPECT_EQ(mondo->tempo(), 1000);
    EXPECT_EQ(memoria->numero_fotogrammi(), 10);
    EXPECT_EQ(mondo->tempo_primo_fotogramma(), 100);
    EXPECT_EQ(mondo->tempo_ultimo_fotogramma(), 1000);
    // Two words, the scripted cone's block, nothing for the fixed block.
    EXPECT_EQ(memoria->lunghezza_blocco, 2 + corpi[0]->parole_stato_registrato(*memoria));
    EXPECT_EQ(blocco->parole_stato_registrato(*memoria), 0);
    EXPECT_EQ(memoria->dettaglio, dettaglio_registratore_completo);
    for (int k = 0; k < 10; ++k) {
        memoria->vai_a_fotogramma(k);
        // The first word of a keyframe is its time, so frame k reads 100 x (k + 1).
        EXPECT_EQ(memoria->leggi(), 100 * (k + 1));
    }
    // After a reset at an odd time the live time never meets a multiple of 100.
    mondo->azzera(7);
    // From 7 the time runs 9, 11, 13 and stays odd. The reset has also dropped the ten earlier
    // keyframes, and an empty recorder reports 0 for both its first and last time.
    for (int k = 0; k < 500; ++k)
        mondo->avanza();
    EXPECT_EQ(memoria->numero, 0);
    EXPECT_EQ(mondo->tempo_primo_fotogramma(), 0);
    EXPECT_EQ(mondo->tempo_ultimo_fotogramma(), 0);
    // After one at an even time, the next multiple.
    mondo->azzera(1040);
    // 1040 plus 30 ticks of 2 ms is exactly 1100, so the one keyframe is taken in the last tick.
    for (int k = 0; k < 30; ++k)
        mondo->avanza();
    memoria->vai_a_fotogramma(0);
    EXPECT_EQ(memoria->leggi(), 1100);
    // Created by the test and not through aggiungi, so TearDown does not know it and the reference
    // is given back here.
    rilascia(blocco);
}

// The sum is formed in unsigned arithmetic, where overflow wraps modulo 2^32. The seed -7 thus
// simply lowers the circuit's checksum by 7, wrapping below zero if need be.
TEST_F(MondoScritto, IlControlloESemeePiuCircuito)
{
    aggiungi(100, 0.02f);
    costruisci();
    for (int32_t seme : {0, 12345, -7}) {
        const uint32_t atteso = static_cast<uint32_t>(seme) + circuito->checksum_contenuto;
        EXPECT_EQ(static_cast<uint32_t>(mondo->calcola_checksum(seme)), atteso);
    }
}

// ---------------------------------------------------------------------------------------------
// Clock.

namespace {
// A plain function is all the clock takes as its source, so the fake time sits outside the fixture
// and advances only when the test changes it.
int32_t orologio_finto = 0;
int32_t leggi_orologio_finto() { return orologio_finto; }
}  // namespace

TEST_F(MondoScritto, ScaleDelTempo)
{
    costruisci();
    imposta_orologio_ms(leggi_orologio_finto);
    orologio_finto = 50000;
    EXPECT_EQ(mondo->tempo_obiettivo(), 0) << "stopped at 0 until started";
    mondo->avvia_orologio(1000);
    // The target starts at the time given to avvia_orologio, whatever the clock source reads, here
    // 50000.
    EXPECT_EQ(mondo->tempo_obiettivo(), 1000);
    struct passo_scala {
        int32_t scala;
        int32_t avanzamento;  // the target's gain over the next 600 ms of clock
    };
    // A positive scale multiplies, a negative one divides and 0 stops: 600 ms at 2 give 1200, at
    // -3 they give 200. The last two rows change scale again after the stop.
    const passo_scala passi[] = {{1, 600}, {2, 1200}, {-2, 300}, {-3, 200}, {0, 0}, {1, 600}, {-3, 200}};
    for (const passo_scala& p : passi) {
        SCOPED_TRACE(p.scala);
        // These 137 ms still pass at the old scale. They do not divide evenly by 2 or 3, so a
        // change can fall on a fraction of a millisecond, hence the tolerance of 1 in the checks.
        orologio_finto += 137;
        const int32_t prima = mondo->tempo_obiettivo();
        mondo->imposta_scala_tempo(p.scala);
        const int32_t dopo = mondo->tempo_obiettivo();
        EXPECT_LE(std::abs(dopo - prima), 1) << "the target never jumps";
        orologio_finto += 600;
        EXPECT_NEAR(mondo->tempo_obiettivo() - dopo, p.avanzamento, 1);
    }
    // anticipa_orologio only moves forward: a time before the clock's reading does nothing.
    const int32_t lettura = mondo->orologio.tempo();
    const int32_t obiettivo = mondo->tempo_obiettivo();
    mondo->anticipa_orologio(lettura - 500);
    EXPECT_EQ(mondo->orologio.tempo(), lettura);
    EXPECT_EQ(mondo->tempo_obiettivo(), obiettivo);
    mondo->anticipa_orologio(lettura + 500);
    EXPECT_EQ(mondo->orologio.tempo(), lettura + 500);
    // The source is not part of the fixture, so the test has to take it out itself; left in place,
    // later tests would read a time that stands still.
    imposta_orologio_ms(nullptr);
}
