// The run's loops over a scripted platform: start-up order, main loop, display rebuild, failures.
#include "GLcontext.h"
#include "KQ_VirgolaMobile.h"
#include "Programma.h"
#include "QUV3base.h"
#include "foundation/cartella_temporanea.h"
#include "piattaforma_finta.h"

#include <gtest/gtest.h>

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace {

// Drives esegui_programma with a fake platform that records its calls by name, then compares their
// order and number, the returned status and the log. Each inner list of copioni scripts the frames
// of one main interface: 0 goes on, 1 quits, -1 asks for a display rebuild, and 97, 98 and 99 make
// the frame fail with an exception. The run also reads and changes the globals stato_esecuzione
// and opzioni_correnti, so both need resetting between runs. The remaining tests call the helpers
// for version, mode list, program folder and subnormal numbers directly.
class Ciclo : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    // Copied when the fixture is built, before a test can touch the options. A run may change them
    // itself, as the screen fall-back and the installer do, so TearDown puts this copy back.
    opzioni salvate = opzioni_correnti;
    piattaforma_finta p;

    // A value other than 0 means that quitting was requested, and a finished run leaves it set.
    // Starting the next run without this reset would end it early.
    void SetUp() override { stato_esecuzione = 0; }
    void TearDown() override
    {
        opzioni_correnti = salvate;
        stato_esecuzione = 0;
    }
    // The calls from the first of nome on.
    std::vector<std::string> da(const std::string& nome) const
    {
        // When nome was never called the result is an empty list, which then fails the comparison
        // with the expected calls.
        auto it = std::find(p.chiamate.begin(), p.chiamate.end(), nome);
        return std::vector<std::string>(it, p.chiamate.end());
    }
    static bool nel_log(const std::string& testo)
    {
        // The path is relative, so this reads the log under the current working folder. It
        // searches the whole file and says nothing about the order of entries.
        return cartella_temporanea::leggi("log/log.txt").find(testo) != std::string::npos;
    }
};

}  // namespace

TEST_F(Ciclo, QuitOnFrameThreeDrawsAndUpdatesSoundThreeTimes)
{
    // Frames one and two go on and the third quits. The quitting frame is still completed, hence
    // three updates, three drawings and three sound updates.
    p.copioni = {{0, 0, 1}};
    EXPECT_EQ(esegui_programma("quvsim", p), esito_normale);
    EXPECT_EQ(p.conta("aggiorna"), 3);
    EXPECT_EQ(p.conta("disegna"), 3);
    EXPECT_EQ(p.conta("aggiorna_suono"), 3);
    EXPECT_EQ(p.chiamate.back(), "chiudi_sdl");
    EXPECT_TRUE(nel_log("QUV3 Engine (unbranded) fermato!\n"));
    EXPECT_GT(stato_esecuzione, 0);
}

TEST_F(Ciclo, TheEntrySetsFlushToZeroBeforeItsProbe)
{
#if defined(__x86_64__) || defined(__i386__)
    // Clears the flush-to-zero and denormals-are-zero bits of the SSE control register, undoing
    // the mode set earlier for the test program. Without this the test would pass even if the
    // entry set nothing.
    _mm_setcsr(_mm_getcsr() & ~0x8040u);
    ASSERT_FALSE(virgola_mobile_impostata());
#endif
    p.copioni = {{1}};
    EXPECT_EQ(esegui_programma("quvsim", p), esito_normale);
    EXPECT_TRUE(virgola_mobile_impostata());
    // A silent probe shows the order: had it run before the mode was set, its warnings would be in
    // the log.
    EXPECT_FALSE(nel_log("numeri subnormali"));
    // The mode belongs to the thread and outlasts this test, and the probe test at the end expects
    // to find it set.
    imposta_virgola_mobile();
}

TEST_F(Ciclo, StartUpAndShutdownRunInOrder)
{
    p.copioni = {{1}};
    esegui_programma("quvsim", p);
    // The closing calls mirror the start: sound, input, window, network, motion, SDL. The version
    // is read before the window is made because it decides between installer and program. One
    // frame is scripted, and its fine_frame comes before disegna, as with the delayed swap.
    std::vector<std::string> attese = {
        "avvia_sdl", "avvia_moto", "avvia_rete", "leggi_versione", "crea_finestra", "prepara_gl", "avvia_input",
        "avvia_suono", "applica", "principale", "aggiorna", "fine_frame", "disegna", "aggiorna_suono",
        "rilascia_principale", "chiudi_suono", "chiudi_input", "distruggi_finestra", "chiudi_rete", "chiudi_moto",
        "chiudi_sdl"};
    EXPECT_EQ(p.chiamate, attese);
    for (const char* riga : {"QUV3 Engine (unbranded) lanciato - Piattaforma SDL", " Versione: V1.20",
                             " Versione engine QUV3: V1.20", " Versione DYX: V1.96", "Caricamento file config",
                             "  config file non presente - valori di default", "Init GLcontext:", " Creazione schermo:",
                             "Creazione QUV3 gui", "Dist GLcontext", " GLcontext = OFF"})
        EXPECT_TRUE(nel_log(riga)) << riga;
}

TEST_F(Ciclo, DelayedSwapEndsTheFrameBeforeDrawing)
{
    struct caso {
        int ritardo;
        std::vector<std::string> ordine;
    } casi[] = {
        {1, {"aggiorna", "fine_frame", "disegna", "aggiorna_suono"}},
        {0, {"aggiorna", "disegna", "fine_frame", "aggiorna_suono"}},
        {2, {"aggiorna", "disegna", "fine_frame", "aggiorna_suono"}},  // only bit 0 counts
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.ritardo);
        piattaforma_finta q;
        q.copioni = {{1}};
        // The value 2 has bit 0 clear, so it gives the same order as 0; a plain test for non-zero
        // would fail that case.
        opzioni_correnti.delayswaphack = c.ritardo;
        // The previous case ended by quitting and left this set.
        stato_esecuzione = 0;
        esegui_programma("quvsim", q);
        auto it = std::find(q.chiamate.begin(), q.chiamate.end(), "aggiorna");
        ASSERT_NE(it, q.chiamate.end());
        // Four calls from the first update make up one full frame, which is enough to see on which
        // side of the drawing the frame ends.
        EXPECT_EQ(std::vector<std::string>(it, it + 4), c.ordine);
    }
}

TEST_F(Ciclo, RebuildRequestMakesANewWindowAndShowsTheOptionsFirst)
{
    // The first interface draws one frame and asks for a rebuild on its second; the second
    // interface draws two and quits.
    p.copioni = {{0, -1}, {0, 1}};
    EXPECT_EQ(esegui_programma("quvsim", p), esito_normale);
    EXPECT_EQ(p.conta("crea_finestra"), 2);
    EXPECT_EQ(p.conta("distruggi_finestra"), 2);
    EXPECT_EQ(p.conta("principale"), 1);
    // After a rebuild the interface opens on the options, while the very first start opens it
    // plainly.
    EXPECT_EQ(p.conta("principale(opzioni)"), 1);
    EXPECT_EQ(p.conta("avvia_input"), 2);
    EXPECT_EQ(p.conta("chiudi_suono"), 2);
    // The rebuild frame is not drawn: 1 + 2 frames drawn in all.
    EXPECT_EQ(p.conta("disegna"), 3);
    std::vector<std::string> dopo = da("principale");
    // Between the two windows the main interface, sound, input and window are closed in that
    // order. Network, motion and SDL do not appear, so they stay up across a rebuild.
    std::vector<std::string> attese = {"principale", "aggiorna", "fine_frame", "disegna", "aggiorna_suono", "aggiorna",
                                       "rilascia_principale", "chiudi_suono", "chiudi_input", "distruggi_finestra",
                                       "crea_finestra"};
    EXPECT_EQ(std::vector<std::string>(dopo.begin(), dopo.begin() + attese.size()), attese);
}

TEST_F(Ciclo, ExceptionWhileDrawingEndsTheRunInOrder)
{
    p.copioni = {{0, 99, 0}};
    EXPECT_EQ(esegui_programma("quvsim", p), esito_errore_nel_loop);
    EXPECT_TRUE(nel_log("Errore nel loop principale!!!"));
    // The second drawing is recorded and then throws. The sound update comes after the drawing, so
    // it has happened just once.
    EXPECT_EQ(p.conta("disegna"), 2);
    EXPECT_EQ(p.conta("aggiorna_suono"), 1);
    std::vector<std::string> dopo = da("rilascia_principale");
    std::vector<std::string> attese = {"rilascia_principale", "chiudi_suono", "chiudi_input", "distruggi_finestra",
                                       "chiudi_rete", "chiudi_moto", "chiudi_sdl"};
    EXPECT_EQ(dopo, attese);
}

TEST_F(Ciclo, RunningOutOfMemoryEndsTheRunLikeAnyOtherException)
{
    const std::vector<std::string> chiusura = {"chiudi_suono", "chiudi_input", "distruggi_finestra",
                                               "chiudi_rete", "chiudi_moto", "chiudi_sdl"};
    // Two scripted ways of running out of memory during the second frame. Both must end with the
    // same status, log entry and closing calls as the exception in the test above.
    for (int copione : {98, 97}) {
        SCOPED_TRACE(copione);
        cartella_temporanea propria;
        piattaforma_finta q;
        q.finestre = p.finestre;
        q.copioni = {{0, copione, 0}};
        opzioni_correnti = salvate;
        stato_esecuzione = 0;
        EXPECT_EQ(esegui_programma("quvsim", q), esito_errore_nel_loop);
        EXPECT_TRUE(nel_log("Errore nel loop principale!!!"));
        // The last seven calls are the release of the interface and the six closing steps.
        std::vector<std::string> dopo(q.chiamate.end() - 7, q.chiamate.end());
        std::vector<std::string> attese = {"rilascia_principale"};
        attese.insert(attese.end(), chiusura.begin(), chiusura.end());
        EXPECT_EQ(dopo, attese);
    }
    cartella_temporanea propria;
    piattaforma_finta q;
    q.finestre = p.finestre;
    // Here memory runs out while the interface is being built, before there is a loop. The status
    // is therefore the one for a failed interface, and the comparison covers the six closing
    // steps.
    q.principale_senza_memoria = true;
    opzioni_correnti = salvate;
    stato_esecuzione = 0;
    EXPECT_EQ(esegui_programma("quvsim", q), esito_gui_non_creata);
    EXPECT_TRUE(nel_log("Errore in creazione QUV3 gui!!!"));
    std::vector<std::string> dopo(q.chiamate.end() - 6, q.chiamate.end());
    EXPECT_EQ(dopo, chiusura);
}

TEST_F(Ciclo, QuitRaisedDuringAStepEndsTheRunEvenWhenTheStepSaysGoOn)
{
    p.copioni = {{0, 0, 0, 0, 0, 0}};
    // The script says "go on" for all six frames, so only the global can stop the run. Setting it
    // before the step of frame 2 gives two updates and two drawings.
    p.prima_del_passo = [](int frame) {
        if (frame == 2)
            stato_esecuzione = 1;  // the window was closed
    };
    EXPECT_EQ(esegui_programma("quvsim", p), esito_normale);
    EXPECT_EQ(p.conta("aggiorna"), 2);
    EXPECT_EQ(p.conta("disegna"), 2);  // the quitting frame is still drawn
}

TEST_F(Ciclo, QuitRaisedDuringAStepWinsOverARebuild)
{
    p.copioni = {{-1}};
    // The step asks for a rebuild while quitting is already requested. A second crea_finestra
    // would mean the closed window had come back.
    p.prima_del_passo = [](int) { stato_esecuzione = 1; };
    EXPECT_EQ(esegui_programma("quvsim", p), esito_normale);
    EXPECT_EQ(p.conta("crea_finestra"), 1);
}

// Each case breaks one step and lists the calls from that step to the end. Before the window
// exists, just the parts already started are closed: a refused network closes motion and SDL. Once
// it exists the full closing sequence runs, so chiudi_suono is called even when input failed and
// sound was never started. In the "gui" case no rilascia_principale follows, since no interface
// was made.
TEST_F(Ciclo, StartUpFailuresGiveTheirStatus)
{
    struct caso {
        const char* nome;
        std::function<void(piattaforma_finta&)> prepara;
        int esito;
        const char* riga;
        std::vector<std::string> ultime;
    } casi[] = {
        {"sdl", [](piattaforma_finta& q) { q.sdl_ok = false; }, esito_sdl_non_avviato,
         "Impossibile inizializzare SDL:", {"avvia_sdl"}},
        {"moto", [](piattaforma_finta& q) { q.moto_ok = false; }, esito_dispositivo_rifiutato, "Niente Motion!",
         {"avvia_moto", "chiudi_sdl"}},
        {"rete", [](piattaforma_finta& q) { q.rete_ok = false; }, esito_dispositivo_rifiutato, "Niente Rete!",
         {"avvia_rete", "chiudi_moto", "chiudi_sdl"}},
        {"input", [](piattaforma_finta& q) { q.input_ok = false; }, esito_dispositivo_rifiutato, "Niente InputDevice",
         {"avvia_input", "chiudi_suono", "chiudi_input", "distruggi_finestra", "chiudi_rete", "chiudi_moto",
          "chiudi_sdl"}},
        {"suono", [](piattaforma_finta& q) { q.suono_ok = false; }, esito_dispositivo_rifiutato, "Niente Audio",
         {"avvia_suono", "chiudi_suono", "chiudi_input", "distruggi_finestra", "chiudi_rete", "chiudi_moto",
          "chiudi_sdl"}},
        {"gui", [](piattaforma_finta& q) { q.principale_lancia = true; }, esito_gui_non_creata,
         "Errore in creazione QUV3 gui!!!",
         {"principale", "chiudi_suono", "chiudi_input", "distruggi_finestra", "chiudi_rete", "chiudi_moto",
          "chiudi_sdl"}},
        {"schermo", [](piattaforma_finta& q) { q.finestre = {false, false}; }, esito_schermo_fallito,
         " Creazione schermo fallita!", {"crea_finestra", "crea_finestra", "chiudi_rete", "chiudi_moto", "chiudi_sdl"}},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.nome);
        cartella_temporanea propria;
        piattaforma_finta q;
        c.prepara(q);
        // The "schermo" case goes through the minimal mode, which rewrites the options, so every
        // case starts from the saved ones.
        opzioni_correnti = salvate;
        stato_esecuzione = 0;
        EXPECT_EQ(esegui_programma("quvsim", q), c.esito);
        EXPECT_TRUE(nel_log(c.riga));
        ASSERT_GE(q.chiamate.size(), c.ultime.size());
        EXPECT_EQ(std::vector<std::string>(q.chiamate.end() - c.ultime.size(), q.chiamate.end()), c.ultime);
        // A created window must be destroyed exactly once. When the screen fails, both attempts
        // are recorded but neither gives a window, so there are two more creations than
        // destructions.
        EXPECT_EQ(q.conta("crea_finestra"), q.conta("distruggi_finestra") + (c.esito == esito_schermo_fallito ? 2 : 0));
    }
}

TEST_F(Ciclo, FailedScreenRetriesOnceWithTheMinimalModeAndKeepsIt)
{
    opzioni& o = opzioni_correnti;
    o.modo_corrente = 3;
    o.bit_colore = 32;
    o.bit_profondita = 32;
    o.campioni_multisample = 4;
    // Two bits are set to see that the fall-back clears the stereo bit 0x100 and leaves the
    // unrelated bit 0x1 alone.
    o.flag_video |= 0x100 | 0x1;
    p.finestre = {false, true};
    p.copioni = {{1}};
    EXPECT_EQ(esegui_programma("quvsim", p), esito_normale);
    EXPECT_EQ(p.conta("crea_finestra"), 2);
    // The minimal values stay in the options after the run, so they are not just a temporary
    // setting for the second attempt.
    EXPECT_EQ(o.modo_corrente, 0);
    EXPECT_EQ(o.bit_colore, 16);
    EXPECT_EQ(o.bit_profondita, 16);
    EXPECT_EQ(o.campioni_multisample, 0);
    EXPECT_EQ(o.flag_video & 0x100, 0);
    EXPECT_EQ(o.flag_video & 0x1, 0x1);
    EXPECT_TRUE(nel_log(" Schermo richiesto fallito - provo minima risoluzione 16 "));
}

TEST_F(Ciclo, OldVersionRunsTheInstallerInAWindowAndEndsTheRun)
{
    p.versione = "0.9";
    // The installer ends on its second frame, which gives the two drawings and two frame ends
    // counted below.
    p.installer_fine = 2;
    EXPECT_EQ(esegui_programma("quvsim", p), esito_normale);
    EXPECT_EQ(p.conta("installer"), 1);
    EXPECT_EQ(p.conta("principale"), 0);
    EXPECT_EQ(p.conta("applica"), 0);
    EXPECT_EQ(p.conta("disegna_installer"), 2);
    EXPECT_EQ(p.conta("fine_frame"), 2);
    EXPECT_EQ(p.conta("crea_finestra"), 1);
    // The installer forces a window of 800 by 600 through the shared options, whatever was set in
    // them.
    EXPECT_EQ(opzioni_correnti.runinwindowhack, 1);
    EXPECT_EQ(opzioni_correnti.finestra[2], 800);
    EXPECT_EQ(opzioni_correnti.finestra[3], 600);
    EXPECT_TRUE(nel_log("Installer terminato - normale esecuzione QUV3 abortita"));
    EXPECT_TRUE(nel_log("Creazione gui Installer"));
}

// "1.0" needs the installer but "1.00" does not, although they are equal as numbers. The results
// follow text order, where "1.0" comes before "1.00" because it is its beginning. Empty and null
// versions count as not installed.
TEST(VersioneInstallata, BelowOnePointZeroZeroRunsTheInstaller)
{
    struct caso {
        const char* versione;
        bool installer;
    } casi[] = {{"0.9", true}, {"1.0", true}, {"0.0", true}, {"", true}, {nullptr, true},
                {"1.00", false}, {"1.20", false}, {"2", false}};
    for (const caso& c : casi) {
        SCOPED_TRACE(c.versione ? c.versione : "(null)");
        EXPECT_EQ(versione_richiede_installer(c.versione), c.installer);
    }
}

namespace {
// A mode source filled in by the test. modo reads the list without checking the index, so callers
// must stay below numero_modi.
class modi_finti : public sorgente_modi {
public:
    bool desktop = true;
    std::vector<std::pair<int, int>> modi;
    // Modes from this index on are refused. The default lies beyond the longest list used here, so
    // nothing fails until a test lowers it.
    int falliti_da = 1000;
    bool modo_desktop(int& l, int& a) override
    {
        // The size is written even when the answer is false, so the code under test has to go by
        // the result and not by the values.
        l = 1920;
        a = 1080;
        return desktop;
    }
    int numero_modi() override { return static_cast<int>(modi.size()); }
    bool modo(int i, int& l, int& a) override
    {
        if (i >= falliti_da)
            return false;
        l = modi[i].first;
        a = modi[i].second;
        return true;
    }
};
}  // namespace

TEST(ListaModi, DesktopFirstThenDistinctModesUpToThirtyTwo)
{
    opzioni o = opzioni_correnti;
    modi_finti m;
    // The desktop size takes the first place, its repetition is skipped and 1280x720 is kept once.
    // With 800x600 that makes three entries.
    m.modi = {{1920, 1080}, {1280, 720}, {1280, 720}, {800, 600}};
    costruisci_lista_modi(m, o);
    ASSERT_EQ(o.numero_modi, 3);
    EXPECT_EQ(o.larghezze_modo[0], 1920);
    EXPECT_EQ(o.altezze_modo[1], 720);
    EXPECT_EQ(o.larghezze_modo[2], 800);

    m.modi.clear();
    // Forty distinct modes exceed the limit of 32. The desktop fills place 0, so place 31 holds
    // the mode with i = 30, whose width is 640 + 240 = 880.
    for (int i = 0; i < 40; ++i)
        m.modi.push_back({640 + i * 8, 480});
    costruisci_lista_modi(m, o);
    EXPECT_EQ(o.numero_modi, 32);
    EXPECT_EQ(o.larghezze_modo[31], 640 + 30 * 8);

    // Indexes 0 and 1 still answer, so the list is the desktop plus two modes. The count drops
    // from 32 to 3, which shows that it is built anew at each call.
    m.falliti_da = 2;  // SDL stops giving modes
    costruisci_lista_modi(m, o);
    EXPECT_EQ(o.numero_modi, 3);
}

TEST(ListaModi, WithoutADesktopModeTheProgramRunsIn800x600)
{
    opzioni o = opzioni_correnti;
    o.runinwindowhack = 0;
    modi_finti m;
    // With no desktop mode and no other modes the list still gets one entry, 800x600, and the
    // options are switched to a window of that size.
    m.desktop = false;
    costruisci_lista_modi(m, o);
    EXPECT_EQ(o.numero_modi, 1);
    EXPECT_EQ(o.larghezze_modo[0], 800);
    EXPECT_EQ(o.altezze_modo[0], 600);
    EXPECT_EQ(o.runinwindowhack, 1);
    EXPECT_EQ(o.finestra[2], 800);
    EXPECT_EQ(o.finestra[3], 600);
}

TEST(ListaModi, CurrentModeIsClampedIntoTheList)
{
    opzioni o = opzioni_correnti;
    o.numero_modi = 5;
    // With five modes the valid indexes are 0 to 4: 9 becomes 4, -3 becomes 0 and 2 is left as it
    // is.
    for (auto [richiesto, atteso] : {std::pair{9, 4}, {-3, 0}, {2, 2}}) {
        o.modo_corrente = richiesto;
        limita_modo_corrente(o);
        EXPECT_EQ(o.modo_corrente, atteso);
    }
}

// The folder is what stands before the last separator, and a backslash counts as one too. For a
// program in the root the "/" itself is kept, as an empty folder would be useless. Without a
// separator, or when the result does not fit the buffer, the answer is false.
TEST(CartellaProgramma, FolderPartOfTheProgramPath)
{
    char c[64];
    EXPECT_TRUE(cartella_programma("/opt/quv/run/quvsim", c, sizeof c));
    EXPECT_STREQ(c, "/opt/quv/run");
    EXPECT_TRUE(cartella_programma("run\\quvsim.exe", c, sizeof c));
    EXPECT_STREQ(c, "run");
    EXPECT_TRUE(cartella_programma("./quvsim", c, sizeof c));
    EXPECT_STREQ(c, ".");
    EXPECT_TRUE(cartella_programma("/quvsim", c, sizeof c));
    EXPECT_STREQ(c, "/");
    EXPECT_FALSE(cartella_programma("quvsim", c, sizeof c));  // through PATH: stay where we are
    EXPECT_FALSE(cartella_programma("", c, sizeof c));
    EXPECT_FALSE(cartella_programma("/a/very/long/folder/quvsim", c, 8));  // does not fit
}

TEST(SondaSubnormali, SilentWithFlushToZeroAndSevenWarningsWithout)
{
    cartella_temporanea cartella;
    EXPECT_EQ(sonda_subnormali(), 0);  // the test main set the mode, as the entry does
#if defined(__x86_64__) || defined(__i386__)
    unsigned int modo = _mm_getcsr();
    // The mode is switched off just around the probe and restored before the checks, so a failed
    // check cannot leave later tests without it.
    _mm_setcsr(modo & ~0x8040u);
    int avvisi = sonda_subnormali();
    _mm_setcsr(modo);
    EXPECT_EQ(avvisi, 7);
    // The first probe wrote nothing, so the seven lines are one for each warning of the second.
    EXPECT_EQ(cartella_temporanea::righe_log().size(), 7u);
#endif
}
