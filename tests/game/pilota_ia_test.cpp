// The computer driver without long runs: the stint plan, the pedal law, the corner speed and wing level
// guards, the wait for the racing line, the start countdown, flags and damage, and the bodies it ignores.
#include "game/banco_pilota_ia.h"

#include <cmath>
#include <cstring>

namespace {

using banco_ia::kmh;

// A fixed sequence of draws, so a plan's values can be worked out by hand.
int sequenza[8];
int indice_sequenza = 0;
int da_sequenza() { return sequenza[indice_sequenza++ % 8]; }
void usa_sequenza(std::initializer_list<int> valori)
{
    int i = 0;
    for (int v : valori)
        sequenza[i++] = v;
    for (; i < 8; ++i)
        sequenza[i] = 0;
    indice_sequenza = 0;
    imposta_generatore_casuale(da_sequenza);
}
int sempre_sette() { return 7; }

class PilotaIA : public BancoPilotaIA {
protected:
    void TearDown() override
    {
        imposta_generatore_casuale(nullptr);
        BancoPilotaIA::TearDown();
    }
    // Car i standing on the track at lap distance d and lateral lat, facing along the lap, after one tick;
    // no stop wanted.
    void sulla_pista(int i, double d, float lat)
    {
        const punto_pista q = punto_a_distanza(*circuito, d, lat);
        const segmento_circuito& s = circuito->segmenti[segmento_di(q.codice)];
        float x[3] = {q.punto[0], q.punto[1], q.punto[2]};
        const float y = circuito->calcola_altezza(x);
        v(i)->imposta_posa(x[0], y + 0.05f, x[2], std::atan2(-s.direzione[0], -s.direzione[2]), 0, 1, 0);
        p(i)->flag &= ~(flag_pilota::sosta_richiesta | flag_pilota::in_corsia_box);
    }
    float canale(int i, int c) const { return v(i)->comandi.canale[c].valore; }
    // A section whose crossing distance is above the parameter, as a lap distance, after a lap of the
    // scan that measures the crossing distances.
    double lontano_da_incroci()
    {
        for (int i = 0; i < 2 * ia()->numero_sezioni; ++i)
            ia()->passo_ricerca(circuito);
        for (int s = 0; s < ia()->numero_sezioni; ++s)
            if (ia()->distanza_incrocio[static_cast<size_t>(s)] > ia()->parametri.max_dist_cambio_tra + 2.0f &&
                std::fabs(circuito->segmenti[s].raggio) >= 1000.0f)
                return circuito->segmenti[s].distanza_inizio + 1.0;
        return -1.0;
    }
};

TEST_F(PilotaIA, TheStintPlanBySessionAndItsGuards)
{
    prepara_contenuto();
    costruisci(1);
    info_circuito_ia& k = *ia();
    const uint32_t prove = regole_sessione::prove, qualifica = regole_sessione::qualifica, gara = regole_sessione::gara;
    const uint32_t gomme = regole_sessione::cambio_gomme, benzina = regole_sessione::rifornimento;
    struct caso {
        const char* nome;
        uint32_t regole;
        int32_t giri_effettuati;
        float consumo, usura, capacita;
        int32_t giri, durata;
        int32_t stint, sosta;
    } casi[] = {
        // 0.75 x 50 / 2.5 = 15 laps of fuel, 0.8 / 0.05 = 16 of tyres; box 2: 2 x 10000 + 3000.
        {"practice while learning: fuel", prove, 0, 2.5f, 0.05f, 50.0f, 10, 600000, 15, 23000},
        // 0.8 / 0.0625 = 12.8: the tyres give 12.
        {"practice while learning: tyres", prove, 0, 2.5f, 0.0625f, 50.0f, 10, 600000, 12, 23000},
        {"practice while learning: a tank too small for a lap", prove, 0, 2.5f, 0.0f, 2.0f, 10, 600000, 1, 23000},
        {"practice while learning: no consumption learned", prove, 0, 0.0f, 0.0f, 50.0f, 10, 600000, 11, 23000},
        // 4 + 7 % 3 = 5; 600000 / (4 + 10 % 5) + 2 x 5000.
        {"practice after learning", prove, 500, 2.5f, 0.05f, 50.0f, 10, 600000, 5, 160000},
        // 3 + 7 % 2 = 4; 600000 / (3 + 10 % 3) - 123456 % 60000 = 150000 - 3456.
        {"qualifying", qualifica, 0, 2.5f, 0.05f, 50.0f, 10, 600000, 4, 146544},
        {"qualifying: at least 10 s", qualifica, 0, 2.5f, 0.05f, 50.0f, 10, 30000, 4, 10000},
        {"race: no stops", gara, 0, 2.5f, 0.05f, 50.0f, 10, 600000, 11, 4007},
        // 11 x 0.2 > 1: 0.8 / 0.2 + 10 % 3 - 1 = 4.
        {"race with tyre changes", gara | gomme, 0, 2.5f, 0.2f, 50.0f, 10, 600000, 4, 4007},
        // 40 kg usable: k = 3 (2.5 x 11 + 1 = 28.5); draw 10 is even, 2.5 x 7 + 1 = 18.5 is not above 20.
        {"race with refuelling", gara | benzina, 0, 2.5f, 0.0f, 50.0f, 30, 600000, 11, 4007},
        // 32 kg usable: k = 3 again; 18.5 is above 16, so 7 + 1.
        {"race with refuelling, shorter stints", gara | benzina, 0, 2.5f, 0.0f, 40.0f, 30, 600000, 8, 4007},
        {"race with refuelling: a tank too small for a lap", gara | benzina, 0, 2.5f, 0.0f, 2.0f, 30, 600000, 1, 4007},
        {"race with refuelling: no consumption learned", gara | benzina, 0, 0.0f, 0.0f, 50.0f, 30, 600000, 31, 4007},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.nome);
        usa_sequenza({7, 10, 123456});
        k.giri_effettuati = c.giri_effettuati;
        k.consumo_giro = c.consumo;
        k.usura_giro = c.usura;
        const piano_stint r = pianifica_stint(k, c.regole, c.giri, c.durata, 2, c.capacita);
        EXPECT_EQ(r.giri_stint, c.stint);
        EXPECT_EQ(r.tempo_sosta, c.sosta);
    }
}

TEST_F(PilotaIA, ThePedalLaw)
{
    struct caso {
        const char* nome;
        float obiettivo, u, pedale;
    } casi[] = {
        {"a negative target: full brake", -0.001f, -0.02f, -1.0f},
        {"below 5 km/h at rest: full throttle", 2.0f * kmh, 0.0f, 1.0f},
        {"below 5 km/h at 2.5 km/h: half", 2.0f * kmh, -2.5f * kmh, 0.5f},
        {"below 5 km/h at 5 km/h: none", 2.0f * kmh, -5.0f * kmh, 0.0f},
        // 50 - 30 - 1 = 19 km/h missing, over 2 km/h.
        {"speed missing", 50.0f * kmh, -30.0f * kmh, 9.5f},
        // 50 - 50.5 - 1 = -1.5 km/h, over 0.2 x 50 km/h.
        {"a little too fast", 50.0f * kmh, -50.5f * kmh, -0.15f},
        {"too fast", 50.0f * kmh, -52.0f * kmh, -0.3f},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_NEAR(legge_pedale_ia(c.obiettivo, c.u), c.pedale, 1e-4f);
    }
}

TEST_F(PilotaIA, AStraightBrakingPointAndEqualWingLimitsStayFinite)
{
    prepara_contenuto();
    costruisci(1);
    const float a = 0.75f * 3.92e-5f;
    const float dritta = velocita_curva_ia(v(0), a, 0.0f);
    EXPECT_TRUE(std::isfinite(dritta));
    EXPECT_GT(dritta, 0.0f);
    EXPECT_FLOAT_EQ(dritta, velocita_curva_ia(v(0), a, 1e-6f));
    EXPECT_LT(velocita_curva_ia(v(0), a, 0.02f), dritta);

    const float w = livello_alettoni_ia(*ia(), *circuito);
    EXPECT_GE(w, 0.0f);
    EXPECT_LE(w, 1.0f);
    ia()->parametri.max_curv_alettoni[0] = ia()->parametri.min_curv_alettoni[0];
    EXPECT_FLOAT_EQ(livello_alettoni_ia(*ia(), *circuito), 0.5f);
}

TEST_F(PilotaIA, WhileTheLineIsSearchedTheCarWaitsAndTheWingLevelIsComputedOnce)
{
    prepara_contenuto(false);
    const std::string t = cartella_temporanea::leggi(banco_ia::percorso_parametri);
    cartella_temporanea::scrivi(banco_ia::percorso_parametri, banco_ia::con_valori(t, {{"LIVELLORILASS", "300"}}));
    costruisci(1);
    sessione(tipo_evento::prove, 10, 600000);
    ASSERT_GT(ia()->forza, 1);
    int passi = 0;
    for (; passi < 20000 && !(ia()->completa() && !(p(0)->flag & flag_pilota::attesa_traiettoria)); ++passi) {
        passo();
        if (!ia()->completa()) {
            ASSERT_TRUE(p(0)->flag & flag_pilota::attesa_traiettoria);
            ASSERT_FLOAT_EQ(freno_scritto[0], 0.5f);
            ASSERT_FLOAT_EQ(gas_scritto[0], 0.0f);
            ASSERT_LE(p(0)->tempo_box, 2) << "the box time restarts at every step of the wait";
            ASSERT_EQ(v(0)->righe_info[0][0], 'R');
            ASSERT_EQ(v(0)->righe_info[0][1], '0' + ia()->livello);
            ASSERT_EQ(v(0)->righe_info[0][2], '\0');
            ASSERT_EQ(zona(0), zona_area_box);
        }
    }
    ASSERT_TRUE(ia()->completa()) << passi;
    ASSERT_GE(ia()->numero_staccate, 2);
    const float w = livello_alettoni_ia(*ia(), *circuito);
    EXPECT_FLOAT_EQ(ia()->inclinazione_alettoni, w);
    ASSERT_GT(v(0)->alettoni.numero + v(0)->carenature.numero, 0);
    // Once computed, a later step leaves the level alone.
    ia()->inclinazione_alettoni = 0.123f;
    for (int i = 0; i < 10; ++i)
        passo();
    EXPECT_FLOAT_EQ(ia()->inclinazione_alettoni, 0.123f);

    // Fewer than two braking points: it waits again.
    ia()->numero_staccate = 1;
    passo();
    EXPECT_TRUE(p(0)->flag & flag_pilota::attesa_traiettoria);
    EXPECT_FLOAT_EQ(freno_scritto[0], 0.5f);
}

TEST_F(PilotaIA, TheStartCountdownAndTheReactionTime)
{
    prepara_contenuto();
    costruisci(1);
    imposta_generatore_casuale(sempre_sette);
    sessione(tipo_evento::gara, 3, 600000);
    p(0)->gara.posizione = 1;
    // Lights on: the car goes to its slot and counts 4001 + 7 % 300 + 24 x 1.
    for (int i = 0; i < 3; ++i)
        passo();
    ASSERT_FALSE(p(0)->flag & flag_pilota::attesa_griglia);
    EXPECT_EQ(p(0)->conto_partenza, 4032);
    while (circuito->stato & 0xF0u) {
        ASSERT_FLOAT_EQ(freno_scritto[0], 0.5f);
        ASSERT_FLOAT_EQ(gas_scritto[0], 0.0f);
        ASSERT_LT(mondo->tempo(), 20000);
        passo();
    }
    // Lights out: 31 ms of reaction, 15 steps held, then it drives.
    int tenuti = 0;
    while (gas_scritto[0] == 0.0f && tenuti < 100) {
        ++tenuti;
        passo();
    }
    // The step that saw the lights go out and 14 more are held (30 of the 31 ms), the next one drives.
    EXPECT_EQ(tenuti, 15);
    EXPECT_GT(gas_scritto[0], 0.0f);
    EXPECT_LE(p(0)->conto_partenza, 4001);
}

TEST_F(PilotaIA, FlagsAndDamage)
{
    prepara_contenuto();
    costruisci(1);
    sessione(tipo_evento::prove, 10, 600000);
    const double d = lontano_da_incroci();
    ASSERT_GT(d, 0.0);
    const parametri_ia& k = ia()->parametri;
    struct caso {
        const char* nome;
        uint32_t stato, danni;
        float gas, freno;
        bool box, prudenza, guidata;
    } casi[] = {
        {"nothing: full throttle from rest", 0, 0, 1.0f, 0.0f, false, false, true},
        {"blue flag: capped at 0.6", stato_gara::bandiera_blu, 0, 0.6f, 0.0f, false, true, true},
        {"red flag: to the box", stato_gara::bandiera_rossa, 0, 0.6f, 0.0f, true, true, true},
        {"chequered flag: to the box", stato_gara::bandiera_scacchi, 0, 0.6f, 0.0f, true, true, true},
        {"box damage: to the box", 0, k.danni_rientro_box & (0u - k.danni_rientro_box), 0.6f, 0.0f, true, true, true},
        {"retiring damage: braked and given up", 0, k.danni_ritiro & (0u - k.danni_ritiro), 0.0f, 0.5f, false, false, false},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.nome);
        sulla_pista(0, d, ia()->offset[segmento_di(punto_a_distanza(*circuito, d, 0).codice)]);
        mondo->avanza();
        ASSERT_EQ(zona(0), zona_tracciato);
        p(0)->gara.stato = c.stato;
        p(0)->tempo_sosta = 1000;
        p(0)->flag &= ~(flag_pilota::prudenza | flag_pilota::sosta_richiesta);
        v(0)->flag |= CORPO_GIOCO;
        v(0)->riepilogo_danni = c.danni;
        p(0)->guida_ia(circuito);
        EXPECT_NEAR(canale(0, CANALE_ACCELERATORE), c.gas, 1e-5f);
        EXPECT_NEAR(canale(0, CANALE_FRENO), c.freno, 1e-5f);
        EXPECT_EQ((p(0)->flag & flag_pilota::sosta_richiesta) != 0, c.box);
        EXPECT_EQ(p(0)->tempo_sosta, c.box ? 36000000 : 1000);
        EXPECT_EQ((p(0)->flag & flag_pilota::prudenza) != 0, c.prudenza);
        EXPECT_EQ((v(0)->flag & CORPO_GIOCO) != 0, c.guidata);
    }
    v(0)->riepilogo_danni = 0;
    p(0)->gara.stato = 0;

    // 16 s stopped outside the box suspends it.
    p(0)->tempo_fermo = 16002;
    p(0)->guida_ia(circuito);
    EXPECT_TRUE(p(0)->flag & flag_pilota::sospeso);
    p(0)->flag &= ~flag_pilota::sospeso;
    p(0)->tempo_fermo = 0;

    // Tilted past 60 degrees: no assist, held, and given up once stopped.
    const double* q = v(0)->posizione;
    v(0)->imposta_posa(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]), 1.2f, 1, 0, 0);
    v(0)->flag |= CORPO_SOLO_RUOTE | CORPO_GIOCO;
    p(0)->flag |= flag_pilota::frenata;
    p(0)->guida_ia(circuito);
    EXPECT_FALSE(v(0)->flag & CORPO_SOLO_RUOTE);
    EXPECT_FALSE(p(0)->flag & flag_pilota::frenata);
    EXPECT_FALSE(v(0)->flag & CORPO_GIOCO);
    EXPECT_FLOAT_EQ(canale(0, CANALE_FRENO), 0.5f);
    EXPECT_FLOAT_EQ(canale(0, CANALE_ACCELERATORE), 0.0f);
}

// Towards the pit lane through the demo's last corner (radius 70, segments 272-298, the pit line blended
// from -6 at 249 to 12.5 at 299), with the shipped look-ahead of 0.2 x 1800 segments per unit of speed:
// at 90 km/h it reaches segment 285 + 18, past the corner, yet the corner still sets the speed. At 285 the
// pit line lies at 0.28 x -6 + 0.72 x 12.5 = 7.32: sqrt(77.32 x 0.7 x 3.92e-5) = 82.9 km/h.
TEST_F(PilotaIA, OnTheWayToThePitsTheCornerTheCarIsInSetsItsSpeed)
{
    prepara_contenuto();
    costruisci(1);
    sessione(tipo_evento::prove, 10, 600000);
    info_circuito_ia& k = *ia();
    k.parametri.anticipo_curv_box = 0.2f * 1800.0f;
    ASSERT_FLOAT_EQ(circuito->segmenti[285].raggio, 70.0f);
    ASSERT_GT(circuito->segmenti[303].raggio, 1000.0f);
    const float y = circuito->laterale_corsia_box(285, 0.0f);
    ASSERT_NEAR(y, 7.32f, 0.05f);
    struct caso {
        const char* nome;
        float kmh, gas, freno;
    } casi[] = {
        {"below the corner's speed: full throttle", 75.0f, 1.0f, 0.0f},
        // (82.9 - 90 - 1) / (0.2 x 82.9).
        {"above it, looking past the corner: braking", 90.0f, 0.0f, 0.488f},
        {"far above it: full brake", 100.0f, 0.0f, 1.0f},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.nome);
        sulla_pista(0, circuito->segmenti[285].distanza_inizio + 0.1, y);
        mondo->avanza();
        ASSERT_EQ(zona(0), zona_tracciato);
        ASSERT_EQ(segmento_di(static_cast<codice_posizione>(v(0)->tracciamento.codice_pista)), 285u);
        k.inizio_lato_box = -1.0f;
        p(0)->flag |= flag_pilota::sosta_richiesta;
        v(0)->flag |= CORPO_GIOCO;
        v(0)->cinematica->vel_lineare_ass[0] = 0.0f;
        v(0)->cinematica->vel_lineare_ass[2] = -c.kmh * kmh;
        p(0)->guida_ia(circuito);
        ASSERT_TRUE(p(0)->flag & flag_pilota::in_corsia_box);
        EXPECT_NEAR(canale(0, CANALE_ACCELERATORE), c.gas, 0.01f);
        EXPECT_NEAR(canale(0, CANALE_FRENO), c.freno, 0.01f);
    }
}

TEST_F(PilotaIA, LightFixedAndFarBodiesNeverChangeThePedalOrTheShift)
{
    prepara_contenuto();
    costruisci(2);
    sessione(tipo_evento::prove, 10, 600000);
    const double d = lontano_da_incroci();
    ASSERT_GT(d, 0.0);
    const float linea = ia()->offset[segmento_di(punto_a_distanza(*circuito, d, 0).codice)];
    struct esito {
        float gas, freno, spostamento;
    };
    const auto guida = [&](double davanti, float laterale, float massa, bool fisso) {
        sulla_pista(0, d, linea);
        sulla_pista(1, d + davanti, linea + laterale);
        for (int i = 0; i < 3; ++i)
            mondo->avanza();
        // After the ticks, which refresh the mass and step every unfixed body.
        v(1)->massa = massa;
        v(1)->flag = fisso ? v(1)->flag | CORPO_CONGELATO : v(1)->flag & ~CORPO_CONGELATO;
        p(0)->spostamento = 0.0f;
        v(0)->flag |= CORPO_GIOCO;
        p(0)->guida_ia(circuito);
        v(1)->flag &= ~CORPO_CONGELATO;
        return esito{canale(0, CANALE_ACCELERATORE), canale(0, CANALE_FRENO), p(0)->spostamento};
    };
    const float pesante = v(1)->massa;
    const parametri_ia& k = ia()->parametri;
    const esito solo = guida(300.0, 0.0f, pesante, false);
    struct caso {
        const char* nome;
        float laterale, massa;
        bool fisso, conta;
    } casi[] = {
        {"a car 6.5 m ahead on the line", 0.0f, pesante, false, true},
        {"a body of MAXMASSAIGNORABILE kg", 0.0f, k.max_massa_ignorabile, false, false},
        {"a fixed obstacle", 0.0f, pesante, true, false},
        {"a car DISTOGGETTOIGNORABILE to the side", k.dist_oggetto_ignorabile + 0.01f, pesante, false, false},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const esito e = guida(6.5, c.laterale, c.massa, c.fisso);
        const bool uguale = e.gas == solo.gas && e.freno == solo.freno && e.spostamento == solo.spostamento;
        EXPECT_EQ(uguale, !c.conta) << e.gas << " " << e.freno << " " << e.spostamento;
    }
}

}  // namespace

namespace {

// Near the rev limit in top gear the top gear lengthens by half a percent, and the lap end learns the
// overall top-gear ratio from it.
TEST_F(PilotaIA, TheTopGearLengthensPastTheRevLimitAndTheLapLearnsIt)
{
    prepara_contenuto();
    costruisci(1);
    sessione(tipo_evento::prove, 10, 600000);
    const double d = lontano_da_incroci();
    ASSERT_GT(d, 0.0);
    sulla_pista(0, d, ia()->offset[segmento_di(punto_a_distanza(*circuito, d, 0).codice)]);
    mondo->avanza();
    scatola_cambio_dy* c = v(0)->cambio(0);
    const float rapporto = c->rapporto_totale(-1.0f);
    const float appreso = ia()->rapporto_massimo;
    const float limite = ia()->parametri.giri_motore_max;
    struct caso {
        const char* nome;
        bool ultima, veloce, allunga;
    } casi[] = {
        {"top gear, fast, past the limit", true, true, true},
        {"a lower gear", false, true, false},
        {"top gear below VELMINIMA", true, false, false},
    };
    for (const caso& k : casi) {
        SCOPED_TRACE(k.nome);
        c->rapporto_totale(rapporto);
        c->marcia_inserita = k.ultima ? c->numero_marce.valore - 1 : c->numero_marce.valore - 2;
        c->velocita_rotazione = 2.0f * limite;
        v(0)->cinematica->vel_lineare_ass[2] = k.veloce ? -0.05f : -0.005f;
        v(0)->flag = (v(0)->flag | CORPO_SOLO_RUOTE | CORPO_GIOCO) & ~CORPO_IN_SCIA;
        p(0)->spostamento = 0.0f;
        p(0)->flag &= ~flag_pilota::giro_non_valido;
        p(0)->giri_visti = p(0)->gara.giri_passati;
        // 0.995 x this + 0.005 x twice the limit is just above the limit.
        p(0)->giri_motore_filtrati = limite * 0.9999f;
        p(0)->guida_ia(circuito);
        EXPECT_NEAR(c->rapporto_totale(-1.0f), k.allunga ? rapporto * 1.005f : rapporto, rapporto * 1e-5f);
        EXPECT_EQ((p(0)->flag & flag_pilota::giro_non_valido) != 0, k.allunga);
    }
    // The lap end folds the ratio in: 0.0156 of it, 0.9844 of the learned one.
    c->rapporto_totale(rapporto * 1.005f);
    p(0)->gara.giri_passati += 1;
    p(0)->guida_ia(circuito);
    EXPECT_NEAR(ia()->rapporto_massimo, 0.0156f * rapporto * 1.005f + 0.9844f * appreso, 1e-5f);
}

}  // namespace
