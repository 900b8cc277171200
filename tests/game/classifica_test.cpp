/*
 * Runs the standings through sessions without simulating any driving: the cases write track
 * position, velocity and gap straight into the cars. One step sets the start lights, times the
 * laps, applies race control and then orders the drivers. Lap timing raises change bits in a
 * driver's race record, race control turns them into counted laps and penalties, and ordering
 * clears them, so the stages depend on that sequence. Some cases call a single stage, to see its
 * result before a later one changes it.
 */
#include "CircuitoModello.h"
#include "Classifica.h"
#include "DescrittoreEvento.h"
#include "GeneratoreCircuito.h"
#include "Pilota.h"
#include "RecordGara.h"
#include "VeicoloModello.h"
#include "foundation/cartella_temporanea.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace stato_gara;

// The six rule words handed to direzione_gara. With these, speeding in the pit lane ends as the
// third penalty and driving the wrong way as a permanent disqualification.
const uint32_t regole_predefinite[6] = {0, 0, 1, 0, 0, 2};
// With these, race control still counts laps but leaves infractions as plain bits, which keeps
// penalties out of the timing cases.
const uint32_t regole_nulle[6] = {0, 0, 0, 0, 0, 0};

// Drivers on the demo car around a generated circuit, whose track fields each case writes itself.
class Classifica : public ::testing::Test {
protected:
    // The cases call this themselves, because the number of drivers and the circuit format differ
    // between them.
    void prepara(int numero_piloti, int tipo_geometria = 1)
    {
        // The car's model files are copied from the source tree into the temporary folder, so the
        // environment variable must be set when the tests run.
        const char* sorgenti = std::getenv("QUV_SOURCE_DIR");
        ASSERT_NE(sorgenti, nullptr);
        fs::create_directories("veicoli/gt86");
        fs::copy(fs::path(sorgenti) / "content/data/veicoli/gt86/modelli", "veicoli/gt86/modelli", fs::copy_options::recursive);
        parametri_circuito pc;
        pc.tipo_geometria = tipo_geometria;
        ASSERT_TRUE(scrivi_circuito(cartella.percorso().string(), "pista", pc));
        circuito = new circuito_modello("pista");
        s1 = circuito->settore1;
        s2 = circuito->settore2;
        // The cases place cars at s1 / 2, s1 + 1 and up to s2 + 3 and rely on those segments lying
        // in sectors 1, 2 and 3. A case that reaches further checks the length itself.
        ASSERT_GT(s1, 4);
        ASSERT_GT(s2, s1 + 4);
        ASSERT_GT(circuito->num_segmenti, s2 + 4);
        const float parametri[6] = {1, 1, 0, 0, 1, 0};
        for (int i = 0; i < numero_piloti; ++i) {
            veicolo_modello* m = new veicolo_modello("gt86", "pilota_base", ("P" + std::to_string(i)).c_str(), "base", "T");
            pilota* p = new pilota(i, m, 0, parametri);
            // Gives up the creating reference only. The driver holds its own, so from here on the
            // car lives as long as its driver.
            rilascia(m);
            p->tipo = pilota_locale;
            piloti.push_back(p);
        }
    }
    void TearDown() override
    {
        // The standings hold a reference to each driver and are themselves destroyed only after
        // TearDown, so they are emptied before the drivers are released.
        while (!cl.vuota())
            cl.rimuovi_pilota(cl.primo_elemento());
        for (pilota* p : piloti) {
            // Some cases link car models into a list; taking the node out first leaves no
            // neighbour pointing at a released model.
            scollega_nodo(p->modello);
            rilascia(p);
        }
        rilascia(circuito);
    }

    // Adds the drivers in this order and starts a session of that type word.
    void inizia(uint32_t tipo, int32_t giri, int32_t durata = 3600000, std::vector<int> ordine = {})
    {
        // An empty order stands for all drivers in the order they were created.
        if (ordine.empty())
            for (size_t i = 0; i < piloti.size(); ++i)
                ordine.push_back(static_cast<int>(i));
        for (int i : ordine)
            cl.aggiungi_pilota(piloti[i]);
        // The speed limit is in metres per step of 2 ms: 0.044444446 * 500 = 22.2 m/s, which is 80
        // km/h.
        cl.inizia_sessione(circuito, tipo, giri, durata, 0.044444446f);
        for (pilota* p : piloti)
            pista(p, zona_tracciato, s1 / 2);
    }

    // The car on the segment, coming from the previous one (the same when not given), with that z velocity.
    void pista(pilota* p, uint32_t zona, int segmento, int precedente = -1, float vz = -0.02f, float distacco = 1000.0f)
    {
        // Without a previous segment both codes are equal, so the step counts as neither forward
        // nor backward. The default gap of 1000 keeps the blue flag and the aero boost out of
        // cases that do not ask for them.
        corpo_rigido_dy& c = *p->modello;
        c.tracciamento.codice_pista = static_cast<int32_t>(crea_codice_posizione(zona, segmento));
        c.tracciamento.codice_precedente =
            static_cast<int32_t>(crea_codice_posizione(zona, precedente < 0 ? segmento : precedente));
        c.tracciamento.distacco = distacco;
        velocita(p, vz);
    }
    // Negative z is forward here, in metres per step: -0.02 is 10 m/s.
    void velocita(pilota* p, float vz)
    {
        float* v = p->modello->cinematica->vel_lineare_ass;
        v[0] = v[1] = 0.0f;
        v[2] = vz;
    }
    // One step of the standings at t: lights, lap timing, race control, marks cleared.
    void passo(tempo_mondo t, const uint32_t* regole = regole_predefinite)
    {
        // The lights come first because the jump-start check depends on them. Race control needs
        // the change bits that lap timing has just raised, and ordina_posizioni clears those bits,
        // so it has to come last.
        cl.aggiorna_semaforo(circuito, t);
        cl.aggiorna_passaggi(circuito, t);
        cl.direzione_gara(circuito, t, regole);
        cl.ordina_posizioni();
    }
    // Drives p through sectors 2 and 3 and across the line at t (the sector changes at t - 2 and t - 1).
    void giro(pilota* p, tempo_mondo t, const uint32_t* regole = regole_predefinite)
    {
        // A lap counts only when the sectors are passed in order, so all three moves are needed.
        // giro(p, 20000) on a first lap gives splits of 19998 and 19999 and a lap time of 20000.
        pista(p, zona_tracciato, s1);
        passo(t - 2, regole);
        pista(p, zona_tracciato, s2);
        passo(t - 1, regole);
        pista(p, zona_tracciato, 1);
        passo(t, regole);
    }
    std::vector<pilota*> ordine() const
    {
        std::vector<pilota*> v;
        for (pilota* p : cl)
            v.push_back(p);
        return v;
    }
    uint32_t luci() const { return circuito->stato & stato_circuito_luci; }

    cartella_temporanea cartella;
    circuito_modello* circuito = nullptr;
    std::vector<pilota*> piloti;
    classifica cl;
    int s1 = 0, s2 = 0;
};

}  // namespace

TEST_F(Classifica, StartsEmptyWithItsDefaults)
{
    prepara(1);
    EXPECT_STREQ(cl.nome, "classifica");
    EXPECT_EQ(cl.etichetta, crea_etichetta("clas"));
    EXPECT_EQ(cl.tipo_sessione, 0u);
    EXPECT_EQ(cl.giri, 1000);
    EXPECT_EQ(cl.durata, 3600000);
    EXPECT_EQ(cl.limite_velocita, 0.044444446f);
    // Values that do not belong to a new driver show what adding resets: the best lap is cleared,
    // the sector is kept.
    piloti[0]->gara.miglior_giro = 5;
    piloti[0]->gara.settore = 2;
    cl.aggiungi_pilota(piloti[0]);
    EXPECT_EQ(piloti[0]->gara.miglior_giro, 0);
    EXPECT_EQ(piloti[0]->gara.settore, 2);
    EXPECT_EQ(piloti[0]->riferimenti, 2);
    EXPECT_FATALE(cl.aggiungi_pilota(piloti[0]), "classifica");
    cl.rimuovi_pilota(piloti[0]);
    EXPECT_EQ(piloti[0]->riferimenti, 1);
    // Removing a driver who is no longer listed is accepted and does nothing, whereas adding one
    // twice is fatal.
    cl.rimuovi_pilota(piloti[0]);
    EXPECT_TRUE(cl.vuota());
}

TEST_F(Classifica, StartLightsFollowTheRaceClock)
{
    prepara(1);
    inizia(0x2, 3);
    // The times come in pairs around a change: the last step before it and the first step with it,
    // such as 2998 and 3000. In a plain race the lights change at 3000, 9000 and 11000; with
    // 0x2000000 set the first change comes at 4000 and further ones follow before 9000. Types 0, 1
    // and 3 show no lights.
    struct caso {
        uint32_t tipo;
        tempo_mondo t;
        uint32_t luci;
    } casi[] = {
        {0x2, 0, 0x85},          {0x2, 2998, 0x85},       {0x2, 3000, 0xD5},       {0x2, 8998, 0xD5},
        {0x2, 9000, 0x05},       {0x2, 10998, 0x05},      {0x2, 11000, 0x00},      {0x2, 60000, 0x00},
        {0x2000002, 3000, 0x85}, {0x2000002, 3998, 0x85}, {0x2000002, 4000, 0x95}, {0x2000002, 6500, 0xB5},
        {0x2000002, 7000, 0xC5}, {0x2000002, 8998, 0xD5}, {0x2000002, 9000, 0x05}, {0x1000002, 3000, 0xD5},
        {0x1000002, 9000, 0x0D}, {0x1000002, 10998, 0x0D}, {0x1000002, 11000, 0x00}, {0x3000002, 9500, 0x0D},
        {0x0, 0, 0x00},          {0x1, 5000, 0x00},       {0x3, 5000, 0x00},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(testing::Message() << std::hex << c.tipo << std::dec << " at " << c.t);
        cl.tipo_sessione = c.tipo;
        // Starts with all light bits and the replay bit set, which proves that old lights are
        // replaced instead of added to and that the other bits survive.
        circuito->stato = stato_circuito_replay | 0xFF;
        cl.aggiorna_semaforo(circuito, c.t);
        EXPECT_EQ(luci(), c.luci);
        EXPECT_EQ(circuito->stato & ~stato_circuito_luci, stato_circuito_replay);
    }
    classifica vuota;
    circuito->stato = 0x85;
    // The session type is 0 here, for which the loop above saw the lights go out. They stay at
    // 0x85 only because there are no drivers.
    vuota.aggiorna_semaforo(circuito, 20000);
    EXPECT_EQ(luci(), 0x85u);
}

TEST_F(Classifica, MovingBeforeTheStartIsAJumpStartOfTheLocalDriverOnly)
{
    prepara(1);
    inizia(0x2, 3);
    pilota* p = piloti[0];
    // 1 km/h is 0.278 m/s, or 0.00056 m per step, so 0.0006 is just above the threshold and 0.0005
    // just below.
    struct caso {
        tempo_mondo t;
        float vz;
        int32_t tipo;
        bool salto;
    } casi[] = {
        {1000, -0.001f, pilota_locale, true},   // red lights, moving forward faster than 1 km/h
        {5000, -0.0006f, pilota_locale, true},
        {5000, -0.0005f, pilota_locale, false}, // slower than 1 km/h
        {5000, 0.01f, pilota_locale, false},    // backwards
        {9000, -0.01f, pilota_locale, false},   // lights out
        {1000, -0.01f, pilota_remoto, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.t);
        p->gara.stato = 0;
        p->tipo = c.tipo;
        pista(p, zona_tracciato, s2 + 2, -1, c.vz);
        // Both stages run without race control and ordering, which would otherwise use or clear
        // the bits checked below.
        cl.aggiorna_semaforo(circuito, c.t);
        cl.aggiorna_passaggi(circuito, c.t);
        EXPECT_EQ((p->gara.stato & partenza_anticipata) != 0, c.salto);
        EXPECT_EQ((p->gara.stato & cambiato_locale) != 0, c.salto);
    }
}

TEST_F(Classifica, TheFirstLapFromTheGridCountsOnlyAfterSectorsTwoAndThree)
{
    prepara(1);
    inizia(0x2, 5);
    pilota* p = piloti[0];
    record_gara& r = p->gara;
    pista(p, zona_tracciato, s2 + 3);  // grid in the last sector
    passo(100);
    EXPECT_EQ(r.settore, 0);
    // The car stands in the last sector on the grid but its record still says sector 0. Since the
    // record has never reached 2, crossing the line ends no lap.
    pista(p, zona_tracciato, 1);  // across the line without a lap
    passo(400, regole_nulle);
    EXPECT_EQ(r.giri_passati, 0);
    EXPECT_EQ(r.settore, 0);
    pista(p, zona_tracciato, s1);
    passo(5000, regole_nulle);
    EXPECT_EQ(r.settore, 1);
    EXPECT_EQ(r.intertempo1, 5000);
    pista(p, zona_tracciato, s2);
    passo(9000, regole_nulle);
    EXPECT_EQ(r.settore, 2);
    EXPECT_EQ(r.intertempo2, 9000);
    pista(p, zona_tracciato, 0);
    // One step does two things: lap timing ends the lap and counts it in giri_passati, then race
    // control takes it into giri_completati and the last and best lap fields.
    passo(12000, regole_nulle);
    EXPECT_EQ(r.settore, 0);
    EXPECT_EQ(r.giri_passati, 1);
    EXPECT_EQ(r.tempo_giro, 12000);
    EXPECT_EQ(r.inizio_giro, 12000);
    EXPECT_EQ(r.giri_completati, 1);
    EXPECT_EQ(r.ultimo_giro, 12000);
    EXPECT_EQ(r.ultimo_intertempo1, 5000);
    EXPECT_EQ(r.ultimo_intertempo2, 9000);
    EXPECT_EQ(r.fine_ultimo_giro, 12000);
    EXPECT_EQ(r.miglior_giro, 12000);
    EXPECT_EQ(r.posizione, 1);
    EXPECT_EQ(r.posizione_precedente, 1);
    EXPECT_EQ(r.miglior_giro_precedente, 12000);
    // ordina_posizioni has already cleared the change bits at the end of the step.
    EXPECT_EQ(r.stato & (cambiato_locale | cambiato_direzione), 0u);

    // The second lap: split times from the new lap start.
    pista(p, zona_tracciato, s1 + 1);
    passo(16000, regole_nulle);
    EXPECT_EQ(r.intertempo1, 4000);
    pista(p, zona_tracciato, s2 + 1);
    passo(19000, regole_nulle);
    pista(p, zona_tracciato, 2);
    // The lap started at 12000, so its time is 23000 - 12000 = 11000 and its second split 19000 -
    // 12000 = 7000. Both the lap and its splits replace the best values.
    passo(23000, regole_nulle);
    EXPECT_EQ(r.tempo_giro, 11000);
    EXPECT_EQ(r.miglior_giro, 11000);
    EXPECT_EQ(r.miglior_intertempo1, 4000);
    EXPECT_EQ(r.miglior_intertempo2, 7000);
    EXPECT_EQ(r.giri_completati, 2);
}

TEST_F(Classifica, TheRaceFinishesWithTheLeaderAndEveryLaterCarAtItsNextCrossing)
{
    prepara(3);
    inizia(0x2, 3, 3600000);
    pilota* a = piloti[0];
    pilota* b = piloti[1];
    pilota* c = piloti[2];
    for (int l = 1; l <= 2; ++l) {
        giro(a, 20000 * l);
        giro(b, 20000 * l + 500);
    }
    // c completes just one lap while a and b complete two, which puts it a lap down.
    giro(c, 20700);
    EXPECT_EQ(ordine(), (std::vector<pilota*>{a, b, c}));
    giro(a, 60000);
    EXPECT_TRUE(a->gara.stato & bandiera_scacchi);
    EXPECT_EQ(a->gara.giri_completati, 3);
    // The winner's finish pulls the session's end from 3600000 forward to 60000. From then on the
    // other cars are past the limit and get the flag at their next crossing, however many laps
    // they have done.
    EXPECT_EQ(cl.durata, 60000);
    EXPECT_FALSE(b->gara.stato & bandiera_scacchi);
    // b on its third lap, c a lap down: both finish at their next crossing.
    giro(b, 60500);
    EXPECT_TRUE(b->gara.stato & bandiera_scacchi);
    EXPECT_EQ(b->gara.giri_completati, 3);
    giro(c, 61000);
    EXPECT_TRUE(c->gara.stato & bandiera_scacchi);
    EXPECT_EQ(c->gara.giri_completati, 2);
    EXPECT_EQ(cl.durata, 60000);
    EXPECT_EQ(ordine(), (std::vector<pilota*>{a, b, c}));
    EXPECT_EQ(a->gara.posizione, 1);
    EXPECT_EQ(b->gara.posizione, 2);
    EXPECT_EQ(c->gara.posizione, 3);
    // A chequered car's later crossings are not counted.
    giro(a, 80000);
    // The flag stops the counting, so the lap from 60000 to 80000 does not raise the total.
    EXPECT_EQ(a->gara.giri_completati, 3);
}

TEST_F(Classifica, ACarParkedInItsBoxAfterTheTimeLimitGetsTheFlagThere)
{
    prepara(2);
    inizia(0x2, 50, 30000);
    pilota* a = piloti[0];
    pilota* b = piloti[1];
    giro(a, 20000);
    pista(b, zona_area_box, s1 / 2);
    passo(30000);
    EXPECT_FALSE(b->gara.stato & bandiera_scacchi);  // not past the limit yet
    // The limit must be exceeded, not just reached: nothing happens at 30000, and one step later
    // the car in the box area gets the flag without crossing the line.
    passo(30002);
    EXPECT_TRUE(b->gara.stato & bandiera_scacchi);
    EXPECT_FALSE(a->gara.stato & bandiera_scacchi);  // on the track
    // Past the limit, the next crossing is the last.
    giro(a, 40000);
    EXPECT_TRUE(a->gara.stato & bandiera_scacchi);
    EXPECT_EQ(a->gara.giri_completati, 2);
    // The time limit had already passed when a finished, so the session's end is not moved to
    // 40000.
    EXPECT_EQ(cl.durata, 30000);
}

TEST_F(Classifica, ALapPastTheSessionsLapsIsMarked)
{
    prepara(1);
    inizia(0x0, 2);
    pilota* p = piloti[0];
    giro(p, 10000);
    giro(p, 20000);
    EXPECT_FALSE(p->gara.stato & giro_in_piu);
    EXPECT_TRUE(p->gara.stato & bandiera_scacchi);
    giro(p, 30000);
    // Lap timing goes on counting after the flag. The third lap in a session of two is what raises
    // the extra-lap bit.
    EXPECT_EQ(p->gara.giri_passati, 3);
    EXPECT_TRUE(p->gara.stato & giro_in_piu);
}

TEST_F(Classifica, RuleWordsTurnInfractionsIntoPenaltiesAndDisqualifications)
{
    prepara(1);
    pilota* p = piloti[0];
    record_gara& r = p->gara;
    inizia(0x2, 20);
    const int seg_box = s1 / 2 + 3;
    circuito->segmenti[seg_box].flag |= flag_segmento_box_presente;
    // Default rules: speeding in the pit lane stays a bit until the next counted lap, then is the third
    // penalty.
    giro(p, 20000);
    // 0.05 is above the limit of 0.0444 per step, in a pit zone and on a segment carrying the flag
    // set above; all three are needed.
    pista(p, zona_corsia_box, seg_box, -1, -0.05f);
    passo(21000);
    EXPECT_TRUE(r.stato & eccesso_velocita_box);
    EXPECT_FALSE(r.stato & penalita_terza);
    giro(p, 40000);
    EXPECT_FALSE(r.stato & eccesso_velocita_box);
    EXPECT_TRUE(r.stato & penalita_terza);
    EXPECT_EQ(r.giri_completati, 2);

    // Driving the wrong way disqualifies at once and clears the race-control fields.
    r.contatore_contromano = 25;
    pista(p, zona_tracciato, 10, 11);
    // The same step raises the wrong-way bit and uses it up: race control replaces it with the
    // permanent disqualification, without waiting for a counted lap.
    passo(41002);
    EXPECT_TRUE(r.stato & squalifica_definitiva);
    EXPECT_FALSE(r.stato & contromano);
    EXPECT_EQ(r.giri_completati, 0);
    EXPECT_EQ(r.miglior_giro, 0);
    EXPECT_EQ(r.posizione, 0);
}

TEST_F(Classifica, PenaltiesAreServedInThePitZones)
{
    prepara(1);
    pilota* p = piloti[0];
    record_gara& r = p->gara;
    inizia(0x2, 20);
    // Rule word 0 maps the jump start to the drive-through, rule word 1 the extra lap to the stop-and-go.
    const uint32_t regole[6] = {partenza_anticipata, giro_in_piu, 0, 0, 0, 0};
    struct caso {
        uint32_t penalita;
        uint32_t zona;
        bool scontata;
    } casi[] = {
        {penalita_passaggio, zona_corsia_box, true},
        {penalita_passaggio, zona_area_box, false},
        {penalita_passaggio, zona_tracciato, false},
        {penalita_stop, zona_area_box, true},
        {penalita_stop, zona_corsia_box, false},
    };
    // Race control runs alone on a record holding nothing but the penalty. The drive-through is
    // served in the pit lane and the stop-and-go in the box area, and serving either raises the
    // race-control change bit.
    for (const auto& c : casi) {
        r.stato = c.penalita;
        pista(p, c.zona, s1 / 2);
        cl.direzione_gara(circuito, 1002, regole);
        EXPECT_EQ((r.stato & c.penalita) == 0, c.scontata) << c.zona;
        EXPECT_EQ((r.stato & cambiato_direzione) != 0, c.scontata);
    }
    r.stato = 0;
    pista(p, zona_tracciato, s2 + 2, -1, -0.01f);
    passo(1000, regole);  // jump start
    EXPECT_TRUE(r.stato & partenza_anticipata);
    // Like speeding, the jump start waits as a bit until a lap is counted, and only then becomes
    // the penalty from rule word 0.
    giro(p, 20000, regole);
    EXPECT_TRUE(r.stato & penalita_passaggio);
    EXPECT_FALSE(r.stato & partenza_anticipata);
    pista(p, zona_corsia_box, s1 / 2);
    passo(21000, regole);
    EXPECT_FALSE(r.stato & penalita_passaggio);
}

TEST_F(Classifica, AllRuleWordsZeroLeaveInfractionsAsBits)
{
    prepara(1);
    pilota* p = piloti[0];
    record_gara& r = p->gara;
    inizia(0x2, 1);
    pista(p, zona_tracciato, s2 + 2, -1, -0.01f);
    passo(1000, regole_nulle);
    r.contatore_contromano = 25;
    pista(p, zona_tracciato, s2 + 2, s2 + 3);
    passo(1500, regole_nulle);
    // This lap completes the one-lap session and brings the flag, so the next one is the extra
    // lap. The jump-start and wrong-way bits outlast both, since no rule word converts them.
    giro(p, 20000, regole_nulle);
    giro(p, 40000, regole_nulle);
    EXPECT_EQ(r.stato & (partenza_anticipata | contromano | giro_in_piu), partenza_anticipata | contromano | giro_in_piu);
    EXPECT_EQ(r.stato & (penalita_passaggio | penalita_stop | penalita_terza | squalifica | squalifica_definitiva), 0u);
    EXPECT_EQ(r.giri_completati, 1);  // the chequered flag stops the counting
}

TEST_F(Classifica, TheWrongWayCounterAndItsLimits)
{
    prepara(1);
    pilota* p = piloti[0];
    record_gara& r = p->gara;
    inizia(0x0, 20);
    // Segments s1 + 10 .. s1 + 50 are box area, s1 + 60 .. s1 + 100 are not.
    const int area = s1 + 10, libero = s1 + 60;
    ASSERT_LT(libero + 40, circuito->num_segmenti);
    // Writes the flag on both stretches of 41 segments, so the result does not depend on where the
    // generated circuit has its box area.
    for (int i = 0; i <= 40; ++i) {
        circuito->segmenti[area + i].flag |= flag_segmento_area_box;
        circuito->segmenti[libero + i].flag &= ~flag_segmento_area_box;
    }
    // The short limit of 3 steps needs a box-area segment and a pit zone together; the same
    // segment in the track zone allows 25. The step past the limit raises the bit and sets the
    // counter back to 0, which is why the rows with contromano set expect 0.
    struct caso {
        const char* nome;
        int inizio;
        uint32_t zona;
        int indietro;  // backward steps
        int avanti;    // forward steps after them
        int32_t contatore;
        bool contromano;
    } casi[] = {
        {"box area, pit zone: 3 steps", area + 30, zona_area_box, 3, 0, 3, false},
        {"box area, pit zone: 4 steps", area + 30, zona_area_box, 4, 0, 0, true},
        {"box area, pit lane zone: 4 steps", area + 30, zona_corsia_box, 4, 0, 0, true},
        {"box area on the track: 25 steps", area + 30, zona_tracciato, 25, 0, 25, false},
        {"track: 25 steps", libero + 30, zona_tracciato, 25, 0, 25, false},
        {"track: 26 steps", libero + 30, zona_tracciato, 26, 0, 0, true},
        {"forward steps take it back down", libero + 30, zona_tracciato, 3, 2, 1, false},
        {"never below 0", libero + 30, zona_tracciato, 1, 5, 0, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        r.stato = 0;
        r.contatore_contromano = 0;
        int seg = c.inizio;
        tempo_mondo t = 2;
        // Each pass moves the car one segment back. The longest row, 26 steps from libero + 30,
        // ends at libero + 4, still inside the prepared stretch.
        for (int i = 0; i < c.indietro; ++i, --seg, t += 2) {
            pista(p, c.zona, seg - 1, seg, 0.01f);
            cl.aggiorna_passaggi(circuito, t);
        }
        for (int i = 0; i < c.avanti; ++i, ++seg, t += 2) {
            pista(p, c.zona, seg + 1, seg);
            cl.aggiorna_passaggi(circuito, t);
        }
        EXPECT_EQ(r.contatore_contromano, c.contatore);
        EXPECT_EQ((r.stato & contromano) != 0, c.contromano);
    }
}

TEST_F(Classifica, TheBlueFlagGoesToACarAboutToBeLapped)
{
    prepara(2);
    pilota* veloce = piloti[0];
    pilota* lento = piloti[1];
    inizia(0x2, 50, 3600000, {0, 1});
    // The slow car is ahead on the track; the faster one follows it.
    collega_nodo_dopo(lento->modello, veloce->modello);
    // A lead of one lap makes the car behind a lapping car. Its distacco is the gap to the slower
    // car in front.
    veloce->gara.giri_completati = 5;
    lento->gara.giri_completati = 4;
    // The gap limit lies between 31 and 33 m, and both cars must be moving. The times are whole
    // seconds because the flag is worked out only then; a row expecting false after a true one
    // also shows that the old flag is removed.
    struct caso {
        int tipo;
        float distacco;
        float v_veloce, v_lento;
        tempo_mondo t;
        bool blu;
    } casi[] = {
        {tipo_evento::gara, 31.0f, -0.02f, -0.02f, 12000, true},
        {tipo_evento::gara, 33.0f, -0.02f, -0.02f, 13000, false},  // cleared every second
        {tipo_evento::gara, 31.0f, 0.0f, -0.02f, 14000, false},    // the car behind stands still
        {tipo_evento::gara, 31.0f, -0.02f, 0.0f, 15000, false},    // this car stands still
        {tipo_evento::qualifica, 10.0f, -0.02f, -0.02f, 16000, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.t);
        cl.tipo_sessione = static_cast<uint32_t>(c.tipo);
        pista(veloce, zona_tracciato, 100, -1, c.v_veloce, c.distacco);
        pista(lento, zona_tracciato, 101, -1, c.v_lento, 500.0f);
        cl.aggiorna_passaggi(circuito, c.t);
        EXPECT_EQ((lento->gara.stato & bandiera_blu) != 0, c.blu);
        EXPECT_FALSE(veloce->gara.stato & bandiera_blu);
    }
    // Only at whole seconds.
    cl.tipo_sessione = tipo_evento::gara;
    pista(veloce, zona_tracciato, 100, -1, -0.02f, 10.0f);
    cl.aggiorna_passaggi(circuito, 17000);
    ASSERT_TRUE(lento->gara.stato & bandiera_blu);
    pista(veloce, zona_tracciato, 100, -1, -0.02f, 100.0f);
    // The gap has grown to 100 m, but 17500 is not a whole second, so the flag from 17000 stays.
    cl.aggiorna_passaggi(circuito, 17500);
    EXPECT_TRUE(lento->gara.stato & bandiera_blu);
    // In practice the position decides.
    cl.tipo_sessione = 0;
    veloce->gara.posizione = 1;
    lento->gara.posizione = 2;
    pista(veloce, zona_tracciato, 100, -1, -0.02f, 10.0f);
    cl.aggiorna_passaggi(circuito, 18000);
    EXPECT_TRUE(lento->gara.stato & bandiera_blu);
    // The gap and positions still call for a flag, so it disappears at 19000 because of the
    // disqualification alone.
    lento->gara.stato |= squalifica;
    cl.aggiorna_passaggi(circuito, 19000);
    EXPECT_FALSE(lento->gara.stato & bandiera_blu);
    scollega_nodo(veloce->modello);
}

TEST_F(Classifica, ThePitSpeedLimitAppliesOnFlaggedSegmentsInThePitZones)
{
    prepara(1);
    pilota* p = piloti[0];
    inizia(0x0, 20);
    const int box = s1 / 2, libero = s1 / 2 + 1;
    circuito->segmenti[box].flag |= flag_segmento_box_presente;
    // Clears the flag instead of assuming that the generated circuit has none on this segment.
    circuito->segmenti[libero].flag &= ~flag_segmento_box_presente;
    struct caso {
        int segmento;
        uint32_t zona;
        float vz;
        int32_t tipo;
        bool eccesso;
    } casi[] = {
        {box, zona_corsia_box, -0.05f, pilota_locale, true},
        {box, zona_area_box, 0.05f, pilota_locale, true},  // backwards counts too
        {box, zona_corsia_box, -0.044f, pilota_locale, false},
        {box, zona_tracciato, -0.05f, pilota_locale, false},
        {libero, zona_corsia_box, -0.05f, pilota_locale, false},
        {box, zona_corsia_box, -0.05f, pilota_remoto, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(testing::Message() << c.segmento << " zone " << c.zona << " v " << c.vz);
        p->gara.stato = 0;
        p->tipo = c.tipo;
        pista(p, c.zona, c.segmento, -1, c.vz);
        // Lap timing is called alone, so the bit is seen exactly as it is raised, before race
        // control can turn it into a penalty.
        cl.aggiorna_passaggi(circuito, 1002);
        EXPECT_EQ((p->gara.stato & eccesso_velocita_box) != 0, c.eccesso);
    }
}

TEST_F(Classifica, ResultsCarryIntoQualifyingAndRaceButNotOutOfPractice)
{
    prepara(3);
    pilota* a = piloti[0];
    pilota* b = piloti[1];
    pilota* c = piloti[2];
    // The expected values after prosegui_sessione. Positions carry over to sub-mode 1, the
    // knock-out and the race, but best laps only to sub-mode 1; 0 means the field was cleared.
    struct caso {
        const char* nome;
        uint32_t tipo;
        int32_t posizioni[3];  // a, b, c after the carry
        int32_t migliori[3];
    } casi[] = {
        {"qualifying, sub-mode 1", 0x101, {2, 1, 3}, {21000, 20002, 22004}},
        {"knock-out qualifying part 1", 0x411, {2, 1, 3}, {0, 0, 0}},
        {"plain qualifying", 0x001, {0, 0, 0}, {0, 0, 0}},
        {"race", 0x002, {2, 1, 3}, {0, 0, 0}},
        {"practice", 0x000, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.nome);
        // Removing and adding the drivers again clears their lap results, so each row starts from
        // a new qualifying session.
        while (!cl.vuota())
            cl.rimuovi_pilota(cl.primo_elemento());
        inizia(0x1, 10);  // a qualifying: b fastest, then a, then c
        giro(a, 21000);
        giro(b, 20002);
        giro(c, 22004);
        ASSERT_EQ(ordine(), (std::vector<pilota*>{b, a, c}));
        // The qualifying result is also kept in the fields ending in _precedente, and those are
        // what the next session carries over.
        ASSERT_EQ(a->gara.posizione_precedente, 2);
        ASSERT_EQ(b->gara.miglior_giro_precedente, 20002);
        // Adds an ordinary disqualification and a penalty, to show that both are dropped at the
        // session change, unlike squalifica_definitiva.
        a->gara.stato |= penalita_terza | squalifica;
        cl.prosegui_sessione(circuito, k.tipo, 5, 600000, 0.03f);
        EXPECT_EQ(cl.tipo_sessione, k.tipo);
        EXPECT_EQ(cl.giri, 5);
        EXPECT_EQ(cl.durata, 600000);
        EXPECT_EQ(cl.limite_velocita, 0.03f);
        pilota* ps[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            const record_gara& r = ps[i]->gara;
            EXPECT_EQ(r.posizione, k.posizioni[i]) << i;
            EXPECT_EQ(r.miglior_giro, k.migliori[i]) << i;
            EXPECT_EQ(r.stato, 0u) << i;
            EXPECT_EQ(r.giri_passati, 0);
            EXPECT_EQ(r.giri_completati, 0);
            EXPECT_EQ(r.ultimo_giro, 0);
        }
        // The order is checked just for the rows that carry a position; in the others the
        // positions are 0 and give no ranking to compare.
        if (k.posizioni[0] != 0) {
            EXPECT_EQ(ordine(), (std::vector<pilota*>{b, a, c}));
        }
    }

    // Practice results carry nothing: the race numbers the drivers in standings order.
    while (!cl.vuota())
        cl.rimuovi_pilota(cl.primo_elemento());
    // The drivers are entered as c, a, b, so the order a, b, c expected later cannot be the order
    // of entry.
    inizia(0x0, 10, 3600000, {2, 0, 1});
    giro(a, 20000);
    giro(b, 20002);
    ASSERT_EQ(a->gara.posizione, 1);
    // Practice gives a position but leaves the carried one at 0, so the race has no earlier result
    // to start from.
    ASSERT_EQ(a->gara.posizione_precedente, 0);
    cl.prosegui_sessione(circuito, 0x2, 5, 600000, 0.03f);
    EXPECT_EQ(ordine(), (std::vector<pilota*>{a, b, c}));
    EXPECT_EQ(a->gara.posizione, 1);
    EXPECT_EQ(b->gara.posizione, 2);
    EXPECT_EQ(c->gara.posizione, 3);
}

TEST_F(Classifica, APermanentDisqualificationStaysAndStartsTheRaceFromTheBack)
{
    prepara(3);
    inizia(0x1, 10);
    giro(piloti[0], 20000);
    giro(piloti[1], 21002);
    giro(piloti[2], 22004);
    ASSERT_EQ(ordine(), (std::vector<pilota*>{piloti[0], piloti[1], piloti[2]}));
    // Set on the fastest driver, so that its drop to the back can only come from the
    // disqualification.
    piloti[0]->gara.stato |= squalifica_definitiva;
    cl.prosegui_sessione(circuito, 0x2, 5, 600000, 0.03f);
    EXPECT_EQ(piloti[0]->gara.stato, squalifica_definitiva);
    EXPECT_EQ(piloti[0]->gara.posizione_precedente, 0);
    EXPECT_EQ(piloti[0]->gara.miglior_giro_precedente, 0);
    // Without a carried position it drops behind every placed driver, keeps position 0 and is counted.
    EXPECT_EQ(ordine(), (std::vector<pilota*>{piloti[1], piloti[2], piloti[0]}));
    EXPECT_EQ(piloti[1]->gara.posizione, 1);
    EXPECT_EQ(piloti[2]->gara.posizione, 2);
    EXPECT_EQ(piloti[0]->gara.posizione, 0);
}

TEST_F(Classifica, KnockOutQualifyingEliminatesTheLastDriversOfEachPart)
{
    prepara(12);
    // In the type word the top hex digit is the number of drivers out per part and the third digit
    // the part. The number out is the first times the parts already finished: 0x5431 gives 5 * 2 =
    // 10, 0x3421 gives 3 * 1 = 3, and 0x7441 gives 7 * 3 = 21, limited to the 12 present.
    struct caso {
        uint32_t tipo;
        int eliminati;
    } casi[] = {
        {0x5411, 0},   // part 1: nobody
        {0x5431, 10},  // part 3, 5 a part
        {0x3421, 3},   // part 2, 3 a part
        {0x7441, 12},  // more than the drivers: all
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(testing::Message() << std::hex << k.tipo);
        while (!cl.vuota())
            cl.rimuovi_pilota(cl.primo_elemento());
        for (size_t i = 0; i < piloti.size(); ++i) {
            cl.aggiungi_pilota(piloti[i]);
            // Writes the carried position directly instead of driving a session: index 0 is first
            // and index 11 last.
            piloti[i]->gara.posizione_precedente = static_cast<int32_t>(i) + 1;
        }
        cl.prosegui_sessione(circuito, k.tipo, 5, 600000, 0.03f);
        int n = 0;
        for (size_t i = 0; i < piloti.size(); ++i) {
            // An eliminated driver starts the part with the chequered flag already set. With 10
            // out, that is index 2 and up.
            const bool fuori_gara = (piloti[i]->gara.stato & bandiera_scacchi) != 0;
            n += fuori_gara;
            EXPECT_EQ(fuori_gara, static_cast<int>(i) >= 12 - k.eliminati) << i;
        }
        EXPECT_EQ(n, k.eliminati);
    }
}

TEST_F(Classifica, SummedTimeQualifyingRanksOnTheSumOfTheLapsAfterTheFirst)
{
    prepara(2);
    pilota* a = piloti[0];
    pilota* b = piloti[1];
    inizia(0x301, 3);
    giro(a, 30000);   // out lap, not summed
    giro(b, 20002);
    giro(a, 41000);   // 11000
    giro(b, 32002);   // 12000
    // The out lap ending at 30000 is left out, so the sum is just 41000 - 30000.
    EXPECT_EQ(a->gara.tempo_totale, 11000);
    EXPECT_EQ(b->gara.tempo_totale, 12000);
    EXPECT_EQ(a->gara.miglior_giro, 0);  // no best until the session's laps are done
    EXPECT_EQ(b->gara.miglior_giro, 0);
    giro(a, 53000);   // 12000: sum 23000
    giro(b, 42002);   // 10000: sum 22000
    EXPECT_EQ(a->gara.miglior_giro, 23000);
    EXPECT_EQ(b->gara.miglior_giro, 22000);
    // The best splits come from b's last lap: it began at 32002 and its sectors changed at 42000
    // and 42001, which gives 9998 and 9999.
    EXPECT_EQ(b->gara.miglior_intertempo1, 10000 - 2);
    EXPECT_EQ(b->gara.miglior_intertempo2, 10000 - 1);
    EXPECT_TRUE(a->gara.stato & bandiera_scacchi);
    EXPECT_EQ(ordine(), (std::vector<pilota*>{b, a}));
    EXPECT_EQ(b->gara.posizione, 1);
    EXPECT_EQ(a->gara.posizione, 2);
}

TEST_F(Classifica, EqualBestTimesKeepTheirOrder)
{
    prepara(3);
    // Drivers 0 and 2 set the same time in both orders. The one who sets it first stays ahead,
    // whatever the order of entry: 2 is entered before 0, yet in the first pass 0 ends up in
    // front.
    for (const auto& o : {std::vector<int>{0, 2}, std::vector<int>{2, 0}}) {
        while (!cl.vuota())
            cl.rimuovi_pilota(cl.primo_elemento());
        inizia(0x1, 10, 3600000, {2, 1, 0});
        giro(piloti[o[0]], 30000);
        giro(piloti[1], 20000);
        giro(piloti[o[1]], 30000);
        EXPECT_EQ(ordine(), (std::vector<pilota*>{piloti[1], piloti[o[0]], piloti[o[1]]}));
        EXPECT_EQ(piloti[o[0]]->gara.posizione, 2);
        EXPECT_EQ(piloti[o[1]]->gara.posizione, 3);
    }
}

TEST_F(Classifica, RaceControlStopsAtTheFirstDriverOutOfTheRunning)
{
    prepara(2);
    pilota* a = piloti[0];
    pilota* b = piloti[1];
    inizia(0x2, 10);
    // a is disqualified by wrong way in the same step as b completes its first lap.
    pista(b, zona_tracciato, s1);
    passo(5000);
    pista(b, zona_tracciato, s2);
    passo(10000);
    a->gara.contatore_contromano = 25;
    pista(a, zona_tracciato, 20, 21);
    pista(b, zona_tracciato, 1);
    // Replaces the position written just above: b is on segment 1 in the box area, so it ends its
    // lap in the zone where the stop-and-go is served.
    pista(b, zona_area_box, 1);
    b->gara.stato |= penalita_stop;
    passo(15000);
    EXPECT_TRUE(a->gara.stato & squalifica_definitiva);
    // Lap timing covers all drivers before race control starts, so b's lap is timed although race
    // control stops at a, who stands ahead of it in the list.
    EXPECT_EQ(b->gara.giri_passati, 1);
    EXPECT_EQ(b->gara.giri_completati, 0);       // not counted in this step
    EXPECT_TRUE(b->gara.stato & penalita_stop);  // nor served
    passo(15002);
    // The change bit from the crossing was cleared by the ordering at 15000, so race control has
    // no reason to count the lap yet. Serving a penalty does not need that bit, and the
    // stop-and-go goes now.
    EXPECT_EQ(b->gara.giri_completati, 0);       // no change of its own since
    EXPECT_FALSE(b->gara.stato & penalita_stop);
    pista(b, zona_tracciato, s1);
    passo(17000);                                // its next change
    EXPECT_EQ(b->gara.giri_completati, 1);
    // The lap is counted late but keeps the time of its crossing, 15000, not 17000.
    EXPECT_EQ(b->gara.ultimo_giro, 15000);
    EXPECT_EQ(ordine(), (std::vector<pilota*>{b, a}));
}

TEST_F(Classifica, OrderingByPositionGivesTheHostsOrderOnAClient)
{
    prepara(5);
    for (pilota* p : piloti)
        cl.aggiungi_pilota(p);
    // Positions 1, 2 and 3 belong to indexes 2, 3 and 0. The two drivers with 0 go behind the
    // placed ones and keep their order, 1 before 4.
    const int32_t posizioni[5] = {3, 0, 1, 2, 0};
    for (int i = 0; i < 5; ++i) {
        piloti[i]->gara.posizione = posizioni[i];
        // The blue flag is there to show that ordering clears the two change bits and leaves the
        // rest of the state alone.
        piloti[i]->gara.stato = cambiato_locale | cambiato_direzione | bandiera_blu;
    }
    cl.ordina_posizioni();
    EXPECT_EQ(ordine(), (std::vector<pilota*>{piloti[2], piloti[3], piloti[0], piloti[1], piloti[4]}));
    for (pilota* p : piloti)
        EXPECT_EQ(p->gara.stato, bandiera_blu);
}

TEST_F(Classifica, TheAeroBoostIsAllowedOnlyCloseBehindOnMarkedSegments)
{
    // Uses the mesh format because its circuits carry the aero-boost flag on their segments.
    prepara(2, 11);
    int boost = -1, normale = -1;
    for (int i = 0; i < circuito->num_segmenti; ++i) {
        if (boost < 0 && (circuito->segmenti[i].flag & flag_segmento_spinta_aero))
            boost = i;
        if (normale < 0 && !(circuito->segmenti[i].flag & flag_segmento_spinta_aero))
            normale = i;
    }
    ASSERT_GE(boost, 0) << "the mesh-format circuit has no aero-boost segment";
    ASSERT_GE(normale, 0);
    pilota* p = piloti[0];
    pilota* davanti = piloti[1];
    inizia(0x100002, 50);
    collega_nodo_dopo(davanti->modello, p->modello);
    // At 0.05 m per step the car covers 25 m a second.
    struct caso {
        const char* nome;
        uint32_t tipo;
        int segmento;
        float distacco;
        float v_davanti;
        int32_t giri;
        // prima is the opposite of dopo where a decision is expected, so a check that does nothing
        // would fail; in the unchanged rows the two are equal.
        uint32_t prima, dopo;  // bit 21 before and after the check
    } casi[] = {
        {"close behind on a marked segment", 0x100002, boost, 20.0f, -0.05f, 2, no_aero_boost, 0},
        {"more than a second behind", 0x100002, boost, 30.0f, -0.05f, 2, 0, no_aero_boost},
        {"unmarked segment", 0x100002, normale, 10.0f, -0.05f, 2, 0, no_aero_boost},
        {"car ahead standing: unchanged (allowed)", 0x100002, boost, 10.0f, 0.0f, 2, 0, 0},
        {"car ahead standing: unchanged (forbidden)", 0x100002, boost, 10.0f, 0.0f, 2, no_aero_boost, no_aero_boost},
        {"first counted lap", 0x100002, boost, 10.0f, -0.05f, 1, 0, no_aero_boost},
        {"rule 2 leaves it alone", 0x200002, normale, 100.0f, -0.05f, 2, 0, 0},
        {"not a race", 0x100001, normale, 100.0f, -0.05f, 2, 0, 0},
    };
    // Both cars run at 25 m/s, so a gap of 20 m is 0.8 s and allowed, while 30 m is 1.2 s and
    // forbidden. With the car ahead standing there is no decision and the old bit stays, whichever
    // it was. One counted lap is not yet enough, two are.
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        cl.tipo_sessione = c.tipo;
        p->gara.stato = c.prima;
        p->gara.giri_completati = c.giri;
        pista(p, zona_tracciato, c.segmento, -1, -0.05f, c.distacco);
        velocita(davanti, c.v_davanti);
        cl.aggiorna_passaggi(circuito, 20000);
        EXPECT_EQ(p->gara.stato & no_aero_boost, c.dopo);
    }
    // Everything else would allow the boost: 10 m is 0.4 s, on a marked segment. Only the
    // disqualification forbids it, and the bit starts cleared, so the check itself has to set it.
    p->gara.stato = squalifica;
    cl.tipo_sessione = 0x100002;
    pista(p, zona_tracciato, boost, -1, -0.05f, 10.0f);
    cl.aggiorna_passaggi(circuito, 21000);
    EXPECT_TRUE(p->gara.stato & no_aero_boost);
    scollega_nodo(p->modello);
}

TEST_F(Classifica, LapTimingSkipsRemoteDriversAndCountsSectorMinusOneAsTheLast)
{
    prepara(2);
    inizia(0x0, 10);
    pilota* remoto = piloti[0];
    pilota* locale = piloti[1];
    remoto->tipo = pilota_remoto;
    // In sector 2 the crossing would end a lap for a local driver, so the 0 laps below come from
    // the driver being remote.
    remoto->gara.settore = 2;
    locale->gara.settore = -1;
    pista(remoto, zona_tracciato, 1);
    pista(locale, zona_tracciato, 1);
    cl.aggiorna_passaggi(circuito, 7000);
    EXPECT_EQ(remoto->gara.giri_passati, 0);
    EXPECT_EQ(remoto->gara.stato, 0u);
    EXPECT_EQ(locale->gara.giri_passati, 1);
    // No lap has started yet in this session, so the lap is timed from 0.
    EXPECT_EQ(locale->gara.tempo_giro, 7000);
    EXPECT_EQ(locale->gara.settore, 0);
}
