// Installed versions, the update-list stand-ins and the unpacking of content archives, in a temp folder.
#include "Installazione.h"
#include "AiutoRete.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <minizip/zip.h>
#include <set>
#include <zlib.h>

using namespace aiuto_rete;

namespace {

const std::string file_buono = "CNFG\n\nCONFIG: VERSIONE_INSTALLATA\nVERSIONE: 1.0\n\nINSTALLATA: 1.35\nNOTE: pista\n";

void crea_percorso(const std::string& percorso) {
    for (size_t i = 1; i <= percorso.size(); ++i)
        if (i == percorso.size() || percorso[i] == '/') mkdir(percorso.substr(0, i).c_str(), 0775);
}

void scrivi(const std::string& nome, const std::string& testo) {
    crea_percorso(nome.substr(0, nome.rfind('/')));
    cartella_di_lavoro::scrivi_file(nome, testo);
}

// Every file below a folder, as paths relative to it.
void raccogli(const std::string& base, const std::string& relativo, std::set<std::string>* uscita) {
    DIR* d = opendir((base + "/" + relativo).c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        const std::string r = relativo.empty() ? n : relativo + "/" + n;
        struct stat s {};
        stat((base + "/" + r).c_str(), &s);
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

// Builds download/<nome> with stored (uncompressed) entries.
void crea_archivio(const std::string& nome, const std::vector<voce_zip>& voci) {
    mkdir("download", 0775);
    zipFile z = zipOpen(("download/" + nome).c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(z, nullptr);
    for (const auto& v : voci) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(z, v.nome.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0), ZIP_OK);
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
        cartella_di_lavoro c;
        for (const auto& [nome, testo] : k.file) scrivi(nome, testo);
        char versione[lunghezza_versione] = "?";
        char secondo[lunghezza_versione] = "?";
        EXPECT_EQ(versione_installata(k.elemento, k.tipo, versione, secondo), k.esito);
        EXPECT_EQ(std::string(versione), k.versione);
        EXPECT_EQ(std::string(secondo), k.secondo);
        const std::string log = c.log();
        for (const char* riga : k.righe) EXPECT_NE(log.find(riga), std::string::npos) << log;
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
    crea_archivio("base.zip", {{"pack/", ""}, {"pack/a.txt", "alfa"}, {"pack/sub/", ""}, {"pack/sub/b.txt", "beta"},
                               {"leggimi.txt", "senza cartella"}});
    for (int tipo : {contenuto_base, contenuto_base_alpha}) {
        SCOPED_TRACE(tipo);
        std::remove("a.txt");
        std::remove("sub/b.txt");
        std::remove("leggimi.txt");
        ASSERT_EQ(estrai_archivio("base.zip", tipo), 0);
        EXPECT_EQ(cartella_di_lavoro::leggi_file("a.txt"), "alfa");
        EXPECT_EQ(cartella_di_lavoro::leggi_file("sub/b.txt"), "beta");
        EXPECT_EQ(cartella_di_lavoro::leggi_file("leggimi.txt"), "senza cartella");
    }
}

TEST_F(Installazione, ArchivioDiCircuitoPoiVersioneInstallata) {
    mkdir("circuiti", 0775);
    crea_archivio("monza.zip", {{"monza/", ""},
                                {"monza/modelli/", ""},
                                {"monza/modelli/circuito.quvm", "QUVM"},
                                {"monza/config/", ""},
                                {"monza/config/versione.config", file_buono}});
    ASSERT_EQ(estrai_archivio("monza.zip", contenuto_circuito), 0);
    char versione[lunghezza_versione];
    EXPECT_TRUE(versione_installata("monza", contenuto_circuito, versione, nullptr));
    EXPECT_STREQ(versione, "1.35");
}

TEST_F(Installazione, BarreRovesciateEUnSoloLivelloDiCartelle) {
    mkdir("veicoli", 0775);
    // a\b\c.txt needs veicoli/a/b; only one level is made, and a is missing: the entry fails, the one
    // before it stays.
    crea_archivio("gt.zip", {{"primo.txt", "uno"}, {"a\\b\\c.txt", "c"}, {"dopo.txt", "mai"}});
    EXPECT_EQ(estrai_archivio("gt.zip", contenuto_serie), errore_estrazione);
    EXPECT_EQ(cartella_di_lavoro::leggi_file("veicoli/primo.txt"), "uno");
    EXPECT_EQ(file_sotto("veicoli"), (std::set<std::string>{"primo.txt"}));
    EXPECT_NE(cartella_.log().find("impossibile creare file!"), std::string::npos);
    // With the folder entry of a, the one missing level is made.
    crea_archivio("gt2.zip", {{"a\\", ""}, {"a\\b\\c.txt", "c"}, {"gt/", ""}, {"gt/modelli/veicolo.dyxm", "DYXM"}});
    EXPECT_EQ(estrai_archivio("gt2.zip", contenuto_serie), 0);
    EXPECT_EQ(cartella_di_lavoro::leggi_file("veicoli/a/b/c.txt"), "c");
    EXPECT_EQ(cartella_di_lavoro::leggi_file("veicoli/gt/modelli/veicolo.dyxm"), "DYXM");
}

TEST_F(Installazione, NomiCheEsconoDallaCartellaSonoSaltati) {
    mkdir("veicoli", 0775);
    crea_archivio("serie.zip", {{"../fuori1.txt", "x"},
                                {"a/../../fuori2.txt", "x"},
                                {"..\\fuori3.txt", "x"},
                                {"a\\..\\..\\fuori4.txt", "x"},
                                {"..", "x"},
                                {"a..b.txt", "dentro"},
                                {"x/", ""},
                                {"x/..y", "dentro"}});
    ASSERT_EQ(estrai_archivio("serie.zip", contenuto_serie), 0);
    crea_archivio("base.zip", {{"pack/../../fuori5.txt", "x"}, {"pack/..", "x"}, {"pack/ok.txt", "dentro"}});
    ASSERT_EQ(estrai_archivio("base.zip", contenuto_base), 0);
    // Nothing outside the working folder, and inside it only what belongs there.
    EXPECT_EQ(file_sotto(cartella_.radice()),
              (std::set<std::string>{"lavoro/download/serie.zip", "lavoro/download/base.zip", "lavoro/log/log.txt",
                                     "lavoro/veicoli/a..b.txt", "lavoro/veicoli/x/..y", "lavoro/ok.txt"}));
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
    ASSERT_EQ(symlink("/dev/full", "veicoli/pieno.txt"), 0);   // every write there fails with "no space"
    crea_archivio("s.zip", {{"pieno.txt", std::string(5000, 'd')}});
    EXPECT_EQ(estrai_archivio("s.zip", contenuto_serie), errore_estrazione);
    EXPECT_NE(cartella_.log().find("errore scrittura file!"), std::string::npos);
}

TEST_F(Installazione, NomiAssolutiELunghiRestanoDentro) {
    // An absolute name is taken below the content folder; a name cut to the reader's 256 characters
    // right after ".." is caught like any other parent component.
    mkdir("veicoli", 0775);
    const std::string taglio = "d/" + std::string(251, 'n');
    ASSERT_EQ(taglio.size() + 3, 256u);
    crea_archivio("serie.zip", {{"/ass1.txt", "dentro"},
                                {"\\ass2.txt", "dentro"},
                                {taglio + "/..zz/fuori.txt", "x"}});
    ASSERT_EQ(estrai_archivio("serie.zip", contenuto_serie), 0);
    crea_archivio("base.zip", {{"pack//ass3.txt", "dentro"}});
    ASSERT_EQ(estrai_archivio("base.zip", contenuto_base), 0);
    EXPECT_EQ(file_sotto(cartella_.radice()),
              (std::set<std::string>{"lavoro/download/serie.zip", "lavoro/download/base.zip", "lavoro/log/log.txt",
                                     "lavoro/veicoli/ass1.txt", "lavoro/veicoli/ass2.txt", "lavoro/ass3.txt"}));
    EXPECT_EQ(cartella_di_lavoro::leggi_file("veicoli/ass1.txt"), "dentro");
    EXPECT_NE(cartella_.log().find("voce archivio fuori dalla cartella, ignorata"), std::string::npos);
}
