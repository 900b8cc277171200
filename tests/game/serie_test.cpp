#include "Serie.h"
#include "foundation/cartella_temporanea.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The entries of a folder as the system lists them, without names beginning with '.'.
std::vector<std::string> elenco_sistema(const std::string& cartella)
{
    std::vector<std::string> v;
    DIR* d = opendir(cartella.c_str());
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.')
            v.push_back(e->d_name);
    closedir(d);
    return v;
}

void crea_roster(const std::string& veicolo, const std::string& file, const std::string& testo = "CNFG\n")
{
    fs::create_directories("veicoli/" + veicolo + "/config");
    cartella_temporanea::scrivi("veicoli/" + veicolo + "/config/" + file, testo);
}

bool log_contiene(const std::string& inizio)
{
    for (const auto& r : cartella_temporanea::righe_log())
        if (r.rfind(inizio, 0) == 0)
            return true;
    return false;
}

voce_serie cerca(const std::string& nome, int indice)
{
    voce_serie v{};
    std::snprintf(v.nome, sizeof v.nome, "%s", nome.c_str());
    trova_serie(v, indice);
    return v;
}

}  // namespace

TEST(TrovaSerie, NumbersTheSeriesInTheWalkersOrderFolderByFolder)
{
    cartella_temporanea c;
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

    fs::create_directories("veicoli/senza_config");
    lanciato = nullptr;
    try {
        trova_serie(v, 0);
    } catch (const char* t) {
        lanciato = t;
    }
    ASSERT_NE(lanciato, nullptr);
    EXPECT_STREQ(lanciato, "veicoli/senza_config/config/");

    fs::remove_all("veicoli");
    fs::create_directories("veicoli");
    EXPECT_FALSE(trova_serie(v, 0));
    EXPECT_EQ(v.numero, 0);
    EXPECT_EQ(v.indice, -1);
}
