// The vehicle presentation file: the demo car's presentation loads whole under GL; the file's sections,
// conversions, limits and malformed variants through the parsing half; load failures leave nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Installazione.h"
#include "Kr8_Composizione.h"
#include "Kr8_Geometria.h"
#include "Kr8_Materiale.h"
#include "Rombex.h"
#include "Veicolo3d.h"
#include "VeicoloModello.h"
#include "game/contenuto_gioco.h"

// The GL test bench's window and state (its header's temporary folder would clash with the foundation's).
namespace banco_gl {
// Declared by hand, so these three signatures have to stay equal to the bench's own definitions
// when either side changes.
bool apri();
const char* errore();
void ripristina_stato();
}  // namespace banco_gl

namespace {

std::string testo_demo()
{
    // The file is read from the source tree on each call, with the current directory as the root
    // when the variable is unset. A file that cannot be opened gives an empty text, which con then
    // reports as a missing marker.
    const char* sorgente = std::getenv("QUV_SOURCE_DIR");
    std::ifstream f(std::string(sorgente ? sorgente : ".") + "/content/data/veicoli/gt86/oggetti/veicolo.y3dv");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The demo text with the first occurrence of da replaced by a.
std::string con(const std::string& da, const std::string& a, std::string testo = testo_demo())
{
    const size_t i = testo.find(da);
    // EXPECT and not ASSERT, because a fatal assertion can only return from a void function. When
    // da is missing the failure is recorded and the text goes back unchanged.
    EXPECT_NE(i, std::string::npos) << da;
    if (i != std::string::npos)
        testo.replace(i, da.size(), a);
    return testo;
}

// The demo text cut just before the first occurrence of marca.
std::string fino_a(const std::string& marca)
{
    const std::string t = testo_demo();
    // If marca is not in the text, find gives npos and substr returns the whole text. A "cut" case
    // would then read whole, and its expected end-of-file message would fail to match.
    return t.substr(0, t.find(marca));
}

// Parses the text; returns the text thrown, "" when it reads whole.
std::string leggi(const std::string& testo, descrizione_veicolo3d& d)
{
    // The parser takes a FILE*, so the text goes through a temporary stream that vanishes on
    // fclose. The rewind is required between writing and reading the same stream, and it puts the
    // parser at the first byte.
    std::FILE* f = std::tmpfile();
    std::fwrite(testo.data(), 1, testo.size(), f);
    std::rewind(f);
    std::string esito;
    try {
        leggi_descrizione_veicolo3d(f, d);
    } catch (const char* t) {
        // The parser reports errors by throwing a C string. It is copied into esito, so closing
        // the stream comes after both outcomes and an untouched esito means success.
        esito = t;
    }
    std::fclose(f);
    return esito;
}

// For tests that only care about the message: the description is filled and thrown away.
std::string leggi(const std::string& testo)
{
    auto d = std::make_unique<descrizione_veicolo3d>();
    return leggi(testo, *d);
}

// The demo car's copied content in a temporary folder, under the GL test bench's context.
class Presentazione : public ::testing::Test {
protected:
    // As a fixture member the folder is built before SetUp and destroyed after TearDown, so it
    // outlives the model that loads from it.
    cartella_temporanea cartella;
    veicolo_modello* v = nullptr;
    void SetUp() override
    {
        // A fatal failure here skips the test body but still runs TearDown, which is why v starts
        // as nullptr instead of being left indeterminate.
        ASSERT_TRUE(banco_gl::apri()) << banco_gl::errore();
        banco_gl::ripristina_stato();
        ASSERT_TRUE(copia_contenuto_costruito("veicoli/gt86"));
        v = new veicolo_modello("gt86", "pilota_base", "", "base", "GT86");
    }
    void TearDown() override { rilascia(v); }
};

}  // namespace

TEST_F(Presentazione, TheDemoCarLoadsWhole)
{
    // The call hands out a counted reference. The test must give back each one it takes with
    // rilascia, and the checks at the end depend on that balance.
    veicolo3d* p = v->ottieni_veicolo3d();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(v->presentazione, p);
    EXPECT_EQ(p->numero_campioni, 12);
    EXPECT_EQ(p->campioni[4].mappa_motore, 1);
    // Slot 4 is the only one with an engine map and a rumore_motore source; the loop below
    // requires a sampled sound in the other eleven. A null dynamic_cast means the source is of
    // another class.
    EXPECT_NE(dynamic_cast<rumore_motore*>(p->campioni[4].sorgente), nullptr);
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11})
        EXPECT_NE(dynamic_cast<suono_campionato*>(p->campioni[i].sorgente), nullptr) << i;
    // Slot 3 is one of the samples that the parser marks in non_ripete, slot 0 is not. Here the
    // mark has reached the sound source as ciclico 0 against 1.
    EXPECT_EQ(p->campioni[3].sorgente->ciclico, 0);
    EXPECT_EQ(p->campioni[0].sorgente->ciclico, 1);
    EXPECT_EQ(p->numero_telecamere(), 4);
    EXPECT_GE(p->numero_strumenti, 6);
    EXPECT_EQ(p->numero_anteprime, 7);
    EXPECT_EQ(p->tipo_ombra, 1);
    EXPECT_NE(p->mappa_occlusione, nullptr);
    ASSERT_EQ(p->materiali.numero, 3);
    EXPECT_STREQ(p->materiali.elemento(0)->nome, "gt86_luci_freno");

    // Drawing order: driver, steering wheel, chassis, cockpit, 8 models per wheel, hubs, arms, the wing.
    EXPECT_EQ(p->modelli.elemento(0), p->pilota3d);
    EXPECT_EQ(p->modelli.elemento(1), p->volante);
    EXPECT_EQ(p->inizio_telaio, 2);
    EXPECT_EQ(p->modelli.elemento(2), p->telaio);
    EXPECT_EQ(p->modelli.elemento(3), p->abitacolo);
    EXPECT_EQ(p->inizio_ruote, 4);
    // The offsets build on each other: wheels start at 4 and take 4 * 8 = 32 places, so hubs start
    // at 36, arms at 40 and the wing at 44, for 45 models in all. Adding a model earlier in the
    // list shifts every later start.
    EXPECT_EQ(p->inizio_mozzi, 4 + 4 * 8);
    EXPECT_EQ(p->inizio_sospensioni, p->inizio_mozzi + 4);
    EXPECT_EQ(p->inizio_alettoni, p->inizio_sospensioni + 4);
    EXPECT_EQ(p->modelli.numero, p->inizio_alettoni + 1);
    // Two compounds: their own models in slots 0 and 1, the plain wheel in 2 to 7.
    EXPECT_STREQ(p->ruote.elemento(0)->nome, "pneumatico_ant_0");
    EXPECT_STREQ(p->ruote.elemento(1)->nome, "pneumatico_ant_1");
    for (int i = 2; i < 8; ++i)
        EXPECT_STREQ(p->ruote.elemento(i)->nome, "pneumatico_ant") << i;
    // The wheel list is flat, indexed by wheel * 8 + slot. Index 2 * 8 + 1 = 17 is therefore slot
    // 1 of the third wheel, the first of the rear ones.
    EXPECT_STREQ(p->ruote.elemento(2 * 8 + 1)->nome, "pneumatico_post_1");
    EXPECT_STREQ(p->mozzi.elemento(0)->nome, "mozzo_sosp_ant_sx");
    EXPECT_STREQ(p->sospensioni3d.elemento(3)->nome, "sosp_post_dx");

    // One batch per distinct material, each pair using its batch's material.
    int coppie = 0;
    for (int b = 0; b < p->numero_lotti; ++b) {
        const lotto_materiale& l = p->lotti[b];
        // The first pair stands for the whole batch, so a batch must never be empty. A pair holds
        // two indices: the model in modelli, then the material in that model's own list.
        const coppia_lotto& prima = l.coppie.front();
        const materiale3d* m = p->modelli.elemento(prima.modello)->materiali.elemento(prima.materiale);
        for (const coppia_lotto& c : l.coppie)
            EXPECT_EQ(p->modelli.elemento(c.modello)->materiali.elemento(c.materiale), m);
        // Only later batches are compared, since inequality is symmetric and the earlier ones were
        // already checked against this one.
        for (int a = b + 1; a < p->numero_lotti; ++a) {
            const coppia_lotto& altra = p->lotti[a].coppie.front();
            EXPECT_NE(p->modelli.elemento(altra.modello)->materiali.elemento(altra.materiale), m);
        }
        coppie += static_cast<int>(l.coppie.size());
    }
    int gruppi = 0;
    for (int i = 0; i < p->modelli.numero; ++i)
        gruppi += p->modelli.elemento(i)->materiali.numero;
    // The pairs over all batches must add up to the material entries over all models. A material
    // left out of the batches would not be drawn with them, and would show here as a smaller sum.
    EXPECT_EQ(coppie, gruppi);

    // Chassis and wing are copies of their own; the wing carries a clone of its geometry.
    composizione3d* condivisa = composizione3d::carica("chassis_base");
    // A different pointer shows that the car does not use the composition that carica returns for
    // the same name, so changes to the car's chassis stay its own. The reference taken for the
    // comparison is released at once.
    EXPECT_NE(condivisa, p->telaio);
    rilascia(condivisa);
    composizione3d* ala = p->alettoni3d.elemento(0);
    ASSERT_EQ(ala->geometrie.numero, 2);
    EXPECT_GE(ala->geometrie.elemento(0)->numero_vertici, 50);
    // Equal vertex counts with different pointers are what tell a clone from a second reference to
    // the same geometry.
    EXPECT_EQ(ala->geometrie.elemento(1)->numero_vertici, ala->geometrie.elemento(0)->numero_vertici);
    EXPECT_NE(ala->geometrie.elemento(1), ala->geometrie.elemento(0));

    // Shared by the model; the last release empties its slot.
    veicolo3d* q = v->ottieni_veicolo3d();
    // The second request finds the slot filled and returns the same object with one more
    // reference. Releasing q leaves p's reference, so the slot stays; releasing p is the last one
    // and clears it.
    EXPECT_EQ(q, p);
    rilascia(q);
    EXPECT_EQ(v->presentazione, p);
    rilascia(p);
    EXPECT_EQ(v->presentazione, nullptr);
}

TEST_F(Presentazione, AFailedLoadLeavesNoPresentation)
{
    struct caso {
        const char* nome;
        std::string file;       // removed, or "" to write the text below
        std::string testo;
    } casi[] = {
        {"missing composition", "veicoli/gt86/oggetti/volante.kr8c", ""},
        {"missing sample", "veicoli/gt86/suoni/urto.aiff", ""},
        {"missing occlusion map", "veicoli/gt86/materiali/occlusionmap_gt86.bmp", ""},
        {"not a presentation file", "", "Y3DX " + testo_demo().substr(5)},
        {"too many samples", "", con("CAMPIONI 12", "CAMPIONI 13")},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Copied again for each case, so that the file removed or rewritten by the previous one is
        // back and only the present damage is being tested.
        copia_contenuto_costruito("veicoli/gt86");
        // An empty file name selects the rewriting of the presentation file instead of a removal.
        // The paths are relative and resolve against the current directory.
        if (!c.file.empty())
            std::remove(c.file.c_str());
        else
            cartella_temporanea::scrivi("veicoli/gt86/oggetti/veicolo.y3dv", c.testo);
        std::string esito;
        try {
            // Should a load succeed unexpectedly, its reference is released and esito stays empty,
            // so the comparison below fails without a leak.
            rilascia(v->ottieni_veicolo3d());
        } catch (const char* t) {
            esito = t;
        }
        // The caller gets one general message whatever went wrong. Thirteen samples, for instance,
        // make the parser throw "Troppi Sample Base", yet that text does not come out of
        // ottieni_veicolo3d.
        EXPECT_EQ(esito, "Impossibile caricare y3dv");
        EXPECT_EQ(v->presentazione, nullptr);
        const auto righe = cartella_temporanea::righe_log();
        ASSERT_FALSE(righe.empty());
        // rfind with position 0 can only match at the start, so this is a prefix test and the rest
        // of the log line is free. The ASSERT above keeps back() off an empty list.
        EXPECT_EQ(righe.back().rfind("Exception! Impossibile caricare y3dv", 0), 0u) << righe.back();
    }
}

// Each row alters the demo text in a single place, so the message can be put down to that change.
// An empty expected message means the text reads whole.
TEST(FilePresentazione, SectionLimitsAndTheirMessages)
{
    struct caso {
        const char* nome;
        std::string testo;
        const char* esito;
    } casi[] = {
        {"the demo file", testo_demo(), ""},
        {"13 samples", con("CAMPIONI 12", "CAMPIONI 13"), "Troppi Sample Base"},
        {"a negative sample count", con("CAMPIONI 12", "CAMPIONI -1"), "Troppi Sample Base"},
        {"a camera key of the old format", con("TELECAMERE 4", "CAMERE 4"), "Vecchio Formato Telecamere!"},
        {"65 cameras", con("TELECAMERE 4", "TELECAMERE 65"), "Troppe telecamere"},
        {"a negative camera count", con("TELECAMERE 4", "TELECAMERE -2"), "Troppe telecamere"},
        {"65 instruments", con("STRUMENTI 0 6", "STRUMENTI 0 65"), "Troppa strumentaz"},
        {"a negative instrument count", con("STRUMENTI 0 6", "STRUMENTI 0 -6"), "Troppa strumentaz"},
        {"65 previews", con("ANTEPRIME 7", "ANTEPRIME 65"), "Troppi schemini"},
        {"a negative preview count", con("ANTEPRIME 7", "ANTEPRIME -7"), "Troppi schemini"},
        {"a negative material count", con("MATERIALI 3", "MATERIALI -3"), "numero errato"},
        {"an unknown instrument kind", con("ABS         SPIA", "GIRI SPIA"), "Strumentazione sconosciuta"},
        {"an unknown instrument style", con("ABS         SPIA", "ABS LUCE"), "Strumentazione sconosciuta"},
        {"an over-long instrument text", con("%3.0f", std::string(200, 'x')), "parola troppo lunga"},
        {"not a presentation file", "Y3DX" + testo_demo().substr(4), "File non Y3DV"},
        {"cut in the materials", fino_a("MAT gt86_spia"), "fine del file inattesa"},
        {"cut in the samples", fino_a("SAMPLE trasmissione"), "fine del file inattesa"},
        {"cut in the cameras", fino_a(" 0.0 2.2 6.5"), "fine del file inattesa"},
        {"cut in the instruments", fino_a("ABS         SPIA"), "fine del file inattesa"},
        {"cut in the previews", fino_a("-1.2 1.2 -0.2 1.4"), "fine del file inattesa"},
    };
    // The limit messages also fix the order of the checks: a count of 65 is refused as such,
    // although the text holds far fewer entries, so it is judged before the entries are read.
    for (const caso& c : casi)
        EXPECT_EQ(leggi(c.testo), c.esito) << c.nome;
}

TEST(FilePresentazione, SamplesAreConvertedSlotBySlot)
{
    auto d = std::make_unique<descrizione_veicolo3d>();
    ASSERT_EQ(leggi(testo_demo(), *d), "");
    ASSERT_EQ(d->numero_campioni, 12);
    const campione_veicolo* c = d->campioni;
    // Values of the demo file, converted by hand.
    EXPECT_FLOAT_EQ(c[0].fattore, 0.6f * 1800);
    // The scaling depends on the slot. In slot 0 the factor 0.6 becomes 0.6 * 1800 = 1080, in slot
    // 1 0.00002 is divided by 0.00043555556 to about 0.0459, and in slot 9 0.002 * 500 gives 1.
    EXPECT_FLOAT_EQ(c[0].frequenza, 11025);
    EXPECT_FLOAT_EQ(c[0].pendenza_frequenza, 0.5f);
    EXPECT_FLOAT_EQ(c[1].fattore, 0.00002f / 0.00043555556f);
    EXPECT_FLOAT_EQ(c[1].pendenza_frequenza, 0.4f * 500);
    EXPECT_FLOAT_EQ(c[2].fattore, 0.35f * 1800);
    EXPECT_FLOAT_EQ(c[2].pendenza_frequenza, 0.3f * 1800);
    EXPECT_FLOAT_EQ(c[3].fattore, 0.4f * 1800);
    EXPECT_TRUE(d->non_ripete[3]);
    EXPECT_TRUE(d->non_ripete[7]);
    EXPECT_TRUE(d->non_ripete[8]);
    EXPECT_FALSE(d->non_ripete[0]);
    // The engine: no frequency law in its line, so the default slope 0.1 is converted.
    EXPECT_EQ(d->database_campioni[4], "motore_cicli.config");
    // 0.1 / 0.00020933335 is about 477.7. A default that skipped the conversion would leave 0.1
    // here, so defaults must be set before the conversion runs.
    EXPECT_FLOAT_EQ(c[4].pendenza_frequenza, 0.1f / 0.00020933335f);
    EXPECT_FLOAT_EQ(c[4].motore[0], 0.12f);
    // Engine values are not all treated alike: this one is divided, 0.5 becoming about 2388.5,
    // while entries 0 and 5 are compared with plain literals.
    EXPECT_FLOAT_EQ(c[4].motore[1], 0.5f / 0.00020933335f);
    EXPECT_FLOAT_EQ(c[4].motore[5], 0.1f);
    EXPECT_FLOAT_EQ(c[6].fattore, 0.5f);
    EXPECT_FLOAT_EQ(c[9].fattore, 0.002f * 500);
    EXPECT_FLOAT_EQ(c[10].fattore, 0.001f * 500);
    EXPECT_FLOAT_EQ(c[11].fattore, 0.0f);
    EXPECT_FLOAT_EQ(c[7].guadagno, 0.9f);
    EXPECT_FLOAT_EQ(c[7].soglia, 0.8f);
    EXPECT_FLOAT_EQ(c[7].volume_max, 1.0f);

    // Three samples: only slots 0 to 2 are read and converted.
    const std::string t = testo_demo();
    const size_t da = t.find("SAMPLE urto"), a = t.find("TELECAMERE");
    auto tre = std::make_unique<descrizione_veicolo3d>();
    // The text is joined from the part before the fourth sample and the part from the cameras on,
    // and the count is lowered to match. With the count left at 12 the parser would look for
    // samples where the cameras begin.
    ASSERT_EQ(leggi(con("CAMPIONI 12", "CAMPIONI 3", t.substr(0, da) + t.substr(a)), *tre), "");
    EXPECT_EQ(tre->numero_campioni, 3);
    EXPECT_FLOAT_EQ(tre->campioni[2].fattore, 0.35f * 1800);
    // In the full file slot 3 has factor 720 and the non-repeating mark. Here it must stay zero,
    // unmarked and without a file name.
    EXPECT_FLOAT_EQ(tre->campioni[3].fattore, 0.0f);
    EXPECT_FALSE(tre->non_ripete[3]);
    EXPECT_EQ(tre->file_campioni[3], "");
    // The camera count shows that the parser is still in step with the text after the shorter
    // sample section.
    EXPECT_EQ(tre->numero_telecamere, 4);
}

TEST(FilePresentazione, CameraTokensLandInTheirFields)
{
    // One camera whose tokens are 1 to 32, and kinds 0 to 3 and 7 mapped to their modes.
    std::string camera;
    // Each token is its own position, so an expected value names the token a field came from.
    // Position 16 holds the letter K, replaced below by the camera kind.
    for (int i = 1; i <= 32; ++i)
        camera += (i == 16 ? std::string("K") : std::to_string(i)) + " ";
    const std::string t = testo_demo();
    const size_t da = t.find("TELECAMERE"), a = t.find("STRUMENTI");
    struct caso {
        int tipo, modo;
    } casi[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {7, 0}};
    for (const caso& c : casi) {
        std::string voce = camera;
        voce.replace(voce.find("K"), 1, std::to_string(c.tipo));
        auto d = std::make_unique<descrizione_veicolo3d>();
        ASSERT_EQ(leggi(t.substr(0, da) + "TELECAMERE 1\n" + voce + "\n" + t.substr(a), *d), "");
        ASSERT_EQ(d->numero_telecamere, 1);
        const telecamera_veicolo& k = d->telecamere[0];
        // The mapping is not the identity: kinds 1 and 2 swap, 3 stays, and the unknown kind 7
        // falls back to mode 0.
        EXPECT_EQ(k.modo, c.modo) << c.tipo;
        // The other tokens are the same in every case, so checking their fields once is enough.
        if (c.tipo != 0)
            continue;
        EXPECT_EQ(k.posizione[0], 1);
        EXPECT_EQ(k.posizione[2], 3);
        EXPECT_EQ(k.angoli[0], 4);
        EXPECT_EQ(k.angoli[2], 6);
        EXPECT_EQ(k.vicino, 7);
        EXPECT_EQ(k.non_usati[0], 8);
        EXPECT_EQ(k.non_usati[1], 9);
        EXPECT_EQ(k.lontano, 10);
        EXPECT_EQ(k.semialtezza, 11);
        EXPECT_EQ(k.guadagno, 12);
        EXPECT_EQ(k.limite_ombre, 13);
        EXPECT_EQ(k.intervallo_ombre, 14);
        EXPECT_EQ(k.parametro_materiali, 15);
        // The two ambient scales are the converted fields: 17 * 0.00055555557 is about 0.00944 and
        // 18 gives 0.01.
        EXPECT_FLOAT_EQ(k.scala_ambiente[0], 17 * 0.00055555557f);
        EXPECT_FLOAT_EQ(k.scala_ambiente[1], 18 * 0.00055555557f);
        EXPECT_EQ(k.distanza_riferimento, 19);
        EXPECT_EQ(k.livello_filtro, 20);
        EXPECT_EQ(k.livello_secco, 21);
        EXPECT_EQ(k.taglio, 22);
        // The echo tokens run in triples of gain, delay and feedback, not as three separate
        // arrays. Index 0 takes tokens 23 to 25 and index 2 takes 29 to 31.
        EXPECT_EQ(k.guadagni_eco[0], 23);
        EXPECT_EQ(k.ritardi_eco[0], 24);
        EXPECT_EQ(k.retroazione_eco[0], 25);
        EXPECT_EQ(k.guadagni_eco[2], 29);
        EXPECT_EQ(k.ritardi_eco[2], 30);
        EXPECT_EQ(k.retroazione_eco[2], 31);
    }
    // No cameras at all is a file that loads.
    auto nessuna = std::make_unique<descrizione_veicolo3d>();
    EXPECT_EQ(leggi(t.substr(0, da) + "TELECAMERE 0\n" + t.substr(a), *nessuna), "");
    EXPECT_EQ(nessuna->numero_telecamere, 0);
}

TEST(FilePresentazione, InstrumentsAndTheShadowLine)
{
    auto d = std::make_unique<descrizione_veicolo3d>();
    // Must match the demo line to the last space, or con finds nothing to replace.
    const std::string ago = "CONTAGIRI   LANCETTA 0 - gt86_lancetta   -0.30 0.86 -0.62  20 0.07   0.06 0.01 0 0.03";
    ASSERT_EQ(leggi(con(ago, "CONTAGIRI LANCETTA 0 - gt86_lancetta 0 0 0 0 0.1  0.06 0.01 1000 0.01"), *d), "");
    const strumento_veicolo& s = d->strumenti[0];
    EXPECT_EQ(s.tipo, strumento_contagiri);
    EXPECT_EQ(s.stile, stile_lancetta);
    // For the needle the threshold is multiplied, 1000 * 0.00020933335 = 0.20933335, and the scale
    // is divided, 0.01 / 0.00020933335 = 47.770699.
    EXPECT_FLOAT_EQ(s.soglia, 0.20933335f);
    EXPECT_FLOAT_EQ(s.scala, 47.770699f);
    EXPECT_EQ(d->materiali_strumenti[0], "gt86_lancetta");
    EXPECT_STREQ(d->strumenti[1].testo, "%3.0f");
    EXPECT_FALSE(d->strumenti[1].testo_letterale);
    EXPECT_EQ(d->strumenti[2].montaggio, 1);
    EXPECT_EQ(d->strumenti[3].param1, 2);      // BILFRENATA
    EXPECT_EQ(d->strumenti[3].param2, 3000);
    EXPECT_EQ(d->strumenti[4].testo[0], '*');  // the bar's glyph code 42
    // The bar's text array carries small numbers, not printable text: this is the value 8, not the
    // digit '8'.
    EXPECT_EQ(d->strumenti[4].testo[2], 8);
    EXPECT_FLOAT_EQ(d->strumenti[4].soglia, 5000 * 0.00020933335f);
    // Unlike the needle's, the bar's scale is multiplied: 7400 becomes about 1.549, in the same
    // unit as its threshold, 5000 becoming about 1.047.
    EXPECT_FLOAT_EQ(d->strumenti[4].scala, 7400 * 0.00020933335f);
    EXPECT_EQ(d->strumenti[5].tipo, strumento_abs);
    EXPECT_FLOAT_EQ(d->strumenti[5].soglia, 0.5f);
    EXPECT_EQ(d->tipo_ombra, 1);
    EXPECT_FLOAT_EQ(d->ombra[0], 0.6f);
    EXPECT_FLOAT_EQ(d->ombra[1], -1.0f);
    EXPECT_FLOAT_EQ(d->ombra[4], 2.3f);

    // A digital text that is no safe number format is kept to be drawn as it stands.
    auto f = std::make_unique<descrizione_veicolo3d>();
    ASSERT_EQ(leggi(con("%3.0f", "%s%n"), *f), "");
    EXPECT_TRUE(f->strumenti[1].testo_letterale);

    // Without the shadow-kind line the kind stays 1 and the token read in its place is the shadow key.
    auto con_tipo = std::make_unique<descrizione_veicolo3d>();
    // The demo's value 1 equals the default, so only a different number proves that the line is
    // really read.
    ASSERT_EQ(leggi(con("SHADOWTYPE 1", "SHADOWTYPE 2"), *con_tipo), "");
    EXPECT_EQ(con_tipo->tipo_ombra, 2);
    auto manca = std::make_unique<descrizione_veicolo3d>();
    ASSERT_EQ(leggi(con("SHADOWTYPE 1\n", ""), *manca), "");
    EXPECT_EQ(manca->tipo_ombra, 1);
    // The shadow values keep their places, which shows that the token read while looking for the
    // kind was not lost.
    EXPECT_FLOAT_EQ(manca->ombra[0], 0.6f);
    EXPECT_FLOAT_EQ(manca->ombra[3], -2.3f);
}

TEST(FilePresentazione, DigitalTextsAcceptOneSmallFloatFormat)
{
    // Accepted are texts with at most one f, e or g conversion of modest width and precision, and
    // %% as a plain percent sign. Refused are conversions that would use a number as a pointer or
    // integer, a second conversion with no argument left, flags, and a lone %.
    const std::pair<const char*, bool> casi[] = {
        {"%3.0f", true},   {"%1.2f km", true}, {"%f", true},     {"%e", true},   {"%12.10g", true},
        {"100%%", true},   {"", true},         {"%s", false},    {"%n", false},  {"%f%f", false},
        {"%999f", false},  {"%1.999f", false}, {"%d", false},    {"%", false},   {"%-3f", false},
    };
    for (auto [testo, sicuro] : casi)
        EXPECT_EQ(formato_strumento_sicuro(testo), sicuro) << testo;
}

TEST(FilePresentazione, DebrisNormals)
{
    const float x[3] = {0.1f, 0, 0}, doppio_x[3] = {-0.2f, 0, 0}, z[3] = {0, 0, 0.1f}, nullo[3] = {0, 0, 0};
    float n[3];
    // The sides are parallel, so their cross product is zero and has no direction to normalise.
    // The normal must then be exactly +y, and the same holds for a side of zero length.
    normale_frammento(x, doppio_x, n);
    EXPECT_EQ(n[0], 0.0f);
    EXPECT_EQ(n[1], 1.0f);
    EXPECT_EQ(n[2], 0.0f);
    normale_frammento(x, nullo, n);
    EXPECT_EQ(n[1], 1.0f);
    normale_frammento(z, x, n);   // z x x = +y
    EXPECT_FLOAT_EQ(n[1], 1.0f);
    // Swapping the sides turns the normal over, so the order of the arguments matters.
    normale_frammento(x, z, n);
    EXPECT_FLOAT_EQ(n[1], -1.0f);
    // A fixed seed makes whatever is drawn from std::rand the same on every run.
    std::srand(7);
    frammento_veicolo f;
    for (int i = 0; i < 100; ++i) {
        inizializza_frammento(f);
        // The squared length is enough, since it is 1 exactly when the length is. The ranges below
        // are half open: the lower bound may occur, the upper may not.
        EXPECT_NEAR(f.normale[0] * f.normale[0] + f.normale[1] * f.normale[1] + f.normale[2] * f.normale[2], 1.0f, 1e-5);
        EXPECT_GE(f.offset[1], 0.0f);
        EXPECT_LT(f.offset[1], 1.0f);
        EXPECT_GE(f.lato1[0], -0.2f);
        EXPECT_LT(f.lato1[0], 0.2f);
    }
}

TEST(FilePresentazione, AVehicleFolderWithoutItsVersionFileCountsAsInstalled)
{
    cartella_temporanea c;
    // Only the models folder is copied, so the vehicle's folder exists without a version file.
    copia_contenuto("veicoli/gt86/modelli");
    char versione[lunghezza_versione];
    EXPECT_TRUE(versione_installata("gt86", contenuto_serie, versione, nullptr));
    // With no file to read, the version reported is the default "1.0". A vehicle with no folder at
    // all is not installed, as the next call shows.
    EXPECT_STREQ(versione, "1.0");
    EXPECT_FALSE(versione_installata("nessuno", contenuto_serie, versione, nullptr));
}
