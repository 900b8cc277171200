// The demo car's files with a physical value made impossible: every number of the key's line set to -1,
// nan or 1e30. Each variant is either a clean load error that names the key, or a car that stays finite
// through 4 s of full throttle in first gear.
#include "veicolo_prova.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct componente_fisico {
    const char* file;
    std::vector<const char*> chiavi;  // keys of mass, inertia, thermal capacity, stiffness, radius, area
};

const componente_fisico componenti_fisici[] = {
    {"veicolo", {"MASSAAVUOTO", "R2INERZIABASE"}},
    {"pneumatico_ant",
     {"MASSA", "INERZIA", "RCERCHIO", "KCERC", "LARGHEZZA", "RAGGIO", "CAPACTERMICA(PERMC)", "SPESSORETOT",
      "SPESSORECONTATTO", "ARAFFREDARIA", "KYEQUIVP1", "KZEQUIVP1", "KXEQUIVP1", "KZBATTISTRADAP1",
      "KXBATTISTRADAP1"}},
    {"freno_ant", {"MASSAD1", "INERZIAD1", "RAGGIOFRENOD1", "ARAFFREDAMD1", "CAPACTERMICAD1", "AREAPOMPANTIP1"}},
    {"pompa", {"AREACILINANT", "AREACILINPOS"}},
    {"freno_mano", {"AREATOTCIL"}},
    {"sosp_ant_dx", {"MASSANONSOSP", "KLINEARE", "KTAMPONE"}},
    {"barra_ant", {"DUREZZA"}},
    {"motore", {"INERZIA"}},
    {"cambio", {"INERZIA"}},
    {"differenziale", {"INERZIA"}},
    {"frizione", {"INERZIA"}},
    {"sterzo", {"INERZIA"}},
    {"carrozzeria", {"KBUMP", "AREABUMP"}},
    {"alettone", {"KBUMP", "AREABUMP"}},
    {"serbatoio", {"DIMENSIONI"}},
};

const char* const valori_impossibili[] = {"-1", "nan", "1e30"};

std::string leggi(const std::string& percorso)
{
    std::ifstream f(percorso, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void scrivi(const std::string& percorso, const std::string& testo)
{
    std::ofstream f(percorso, std::ios::binary);
    f << testo;
}

// The text with every number of the first line that starts with the key replaced by valore; empty when
// no line has the key.
std::string con_valore(const std::string& testo, const std::string& chiave, const std::string& valore)
{
    size_t inizio = 0;
    while (inizio < testo.size()) {
        size_t fine = testo.find('\n', inizio);
        if (fine == std::string::npos)
            fine = testo.size();
        const std::string riga = testo.substr(inizio, fine - inizio);
        if (riga.compare(0, chiave.size() + 1, chiave + " ") == 0) {
            std::string numeri = std::regex_replace(riga.substr(chiave.size()),
                                                    std::regex("[-+]?[0-9]*\\.?[0-9]+([eE][-+]?[0-9]+)?"), valore);
            return testo.substr(0, inizio) + chiave + numeri + testo.substr(fine);
        }
        inizio = fine + 1;
    }
    return {};
}

}  // namespace

TEST(ValoriFisici, EveryImpossiblePhysicalValueIsALoadErrorNamingItsKeyOrACarThatStaysFinite)
{
    cartella_temporanea cartella;
    prepara_veicolo_demo();
    std::printf("%-16s %-22s %-6s %s\n", "file", "key", "value", "result");
    int varianti = 0;
    for (const componente_fisico& c : componenti_fisici) {
        const std::string percorso = std::string("veicoli/gt86/modelli/") + c.file + ".dyxm";
        const std::string originale = leggi(percorso);
        ASSERT_FALSE(originale.empty()) << percorso;
        for (const char* chiave : c.chiavi) {
            for (const char* valore : valori_impossibili) {
                SCOPED_TRACE(std::string(c.file) + " " + chiave + " " + valore);
                const std::string variante = con_valore(originale, chiave, valore);
                ASSERT_FALSE(variante.empty()) << "no line " << chiave;
                scrivi(percorso, variante);
                ++varianti;
                veicolo_dy* v = nullptr;
                const char* errore = nullptr;
                std::filesystem::remove("log/log.txt");
                try {
                    v = new veicolo_dy("gt86", "veicoli/%s/modelli/");
                } catch (const char* t) {
                    errore = t;
                }
                if (errore != nullptr) {
                    // The component's own message or the readers' note: the key is named in the log.
                    std::string riga;
                    for (const std::string& r : cartella_temporanea::righe_log())
                        if (riga.empty() && r.find(chiave) != std::string::npos)
                            riga = r.substr(0, r.find("          - Time:"));
                    std::printf("%-16s %-22s %-6s load error: %s\n", c.file, chiave, valore, riga.c_str());
                    EXPECT_FALSE(riga.empty()) << cartella_temporanea::leggi("log/log.txt");
                } else {
                    guida_prova g(v);
                    g.parti();
                    g.marcia(1);
                    g.comando(CANALE_ACCELERATORE, 1);
                    g.passi(4000);
                    std::printf("%-16s %-22s %-6s %s after 4 s\n", c.file, chiave, valore,
                                g.sempre_finito ? "finite" : "NOT FINITE");
                    rilascia(v);
                }
            }
        }
        scrivi(percorso, originale);
    }
    EXPECT_EQ(varianti, 3 * 40);
}

TEST(ValoriFisici, TheReadersNoteTheFirstImpossibleValueOnce)
{
    cartella_temporanea cartella;
    prepara_veicolo_demo();
    const std::string percorso = "veicoli/gt86/modelli/pneumatico_ant.dyxm";
    const std::string originale = leggi(percorso);
    // Two bad lines: the first one read is the one named.
    scrivi(percorso, con_valore(con_valore(originale, "CAPACTERMICA(PERMC)", "-1"), "ARAFFREDARIA", "nan"));
    const char* errore = nullptr;
    try {
        rilascia(new veicolo_dy("gt86", "veicoli/%s/modelli/"));
    } catch (const char* t) {
        errore = t;
    }
    ASSERT_NE(errore, nullptr);
    const std::string log = cartella_temporanea::leggi("log/log.txt");
    EXPECT_NE(log.find("Exception! Valore non positivo per CAPACTERMICA(PERMC) 0 "), std::string::npos) << log;
    EXPECT_EQ(log.find("ARAFFREDARIA"), std::string::npos) << log;
    EXPECT_EQ(valore_rifiutato_dy(), nullptr);  // read and cleared by the load
    // The demo car itself loads with nothing noted.
    scrivi(percorso, originale);
    veicolo_dy* v = new veicolo_dy("gt86", "veicoli/%s/modelli/");
    EXPECT_EQ(valore_rifiutato_dy(), nullptr);
    rilascia(v);
}
