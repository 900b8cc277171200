// The race display's evaluation without GL: time texts, page keys and page tests, the element's driver,
// conditions and contents against fixture standings on the demo car.
#include "Classifica.h"
#include "Conseguimenti.h"
#include "KQ_Log.h"
#include "MeccanicaTrasmissioneDYX.h"
#include "Pilota.h"
#include "QUV3base.h"
#include "RecordGara.h"
#include "Titolatrice.h"
#include "VeicoloModello.h"
#include "foundation/cartella_temporanea.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(TitolatriceTempi, TimeTextsFollowTheFormatAndTheMode)
{
    struct caso {
        int32_t v, r, modo, h, m, s, f;
        const char* atteso;
    };
    const caso casi[] = {
        {83456, 0, 0, 100, 60, 60, 100, "0:01:23.45"},
        {83456, 82000, 1, 100, 60, 60, 100, "+1.45"},
        {82000, 83456, 1, 100, 60, 60, 100, "-1.45"},
        {83456, 0, 0, 0, 60, 60, 1000, "1:23.456"},
        {83456, 82000, 1, 0, 60, 60, 1000, "+1.456"},
        {3605400, 100, 1, 100, 60, 60, 100, "+1:5.30"},
        {0, 0, -1, 100, 60, 60, 100, "0:00:00.00"},
        {0, 0, 0, 100, 60, 60, 100, "--.---"},          // a time of 0 in mode 0
        {83456, 83456, 0, 0, 60, 60, 1000, "--.---"},
        {0, 82000, 1, 100, 60, 60, 100, "--.---"},       // mode 1 with a 0
        {83456, 0, 1, 100, 60, 60, 100, "--.---"},
        {83456, 10000, 1, 100, 60, 60, 100, "+1:13.45"}, // minutes first in mode 1
        {10000, 83456, 1, 0, 60, 60, 1000, "-1:13.456"},
        {83456, 0, 0, 0, 60, 0, 100, "145"},             // no seconds field: the fraction follows the minutes
        {83456, 0, 0, 0, 0, 60, 0, "23"},                // seconds alone, no fraction
        {83456, 0, 0, 0, 0, 0, 1000, "456"},
        {45296789, 0, -1, 100, 60, 60, 1000, "12:34:56.789"},
    };
    for (const caso& c : casi)
        EXPECT_STREQ(formatta_tempo_hud(c.v, c.r, c.modo, c.h, c.m, c.s, c.f), c.atteso)
            << c.v << " " << c.r << " mode " << c.modo << " format " << c.h << " " << c.m << " " << c.s << " " << c.f;
}

// Frames of key codes (0 none) and the page mask and HUD bit after the last.
TEST(TitolatricePagine, KeySequencesGiveTheirMasks)
{
    opzioni_correnti.imposta_predefiniti();
    struct caso {
        std::vector<int> tasti;
        uint32_t maschera;
        uint32_t hud;
    };
    const caso casi[] = {
        {{0}, 64, 0},
        {{'7'}, 1 | 64, 0},
        {{'7', 0, '7'}, 2 | 64, 0},
        {{'7', 0, '7', 0, '7'}, 1 | 64, 0},
        {{'7', '7', '7'}, 1 | 64, 0},            // held: counts once
        {{'7', '8'}, 4 | 64, 0},                 // another key needs no release
        {{'8', 0, '8'}, 8 | 64, 0},
        {{'9'}, 16 | 64, 0},
        {{'7', 0, '9'}, 16 | 64, 0},
        {{'7', '*'}, 1 | 64 | 128, 128},
        {{'7', '*', '0'}, 64 | 128, 128},        // '0' leaves 64 and the HUD bit
        {{'*', 0, '*'}, 64, 0},
        {{'*', '1'}, 64, 0},
        {{'*', '2'}, 64, 0},
        {{'*', '4'}, 64, 0},
        {{'3'}, 128 | 64, 128},
        {{'7', '3'}, 1 | 128 | 64, 128},
        {{'3', '1'}, 64, 0},
        {{'t'}, 64, 0},                          // without the extra flag
    };
    for (const caso& c : casi) {
        titolatrice* t = new titolatrice();
        t->azzera_pagine();
        for (int k : c.tasti)
            t->aggiorna_pagine(k);
        EXPECT_EQ(t->maschera_pagine, c.maschera) << "sequence of " << c.tasti.size() << " starting " << c.tasti[0];
        EXPECT_EQ(t->bit_hud, c.hud) << "sequence starting " << c.tasti[0];
        rilascia(t);
    }

    // A binding of code 0 matches every frame without a new key: '9' bound to 0.
    opzioni_correnti.tasti[18] = 0;
    titolatrice* t = new titolatrice();
    t->azzera_pagine();
    t->aggiorna_pagine('7');
    EXPECT_EQ(t->maschera_pagine, 1u | 64u);
    t->aggiorna_pagine('7');   // held: no new key
    EXPECT_EQ(t->maschera_pagine, 16u | 64u);
    t->aggiorna_pagine('8');
    EXPECT_EQ(t->maschera_pagine, 4u | 64u);
    rilascia(t);
    opzioni_correnti.tasti[18] = '9';
    opzioni_correnti.extrahackflag = 1;
    t = new titolatrice();
    t->azzera_pagine();
    t->aggiorna_pagine('t');
    EXPECT_EQ(t->maschera_pagine, 32u | 64u);
    rilascia(t);
    opzioni_correnti.imposta_predefiniti();
}

// What the evaluation lets through, by slot.
class registro : public destinazione_titolatrice {
public:
    struct voce {
        int slot;
        resa_elemento r;
        std::string testo;
    };
    explicit registro(const titolatrice& t) : t_(t) {}
    void elemento(const elemento_titolatrice& e, const resa_elemento& r) override
    {
        voci.push_back({static_cast<int>(&e - t_.elementi), r, r.tipo == resa_testo ? r.testo : ""});
    }
    const voce* slot(int s) const
    {
        for (const voce& v : voci)
            if (v.slot == s)
                return &v;
        return nullptr;
    }
    std::vector<voce> voci;

private:
    const titolatrice& t_;
};

// Three drivers on the demo car in a session; the cases write their race records and track segments.
class TitolatriceValuta : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* sorgenti = std::getenv("QUV_SOURCE_DIR");
        ASSERT_NE(sorgenti, nullptr);
        fs::create_directories("veicoli/gt86");
        fs::copy(fs::path(sorgenti) / "content/data/veicoli/gt86/modelli", "veicoli/gt86/modelli",
                 fs::copy_options::recursive);
        const float parametri[6] = {1, 1, 0, 0, 1, 0};
        const char* nomi[3] = {"Anna", "Bruno", "Carla"};
        for (int i = 0; i < 3; ++i) {
            veicolo_modello* m = new veicolo_modello("gt86", "pilota_base", "x", "base", "SQUADRA");
            pilota* p = new pilota(i, m, 0, parametri);
            rilascia(m);
            p->imposta_nome(nomi[i]);
            piloti.push_back(p);
            cl.aggiungi_pilota(p);
        }
        cl.tipo_sessione = 0;
        t = new titolatrice();
        t->pagine[0] = 0x70040;   // every session type, STANDARD
        q.tempo = 100000;
        q.piloti = &cl;
        q.indice_seguito = 1;
        q.seguito = piloti[1];
        q.fine_settore1 = 100;
        q.fine_settore2 = 200;
        q.maschera = 64;
        segmento(0, 50);
        segmento(1, 50);
        segmento(2, 50);
    }
    void TearDown() override
    {
        rilascia(t);
        while (!cl.vuota())
            cl.rimuovi_pilota(cl.primo_elemento());
        for (pilota* p : piloti) {
            scollega_nodo(p->modello);
            rilascia(p);
        }
    }
    void segmento(int i, int s) { piloti[i]->modello->tracciamento.codice_pista = s; }
    // Slot i's element with that condition and content, all else the reader's defaults.
    elemento_titolatrice& metti(int i, int condizione, int contenuto, int soggetto = 0, int confronto = 0)
    {
        elemento_titolatrice& e = t->elementi[i];
        e = elemento_titolatrice();
        e.condizione = condizione;
        e.contenuto = contenuto;
        e.l = e.a = 1;
        for (int c = 0; c < 4; ++c)
            e.colore_base[c] = e.colore_attivo[c] = 1;
        e.p1 = e.p2 = 1;
        e.riempimento_u = e.riempimento_v = 1;
        e.f1 = 100, e.f2 = 60, e.f3 = 60, e.f4 = 100;
        e.soggetto = soggetto;
        e.confronto = confronto;
        return e;
    }
    registro valuta()
    {
        registro r(*t);
        t->valuta(q, r);
        return r;
    }
    // The text slot i gives alone, or "(nothing)"/"(hidden)".
    std::string testo(int i)
    {
        const resa_elemento r = t->valuta_elemento(t->elementi[i], q);
        if (r.tipo == resa_nulla)
            return "(nothing)";
        if (r.tipo != resa_testo)
            return "(not text)";
        return r.testo;
    }
    record_gara& gara(int i) { return piloti[i]->gara; }

    cartella_temporanea cartella;
    std::vector<pilota*> piloti;
    classifica cl;
    titolatrice* t = nullptr;
    quadro_titolatrice q;
};

TEST_F(TitolatriceValuta, ComparisonDriversByValue)
{
    const pilota* a = piloti[0];
    const pilota* b = piloti[1];
    const pilota* c = piloti[2];
    struct caso {
        const pilota* seguito;
        int valore;
        const pilota* atteso;
    };
    const caso casi[] = {
        {b, 0, b}, {b, 1, a}, {b, 3, c}, {b, 4, nullptr}, {b, -1, a}, {c, -2, b},
        {a, -1, a},   // the leader is its own car ahead
        {nullptr, -1, nullptr}, {nullptr, 0, nullptr}, {nullptr, 2, b},
    };
    for (const caso& k : casi)
        EXPECT_EQ(pilota_per_confronto(k.seguito, &cl, k.valore), k.atteso) << "value " << k.valore;
    EXPECT_EQ(pilota_per_confronto(b, nullptr, 1), nullptr);

    // CONFRONTO 1 0: the leader speaks, the followed is compared. The car ahead against the followed differs
    // unless the followed leads; -1 -1 names one driver twice.
    metti(0, 0, 3, 1, 0);
    metti(1, 0, 22, 1, 0);
    metti(2, 13, 2, -1, 0).testo[0] = 'X';
    metti(3, 13, 2, -1, -1).testo[0] = 'X';
    metti(4, 0, 19, -1, -1);
    EXPECT_EQ(testo(0), "Anna");
    EXPECT_EQ(testo(1), "Bruno");
    EXPECT_EQ(testo(2), "X");
    EXPECT_EQ(testo(3), "(nothing)");
    q.seguito = piloti[0];
    q.indice_seguito = 0;
    EXPECT_EQ(testo(2), "(nothing)");
    EXPECT_EQ(testo(3), "(nothing)");
    EXPECT_EQ(testo(4), "(nothing)");
}

TEST_F(TitolatriceValuta, FollowedDriverIsFoundByItsNumber)
{
    mondoQUV_modello* nessuno = nullptr;
    quadro_titolatrice r;
    t->maschera_pagine = 64;
    t->riempi_quadro(r, 1234, &cl, nessuno, nullptr, 16);
    EXPECT_EQ(r.maschera, 16u);          // the override
    EXPECT_EQ(r.seguito, nullptr);       // no world: index -1
    t->riempi_quadro(r, 1234, &cl, nessuno, nullptr, 0);
    EXPECT_EQ(r.maschera, 64u);
    EXPECT_EQ(r.tempo, 1234);
}

TEST_F(TitolatriceValuta, PagesShowByModeHideMaskAndSessionType)
{
    for (int p = 0; p < 4; ++p)
        metti(p * 200, 0, 2).testo[0] = static_cast<char>('A' + p);
    t->pagine[0] = 0x10002;   // group 2, practice
    t->pagine[1] = 0x18040;   // standard, hidden with HUD, practice
    t->pagine[2] = 0x70010;   // group 16, every session
    t->pagine[3] = 0;         // never
    auto visibili = [&]() {
        std::string s;
        for (const registro::voce& v : valuta().voci)
            s += v.testo;
        return s;
    };
    t->azzera_pagine();
    t->aggiorna_pagine('7');
    q.maschera = t->maschera_pagine;
    EXPECT_EQ(visibili(), "B");
    t->aggiorna_pagine(0);
    t->aggiorna_pagine('7');
    q.maschera = t->maschera_pagine;
    EXPECT_EQ(visibili(), "AB");
    cl.tipo_sessione = 1;   // qualifying
    EXPECT_EQ(visibili(), "");
    cl.tipo_sessione = 0;
    t->aggiorna_pagine('*');
    q.maschera = t->maschera_pagine;
    EXPECT_EQ(visibili(), "A");   // the HUD bit hides page 1
    q.maschera = 16;              // the in-race menu's override
    EXPECT_EQ(visibili(), "C");
    cl.tipo_sessione = 0x22;      // race, session 2: group 16 still shows
    EXPECT_EQ(visibili(), "C");
}

TEST_F(TitolatriceValuta, BlinkFlagsByWorldTime)
{
    struct caso {
        uint32_t flag;
        int32_t tempo;
        bool visibile;
    };
    const caso casi[] = {
        {0x10, 0x200, true}, {0x10, 0x1FF, false}, {0x20, 0x200, false}, {0x20, 0x400, true},
        {0x30, 0x100, true}, {0x30, 0x200, false}, {0x11, 0x200, true}, {0x11, 0x000, true},
        {0x1, 0, true},
    };
    for (const caso& c : casi) {
        metti(0, 0, 2).flag = c.flag;
        q.tempo = c.tempo;
        EXPECT_EQ(valuta().voci.size(), c.visibile ? 1u : 0u) << std::hex << c.flag << " at " << c.tempo;
    }
}

// Conditions of the timing points: the subject (followed) is driver 1; driver 0 the comparison.
TEST_F(TitolatriceValuta, TimingPointDecisions)
{
    struct caso {
        int condizione;
        int settore_s;          // segment 50, 150, 250
        int dt;
        int giro, int1, int2;   // S's last lap and splits
        int confronto;          // CONFRONTO's second value (4: none)
        int best, best1, best2; // C's bests
        bool visibile;
        int k;
    };
    const caso casi[] = {
        // After a timing point
        {8, 0, 5000, 0, 0, 0, 1, 0, 0, 0, true, 0},
        {11, 0, 7999, 0, 0, 0, 1, 0, 0, 0, true, 0},
        {9, 0, 5000, 0, 0, 0, 1, 0, 0, 0, false, 0},
        {9, 1, 30000, 0, 28000, 0, 1, 0, 0, 0, true, 1},
        {8, 1, 30000, 0, 28000, 0, 1, 0, 0, 0, true, 1},
        {11, 1, 30000, 0, 28000, 0, 1, 0, 0, 0, false, 0},
        {9, 1, 30000, 0, 20000, 0, 1, 0, 0, 0, false, 0},
        {8, 1, 30000, 0, 20000, 0, 1, 0, 0, 0, true, 0},
        {10, 2, 50000, 0, 20000, 48000, 1, 0, 0, 0, true, 2},
        {10, 1, 50000, 0, 20000, 48000, 1, 0, 0, 0, false, 0},
        // Near a timing point: no comparison shows all four with k = s
        {5, 1, 30000, 0, 0, 0, 4, 0, 0, 0, true, 1},
        {7, 2, 30000, 0, 0, 0, 4, 0, 0, 0, true, 2},
        // L: the line
        {7, 1, 5000, 0, 0, 0, 1, 0, 0, 0, true, 0},
        {5, 1, 5000, 0, 0, 0, 1, 0, 0, 0, false, 0},
        // s = 1 with A1: R
        {5, 1, 30000, 0, 28000, 0, 1, 0, 0, 0, true, 1},
        {4, 1, 30000, 0, 28000, 0, 1, 0, 0, 0, true, 1},
        // s = 1, no A1, no A2: Z; A0 and B0 give X, else T
        {7, 1, 30000, 90000, 10000, 10000, 1, 31000, 0, 0, true, 0},
        {7, 1, 30000, 90000, 10000, 10000, 1, 90000, 0, 0, false, 0},
        {4, 1, 30000, 90000, 10000, 10000, 1, 90000, 0, 0, true, 0},
        // s = 0, no A1, A2 and B2: V
        {6, 0, 30000, 0, 10000, 28000, 1, 0, 0, 31000, true, 2},
        {6, 0, 30000, 0, 10000, 28000, 1, 0, 0, 90000, false, 0},
        // s = 2, A1 without B1: Q gives V (A2); with B1: R
        {6, 2, 30000, 0, 28000, 28000, 1, 0, 90000, 0, true, 2},
        {5, 2, 30000, 0, 28000, 28000, 1, 0, 31000, 0, true, 1},
        // s = 1, A1 false, A2 true: Q goes to W, B2 false to Z, A0 (last lap long) and B0 to X
        {7, 1, 30000, 90000, 10000, 28000, 1, 31000, 0, 90000, true, 0},
        {6, 1, 30000, 90000, 10000, 28000, 1, 31000, 0, 31000, true, 2},
    };
    for (const caso& c : casi) {
        elemento_titolatrice& e = metti(0, c.condizione, 2, 0, c.confronto);
        std::strcpy(e.testo, "X");
        segmento(1, 50 + 100 * c.settore_s);
        gara(1).fine_ultimo_giro = q.tempo - c.dt;
        gara(1).ultimo_giro = c.giro;
        gara(1).ultimo_intertempo1 = c.int1;
        gara(1).ultimo_intertempo2 = c.int2;
        gara(0).miglior_giro = c.best;
        gara(0).miglior_intertempo1 = c.best1;
        gara(0).miglior_intertempo2 = c.best2;
        const resa_elemento r = t->valuta_elemento(e, q);
        const bool visibile = r.tipo != resa_nulla;
        EXPECT_EQ(visibile, c.visibile) << "condition " << c.condizione << " s " << c.settore_s << " dt " << c.dt;
        if (visibile) {
            EXPECT_EQ(r.k, c.k) << "condition " << c.condizione << " s " << c.settore_s << " dt " << c.dt;
        }
    }
}

TEST_F(TitolatriceValuta, FlagPriorityStartLightsAndFinishingPlaces)
{
    using namespace stato_gara;
    struct caso {
        uint32_t stato;
        int condizione;
        bool visibile;
    };
    const caso casi[] = {
        {bandiera_blu | bandiera_gialla, 31, true}, {bandiera_blu | bandiera_gialla, 32, false},
        {penalita_stop | bandiera_blu, 41, true},   {penalita_stop | bandiera_blu, 31, false},
        {squalifica | bandiera_rossa, 42, true},    {squalifica_definitiva, 42, true},
        {bandiera_rossa | bandiera_scacchi, 33, true}, {bandiera_rossa | bandiera_scacchi, 34, false},
        {bandiera_scacchi | bandiera_bianca, 34, true}, {bandiera_bianca, 30, true}, {0, 30, false},
    };
    for (const caso& c : casi) {
        metti(0, c.condizione, 2).testo[0] = 'F';
        gara(1).stato = c.stato;
        EXPECT_EQ(testo(0) == "F", c.visibile) << std::hex << c.stato << " condition " << std::dec << c.condizione;
    }
    gara(1).stato = 0;

    // The start lights with FORMICONE 2 60 60 100: red from three lights on; no subject needed.
    struct luce {
        uint32_t parola;
        bool spenta, rossa, verde;
    };
    const luce luci[] = {
        {0x00, false, false, false}, {0x01, true, false, false}, {0x21, true, false, false},
        {0x31, false, true, false},  {0x51, false, true, false}, {0x09, false, false, true},
        {0x39, false, false, true},
    };
    for (int c = 50; c <= 52; ++c)
        metti(c - 50, c, 2, 4).f1 = 2;   // subject: none (4th of three)
    for (const luce& l : luci) {
        q.semaforo = l.parola;
        EXPECT_EQ(testo(0) != "(nothing)", l.spenta) << std::hex << l.parola;
        EXPECT_EQ(testo(1) != "(nothing)", l.rossa) << std::hex << l.parola;
        EXPECT_EQ(testo(2) != "(nothing)", l.verde) << std::hex << l.parola;
    }
    q.semaforo = 0;

    // The top three after the finish of a race.
    for (int i = 0; i < 3; ++i) {
        gara(i).posizione = i + 1;
        gara(i).stato = bandiera_scacchi;
        metti(10 + i, 60 + i, 3, i + 1);
        metti(20 + i, 60 + i, 3, 2);   // second place's element fits only the second driver
    }
    cl.tipo_sessione = 2;
    EXPECT_EQ(testo(10), "Anna");
    EXPECT_EQ(testo(11), "Bruno");
    EXPECT_EQ(testo(12), "Carla");
    EXPECT_EQ(testo(20), "(nothing)");
    EXPECT_EQ(testo(21), "Bruno");
    EXPECT_EQ(testo(22), "(nothing)");
    cl.tipo_sessione = 1;
    EXPECT_EQ(testo(10), "(nothing)");
    cl.tipo_sessione = 2;
    gara(0).stato = 0;
    EXPECT_EQ(testo(10), "(nothing)");
}

TEST_F(TitolatriceValuta, TextsAgreeWithTheStandings)
{
    gara(1).posizione = 2;
    gara(1).giri_completati = 4;
    gara(1).ultimo_giro = 83456;
    gara(1).miglior_giro = 82000;
    gara(1).fine_ultimo_giro = q.tempo - 3000;
    metti(0, 12, 5);                 // INCLASS POSPILOTA
    metti(1, 0, 3);
    metti(2, 0, 7);
    metti(3, 0, 9).f1 = 0;
    metti(4, 0, 8).f1 = 0;
    metti(5, 0, 10).f1 = 0;          // GIROCORRENTEINT STATICO
    metti(6, 0, 5, 3);               // third: no position yet
    metti(7, 0, 4);
    metti(8, 0, 18, 0, 1);           // best against the leader's
    gara(0).miglior_giro = 80000;
    EXPECT_EQ(testo(0), "2");
    EXPECT_EQ(testo(1), "Bruno");
    EXPECT_EQ(testo(2), "4");
    EXPECT_EQ(testo(3), "1:23.45");
    EXPECT_EQ(testo(4), "1:22.00");
    EXPECT_EQ(testo(5), "1:23.45");  // the first 8 s of a lap show the last lap
    EXPECT_EQ(testo(6), "-");
    EXPECT_EQ(testo(7), "SQUADRA");
    EXPECT_EQ(testo(8), "+2.00");
    gara(1).fine_ultimo_giro = q.tempo - 12340;
    EXPECT_EQ(testo(5), "0:12.34");  // then the running time
    gara(1).posizione = 0;
    EXPECT_EQ(testo(0), "(nothing)");

    // The whole frame: the active colour belongs to the followed driver's elements.
    gara(1).posizione = 2;
    const registro r = valuta();
    ASSERT_NE(r.slot(1), nullptr);
    EXPECT_TRUE(r.slot(1)->r.attivo);
    metti(9, 0, 3, 1);
    const registro r2 = valuta();
    ASSERT_NE(r2.slot(9), nullptr);
    EXPECT_FALSE(r2.slot(9)->r.attivo);
    EXPECT_EQ(r2.slot(9)->testo, "Anna");
}

TEST_F(TitolatriceValuta, GapAtTheLastCrossingAndTimeLeft)
{
    // The followed (second) against the leader (CONFRONTO 0 1).
    metti(0, 0, 19, 0, 1);
    gara(1).fine_ultimo_giro = 100000;
    gara(0).fine_ultimo_giro = 98550;
    gara(0).giri_completati = gara(1).giri_completati = 4;
    EXPECT_EQ(testo(0), "+1.45");
    gara(0).giri_completati = 6;
    EXPECT_EQ(testo(0), "2 LAPS(S)");
    gara(0).fine_ultimo_giro = 100001;
    EXPECT_EQ(testo(0), "--.---");
    metti(1, 0, 19, 0, 0);           // subject and comparison the same: nothing
    EXPECT_EQ(testo(1), "(nothing)");

    // TEMPORIMANENTE: to the session's end, zeros after it.
    metti(2, 0, 33);
    cl.durata = 130000;
    EXPECT_EQ(testo(2), "0:00:30.00");
    cl.durata = 90000;
    EXPECT_EQ(testo(2), "0:00:00.00");
    // Session number and laps; NONZERO leaves a 0 blank.
    metti(3, 14, 30);
    metti(4, 0, 30);
    metti(5, 14, 31);
    cl.tipo_sessione = 0x0;
    cl.giri = 3;
    EXPECT_EQ(testo(3), "(nothing)");
    EXPECT_EQ(testo(4), "0");
    EXPECT_EQ(testo(5), "3");
    cl.tipo_sessione = 0x31;
    EXPECT_EQ(testo(3), "3");
}

TEST_F(TitolatriceValuta, GaugesAndVehicleReadouts)
{
    veicolo_modello* v = piloti[1]->modello;
    ASSERT_GT(v->motori.numero, 0);
    ASSERT_GT(v->cambi.numero, 0);
    elemento_titolatrice& ago = metti(0, 0, 251);
    ago.p1 = 0, ago.p2 = 270, ago.p3 = 0, ago.p4 = 0.03f;
    struct caso {
        float rpm;
        float gradi;
    };
    const caso casi[] = {{0, 0}, {4500, 135}, {9000, 270}, {12000, 270}};
    for (const caso& c : casi) {
        v->motore(0)->velocita_rotazione = c.rpm * 0.00020933335f;
        const resa_elemento r = t->valuta_elemento(ago, q);
        EXPECT_EQ(r.tipo, resa_icona);
        EXPECT_NEAR(ago.rotazione, c.gradi, 0.05f) << c.rpm << " rpm";
    }
    // Throttle bar and the gear letter.
    elemento_titolatrice& gas = metti(1, 0, 255);
    gas.p1 = 0, gas.p2 = 1, gas.p4 = 1;
    v->comandi.canale[1].valore = 0.25f;
    t->valuta_elemento(gas, q);
    EXPECT_FLOAT_EQ(gas.riempimento_u, 0.25f);
    v->comandi.canale[1].valore = 3.0f;
    t->valuta_elemento(gas, q);
    EXPECT_FLOAT_EQ(gas.riempimento_u, 1.0f);
    metti(2, 0, 42);
    EXPECT_EQ(testo(2).size(), 1u);
    // Speed: 100 km/h forward.
    v->cinematica->vel_lineare_ass[2] = -100.0f * 0.00055555557f;
    metti(3, 0, 41);
    EXPECT_EQ(testo(3), "100");
    metti(4, 0, 44);
    EXPECT_EQ(testo(4), " 62");
    // Wheels and components the car lacks give nothing.
    metti(5, 0, 60 + 19);
    metti(6, 0, 120 + 4);
    metti(7, 0, 257);
    metti(8, 0, 160);
    EXPECT_EQ(testo(5), "(nothing)");
    EXPECT_EQ(testo(6), "(nothing)");
    EXPECT_EQ(testo(7), "(nothing)");
    EXPECT_NE(testo(8), "(nothing)");
    // Undefined contents give nothing; DEBUGVAL1 without a subject an empty text.
    for (int c : {6, 32, 40, 262, 263, 266, -3}) {
        metti(9, 0, c);
        EXPECT_EQ(testo(9), "(nothing)") << c;
    }
    metti(9, 0, 45, 4);
    EXPECT_EQ(testo(9), "");
    metti(9, 0, 47);
    EXPECT_EQ(testo(9), "0.000000");
}

TEST_F(TitolatriceValuta, SmoothedReadoutsKeepTheirStateWhileHidden)
{
    veicolo_modello* v = piloti[1]->modello;
    ASSERT_GT(v->ruote.numero, 0);
    elemento_titolatrice& peso = metti(0, 1, 100);   // NELT1: shown in the first sector
    v->ruota(0)->carico_normale = 64.0f * 3.92e-5f * 100.0f;   // 6400 g-units
    t->valuta_elemento(peso, q);
    EXPECT_NEAR(peso.p4, 0.0156f * 6400.0f, 0.01f);
    segmento(1, 150);   // hidden
    t->valuta_elemento(peso, q);
    EXPECT_NEAR(peso.p4, 0.0156f * 6400.0f, 0.01f);
    segmento(1, 50);
    t->valuta_elemento(peso, q);
    EXPECT_NEAR(peso.p4, 0.0156f * 6400.0f * (1.0f + 0.984375f), 0.02f);
}

}  // namespace
