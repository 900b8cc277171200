// The scene file, its terrain section and the sky file, read into their descriptions (no GL).
#include "LetturaScena.h"
#include "foundation/cartella_temporanea.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// Runs the reader on a stream holding the text; returns what it threw ("" when nothing).
std::string leggi_testo(const std::string& testo, const std::function<void(lettore_scena&)>& leggi)
{
    // The stream is a temporary file that disappears when closed, so the texts need no names or
    // clean-up.
    std::FILE* f = std::tmpfile();
    std::fwrite(testo.data(), 1, testo.size(), f);
    // Besides going back to the first character, C requires a repositioning between writing to a
    // stream and reading from it.
    std::rewind(f);
    std::string lanciato;
    try {
        // The reader lives inside the try block, so it is gone before the stream is closed below,
        // whether or not it threw.
        lettore_scena l(f);
        leggi(l);
    } catch (const char* t) {
        lanciato = t;
    }
    std::fclose(f);
    return lanciato;
}

// The index shows up in the first coordinate and in the radius, so a shifted list is noticed:
// model 2 has centre x 2 and radius 12.
std::string modelli(int n, const char* nome = "pista")
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += std::string("MOD ") + nome + " " + std::to_string(i) + " 1 2 " + std::to_string(10 + i) + "\n";
    return s;
}

// The 0 after CAM is not stored. Camera i leaves the three floats i, 3, -i, so camera 1 starts at
// index 3 of the flat list.
std::string telecamere(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "CAM 0 " + std::to_string(i) + " 3 " + std::to_string(-i) + "\n";
    return s;
}

// The 'S' section's values: 4 + 16 floats, a token, 12 floats, two tokens and a float, 12 floats, two
// tokens and a float.
std::string sezione_s()
{
    // The section letter is left out, so that a case can put S in front, place the values after an
    // E section or omit the letter altogether.
    std::string s;
    for (int i = 0; i < 20; ++i)
        s += "1 ";
    s += "X ";
    for (int i = 0; i < 12; ++i)
        s += "2 ";
    s += "A B 3 ";
    for (int i = 0; i < 12; ++i)
        s += "4 ";
    return s + "C D 5\n";
}

const std::string testa = "Y3DC a b c d\n";

}  // namespace

TEST(LetturaScena, ReadsModelsCamerasAndTheLSection)
{
    descrizione_scena d;
    std::string dopo;
    EXPECT_EQ(leggi_testo(testa + modelli(3) + "TFINE\n" + telecamere(2) + "L 45.0 x 90.0\nTERRENO",
                          [&](lettore_scena& l) {
                              leggi_scena(l, d);
                              char t[lettore_scena::lunghezza_token];
                              // Reading one more token shows where the reader stopped: a value too
                              // many or too few in the closing section would give another word
                              // here.
                              l.token(t);
                              dopo = t;
                          }),
              "");
    ASSERT_EQ(d.modelli.size(), 3u);
    EXPECT_EQ(d.modelli[2].nome, "pista");
    EXPECT_FLOAT_EQ(d.modelli[2].centro[0], 2.0f);
    EXPECT_FLOAT_EQ(d.modelli[2].raggio, 12.0f);
    ASSERT_EQ(d.telecamere.size(), 6u);
    EXPECT_FLOAT_EQ(d.telecamere[3], 1.0f);
    EXPECT_FLOAT_EQ(d.telecamere[5], -1.0f);
    EXPECT_EQ(d.chiusura, 'L');
    // Degrees are divided by the rounded factor 57.3, so the expected value must use it too and
    // not pi / 180.
    EXPECT_FLOAT_EQ(d.latitudine, 45.0f / 57.3f);
    EXPECT_FLOAT_EQ(d.rotazione, 90.0f / 57.3f);
    EXPECT_EQ(dopo, "TERRENO");
}

// Where the counts cut the lists off, the next token already belongs to what follows; the stream must
// end up at the terrain section each time, with the sun at its default.
TEST(LetturaScena, CutOffsAndClosingSectionsLeaveTheStreamAtTheTerrain)
{
    // telecamere counts cameras, while the description stores three floats for each, hence the
    // factor 3 in the check.
    struct caso {
        const char* nome;
        std::string testo;
        size_t modelli, telecamere;
        char chiusura;
    };
    // At 100 models or 50 cameras the reader stops by count and does not look for a terminator.
    // After the 50th camera it goes straight into the S values and reports S although no letter
    // was there. An E section has its own values first and then those of S.
    const caso casi[] = {
        {"100 models, no terminator", testa + modelli(100) + telecamere(1) + "S " + sezione_s(), 100, 1, 'S'},
        {"50 cameras, S without its letter", testa + modelli(1) + "T\n" + telecamere(50) + sezione_s(), 1, 50, 'S'},
        {"E section", testa + modelli(2) + "T\n" + telecamere(3) + "E 1 2 x " + sezione_s(), 2, 3, 'E'},
        {"no models, no cameras", testa + "T\nS " + sezione_s(), 0, 0, 'S'},
    };
    for (const caso& c : casi) {
        descrizione_scena d;
        std::string dopo;
        EXPECT_EQ(leggi_testo(c.testo + "TERRENO\n",
                              [&](lettore_scena& l) {
                                  leggi_scena(l, d);
                                  char t[lettore_scena::lunghezza_token];
                                  l.token(t);
                                  dopo = t;
                              }),
                  "")
            << c.nome;
        EXPECT_EQ(d.modelli.size(), c.modelli) << c.nome;
        EXPECT_EQ(d.telecamere.size(), 3 * c.telecamere) << c.nome;
        EXPECT_EQ(d.chiusura, c.chiusura) << c.nome;
        // The default latitude is 45 / 57.3, the same value an L section with 45.0 gives.
        EXPECT_FLOAT_EQ(d.latitudine, 0.7853403f) << c.nome;
        EXPECT_FLOAT_EQ(d.rotazione, 0.0f) << c.nome;
        EXPECT_EQ(dopo, "TERRENO") << c.nome;
    }
}

TEST(LetturaScena, RefusesABadMagicAShortFileAndAnOverLongToken)
{
    // Gives the test a log of its own, whose first line is checked below.
    cartella_temporanea c;
    struct caso {
        const char* nome;
        std::string testo;
        const char* lanciato;
    };
    // The magic case must stay first, because its message is looked for in the first log line. The
    // long token has 128 characters, one more than the limit, and is refused rather than cut.
    const caso casi[] = {
        {"magic", "Y3DX a b c d T S " + sezione_s(), testo_non_y3dc},
        {"empty", "", testo_errore_lettura_scena},
        {"short S section", testa + "T S 1 2 3", testo_errore_lettura_scena},
        {"not a number", testa + "MOD pista 1 due 3 4 T S " + sezione_s(), testo_errore_lettura_scena},
        {"long token", testa + "MOD " + std::string(128, 'n') + " 1 2 3 4 T S " + sezione_s(),
         testo_errore_lettura_scena},
    };
    for (const caso& k : casi) {
        descrizione_scena d;
        // The left side is a std::string, so the texts are compared and not their addresses.
        EXPECT_EQ(leggi_testo(k.testo, [&](lettore_scena& l) { leggi_scena(l, d); }), k.lanciato) << k.nome;
    }
    EXPECT_EQ(cartella_temporanea::righe_log().front().find("Non y3dc") != std::string::npos, true);
    // A token of 127 characters is still a token.
    descrizione_scena d;
    EXPECT_EQ(leggi_testo(testa + "MOD " + std::string(127, 'n') + " 1 2 3 4 T S " + sezione_s(),
                          [&](lettore_scena& l) { leggi_scena(l, d); }),
              "");
    ASSERT_EQ(d.modelli.size(), 1u);
    EXPECT_EQ(d.modelli[0].nome.size(), 127u);
}

TEST(LetturaTerreno, InlineGridAndMissingSections)
{
    cartella_temporanea c;
    // Two planes of four values: 0.5 is the first of piano_s and 2 the last of piano_t.
    const std::string piani = " 0.5 0 0 1  0 0 0.5 2 ";
    // con_griglia is handed to the reader and tells it whether a grid exists. In rows that expect
    // an error, forma and piani_letti are not compared.
    struct caso {
        const char* nome;
        std::string testo;
        bool con_griglia;
        descrizione_terreno::forma_terreno forma;
        bool piani_letti;
        const char* lanciato;
    };
    // The refused sizes are told apart from short data by the error text. The 3 cell case carries
    // its full nine heights, and the 16384 cell case has none yet still gives the terrain error,
    // so the size is checked before the heights are read.
    const caso casi[] = {
        {"inline", "TERRENO { erba 2 64 1.5 0.25" + piani + "1 2 3 4 } FINE SEGUE", false,
         descrizione_terreno::in_linea, true, ""},
        {"grid form with a grid", "TERRENO erba 1.5 0.25" + piani + "FINE SEGUE", true,
         descrizione_terreno::da_griglia, true, ""},
        // Without a grid the planes are not read: the next tokens stay for the caller.
        {"grid form without a grid", "TERRENO erba 1.5 0.25 FINE SEGUE", false, descrizione_terreno::da_griglia,
         false, ""},
        {"another word", "NIENTE SEGUE", false, descrizione_terreno::nessuno, false, ""},
        {"end of file", "", false, descrizione_terreno::nessuno, false, ""},
        {"inline, short", "TERRENO { erba 2 64 1.5 0.25" + piani + "1 2 3", false, descrizione_terreno::nessuno,
         false, testo_errore_lettura_scena},
        {"inline, 3 cells", "TERRENO { erba 3 64 1 0" + piani + "1 2 3 4 5 6 7 8 9 }", false,
         descrizione_terreno::nessuno, false, testo_terreno_errato},
        {"inline, 16384 cells", "TERRENO { erba 16384 64 1 0" + piani + "}", false, descrizione_terreno::nessuno,
         false, testo_terreno_errato},
        {"inline, cell 0", "TERRENO { erba 2 0 1 0" + piani + "1 2 3 4 }", false, descrizione_terreno::nessuno,
         false, testo_terreno_errato},
        {"inline, 0 cells", "TERRENO { erba 0 64 1 0" + piani + "}", false, descrizione_terreno::nessuno, false,
         testo_terreno_errato},
    };
    for (const caso& k : casi) {
        descrizione_terreno t;
        std::string dopo;
        EXPECT_EQ(leggi_testo(k.testo,
                              [&](lettore_scena& l) {
                                  leggi_terreno(l, k.con_griglia, t);
                                  char p[lettore_scena::lunghezza_token];
                                  // prova_token reports the end of the stream through its result
                                  // instead of throwing, which the end of file case needs.
                                  if (l.prova_token(p))
                                      dopo = p;
                              }),
                  k.lanciato)
            << k.nome;
        // After an error the description may be partly filled, so nothing in it is checked.
        if (*k.lanciato)
            continue;
        EXPECT_EQ(t.forma, k.forma) << k.nome;
        EXPECT_EQ(t.piani_letti, k.piani_letti) << k.nome;
        if (k.forma != descrizione_terreno::nessuno) {
            // Reaching SEGUE means that the closing word FINE, and the brace of the inline form,
            // were consumed.
            EXPECT_EQ(dopo, "SEGUE") << k.nome;
            EXPECT_EQ(t.materiale, "erba") << k.nome;
            EXPECT_FLOAT_EQ(t.fattore_dettaglio, 1.5f) << k.nome;
            EXPECT_FLOAT_EQ(t.ausiliario, 0.25f) << k.nome;
        }
        if (k.piani_letti) {
            EXPECT_FLOAT_EQ(t.piano_s[0], 0.5f) << k.nome;
            EXPECT_FLOAT_EQ(t.piano_t[3], 2.0f) << k.nome;
        }
    }
    descrizione_terreno t;
    leggi_testo("TERRENO { erba 2 64 1.5 0.25" + piani + "1 2 3 4 }", [&](lettore_scena& l) { leggi_terreno(l, false, t); });
    EXPECT_EQ(t.celle, 2);
    EXPECT_FLOAT_EQ(t.lato, 64.0f);
    // 2 cells a side mean 2 x 2 heights, stored row by row: index = row * celle + column.
    ASSERT_EQ(t.altezze.size(), 4u);
    EXPECT_FLOAT_EQ(t.altezze[1], 2.0f);   // row 0, column 1
    EXPECT_FLOAT_EQ(t.altezze[2], 3.0f);   // row 1, column 0
}

namespace {

std::string fotogramma(float altezza)
{
    // Each list carries its index in the values: colour i starts with i and single value i is 10 +
    // i. A list read one entry short or long moves the later numbers.
    std::string s = "ALTEZZA " + std::to_string(altezza) + " NUVOLE 0.3 TERZO 7 a b c d e env.bmp LIVELLO 2.0\n";
    for (int i = 0; i < 9; ++i)
        s += "T" + std::to_string(i) + " " + std::to_string(i) + " 0.5 0.25\n";
    for (int i = 0; i < 8; ++i)
        s += "Q" + std::to_string(i) + " " + std::to_string(10 + i) + "\n";
    return s;
}

// The declared count and the number of keyframes written are separate, so the header can promise
// more than the text holds. Sun heights go 0.5, 0, -0.5.
std::string cielo(int n, int scritti)
{
    std::string s = "CNFG CONFIG: SKYDOME VERSIONE: 1.0 FOTOGRAMMI " + std::to_string(n) + "\n";
    for (int i = 0; i < scritti; ++i)
        s += fotogramma(0.5f - 0.5f * static_cast<float>(i));
    return s;
}

}  // namespace

TEST(LetturaCielo, KeyframeCountsAndRefusals)
{
    cartella_temporanea c;
    struct caso {
        const char* nome;
        std::string testo;
        size_t fotogrammi;
        const char* lanciato;
    };
    // A count above three is cut to three: with 5 declared and 3 written, reading a fourth would
    // hit the end and throw. Zero and negative counts are refused as a wrong file type, while 2
    // keyframes out of 3 are a reading error.
    const caso casi[] = {
        {"three", cielo(3, 3), 3, ""},
        {"five read as three", cielo(5, 3), 3, ""},
        {"one", cielo(1, 1), 1, ""},
        {"zero", cielo(0, 0), 0, testo_tipo_file_errato},
        {"negative", cielo(-2, 0), 0, testo_tipo_file_errato},
        {"magic", "CNFX" + cielo(3, 3).substr(4), 0, testo_tipo_file_errato},
        {"short", cielo(3, 2), 0, testo_errore_lettura_scena},
    };
    for (const caso& k : casi) {
        descrizione_cielo d;
        EXPECT_EQ(leggi_testo(k.testo, [&](lettore_scena& l) { leggi_cielo(l, d); }), k.lanciato) << k.nome;
        if (!*k.lanciato) {
            EXPECT_EQ(d.fotogrammi.size(), k.fotogrammi) << k.nome;
        }
    }
    descrizione_cielo d;
    leggi_testo(cielo(3, 3), [&](lettore_scena& l) { leggi_cielo(l, d); });
    // The middle keyframe is right only if the first was consumed exactly. The last colour and the
    // last single value, 10 + 7 = 17, are checked for the same reason.
    const fotogramma_letto& f = d.fotogrammi[1];
    EXPECT_FLOAT_EQ(f.altezza_sole, 0.0f);
    EXPECT_FLOAT_EQ(f.base_nuvole, 0.3f);
    EXPECT_FLOAT_EQ(f.terzo_valore, 7.0f);
    EXPECT_EQ(f.mappa, "env.bmp");
    EXPECT_FLOAT_EQ(f.livello_mappa, 2.0f);
    EXPECT_FLOAT_EQ(f.colori[8][0], 8.0f);
    EXPECT_FLOAT_EQ(f.colori[8][2], 0.25f);
    EXPECT_FLOAT_EQ(f.valori[7], 17.0f);
}
