/*
 * Checks that the options record is written in a fixed text layout, read back unchanged, and read
 * as far as possible from damaged files. Loads start from a record of defaults, and the expected
 * record is those defaults plus the fields a file should change, compared byte by byte. The
 * simulation flags live in the global flag_simulazione, outside the record but inside the file, so
 * tests that load them set it back to 0.
 */
#include "cartella_temporanea.h"

#include "QUV3base.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {
// The exact file a save of the defaults gives, down to trailing spaces and tabs. The damaged files
// below are made from it by searching for pieces of this text, so a change in the layout must be
// carried into those searches too.
const char* const testo_predefinito =
    "CNFG\n\nCONFIG: QUV3OPTIONS\nVERSIONE: 1.0\n\n"
    "RESOLUTIONS: 8\n"
    "\t800 \t800 \t1024 \t1024 \t1280 \t1280 \t1344 \t1680 \n"
    "\t600 \t500 \t768 \t640 \t960 \t800 \t840 \t1050 \n"
    "SCREENMODES:\n0\n32 32\n0 0\n0\n-1 2.00\n0 1\n\n"
    "Kr8:\n15\n1 1\n0.50\n\n"
    "SOUND:\n0.50 1.00 1.00 0.00 1.00\n\n"
    "INPUT: 38\n"
    " 28 29 30 31 97 115 13 32 46 45 43 112 49 50 51 52 55 56 57 48 42 103 107 108 120 122 109 110 118 104"
    " 257 258 259 260 261 262 263 264\n0\n2\n"
    "COMMANDS: 4\n"
    "  0.500 0.500 0.500\n 2130706432 -2147483648 1.00 0 0\n"
    "  0.500 0.500 0.500\n 2130706432 -2147483648 1.00 0 1\n"
    "  0.500 0.500 0.500\n 2130706432 -2147483648 1.00 0 2\n"
    "  0.500 0.500 0.500\n 2130706432 -2147483648 1.00 0 3\n"
    "1.00 1.00 0.00000 0\n0\n7.85340\n\n"
    "NETWORK:\nPLAYER\n0\n16\n0\n3a7f9b2a\n0 4 2 100000000\n\n"
    "SIMULATION:\n0 0\n\n"
    "FEEDBACK:\n0.270 0.500 0.300 1.000\n0.900 0.600\n-0.900 0.600\n1.00 1.00\n\n"
    "GAME:\n32\n0 0\n1.00 1.00 1.00 1.00\n\n"
    "REPLAYMEMHACK 1000000\nSKYBOXHACK 3\nNOAUTOCALIBRATIONHACK 0\nFBOSTENCILHACK -1\nDELAYSWAPHACK 1\n"
    "RUNINWINDOWHACK 0\nSHADOWOFFSETSHACK 0.800000 1.000000 0.000000 0.000000\nEXTRAHACKFLAG 0\n";

opzioni predefinite()
{
    opzioni o{};
    o.imposta_predefiniti();
    return o;
}

bool uguali(const opzioni& a, const opzioni& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

TEST(Opzioni, DefaultsAreWrittenInTheFileLayoutByteForByte)
{
    cartella_temporanea c;
    opzioni o = predefinite();
    ASSERT_TRUE(o.salva());
    EXPECT_EQ(cartella_temporanea::leggi("config/opzioni.config"), testo_predefinito);
    EXPECT_FALSE(std::filesystem::exists("config/opzioni.config.tmp"));
}

TEST(Opzioni, SaveThenLoadGivesTheSameRecord)
{
    cartella_temporanea c;
    opzioni o = predefinite();
    // The values differ from the defaults because the record that loads them starts from the
    // defaults: a field the file lost would otherwise pass unnoticed. Decimals stay within the
    // digits the layout keeps, as a rounded value would not come back bit for bit.
    o.numero_modi = 3;
    o.larghezze_modo[2] = 1920;
    o.altezze_modo[2] = 1080;
    o.anisotropia = 16.0f;
    o.flag_video = 0x117;
    // Last of the 38 key codes.
    o.tasti[37] = 300;
    o.comandi[2].asse = {-32768, 32767, 1.5f, 1, 7};
    o.angolo_sterzo = 2.61780f;
    std::snprintf(o.nome_giocatore, sizeof o.nome_giocatore, "Mario_R");
    // Larger than a signed 32-bit int can hold, so it must be written and read as unsigned.
    o.codice_rete = 0xdeadbeef;
    o.angolo_altoparlante_dx = -1.25f;
    o.forza_ia = 0.85f;
    o.fbostencilhack = 0;
    // The window line carries its four numbers only when this is 1, so finestra could not make the
    // round trip with the default 0.
    o.runinwindowhack = 1;
    o.finestra[2] = 1024;
    o.finestra[3] = 600;
    o.shadowoffsetshack[3] = -0.25f;
    flag_simulazione = 0x1001;
    ASSERT_TRUE(o.salva());
    // Cleared between save and load, so that the value checked below can only come from the file.
    flag_simulazione = 0;
    opzioni letto = predefinite();
    ASSERT_TRUE(letto.carica());
    EXPECT_EQ(flag_simulazione, 0x1001);
    flag_simulazione = 0;
    EXPECT_TRUE(uguali(o, letto));
    // Saves what was loaded and loads it again, to show that a second pass loses nothing either.
    EXPECT_TRUE(letto.salva());
    opzioni ancora = predefinite();
    ASSERT_TRUE(ancora.carica());
    flag_simulazione = 0;
    EXPECT_TRUE(uguali(o, ancora));
}

TEST(Opzioni, MalformedFilesKeepTheValuesReadSoFar)
{
    // modifica takes the default text and returns the damaged one; atteso makes the same change on
    // a default record that the load should make.
    struct caso {
        const char* nome;
        std::function<std::string(std::string)> modifica;
        bool riuscita;
        std::function<void(opzioni&)> atteso;  // applied to the defaults
    };
    // Fifty codes from 100 to 149, then the control mode 1. The case that uses it adds the axis
    // count 3 behind.
    const std::string cinquanta_codici = [] {
        std::string s = "INPUT: 50\n";
        for (int i = 0; i < 50; ++i)
            s += " " + std::to_string(100 + i);
        return s + "\n1\n";
    }();
    // Forty widths from 1000, forty heights from 500, then 5 as the current mode. It replaces the
    // text up to the "32 32" line, which stays.
    const std::string quaranta_modi = [] {
        std::string s = "RESOLUTIONS: 40\n";
        for (int i = 0; i < 40; ++i)
            s += "\t" + std::to_string(1000 + i) + " ";
        s += "\n";
        for (int i = 0; i < 40; ++i)
            s += "\t" + std::to_string(500 + i) + " ";
        return s + "\nSCREENMODES:\n5\n";
    }();
    // Only the wrong magic makes the load fail. Damage after it still gives true, with the values
    // read until then and defaults for the rest.
    const caso casi[] = {
        {"no FEEDBACK block: GAME still read",
         [](std::string t) {
             t = sostituisci(t, "FEEDBACK:\n0.270 0.500 0.300 1.000\n0.900 0.600\n-0.900 0.600\n1.00 1.00\n\n", "");
             // 12 instead of 32 shows that GAME was really read and not just left at its default.
             return sostituisci(t, "GAME:\n32\n", "GAME:\n12\n");
         },
         true, [](opzioni& o) { o.piloti_ia = 12; }},
        {"misspelt DELAYSWAPHACK falls back to 1",
         [](std::string t) { return sostituisci(t, "DELAYSWAPHACK 1", "DELAYSWAPHAK 0"); }, true, [](opzioni&) {}},
        {"missing FBOSTENCILHACK falls back to -1",
         [](std::string t) { return sostituisci(t, "FBOSTENCILHACK -1\n", ""); },
         true, [](opzioni&) {}},
        {"window line with its four values",
         [](std::string t) {
             t = sostituisci(t, "RUNINWINDOWHACK 0", "RUNINWINDOWHACK 1 0 0 1024 768");
             // The changed offset shows that exactly the four window numbers were taken and the
             // next label was found in step.
             return sostituisci(t, "SHADOWOFFSETSHACK 0.800000", "SHADOWOFFSETSHACK 0.500000");
         },
         true,
         [](opzioni& o) {
             o.runinwindowhack = 1;
             o.finestra[2] = 1024;
             o.finestra[3] = 768;
             o.shadowoffsetshack[0] = 0.5f;
         }},
        {"fifty key codes: 38 kept, surplus dropped",
         [&](std::string t) {
             size_t a = t.find("INPUT: 38");
             size_t b = t.find("COMMANDS:");
             return t.replace(a, b - a, cinquanta_codici + "3\n");
         },
         true,
         [](opzioni& o) {
             // Codes 100 to 137 are kept; the twelve others are read past, or the 1 and the 3 that
             // follow would land in the wrong fields.
             for (int i = 0; i < 38; ++i)
                 o.tasti[i] = 100 + i;
             o.modo_controllo = 1;
             o.numero_assi = 3;
         }},
        {"forty modes: 32 kept, surplus dropped",
         [&](std::string t) {
             size_t a = t.find("RESOLUTIONS:");
             size_t b = t.find("32 32");
             return t.replace(a, b - a, quaranta_modi);
         },
         true,
         [](opzioni& o) {
             o.numero_modi = 32;
             // Eight surplus entries are skipped in both rows: heights begin at 500 again, and the
             // mode after them is read as 5.
             for (int i = 0; i < 32; ++i) {
                 o.larghezze_modo[i] = 1000 + i;
                 o.altezze_modo[i] = 500 + i;
             }
             o.modo_corrente = 5;
         }},
        {"axis count of 9 and commands count of 9: four records, the rest in step",
         [](std::string t) {
             t = sostituisci(t, "0\n2\nCOMMANDS: 4\n", "0\n9\nCOMMANDS: 9\n");
             // The last number of the fourth record and the first of the next line are changed,
             // which shows that four records are read despite the 9 and that reading goes on in
             // the right place.
             t = sostituisci(t, "1.00 0 3\n1.00 1.00", "1.00 0 2\n1.50 1.00");
             return sostituisci(t, "PLAYER\n0\n16", "GIOCA\n0\n16");
         },
         true,
         [](opzioni& o) {
             o.numero_assi = 4;
             o.comandi[3].asse.asse = 2;
             o.guadagno_forza = 1.5f;
             // One letter shorter than PLAYER: the terminator falls on the R, so no old byte is
             // left for the raw comparison to find.
             std::snprintf(o.nome_giocatore, sizeof o.nome_giocatore, "GIOCA");
         }},
        {"negative axis and commands counts",
         [](std::string t) { return sostituisci(t, "0\n2\nCOMMANDS: 4\n", "0\n-3\nCOMMANDS: -3\n"); }, true,
         [](opzioni& o) { o.numero_assi = 2; }},
        {"over-long player name is cut to 31",
         [](std::string t) { return sostituisci(t, "PLAYER\n0\n16", std::string(100, 'p') + "\n0\n17"); }, true,
         [](opzioni& o) {
             // The field keeps 31 characters of the 100. The 17 after the name shows that the
             // other 69 were not left for the next value.
             std::snprintf(o.nome_giocatore, sizeof o.nome_giocatore, "%s", std::string(31, 'p').c_str());
             o.giocatori_max = 17;
         }},
        {"short file keeps what follows",
         [](std::string t) { return sostituisci(t.substr(0, t.find("INPUT:")), "0.50 1.00 1.00", "0.50 0.25 1.00"); },
         true, [](opzioni& o) { o.volume_posizionale = 0.25f; }},
        {"unreadable number stops the reading",
         [](std::string t) {
             // "zero" cannot be read as a number: the 7 before it is kept, while the 0.10 after it
             // must not reach the record.
             t = sostituisci(t, "Kr8:\n15\n1 1", "Kr8:\n7\nzero 2");
             return sostituisci(t, "SOUND:\n0.50", "SOUND:\n0.10");
         },
         true, [](opzioni& o) { o.passate_render = 7; }},
        {"wrong magic", [](std::string t) { return "CNFX" + t.substr(4); }, false, [](opzioni&) {}},
    };
    for (const caso& k : casi) {
        SCOPED_TRACE(k.nome);
        cartella_temporanea c;
        cartella_temporanea::scrivi("config/opzioni.config", k.modifica(testo_predefinito));
        opzioni o = predefinite();
        EXPECT_EQ(o.carica(), k.riuscita);
        opzioni atteso = predefinite();
        k.atteso(atteso);
        EXPECT_TRUE(uguali(o, atteso));
        // A load may have set the global, and the next case must not inherit it.
        flag_simulazione = 0;
    }
}

TEST(Opzioni, AMissingFileOrAWrongMagicIsAFailureThatKeepsTheDefaults)
{
    cartella_temporanea c;
    opzioni o = predefinite();
    EXPECT_FALSE(o.carica());
    EXPECT_TRUE(uguali(o, predefinite()));
    cartella_temporanea::scrivi("config/opzioni.config", "XXXX\n");
    EXPECT_FALSE(o.carica());
    // The wrong magic is logged as an error; the prefix test leaves out the time and the source
    // position, which vary.
    EXPECT_EQ(cartella_temporanea::ultima_riga_log().rfind("Exception! tipo file errato 0 ", 0), 0u);
}

TEST(Opzioni, AFailedSaveReturnsFalseAndLeavesTheOldFile)
{
    const char* const temporaneo = "config/opzioni.config.tmp";
    // Either way the temporary name is taken by something other than a plain file. The lambdas use
    // relative paths, so they must run after the temporary folder exists.
    const std::function<void()> guasti[] = {
        [&] { std::filesystem::create_directory(temporaneo); },  // the temporary file cannot be made
        [&] { std::filesystem::create_symlink("/dev/full", temporaneo); },  // its writing fails
    };
    for (const auto& guasto : guasti) {
        cartella_temporanea c;
        cartella_temporanea::scrivi("config/opzioni.config", "vecchio");
        guasto();
        opzioni o = predefinite();
        EXPECT_FALSE(o.salva());
        EXPECT_EQ(cartella_temporanea::leggi("config/opzioni.config"), "vecchio");
    }
}

TEST(Opzioni, SeriesAndEventFileRoundTrip)
{
    cartella_temporanea c;
    opzioni o = predefinite();
    std::snprintf(o.serie_corrente, sizeof o.serie_corrente, "formula_x");
    std::snprintf(o.evento_corrente, sizeof o.evento_corrente, "monza");
    ASSERT_TRUE(o.salva_serie_evento());
    EXPECT_EQ(cartella_temporanea::leggi("config/serie_evento.config"),
              "CNFG\n\nCONFIG: SERIE_EVENTO\nVERSIONE: 1.0\n\nSERIECORRENTE:  formula_x\nEVENTOCORRENTE: monza\n");
    opzioni letto = predefinite();
    ASSERT_TRUE(letto.carica_serie_evento());
    EXPECT_STREQ(letto.serie_corrente, "formula_x");
    EXPECT_STREQ(letto.evento_corrente, "monza");
    // Another magic: the load fails and the series read before stays.
    cartella_temporanea::scrivi("config/serie_evento.config", "QUVS\n");
    EXPECT_FALSE(letto.carica_serie_evento());
    EXPECT_STREQ(letto.serie_corrente, "formula_x");
}

TEST(Opzioni, ACommaDecimalLocaleChangesNeitherTheFileNorWhatIsRead)
{
    cartella_temporanea c;
    // A German numeric locale, built into the test's own folder.
    const std::string cartella_locale = (c.percorso() / "locali").string();
    std::filesystem::create_directory(cartella_locale);
    const std::string comando = "localedef -i de_DE -f ISO-8859-1 '" + cartella_locale + "/de_DE' >/dev/null 2>&1";
    // localedef can return an error code for mere warnings and still write the locale, so the test
    // is skipped only when the numeric part is absent as well.
    if (std::system(comando.c_str()) != 0 && !std::filesystem::exists(cartella_locale + "/de_DE/LC_NUMERIC"))
        GTEST_SKIP() << "localedef cannot build de_DE here";
    // The C library looks for locales in LOCPATH when setlocale runs. It is unset right
    // afterwards, before the check, so that a failure does not leave it in the environment.
    setenv("LOCPATH", cartella_locale.c_str(), 1);
    const char* tedesco = std::setlocale(LC_NUMERIC, "de_DE");
    unsetenv("LOCPATH");
    ASSERT_NE(tedesco, nullptr);
    // Puts the "C" numeric locale back at the end of the scope, even when an ASSERT leaves the
    // test early.
    struct ripristina {
        ~ripristina() { std::setlocale(LC_NUMERIC, "C"); }
    } r;
    char prova[16];
    std::snprintf(prova, sizeof prova, "%.2f", 0.5);
    ASSERT_STREQ(prova, "0,50");  // the locale is in force for the rest of the program

    opzioni o = predefinite();
    ASSERT_TRUE(o.salva());
    EXPECT_EQ(cartella_temporanea::leggi("config/opzioni.config"), testo_predefinito);
    // Both numbers differ from the defaults and have decimals: a reader that followed the locale
    // would stop at the point and take 0 from "0.25".
    cartella_temporanea::scrivi("config/opzioni.config",
                                sostituisci(testo_predefinito, "SOUND:\n0.50 1.00", "SOUND:\n0.25 0.75"));
    opzioni letto = predefinite();
    ASSERT_TRUE(letto.carica());
    flag_simulazione = 0;
    o.suono_piattaforma = 0.25f;
    o.volume_posizionale = 0.75f;
    EXPECT_TRUE(uguali(o, letto));
    std::snprintf(prova, sizeof prova, "%.2f", 0.5);
    EXPECT_STREQ(prova, "0,50");  // and the caller's locale is given back
}
