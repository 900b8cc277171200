// Materials: the demo materials drawn on a lit quad, the GL state of the passes, and the material file in
// its three layouts (reading, writing back, and refusing bad files).
#include "Kr8_Cache.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_GL.h"
#include "Kr8_Materiale.h"
#include "Kr8_Shader.h"
#include "Kr8_Texture2d.h"
#include "banco_gl.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Loads materials from files or from text in memory, draws with them, and compares pixels, GL
// state and fields with expected values. Text goes through leggi_testo into materiale3d::leggi,
// and corpo turns a material back into text, so the two together give a round trip. The fixture
// points the material, program and texture lookups at one directory, and after a test checks that
// no material or texture is still held, so a test must release what it loads. Observer, shadow
// planes and camera parameter are static on materiale3d and outlive a test unless the test or
// TearDown puts them back.
void imposta_directory_tutte(const std::string& cartella)
{
    materiale3d::imposta_directory(cartella.c_str());
    shader3d::imposta_directory(cartella.c_str());
    texture2d::imposta_directory(cartella.c_str());
}

// Light 1 (the sky) gives a white ambient; light 0 adds nothing; no fog: a material then shows its own
// colour (the generated programs apply a gamma of 2, so they show the square root of it).
void luci_piatte()
{
    banco_gl::imposta_luci(0, 0, 1, false);
}

// The corners run clockwise seen from +z, with texture coordinates ((x + 1) / 2, (y + 1) / 2), so
// the texture covers the quad once: corner (-1, 1) takes (0, 1). The single normal holds for all
// four vertices.
void quad()
{
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0, 0);
    glVertex3f(-1, -1, 0);
    glTexCoord2f(0, 1);
    glVertex3f(-1, 1, 0);
    glTexCoord2f(1, 1);
    glVertex3f(1, 1, 0);
    glTexCoord2f(1, 0);
    glVertex3f(1, -1, 0);
    glEnd();
}

// Only for state that is one integer: a name that returns several values would write past v. A
// query that GL rejects writes nothing, so the result is then 0.
GLint intero_gl(GLenum nome)
{
    GLint v = 0;
    glGetIntegerv(nome, &v);
    return v;
}

// The result can be given straight to leggi_testo: it has no leading "Kr8M" word, which salva puts
// in front and leggi does not expect.
std::string corpo(materiale3d* m)
{
    return testo_scritto_da([&](std::FILE* f) { m->scrivi_corpo(f); });
}

// The caller owns one reference and must release it. When the text is refused, leggi throws the
// name given here as a const char*, which the tests of bad input compare.
materiale3d* leggi_testo(const std::string& testo, const char* nome)
{
    return leggi_testo_con(testo, [&](std::FILE* f) { return materiale3d::leggi(f, nome); });
}

// Head of a current-layout file up to, but not including, the FLAG line: tests append their own
// flags, units and programs. The 0.5 of SPECULARITA ends up in speculare[3].
const char* const testa_v7 =
    "VERSIONE: 7.0\nRIFLESSIONE: 1 1 1\nOPACITA: 1\nMETALLICITA: 0 0 0\nSPECULARITA: 0.5\nFATTFRESNEL: 0\n"
    "SPECEXP: 32\nEMISSIONE: 0 0 0\n";

}  // namespace

class Materiali : public TestGL {
protected:
    // Holds the files a test writes itself; the demo files come from the run directory set in
    // SetUp.
    cartella_temporanea cartella;
    void SetUp() override
    {
        TestGL::SetUp();
        imposta_directory_tutte(cartella_run("materiali"));
    }
    void TearDown() override
    {
        // EXPECT, not ASSERT, so that a leak is reported and the resets below still run; otherwise
        // one failing test would pass its directories and static values on to the next.
        EXPECT_EQ(cache_materiali.numero, 0) << "a test left materials cached";
        EXPECT_EQ(registro_texture.numero, 0) << "a test left textures registered";
        imposta_directory_tutte("");
        // A test may install a source that lives in its own body. Dropping the pointer first keeps
        // the reset on the next line, and later tests, from reaching an object that is already
        // destroyed.
        imposta_sorgente_capacita_gl(nullptr);
        ripristina_capacita_gl();
        materiale3d::imposta_ombre(false);
        materiale3d::imposta_posizione_osservatore(0, 0, 0);
        // The base goes last, mirroring SetUp, so the resets above run while its part of the
        // fixture is still in place.
        TestGL::TearDown();
    }
};

TEST_F(Materiali, EachDemoMaterialShowsItsColourOnALitQuad)
{
    struct sonda {
        // A pixel position and the colour expected there in bytes, 0 to 255; the comparison allows
        // 4 either way.
        int x, y, r, g, b;
    };
    struct caso {
        const char* nome;
        std::vector<sonda> sonde;
    };
    // The checker materials are probed in neighbouring squares 16 pixels apart: (8, 8) is light,
    // (24, 8) red, (24, 24) light again, which also catches a shifted or flipped texture. The
    // mixed colour of demo_campagna is the mean of both squares: (230 + 200) / 2 = 215 and (230 +
    // 40) / 2 = 135.
    const caso casi[] = {
        {"demo_piano", {{64, 64, 128, 204, 77}}},
        {"demo_colore", {{8, 8, 230, 230, 230}, {24, 8, 200, 40, 40}, {24, 24, 230, 230, 230}}},
        {"demo_specchio", {{64, 64, 36, 108, 63}}},
        {"demo_vetro", {{64, 64, 51, 89, 115}}},
        {"demo_ombreggiato", {{64, 64, 40, 90, 220}}},
        {"demo_terreno", {{8, 8, 230, 230, 230}, {24, 8, 200, 40, 40}}},
        {"demo_emissivo", {{64, 64, 230, 128, 51}}},
        {"demo_v5", {{8, 8, 230, 180, 8}, {24, 8, 200, 180, 43}}},
        {"demo_fisso", {{8, 8, 230, 230, 230}, {24, 8, 200, 40, 40}}},
        {"demo_antico", {{64, 64, 48, 144, 72}}},
        // Plain colours (the square root of the reflection), over black by their opacity.
        {"demo_albero", {{64, 64, 81, 198, 99}}},
        {"demo_giallo", {{64, 64, 249, 228, 81}}},
        {"demo_rosso", {{64, 64, 242, 72, 57}}},
        {"demo_terra", {{64, 64, 235, 235, 228}}},
        {"demo_specchio_chiaro", {{64, 64, 96, 96, 96}}},
        {"demo_specchio_scuro", {{64, 64, 44, 44, 51}}},
        // The checker through object planes of x / 16 and z / 16: on the quad (z = 0) t lies on the edge
        // between two rows of squares, so the filter mixes light and red half and half.
        {"demo_campagna", {{32, 64, 215, 135, 135}, {96, 64, 215, 135, 135}}},
    };
    // With the identity the shadow planes become S = x, T = y, R = z and Q = 1. They go to unit 1,
    // the slot a shadow map takes in a material that has other units too.
    float identita[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    materiale3d::imposta_proiezione_ombre(1, identita);
    for (const caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // State and lights are set again for each material, so nothing one material leaves behind
        // can change the colours of the next.
        banco_gl::ripristina_stato();
        luci_piatte();
        materiale3d* m = materiale3d::carica(c.nome);
        m->inizia_passata();
        quad();
        m->termina_passata();
        // Written before the probes are compared, so the picture is there to look at when a probe
        // fails.
        banco_gl::scrivi_frame(std::string("galleria_") + c.nome);
        for (const sonda& s : c.sonde)
            EXPECT_TRUE(colore_vicino(s.x, s.y, s.r, s.g, s.b, 4));
        // Drained inside the loop so that an error is reported under the material that caused it.
        EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
        rilascia(m);
    }
    // The planes are static, so the identity would otherwise stay for the tests that follow;
    // EngineWideShadowValues begins by expecting a zero in them.
    float zero[16] = {};
    materiale3d::imposta_proiezione_ombre(1, zero);
}

// Loads a material, writes its text, reads that text as a second material and compares the two
// field by field. Both stay alive during the comparison, because textures and programs are
// compared by address and are shared only while somebody holds them.
TEST_F(Materiali, DemoMaterialsWriteAndReadBackEqual)
{
    for (const char* nome : {"demo_piano", "demo_colore", "demo_specchio", "demo_vetro", "demo_ombreggiato",
                             "demo_terreno", "demo_emissivo", "demo_v5", "demo_fisso", "demo_antico"}) {
        SCOPED_TRACE(nome);
        materiale3d* m = materiale3d::carica(nome);
        const std::string testo = corpo(m);
        materiale3d* r = leggi_testo(testo, "riletto");
        EXPECT_EQ(r->flag_materiale, m->flag_materiale);
        EXPECT_EQ(r->numero_unita, m->numero_unita);
        EXPECT_EQ(r->maschera_passate, m->maschera_passate);
        EXPECT_EQ(r->numero_shader, m->numero_shader);
        for (int i = 0; i < m->numero_unita; ++i) {
            EXPECT_EQ(r->flag_unita[i], m->flag_unita[i]) << "unit " << i;
            // When the material flags are 0, unit 0 must come back with bit 0x10000 set, whether
            // or not it had it before: 0x11 returns as 0x10011. Other units, and materials with
            // flags, must keep their value exactly.
            EXPECT_EQ(r->flag_unita_v5[i], m->flag_unita_v5[i] | (i == 0 && m->flag_materiale == 0 ? 0x10000u : 0u));
            EXPECT_EQ(r->texture[i], m->texture[i]);
            for (int k = 0; k < 4; ++k) {
                EXPECT_FLOAT_EQ(r->piano_s[i][k], m->piano_s[i][k]);
                EXPECT_FLOAT_EQ(r->piano_t[i][k], m->piano_t[i][k]);
                EXPECT_FLOAT_EQ(r->parametri[i][k], m->parametri[i][k]);
            }
        }
        for (int i = 0; i < m->numero_shader; ++i)
            EXPECT_EQ(r->shader[i], m->shader[i]);
        for (int k = 0; k < 4; ++k) {
            // Colours are written with six decimals, so they may come back slightly rounded; hence
            // a tolerance instead of equality.
            EXPECT_NEAR(r->riflessione[k], m->riflessione[k], 1e-5f);
            EXPECT_NEAR(r->speculare[k], m->speculare[k], 1e-5f);
        }
        // Older files always load unit 0 compressed, so the oldest layout's rewrite names it.
        if (std::string(nome) != "demo_antico") {
            // Writing the reread material must give the same text, so repeated saving does not
            // make a file drift.
            EXPECT_EQ(corpo(r), testo);
        }
        rilascia(r);
        rilascia(m);
    }
}

// Saves a material under a new name, loads it from the temporary directory and checks what is
// shared: the saved copy is a material of its own, but its program is the one already in use.
TEST_F(Materiali, SavedFileLoadsUnderItsOwnName)
{
    materiale3d* m = materiale3d::carica("demo_colore");
    m->salva(cartella.percorso().c_str(), "salvato");
    // rfind with position 0 matches only at the start, so this is a "begins with" test on the
    // saved file.
    EXPECT_EQ(cartella.leggi("salvato.kr8m").rfind("Kr8M\n\nVERSIONE: 7.0\n\nRIFLESSIONE:  1.000000", 0), 0u);
    // Only the material lookup moves. Programs and textures are still found in the demo directory,
    // where the names in the saved file belong.
    materiale3d::imposta_directory(cartella.percorso().c_str());
    materiale3d* s = materiale3d::carica("salvato");
    EXPECT_NE(s, m);
    EXPECT_EQ(s->flag_materiale, m->flag_materiale);
    EXPECT_EQ(s->shader[0], m->shader[0]) << "the same flags share one generated program";
    EXPECT_STREQ(s->shader[0]->nome, "intgr_1001000_101");
    // A second load of a cached name returns the same object with one more reference. That is why
    // three releases follow for two materials.
    materiale3d* ancora = materiale3d::carica("salvato");
    EXPECT_EQ(ancora, s);
    rilascia(ancora);
    rilascia(s);
    rilascia(m);
}

TEST_F(Materiali, CurrentLayoutReading)
{
    // An unknown word (ENVMAP is written but not read) is skipped; mode words OR into mode 3.
    materiale3d* m = leggi_testo(std::string(testa_v7) +
                                     "FLAG: ENVMAP STENCIL PAROLA\nUNITATEXTURE: 1\nNUMSHADER: 2\n"
                                     "Kr8T_2D_NOMIPMAP_SRGB demo_piana\n\tFLAG: RGB_COLORE PARAMETRI_MOLTBUMP "
                                     "PARAMETRI_CLAMPTCOLORHI ALFA_TRASPARENZA\n\tPARAMETRI: 1 2 3 4\n"
                                     "Kr8S intgr_auto\nKr8S intgr_auto\n",
                                 "letto");
    EXPECT_EQ(m->flag_materiale, 0x1000108u);
    EXPECT_EQ(m->flag_unita[0], 0x36001100u);
    EXPECT_FLOAT_EQ(m->parametri[0][3], 4.0f);
    EXPECT_FLOAT_EQ(m->speculare[3], 0.5f);
    // The file says intgr_auto, yet the shadow program is another one: for names with this prefix
    // the material's flags decide, here STENCIL.
    EXPECT_STREQ(m->shader[1]->nome, "intgr_texturestencil");
    EXPECT_EQ(m->maschera_passate, 2);
    // 0x400 for normals plus 0x200 for the texture coordinates of unit 0.
    EXPECT_EQ(m->array_richiesti, 0x600);
    rilascia(m);

    // A shadowed material gets a shadow-map unit: alone at 0, or at 1 with the others moved up.
    const struct {
        const char* unita;
        int numero;
        std::vector<const char*> nomi;
    } casi[] = {
        {"UNITATEXTURE: 0\nNUMSHADER: 2\n", 1, {"shadowmap"}},
        {"UNITATEXTURE: 2\nNUMSHADER: 2\nKr8T_2D demo_piana\n\tFLAG: RGB_COLORE\nKr8T_2D demo_mista\n\tFLAG: "
         "RGB_COLORE\n",
         3, {"demo_piana", "shadowmap", "demo_mista"}},
    };
    // The count and order are checked first, then the added unit itself: flags of 0x20 and a depth
    // texture. With two units in the file the result is three, and demo_mista moves from slot 1 to
    // slot 2.
    for (const auto& c : casi) {
        m = leggi_testo(std::string(testa_v7) + "FLAG: OMBREGGIATO\n" + c.unita + "Kr8S intgr_a\nKr8S intgr_a\n",
                        "ombra");
        // ASSERT, because the loop below reads as many texture slots as expected and a missing one
        // could be null.
        ASSERT_EQ(m->numero_unita, c.numero);
        for (int i = 0; i < c.numero; ++i)
            EXPECT_STREQ(m->texture[i]->nome, c.nomi[i]);
        EXPECT_EQ(m->flag_unita[c.numero == 1 ? 0 : 1], 0x20u);
        EXPECT_TRUE(m->texture[c.numero == 1 ? 0 : 1]->bersaglio_profondita);
        rilascia(m);
    }
}

// Loads the same file twice, first with the real limits, then with a driver that reports two
// texture units. The first program then fails and the material must choose the second.
TEST_F(Materiali, OlderLayoutFallsBackToTheNextProgramThatLinks)
{
    materiale3d* m = materiale3d::carica("demo_v5");
    EXPECT_EQ(m->flag_materiale, 0u);
    EXPECT_EQ(m->unita_lette, 3);
    EXPECT_EQ(m->unita_fisse, 2);
    EXPECT_EQ(m->indice_shader, 0);
    EXPECT_EQ(m->ombreggiante_v5, 1);
    EXPECT_EQ(m->maschera_passate, 10);
    rilascia(m);
    // The second load depends on this: a program still cached from the first would be handed out
    // again already linked, and the lower limit would have no effect.
    EXPECT_EQ(cache_shader.numero, 0);

    // Answers 2 for the number of texture units and passes any other question on to the base
    // class.
    class due_unita : public sorgente_capacita_gl {
        int intero(unsigned int nome) override
        {
            return nome == GL_MAX_TEXTURE_UNITS ? 2 : sorgente_capacita_gl::intero(nome);
        }
    } driver;
    // The order matters: the new source must be in place before the capabilities are reset, so
    // that they are taken from it.
    imposta_sorgente_capacita_gl(&driver);
    ripristina_capacita_gl();
    m = materiale3d::carica("demo_v5");
    // The failed program keeps its slot with stato 0; only indice_shader moves on, so slot numbers
    // still match the order in the file.
    EXPECT_EQ(m->shader[0]->stato, 0);
    EXPECT_EQ(m->indice_shader, 1);
    EXPECT_STREQ(m->shader[m->indice_shader]->nome, "demo_tinta");
    rilascia(m);
}

TEST_F(Materiali, OldestLayoutHalvesItsColours)
{
    materiale3d* m = materiale3d::carica("demo_antico");
    EXPECT_FLOAT_EQ(m->riflessione[0], 0.8f);
    EXPECT_FLOAT_EQ(m->ambiente[0], 0.8f);
    EXPECT_EQ(m->numero_unita, 1);
    EXPECT_EQ(m->unita_fisse, 1);
    EXPECT_EQ(m->flag_unita_v5[0], 0x11u);
    EXPECT_EQ(m->numero_shader, 0);
    // With no program in the file the index is -1, not 0, so an empty first slot is not mistaken
    // for a program.
    EXPECT_EQ(m->indice_shader, -1);
    rilascia(m);
}

// Each text is broken in one place, and reading it must throw the material's name and leave all
// three caches empty, even when a texture was loaded before the error was met.
TEST_F(Materiali, BadFilesFailWithTheNameAndCacheNothing)
{
    // Head of an older-layout file, ending just before the unit count so that the cases can vary
    // the counts.
    const std::string v5 =
        "VERSIONE: 5.0\nRIFLESSIONE: 1 1 1 1\nCOEFFAMBIENT: 0 0 0 0\nCOEFFLAMBERT: 0 0 0 0\nSPECULARITA: 0 0 0 0\n"
        "EMISSIONE: 0 0 0 1\nSPECESPON: 32\nBRILLANTE: 0 TRASLUCENTE: 0 OMBRA: 0\n";
    // Sixteen equal texture entries; the shadow case cuts off the first fifteen by length.
    std::string sedici;
    for (int i = 0; i < 16; ++i)
        sedici += "Kr8T_2D demo_piana\n\tFLAG: RGB_COLORE\n";
    // "troncato" stops after two of the three numbers of METALLICITA. "quindici_ombra" has 15
    // units, but the added shadow map makes 16, refused like 16 in the file. "troppi_programmi"
    // has two counts that would each fit, but 10 + 10 = 20 does not. In "programmi_enormi" the sum
    // 2147483647 + 1 exceeds an int, so the limit must hold even where adding would overflow.
    // "unita_troncata" ends before the unit's own line.
    const struct {
        const char* nome;
        std::string testo;
    } casi[] = {
        {"troncato", std::string(testa_v7).substr(0, 60)},
        {"numero", std::string(testa_v7) + "FLAG: \nUNITATEXTURE: due\n"},
        {"sedici", std::string(testa_v7) + "FLAG: \nUNITATEXTURE: 16\nNUMSHADER: 2\n" + sedici +
                       "Kr8S intgr_a\nKr8S intgr_a\n"},
        {"negativo", std::string(testa_v7) + "FLAG: \nUNITATEXTURE: -1\nNUMSHADER: 2\nKr8S intgr_a\nKr8S intgr_a\n"},
        {"quindici_ombra", std::string(testa_v7) + "FLAG: OMBREGGIATO\nUNITATEXTURE: 15\nNUMSHADER: 2\n" +
                               sedici.substr(0, sedici.size() / 16 * 15) + "Kr8S intgr_a\nKr8S intgr_a\n"},
        {"texture_mancante", std::string(testa_v7) + "FLAG: \nUNITATEXTURE: 1\nNUMSHADER: 2\nKr8T_2D nessuna\n"
                                                     "\tFLAG: RGB_COLORE\nKr8S intgr_a\nKr8S intgr_a\n"},
        {"programma_esigente", std::string(testa_v7) + "FLAG: \nUNITATEXTURE: 1\nNUMSHADER: 2\nKr8T_2D demo_piana\n"
                                                       "\tFLAG: RGB_COLORE\nKr8S demo_tre_unita\nKr8S intgr_a\n"},
        {"senza_u", v5 + "QUANTE: 1\n"},
        {"troppi_programmi", v5 + "UNITATEXTURE: 0\nNUMSHADER: 10\nNUMSHADEROMBRA: 10\nFLAG: 0\n"},
        {"programmi_enormi", v5 + "UNITATEXTURE: 0\nNUMSHADER: 2147483647\nNUMSHADEROMBRA: 1\nFLAG: 0\n"},
        {"troppe_unita_v5", v5 + "UNITATEXTURE: 17\nNUMSHADER: 0\nNUMSHADEROMBRA: 0\nFLAG: 0\n"},
        {"unita_troncata", v5 + "UNITATEXTURE: 1\nNUMSHADER: 0\nNUMSHADEROMBRA: 0\nFLAG: 0\nKr8T_2D demo_piana\n"},
    };
    for (const auto& c : casi) {
        try {
            rilascia(leggi_testo(c.testo, c.nome));
            ADD_FAILURE() << c.nome << " was read";
        } catch (const char* testo) {
            EXPECT_STREQ(testo, c.nome);
        }
        // Checked after each case, so a leak is tied to the text that caused it.
        EXPECT_EQ(cache_materiali.numero, 0) << c.nome;
        EXPECT_EQ(registro_texture.numero, 0) << c.nome;
        EXPECT_EQ(cache_shader.numero, 0) << c.nome;
    }
    // The first word is wrong and the version line is good. It has to go through carica, since
    // leggi starts after that word; "mancante" is never written, so it stands for a file that
    // cannot be opened.
    cartella.scrivi("magia.kr8m", "Kr9M\nVERSIONE: 7.0\n");
    materiale3d::imposta_directory(cartella.percorso().c_str());
    for (const char* nome : {"magia", "mancante"}) {
        try {
            rilascia(materiale3d::carica(nome));
            ADD_FAILURE() << nome << " loaded";
        } catch (const char* testo) {
            EXPECT_STREQ(testo, nome);
        }
    }
}

// Reads the blend factors inside the colour pass and again after it. The pair afterwards is the
// same whatever the material used, so code drawing next can count on it.
TEST_F(Materiali, ColourPassBlendingByFlags)
{
    struct caso {
        const char* flag;
        GLint sorgente, destinazione;
    };
    // STENCIL overrides ALFABLENDING: with both flags the factors are those of an opaque material.
    // The empty entry leaves a FLAG line without words, which must also be readable.
    const caso casi[] = {
        {"", GL_ONE, GL_ZERO},
        {"ALFABLENDING", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {"ALFABLENDING STENCIL", GL_ONE, GL_ZERO},
        {"SOVRAIMPRESSO", GL_SRC_ALPHA, GL_ONE},
        {"PREMOLTALFA", GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.flag);
        materiale3d* m = leggi_testo(std::string(testa_v7) + "FLAG: " + c.flag +
                                         "\nUNITATEXTURE: 0\nNUMSHADER: 2\nKr8S intgr_a\nKr8S intgr_a\n",
                                     "miscela");
        m->inizia_passata();
        EXPECT_EQ(intero_gl(GL_BLEND_SRC), c.sorgente);
        EXPECT_EQ(intero_gl(GL_BLEND_DST), c.destinazione);
        EXPECT_EQ(intero_gl(GL_CURRENT_PROGRAM), static_cast<GLint>(m->shader[0]->id_programma));
        m->termina_passata();
        EXPECT_EQ(intero_gl(GL_BLEND_SRC), GL_SRC_ALPHA);
        EXPECT_EQ(intero_gl(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(intero_gl(GL_CURRENT_PROGRAM), 0);
        rilascia(m);
    }
}

TEST_F(Materiali, ColourPassBindsEveryUnitAndEndsOnUnitZero)
{
    materiale3d* m = materiale3d::carica("demo_ombreggiato");
    ASSERT_EQ(m->numero_unita, 2);
    m->inizia_passata();
    EXPECT_EQ(intero_gl(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(intero_gl(GL_TEXTURE_BINDING_2D), static_cast<GLint>(m->texture[0]->id_gl));
    // GL reports the binding of the active unit only, so the test has to switch units to see the
    // second texture, and goes back to unit 0 before the pass ends.
    kr8gl::ActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(intero_gl(GL_TEXTURE_BINDING_2D), static_cast<GLint>(m->texture[1]->id_gl));
    kr8gl::ActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(m->array_richiesti, 0x600);
    m->termina_passata();
    // Both units must be unbound after the pass. The loop counts down so that unit 0 is the last
    // one selected.
    for (int i : {1, 0}) {
        kr8gl::ActiveTexture(GL_TEXTURE0 + i);
        EXPECT_EQ(intero_gl(GL_TEXTURE_BINDING_2D), 0);
    }
    EXPECT_EQ(intero_gl(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    rilascia(m);
}

TEST_F(Materiali, ProgramWithMoreSamplersThanUnitsBindsNothingForEmptySlots)
{
    materiale3d* m = leggi_testo(std::string(testa_v7) +
                                     "FLAG: \nUNITATEXTURE: 0\nNUMSHADER: 2\nKr8S intgr_coloretexture\nKr8S intgr_a\n",
                                 "vuoto");
    // Confirms the premise: the program has one sampler while the material has no unit, so the
    // pass meets a slot without a texture.
    ASSERT_EQ(m->shader[0]->numero_campionatori, 1);
    // Starts from no binding, so a texture seen after inizia_passata could only have been bound by
    // it.
    glBindTexture(GL_TEXTURE_2D, 0);
    m->inizia_passata();
    EXPECT_EQ(intero_gl(GL_TEXTURE_BINDING_2D), 0);
    m->termina_passata();
    rilascia(m);
}

// Far from the origin, large texture coordinates lose precision. Removing a whole number from the
// plane's constant keeps them small and does not change how a repeating texture looks.
TEST_F(Materiali, PlanesAreRecentredAroundTheObserver)
{
    struct caso {
        float osservatore_x;
        float d_atteso;
    };
    // Plane s = x + 0.3: at the observer 15.7 stays, 1234.6 loses 1234 from its constant term.
    const caso casi[] = {{15.4f, 0.3f}, {1234.3f, 0.3f - 1234.0f}, {-20.9f, 0.3f + 21.0f}};
    const float piano[4] = {1.0f, 0.0f, 0.0f, 0.3f};
    for (const caso& c : casi) {
        materiale3d::imposta_posizione_osservatore(c.osservatore_x, 0, 0);
        carica_piano_ricentrato(GL_S, piano);
        float letto[4];
        glGetTexGenfv(GL_S, GL_OBJECT_PLANE, letto);
        EXPECT_NEAR(letto[3], c.d_atteso, 1e-3f) << c.osservatore_x;
        EXPECT_FLOAT_EQ(letto[0], 1.0f);
    }
    // The caller's plane is left as it was; the shift exists only in what GL receives.
    EXPECT_FLOAT_EQ(piano[3], 0.3f);
}

TEST_F(Materiali, EngineWideShadowValues)
{
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i);
    // Unit -1 is refused before the planes are stored, otherwise this element would be m[4] = 4. A
    // unit one past the last, as in the next call, still stores them.
    materiale3d::imposta_proiezione_ombre(-1, m);
    EXPECT_FLOAT_EQ(materiale3d::piani_ombra[0][1], 0.0f);
    materiale3d::imposta_proiezione_ombre(numero_unita_texture(), m);
    EXPECT_FLOAT_EQ(materiale3d::piani_ombra[0][1], 4.0f);   // S = (m0, m4, m8, m12)
    EXPECT_FLOAT_EQ(materiale3d::piani_ombra[3][3], 15.0f);  // Q = (m3, m7, m11, m15)
    // Both act on the R plane (m2, m6, m10, m14): the offset takes its constant from 14 to 14.5,
    // the slope takes its z part from 10 to 10.25.
    materiale3d::sposta_profondita_ombre(0.5f);
    materiale3d::inclina_profondita_ombre(0.25f);
    EXPECT_FLOAT_EQ(materiale3d::piani_ombra[2][3], 14.5f);
    EXPECT_FLOAT_EQ(materiale3d::piani_ombra[2][2], 10.25f);
    // The offset is measured from the original matrix and does not add up: after 0.5, a value of 0
    // gives 14 again.
    materiale3d::sposta_profondita_ombre(0.0f);
    EXPECT_FLOAT_EQ(materiale3d::piani_ombra[2][3], 14.0f);

    materiale3d* ombreggiato = materiale3d::carica("demo_ombreggiato");
    materiale3d* piano = materiale3d::carica("demo_piano");
    // With shadows on, the alpha of the current emission tells the two kinds apart: 0 for a
    // material that receives shadows, 1 for one that does not. The value is set by a colour pass,
    // so each material runs one first.
    materiale3d::imposta_ombre(true);
    ombreggiato->inizia_passata();
    ombreggiato->termina_passata();
    piano->inizia_passata();
    piano->termina_passata();
    EXPECT_FLOAT_EQ(ombreggiato->emissione_corrente[3], 0.0f);
    EXPECT_FLOAT_EQ(piano->emissione_corrente[3], 1.0f);
    rilascia(ombreggiato);
    rilascia(piano);
    float zero[16] = {};
    materiale3d::imposta_proiezione_ombre(0, zero);
}

// On a current-layout material a setter given false changes nothing, while on an older one it can
// switch the property off again.
TEST_F(Materiali, SettersOnCurrentMaterialsOnlyAddBits)
{
    materiale3d* m = materiale3d::carica("demo_vetro");
    ASSERT_TRUE(m->trasparente());
    m->imposta_trasparente(false);
    EXPECT_TRUE(m->trasparente());
    m->imposta_ombreggiante(true);
    EXPECT_TRUE(m->ombreggiante());
    m->imposta_ombreggiato(true);
    // The shadowed property is reported by ombreggiato() but not stored in flag_materiale, so code
    // must ask the method and not test the bit.
    EXPECT_EQ(m->flag_materiale & MAT_OMBREGGIATO, 0u);
    EXPECT_TRUE(m->ombreggiato());
    rilascia(m);

    // Built directly from a name, a material behaves as an older one. It lives on the stack, so it
    // is not passed to rilascia.
    materiale3d vecchio("vecchio");
    vecchio.imposta_trasparente(true);
    EXPECT_TRUE(vecchio.trasparente());
    vecchio.imposta_trasparente(false);
    EXPECT_FALSE(vecchio.trasparente());
}

TEST_F(Materiali, OlderFixedMaterialWithoutUnitsDrawsUntextured)
{
    materiale3d m("senza_unita");
    // Switched on beforehand, so finding it off shows that the pass itself disabled texturing.
    glEnable(GL_TEXTURE_2D);
    m.inizia_passata();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(intero_gl(GL_CURRENT_PROGRAM), 0);
    m.termina_passata();

    materiale3d* fisso = materiale3d::carica("demo_fisso");
    fisso->inizia_passata();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint modo = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &modo);
    EXPECT_EQ(modo, GL_MODULATE);
    fisso->termina_passata();
    rilascia(fisso);
}

TEST_F(Materiali, TextureSlotsAreChecked)
{
    materiale3d* m = materiale3d::carica("demo_colore");
    texture2d* t = texture2d::carica("demo_piana");
    // Slot 1 and a null texture are both refused by an exception; the valid call after them shows
    // that the material is still usable.
    EXPECT_ANY_THROW(m->imposta_texture(1, t));
    EXPECT_ANY_THROW(m->imposta_texture(0, nullptr));
    m->imposta_texture(0, t);
    EXPECT_EQ(m->texture[0], t);
    // One reference belongs to this test and one to the slot, so the test still has to release its
    // own.
    EXPECT_EQ(t->riferimenti, 2);
    rilascia(t);
    rilascia(m);
}

TEST_F(Materiali, ShadowPassUsesTheShadowProgram)
{
    struct caso {
        const char* flag;
        int array_attesi;
        const char* programma;
    };
    // The file names intgr_a in each case, but the flags pick the shadow program. Only the stencil
    // program needs texture coordinates (0x200) and the texture; the billboard one asks for
    // normals (0x400) and binds nothing.
    const caso casi[] = {
        {"OMBREGGIANTE", 0, "intgr_solocolore"},
        {"STENCIL", 0x200, "intgr_texturestencil"},
        {"BILLBOARD", 0x400, "intgr_bbtexturestencil"},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.flag);
        materiale3d* m = leggi_testo(std::string(testa_v7) + "FLAG: " + c.flag +
                                         "\nUNITATEXTURE: 1\nNUMSHADER: 2\nKr8T_2D demo_piana\n\tFLAG: RGB_COLORE\n"
                                         "Kr8S intgr_a\nKr8S intgr_a\n",
                                     "ombra");
        EXPECT_STREQ(m->shader[1]->nome, c.programma);
        m->inizia_passata_ombra();
        EXPECT_EQ(m->array_richiesti, c.array_attesi);
        EXPECT_EQ(intero_gl(GL_CURRENT_PROGRAM), static_cast<GLint>(m->shader[1]->id_programma));
        EXPECT_EQ(intero_gl(GL_TEXTURE_BINDING_2D),
                  std::string(c.flag) == "STENCIL" ? static_cast<GLint>(m->texture[0]->id_gl) : 0);
        m->termina_passata_ombra();
        EXPECT_EQ(intero_gl(GL_CURRENT_PROGRAM), 0);
        EXPECT_EQ(intero_gl(GL_TEXTURE_BINDING_2D), 0);
        rilascia(m);
    }

    // An older material without a shadow program: a stencil one alpha-tests its "*" units.
    materiale3d vecchio("vecchio");
    // The fields are filled by hand as for an older stencil material with one fixed unit, which is
    // both its only unit and its stencil unit.
    vecchio.stencil_v5 = 1;
    vecchio.unita_stencil = 1;
    vecchio.unita_fisse = 1;
    vecchio.numero_unita = 1;
    vecchio.flag_unita_v5[0] = UNITA5_MODULA | UNITA5_TEXTURE_2D;
    vecchio.inizia_passata_ombra();
    EXPECT_EQ(vecchio.array_richiesti, 0x200);
    EXPECT_EQ(intero_gl(GL_ALPHA_TEST_FUNC), GL_GREATER);
    vecchio.termina_passata_ombra();
    EXPECT_EQ(intero_gl(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
}

// The two generations use different GL state for per-object values: a current material the object
// plane of R, an older one the texture environment colour.
TEST_F(Materiali, ObjectParametersGoToTheActiveUnit)
{
    materiale3d* m = materiale3d::carica("demo_piano");
    m->imposta_parametri_oggetto(1, 2, 3, 4);
    float piano[4];
    glGetTexGenfv(GL_R, GL_OBJECT_PLANE, piano);
    EXPECT_FLOAT_EQ(piano[2], 3.0f);
    rilascia(m);

    materiale3d vecchio("vecchio");
    materiale3d::imposta_parametro_camera(0.25f);
    vecchio.imposta_parametri_oggetto(0.5f, 0.75f, 9, 9);
    float colore[4];
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colore);
    EXPECT_FLOAT_EQ(colore[1], 0.75f);
    // The third component is the camera parameter, not the 9 passed in, and alpha is 1 whatever
    // the fourth argument was.
    EXPECT_FLOAT_EQ(colore[2], 0.25f);
    EXPECT_FLOAT_EQ(colore[3], 1.0f);
    // The camera parameter is static and TearDown does not touch it, so the test sets it again
    // itself.
    materiale3d::imposta_parametro_camera(0.005f);

    materiale3d::ripristina_stato_gl();
    EXPECT_EQ(intero_gl(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
}

// Program words of exactly "intgr" (nothing after the prefix) in a material file: the colour program is the
// one generated from the flags, the shadow program the plain default.
TEST_F(Materiali, ProgramNamesOfJustThePrefixGiveTheGeneratedAndTheDefaultPrograms)
{
    const std::string testo = std::string(testa_v7) +
                              "FLAG: \nUNITATEXTURE: 1\nNUMSHADER: 2\n"
                              "Kr8T_2D demo_piana\n\tFLAG: RGB_COLORE\nKr8S intgr\nKr8S intgr\n";
    materiale3d* m = leggi_testo(testo, "solo_prefisso");
    // ASSERT, because the names are read through these pointers just below.
    ASSERT_NE(m->shader[0], nullptr);
    ASSERT_NE(m->shader[1], nullptr);
    EXPECT_STREQ(m->shader[0]->nome, "intgr_1000000_100");
    EXPECT_EQ(m->shader[0]->stato, 1);
    EXPECT_STREQ(m->shader[1]->nome, "intgr_solocolore");
    EXPECT_EQ(m->shader[1]->stato, 1);
    rilascia(m);
}

// The older layout's program lines fill up to all 16 slots, colour and shadow programs together; one more
// is refused before any of them is read.
TEST_F(Materiali, OlderLayoutProgramCountsUpToTheSixteenSlots)
{
    const std::string v5 =
        "VERSIONE: 5.0\nRIFLESSIONE: 1 1 1 1\nCOEFFAMBIENT: 0 0 0 0\nCOEFFLAMBERT: 0 0 0 0\nSPECULARITA: 0 0 0 0\n"
        "EMISSIONE: 0 0 0 1\nSPECESPON: 32\nBRILLANTE: 0 TRASLUCENTE: 0 OMBRA: 0\n";
    // The sums lie on both sides of the limit: 16 + 0, 8 + 8, 1 + 15 and 0 + 16 fill the slots
    // exactly, while 17 + 0, 9 + 8 and 0 + 17 are one too many.
    const struct {
        int colore, ombra;
        bool letto;
    } casi[] = {{16, 0, true},  {8, 8, true},  {1, 15, true}, {0, 16, true},
                {17, 0, false}, {9, 8, false}, {0, 17, false}};
    for (const auto& c : casi) {
        SCOPED_TRACE(std::to_string(c.colore) + " + " + std::to_string(c.ombra));
        std::string testo = v5 + "UNITATEXTURE: 1\nNUMSHADER: " + std::to_string(c.colore) +
                            "\nNUMSHADEROMBRA: " + std::to_string(c.ombra) +
                            "\nFLAG: 0\nKr8T_2D demo_piana\n\t* 1 1 1 1 UVMAP\n";
        for (int i = 0; i < c.colore + c.ombra; ++i)
            testo += "Kr8S demo_tinta\n";
        // Stays null when reading throws, so only the branch that expects success may use or
        // release it.
        materiale3d* m = nullptr;
        const std::string lanciato = testo_lanciato([&] { m = leggi_testo(testo, "sedici_programmi"); });
        if (c.letto) {
            ASSERT_EQ(lanciato, "");
            EXPECT_EQ(m->numero_shader, c.colore + c.ombra);
            EXPECT_EQ(m->numero_shader_ombra, c.ombra);
            // Each slot holds its own reference to the same program, so the count equals the
            // number of slots, 16 here; releasing the material must give all of them back.
            EXPECT_EQ(m->shader[c.colore + c.ombra - 1]->riferimenti, c.colore + c.ombra) << "one shared program";
            rilascia(m);
        } else {
            EXPECT_EQ(lanciato, "sedici_programmi");
        }
        EXPECT_EQ(cache_shader.numero, 0);
        EXPECT_EQ(registro_texture.numero, 0);
    }
}

TEST_F(Materiali, TheColourPassAsksForTheArraysItsUnitsRead)
{
    // Normals always; unit 0's texture coordinates when a unit reads them; the auxiliary coordinates on
    // unit 1 (0x800) for extra-1 coordinates or tangents.
    struct caso {
        const char* flag_materiale;
        const char* flag_unita;
        int array_attesi;
    };
    // PAROLA is an unknown word and adds no flag. Row two drops 0x200, because its only unit reads
    // the extra coordinates: 0x400 + 0x800 = 0xC00. Row three needs both sets: 0x200 + 0x400 +
    // 0x800 = 0xE00. In row four tangents and coordinates share the bit 0x800. Generated
    // object-plane coordinates need no array, which leaves 0x400.
    const caso casi[] = {
        {"PAROLA", "RGB_COLORE", 0x600},
        {"PAROLA", "RGB_COLORE COORDTEX_EXTRA1", 0xC00},
        {"TANGENTE_EXTRA1", "RGB_COLORE", 0xE00},
        {"TANGENTE_EXTRA1", "RGB_COLORE COORDTEX_EXTRA1", 0xC00},
        {"PAROLA", "RGB_COLORE COORDTEX_OBJPLANE", 0x400},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(std::string(c.flag_materiale) + " / " + c.flag_unita);
        materiale3d* m = leggi_testo(std::string(testa_v7) + "FLAG: " + c.flag_materiale +
                                         "\nUNITATEXTURE: 1\nNUMSHADER: 2\nKr8T_2D demo_piana\n\tFLAG: " +
                                         c.flag_unita + "\nKr8S intgr_a\nKr8S intgr_a\n",
                                     "array");
        m->inizia_passata();
        EXPECT_EQ(m->array_richiesti, c.array_attesi);
        m->termina_passata();
        rilascia(m);
    }
}
