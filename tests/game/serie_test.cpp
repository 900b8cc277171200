/*
 * Checks how driver rosters are found on disk, read into memory and tied to their cars' 3D
 * presentations. Each test builds a temporary working folder with files named
 * veicoli/<car>/config/roster_<series>.config; the paths are relative, so that folder must exist
 * before anything else is called. trova_serie numbers or searches these files, and carica_serie
 * uses the same search to return a counted roster that the test must release. The roster then
 * takes presentations with carica_veicoli and gives them back with rilascia_veicoli, which needs
 * an open GL window when they really load. Failures arrive as thrown texts, usually with lines in
 * the log.
 */
#include "Pilota.h"
#include "Serie.h"
#include "Veicolo3d.h"
#include "VeicoloModello.h"
#include "game/contenuto_gioco.h"
#include "foundation/cartella_temporanea.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

// The GL test bench's window and state.
namespace banco_gl {
// These declarations stand in for a header, so they must be kept in step with the functions they
// link to.
bool apri();
const char* errore();
void ripristina_stato();
}  // namespace banco_gl

namespace {

namespace fs = std::filesystem;

// The entries of a folder as the system lists them, without names beginning with '.'.
std::vector<std::string> elenco_sistema(const std::string& cartella)
{
    // The order is the one readdir gives, unsorted, and the expected results rely on trova_serie
    // walking in that same order. The folder must exist, as the result of opendir is used
    // unchecked.
    std::vector<std::string> v;
    DIR* d = opendir(cartella.c_str());
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.')
            v.push_back(e->d_name);
    closedir(d);
    return v;
}

// The default text is only the magic word, enough for tests that list or search names and never
// read the contents.
void crea_roster(const std::string& veicolo, const std::string& file, const std::string& testo = "CNFG\n")
{
    fs::create_directories("veicoli/" + veicolo + "/config");
    cartella_temporanea::scrivi("veicoli/" + veicolo + "/config/" + file, testo);
}

bool log_contiene(const std::string& inizio)
{
    // rfind with position 0 can match only at the start of the line, so this tests for a prefix.
    for (const auto& r : cartella_temporanea::righe_log())
        if (r.rfind(inizio, 0) == 0)
            return true;
    return false;
}

// An index of -1 searches by name, while zero or more picks by number. The result of trova_serie
// is dropped here because a failed search also shows as indice -1.
voce_serie cerca(const std::string& nome, int indice)
{
    voce_serie v{};
    // snprintf cuts the name to the size of the field and always ends it with a zero byte.
    std::snprintf(v.nome, sizeof v.nome, "%s", nome.c_str());
    trova_serie(v, indice);
    return v;
}

}  // namespace

TEST(TrovaSerie, NumbersTheSeriesInTheWalkersOrderFolderByFolder)
{
    cartella_temporanea c;
    // Five vehicles with three series each make 15, and the empty-named roster_.config added below
    // brings the total to 16.
    for (const char* v : {"zeta", "alfa", "mezzo", "beta", "kappa"})
        for (const char* s : {"roster_uno.config", "roster_due.config", "roster_tre.config"})
            crea_roster(v, s);
    crea_roster("alfa", "roster_.config");
    crea_roster("alfa", "altro.config");          // not a roster
    crea_roster("alfa", "roster_x.cfg");          // not a .config
    crea_roster("alfa", "rost.config");           // too short for the prefix
    crea_roster("beta", ".roster_nascosta.config");

    std::vector<std::pair<std::string, std::string>> attese;  // vehicle folder, series
    for (const auto& v : elenco_sistema("veicoli"))
        for (const auto& f : elenco_sistema("veicoli/" + v + "/config"))
            if (f.rfind("roster_", 0) == 0 && f.size() >= 14 && f.substr(f.size() - 7) == ".config")
                attese.push_back({v, f.substr(7, f.size() - 14)});
    ASSERT_EQ(attese.size(), 16u);

    for (size_t i = 0; i < attese.size(); ++i) {
        voce_serie v{};
        ASSERT_TRUE(trova_serie(v, static_cast<int>(i)));
        EXPECT_EQ(v.indice, static_cast<int>(i));
        EXPECT_EQ(v.numero, 16);
        EXPECT_EQ(v.cartella, attese[i].first) << i;
        EXPECT_EQ(v.nome, attese[i].second) << i;
    }
    voce_serie v{};
    // One past the last index fails, but numero still holds the full count, so a caller can learn
    // the total from a failed call.
    EXPECT_FALSE(trova_serie(v, 16));
    EXPECT_EQ(v.indice, -1);
    EXPECT_EQ(v.numero, 16);
}

TEST(TrovaSerie, ASearchByNameFindsTheFirstInListingOrder)
{
    cartella_temporanea c;
    for (const char* v : {"uno", "due", "tre", "quattro"}) {
        crea_roster(v, "roster_comune.config");
        crea_roster(v, std::string("roster_") + v + ".config");
    }
    const auto veicoli = elenco_sistema("veicoli");
    voce_serie v = cerca("comune", -1);
    EXPECT_EQ(v.cartella, veicoli[0]);
    EXPECT_EQ(v.numero, 8);
    ASSERT_GE(v.indice, 0);
    // With a valid index the name passed in is ignored and replaced by the one found.
    EXPECT_EQ(cerca("", v.indice).cartella, veicoli[0]);
    EXPECT_EQ(std::string(cerca("", v.indice).nome), "comune");

    voce_serie ultimo = cerca(veicoli[3], -1);
    EXPECT_EQ(ultimo.cartella, veicoli[3]);

    voce_serie nessuno = cerca("sconosciuta", -1);
    EXPECT_EQ(nessuno.indice, -1);
    EXPECT_EQ(nessuno.numero, 8);
}

TEST(TrovaSerie, TheEmptyNameAndTheNameCutTo31Characters)
{
    cartella_temporanea c;
    crea_roster("auto", "roster_.config");
    // The series name has 40 characters and the entry keeps 31 of them, so a search for the cut
    // name has to find it.
    crea_roster("auto", "roster_" + std::string(40, 's') + ".config");
    voce_serie vuota = cerca("", -1);
    ASSERT_GE(vuota.indice, 0);
    EXPECT_STREQ(vuota.nome, "");
    voce_serie lunga = cerca(std::string(31, 's'), -1);
    ASSERT_GE(lunga.indice, 0);
    EXPECT_EQ(lunga.nome, std::string(31, 's'));
    EXPECT_NE(lunga.indice, vuota.indice);
}

TEST(TrovaSerie, AVehicleFolderNameTooLongForTheEntryIsSkipped)
{
    cartella_temporanea c;
    // The folder field holds 31 characters and a zero byte. The folder with 32 is left out of the
    // count as well, so the other one becomes series 0 of 1.
    crea_roster(std::string(32, 'v'), "roster_lunga.config");
    crea_roster(std::string(31, 'v'), "roster_giusta.config");
    voce_serie v{};
    ASSERT_TRUE(trova_serie(v, 0));
    EXPECT_EQ(v.numero, 1);
    EXPECT_EQ(v.cartella, std::string(31, 'v'));
    EXPECT_STREQ(v.nome, "giusta");
    EXPECT_TRUE(log_contiene("Exception! nome della cartella veicolo troppo lungo 32 "));
}

TEST(TrovaSerie, MissingFoldersThrowTheirPaths)
{
    cartella_temporanea c;
    voce_serie v{};
    const char* lanciato = nullptr;
    try {
        trova_serie(v, 0);
    } catch (const char* t) {
        lanciato = t;
    }
    ASSERT_NE(lanciato, nullptr);
    EXPECT_STREQ(lanciato, "veicoli/");
    EXPECT_TRUE(log_contiene("Exception! veicoli/ "));

    // A vehicle folder without config/ stops the whole search with an exception; it is not passed
    // over.
    fs::create_directories("veicoli/senza_config");
    lanciato = nullptr;
    try {
        trova_serie(v, 0);
    } catch (const char* t) {
        lanciato = t;
    }
    ASSERT_NE(lanciato, nullptr);
    EXPECT_STREQ(lanciato, "veicoli/senza_config/config/");

    // An existing but empty veicoli/ is no error: the search just finds nothing.
    fs::remove_all("veicoli");
    fs::create_directories("veicoli");
    EXPECT_FALSE(trova_serie(v, 0));
    EXPECT_EQ(v.numero, 0);
    EXPECT_EQ(v.indice, -1);
}

namespace {

// The demo car's definition in veicoli/<nome>/modelli/ of the working folder.
void copia_veicolo_demo(const std::string& nome = "gt86")
{
    // A failed ASSERT in a helper leaves only the helper, and the calling test goes on. Only
    // modelli/ is copied, so the rosters found are those the test writes.
    const char* sorgenti = std::getenv("QUV_SOURCE_DIR");
    ASSERT_NE(sorgenti, nullptr);
    fs::create_directories("veicoli/" + nome);
    fs::copy(fs::path(sorgenti) / "content/data/veicoli/gt86/modelli", "veicoli/" + nome + "/modelli",
             fs::copy_options::recursive);
}

std::string riga_pilota(int i, const std::string& veicolo = "gt86")
{
    char codice[16];
    // The code is written in hexadecimal without a prefix: driver 1 gets "1a2b1". That driver's
    // whole line is "gt86 1a2b1 modello1 Pilota1 livrea1 Squadra1 0.91 0.8 0.01 0.02 0.99 1".
    std::snprintf(codice, sizeof codice, "%x", 0x1a2b0 + i);
    return veicolo + " " + codice + " modello" + std::to_string(i) + " Pilota" + std::to_string(i) +
           " livrea" + std::to_string(i) + " Squadra" + std::to_string(i) + " 0.9" + std::to_string(i % 10) +
           " 0.8 0.01 0.02 0.99 " + std::to_string(i) + "\n";
}

// righe lets the header announce a different number of drivers from the lines that follow; -1
// writes as many as announced.
std::string roster(int numero, int righe = -1)
{
    std::string t = "CNFG\nCONFIG: ROSTER\nVERSIONE: 1.0\nNUMPILOTI: " + std::to_string(numero) + "\n";
    for (int i = 0; i < (righe < 0 ? numero : righe); ++i)
        t += riga_pilota(i);
    return t;
}

// The text carica_serie throws, or null when it returns (the roster is then released).
const char* errore_caricamento(const std::string& nome)
{
    // Only thrown texts are caught, and the pointer is used after the exception has ended, so it
    // must point to text that lives on.
    try {
        rilascia(carica_serie(nome.c_str()));
    } catch (const char* t) {
        return t;
    }
    return nullptr;
}

// Index of the first log line that begins with the text, or -1.
int riga_log(const std::string& inizio)
{
    // The position is returned and not just a yes or no, so that a test can check which of two
    // lines was logged first.
    auto righe = cartella_temporanea::righe_log();
    for (size_t i = 0; i < righe.size(); ++i)
        if (righe[i].rfind(inizio, 0) == 0)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

TEST(CaricaSerie, ThirtyTwoDriversLoadInFileOrderWithTheirTextsAndValues)
{
    cartella_temporanea c;
    copia_veicolo_demo();
    // 32 is the largest roster that loads; the table of broken rosters shows 33 being refused.
    crea_roster("gt86", "roster_piena.config", roster(32));
    piloti_scuderie* r = carica_serie("piena");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->nome, "piena");
    EXPECT_STREQ(r->cartella, "gt86");
    EXPECT_EQ(r->veicoli_caricati, 0);
    ASSERT_EQ(r->numero, 32);
    for (int i = 0; i < 32; ++i) {
        SCOPED_TRACE(i);
        pilota* p = r->elemento(i);
        EXPECT_EQ(p->numero, i);
        EXPECT_EQ(p->tipo, pilota_ia);
        EXPECT_EQ(p->codice, 0x1a2b0 + i);  // the value is read as hexadecimal
        EXPECT_EQ(std::string(p->nome), "Pilota" + std::to_string(i));
        EXPECT_EQ(std::string(p->modello->nome_modello_pilota), "modello" + std::to_string(i));
        EXPECT_EQ(std::string(p->modello->nome_aggiuntivo), "Pilota" + std::to_string(i));
        EXPECT_EQ(std::string(p->modello->suffisso_livrea), "livrea" + std::to_string(i));
        EXPECT_EQ(std::string(p->modello->nome_esposto), "Squadra" + std::to_string(i));
        EXPECT_STREQ(p->modello->nome, "gt86");
        // The expected value is converted from the same decimal text as in the file, for example
        // "0.93" for drivers 3, 13 and 23, so the floats can be compared exactly.
        const float attesi[6] = {std::stof("0.9" + std::to_string(i % 10)), 0.8f, 0.01f, 0.02f, 0.99f, static_cast<float>(i)};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(p->parametri[k], attesi[k]) << k;
    }
    rilascia(r);
}

TEST(CaricaSerie, FindsTheSeriesByNameOrFallsBackToSeriesZero)
{
    cartella_temporanea c;
    copia_veicolo_demo();
    // The copied car has no config/ folder, and without one the search would throw. Left empty, it
    // adds no series.
    fs::create_directories("veicoli/gt86/config");
    for (const char* v : {"uno", "due"}) {
        crea_roster(v, "roster_comune.config", roster(1));
        crea_roster(v, std::string("roster_") + v + ".config", roster(2));
    }
    const auto veicoli = elenco_sistema("veicoli");
    piloti_scuderie* r = carica_serie("comune");
    EXPECT_STREQ(r->nome, "comune");
    // gt86 has no series at this point, so if it is listed first the match comes from the folder
    // after it.
    EXPECT_EQ(r->cartella, veicoli[0] == "gt86" ? veicoli[1] : veicoli[0]);
    EXPECT_EQ(r->numero, 1);
    rilascia(r);

    voce_serie zero{};
    // Reads series 0 first, to know what an unknown name must fall back to.
    ASSERT_TRUE(trova_serie(zero, 0));
    r = carica_serie("sconosciuta");
    EXPECT_STREQ(r->nome, zero.nome);
    EXPECT_STREQ(r->cartella, zero.cartella);
    rilascia(r);

    crea_roster("gt86", "roster_.config", roster(0));
    r = carica_serie("");
    EXPECT_STREQ(r->nome, "");
    EXPECT_STREQ(r->cartella, "gt86");
    EXPECT_EQ(r->numero, 0);
    rilascia(r);
}

TEST(CaricaSerie, BrokenRostersFailAfterTheirCause)
{
    cartella_temporanea c;
    copia_veicolo_demo();
    const std::string lunga(80, 'x');
    // Each row breaks a valid roster in one way. In the cut one, the last 8 characters are " 0.99
    // 1" and the line end, so the second driver stops after 0.02 with two values missing.
    struct caso {
        const char* nome;
        std::string testo;  // empty: the roster path is a folder
        const char* causa;  // the level-2 line before the failure
    } casi[] = {
        {"33 drivers", roster(33), "Exception! troppi piloti 33 "},
        {"bad magic", sostituisci(roster(2), "CNFG", "CNFX"), "Exception! tipo file errato "},
        {"cut in a driver's values", roster(2).substr(0, roster(2).size() - 8), "Exception! fine del file inattesa "},
        {"fewer lines than the count", roster(3, 2), "Exception! fine del file inattesa "},
        {"token of 80 characters", sostituisci(roster(2), "Pilota1", lunga), "Exception! parola troppo lunga "},
        {"password not hexadecimal", sostituisci(roster(2), "1a2b1", "zz"), "Exception! numero errato "},
        {"vehicle not installed", sostituisci(roster(2), "gt86 1a2b1", "assente 1a2b1"), "Exception! veicoli/assente"},
        {"roster path a folder", "", "Exception! veicoli/gt86/config/roster_rotta.config: non e' un file regolare "},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.nome);
        // The log and the config folder are cleared for each row, so a line or file from the row
        // before can't satisfy this one.
        fs::remove("log/log.txt");
        fs::remove_all("veicoli/gt86/config");
        if (k.testo.empty())
            fs::create_directories("veicoli/gt86/config/roster_rotta.config");
        else
            crea_roster("gt86", "roster_rotta.config", k.testo);
        const char* t = errore_caricamento("rotta");
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t, "impossibile caricare piloti e scuderie!");
        const int causa = riga_log(k.causa);
        const int fine = riga_log("Exception! impossibile caricare piloti e scuderie! ");
        EXPECT_GE(causa, 0) << cartella_temporanea::ultima_riga_log();
        // Every row throws the same general text, so the cause can be told only from the log,
        // where it must come before the final line.
        EXPECT_GT(fine, causa);
    }
}

TEST(CaricaSerie, NoSeriesAtAllAndAMissingRosterFile)
{
    cartella_temporanea c;
    fs::create_directories("veicoli/gt86/config");
    EXPECT_STREQ(errore_caricamento("x"), "nessuna serie installata!");
    EXPECT_GE(riga_log("Exception! nessuna serie installata! "), 0);
    fs::remove_all("veicoli");
    // The path thrown by the search comes through carica_serie unchanged.
    EXPECT_STREQ(errore_caricamento("x"), "veicoli/");
}

TEST(CaricaSerie, ZeroDriversGiveAnEmptyRoster)
{
    cartella_temporanea c;
    // No car is copied: a roster without drivers never asks for one, and carica_veicoli still
    // succeeds and sets its flag.
    crea_roster("gt86", "roster_vuota.config", roster(0));
    piloti_scuderie* r = carica_serie("vuota");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->numero, 0);
    r->carica_veicoli();
    EXPECT_EQ(r->veicoli_caricati, 1);
    rilascia(r);
}

TEST(CaricaSerie, APresentationThatCannotLoadLeavesTheRosterUnloadedAndReleasable)
{
    cartella_temporanea c;
    // The definition alone is enough to load the drivers but not their presentations, which is
    // what makes carica_veicoli throw below.
    copia_veicolo_demo();
    crea_roster("gt86", "roster_tre.config", roster(3));
    piloti_scuderie* r = carica_serie("tre");
    ASSERT_EQ(r->numero, 3);
    const char* t = nullptr;
    try {
        r->carica_veicoli();
    } catch (const char* e) {
        t = e;
    }
    EXPECT_NE(t, nullptr);
    EXPECT_EQ(r->veicoli_caricati, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r->elemento(i)->modello->presentazione, nullptr);
        EXPECT_EQ(r->elemento(i)->riferimenti, 1);
    }
    // Giving back presentations that are gone asks for no new ones.
    r->veicoli_caricati = 1;
    EXPECT_NO_THROW(r->rilascia_veicoli());
    EXPECT_EQ(r->veicoli_caricati, 0);
    // The flag is set by hand so that the final release, too, has to give back presentations that
    // were never taken.
    r->veicoli_caricati = 1;
    rilascia(r);
}

TEST(CaricaSerie, TheDemoRosterLoadsAgainstTheDemoCar)
{
    cartella_temporanea c;
    const char* sorgenti = std::getenv("QUV_SOURCE_DIR");
    ASSERT_NE(sorgenti, nullptr);
    fs::create_directories("veicoli");
    fs::copy(fs::path(sorgenti) / "content/data/veicoli/gt86", "veicoli/gt86", fs::copy_options::recursive);
    piloti_scuderie* r = carica_serie("86_tribute");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->nome, "86_tribute");
    EXPECT_STREQ(r->cartella, "gt86");
    ASSERT_GE(r->numero, 2);
    EXPECT_LE(r->numero, 8);
    std::set<std::string> nomi, squadre;
    std::set<float> passi;
    for (int i = 0; i < r->numero; ++i) {
        pilota* p = r->elemento(i);
        nomi.insert(p->nome);
        squadre.insert(p->modello->nome_esposto);
        EXPECT_STREQ(p->modello->nome, "gt86");
        EXPECT_STREQ(p->modello->nome_modello_pilota, "pilota_base");
        EXPECT_STREQ(p->modello->suffisso_livrea, "base");
        EXPECT_GE(p->parametri[0], 0.95f);
        EXPECT_LE(p->parametri[0], 1.0f);
        EXPECT_EQ(p->parametri[0], p->parametri[1]);
        EXPECT_EQ(p->parametri[2], 0.0f);
        EXPECT_EQ(p->parametri[3], 0.0f);
        EXPECT_EQ(p->parametri[4], 1.0f);
        passi.insert(p->parametri[0]);
    }
    // A set drops duplicates, so equal sizes mean that no two drivers share a name. The same holds
    // for the teams and the first parameter.
    EXPECT_EQ(nomi.size(), static_cast<size_t>(r->numero));
    EXPECT_EQ(squadre.size(), static_cast<size_t>(r->numero));
    EXPECT_EQ(passi.size(), static_cast<size_t>(r->numero));
    rilascia(r);
}

TEST(CaricaSerie, TheDemoRosterTakesAndGivesBackItsCarsPresentations)
{
    cartella_temporanea c;
    // Loading presentations needs a current GL context, so the window comes before the roster.
    ASSERT_TRUE(banco_gl::apri()) << banco_gl::errore();
    banco_gl::ripristina_stato();
    ASSERT_TRUE(copia_contenuto_costruito("veicoli/gt86"));
    piloti_scuderie* r = carica_serie("86_tribute");
    ASSERT_NE(r, nullptr);
    r->carica_veicoli();
    EXPECT_EQ(r->veicoli_caricati, 1);
    for (int i = 0; i < r->numero; ++i) {
        veicolo3d* p = r->elemento(i)->modello->presentazione;
        ASSERT_NE(p, nullptr) << i;
        // Each driver has its own car model, so each presentation has just the one reference.
        EXPECT_EQ(p->riferimenti, 1) << i;  // the roster's
    }
    // Loading again gives back the old ones first.
    r->carica_veicoli();
    for (int i = 0; i < r->numero; ++i)
        EXPECT_EQ(r->elemento(i)->modello->presentazione->riferimenti, 1) << i;
    r->rilascia_veicoli();
    EXPECT_EQ(r->veicoli_caricati, 0);
    for (int i = 0; i < r->numero; ++i)
        EXPECT_EQ(r->elemento(i)->modello->presentazione, nullptr) << i;
    // The destructor gives back what is still held.
    r->carica_veicoli();
    rilascia(r);
}

TEST(CaricaSerie, APresentationFailingPartWayGivesBackTheOnesAlreadyTaken)
{
    cartella_temporanea c;
    ASSERT_TRUE(banco_gl::apri()) << banco_gl::errore();
    banco_gl::ripristina_stato();
    ASSERT_TRUE(copia_contenuto_costruito("veicoli/gt86"));
    // The first two drivers are good and the third names a livery that doesn't exist, so the
    // failure comes after two presentations have been taken.
    crea_roster("gt86", "roster_mista.config",
                "CNFG\nCONFIG: ROSTER\nVERSIONE: 1.0\nNUMPILOTI: 3\n"
                "gt86 0 pilota_base Uno base A 1 1 0 0 1 0\n"
                "gt86 0 pilota_base Due base B 1 1 0 0 1 0\n"
                "gt86 0 pilota_base Tre assente C 1 1 0 0 1 0\n");
    piloti_scuderie* r = carica_serie("mista");
    ASSERT_EQ(r->numero, 3);
    // With this extra reference the first presentation outlives the failed load, so its count can
    // be read afterwards. The second has no other holder and must be gone.
    veicolo3d* presa = r->elemento(0)->modello->ottieni_veicolo3d();  // a holder besides the roster
    EXPECT_ANY_THROW(r->carica_veicoli());
    EXPECT_EQ(r->veicoli_caricati, 0);
    EXPECT_EQ(presa->riferimenti, 1);  // the roster's reference is back
    EXPECT_EQ(r->elemento(1)->modello->presentazione, nullptr);
    EXPECT_EQ(r->elemento(2)->modello->presentazione, nullptr);
    // Releasing the last holder also clears the pointer in the driver's model.
    rilascia(presa);
    EXPECT_EQ(r->elemento(0)->modello->presentazione, nullptr);
    rilascia(r);
}
