/*
 * Runs a vehicle model against files in a temporary folder and checks its text lines, pop-up
 * values, setup files and track effects. Three fixtures prepare the ground: one with a car alone,
 * one that adds the demo circuit and two brake balance values, and one derived from the second
 * that also poses the car on the track with a single wheel under test. The setup tests use the
 * first brake pump's balance as a probe: each file carries a known balance, so the value after a
 * load tells which file was read. The effect tests note the circuit's counters, make one emission
 * call and compare.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <filesystem>
#include <functional>

#include "VeicoloModello.h"
#include "game/contenuto_gioco.h"
#include "game/mondo_prova.h"

namespace {

class VeicoloModello : public ::testing::Test {
protected:
    // As a member it is built before SetUp and destroyed after TearDown, so the vehicle is
    // released while the folder object still exists.
    cartella_temporanea cartella;
    veicolo_modello* v = nullptr;
    void SetUp() override
    {
        // The model files have to be in place before the constructor runs, because a vehicle that
        // cannot be loaded makes it throw.
        copia_contenuto("veicoli/gt86/modelli");
        v = new veicolo_modello("gt86", "pilota_base", "squadra", "rosso", "Rossi");
    }
    void TearDown() override { rilascia(v); }
};

}  // namespace

TEST_F(VeicoloModello, ITestiDelRosterEIlPianoIniziale)
{
    EXPECT_STREQ(v->nome, "gt86");
    EXPECT_STREQ(v->nome_modello_pilota, "pilota_base");
    EXPECT_STREQ(v->nome_aggiuntivo, "squadra");
    EXPECT_STREQ(v->suffisso_livrea, "rosso");
    EXPECT_STREQ(v->nome_esposto, "Rossi");
    EXPECT_STREQ(v->righe_info[0], "--");
    EXPECT_STREQ(v->righe_info[1], "T > 0");
    EXPECT_EQ(v->info_tipo, 0);
    EXPECT_EQ(v->presentazione, nullptr);
    EXPECT_EQ(v->piano_suolo[1], 1.0f);
    EXPECT_EQ(v->piano_suolo[3], 0.0f);
    // 60 characters go in and 39 are kept, so an overlong text is cut to fit its field and still
    // ends in a terminator.
    const std::string lungo(60, 'x');
    veicolo_modello* w = new veicolo_modello("gt86", lungo.c_str(), "", "", lungo.c_str());
    EXPECT_EQ(std::strlen(w->nome_modello_pilota), 39u);
    EXPECT_EQ(std::strlen(w->nome_esposto), 39u);
    rilascia(w);
}

TEST_F(VeicoloModello, UnVeicoloCheNonSiCaricaLanciaAlChiamante)
{
    // The throw leaves the constructor, so rilascia is not reached and the new expression frees
    // the memory itself. The thrown type is a plain const char*, which a handler for
    // std::exception would miss.
    EXPECT_THROW(rilascia(new veicolo_modello("nessuno", "", "", "", "")), const char*);
}

TEST_F(VeicoloModello, TestoInfo)
{
    // memset writes no terminator, so the next line has to end the text at 30 characters before
    // anything measures it.
    std::memset(v->righe_info[0], 'a', 30);
    v->righe_info[0][30] = '\0';
    EXPECT_EQ(std::strlen(v->testo_info(0, 20)), 20u);
    EXPECT_EQ(std::strlen(v->testo_info(0, 0)), 20u) << "the cut is for good; width 0 cuts nothing";
    // A width beyond the text changes nothing: the length stays at 20 and the ten characters cut
    // earlier do not come back.
    EXPECT_EQ(std::strlen(v->testo_info(0, 79)), 20u);
    EXPECT_STREQ(v->testo_info(1, 3), "T >");
    const char* vuoto = v->testo_info(2, 10);
    EXPECT_STREQ(vuoto, "");
    EXPECT_STREQ(v->testo_info(-1, 10), "");
    EXPECT_STREQ(v->righe_info[1], "T >") << "other lines leave both lines alone";
    // The computer driver writes its status into line 0 through the returned buffer.
    std::snprintf(v->testo_info(0, 20), 20, "R%d", 3);
    EXPECT_STREQ(v->righe_info[0], "R3");
}

TEST_F(VeicoloModello, ValoreDelPopUp)
{
    v->imposta_info(info_mappa_motore, 1500, 2.0f, 7.0f);
    EXPECT_EQ(v->info_inizio, 1500);
    // Of the two stored values this kind returns the first, 2.0, and not 7.0.
    EXPECT_EQ(v->valore_info(), 2.0f);
    // Kind 2 reads the first brake pump's balance live.
    v->imposta_info(info_bilanciamento_freni, 1600, 0.0f, 0.0f);
    // Stops the test here if the car has no pump, since the next line indexes entry 0.
    ASSERT_GT(v->pompe_freno.numero, 0);
    v->pompe_freno.voci[0]->ripartizione.valore = 0.42f;
    // The stored value is 0, so 0.42 can only have come from the pump, and it was set after
    // imposta_info was called.
    EXPECT_EQ(v->valore_info(), 0.42f);
    // Without a pump, the stored value.
    while (v->pompe_freno.numero > 0)
        v->pompe_freno.rimuovi(0);
    v->imposta_info(info_bilanciamento_freni, 1600, 0.0f, 0.0f);
    EXPECT_EQ(v->valore_info(), 0.0f);
    // The reset takes the start time from 1600 back to 0 and the kind back to 0, the kind a new
    // vehicle has.
    v->azzera();
    EXPECT_EQ(v->info_tipo, 0);
    EXPECT_EQ(v->info_inizio, 0);
    EXPECT_EQ(v->info_valore, 0.0f);
    EXPECT_EQ(v->info_valore2, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Setups, session choices and track effects, on the demo circuit.


namespace {

// Holds a circuit and a car together. The balance helpers index the first brake pump without a
// check, so they need a car that has one.
class SetupVeicolo : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    circuito_modello* circuito = nullptr;
    veicolo_modello* v = nullptr;
    float basso = 0, alto = 0;  // two settings of the brake balance inside its range

    void SetUp() override
    {
        prepara_demo();
        std::filesystem::create_directories("veicoli/gt86/setup");
        std::filesystem::create_directories("circuiti/demo/setup");
        circuito = new circuito_modello("demo");
        v = new veicolo_modello("gt86", "pilota", "", "", "Rossi");
        // A reference into the car's own pump: the limits come from the loaded vehicle, not from
        // constants here. With a range of 0.4 to 0.8, basso would be 0.5 and alto 0.7.
        const regolazione_dy& r = v->pompe_freno.voci[0]->ripartizione;
        basso = r.minimo + 0.25f * (r.massimo - r.minimo);
        alto = r.minimo + 0.75f * (r.massimo - r.minimo);
    }
    void TearDown() override
    {
        rilascia(v);
        rilascia(circuito);
    }
    float bilanciamento() const { return v->pompe_freno.voci[0]->ripartizione.valore; }
    // Sets the value directly and then calls applica_setup, so each change of the setting is
    // followed by its application to the car.
    void imposta_bilanciamento(float x)
    {
        v->pompe_freno.voci[0]->ripartizione.valore = x;
        v->applica_setup();
    }
    // A setup file with the balance x at the path.
    void scrivi_setup_a(float x, const std::string& percorso)
    {
        // Remembered and put back at the end, so that writing a file does not disturb the balance
        // a test has set.
        const float prima = bilanciamento();
        imposta_bilanciamento(x);
        // Slot 9 is a scratch slot that no test loads, so the file made here cannot be taken for
        // one of theirs.
        v->salva_setup(circuito, 9, "prova");
        // The rename moves the file, leaving no demo_9.setup behind. The target's folder must
        // already exist.
        std::filesystem::rename("veicoli/gt86/setup/demo_9.setup", percorso);
        imposta_bilanciamento(prima);
    }
};

// Turns a thrown const char* into a std::string, so callers compare the text and not the pointer.
// Exceptions of other types pass through and fail the test.
std::string lancia(const std::function<void()>& f)
{
    try {
        f();
    } catch (const char* t) {
        return t;
    }
    return "";
}

}  // namespace

// Slot lookup: the vehicle's folder (default.setup for slot 0), then the circuit's (<v>_<n>, also for 0),
// else the car keeps its setup.
TEST_F(SetupVeicolo, RicercaDelloSlot)
{
    struct caso {
        int slot;
        const char* veicolo;   // file in veicoli/gt86/setup/, or null
        const char* circuito;  // file in circuiti/demo/setup/, or null
        int atteso;            // 0 unchanged, 1 the vehicle's file, 2 the circuit's
    };
    const caso casi[] = {
        {1, "demo_1.setup", "gt86_1.setup", 1},
        {1, nullptr, "gt86_1.setup", 2},
        {1, nullptr, nullptr, 0},
        {0, "default.setup", "gt86_0.setup", 1},
        {0, nullptr, "gt86_0.setup", 2},
        {0, "demo_0.setup", nullptr, 0},  // slot 0 reads default.setup, not the numbered file
        {3, "demo_2.setup", "gt86_2.setup", 0},
    };
    // Both folders are emptied for each case; a file left by an earlier row could otherwise
    // satisfy a later lookup.
    for (const caso& c : casi) {
        SCOPED_TRACE(testing::Message() << c.slot << " " << (c.veicolo ? c.veicolo : "-") << " "
                                        << (c.circuito ? c.circuito : "-"));
        std::filesystem::remove_all("veicoli/gt86/setup");
        std::filesystem::remove_all("circuiti/demo/setup");
        std::filesystem::create_directories("veicoli/gt86/setup");
        std::filesystem::create_directories("circuiti/demo/setup");
        // The vehicle's file carries basso and the circuit's carries alto, which makes the source
        // of a load visible in the balance.
        if (c.veicolo)
            scrivi_setup_a(basso, std::string("veicoli/gt86/setup/") + c.veicolo);
        if (c.circuito)
            scrivi_setup_a(alto, std::string("circuiti/demo/setup/") + c.circuito);
        // The midpoint differs from both files' values, so an unchanged car can be told from
        // either load. For {1, nullptr, "gt86_1.setup", 2} the balance starts here and must end at
        // alto.
        const float iniziale = 0.5f * (basso + alto);
        imposta_bilanciamento(iniziale);
        v->carica_setup(circuito, c.slot);
        const float atteso = c.atteso == 0 ? iniziale : c.atteso == 1 ? basso : alto;
        EXPECT_NEAR(bilanciamento(), atteso, 1e-5f);
    }
}

TEST_F(SetupVeicolo, SalvareScriveSempreNellaCartellaDelVeicolo)
{
    scrivi_setup_a(alto, "circuiti/demo/setup/gt86_2.setup");
    // Kept to show, byte for byte, that the save further down leaves the circuit's file alone even
    // though the setup was loaded from it.
    const std::string originale = cartella_temporanea::leggi("circuiti/demo/setup/gt86_2.setup");
    v->carica_setup(circuito, 2);
    EXPECT_NEAR(bilanciamento(), alto, 1e-5f);
    v->salva_setup(circuito, 2, "mio");
    const std::string scritto = cartella_temporanea::leggi("veicoli/gt86/setup/demo_2.setup");
    // rfind with position 0 can match only at the start, so this is a prefix test. The checksum's
    // value is left open.
    EXPECT_EQ(scritto.rfind("QUVS\nNOMESETUP mio\nCHECKSUM ", 0), 0u) << scritto.substr(0, 40);
    EXPECT_EQ(cartella_temporanea::leggi("circuiti/demo/setup/gt86_2.setup"), originale);
    char nome[lunghezza_nome_setup] = "x";
    // Slot 2 now has a file in both folders, named "prova" in the circuit's and "mio" in the
    // vehicle's. Reading "mio" shows that the name lookup also prefers the vehicle's folder.
    v->leggi_nome_setup(circuito, 2, nome);
    EXPECT_STREQ(nome, "mio");
}

// A name with blanks is written as one word, so that the file reads back.
TEST_F(SetupVeicolo, UnNomeConSpaziSiRilegge)
{
    imposta_bilanciamento(basso);
    v->salva_setup(circuito, 1, "mio setup\tbagnato");
    // Moves the balance away from the saved value, so that finding basso again proves the load
    // took effect.
    imposta_bilanciamento(alto);
    EXPECT_NO_THROW(v->carica_setup(circuito, 1));
    EXPECT_NEAR(bilanciamento(), basso, 1e-5f);
    char nome[lunghezza_nome_setup] = "";
    v->leggi_nome_setup(circuito, 1, nome);
    EXPECT_STREQ(nome, "mio_setup_bagnato");
    // The buffer still holds the previous name, so a missing file must clear it and not merely
    // leave it untouched.
    v->leggi_nome_setup(circuito, 3, nome);
    EXPECT_STREQ(nome, "") << "a slot without a file has an empty name";
}

TEST_F(SetupVeicolo, FileErratiLascianoIlVeicoloComEra)
{
    imposta_bilanciamento(basso);
    v->salva_setup(circuito, 1, "buono");
    const std::string buono = cartella_temporanea::leggi("veicoli/gt86/setup/demo_1.setup");
    // The car now differs from the file on disk; a refused load that applied even this one value
    // would show up as basso.
    imposta_bilanciamento(alto);
    struct caso {
        std::string testo;
        const char* atteso;
    };
    // The first text spoils only the fourth letter of the header. The second keeps the good body,
    // everything after the checksum line, but puts a made-up checksum and another name before it.
    const caso casi[] = {
        {"QUVX" + buono.substr(4), "File non QUVS"},
        {"QUVS\nNOMESETUP x\nCHECKSUM 1a\n" + buono.substr(buono.find('\n', buono.find("CHECKSUM")) + 1),
         "Checksum errato"},
    };
    for (const caso& c : casi) {
        cartella_temporanea::scrivi("veicoli/gt86/setup/demo_1.setup", c.testo);
        // A refusal is reported twice with the same text: thrown to the caller and written as the
        // last line of the log.
        EXPECT_EQ(lancia([&] { v->carica_setup(circuito, 1); }), c.atteso);
        EXPECT_NEAR(bilanciamento(), alto, 1e-6f);
        EXPECT_NE(cartella_temporanea::ultima_riga_log().find(c.atteso), std::string::npos);
    }
    char nome[lunghezza_nome_setup] = "prima";
    cartella_temporanea::scrivi("veicoli/gt86/setup/demo_1.setup", casi[0].testo);
    // A bad file leaves the name buffer as it was, unlike a missing file, which empties it.
    EXPECT_EQ(lancia([&] { v->leggi_nome_setup(circuito, 1, nome); }), "File non QUVS");
    EXPECT_STREQ(nome, "prima");
}

TEST_F(SetupVeicolo, IlSetupDiBaseSpedito)
{
    const std::string testo = cartella_temporanea::leggi("veicoli/gt86/setup/default.setup");
    ASSERT_FALSE(testo.empty()) << "the build writes veicoli/gt86/setup/default.setup";
    EXPECT_EQ(testo.rfind("QUVS\nNOMESETUP base\nCHECKSUM ", 0), 0u);
    imposta_bilanciamento(alto);
    EXPECT_NO_THROW(v->carica_setup(circuito, 0));
    // A fresh car that has loaded no setup is the reference: the base setup must give the same
    // balance as the constructor does.
    veicolo_modello* nuovo = new veicolo_modello("gt86", "", "", "", "");
    EXPECT_FLOAT_EQ(bilanciamento(), nuovo->pompe_freno.voci[0]->ripartizione.valore);
    rilascia(nuovo);
}

TEST_F(SetupVeicolo, FileDiSessione)
{
    // -7 marks an output that was not written. With no session file both outputs become 0, whereas
    // a file lacking one line leaves that output at -7.
    int32_t q = -7, g = -7;
    v->carica_scelta_setup(circuito, q, g);
    EXPECT_EQ(q, 0);
    EXPECT_EQ(g, 0);
    v->salva_scelta_setup(circuito, 2, 1);
    EXPECT_EQ(cartella_temporanea::leggi("veicoli/gt86/setup/demo.session"), "SETUPQUALIFICA 2\nSETUPGARA 1\n");
    q = g = -7;
    v->carica_scelta_setup(circuito, q, g);
    EXPECT_EQ(q, 2);
    EXPECT_EQ(g, 1);
    cartella_temporanea::scrivi("veicoli/gt86/setup/demo.session", "SETUPQUALIFICA 3\n");
    q = g = -7;
    v->carica_scelta_setup(circuito, q, g);
    EXPECT_EQ(q, 3);
    EXPECT_EQ(g, -7) << "a missing line leaves its output alone";
}

// ---------------------------------------------------------------------------------------------

namespace {

// Poses the car on the circuit so that one wheel at a time can lay rubber, marks and smoke. Tests
// set that wheel's contact flags themselves before calling emetti_effetti_pista.
class EffettiPista : public SetupVeicolo {
protected:
    ruota_dy* ruota = nullptr;
    static constexpr int32_t tempo = 5000;  // a multiple of 50: the circuit samples smoke then

    void SetUp() override
    {
        SetupVeicolo::SetUp();
        const punto_pista p = punto_a_distanza(*circuito, 100.0, circuito->segmenti[20].traiettoria);
        v->azzera();
        v->imposta_posa(p.punto[0], p.punto[1], p.punto[2], 0, 0, 1, 0);
        // With this bit set no tyre mark is laid, so it is cleared here and set only by the table
        // row that tests it.
        v->flag &= ~CORPO_SOLO_RUOTE;
        v->tracciamento.codice_pista = static_cast<int32_t>(p.codice);
        v->tracciamento.laterale_pista = circuito->segmento(p.codice).traiettoria;
        for (int i = 0; i < v->ruote.numero; ++i)
            v->ruote.voci[i]->flag_ultimo_contatto = 0x1000;  // not on firm ground: skipped
        ruota = v->ruote.voci[1];
        ruota->punto_contatto[0] = p.punto[0];
        ruota->punto_contatto[1] = p.punto[1];
        ruota->punto_contatto[2] = p.punto[2];
        // Some speed, so that rubber is laid at a rate.
        v->cinematica->vel_lineare_ass[2] = -0.05f;
    }
    // One rubber entry serves four consecutive segments: segments 20 to 23 share entry 5.
    float gomma() const
    {
        return circuito->gommatura[segmento_di(static_cast<codice_posizione>(v->tracciamento.codice_pista)) / 4]
            .livello;
    }
    int segni() const { return circuito->posizione_segni[ruota->numero_serie % ruote_segni_circuito]; }
    // The position is where the next mark goes, so the newest one lies a step behind. Adding the
    // size before subtracting 1 keeps the index from going negative: position 0 gives the last
    // entry.
    const segno_pneumatico& ultimo_segno() const
    {
        const int h = ruota->numero_serie % ruote_segni_circuito;
        return circuito->segni_ruota(h)[(segni() + punti_segno_circuito - 1) % punti_segno_circuito];
    }
    int fumo() const { return circuito->posizione_fumo; }
};

}  // namespace

TEST_F(EffettiPista, TabellaDeiCasiLimite)
{
    struct caso {
        uint32_t superficie;
        float s;           // the wheel's skid value
        bool solo_ruote;   // body bit 2
        float gomma;       // the rubber input laid, max(s, 0); negative: no rubber call
        float segno;       // opacity of the new tyre mark, 0 for none
        int tipo_fumo;     // -1 none
        float intensita;   // of the effect
    };
    const caso casi[] = {
        {0x1003, 0.3f, false, -1.0f, 0.0f, -1, 0.0f},  // a flag in bits 12-15: nothing at all
        {0x0000, 0.05f, false, 0.05f, 0.0f, -1, 0.0f}, // rubber with 0.05; mark and smoke of 0 are dropped
        {0x0002, -0.3f, false, 0.0f, 0.0f, 2, 0.3f},   // loose ground: dust of its kind, rubber with 0
        {0x0000, 0.3f, false, 0.3f, 0.3f, 15, 0.3f},   // a skid: mark and tyre smoke
        {0x0000, 0.3f, true, 0.3f, 0.0f, 15, 0.3f},    // placed by the session: no mark
    };
    const float velocita = 0.05f;  // the car's forward speed: the rate of the rubber
    for (const caso& c : casi) {
        SCOPED_TRACE(testing::Message() << std::hex << c.superficie << std::dec << " " << c.s << " " << c.solo_ruote);
        ruota->flag_ultimo_contatto = c.superficie;
        ruota->livello_superficie = c.s;
        // The shift adds up from row to row, and the smoke check below expects the puff at the
        // moved point.
        ruota->punto_contatto[0] += 1.0f;  // each mark point far enough from the last
        v->flag = c.solo_ruote ? (v->flag | CORPO_SOLO_RUOTE) : (v->flag & ~CORPO_SOLO_RUOTE);
        // The level and both positions are read before the call, since the checks below look only
        // at what this one call changed.
        const float gomma_prima = gomma();
        const int segni_prima = segni(), fumo_prima = fumo();
        v->emetti_effetti_pista(circuito, tempo);
        if (c.gomma < 0.0f) {
            EXPECT_EQ(gomma(), gomma_prima);
        } else {
            // The circuit moves the level towards min(16 u, 0.5) at the rate.
            const float meta = std::fmin(16.0f * c.gomma, 0.5f);
            // Worked for an input of 0.05: 16 * 0.05 = 0.8 is capped at 0.5, so a level of 0 rises
            // by 0.5 * 0.05 * 0.0005 = 0.0000125.
            EXPECT_NEAR(gomma(), gomma_prima + (meta - gomma_prima) * velocita * 0.0005f, 1e-8f);
            // The loose ground row aims at 0 and can only change a level above 0. The row before
            // it has just raised the level, so the order of these two rows matters.
            EXPECT_NE(gomma(), gomma_prima);
        }
        EXPECT_EQ(segni() != segni_prima, c.segno > 0.0f);
        if (c.segno > 0.0f) {
            EXPECT_FLOAT_EQ(ultimo_segno().opacita, c.segno);
            EXPECT_EQ(ultimo_segno().tempo, tempo);
        }
        EXPECT_EQ(fumo() != fumo_prima, c.tipo_fumo >= 0);
        if (c.tipo_fumo >= 0) {
            const sbuffo_fumo& f = circuito->fumo[fumo_prima];
            EXPECT_EQ(f.tipo, c.tipo_fumo);
            // The lifetime grows with the root of the intensity: 0.3 gives 6000 * 0.5477, cut to
            // 3286, so a puff made at 5000 ends at 8286.
            EXPECT_EQ(f.fine, tempo + static_cast<int32_t>(6000.0f * std::sqrt(c.intensita)));
            EXPECT_FLOAT_EQ(f.posizione[0], ruota->punto_contatto[0]);
        }
    }
}

TEST_F(EffettiPista, FumoDelMotoreRotto)
{
    // Takes the test wheel out as well, so any new puff must come from the engine.
    ruota->flag_ultimo_contatto = 0x1000;
    motore_dy* m = v->motori.voci[0];
    m->flag |= COMPONENTE_DANNEGGIATO;
    // Time since the failure. The damage flag is set in all three cases, so it is not enough
    // alone: at ages 0 and 3000 nothing is emitted, while 1500 gives a puff of intensity 0.5 that
    // ends at 5000 + 4242 = 9242.
    for (int32_t fa : {3000, 1500, 0}) {
        SCOPED_TRACE(fa);
        m->tempo_guasto = tempo - fa;
        const int prima = fumo();
        v->emetti_effetti_pista(circuito, tempo);
        if (fa == 1500) {
            ASSERT_EQ(fumo(), prima + 1);
            const sbuffo_fumo& f = circuito->fumo[prima];
            EXPECT_EQ(f.tipo, 14);
            EXPECT_EQ(f.fine, tempo + static_cast<int32_t>(6000.0f * std::sqrt(0.5f)));
            // The engine's mounting point, carried by the car's frame (unrotated here).
            EXPECT_NEAR(f.posizione[1], v->cinematica->matrice_mondo[3][1] + m->posizione[1], 1e-4f);
        } else {
            EXPECT_EQ(fumo(), prima);
        }
    }
}

// The ground plane under the car is the terrain's contact plane there.
TEST_F(EffettiPista, PianoDelSuolo)
{
    // A new vehicle already has 1 here, which would pass the check below, so the value is spoiled
    // first to prove that the call writes it.
    v->piano_suolo[1] = 0.0f;
    v->emetti_effetti_pista(circuito, tempo);
    EXPECT_NEAR(v->piano_suolo[1], 1.0f, 0.05f);
    // Row 3 of the world matrix holds the car's position.
    const float* o = v->cinematica->matrice_mondo[3];
    const float q[3] = {o[0], o[1], o[2]};
    const float h = circuito->calcola_altezza(q);
    // The first three numbers are the plane's normal and the fourth its offset, with n·p + n[3] =
    // 0 on the plane. Solving for the height, a level plane (0, 1, 0, -2) gives 2.
    const float* n = v->piano_suolo;
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-4f);
    // The plane passes under the car near the ground there.
    EXPECT_NEAR(-(n[0] * o[0] + n[2] * o[2] + n[3]) / n[1], h, 0.1f);
}
