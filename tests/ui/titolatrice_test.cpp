// The race display's layout reader against small fixtures in a vehicle folder of the run tree, and the demo
// car's own layout.
#include "ui/banco_ui.h"
#include "ui/sequenza.h"

#include "Kr8_Font.h"
#include "Titolatrice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace banco_ui;
namespace fs = std::filesystem;

namespace {

// Gives the tests a throwaway vehicle, "prova", in the run tree, with two fonts and 66 icons
// copied from the demo car, and turns layout text into files that the reader loads by series and
// vehicle name. A test makes its banco first, builds this on the banco's folder, then runs its
// checks in a step of esegui, where one titolatrice serves several loads and is released at the
// end. The copies need the gt86 files to be in the tree already.
class fixture_hud {
public:
    explicit fixture_hud(const fs::path& run) : run_(run)
    {
        fs::create_directories(run_ / "veicoli/prova/gui");
        fs::create_directories(run_ / "veicoli/prova/icone");
        // copy_file throws when the target exists, so a run folder can take this fixture only
        // once.
        fs::copy_file(run_ / "veicoli/gt86/gui/Titol_Font.bmp", run_ / "veicoli/prova/gui/Titol_Font.bmp");
        fs::copy_file(run_ / "veicoli/gt86/gui/Titol_Font.bmp", run_ / "veicoli/prova/gui/Altro_Font.bmp");
        // Two more than the 64 icons a layout can hold. The pictures are identical, so only the
        // names tell them apart.
        for (int i = 0; i < 66; ++i)
            fs::copy_file(run_ / "veicoli/gt86/icone/luce_rossa.bmp",
                          run_ / "veicoli/prova/icone" / ("i" + std::to_string(i) + ".bmp"));
        // This vehicle gets a gui folder but no Titol_Font.bmp, which makes the default font fail
        // to load.
        fs::create_directories(run_ / "veicoli/senzafont/gui");
    }
    // Writes the layout under a new series name and loads it; returns the series name.
    std::string carica(titolatrice& t, const std::string& testo, const char* veicolo = "prova")
    {
        // The name must be new each time: loading the series already held reads nothing, so a
        // reused name would leave the previous layout under test.
        const std::string serie = "s" + std::to_string(++n_);
        scrivi(serie, testo, veicolo);
        t.carica(serie.c_str(), veicolo);
        return serie;
    }
    void scrivi(const std::string& serie, const std::string& testo, const char* veicolo = "prova")
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a load follows. An existing file is overwritten, but a missing gui folder is not created
        // and nothing would be written.
        std::ofstream(run_ / "veicoli" / veicolo / "gui" / ("titolatrice_" + serie + ".hud")) << testo;
    }

private:
    fs::path run_;
    int n_ = 0;
};

// Returns the text thrown by f, or an empty string if nothing was thrown. Only const char* is
// caught; an exception of another type goes on to the caller.
std::string lanciato(const std::function<void()>& f)
{
    try {
        f();
    } catch (const char* t) {
        return t;
    }
    return "";
}

// The shortest header for a page shown in every session type: hide mask 0, session bits 7. It ends
// in a newline so that element lines can be appended directly.
const char* const pagina = "PAGINA STANDARD NASCONDI 0 SESSIONI 7\n";

}  // namespace

// The checks use EXPECT, not ASSERT: a failed ASSERT would return from the step's lambda and skip
// rilascia.
TEST(Titolatrice, PagesElementsAndOptionsAreReadAsTheirKeywordsSay)
{
    banco b;
    fixture_hud f(b.cartella());
    const int esito = b.esegui(sequenza({
        {0, [&](banco&, gui&) {
             titolatrice* t = new titolatrice();
             f.carica(*t, "PAGINA STANDARD NASCONDI 80 SESSIONI 7\nSTATICO LEGENDA 1 2 3 4 POS FINE 0\n"
                          "PAGINA HUD X 0 X 1\nINCLASS POSPILOTA 1 2 3 2 DIMFONT 0.8 1 FINE 1F\n"
                          "PAGINA C0 X 3 X 4\nSTATICO POSRUOTA1 0 0 1 1 CONFRONTO 2 5 FINE 0\n"
                          "STATICO POSRUOTA0 0 0 1 1 COLOREBASE 1 0 0 0.5 FINE 0\n"
                          "STATICO ANGRUOTA0XYZ 0 0 1 1 COLOREBASE 1 0 0 1 COLOREATTIVO 0 1 0 1 FINE 0\n"
                          "BANDIERABLU TEMPPRESSRUOTA2 0 0 1 1 PARAMETRI 1 2 3 4 FORMICONE 1 2 3 4 FINE 2\n"
                          "NUOVOCONSEGUIMENTO SFONDO 0 0 1 1 DIMFONT 5 6 PARAMETRI 7 8 9 10 FORMTEMPI 0 60 60 1000 X 10\n"
                          "END\nSTATICO MARCIA 0 0 1 1 FINE 0\n");
             // A page word packs the group in the low byte, the hide mask in the next and the
             // session bits above. Numbers are read as hex: "NASCONDI 80" gives 0x80, so the word
             // is 0x78040.
             EXPECT_EQ(t->pagine[0], 64u | 0x80u << 8 | 7u << 16);
             // X stands where NASCONDI and SESSIONI would be, and the numbers still count: the
             // words in those places are only labels.
             EXPECT_EQ(t->pagine[1], 128u | 1u << 16);
             EXPECT_EQ(t->pagine[2], 192u | 3u << 8 | 4u << 16);
             EXPECT_EQ(t->pagine[3], 0u);
             const elemento_titolatrice& legenda = t->elementi[0];
             EXPECT_EQ(legenda.contenuto, contenuto_legenda);
             EXPECT_STREQ(legenda.testo, "POS");
             EXPECT_FLOAT_EQ(legenda.p1, 4.0f);   // the height, without DIMFONT or PARAMETRI
             EXPECT_FLOAT_EQ(legenda.p2, 4.0f);
             EXPECT_FLOAT_EQ(legenda.colore_base[3], 1.0f);
             // Without FORMICONE or FORMTEMPI the four format numbers keep their defaults, 100 60
             // 60 100.
             EXPECT_EQ(legenda.f1, 100);
             EXPECT_EQ(legenda.f4, 100);
             EXPECT_NE(legenda.font, nullptr);   // Titol_Font
             // Each page owns 200 consecutive slots, so page 1 starts at 200 and page 2 at 400.
             const elemento_titolatrice& pos = t->elementi[200];
             EXPECT_EQ(pos.condizione, 12);
             EXPECT_EQ(pos.contenuto, 5);
             EXPECT_FLOAT_EQ(pos.p1, 0.8f);
             EXPECT_FLOAT_EQ(pos.p2, 1.0f);
             EXPECT_FLOAT_EQ(pos.p3, 0.0f);
             EXPECT_FLOAT_EQ(pos.p4, 0.0f);
             EXPECT_EQ(pos.flag, 0x1Fu);
             const elemento_titolatrice* p2 = &t->elementi[400];
             EXPECT_EQ(p2[0].contenuto, 60);
             EXPECT_EQ(p2[0].soggetto, 2);
             EXPECT_EQ(p2[0].confronto, 5);
             EXPECT_EQ(p2[1].contenuto, 59);   // drawn as ACCELERAZIONE
             EXPECT_FLOAT_EQ(p2[1].colore_attivo[3], 0.5f);   // the base colour's copy
             EXPECT_EQ(p2[2].contenuto, 79);
             // An explicit COLOREATTIVO replaces the copy of the base colour: red 1 in the base, 0
             // here.
             EXPECT_FLOAT_EQ(p2[2].colore_attivo[0], 0.0f);
             EXPECT_FLOAT_EQ(p2[2].colore_attivo[1], 1.0f);
             EXPECT_EQ(p2[3].condizione, 31);
             EXPECT_EQ(p2[3].contenuto, 141);
             EXPECT_FLOAT_EQ(p2[3].p4, 4.0f);
             // FORMICONE and FORMTEMPI fill the same fields f1 to f4; here the third number of 1 2
             // 3 4, below the fourth of 0 60 60 1000.
             EXPECT_EQ(p2[3].f3, 3);
             EXPECT_EQ(p2[4].condizione, 70);
             EXPECT_FLOAT_EQ(p2[4].p1, 7.0f);   // PARAMETRI after DIMFONT replaces it
             EXPECT_EQ(p2[4].f4, 1000);
             // The flags are hex too, and the closing word is X instead of FINE, so 10 is read as
             // 0x10.
             EXPECT_EQ(p2[4].flag, 0x10u);
             EXPECT_EQ(p2[5].contenuto, 0);      // after END
             rilascia(t);
         }},
    }));
    EXPECT_EQ(esito, 0);
}

TEST(Titolatrice, LoadsEndQuietlyWhereTheFormatEndsAndKeepWhatWasRead)
{
    banco b;
    fixture_hud f(b.cartella());
    const std::string legenda_lunga(300, 'L'), icona_lunga(100, 'I');
    const int esito = b.esegui(sequenza({
        {0, [&](banco& b, gui&) {
             // One object takes all the loads below. Each must start from an empty model, or the
             // zeros expected after a load would show leftovers from the one before.
             titolatrice* t = new titolatrice();
             // A page line right after a page line: taken as an unknown condition.
             f.carica(*t, std::string(pagina) + "PAGINA HUD X 0 X 1\nSTATICO MARCIA 0 0 1 1 FINE 0\n");
             EXPECT_NE(t->pagine[0], 0u);
             EXPECT_EQ(t->pagine[1], 0u);
             // The load stopped at the second page line, so the element after it was never read.
             EXPECT_EQ(t->elementi[0].contenuto, 0);
             // An element before the first page lands in slot 0 and gives way to the page's first.
             f.carica(*t, "STATICO MARCIA 0 0 1 1 FINE 0\n" + std::string(pagina) + "STATICO TACHIMETRO 0 0 1 1 FINE 0\n");
             EXPECT_EQ(t->elementi[0].contenuto, 41);
             // Slot 1 is empty, which shows that TACHIMETRO replaced MARCIA in slot 0 and was not
             // added after it.
             EXPECT_EQ(t->elementi[1].contenuto, 0);
             f.carica(*t, "STATICO MARCIA 0 0 1 1 FINE 0\n");
             EXPECT_EQ(t->elementi[0].contenuto, 42);
             EXPECT_EQ(t->pagine[0], 0u);   // never shown
             // Unknown keywords and a cut file keep what came before.
             f.carica(*t, std::string(pagina) + "STATICO MARCIA 0 0 1 1 FINE 0\nSTATICO NIENTE 0 0 1 1 FINE 0\n"
                                                "STATICO TACHIMETRO 0 0 1 1 FINE 0\n");
             EXPECT_EQ(t->elementi[0].contenuto, 42);
             // The unknown content NIENTE ends the whole load, not just its line: the valid
             // TACHIMETRO after it is missing too.
             EXPECT_EQ(t->elementi[1].contenuto, 0);
             f.carica(*t, std::string(pagina) + "STATICO MARCIA 0 0 1 1 FINE 0\nSTATICO TACHIMETRO 0 0");
             EXPECT_EQ(t->elementi[0].contenuto, 42);
             // 201 elements on one page run into the next page's first slot.
             std::string molti = pagina;
             for (int i = 0; i < 201; ++i)
                 molti += "STATICO MARCIA 0 0 1 1 FINE 0\n";
             f.carica(*t, molti);
             // Page 0 owns slots 0 to 199, so the 201st element falls in slot 200, the first of
             // page 1.
             EXPECT_EQ(t->elementi[200].contenuto, 42);
             EXPECT_EQ(t->elementi[201].contenuto, 0);
             // Seventeen page lines: the seventeenth ends the load.
             std::string pagine;
             for (int i = 0; i < 17; ++i)
                 pagine += "PAGINA 1 X 0 X 1\nSTATICO MARCIA 0 0 1 1 FINE 0\n";
             f.carica(*t, pagine);
             EXPECT_EQ(t->pagine[15], 1u | 1u << 16);
             // The sixteenth page has index 15 and starts at slot 15 * 200 = 3000.
             EXPECT_EQ(t->elementi[3000].contenuto, 42);
             // Over-long tokens are cut: a legend to 79, an icon name to 63 (that icon is not there).
             f.carica(*t, std::string(pagina) + "STATICO LEGENDA 0 0 1 1 " + legenda_lunga + " FINE 0\nSTATICO ICONA 0 0 1 1 " +
                              icona_lunga + " FINE 0\nSTATICO MARCIA 0 0 1 1 FINE 0\n");
             // The other 221 characters must be consumed as well, or they would be taken for the
             // next keyword; the MARCIA in slot 2 shows that reading stays in step.
             EXPECT_EQ(std::strlen(t->elementi[0].testo), 79u);
             EXPECT_EQ(std::strlen(t->elementi[1].testo), 63u);
             EXPECT_EQ(t->elementi[1].contenuto, 0);
             EXPECT_EQ(t->elementi[2].contenuto, 42);
             // A named font that cannot be had disables its element only.
             f.carica(*t, std::string(pagina) + "STATICO MARCIA 0 0 1 1 FONT Manca_Font FINE 0\n"
                                                "STATICO MARCIA 0 0 1 1 FONT Altro_Font FINE 0\n");
             EXPECT_EQ(t->elementi[0].contenuto, 0);
             EXPECT_EQ(t->elementi[1].contenuto, 42);
             EXPECT_NE(t->elementi[1].font, nullptr);
             // A missing named font is only logged and the load goes on, while a missing default
             // font throws out of carica.
             EXPECT_NE(b.log().find("Niente TextureFont2d"), std::string::npos);
             rilascia(t);
         }},
    }));
    EXPECT_EQ(esito, 0);
}

TEST(Titolatrice, IconsAreSharedByNameUpToSixtyFour)
{
    banco b;
    fixture_hud f(b.cartella());
    const int esito = b.esegui(sequenza({
        {0, [&](banco& b, gui&) {
             titolatrice* t = new titolatrice();
             f.carica(*t, std::string(pagina) + "STATICO ICONA 0 0 1 1 i0.bmp FINE 0\nSTATICO ICONAB_GAS 0 0 1 1 i0.bmp FINE 0\n"
                                                "STATICO ICONA_ABS 0 0 1 1 i0.bmp FINE 0\nSTATICO ICONA 0 0 1 1 manca.bmp FINE 0\n"
                                                "STATICO MARCIA 0 0 1 1 FINE 0\n");
             // Three elements with different contents share i0.bmp as one icon, and the unreadable
             // manca.bmp takes no place in the count.
             EXPECT_EQ(t->numero_icone, 1);
             EXPECT_NE(t->elementi[0].texture, 0u);
             EXPECT_EQ(t->elementi[1].texture, t->elementi[0].texture);
             EXPECT_EQ(t->elementi[2].texture, t->elementi[0].texture);
             EXPECT_EQ(t->elementi[3].contenuto, 0);   // its picture cannot be read
             EXPECT_EQ(t->elementi[4].contenuto, 42);
             std::string tante = pagina;
             for (int i = 0; i < 66; ++i)
                 tante += "STATICO ICONA 0 0 1 1 i" + std::to_string(i) + ".bmp FINE 0\n";
             f.carica(*t, tante);
             EXPECT_EQ(t->numero_icone, 64);
             // i0 to i63 fill the table, so slot 63 is the last to keep its content, 250 for
             // ICONA. The two beyond it are disabled, each in its own slot.
             EXPECT_EQ(t->elementi[63].contenuto, 250);
             EXPECT_EQ(t->elementi[64].contenuto, 0);
             EXPECT_EQ(t->elementi[65].contenuto, 0);
             EXPECT_NE(b.log().find("Exception! troppe texture"), std::string::npos);
             rilascia(t);
         }},
    }));
    EXPECT_EQ(esito, 0);
}

TEST(Titolatrice, ASeriesLoadsOnceAMissingFileKeepsTheModelAndTheDemoLayoutLoads)
{
    banco b;
    fixture_hud f(b.cartella());
    const int esito = b.esegui(sequenza({
        {0, [&](banco& b, gui&) {
             titolatrice* t = new titolatrice();
             EXPECT_TRUE(titolatrice::esiste("86_tribute", "gt86"));
             EXPECT_FALSE(titolatrice::esiste("86_tribute", "prova"));
             t->carica("86_tribute", "gt86");
             EXPECT_STREQ(t->serie, "86_tribute");
             EXPECT_EQ(t->pagine[0], 64u | 0x80u << 8 | 7u << 16);
             EXPECT_EQ(t->pagine[1], 128u | 7u << 16);
             EXPECT_EQ(t->pagine[2], 0x10u | 7u << 16);
             EXPECT_EQ(t->numero_icone, 5);
             // This has to come before the failing load further down, since it searches the whole
             // log so far.
             EXPECT_EQ(b.log().find("Exception!"), std::string::npos) << b.log();

             // The same series again reads nothing, even when its file changed.
             const std::string serie = f.carica(*t, std::string(pagina) + "STATICO MARCIA 0 0 1 1 FINE 0\n");
             f.scrivi(serie, std::string(pagina) + "STATICO TACHIMETRO 0 0 1 1 FINE 0\n");
             t->carica(serie.c_str(), "prova");
             // 42 is MARCIA from the first text; 41 would mean that the rewritten file had been
             // read.
             EXPECT_EQ(t->elementi[0].contenuto, 42);
             // A missing file: its path thrown, the model as it was.
             EXPECT_EQ(lanciato([&] { t->carica("manca", "prova"); }), "veicoli/prova/gui/titolatrice_manca.hud");
             // The series name is unchanged too, so the old layout still counts as the loaded one.
             EXPECT_STREQ(t->serie, serie.c_str());
             EXPECT_EQ(t->elementi[0].contenuto, 42);
             rilascia(t);
         }},
    }));
    EXPECT_EQ(esito, 0);
}

TEST(Titolatrice, WithoutTheDefaultFontTheLoadEndsByItsExceptionAndStillCountsAsLoaded)
{
    banco b;
    fixture_hud f(b.cartella());
    const int esito = b.esegui(sequenza({
        {0, [&](banco&, gui&) {
             titolatrice* t = new titolatrice();
             f.scrivi("cieca", std::string(pagina) + "STATICO SFONDO 0 0 1 1 FINE 0\nSTATICO MARCIA 0 0 1 1 FINE 0\n",
                      "senzafont");
             EXPECT_EQ(lanciato([&] { t->carica("cieca", "senzafont"); }), "Niente TextureFont2d");
             // Unlike with a missing file, the new series name is already in place when the
             // exception leaves carica, and the page read before the failure stays.
             EXPECT_STREQ(t->serie, "cieca");
             EXPECT_NE(t->pagine[0], 0u);
             // The matching name makes this call return at once, so the font error is reported
             // once and not on every call.
             EXPECT_EQ(lanciato([&] { t->carica("cieca", "senzafont"); }), "");   // counts as loaded
             // The exception leaves the object alive, so it still has to be released here.
             rilascia(t);
         }},
    }));
    EXPECT_EQ(esito, 0);
}
