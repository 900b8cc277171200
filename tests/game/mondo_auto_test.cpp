/*
 * Runs the demo car and the obstacle models through the world's tick and judges the outcome from
 * poses, flags, lists and circuit state. The MondoDemo fixture prepares the circuit and the
 * recorder; a test then adds cars, builds the world, poses the cars and calls avanza, in that
 * order. Inputs go in through a car's command channels, which are written once and then hold for
 * the whole run. ReplayDemo adds a recorded run of 10 s whose live poses serve as the reference
 * for seeking, playing on and leaving the replay. Distances are in metres and speeds in metres per
 * tick, one tick being 2 ms.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "conta_allocazioni.h"
#include "dynamics/veicolo_prova.h"
#include "game/mondo_prova.h"

namespace {

// The demo world: the demo circuit with its obstacles and a few demo cars.
class MondoDemo : public ::testing::Test {
protected:
    // Constructed with the fixture, so it exists before SetUp writes the demo content below the
    // current folder, and it is destroyed after TearDown has released the world.
    cartella_temporanea cartella;
    circuito_modello* circuito = nullptr;
    registratore_memoria* memoria = nullptr;
    // Handed to the world by address. Its references keep the cars alive, since nuova_auto drops
    // its own at once.
    elenco<veicolo_modello> auto_demo;
    elenco<ostacolo_modello>* ostacoli = nullptr;
    mondoQUV_modello* mondo = nullptr;

    // prepara_demo comes first because the circuit is opened by name from the files it writes.
    void SetUp() override
    {
        prepara_demo();
        circuito = new circuito_modello("demo");
        memoria = new registratore_memoria(1000000, 1);
    }
    // The world goes first, then the obstacles, recorder and circuit it was built from.
    void TearDown() override
    {
        rilascia(mondo);
        rilascia(ostacoli);
        rilascia(memoria);
        rilascia(circuito);
    }
    // The returned pointer is borrowed: it stays valid while the car is in auto_demo. The tests
    // call this before costruisci, so the world is built with its cars already listed.
    veicolo_modello* nuova_auto()
    {
        veicolo_modello* v = new veicolo_modello("gt86", "pilota", "", "", "demo");
        auto_demo.aggiungi(v);
        rilascia(v);
        return v;
    }
    void costruisci(bool con_ostacoli)
    {
        // Without obstacles the world still gets a list, an empty one, and not a null pointer.
        ostacoli = con_ostacoli ? carica_ostacoli(circuito) : new elenco<ostacolo_modello>(1);
        mondo = new mondoQUV_modello(memoria, circuito, &auto_demo, ostacoli);
    }
    // As the driver puts a car on its grid slot: 0.1 m above the ground, turned by the slot's heading.
    void in_griglia(veicolo_modello* v, int posto)
    {
        float p[3];
        const float direzione = circuito->posizione_griglia(posto, p);
        // The circuit is asked for the height at the slot's point first, and only then is y
        // replaced.
        p[1] = circuito->calcola_altezza(p) + 0.1f;
        v->imposta_posa(p[0], p[1], p[2], direzione, 0, 1, 0);
        // With CORPO_FERMO still set the tick would leave the car among the suspended bodies, as
        // the held car test below shows.
        v->flag &= ~(CORPO_FERMO | CORPO_SOLO_RUOTE);
        v->cambio(0)->imposta_modo(CAMBIO_AUTOMATICO);
        prima_marcia(v);
    }
    // First gear (0 is neutral, -1 reverse).
    static void prima_marcia(veicolo_modello* v)
    {
        // The gear travels in the channel's integer member, the throttle below in its float
        // member. The flag marks the channel as written.
        v->comandi.canale[CANALE_MARCIA].intero = 1;
        v->comandi.canale[CANALE_MARCIA].flag = FLAG_COMANDO_SCRITTO;
    }
    static void acceleratore(veicolo_modello* v, float x)
    {
        v->comandi.canale[CANALE_ACCELERATORE].valore = x;
        v->comandi.canale[CANALE_ACCELERATORE].flag = FLAG_COMANDO_SCRITTO;
    }
    // 500 ticks make one second of world time.
    void tick(int n)
    {
        for (int k = 0; k < n; ++k)
            mondo->avanza();
    }
};

// Three doubles and four floats fill 40 bytes with no padding, so two poses can be compared with
// one memcmp over the whole struct. A new member that brings padding would break that.
struct posa {
    double posizione[3];
    float quaternione[4];
};

// Copies the bytes, so the result stays as it was when the body moves on and can be compared bit
// for bit.
posa posa_di(const corpo_rigido_dy* c)
{
    posa p;
    std::memcpy(p.posizione, c->posizione, sizeof p.posizione);
    std::memcpy(p.quaternione, c->quaternione, sizeof p.quaternione);
    return p;
}

}  // namespace

// Four cars from grid slots 0-3 with the throttle down go forwards along the lap, on the tarmac.
TEST_F(MondoDemo, QuattroAutoDallaGrigliaVannoAvanti)
{
    for (int i = 0; i < 4; ++i)
        nuova_auto();
    // The cars are in the list before the world is built and take their grid poses afterwards.
    costruisci(false);
    for (int i = 0; i < 4; ++i) {
        in_griglia(auto_demo.voci[i], i);
        acceleratore(auto_demo.voci[i], 1.0f);
    }
    std::vector<double> percorso(4, 0.0);
    std::vector<float> prima(4, 0.0f);
    const float giro = circuito->lunghezza_totale;
    for (int t = 0; t < 2500; ++t) {
        mondo->avanza();
        for (int i = 0; i < 4; ++i) {
            veicolo_modello* v = auto_demo.voci[i];
            SCOPED_TRACE(testing::Message() << "car " << i << " tick " << t);
            const float d = v->tracciamento.distanza_pista;
            // The first tick has no earlier distance to compare with, so it only fills prima.
            if (t > 0) {
                float dd = d - prima[i];
                // Undoes the jump at the start line. On a lap of 1000 m, going from 999.9 to 0.1
                // gives dd = -999.8, which is below -500 and becomes 0.2 m forward. The next test
                // does the same for a car that crosses backwards, so rolling back counts as
                // negative distance.
                if (dd < -0.5f * giro)
                    dd += giro;
                if (dd > 0.5f * giro)
                    dd -= giro;
                percorso[i] += dd;
            }
            prima[i] = d;
            ASSERT_EQ(zona_di(static_cast<codice_posizione>(v->tracciamento.codice_pista)), zona_tracciato);
            // The cars get the first half second to land and pull away before forward speed is
            // demanded in every tick.
            if (t > 250) {
                ASSERT_GT(v->velocita_avanti(), 0.0f);
            }
            // The condition on t skips the wheels for the first 0.2 s: a free fall from 0.1 m
            // takes about 0.14 s, some 71 ticks, and until then a wheel may have no contact.
            for (int w = 0; w < v->ruote.numero && t > 100; ++w) {
                // Bits 8 and 9 are read together as one field: bit 9 must be set and bit 8 clear.
                ASSERT_EQ(v->ruote.voci[w]->flag_ultimo_contatto & 0x300u, 0x200u) << "wheel " << w << " on tarmac";
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        // Metres per tick times 500 ticks per second times 3.6 gives the factor 1800 for km/h.
        std::printf("car %d: %.1f m in 5 s, %.1f km/h\n", i, percorso[i], auto_demo.voci[i]->velocita_avanti() * 1800.0f);
        EXPECT_GE(percorso[i], 20.0) << i;
    }
}

// Two worlds with the same inputs step bit for bit alike; over 5000 ticks with six obstacles a tick
// allocates nothing.
TEST_F(MondoDemo, DeterministicoESenzaAllocazioni)
{
    for (int i = 0; i < 4; ++i)
        nuova_auto();
    costruisci(true);
    ASSERT_EQ(ostacoli->numero, 6);
    // The second world needs its own circuit and recorder. Rubber, tyre marks and smoke are kept
    // in the circuit, so a shared one would carry traces of the first run into the second.
    circuito_modello* circuito2 = new circuito_modello("demo");
    registratore_memoria* memoria2 = new registratore_memoria(1000000, 1);
    elenco<veicolo_modello> auto2;
    for (int i = 0; i < 4; ++i) {
        veicolo_modello* v = new veicolo_modello("gt86", "pilota", "", "", "demo");
        auto2.aggiungi(v);
        rilascia(v);
    }
    elenco<ostacolo_modello>* ostacoli2 = carica_ostacoli(circuito2);
    mondoQUV_modello* mondo2 = new mondoQUV_modello(memoria2, circuito2, &auto2, ostacoli2);
    for (int i = 0; i < 4; ++i) {
        for (elenco<veicolo_modello>* l : {&auto_demo, &auto2}) {
            float p[3];
            // Both cars of a pair take their pose from the first circuit, so they start from the
            // very same numbers.
            const float direzione = circuito->posizione_griglia(i, p);
            p[1] = circuito->calcola_altezza(p) + 0.1f;
            veicolo_modello* v = l->voci[i];
            v->imposta_posa(p[0], p[1], p[2], direzione, 0, 1, 0);
            v->flag &= ~(CORPO_FERMO | CORPO_SOLO_RUOTE);
            v->cambio(0)->imposta_modo(CAMBIO_AUTOMATICO);
            prima_marcia(v);
            // The throttle depends on the slot, 0.6, 0.7, 0.8 and 0.9, so the cars of one world do
            // not all drive alike while each pair across the worlds does.
            acceleratore(v, 0.6f + 0.1f * i);
        }
    }
    int64_t allocazioni = 0;
    {
        // The counter lives for this block alone and is read before the block ends. Building the
        // worlds and the allocations of the test macros stay outside the count.
        conta_allocazioni conta;
        for (int t = 0; t < 5000; ++t)
            mondo->avanza();
        allocazioni = conta.numero();
    }
    EXPECT_EQ(allocazioni, 0);
    // The second world runs after the first has finished, not in step with it, so state left
    // behind outside the worlds could also show up as a difference.
    for (int t = 0; t < 5000; ++t)
        mondo2->avanza();
    // Bodies are paired by index, which relies on both worlds having received their cars and
    // obstacles in the same order.
    for (int i = 0; i < mondo->corpi.numero; ++i) {
        const corpo_rigido_dy* a = mondo->corpo(i);
        const corpo_rigido_dy* b = mondo2->corpo(i);
        // A comparison of bits without tolerance: even 0.0 against -0.0 would fail.
        EXPECT_EQ(std::memcmp(a->posizione, b->posizione, sizeof a->posizione), 0) << i;
        EXPECT_EQ(std::memcmp(a->quaternione, b->quaternione, sizeof a->quaternione), 0) << i;
        EXPECT_EQ(std::memcmp(a->quantita_moto, b->quantita_moto, sizeof a->quantita_moto), 0) << i;
    }
    rilascia(mondo2);
    rilascia(ostacoli2);
    rilascia(memoria2);
    rilascia(circuito2);
}

// A car driven into a resting cone wakes it in the contact pass: the cone is integrated in that tick.
// A fixed block is integrated once, at its first insertion, and never again.
TEST_F(MondoDemo, ConoSvegliatoEBloccoFermo)
{
    veicolo_modello* v = nuova_auto();
    float p[3];
    circuito->posizione_griglia(0, p);
    // The cone 6 m ahead of the car on its grid slot (the car's forward is its -z axis), the block 30 m.
    in_griglia(v, 0);
    // Row 2 of the world matrix is the car's z axis, so its negative points forwards. The row is
    // valid only after in_griglia has posed the car. Dropping y keeps the offsets level.
    const float avanti[3] = {-v->cinematica->matrice_mondo[2][0], 0.0f, -v->cinematica->matrice_mondo[2][2]};
    float pc[3] = {p[0] + 6.0f * avanti[0], 0.0f, p[2] + 6.0f * avanti[2]};
    pc[1] = circuito->calcola_altezza(pc);
    float pb[3] = {p[0] + 30.0f * avanti[0], 0.0f, p[2] + 30.0f * avanti[2]};
    pb[1] = circuito->calcola_altezza(pb);
    // Counts the calls and passes them on, so the block still behaves as an ordinary obstacle and
    // its own integration can put it to rest.
    struct blocco_contato : ostacolo_modello {
        int integrazioni = 0;
        blocco_contato(const float* q) : ostacolo_modello("blocco", "demo", q[0], q[1], q[2], 0) {}
        void integra(int t) override
        {
            ++integrazioni;
            ostacolo_modello::integra(t);
        }
    };
    // The obstacles below are built by bare model name, so the folder is set before their
    // constructors run.
    imposta_directory_modelli("circuiti/demo/modelli/");
    ostacolo_modello* cono = new ostacolo_modello("cono", "demo", pc[0], pc[1], pc[2], 0);
    blocco_contato* blocco = new blocco_contato(pb);
    // Filled by hand and not through costruisci, because the test needs its own block type and
    // keeps pointers to both obstacles. The list's references keep those pointers valid after the
    // two releases.
    ostacoli = new elenco<ostacolo_modello>(2);
    ostacoli->aggiungi(cono);
    ostacoli->aggiungi(blocco);
    rilascia(cono);
    rilascia(blocco);
    mondo = new mondoQUV_modello(memoria, circuito, &auto_demo, ostacoli);
    // The first call was needed to find the forward direction; this one poses the car again now
    // that the world exists.
    in_griglia(v, 0);
    guida_prova g(v);
    // 0.02 m per tick over 500 ticks a second. At that speed the 6 m to the cone take about 300
    // ticks, well inside the 1500 of the loop below.
    g.lancia(0.02f);  // 10 m/s
    mondo->avanza();
    EXPECT_EQ(blocco->integrazioni, 1);
    EXPECT_TRUE(blocco->flag & CORPO_A_RIPOSO) << "its own integration put it at rest";
    // The rest flag was set during this tick, yet the block is still listed as active. It changes
    // lists in the following tick, which is why one more avanza comes before the next check.
    EXPECT_TRUE(in_elenco(mondo->corpi_attivi, blocco));
    mondo->avanza();
    EXPECT_TRUE(in_elenco(mondo->corpi_fermi, blocco));
    bool svegliato = false;
    for (int t = 0; t < 1500 && !svegliato; ++t) {
        // Read before the tick. The cone also starts awake and has to settle first, so a missing
        // rest flag counts as waking only if the cone was in the resting list when the tick began.
        const bool fermo_prima = in_elenco(mondo->corpi_fermi, cono);
        mondo->avanza();
        if (fermo_prima && !(cono->flag & CORPO_A_RIPOSO)) {
            svegliato = true;
            EXPECT_TRUE(in_elenco(mondo->corpi_attivi, cono));
            const float* w = cono->cinematica->vel_lineare_mondo;
            EXPECT_GT(std::fabs(w[0]) + std::fabs(w[1]) + std::fabs(w[2]), 0.0f) << "integrated in that tick";
        }
    }
    EXPECT_TRUE(svegliato);
    EXPECT_EQ(blocco->integrazioni, 1);
    // One more second, now with the cone awake, must not cause a second integration of the block.
    tick(500);
    EXPECT_EQ(blocco->integrazioni, 1);
    EXPECT_TRUE(in_elenco(mondo->corpi_fermi, blocco));
}

// A pushed cone is back at its start pose after the session reset.
TEST_F(MondoDemo, UnConoSpintoTornaAlSuoPosto)
{
    costruisci(true);
    ostacolo_modello* cono = ostacoli->voci[0];
    ASSERT_STREQ(cono->nome, "cono");
    tick(1000);
    EXPECT_TRUE(cono->flag & CORPO_A_RIPOSO) << "rests on its ground within 2 s";
    EXPECT_TRUE(in_elenco(mondo->corpi_fermi, cono));
    // Moves the cone 2 m in x and 1 m in z, and the ten ticks let the world step it there before
    // the reset.
    cono->trasla(2, 0, 1);
    tick(10);
    mondo->azzera(0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(cono->posizione[k], static_cast<double>(cono->posizione_iniziale[k])) << k;
    // The reset also takes the cone out of its rest, so it has to settle again from the start
    // pose.
    EXPECT_FALSE(cono->flag & CORPO_A_RIPOSO);
}

// A car in the wake of another at 150 km/h is marked in slipstream and loses less speed than alone.
TEST_F(MondoDemo, LaSciaRiduceLaResistenza)
{
    // Outlives the loop: case 0 stores the speed of the lone car and case 1 compares with it, so
    // the cases must run in this order.
    float velocita_sola = 0.0f;
    for (int caso = 0; caso < 2; ++caso) {
        // In case 0 both pointers are still null. In case 1 the old world has to go before the car
        // list is emptied, because it was built on that list's address.
        rilascia(mondo);
        mondo = nullptr;
        rilascia(ostacoli);
        ostacoli = nullptr;
        while (auto_demo.numero > 0)
            auto_demo.rimuovi(auto_demo.numero - 1);
        veicolo_modello* dietro = nuova_auto();
        // The second car must be in the list before costruisci runs.
        veicolo_modello* davanti = caso == 1 ? nuova_auto() : nullptr;
        costruisci(false);
        float p[3];
        const float direzione = circuito->posizione_griglia(0, p);
        in_griglia(dietro, 0);
        const float avanti[3] = {-dietro->cinematica->matrice_mondo[2][0], 0.0f,
                                 -dietro->cinematica->matrice_mondo[2][2]};
        guida_prova g(dietro);
        // 150 km/h is 0.0833 m per tick, so the 750 ticks cover roughly 62 m in 1.5 s.
        g.lancia(150.0f / 1800.0f);
        if (davanti) {
            // Ten metres along the follower's own forward direction and with the same heading, so
            // the two cars run in line.
            float q[3] = {p[0] + 10.0f * avanti[0], 0.0f, p[2] + 10.0f * avanti[2]};
            q[1] = circuito->calcola_altezza(q) + 0.1f;
            davanti->imposta_posa(q[0], q[1], q[2], direzione, 0, 1, 0);
            davanti->flag &= ~(CORPO_FERMO | CORPO_SOLO_RUOTE);
            guida_prova h(davanti);
            h.lancia(150.0f / 1800.0f);
        }
        bool in_scia = false;
        for (int t = 0; t < 750; ++t) {
            mondo->avanza();
            // Latches: one marked tick is enough for the car behind, while the lone car must not
            // be marked in a single one.
            in_scia = in_scia || (dietro->flag & CORPO_IN_SCIA);
        }
        if (caso == 0) {
            velocita_sola = dietro->velocita_avanti();
            EXPECT_FALSE(in_scia);
        } else {
            EXPECT_TRUE(in_scia);
            std::printf("alone %.2f km/h, in the wake %.2f km/h\n", velocita_sola * 1800.0f,
                        dietro->velocita_avanti() * 1800.0f);
            EXPECT_GT(dietro->velocita_avanti(), velocita_sola);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Replay of 10 s of the four cars from the grid.

namespace {

// SetUp does the recording, so each test starts at 10000 ms with a full recording and has not yet
// entered the replay.
class ReplayDemo : public MondoDemo {
protected:
    // Entry 0 stays empty because the first time recorded is 100 ms; entries 1 to 100 hold one
    // pose per body, in the order of the world's body list.
    std::vector<std::vector<posa>> live;  // the bodies' poses at each keyframe time, by time / 100

    void SetUp() override
    {
        MondoDemo::SetUp();
        for (int i = 0; i < 4; ++i)
            nuova_auto();
        costruisci(true);
        for (int i = 0; i < 4; ++i) {
            in_griglia(auto_demo.voci[i], i);
            acceleratore(auto_demo.voci[i], 1.0f);
        }
        live.resize(101);
        for (int t = 0; t < 5000; ++t) {
            mondo->avanza();
            // tempo is read after the tick and grows by 2 ms, so every 50th tick is stored: 100 ms
            // goes to index 1, 10000 ms to index 100.
            if (mondo->tempo() % 100 == 0) {
                std::vector<posa>& p = live[mondo->tempo() / 100];
                for (int i = 0; i < mondo->corpi.numero; ++i)
                    p.push_back(posa_di(mondo->corpo(i)));
            }
        }
        ASSERT_EQ(mondo->tempo(), 10000);
    }
    // The worst distance and quaternion component difference from the live poses at time t.
    void confronta(int t, double& distanza, float& quaternione)
    {
        distanza = 0.0;
        quaternione = 0.0f;
        for (int i = 0; i < mondo->corpi.numero; ++i) {
            // t has to be a multiple of 100 from 100 to 10000. Another time would be rounded down
            // to an earlier pose, and below 100 the entry is empty.
            const posa& a = live[t / 100][i];
            const corpo_rigido_dy* c = mondo->corpo(i);
            double d2 = 0.0;
            for (int k = 0; k < 3; ++k)
                d2 += (c->posizione[k] - a.posizione[k]) * (c->posizione[k] - a.posizione[k]);
            distanza = std::fmax(distanza, std::sqrt(d2));
            // The components are compared one by one, so a quaternion with all signs flipped would
            // count as a large difference although it is the same rotation.
            for (int k = 0; k < 4; ++k)
                quaternione = std::fmax(quaternione, std::fabs(c->quaternione[k] - a.quaternione[k]));
        }
    }
    // Besides the poses, the world's time must land exactly on t. The worst values are printed
    // before the checks, so they can be read from a passing run too.
    void cerca_e_confronta(int t)
    {
        mondo->cerca_replay(t);
        EXPECT_EQ(mondo->tempo(), t);
        double d;
        float q;
        confronta(t, d, q);
        std::printf("seek %5d ms: worst %.4f m, %.5f per quaternion component\n", t, d, q);
        EXPECT_LT(d, 0.05) << t;
        EXPECT_LT(q, 0.01f) << t;
    }
};

}  // namespace

// Starts at the end of the recording, so the first seek goes backwards. The times are multiples of
// 100 because confronta has live poses only for those.
TEST_F(ReplayDemo, CercareRidaLePoseDelVivo)
{
    EXPECT_EQ(mondo->tempo_primo_fotogramma(), 100);
    EXPECT_EQ(mondo->tempo_ultimo_fotogramma(), 10000);
    for (int t : {2000, 4500, 7300, 9900})
        cerca_e_confronta(t);
    // Forward, back and forward again.
    for (int t : {8000, 3000, 8000})
        cerca_e_confronta(t);
    // Out of range: clamped to the recording.
    mondo->cerca_replay(20000);
    EXPECT_EQ(mondo->tempo(), 10000);
    mondo->cerca_replay(-500);
    // The lower limit is the first keyframe at 100 ms, not zero.
    EXPECT_EQ(mondo->tempo(), 100);
    // Playing on from a seek keeps following the recording.
    mondo->cerca_replay(5000);
    // 250 ticks of 2 ms lead from 5000 to 5500 ms, again a time with a stored pose.
    for (int k = 0; k < 250; ++k)
        mondo->avanza();
    double d;
    float q;
    confronta(5500, d, q);
    std::printf("played on to 5500 ms: worst %.4f m, %.5f\n", d, q);
    EXPECT_LT(d, 0.05);
    EXPECT_LT(q, 0.01f);
}

// Ending the replay puts every body back as it was, and the circuit's low state bits as saved; while it
// plays no rubber or marks are laid, and the live smoke is gone from its start.
TEST_F(ReplayDemo, FinireRestituisceLoStatoVivo)
{
    // The members add up to 92 bytes and the struct is padded to 96, so the check at the end
    // compares them one by one; a memcmp over the whole struct would read undefined padding.
    struct stato_corpo {
        double posizione[3], quantita_moto[3], momento_angolare[3];
        float quaternione[4];
        uint32_t flag;
    };
    std::vector<stato_corpo> prima;
    for (int i = 0; i < mondo->corpi.numero; ++i) {
        const corpo_rigido_dy* c = mondo->corpo(i);
        stato_corpo s;
        std::memcpy(s.posizione, c->posizione, sizeof s.posizione);
        std::memcpy(s.quantita_moto, c->quantita_moto, sizeof s.quantita_moto);
        std::memcpy(s.momento_angolare, c->momento_angolare, sizeof s.momento_angolare);
        std::memcpy(s.quaternione, c->quaternione, sizeof s.quaternione);
        s.flag = c->flag;
        prima.push_back(s);
    }
    // Gives the low byte a known mix of set and clear bits, 0011 0101, and leaves the rest alone.
    circuito->stato = (circuito->stato & ~0xFFu) | 0x35u;
    const uint32_t stato_prima = circuito->stato;
    std::vector<float> gomma;
    for (int i = 0; i < circuito->num_gommatura; ++i)
        gomma.push_back(circuito->gommatura[i].livello);
    std::vector<int32_t> segni(circuito->posizione_segni, circuito->posizione_segni + ruote_segni_circuito);

    // The seek and 500 ticks of playing end at 6000 ms. The rubber levels and mark positions
    // copied above come from the live end at 10000 ms and must survive all of it.
    mondo->cerca_replay(5000);
    for (int k = 0; k < 500; ++k)
        mondo->avanza();
    for (int i = 0; i < circuito->num_gommatura; ++i)
        EXPECT_EQ(circuito->gommatura[i].livello, gomma[i]) << "no rubber while replaying";
    EXPECT_EQ(std::vector<int32_t>(circuito->posizione_segni, circuito->posizione_segni + ruote_segni_circuito),
              segni)
        << "no tyre marks while replaying";
    // Replayed smoke cannot have begun after the 6000 ms reached here, so a later start time could
    // only be left over from the live run.
    for (int i = 0; i < sbuffi_fumo_circuito; ++i)
        EXPECT_LE(circuito->fumo[i].inizio, 6000) << "the live smoke went when the replay began";
    // Read just before the replay ends, because the two halves are treated differently: the low 16
    // bits return to their saved value, the high 16 keep what they held during the replay.
    const uint32_t alti = circuito->stato & 0xFFFF0000u;
    mondo->termina_riproduzione();
    EXPECT_FALSE(mondo->in_replay);
    EXPECT_EQ(mondo->tempo(), 10000);
    EXPECT_EQ(circuito->stato & 0xFFFFu, stato_prima & 0xFFFFu);
    EXPECT_EQ(circuito->stato & 0xFFFF0000u, alti);
    for (int i = 0; i < mondo->corpi.numero; ++i) {
        const corpo_rigido_dy* c = mondo->corpo(i);
        const stato_corpo& s = prima[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(std::memcmp(c->posizione, s.posizione, sizeof s.posizione), 0);
        EXPECT_EQ(std::memcmp(c->quantita_moto, s.quantita_moto, sizeof s.quantita_moto), 0);
        EXPECT_EQ(std::memcmp(c->momento_angolare, s.momento_angolare, sizeof s.momento_angolare), 0);
        EXPECT_EQ(std::memcmp(c->quaternione, s.quaternione, sizeof s.quaternione), 0);
        EXPECT_EQ(c->flag, s.flag);
    }
    mondo->esci_replay();  // nothing more
    EXPECT_FALSE(mondo->in_replay);
}

// A held car takes no part in the tick and leaves no tyre marks; once released it is back.
TEST_F(MondoDemo, UnAutoTrattenutaNonLasciaSegni)
{
    veicolo_modello* v = nuova_auto();
    costruisci(false);
    in_griglia(v, 0);
    // Some ordinary ticks first, so that the car is taking part in the world when it gets held.
    tick(50);
    v->flag |= CORPO_FERMO;
    const posa prima = posa_di(v);
    const std::vector<int32_t> segni(circuito->posizione_segni, circuito->posizione_segni + ruote_segni_circuito);
    for (int k = 0; k < 100; ++k) {
        // Each wheel as if skidding hard on tarmac: a moving car would lay marks.
        for (int w = 0; w < v->ruote.numero; ++w) {
            // Set again before every tick, with the contact point moved on by 1 m in x each time,
            // so a hundred ticks offer a hundred chances to lay a mark.
            v->ruote.voci[w]->livello_superficie = 0.4f;
            v->ruote.voci[w]->flag_ultimo_contatto = 0;
            v->ruote.voci[w]->punto_contatto[0] += 1.0f;
        }
        mondo->avanza();
    }
    EXPECT_EQ(std::vector<int32_t>(circuito->posizione_segni, circuito->posizione_segni + ruote_segni_circuito), segni);
    const posa dopo = posa_di(v);
    EXPECT_EQ(std::memcmp(&prima, &dopo, sizeof prima), 0) << "not integrated";
    // Held means unlinked from its neighbours and listed as suspended; a single tick after the
    // flag is cleared brings the car back among the active bodies.
    EXPECT_TRUE(v->solo());
    EXPECT_TRUE(in_elenco(mondo->corpi_sospesi, v));
    v->flag &= ~CORPO_FERMO;
    mondo->avanza();
    EXPECT_TRUE(in_elenco(mondo->corpi_attivi, v));
}
