// The top-level object and the selection screens on small fixture trees, the real program on the bench: a
// current series that is not installed, a series whose cars cannot be loaded, no circuits, a circuit
// without its model, a current event naming no circuit, the slot password typed in hexadecimal, and the
// circuit icon's fall-backs. Each case starts from the intro and ends by QUIT on the main menu.
#include "ui/banco_ui.h"
#include "ui/stati.h"

#include "GUI.h"
#include "KQ_Tempo.h"
#include "QUV3GUI.h"
#include "QUV3base.h"
#include "SelezioneGUI.h"
#include "Serie.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace banco_ui;
namespace fs = std::filesystem;

namespace {

// Builds the whole config text from two names; the cases that use it write it over
// config/serie_evento.config, so the program starts with that series and event as the current
// ones. The names go in as given, which lets a case name something that does not exist.
std::string serie_evento(const char* serie, const char* evento)
{
    return std::string("CNFG\n\nCONFIG: SERIE_EVENTO\nVERSIONE: 1.0\n\nSERIECORRENTE:  ") + serie +
           "\nEVENTOCORRENTE: " + evento + "\n";
}

// Returns the file's bytes unchanged, since the stream is opened in binary mode. A file that
// cannot be opened gives an empty string, not an error.
std::string leggi(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Compares each channel on its own with a tolerance of 8 inclusive, so an expected green of 200
// accepts 192 to 208. Alpha is not compared.
bool vicino(const colore& c, int r, int g, int b)
{
    return std::abs(c.r - r) <= 8 && std::abs(c.g - g) <= 8 && std::abs(c.b - b) <= 8;
}

// The centre of the selection screens' picture area (widget 7 at 4 14 44 36).
colore centro_immagine(const banco& b) { return b.pixel_virtuale(26, 32); }

// What a case's steps leave for its checks.
struct esito_caso {
    // Handed to per_stati for the run and searched afterwards by ha_stato.
    std::vector<int32_t> stati;
    // Written by the steps while the program runs and read by verifica with at(), which throws if
    // the step that should have stored the key did not run. Numbers and flags are kept as text so
    // that one map serves all cases.
    std::map<std::string, std::string> valori;
    std::vector<std::string> note;   // per-frame observations
};

// One row of the test table. The body uses the members in this order: file, prepara, passi,
// ogni_frame during the run, verifica after it. Only prepara and ogni_frame may be null, because
// the body tests those two before calling them; an empty passi or verifica would throw
// std::bad_function_call.
struct caso {
    const char* nome;
    // Keys are paths relative to the run tree's root, values the full contents.
    std::map<std::string, std::string> file;          // written into the run tree
    std::function<void(const fs::path&)> prepara;     // more changes to the tree (removals, folders)
    // The steps after the intro's click; the harness adds QUIT on the main menu.
    std::function<std::vector<passo_stato>(esito_caso&)> passi;
    std::function<void(banco&, quv3_gui&, esito_caso&)> ogni_frame;
    std::function<void(banco&, const esito_caso&)> verifica;
};

// GoogleTest prints a parameter through this operator, found because it sits in the same namespace
// as caso. Without it a failing case would be shown as a dump of raw bytes.
std::ostream& operator<<(std::ostream& o, const caso& c) { return o << c.nome; }

bool ha_stato(const esito_caso& r, int32_t s)
{
    for (int32_t v : r.stati)
        if (v == s)
            return true;
    return false;
}

// NUMPILOTI agrees with the two rows below it, and both rows use the car folder rotto. The file
// name given to this text, roster_serie_rotta.config, is what makes the series appear as
// serie_rotta.
const char* const roster_rotto =
    "CNFG\n\nCONFIG: ROSTER\nVERSIONE: 1.0\n\nNUMPILOTI: 2\n\n"
    "rotto 0 pilota_base Rossi base Scuderia_Rotta 1.0 1.0 0 0 1.0 0\n"
    "rotto 0 pilota_base Verdi base Scuderia_Rotta 1.0 1.0 0 0 1.0 0\n";

// A car folder whose dynamics load but whose presentation is missing: its series loads, its cars do not.
void veicolo_senza_presentazione(const fs::path& radice)
{
    // Also creates the parent folder rotto, which the copies below need: a recursive fs::copy
    // creates its target folder but not that folder's parents. It does no harm if the roster has
    // already created config.
    fs::create_directories(radice / "veicoli/rotto/config");
    fs::copy(radice / "veicoli/gt86/modelli", radice / "veicoli/rotto/modelli", fs::copy_options::recursive);
    // The setup folder is optional, and fs::copy throws on a source that does not exist, hence the
    // test.
    if (fs::exists(radice / "veicoli/gt86/setup"))
        fs::copy(radice / "veicoli/gt86/setup", radice / "veicoli/rotto/setup", fs::copy_options::recursive);
}

// Builds the table once for the instantiation below, before any case has its bench, so nothing
// here may touch a run tree directly. Work on the tree goes inside the lambdas, which receive the
// folder or the bench when the case runs.
std::vector<caso> casi()
{
    std::vector<caso> c;

    c.push_back({"CurrentSeriesNotInstalledFallsBackTo86Tribute",
                 {{"config/serie_evento.config", serie_evento("nessuna_serie", "demo")}},
                 nullptr,
                 [](esito_caso& r) {
                     // The steps keep a reference to r, so the object passed in has to outlive the
                     // run, not just this call.
                     return std::vector<passo_stato>{
                         {stato_quv3_menu, [&r](banco&, quv3_gui& q, gui&) {
                              // A null series is stored as an empty name, so the check fails with
                              // a readable difference instead of crashing the run.
                              r.valori["serie"] = q.serie ? q.serie->nome : "";
                              r.valori["voce"] = q.voce.nome;
                              r.valori["opzioni"] = opzioni_correnti.serie_corrente;
                          }},
                     };
                 },
                 nullptr,
                 [](banco& b, const esito_caso& r) {
                     // The loaded series, the menu's entry and the global options must agree on
                     // the fallback; a change that updates only one of them fails here.
                     EXPECT_EQ(r.valori.at("serie"), "86_tribute");
                     EXPECT_EQ(r.valori.at("voce"), "86_tribute");
                     EXPECT_EQ(r.valori.at("opzioni"), "86_tribute");
                     EXPECT_NE(b.log().find("Serie corrente non disponibile!"), std::string::npos) << b.log();
                 }});

    c.push_back({"SeriesWhoseCarsFailKeepsThePreviousAndShowsItsDialog",
                 {{"veicoli/rotto/config/roster_serie_rotta.config", roster_rotto}},
                 veicolo_senza_presentazione,
                 [](esito_caso& r) {
                     return std::vector<passo_stato>{
                         {stato_quv3_menu, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(13); }},  // SERIES
                         {stato_quv3_serie, [&r](banco& b, quv3_gui& q, gui&) {
                              // The current series first; the broken one on its other side.
                              r.valori["prima"] = q.schermo_serie->voce.nome;
                              // Two series are expected: the fixture's own and the broken one
                              // added by this case.
                              r.valori["numero"] = std::to_string(q.schermo_serie->voce.numero);
                              // Clicks whichever arrow leads to the other entry: with the current
                              // series at index 0 the broken one is reached by widget 21, at index
                              // 1 by widget 20. The case therefore does not depend on the order of
                              // the list.
                              b.clicca_widget(q.schermo_serie->voce.indice == 0 ? 21 : 20);
                          }},
                         {stato_quv3_serie, [&r](banco& b, quv3_gui& q, gui& g) {
                              r.valori["seconda"] = q.schermo_serie->voce.nome;
                              r.valori["piloti"] = g.leggi_testo(16);
                              // Confirm is expected to be enabled for the broken series too, since
                              // its roster can be read; the failure shows up only once SELECT is
                              // clicked.
                              r.valori["conferma"] = g.widget(1).abilitato ? "1" : "0";
                              b.clicca_widget(1);  // SELECT
                          }},
                         {stato_quv3_menu, [&r](banco& b, quv3_gui& q, gui& g) {
                              // The text of widget 153 counts only while a dialog is up; otherwise
                              // an empty string is stored and the check on the message fails.
                              r.valori["richiesta"] = g.effetto == effetto_richiesta ? g.widget(153).testo : "";
                              r.valori["serie"] = q.serie ? q.serie->nome : "";
                              r.valori["veicoli"] = q.serie ? std::to_string(q.serie->veicoli_caricati) : "";
                              r.valori["opzioni"] = opzioni_correnti.serie_corrente;
                              // Read while the dialog is still open, so it shows what the refused
                              // selection left on disk before the program goes on to quit.
                              r.valori["file"] = leggi(b.cartella() / "config/serie_evento.config");
                              // Answers the dialog before the harness's closing QUIT click is
                              // made.
                              b.clicca_widget(150);  // OK
                          }},
                     };
                 },
                 nullptr,
                 [](banco& b, const esito_caso& r) {
                     EXPECT_EQ(r.valori.at("prima"), "86_tribute");
                     EXPECT_EQ(r.valori.at("numero"), "2");
                     EXPECT_EQ(r.valori.at("seconda"), "serie_rotta");
                     EXPECT_EQ(r.valori.at("piloti"), "2");
                     EXPECT_EQ(r.valori.at("conferma"), "1");
                     EXPECT_EQ(r.valori.at("richiesta"), "THE_SERIES_CARS_CANNOT_BE_LOADED");
                     EXPECT_EQ(r.valori.at("serie"), "86_tribute");
                     // The previous series must come back with its car loaded, not just with its
                     // name.
                     EXPECT_EQ(r.valori.at("veicoli"), "1");
                     EXPECT_EQ(r.valori.at("opzioni"), "86_tribute");
                     // A refused series must not be saved as the current one, or the next start
                     // would ask for it again.
                     EXPECT_EQ(r.valori.at("file").find("serie_rotta"), std::string::npos) << r.valori.at("file");
                     EXPECT_EQ(b.log().find("ERRORE!"), std::string::npos) << b.log();
                 }});

    c.push_back({"NoCircuitsLogsAndStaysOnTheMainMenu",
                 {},
                 [](const fs::path& radice) {
                     // The folder is emptied and then created again, so the case covers an
                     // existing folder with no entries and not a missing folder.
                     fs::remove_all(radice / "circuiti");
                     fs::create_directories(radice / "circuiti");
                 },
                 [](esito_caso&) {
                     return std::vector<passo_stato>{
                         {stato_quv3_menu, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(10); }},  // RACE
                         {stato_quv3_reset, [](banco&, quv3_gui&, gui&) {}, 0},
                     };
                 },
                 nullptr,
                 [](banco& b, const esito_caso& r) {
                     // The event screen must not be entered at all; the log line below shows that
                     // the empty list was the reason.
                     EXPECT_FALSE(ha_stato(r, stato_quv3_evento));
                     EXPECT_NE(b.log().find("Exception! nessuna pista presente in circuiti!"), std::string::npos)
                         << b.log();
                 }});

    c.push_back({"CircuitWithoutItsModelBlinksUnavailableWithConfirmOff",
                 {{"config/serie_evento.config", serie_evento("86_tribute", "vuoto")}},
                 [](const fs::path& radice) { fs::create_directories(radice / "circuiti/vuoto/config"); },
                 [](esito_caso& r) {
                     return std::vector<passo_stato>{
                         {stato_quv3_menu, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(10); }},  // RACE
                         {stato_quv3_evento, [&r](banco& b, quv3_gui& q, gui& g) {
                              r.valori["circuito"] = q.schermo_evento->circuiti[q.schermo_evento->indice];
                              r.valori["modello"] = q.schermo_evento->circuito ? "1" : "0";
                              // Joins three labels so that one comparison covers them; the
                              // expected "---" is a dash from each.
                              r.valori["dettagli"] = std::string(g.leggi_testo(16)) + g.leggi_testo(17) +
                                                     g.leggi_testo(18);
                              b.salva_schermata("senza_modello");
                              b.clicca_widget(0);  // BACK
                          }},
                     };
                 },
                 [](banco&, quv3_gui& q, esito_caso& r) {
                     // Every frame of the loaded event screen: clock bit 8, the name, confirm.
                     if (q.stato == stato_quv3_evento && q.schermo_evento != nullptr && q.schermo_evento->stato == 1)
                         r.note.push_back(std::to_string(tempo_corrente_ms() & 256) + ":" +
                                          q.pannello->leggi_testo(15) + ":" +
                                          (q.pannello->widget(1).abilitato ? "1" : "0"));
                 },
                 [](banco&, const esito_caso& r) {
                     EXPECT_EQ(r.valori.at("circuito"), "vuoto");
                     EXPECT_EQ(r.valori.at("modello"), "0");
                     EXPECT_EQ(r.valori.at("dettagli"), "---");
                     // Each note reads clock bit, name, confirm. Bit 256 changes every 256 ms: at
                     // 100 ms it is 0 and the name must read UNAVAILABLE!, at 300 ms it is 256 and
                     // the name must be empty. Confirm must be 0 in both halves, and any other
                     // combination fails.
                     int accesi = 0, spenti = 0;
                     for (const std::string& n : r.note) {
                         if (n == "0:UNAVAILABLE!:0")
                             ++accesi;
                         else if (n == "256::0")
                             ++spenti;
                         else
                             ADD_FAILURE() << "clock bit, name, confirm: " << n;
                     }
                     // Both halves of the blink must have been seen. Without these two checks an
                     // empty list of notes, or a name that stays in one phase, would pass the
                     // loop.
                     EXPECT_GT(accesi, 0);
                     EXPECT_GT(spenti, 0);
                 }});

    c.push_back({"CurrentEventNamingNoCircuitStartsOnTheFirst",
                 {{"config/serie_evento.config", serie_evento("86_tribute", "nessun_circuito")}},
                 [](const fs::path& radice) {
                     // Adds a second circuit beside demo, so that starting on the first one is a
                     // real choice.
                     fs::create_directories(radice / "circuiti/vuoto/config");
                 },
                 [](esito_caso& r) {
                     return std::vector<passo_stato>{
                         {stato_quv3_menu, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(10); }},  // RACE
                         {stato_quv3_evento, [&r](banco& b, quv3_gui& q, gui&) {
                              r.valori["indice"] = std::to_string(q.schermo_evento->indice);
                              r.valori["circuito"] = q.schermo_evento->circuiti[q.schermo_evento->indice];
                              // The folder's first entry, as the system lists it.
                              for (const auto& v : fs::directory_iterator(b.cartella() / "circuiti"))
                                  if (v.path().filename().string()[0] != '.') {
                                      // Directory order is unspecified, so the expected name is
                                      // taken from the same folder at run time instead of being
                                      // fixed in the test. Names starting with a dot are skipped.
                                      r.valori["primo"] = v.path().filename().string();
                                      break;
                                  }
                              b.clicca_widget(0);  // BACK
                          }},
                     };
                 },
                 nullptr,
                 [](banco&, const esito_caso& r) {
                     EXPECT_EQ(r.valori.at("indice"), "0");
                     EXPECT_EQ(r.valori.at("circuito"), r.valori.at("primo"));
                 }});

    c.push_back({"SlotPasswordTypedAsHexadecimal",
                 {},
                 nullptr,
                 [](esito_caso& r) {
                     return std::vector<passo_stato>{
                         {stato_quv3_menu, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(10); }},  // RACE
                         {stato_quv3_evento, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(1); }},  // SELECT
                         {stato_quv3_posto, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(32); }},
                         {stato_quv3_posto, [](banco& b, quv3_gui&, gui&) { b.premi_tasto(SDLK_1); }, 3},
                         {stato_quv3_posto, [](banco& b, quv3_gui&, gui&) { b.premi_tasto(SDLK_f); }, 3},
                         {stato_quv3_posto, [&r](banco& b, quv3_gui& q, gui&) {
                              // Taken after both keys but before RETURN: the password must still
                              // be 0, because typing changes only the field and RETURN stores the
                              // value.
                              r.valori["prima"] = std::to_string(q.schermo_posto->password);
                              b.premi_tasto(SDLK_RETURN);
                          }, 3},
                         {stato_quv3_posto, [&r](banco& b, quv3_gui& q, gui& g) {
                              r.valori["password"] = std::to_string(q.schermo_posto->password);
                              r.valori["campo"] = g.leggi_testo_input(32);
                              r.valori["stato"] = g.leggi_testo(17);
                              b.clicca_widget(1);  // SELECT: the race, whose menu leaves it
                          }, 3},
                         {stato_quv3_gara, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(0); }, 3},  // LEAVE
                         {stato_quv3_gara, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(151); }, 3},  // YES
                     };
                 },
                 nullptr,
                 [](banco&, const esito_caso& r) {
                     EXPECT_EQ(r.valori.at("prima"), "0");
                     EXPECT_EQ(r.valori.at("campo"), "1f");
                     // 1f read as hexadecimal is 1 * 16 + 15 = 31; the field itself goes on
                     // showing the digits as typed.
                     EXPECT_EQ(r.valori.at("password"), "31");
                     EXPECT_EQ(r.valori.at("stato"), "FREE!");
                 }});

    // The circuit icon: a whole icona.raw, a short one (the BMP instead), neither file (the black picture).
    struct icona {
        const char* nome;
        // raw_intero and raw_corto write the same path, so a row sets at most one of them; with
        // both, the short file would replace the whole one.
        bool raw_intero, raw_corto, con_bmp;
        int r, g, b;
    };
    // Each source has its own colour, so the centre pixel tells which one was shown: blue for the
    // raw file, green for the BMP, black for neither. The first row keeps the BMP in place to
    // prove that a whole raw file takes precedence over it.
    for (const icona& i : {icona{"WholeIconRawIsShown", true, false, true, 0, 0, 255},
                           icona{"ShortIconRawFallsBackToTheBmp", false, true, true, 0, 200, 0},
                           icona{"NoIconFallsBackToBlack", false, false, false, 0, 0, 0}}) {
        std::map<std::string, std::string> file;
        if (i.con_bmp)
            file["circuiti/demo/icone/icona.bmp"] = bmp_tinta(16, 16, colore{0, 200, 0, 255});
        if (i.raw_intero) {
            std::string raw;
            // Makes 512 * 512 pixels of 3 bytes, 786432 bytes in all. The explicit length 3 is
            // needed because the literal starts with a zero byte, at which a plain conversion to
            // std::string would stop and give an empty string.
            for (int k = 0; k < 512 * 512; ++k)
                raw += std::string("\x00\x00\xff", 3);
            file["circuiti/demo/icone/icona.raw"] = raw;
        }
        // 1000 bytes, far below the 786432 of a whole icon. The filling is white, so a short file
        // shown by mistake could not pass for the green BMP.
        if (i.raw_corto)
            file["circuiti/demo/icone/icona.raw"] = std::string(1000, '\xff');
        // The lambdas run long after this loop has ended, when i no longer exists, so the values
        // they need are copied out and captured by value.
        const bool con_bmp = i.con_bmp;
        const int r = i.r, g = i.g, bl = i.b;
        const std::string nome_schermata = i.nome;
        c.push_back({i.nome, file,
                     [con_bmp](const fs::path& radice) {
                         // Leaving the BMP out of the file map is not enough, since the fixture
                         // tree may bring its own; fs::remove simply returns false if there is
                         // none.
                         if (!con_bmp)
                             fs::remove(radice / "circuiti/demo/icone/icona.bmp");
                     },
                     [nome_schermata](esito_caso& e) {
                         return std::vector<passo_stato>{
                             {stato_quv3_menu, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(10); }},  // RACE
                             {stato_quv3_evento, [&e, nome_schermata](banco& b, quv3_gui& q, gui&) {
                                  const colore c = centro_immagine(b);
                                  // The colour travels through the map as text, for example "0 200
                                  // 0", and verifica parses it back into its channels.
                                  std::ostringstream s;
                                  s << c.r << " " << c.g << " " << c.b;
                                  e.valori["colore"] = s.str();
                                  e.valori["texture"] = std::to_string(q.schermo_evento->texture_icona);
                                  e.valori["modello"] = q.schermo_evento->circuito ? "1" : "0";
                                  b.salva_schermata("icona");
                                  b.clicca_widget(0);  // BACK
                              }},
                         };
                     },
                     nullptr,
                     [r, g, bl](banco&, const esito_caso& e) {
                         // The circuit itself must have loaded, which separates a missing icon
                         // from the missing model of the earlier case.
                         EXPECT_EQ(e.valori.at("modello"), "1");
                         std::istringstream s(e.valori.at("colore"));
                         colore c{};
                         s >> c.r >> c.g >> c.b;
                         EXPECT_TRUE(vicino(c, r, g, bl)) << c << " against " << r << " " << g << " " << bl;
                     }});
    }
    return c;
}

class Selezione : public ::testing::TestWithParam<caso> {};

}  // namespace

// Runs one row of the table: builds the tree, changes it, plays the steps from intro to QUIT, then
// checks. verifica comes after the program has ended but while the bench is still alive, so its
// log can still be read.
TEST_P(Selezione, OnAFixtureTree)
{
    const caso& c = GetParam();
    impostazioni imp = con_interfaccia(400, 300);
    // Must be set before the bench is constructed from imp.
    imp.file = c.file;
    banco b(imp);
    // Runs between the building of the tree and the start of the program, so that removals act on
    // files already in place and the program sees the result from its first read.
    if (c.prepara)
        c.prepara(b.cartella());
    // Declared ahead of the steps and the frame hook, which both refer to it until esegui returns.
    esito_caso r;
    std::vector<passo_stato> passi{{stato_quv3_intro, [](banco& b, quv3_gui&, gui&) { b.clicca(40, 30); }}};
    // The vector returned by passi lives until the loop ends, so its steps can be moved out
    // instead of copied.
    for (passo_stato& p : c.passi(r))
        passi.push_back(std::move(p));
    passi.push_back({stato_quv3_menu, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(0); }});  // QUIT
    opzioni_stati o;
    o.salta_transizioni = true;
    // Adapts the case's three-argument hook to the two-argument one of the options by adding r,
    // and does nothing for cases without a hook.
    o.ogni_frame = [&](banco& b, quv3_gui& q) {
        if (c.ogni_frame)
            c.ogni_frame(b, q, r);
    };
    const int esito = b.esegui(per_stati(passi, r.stati, o));
    // A non-fatal check, so verifica still runs after a bad exit code and its messages, some with
    // the log, help to explain it.
    EXPECT_EQ(esito, 0);
    c.verifica(b, r);
}

// The row's nome becomes part of the test's name, so it has to be unique and made only of letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Interfaccia, Selezione, ::testing::ValuesIn(casi()),
                         [](const ::testing::TestParamInfo<caso>& i) { return std::string(i.param.nome); });
