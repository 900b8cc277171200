// The real program in a run folder of its own (the built content linked into it), started by absolute path
// from another folder: the clean end on SIGTERM, the failure statuses, the fall-back to the minimal mode and
// the installer.
#include "GLcontext.h"
#include "Programma.h"
#include "QUV3base.h"
#include "foundation/cartella_temporanea.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the real executable as a child process and judges it from outside, by its exit status, its
// log file and its captured output. A test usually writes the config files, starts the child with
// avvia, waits with attendi_log for a line that proves start-up got far enough, sends SIGTERM and
// collects the status with attendi_fine. Runs that must fail skip the signal and just wait for the
// end. The pid member ties these calls together, so avvia has to come first. The two DriverVideo
// tests start no process and call the selection functions directly.
constexpr const char* versione_installata =
    "CNFG\nCONFIG: VERSIONE_INSTALLATA\nVERSIONE: 1.0\nINSTALLATA: 1.20\nNOTE: base\n";

// Variables for the child: a value, or null to remove the variable.
using ambiente = std::vector<std::pair<std::string, const char*>>;

// The framework builds a new object for each test, so folder, log and child are not shared between
// tests. Within one test the same folders serve every start.
class Programma : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    fs::path run;
    fs::path altrove;
    // Positive while there is a child still to be collected. Whoever reaps it puts -1 back, so
    // that TearDown does not signal a process number the system may have given to something else.
    pid_t pid = -1;

    void SetUp() override
    {
        // The build's run folder comes from the environment. When it is unset the assertion ends
        // SetUp, the test body is skipped and TearDown finds pid still at -1.
        const char* origine = std::getenv("QUV_RUN_DIR");
        ASSERT_NE(origine, nullptr);
        fs::path programma = fs::path(origine) / "quvsim";
        ASSERT_TRUE(fs::exists(programma)) << programma;
        run = cartella.percorso() / "run";
        altrove = cartella.percorso() / "altrove";
        fs::create_directories(run / "log");
        fs::create_directories(run / "config");
        fs::create_directories(altrove);
        // A copy, not a link: the program works in its executable's real folder.
        fs::copy_file(programma, run / "quvsim");
        // Content is linked rather than copied, and a folder the build did not produce is passed
        // over without failing the test.
        for (const char* contenuto :
             {"gui", "musica", "font", "materiali", "oggetti", "postprocessing", "suoni", "veicoli", "circuiti"})
            if (fs::exists(fs::path(origine) / contenuto))
                fs::create_directory_symlink(fs::path(origine) / contenuto, run / contenuto);
    }
    void TearDown() override
    {
        // A failed assertion can leave a test while its child is still running. The wait after the
        // kill blocks until the child is gone, so it no longer uses the temporary folder when that
        // member is destroyed.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Needed before any start that should reach the normal program: with no version file the
    // installer runs instead.
    void scrivi_versione() { cartella_temporanea::scrivi((run / "config/versione.config").string(), versione_installata); }
    // An options file: the defaults changed by modifica.
    template <class F>
    void scrivi_opzioni(F modifica)
    {
        // Works on a copy, so the options of the test process stay as they were. The file is
        // produced by the program's own writer, which spares the tests from repeating its format.
        opzioni o = opzioni_correnti;
        o.imposta_predefiniti();
        modifica(o);
        std::FILE* f = std::fopen((run / "config/opzioni.config").c_str(), "w");
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(o.scrivi_opzioni(f));
        std::fclose(f);
    }

    // Starts the program by its absolute path (or by percorso, searched on PATH when it has no '/'), working
    // in another folder, output into uscita.txt.
    void avvia(const ambiente& variabili = {}, std::string percorso = {})
    {
        std::string uscita = (cartella.percorso() / "uscita.txt").string();
        if (percorso.empty())
            percorso = (run / "quvsim").string();
        // Both processes continue from here: the parent returns with the child's number in pid,
        // the child sees 0 and goes on to the exec. The child leaves with _exit on failure, so it
        // does not flush the parent's buffered output a second time or run the test program's exit
        // handlers.
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(altrove.c_str()) != 0)
                _exit(100);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            // The GL driver is unloaded at exit, so its own leaks cannot be told apart from ours here.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            // Applied after the two defaults above, so a test can override them. For example
            // {"ASAN_OPTIONS", nullptr} removes the value that was set a moment before.
            for (const auto& [nome, valore] : variabili) {
                if (valore)
                    setenv(nome.c_str(), valore, 1);
                else
                    unsetenv(nome.c_str());
            }
            // The first open empties the file, dropping what an earlier start in the same test
            // wrote. The second uses append mode, because another "w" would truncate the file
            // again.
            if (!freopen(uscita.c_str(), "w", stdout) || !freopen(uscita.c_str(), "a", stderr))
                _exit(101);
            // A name without '/' is looked up in the PATH of the child, which the loop above may
            // just have changed. The same text is passed as argv[0], so the program sees how it
            // was called.
            execlp(percorso.c_str(), percorso.c_str(), static_cast<char*>(nullptr));
            // Reached only when the exec fails. The statuses 100, 101 and 102 tell a failed folder
            // change, redirection and exec apart in the test's report.
            _exit(102);
        }
    }
    // The exit status, or -1 when the program did not end in time (it is then killed).
    int attendi_fine(int secondi = 30)
    {
        // The steady clock keeps the limit right even if the system time is changed during the
        // wait.
        auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(secondi);
        while (std::chrono::steady_clock::now() < limite) {
            int stato = 0;
            if (waitpid(pid, &stato, WNOHANG) == pid) {
                pid = -1;
                // A death by signal is moved out of the range of exit statuses, which end at 255:
                // signal 11 is reported as 1011 and cannot be taken for a status of the program.
                return WIFEXITED(stato) ? WEXITSTATUS(stato) : 1000 + WTERMSIG(stato);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // pid keeps its value here, which is what lets TearDown kill the child that overran its
        // time.
        return -1;
    }
    // Waits until the log holds the text; false when it does not within the time.
    bool attendi_log(const std::string& testo, int secondi = 30)
    {
        auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(secondi);
        while (std::chrono::steady_clock::now() < limite) {
            if (log().find(testo) != std::string::npos)
                return true;
            int stato = 0;
            if (waitpid(pid, &stato, WNOHANG) == pid) {
                pid = -1;
                // The child may write the text and end between the read above and waitpid, so the
                // log is read once more before giving the answer. Ending early also stops the wait
                // at once instead of using up the full time.
                return log().find(testo) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::string log() const { return cartella_temporanea::leggi((run / "log/log.txt").string()); }
    std::string uscita() const { return cartella_temporanea::leggi((cartella.percorso() / "uscita.txt").string()); }
    static bool contiene(const std::string& testo, const std::string& parte) { return testo.find(parte) != std::string::npos; }
};

// A log entry with its message and value, in the program's line format.
std::string voce(const std::string& messaggio, const std::string& valore = "[0-9-]+")
{
    // Both arguments go into the pattern as regular expressions, so special characters in a
    // message must be escaped by the caller, as in "\\(unbranded\\)". The default value accepts
    // any whole number, negative ones included.
    return messaggio + " " + valore + " {10}- Time:[0-9]+ {8}- File:[^ ]+ - Linea [0-9]+ - Rete 0\n";
}

// Whether the log holds the fall-back to the minimal mode and, after it, the entry of messaggio.
bool ricaduta_poi(const std::string& log, const std::string& messaggio)
{
    // The value 16 is fixed because the fall-back entry carries the minimal depth. "(.|\n)*" is
    // used since '.' does not match a line end. An entry of messaggio written before the fall-back
    // does not count, which separates the second attempt from the first.
    return std::regex_search(log, std::regex(voce(" Schermo richiesto fallito - provo minima risoluzione", "16") +
                                             "(.|\n)*" + voce(messaggio)));
}

}  // namespace

TEST_F(Programma, RunsItsWindowAndEndsCleanlyOnSigterm)
{
    scrivi_versione();
    avvia();
    ASSERT_TRUE(attendi_log(" GLcontext = OK")) << log() << uscita();
    // Sound starts after the window and the input device, so by this line the devices are up and
    // the signal tests a shutdown from the running state.
    ASSERT_TRUE(attendi_log(" SoundDevice = OK")) << log();
    kill(pid, SIGTERM);
    EXPECT_EQ(attendi_fine(), esito_normale) << uscita();

    std::string l = log();
    EXPECT_FALSE(fs::exists(altrove / "log"));  // it worked in its own folder
    for (const char* riga : {"\n\nQUV3 Engine (unbranded) lanciato - Piattaforma SDL\n", " Versione: V1.20",
                             " Creazione schermo:", " Init OpenGL", "Init InputDevice:", " InputDevice = OK",
                             " NetDevice = OK", "Init SoundDevice", "Creazione QUV3 gui", "Dist GLcontext",
                             " InputDevice = OFF", " GLcontext = OFF"})
        EXPECT_TRUE(contiene(l, riga)) << riga;
    std::smatch versione;
    ASSERT_TRUE(std::regex_search(l, versione, std::regex("  Versione OpenGL: ([0-9]+) ")));
    EXPECT_GE(std::stoi(versione[1]), 2);
    // The final "$" requires the stop entry to be the last thing in the log, with value 0.
    EXPECT_TRUE(std::regex_search(l, std::regex(voce("\nQUV3 Engine \\(unbranded\\) fermato!\n", "0") + "$"))) << l;
}

TEST_F(Programma, WithoutADisplaySdlCannotStart)
{
    scrivi_versione();
    // Naming a driver that does not exist makes the start of SDL itself fail, whatever displays
    // the machine has. The reason must reach both standard error and the log.
    avvia({{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", "nonexistent"}});
    EXPECT_EQ(attendi_fine(), esito_sdl_non_avviato);
    EXPECT_TRUE(contiene(uscita(), "SDL cannot start")) << uscita();
    EXPECT_TRUE(contiene(log(), "Impossibile inizializzare SDL:")) << log();
}

TEST_F(Programma, WithoutOpenGlBothWindowAttemptsFail)
{
    scrivi_versione();
    // The dummy driver is accepted because it is named explicitly, but it gives no OpenGL window.
    // The requested mode and the minimal one therefore both fail.
    avvia({{"SDL_VIDEODRIVER", "dummy"}});
    EXPECT_EQ(attendi_fine(), esito_schermo_fallito);
    std::string l = log();
    EXPECT_TRUE(ricaduta_poi(l, " Creazione schermo fallita!")) << l;
    // The network starts before the window, so it has to be released on this path too, while the
    // entry of a normal stop must be missing.
    EXPECT_TRUE(contiene(l, "Dist NetDevice"));
    EXPECT_FALSE(contiene(l, "fermato!"));
    EXPECT_TRUE(contiene(uscita(), "no window")) << uscita();
}

TEST_F(Programma, StereoTheDriverCannotGiveFallsBackToTheMinimalMode)
{
    scrivi_versione();
    scrivi_opzioni([](opzioni& o) {
        o.flag_video |= 0x100;  // quad-buffer stereo
        // For a request of 24 there is a single depth to try, so the depth fall-back plays no part
        // and the refusal comes from the stereo bit.
        o.bit_profondita = 24;
    });
    avvia();
    ASSERT_TRUE(attendi_log(" GLcontext = OK")) << log() << uscita();
    kill(pid, SIGTERM);
    EXPECT_EQ(attendi_fine(), esito_normale);
    std::string l = log();
    // OpenGL initialised after the fall-back entry proves that the second attempt succeeded, not
    // the first.
    EXPECT_TRUE(ricaduta_poi(l, " Init OpenGL")) << l;
    EXPECT_FALSE(contiene(l, "Creazione schermo fallita"));
}

TEST_F(Programma, WithoutAnInstalledVersionTheInstallerRunsAndEndsTheRun)
{
    // No version file has been written, and that alone selects the installer. The signal ends it
    // with the normal status, and the program's own interface must not be created afterwards.
    avvia();
    ASSERT_TRUE(attendi_log("Creazione gui Installer")) << log() << uscita();
    kill(pid, SIGTERM);
    EXPECT_EQ(attendi_fine(), esito_normale);
    std::string l = log();
    EXPECT_TRUE(contiene(l, "Exception! Installer terminato - normale esecuzione QUV3 abortita"));
    EXPECT_FALSE(contiene(l, "Creazione QUV3 gui"));
}

TEST_F(Programma, WithoutItsMenuFolderTheInterfaceCannotBeBuilt)
{
    scrivi_versione();
    // This removes the link in the run folder; the built content it points to stays in place for
    // the other tests.
    fs::remove(run / "gui");
    avvia();
    EXPECT_EQ(attendi_fine(), esito_gui_non_creata) << uscita();
    std::string l = log();
    EXPECT_TRUE(contiene(l, "Exception! Niente GUI")) << l;
    EXPECT_TRUE(contiene(l, "Errore in creazione QUV3 gui!!!"));
    EXPECT_TRUE(contiene(uscita(), "the user interface cannot be built")) << uscita();
}

TEST_F(Programma, WithNoDisplayAtAllItEndsAtOnceWithStatusTwo)
{
    // No X or Wayland display and no driver named: SDL would fall back to its off-screen driver.
    scrivi_versione();
    const auto inizio = std::chrono::steady_clock::now();
    avvia({{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}});
    // The five seconds only bound the wait when something hangs. The real demand is the next
    // check, an end within one second.
    EXPECT_EQ(attendi_fine(5), esito_sdl_non_avviato) << uscita();
    EXPECT_LT(std::chrono::steady_clock::now() - inizio, std::chrono::seconds(1));
    EXPECT_TRUE(contiene(uscita(), "quvsim: SDL cannot start: no display")) << uscita();
    EXPECT_TRUE(contiene(log(), "Impossibile inizializzare SDL:")) << log();
}

// An empty request counts as none: "dummy" with "" is refused, while "dummy" asked for by name is
// accepted. A missing driver name is refused.
TEST(DriverVideo, OnlyADriverThatShowsSomethingIsTakenUnlessOneIsNamed)
{
    struct caso {
        const char* driver;
        const char* richiesto;
        bool accettato;
    } casi[] = {
        {"x11", nullptr, true},        {"wayland", "", true},        {"offscreen", nullptr, false},
        {"dummy", "", false},          {"evdev", nullptr, false},    {"offscreen", "offscreen", true},
        {"dummy", "dummy", true},      {nullptr, nullptr, false},
    };
    for (const caso& k : casi)
        EXPECT_EQ(driver_video_accettato(k.driver, k.richiesto), k.accettato)
            << (k.driver ? k.driver : "(none)") << " / " << (k.richiesto ? k.richiesto : "(unset)");
}

// A request above 24 is followed by 24, so 32 gives {32, 24}. Requests of 24 and 16 stand alone,
// with no higher or repeated depth added.
TEST(DriverVideo, DepthsTriedAreTheRequestThen24)
{
    struct caso {
        int32_t richiesta;
        std::vector<int32_t> attese;
    } casi[] = {{32, {32, 24}}, {24, {24}}, {16, {16}}, {30, {30, 24}}};
    for (const caso& k : casi) {
        int32_t profondita[2] = {};
        // The return value says how many of the two slots were filled, and just those are
        // compared.
        const int n = profondita_da_provare(k.richiesta, profondita);
        EXPECT_EQ(std::vector<int32_t>(profondita, profondita + n), k.attese) << k.richiesta;
    }
}

// Start cases on the real binary under the virtual display: each reaches a running window.
TEST_F(Programma, StartCasesReachARunningWindowBesideTheExecutable)
{
    struct caso {
        const char* nome;
        std::function<void()> prepara;
        // A function rather than a string, so the path is worked out after prepara has made the
        // link it names.
        std::function<std::string()> programma;  // the path to start, empty: the absolute one
        std::vector<std::string> nel_log;
        std::vector<std::string> non_nel_log;
    };
    const caso casi[] = {
        {"depth 32 asked (the default)", [&] { scrivi_opzioni([](opzioni& o) { o.bit_profondita = 32; }); },
         [] { return std::string(); },
         {"  Profondita' rifiutata (", "): 32 ", "  Profondita' ottenuta: 24 "},
         {"Schermo richiesto fallito"}},
        {"huge window",
         [&] {
             scrivi_opzioni([](opzioni& o) {
                 o.runinwindowhack = 1;
                 // Elements 2 and 3 are the window's width and height. The size is far beyond what
                 // can be created, so the run must go on through the minimal mode.
                 o.finestra[2] = o.finestra[3] = 99999999;
             });
         },
         [] { return std::string(); },
         {" Schermo richiesto fallito - provo minima risoluzione", " Init OpenGL"},
         {"Creazione schermo fallita"}},
        {"started through PATH", [] {}, [] { return std::string("quvsim"); }, {"Creazione QUV3 gui"}, {}},
        {"started through a link",
         [&] {
             // The link lies in the folder the child works in. The log must still appear beside
             // the real executable and not beside the link.
             fs::create_directories(altrove / "collegamento");
             fs::create_symlink(run / "quvsim", altrove / "collegamento" / "quvsim");
         },
         [&] { return (altrove / "collegamento" / "quvsim").string(); }, {"Creazione QUV3 gui"}, {}},
        {"no log folder", [&] { fs::remove_all(run / "log"); }, [] { return std::string(); }, {" Init OpenGL"}, {}},
        {"options file a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", run / "config/opzioni.config"); },
         [] { return std::string(); },
         {"config/opzioni.config: non e' un file regolare", "  config file non letto - valori di default"},
         {}},
    };
    // One fixture serves all the cases, so log and config are rebuilt first; otherwise a line or
    // options file from the previous case could satisfy the checks. prepara comes after that,
    // since some cases remove or replace what was just made.
    for (const caso& k : casi) {
        SCOPED_TRACE(k.nome);
        fs::remove_all(run / "log");
        fs::create_directories(run / "log");
        fs::remove_all(run / "config");
        fs::create_directories(run / "config");
        scrivi_versione();
        k.prepara();
        std::string programma = k.programma();
        if (programma == "quvsim") {
            const char* path = std::getenv("PATH");
            // The run folder goes first, so this copy is found before any other program of that
            // name. The string must outlive the call to avvia, which receives a bare pointer to
            // its text.
            const std::string con_run = run.string() + ":" + (path ? path : "");
            avvia({{"PATH", con_run.c_str()}}, programma);
        } else {
            avvia({}, programma);
        }
        ASSERT_TRUE(attendi_log(" SoundDevice = OK")) << log() << uscita();
        kill(pid, SIGTERM);
        EXPECT_EQ(attendi_fine(), esito_normale) << uscita();
        const std::string l = log();
        for (const std::string& r : k.nel_log)
            EXPECT_TRUE(contiene(l, r)) << r << "\n" << l;
        for (const std::string& r : k.non_nel_log)
            EXPECT_FALSE(contiene(l, r)) << r << "\n" << l;
        EXPECT_FALSE(fs::exists(altrove / "log"));  // nothing written in the working folder
        EXPECT_FALSE(fs::exists(altrove / "collegamento" / "log"));
        // Removed after the checks, so a link made by one case is gone for the next. The folder is
        // made again because the child changes into it at its start.
        fs::remove_all(altrove);
        fs::create_directories(altrove);
    }
}

TEST_F(Programma, ALogThatCannotBeWrittenIsSaidOnceOnStandardError)
{
    scrivi_versione();
    // Opening a folder for writing fails with "Is a directory", the text expected in the warning
    // below.
    fs::create_directory(run / "log/log.txt");  // a folder where the file should be
    avvia({{"SDL_VIDEODRIVER", "dummy"}});
    EXPECT_EQ(attendi_fine(), esito_schermo_fallito);
    const std::string u = uscita();
    const std::string avviso = "quvsim: cannot write log/log.txt (Is a directory); no log is kept\n";
    const size_t primo = u.find(avviso);
    ASSERT_NE(primo, std::string::npos) << u;
    // The second search starts one character past the first match, so it finds any repetition. The
    // run logs several entries before it fails, and the warning must still appear once.
    EXPECT_EQ(u.find(avviso, primo + 1), std::string::npos) << u;
}

TEST_F(Programma, APlainRunWithoutSanitizerOptionsEndsWithStatusZero)
{
    // In a sanitizer build the leak checker runs at exit with the program's own list of the system
    // libraries' leaks: no options are needed for a clean end.
    scrivi_versione();
    // avvia sets ASAN_OPTIONS for its other runs, so it has to be removed here for the program to
    // run on its own settings.
    avvia({{"ASAN_OPTIONS", nullptr}, {"LSAN_OPTIONS", nullptr}, {"UBSAN_OPTIONS", nullptr}});
    ASSERT_TRUE(attendi_log(" SoundDevice = OK")) << log() << uscita();
    kill(pid, SIGTERM);
    EXPECT_EQ(attendi_fine(), esito_normale) << uscita();
    EXPECT_FALSE(contiene(uscita(), "LeakSanitizer")) << uscita();
}
