// Options files that are not plain files of a sane size, and saves into a hostile config/ folder: the
// reading ends at once in the defaults with the real reason logged; a save never writes outside config/
// and keeps the old file when it fails.
#include "cartella_temporanea.h"

#include "KQ_File.h"
#include "QUV3base.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The record is value-initialised before the defaults go in, because uguali compares raw bytes and
// an indeterminate field would make two equal records differ.
opzioni predefinite()
{
    opzioni o{};
    o.imposta_predefiniti();
    return o;
}

// Compares the whole record, so a refused load that touched even one field is noticed.
bool uguali(const opzioni& a, const opzioni& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// User and group id the child takes when the tests run as root.
constexpr uid_t nessuno = 65534;

// Runs prova in a child process as an ordinary user (root passes every permission check), the folder
// opened to it; true when prova returned true there. prepara runs in the child before the user changes.
bool nel_figlio_senza_privilegi(const std::function<bool()>& prova, const std::function<void()>& prepara = [] {})
{
    fs::permissions(fs::current_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
    // The child writes its log line as another user, and the parent reads it afterwards.
    fs::permissions("log", fs::perms::all);
    // The child shares the folder on disk but not memory, so its verdict comes back only through
    // the exit status; a failed EXPECT inside it would not reach the parent's results.
    const pid_t pid = fork();
    if (pid == 0) {
        prepara();
        // The group goes first: once the user id is no longer root, the process may not change its
        // group. A failure here exits with 2, which the parent counts as a failed test.
        if (geteuid() == 0 && (setgid(nessuno) != 0 || setuid(nessuno) != 0))
            _exit(2);
        // _exit runs no destructors and flushes no stdio buffers copied by the fork, so the child
        // does not clean up what still belongs to the parent.
        _exit(prova() ? 0 : 1);
    }
    int stato = 0;
    waitpid(pid, &stato, 0);
    // A child killed by a signal has no exit status and counts as false.
    return WIFEXITED(stato) && WEXITSTATUS(stato) == 0;
}

bool log_contiene(const std::string& testo)
{
    return cartella_temporanea::leggi("log/log.txt").find(testo) != std::string::npos;
}

}  // namespace

TEST(FileSpeciali, AnOptionsFileThatIsNotAPlainFileOfBoundedSizeGivesTheDefaultsAtOnceWithItsReason)
{
    // One bad entry in place of the options file, with the code and the log words it must give.
    // senza_privilegi marks a case that root would pass, which therefore runs in the child.
    struct caso {
        const char* nome;
        std::function<void()> prepara;
        esito_apertura::codice atteso;
        const char* motivo;
        bool senza_privilegi;
    };
    const char* const percorso = "config/opzioni.config";
    const caso casi[] = {
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", percorso); }, esito_apertura::non_regolare,
         "non e' un file regolare", false},
        {"FIFO", [&] { ASSERT_EQ(mkfifo(percorso, 0644), 0); }, esito_apertura::non_regolare,
         "non e' un file regolare", false},
        {"folder", [&] { fs::create_directory(percorso); }, esito_apertura::non_regolare, "non e' un file regolare",
         false},
        // 2 GB, sparse: refused on its size, never read.
        {"over-size", [&] {
             const int fd = open(percorso, O_WRONLY | O_CREAT, 0644);
             ASSERT_GE(fd, 0);
             // Extends the file without writing data. The LL matters: 2 * 1024 * 1024 * 1024 is
             // 2147483648, one more than a 32-bit int holds.
             EXPECT_EQ(ftruncate(fd, 2LL * 1024 * 1024 * 1024), 0);
             close(fd);
         },
         esito_apertura::troppo_grande, "troppo grande", false},
        {"one byte over the limit", [&] { cartella_temporanea::scrivi(percorso, std::string(massimo_file_config + 1, ' ')); },
         esito_apertura::troppo_grande, "troppo grande", false},
        {"unreadable", [&] {
             // The content has the right magic, so only the permissions can make this load fail.
             cartella_temporanea::scrivi(percorso, "CNFG\n");
             fs::permissions(percorso, fs::perms::owner_write);
         },
         esito_apertura::negata, "permesso negato", true},
    };
    for (const caso& k : casi) {
        SCOPED_TRACE(k.nome);
        cartella_temporanea c;
        // Runs before any change of user, while the test still has the right to create the entry.
        k.prepara();
        // Gives one bool instead of using EXPECT, since it may run in the forked child.
        auto prova = [&] {
            const auto inizio = std::chrono::steady_clock::now();
            opzioni o = predefinite();
            esito_apertura e;
            const bool letto = o.carica(&e);
            const auto durata = std::chrono::steady_clock::now() - inizio;
            // The time limit counts because a plain open of a FIFO with no writer blocks and
            // /dev/zero has no end. The record must still equal the defaults byte for byte, and
            // the log line holds path, reason and the number 0.
            return !letto && e.valore == k.atteso && uguali(o, predefinite()) &&
                   durata < std::chrono::seconds(1) &&
                   log_contiene(std::string("config/opzioni.config: ") + k.motivo + " 0 ");
        };
        if (k.senza_privilegi)
            EXPECT_TRUE(nel_figlio_senza_privilegi(prova)) << cartella_temporanea::leggi("log/log.txt");
        else
            EXPECT_TRUE(prova()) << cartella_temporanea::leggi("log/log.txt");
    }
}

TEST(FileSpeciali, AMissingOptionsFileIsToldApartAndNotLogged)
{
    cartella_temporanea c;
    opzioni o = predefinite();
    esito_apertura e;
    EXPECT_FALSE(o.carica(&e));
    EXPECT_EQ(e.valore, esito_apertura::mancante);
    EXPECT_FALSE(log_contiene("opzioni.config"));
    // A link to a plain file is read as that file.
    cartella_temporanea::scrivi("altro.config", "CNFG\n");
    // A relative link is resolved from the folder that holds it, so this leads from config/ up to
    // altro.config.
    fs::create_symlink("../altro.config", "config/opzioni.config");
    // The magic alone is enough for a successful load. e still holds mancante from the first call
    // and must be overwritten.
    EXPECT_TRUE(o.carica(&e));
    EXPECT_EQ(e.valore, esito_apertura::riuscita);
}

TEST(FileSpeciali, TheSeriesAndEventFileAsALinkToDevZeroIsRefused)
{
    cartella_temporanea c;
    fs::create_symlink("/dev/zero", "config/serie_evento.config");
    opzioni o = predefinite();
    const auto inizio = std::chrono::steady_clock::now();
    EXPECT_FALSE(o.carica_serie_evento());
    EXPECT_LT(std::chrono::steady_clock::now() - inizio, std::chrono::seconds(1));
    // The series set by the defaults survives the refused load.
    EXPECT_STREQ(o.serie_corrente, "86_tribute");
    EXPECT_TRUE(log_contiene("config/serie_evento.config: non e' un file regolare 0 "));
}

TEST(FileSpeciali, ABoundedReadEndsAtTheEndOfTheDataItTook)
{
    cartella_temporanea c;
    cartella_temporanea::scrivi("dati.txt", "uno due");
    // "uno due" is exactly 7 bytes: a file as long as the limit is accepted.
    file* f = apri_file_limitato("dati.txt", 7);
    ASSERT_NE(f, nullptr);
    cartella_temporanea::scrivi("dati.txt", "uno due tre quattro");  // the file grows: the stream does not
    char testo[16] = {};
    // Asks for 16 bytes and gets the 7 taken at opening; the zeroed buffer supplies the
    // terminator.
    EXPECT_EQ(std::fread(testo, 1, sizeof testo, f->flusso), 7u);
    EXPECT_STREQ(testo, "uno due");
    rilascia(f);
    esito_apertura e;
    // The file now has 19 bytes, so a new opening is refused where the earlier one succeeded.
    EXPECT_EQ(apri_file_limitato("dati.txt", 7, &e), nullptr);
    EXPECT_EQ(e.valore, esito_apertura::troppo_grande);
    cartella_temporanea::scrivi("vuoto.txt", "");
    f = apri_file_limitato("vuoto.txt", 7);
    // An empty file is a valid stream at its end, not a failure.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f->flusso), EOF);
    rilascia(f);
    // This variant reports the refusal by a throw and a log line instead of a null pointer.
    EXPECT_THROW(apri_file_limitato_o_lancia("/dev/zero", 7), const char*);
    EXPECT_EQ(cartella_temporanea::ultima_riga_log().rfind("Exception! /dev/zero: non e' un file regolare 0 ", 0), 0u);
}

TEST(FileSpeciali, ASaveNeverWritesOutsideConfigAndAFailedOneKeepsTheOldFile)
{
    struct caso {
        const char* nome;
        std::function<void()> prepara;   // in the test's process
        std::function<void()> nel_figlio;  // in the child, before it drops its privileges
        bool senza_privilegi;
        const char* motivo;  // in the log line of the failed save
    };
    // A save writes under this name first, so the cases spoil either this entry or the writing
    // itself.
    const char* const temporaneo = "config/opzioni.config.tmp";
    const caso casi[] = {
        {"temporary file planted as a link outside config/", [&] { fs::create_symlink("../fuori.txt", temporaneo); },
         [] {}, false, "il file temporaneo esiste e non e' un file regolare"},
        {"temporary file planted as a dangling link", [&] { fs::create_symlink("../nuovo_fuori.txt", temporaneo); },
         [] {}, false, "il file temporaneo esiste e non e' un file regolare"},
        {"full device", [] {},
         [] {
             // With the signal ignored, a write past the size limit returns an error, whose text
             // is "File too large", instead of killing the process.
             signal(SIGXFSZ, SIG_IGN);
             // 512 bytes is less than a saved options file. The limit holds for the log too, so
             // the child's log must stay below it.
             rlimit r{512, 512};
             setrlimit(RLIMIT_FSIZE, &r);
         },
         false, "File too large"},
        {"read-only folder", [] {}, [] {}, true, "Permission denied"},
    };
    for (const caso& k : casi) {
        SCOPED_TRACE(k.nome);
        cartella_temporanea c;
        // Target of the first planted link: a save that followed it would overwrite this text.
        cartella_temporanea::scrivi("fuori.txt", "da non toccare");
        cartella_temporanea::scrivi("config/opzioni.config", "vecchio");
        k.prepara();
        // True when the save reports failure, which is what these cases want.
        auto prova = [] {
            opzioni o = predefinite();
            return !o.salva();
        };
        if (k.senza_privilegi) {
            EXPECT_TRUE(nel_figlio_senza_privilegi(prova, k.nel_figlio));
        } else {
            // The other cases fork as well, so that the size limit and the ignored signal end with
            // the child.
            const pid_t pid = fork();
            if (pid == 0) {
                k.nel_figlio();
                _exit(prova() ? 0 : 1);
            }
            int stato = 0;
            waitpid(pid, &stato, 0);
            EXPECT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0);
        }
        EXPECT_EQ(cartella_temporanea::leggi("config/opzioni.config"), "vecchio");
        EXPECT_EQ(cartella_temporanea::leggi("fuori.txt"), "da non toccare");
        // Opening a dangling link for creation would make its target, so the file's absence shows
        // the link was not followed.
        EXPECT_FALSE(fs::exists("nuovo_fuori.txt"));
        EXPECT_TRUE(log_contiene(std::string("Exception! config/opzioni.config non salvato: ") + k.motivo))
            << cartella_temporanea::leggi("log/log.txt");
    }
}

// Unlike a link, a plain leftover file under the temporary name does not stop the save.
TEST(FileSpeciali, ATemporaryFileLeftByAnInterruptedSaveIsReplaced)
{
    cartella_temporanea c;
    cartella_temporanea::scrivi("config/opzioni.config", "vecchio");
    cartella_temporanea::scrivi("config/opzioni.config.tmp", "mezzo scritto");
    opzioni o = predefinite();
    ASSERT_TRUE(o.salva());
    EXPECT_FALSE(fs::exists("config/opzioni.config.tmp"));
    // rfind from position 0 tests for a prefix; the old text is gone and the new header stands in
    // its place.
    EXPECT_EQ(cartella_temporanea::leggi("config/opzioni.config").rfind("CNFG\n\nCONFIG: QUV3OPTIONS\n", 0), 0u);
}
