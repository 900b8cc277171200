// Installed versions, the update-list stand-ins and the unpacking of content archives, in a temp folder.
#include "Installazione.h"
#include "AiutoRete.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <sys/resource.h>
#include <minizip/zip.h>
#include <set>
#include <zlib.h>

using namespace aiuto_rete;

namespace {

// Builds version files and zip archives in a temporary working folder, then checks what
// `versione_installata` reports and what `estrai_archivio` returns, logs and leaves on disk.
// `crea_archivio` writes real zips under download/, and some tests then patch header fields or
// data in them. `file_sotto` lists the resulting tree, so leftovers and stray files show up as
// well as missing ones. For circuits and series the content folder must exist before extraction.
// Refused names are skipped with result 0, while broken archives give errore_estrazione and leave
// the installed file as it was.
const std::string file_buono = "CNFG\n\nCONFIG: VERSIONE_INSTALLATA\nVERSIONE: 1.0\n\nINSTALLATA: 1.35\nNOTE: pista\n";

// Calls mkdir at each slash and at the end, so "a/b/c" makes a, a/b and a/b/c. Levels that already
// exist make mkdir fail, which is ignored. Starting at 1 skips the empty prefix of an absolute
// path.
void crea_percorso(const std::string& percorso) {
    for (size_t i = 1; i <= percorso.size(); ++i)
        if (i == percorso.size() || percorso[i] == '/') mkdir(percorso.substr(0, i).c_str(), 0775);
}

void scrivi(const std::string& nome, const std::string& testo) {
    // The name must have a folder part: without a slash rfind gives npos and the whole name would
    // be made a folder. Files at the top go through cartella_di_lavoro::scrivi_file instead.
    crea_percorso(nome.substr(0, nome.rfind('/')));
    cartella_di_lavoro::scrivi_file(nome, testo);
}

// Every file below a folder, as paths relative to it.
void raccogli(const std::string& base, const std::string& relativo, std::set<std::string>* uscita) {
    DIR* d = opendir((base + "/" + relativo).c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        // Compared in full, since names such as "..y" are ordinary files that the tests expect to
        // see; following "." or ".." would recurse without end.
        if (n == "." || n == "..") continue;
        const std::string r = relativo.empty() ? n : relativo + "/" + n;
        struct stat s {};
        stat((base + "/" + r).c_str(), &s);
        // Folders are not recorded, so an empty one is invisible to `file_sotto` and has to be
        // checked with stat.
        if (S_ISDIR(s.st_mode)) raccogli(base, r, uscita); else uscita->insert(r);
    }
    closedir(d);
}

std::set<std::string> file_sotto(const std::string& base) {
    std::set<std::string> v;
    raccogli(base, "", &v);
    return v;
}

struct voce_zip {
    std::string nome;
    std::string dati;   // a name ending in '/' is a folder entry
};

// Builds download/<nome> with stored (uncompressed) entries, or deflated ones.
void crea_archivio(const std::string& nome, const std::vector<voce_zip>& voci, int metodo = 0) {
    // Fails without effect when download exists; APPEND_STATUS_CREATE then starts the archive
    // anew, so a test may reuse a name.
    mkdir("download", 0775);
    zipFile z = zipOpen(("download/" + nome).c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(z, nullptr);
    for (const auto& v : voci) {
        zip_fileinfo info{};
        // Stored entries keep their data readable in the file, which lets a test find and alter
        // them by a text search.
        ASSERT_EQ(zipOpenNewFileInZip(z, v.nome.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, metodo,
                                      metodo ? Z_BEST_COMPRESSION : 0),
                  ZIP_OK);
        if (!v.dati.empty()) zipWriteInFileInZip(z, v.dati.data(), static_cast<unsigned>(v.dati.size()));
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
}

class Installazione : public ::testing::Test {
protected:
    cartella_di_lavoro cartella_;
};

} // namespace

TEST_F(Installazione, FileDiVersione) {
    struct caso {
        const char* nome;
        int tipo;
        const char* elemento;
        std::vector<std::pair<std::string, std::string>> file;
        bool esito;
        std::string versione;
        std::string secondo;
        std::vector<const char*> righe;
    };
    const std::string lunga(100, 'w');
    // The reader goes by word position, not by label: word 1 must be CNFG, word 3 the keyword,
    // word 7 is the version and word 9 the second text. In file_buono these last two are 1.35 and
    // pista. Words are cut at 31 characters without shifting the ones after them. If the version
    // file is missing but a known content file is there, the version is 1.0; a version file that
    // is there but malformed fails even so. The failing cases give 0.0 and "-".
    const std::vector<caso> casi = {
        {"programma", contenuto_base, "", {{"config/versione.config", file_buono}}, true, "1.35", "pista", {}},
        {"programma alpha", contenuto_base_alpha, "", {{"config/versione.config", file_buono}}, true, "1.35", "pista", {}},
        {"magia sbagliata", contenuto_base, "", {{"config/versione.config", "XNFG" + file_buono.substr(4)}}, false, "0.0",
         "-", {"tipo file errato"}},
        {"parola chiave piu' lunga", contenuto_base, "",
         {{"config/versione.config", "CNFG CONFIG: VERSIONE_INSTALLATAX a b 1.4 c d\n"}}, false, "0.0", "-",
         {"tipo config errato"}},
        {"troncato", contenuto_base, "", {{"config/versione.config", "CNFG CONFIG: VERSIONE_INSTALLATA a b\n"}}, false,
         "0.0", "-", {"file versione incompleto"}},
        {"parole lunghe tagliate, non spezzate", contenuto_base, "",
         {{"config/versione.config", "CNFG " + lunga + " VERSIONE_INSTALLATA a b c " + lunga + " d " + lunga + "\n"}},
         true, std::string(31, 'w'), std::string(31, 'w'), {}},
        {"programma senza file, con le opzioni", contenuto_base, "", {{"config/opzioni.config", "CNFG\n"}}, true, "1.0",
         "-", {}},
        {"programma assente", contenuto_base, "", {}, false, "0.0", "-",
         {"config/versione.config", "Installazione inesistente"}},
        {"circuito", contenuto_circuito, "monza", {{"circuiti/monza/config/versione.config", file_buono}}, true, "1.35",
         "pista", {}},
        {"circuito senza file", contenuto_circuito, "monza", {{"circuiti/monza/modelli/circuito.quvm", "QUVM"}}, true,
         "1.0", "-", {}},
        {"circuito con magia sbagliata", contenuto_circuito, "monza",
         {{"circuiti/monza/config/versione.config", "CNF"}, {"circuiti/monza/modelli/circuito.quvm", "QUVM"}}, false,
         "0.0", "-", {"tipo file errato"}},
        {"circuito con parola chiave sbagliata", contenuto_circuito, "monza",
         {{"circuiti/monza/config/versione.config", "CNFG CONFIG: VERSIONE_INSTALLAT a b 1.4 c d\n"},
          {"circuiti/monza/modelli/circuito.quvm", "QUVM"}},
         false, "0.0", "-", {"tipo config errato"}},
        {"circuito assente", contenuto_circuito, "monza", {}, false, "0.0", "-",
         {"circuiti/monza/config/versione.config", "Installazione inesistente"}},
        {"serie", contenuto_serie, "gt", {{"veicoli/gt/config/versione.config", file_buono}}, true, "1.35", "pista", {}},
        {"serie con parola chiave sbagliata", contenuto_serie, "gt",
         {{"veicoli/gt/config/versione.config", "CNFG CONFIG: VERSIONE a b 1.4 c d\n"}}, false, "0.0", "-",
         {"tipo config errato"}},
        {"serie con magia sbagliata", contenuto_serie, "gt",
         {{"veicoli/gt/config/versione.config", "QUVS" + file_buono.substr(4)},
          {"veicoli/gt/modelli/veicolo.dyxm", "DYXM"}},
         false, "0.0", "-", {"tipo file errato"}},
        {"serie senza file: la definizione del veicolo", contenuto_serie, "gt",
         {{"veicoli/gt/modelli/veicolo.dyxm", "DYXM"}}, true, "1.0", "-", {}},
        {"serie con solo veicolo.quvm", contenuto_serie, "gt", {{"veicoli/gt/modelli/veicolo.quvm", "QUVM"}}, false,
         "0.0", "-", {"Installazione inesistente"}},
        {"tipo sconosciuto", 7, "x", {{"config/versione.config", file_buono}}, false, "0.0", "-", {"Tipo sconosciuto 7"}},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.nome);
        // A folder of its own per case, so no file or log line of an earlier case can satisfy this
        // one.
        cartella_di_lavoro c;
        for (const auto& [nome, testo] : k.file) scrivi(nome, testo);
        // Prefilled with "?", so a function that leaves the buffers alone on failure would be
        // caught.
        char versione[lunghezza_versione] = "?";
        char secondo[lunghezza_versione] = "?";
        EXPECT_EQ(versione_installata(k.elemento, k.tipo, versione, secondo), k.esito);
        EXPECT_EQ(std::string(versione), k.versione);
        EXPECT_EQ(std::string(secondo), k.secondo);
        const std::string log = c.log();
        for (const char* riga : k.righe) EXPECT_NE(log.find(riga), std::string::npos) << log;
        // Both output pointers may be null: a caller can ask just whether something is installed.
        // This runs after the log was taken, so the lines checked come from the first call.
        EXPECT_EQ(versione_installata(k.elemento, k.tipo, nullptr, nullptr), k.esito);
    }
}

TEST_F(Installazione, VersioneDelProgrammaDalContenutoSpedito) {
    const char* sorgente = std::getenv("QUV_SOURCE_DIR");
    ASSERT_NE(sorgente, nullptr);
    scrivi("config/versione.config",
           cartella_di_lavoro::leggi_file(std::string(sorgente) + "/content/data/config/versione.config"));
    leggi_versione_programma();
    EXPECT_STREQ(versione_programma(), "1.20");
    unlink("config/versione.config");
    // Reading again after the file is gone must reset the kept version, not leave 1.20 in place.
    leggi_versione_programma();
    EXPECT_STREQ(versione_programma(), "0.0");   // the mini installer's case
}

TEST_F(Installazione, ListaAggiornamentiEDownloadSonoVuoti) {
    azzera_aggiornamenti();
    EXPECT_FALSE(aggiornamenti_disponibili());
    EXPECT_EQ(trova_aggiornamento("qualsiasi", contenuto_circuito), -1);
    EXPECT_EQ(tipo_aggiornamento(0, 3), 0);
    EXPECT_STREQ(nome_aggiornamento(0, 0xFFFF), "");
    EXPECT_STREQ(file_aggiornamento(0, 3), "");
    EXPECT_STREQ(versione_installata_aggiornamento(2, 256), "0.0");
    EXPECT_STREQ(versione_aggiornamento(-1, 512), "0.0");
    EXPECT_EQ(confronta_versione_programma(), -1);
    EXPECT_EQ(avvia_download("base.zip"), -1);
    EXPECT_EQ(ricevi_download(), errore_download_chiuso);
    EXPECT_EQ(chiudi_download(), 0);
}

TEST_F(Installazione, ArchivioBaseSenzaLaPrimaCartella) {
    // The first folder of a base archive is dropped: pack/gui/a.txt is written as gui/a.txt,
    // relative to the working folder.
    crea_archivio("base.zip", {{"pack/", ""}, {"pack/gui/a.txt", "alfa"}, {"pack/gui/sub/", ""},
                               {"pack/gui/sub/b.txt", "beta"}, {"leggimi.txt", "senza cartella"}});
    for (int tipo : {contenuto_base, contenuto_base_alpha}) {
        SCOPED_TRACE(tipo);
        // The files of the first round must go, or the second would pass without writing anything.
        std::remove("gui/a.txt");
        std::remove("gui/sub/b.txt");
        ASSERT_EQ(estrai_archivio("base.zip", tipo), 0);
        EXPECT_EQ(cartella_di_lavoro::leggi_file("gui/a.txt"), "alfa");
        EXPECT_EQ(cartella_di_lavoro::leggi_file("gui/sub/b.txt"), "beta");
        // A name without a folder keeps its name, and so lies outside every content folder.
        EXPECT_FALSE(std::ifstream("leggimi.txt").good());
    }
}

TEST_F(Installazione, ArchivioDiCircuitoPoiVersioneInstallata) {
    mkdir("circuiti", 0775);
    crea_archivio("monza.zip", {{"monza/", ""},
                                {"monza/modelli/", ""},
                                {"monza/modelli/circuito.quvm", "QUVM"},
                                {"monza/config/", ""},
                                {"monza/config/versione.config", file_buono}});
    // Circuit archives keep their first folder: monza/config/versione.config lands in
    // circuiti/monza/config, just where `versione_installata` looks for it.
    ASSERT_EQ(estrai_archivio("monza.zip", contenuto_circuito), 0);
    char versione[lunghezza_versione];
    EXPECT_TRUE(versione_installata("monza", contenuto_circuito, versione, nullptr));
    EXPECT_STREQ(versione, "1.35");
}

TEST_F(Installazione, BarreRovesciateECartelleAnnidate) {
    mkdir("veicoli", 0775);
    // a\b\c.txt is written as c.txt in veicoli/a/b, every missing level made; so are nested folder
    // entries without their parents.
    crea_archivio("gt.zip", {{"primo.txt", "uno"}, {"a\\b\\c.txt", "c"}, {"x/y/z/", ""}, {"p/q/r/s.txt", "s"}});
    EXPECT_EQ(estrai_archivio("gt.zip", contenuto_serie), 0);
    EXPECT_EQ(file_sotto("veicoli"), (std::set<std::string>{"primo.txt", "a/b/c.txt", "p/q/r/s.txt"}));
    EXPECT_EQ(cartella_di_lavoro::leggi_file("veicoli/a/b/c.txt"), "c");
    struct stat s {};
    EXPECT_EQ(stat("veicoli/x/y/z", &s), 0);
    EXPECT_TRUE(S_ISDIR(s.st_mode));
    // Without the content folder itself nothing can be made: that is a failure, not a success.
    crea_archivio("c.zip", {{"m/n/o.txt", "o"}});
    // circuiti was never made in this test, and the extraction makes levels below the content
    // folder but not that folder.
    EXPECT_EQ(estrai_archivio("c.zip", contenuto_circuito), errore_estrazione);
    EXPECT_NE(cartella_.log().find("impossibile creare file!"), std::string::npos);
    crea_archivio("d.zip", {{"m/n/", ""}});
    EXPECT_EQ(estrai_archivio("d.zip", contenuto_circuito), errore_estrazione);
    EXPECT_NE(cartella_.log().find("impossibile creare cartella!"), std::string::npos);
}

TEST_F(Installazione, NomiCheEsconoDallaCartellaSonoSaltati) {
    mkdir("veicoli", 0775);
    // Names are judged component by component, with backslashes counted as slashes. A component
    // equal to ".." makes the entry skipped, while a..b.txt and x/..y merely contain two dots and
    // are written.
    crea_archivio("serie.zip", {{"../fuori1.txt", "x"},
                                {"a/../../fuori2.txt", "x"},
                                {"..\\fuori3.txt", "x"},
                                {"a\\..\\..\\fuori4.txt", "x"},
                                {"..", "x"},
                                {"a..b.txt", "dentro"},
                                {"x/", ""},
                                {"x/..y", "dentro"}});
    ASSERT_EQ(estrai_archivio("serie.zip", contenuto_serie), 0);
    // Dropping pack/ leaves ../../fuori5.txt and "..", so the check must also hold for what
    // remains after the first folder is removed.
    crea_archivio("base.zip", {{"pack/../../fuori5.txt", "x"}, {"pack/..", "x"}, {"pack/gui/ok.txt", "dentro"}});
    ASSERT_EQ(estrai_archivio("base.zip", contenuto_base), 0);
    // Nothing outside the working folder, and inside it only what belongs there.
    EXPECT_EQ(file_sotto(cartella_.radice()),
              (std::set<std::string>{"lavoro/download/serie.zip", "lavoro/download/base.zip", "lavoro/log/log.txt",
                                     "lavoro/veicoli/a..b.txt", "lavoro/veicoli/x/..y", "lavoro/gui/ok.txt"}));
}

TEST_F(Installazione, ErroriDiEstrazione) {
    mkdir("circuiti", 0775);
    EXPECT_EQ(estrai_archivio("manca.zip", contenuto_circuito), errore_estrazione);
    EXPECT_NE(cartella_.log().find("impossibile aprire archivio!"), std::string::npos);
    EXPECT_NE(cartella_.log().find("- File:netlib/source/Installazione.cpp - Linea "), std::string::npos);
    crea_archivio("c.zip", {{"c.txt", "x"}});
    EXPECT_EQ(estrai_archivio("c.zip", contenuto_eseguibile), errore_estrazione);
    EXPECT_NE(cartella_.log().find("tipo archivio sconosciuto!"), std::string::npos);

    // A flipped data byte of a stored entry: the bad CRC shows when the entry is closed.
    const std::string contenuto = "dati del circuito che verranno alterati";
    crea_archivio("rotto.zip", {{"primo.txt", "intatto"}, {"secondo.txt", contenuto}});
    std::string zip = cartella_di_lavoro::leggi_file("download/rotto.zip");
    const size_t dove = zip.find(contenuto);
    ASSERT_NE(dove, std::string::npos);
    // Turns the i of "dati" into I: the length stays the same, so just the checksum can tell.
    zip[dove + 3] ^= 0x20;
    cartella_di_lavoro::scrivi_file("download/rotto.zip", zip);
    EXPECT_EQ(estrai_archivio("rotto.zip", contenuto_circuito), errore_estrazione);
    EXPECT_NE(cartella_.log().find("errore entry archivio!"), std::string::npos);
    EXPECT_EQ(cartella_di_lavoro::leggi_file("circuiti/primo.txt"), "intatto");   // entries before it stay

    // An entry of an unknown compression method cannot be opened: the installed file stays as it was.
    cartella_di_lavoro::scrivi_file("circuiti/tieni.txt", "installato");
    crea_archivio("metodo.zip", {{"tieni.txt", "nuovo"}});
    zip = cartella_di_lavoro::leggi_file("download/metodo.zip");
    zip[8] = 99;   // the local header's method
    const size_t centrale = zip.find("PK\x01\x02");
    ASSERT_NE(centrale, std::string::npos);
    // Both headers get the same value; if they differed, that mismatch could be what is refused
    // instead of the method.
    zip[centrale + 10] = 99;   // the central directory's
    cartella_di_lavoro::scrivi_file("download/metodo.zip", zip);
    EXPECT_EQ(estrai_archivio("metodo.zip", contenuto_circuito), errore_estrazione);
    EXPECT_NE(cartella_.log().find("impossibile aprire entry archivio"), std::string::npos);
    EXPECT_EQ(cartella_di_lavoro::leggi_file("circuiti/tieni.txt"), "installato");

    // Not a zip at all.
    cartella_di_lavoro::scrivi_file("download/finto.zip", "PK questo non e' un archivio");
    EXPECT_EQ(estrai_archivio("finto.zip", contenuto_circuito), errore_estrazione);
}

TEST_F(Installazione, DiscoPienoEUnErrore) {
    mkdir("veicoli", 0775);
    cartella_di_lavoro::scrivi_file("veicoli/pieno.txt", "installato");
    // The archive is built before the limit is set, as its own size would exceed it. The first
    // entry passes the limit midway, and dopo.txt follows to show that extraction stops there.
    crea_archivio("s.zip", {{"pieno.txt", std::string(200000, 'd')}, {"dopo.txt", "mai"}});
    // Files of at most 64 KB: every write past that fails as on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    rlimit prima{};
    getrlimit(RLIMIT_FSIZE, &prima);
    rlimit piccolo = prima;
    // Lowers the soft limit only, so that the old value can be restored without privileges.
    piccolo.rlim_cur = 64 * 1024;
    // Passing the limit raises SIGXFSZ, which ends the process by default; with the signal
    // ignored, write fails with EFBIG instead, an error the code can handle.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &piccolo), 0);
    // The result is kept and the limit lifted before the checks, because the limit covers the
    // whole process, its log and test output included.
    const int esito = estrai_archivio("s.zip", contenuto_serie);
    setrlimit(RLIMIT_FSIZE, &prima);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(esito, errore_estrazione);
    EXPECT_NE(cartella_.log().find("errore scrittura file!"), std::string::npos);
    // The installed file is as it was, no partial output is left, and nothing after it was written.
    EXPECT_EQ(cartella_di_lavoro::leggi_file("veicoli/pieno.txt"), "installato");
    EXPECT_EQ(file_sotto("veicoli"), (std::set<std::string>{"pieno.txt"}));
}

TEST_F(Installazione, NomiAssolutiELunghiRestanoDentro) {
    // An absolute name is taken below the content folder; a name cut to the reader's 256 characters
    // right after ".." is caught like any other parent component.
    mkdir("veicoli", 0775);
    // This is 253 characters; with "/.." the name reaches 256, where it is cut, so
    // "/..zz/fuori.txt" shrinks to a parent component that the full name doesn't have.
    const std::string taglio = "d/" + std::string(251, 'n');
    ASSERT_EQ(taglio.size() + 3, 256u);
    crea_archivio("serie.zip", {{"/ass1.txt", "dentro"},
                                {"\\ass2.txt", "dentro"},
                                {taglio + "/..zz/fuori.txt", "x"}});
    ASSERT_EQ(estrai_archivio("serie.zip", contenuto_serie), 0);
    // Without pack/ this begins with a slash, which must be taken as gui/ass3.txt and not as an
    // absolute path.
    crea_archivio("base.zip", {{"pack//gui/ass3.txt", "dentro"}});
    ASSERT_EQ(estrai_archivio("base.zip", contenuto_base), 0);
    EXPECT_EQ(file_sotto(cartella_.radice()),
              (std::set<std::string>{"lavoro/download/serie.zip", "lavoro/download/base.zip", "lavoro/log/log.txt",
                                     "lavoro/veicoli/ass1.txt", "lavoro/veicoli/ass2.txt", "lavoro/gui/ass3.txt"}));
    EXPECT_EQ(cartella_di_lavoro::leggi_file("veicoli/ass1.txt"), "dentro");
    EXPECT_NE(cartella_.log().find("voce archivio fuori dalla cartella, ignorata"), std::string::npos);
}

namespace {

// Zip fields are little-endian. Each byte goes through uint8_t first, because a plain char may be
// signed and a value from 0x80 up would fill the higher bits with ones. Bytes 50 4B 03 04 give
// 0x04034b50. The caller must keep o + 3 within the string.
uint32_t leggi32(const std::string& b, size_t o) {
    return uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8 | uint32_t(uint8_t(b[o + 2])) << 16 |
           uint32_t(uint8_t(b[o + 3])) << 24;
}
// Overwrites four bytes in place, lowest first, so the file keeps its length and the other offsets
// stay valid.
void scrivi32(std::string* b, size_t o, uint32_t v) {
    for (int k = 0; k < 4; ++k) (*b)[o + static_cast<size_t>(k)] = static_cast<char>(v >> (8 * k));
}

// Sets the uncompressed size that the local and central headers of the archive's only entry declare.
void dichiara_dimensione(const std::string& archivio, uint32_t dimensione) {
    std::string zip = cartella_di_lavoro::leggi_file(archivio);
    ASSERT_EQ(leggi32(zip, 0), 0x04034b50u);
    // In the zip format the uncompressed size lies at offset 22 of a local header and 24 of a
    // central one.
    scrivi32(&zip, 22, dimensione);
    const size_t centrale = zip.find("PK\x01\x02");
    ASSERT_NE(centrale, std::string::npos);
    scrivi32(&zip, centrale + 24, dimensione);
    cartella_di_lavoro::scrivi_file(archivio, zip);
}

// Uses lstat, so a link reports its own mode and not its target's. Gives the permission bits in
// octal, such as "755", or "none" if there is no such path.
std::string modo_di(const std::string& percorso) {
    struct stat s {};
    if (lstat(percorso.c_str(), &s) != 0) return "none";
    char testo[8];
    std::snprintf(testo, sizeof testo, "%o", s.st_mode & 0777);
    return testo;
}

} // namespace

TEST_F(Installazione, CrcErratoLasciaIlFileInstallatoIntatto) {
    const std::string installato = "CNFG\n\nCONFIG: VERSIONE_INSTALLATA\nVERSIONE: 1.0\n\nINSTALLATA: 1.50\nNOTE: x\n";
    scrivi("circuiti/c/config/versione.config", installato);
    // If this text replaced the installed one, the version read at the end would be 9.99 and not
    // 1.50.
    const std::string nuovo = "CNFG\n\nCONFIG: VERSIONE_INSTALLATA\nVERSIONE: 1.0\n\nINSTALLATA: 9.99\nNOTE: x\n";
    for (int metodo : {0, Z_DEFLATED}) {
        SCOPED_TRACE(metodo);
        crea_archivio("c.zip", {{"c/config/versione.config", nuovo}}, metodo);
        std::string zip = cartella_di_lavoro::leggi_file("download/c.zip");
        // The stored CRC of both headers is wrong: the data inflate fine, the check fails at the end.
        scrivi32(&zip, 14, leggi32(zip, 14) ^ 1);
        const size_t centrale = zip.find("PK\x01\x02");
        ASSERT_NE(centrale, std::string::npos);
        // The CRC is at offset 14 of the local header and 16 of the central one; flipping the same
        // bit in both keeps them in agreement, so the failure comes from the data check.
        scrivi32(&zip, centrale + 16, leggi32(zip, centrale + 16) ^ 1);
        cartella_di_lavoro::scrivi_file("download/c.zip", zip);
        EXPECT_EQ(estrai_archivio("c.zip", contenuto_circuito), errore_estrazione);
        EXPECT_EQ(cartella_di_lavoro::leggi_file("circuiti/c/config/versione.config"), installato);
        // The exact set also rules out a temporary file left beside the target.
        EXPECT_EQ(file_sotto("circuiti"), (std::set<std::string>{"c/config/versione.config"}));
        char versione[lunghezza_versione];
        EXPECT_TRUE(versione_installata("c", contenuto_circuito, versione, nullptr));
        EXPECT_STREQ(versione, "1.50");
    }
}

TEST_F(Installazione, BombeRifiutateSenzaResti) {
    mkdir("circuiti", 0775);
    scrivi("circuiti/b/dati.bin", "installato");
    // 4 MB of zeros deflate to a few KB; the headers then claim 1000 bytes.
    crea_archivio("bomba.zip", {{"b/dati.bin", std::string(4 << 20, '\0')}}, Z_DEFLATED);
    ASSERT_LT(cartella_di_lavoro::leggi_file("download/bomba.zip").size(), 64u * 1024);
    // Extraction must stop on the mismatch between the 1000 bytes declared and the far larger
    // output, and leave the installed file alone.
    dichiara_dimensione("download/bomba.zip", 1000);
    EXPECT_EQ(estrai_archivio("bomba.zip", contenuto_circuito), errore_estrazione);
    EXPECT_EQ(cartella_di_lavoro::leggi_file("circuiti/b/dati.bin"), "installato");
    EXPECT_EQ(file_sotto("circuiti"), (std::set<std::string>{"b/dati.bin"}));

    // An archive that declares more than its kind may hold (256 MiB for a circuit, here 300 MiB) is
    // refused before anything is written, its small first entry included.
    crea_archivio("grande.zip", {{"g/primo.txt", "uno"}, {"g/grande.bin", std::string(1000, 'x')}}, Z_DEFLATED);
    std::string zip = cartella_di_lavoro::leggi_file("download/grande.zip");
    // The inner search finds the first central header; starting 4 bytes after its signature, the
    // outer one finds the second, that of grande.bin.
    const size_t seconda = zip.find("PK\x01\x02", zip.find("PK\x01\x02") + 4);
    ASSERT_NE(seconda, std::string::npos);
    // 300 << 20 is 314572800 bytes against a bound of 268435456. Just the central header is
    // changed, so the bound is checked against the sizes declared there.
    scrivi32(&zip, seconda + 24, 300u << 20);
    cartella_di_lavoro::scrivi_file("download/grande.zip", zip);
    EXPECT_EQ(estrai_archivio("grande.zip", contenuto_circuito), errore_estrazione);
    EXPECT_NE(cartella_.log().find("archivio troppo grande per il suo tipo!"), std::string::npos);
    EXPECT_EQ(file_sotto("circuiti"), (std::set<std::string>{"b/dati.bin"}));
    // Within its bound the same archive unpacks.
    crea_archivio("giusto.zip", {{"g/primo.txt", "uno"}, {"g/grande.bin", std::string(1000, 'x')}}, Z_DEFLATED);
    EXPECT_EQ(estrai_archivio("giusto.zip", contenuto_circuito), 0);
    EXPECT_EQ(cartella_di_lavoro::leggi_file("circuiti/g/grande.bin"), std::string(1000, 'x'));
}

TEST_F(Installazione, ArchivioBaseScriveSoloNelleCartelleDeiContenuti) {
    cartella_di_lavoro::scrivi_file("quvsim", "programma");
    chmod("quvsim", 0755);
    scrivi("config/opzioni.config", "opzioni");
    scrivi("gui/menu.gui", "vecchio");
    chmod("gui/menu.gui", 0755);   // even a file that was executable is not once replaced
    // After the leading x/ is dropped, entries under gui, veicoli and materiali are written, and
    // from config just versione.config. The rest is skipped without an error: the program file,
    // the options, log, download, guida, which merely begins like gui, and circuiti, a file where
    // a folder belongs. Components equal to "." are dropped, so ./materiali/./m.txt becomes
    // materiali/m.txt.
    crea_archivio("base.zip", {{"x/quvsim", "virus"},
                               {"x/config/opzioni.config", "altre"},
                               {"x/config/versione.config", file_buono},
                               {"x/log/log.txt", "falso"},
                               {"x/download/altro.zip", "x"},
                               {"x/gui/menu.gui", "nuovo"},
                               {"x/veicoli/gt/modelli/veicolo.dyxm", "DYXM"},
                               {"x/./materiali/./m.txt", "m"},
                               {"x/guida/file.txt", "x"},
                               {"x/circuiti", "un file al posto della cartella"}});
    ASSERT_EQ(estrai_archivio("base.zip", contenuto_base), 0);
    EXPECT_EQ(cartella_di_lavoro::leggi_file("quvsim"), "programma");
    EXPECT_EQ(modo_di("quvsim"), "755");
    EXPECT_EQ(cartella_di_lavoro::leggi_file("config/opzioni.config"), "opzioni");
    EXPECT_EQ(cartella_di_lavoro::leggi_file("config/versione.config"), file_buono);
    EXPECT_EQ(cartella_di_lavoro::leggi_file("gui/menu.gui"), "nuovo");
    EXPECT_EQ(modo_di("gui/menu.gui"), "644");
    EXPECT_EQ(modo_di("veicoli/gt/modelli/veicolo.dyxm"), "644");
    EXPECT_EQ(cartella_di_lavoro::leggi_file("materiali/m.txt"), "m");
    EXPECT_EQ(file_sotto(cartella_.percorso()),
              (std::set<std::string>{"quvsim", "config/opzioni.config", "config/versione.config", "gui/menu.gui",
                                     "veicoli/gt/modelli/veicolo.dyxm", "materiali/m.txt", "download/base.zip",
                                     "log/log.txt"}));
    EXPECT_NE(cartella_.log().find("voce archivio fuori dalle cartelle dei contenuti, ignorata"), std::string::npos);
    EXPECT_EQ(cartella_.log().find("falso"), std::string::npos);
}

TEST_F(Installazione, NomiConCaratteriDiControlloECollegamentiSonoSaltati) {
    mkdir("circuiti", 0775);
    const std::string fuori = cartella_.radice() + "/fuori";
    mkdir(fuori.c_str(), 0775);
    cartella_di_lavoro::scrivi_file(fuori + "/bersaglio.txt", "suo");
    // Links the user made inside the content folder: to a folder and to a file elsewhere.
    ASSERT_EQ(symlink(fuori.c_str(), "circuiti/altrove"), 0);
    ASSERT_EQ(symlink((fuori + "/bersaglio.txt").c_str(), "circuiti/file.txt"), 0);
    // The first four names hold a control character: newline, escape, tab and delete. The next two
    // lead through the linked folder, and file.txt is itself a link. These seven are skipped and
    // the last entry is written, still with result 0.
    crea_archivio("c.zip", {{"riga\nERRORE! falso 0 - File:x.cpp.txt", "x"},
                            {"a/\x1b[31mrosso.txt", "x"},
                            {"tab\tnome.txt", "x"},
                            {"canc\x7f.txt", "x"},
                            {"altrove/dentro.txt", "x"},
                            {"altrove/sub/", ""},
                            {"file.txt", "sovrascritto"},
                            {"buono/ok.txt", "ok"}});
    ASSERT_EQ(estrai_archivio("c.zip", contenuto_circuito), 0);
    EXPECT_EQ(cartella_di_lavoro::leggi_file("circuiti/buono/ok.txt"), "ok");
    EXPECT_EQ(file_sotto(fuori), (std::set<std::string>{"bersaglio.txt"}));
    EXPECT_EQ(cartella_di_lavoro::leggi_file(fuori + "/bersaglio.txt"), "suo");
    EXPECT_EQ(modo_di("circuiti/file.txt").size(), 3u);   // still the link
    struct stat s {};
    ASSERT_EQ(lstat("circuiti/file.txt", &s), 0);
    EXPECT_TRUE(S_ISLNK(s.st_mode));
    EXPECT_EQ(file_sotto("circuiti/buono"), (std::set<std::string>{"ok.txt"}));
    // Lists one level by hand, since `file_sotto` uses stat and would walk through the altrove
    // link.
    DIR* d = opendir("circuiti");
    std::set<std::string> nomi;
    while (dirent* e = d ? readdir(d) : nullptr) nomi.insert(e->d_name);
    if (d) closedir(d);
    // There is no folder a: the name with the escape character is refused before its parent folder
    // is made.
    EXPECT_EQ(nomi, (std::set<std::string>{".", "..", "altrove", "file.txt", "buono"}));
    const std::string log = cartella_.log();
    // An entry name written raw with its newline would forge an extra log line, so its text must
    // not appear at all.
    EXPECT_EQ(log.find("ERRORE! falso"), std::string::npos);
    EXPECT_NE(log.find("voce archivio con caratteri di controllo, ignorata"), std::string::npos);
    EXPECT_NE(log.find("voce archivio attraverso un collegamento, ignorata"), std::string::npos);
    EXPECT_NE(log.find("voce archivio su un collegamento, ignorata"), std::string::npos);
}
