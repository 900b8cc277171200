// Programs: the shader file, the word-by-word text rebuild, compiling, activation, the unit limit, and the
// built-in generator (exact text pieces, and every program of a representative flag table links on Mesa).
#include "Kr8_Cache.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_GL.h"
#include "Kr8_Shader.h"
#include "banco_gl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the text of a shader file, with the header, the declared unit count, the sampler names
// and the two marked program sections. n is written as given and not compared with the names in
// campionatori, so the caller must keep the two in step.
std::string file_shader(int n, const std::string& campionatori, const std::string& vertici,
                        const std::string& frammenti)
{
    return "Kr8S\nVERSIONE: 5.0\nUNITATEXTURE: " + std::to_string(n) + "\n" + campionatori +
           "\nVERTEXSHADERSTART\n" + vertici + "\nFRAGMENTSHADERSTART\n" + frammenti + "\nSHADEREND\n";
}

// Copies the first texture coordinate so that a fragment text can sample with gl_TexCoord[0]. It
// writes no gl_FrontColor, so the fragment texts here that read gl_Color are only loaded, not
// drawn.
const char* const vertici_semplici = "void main() { gl_Position = ftransform(); gl_TexCoord[0] = gl_MultiTexCoord0; }";

// Finds pezzo at or after da. A piece that is absent gives npos, and a search that starts from
// npos gives npos again.
size_t posizione(const std::string& testo, const std::string& pezzo, size_t da = 0)
{
    return testo.find(pezzo, da);
}

}  // namespace

TEST(TestoShader, WordsAreRebuiltWithNewlinesAndTabsByBraceLevel)
{
    costruttore_testo_shader t;
    // The words arrive without any white space, so all the layout in the result comes from the
    // builder. "{" ends its line and raises the indent to one tab, "gl_Color;" ends its line
    // because of the semicolon, and "}" drops back to level 0.
    for (const char* p : {"void", "main()", "{", "gl_FragColor", "=", "gl_Color;", "}"})
        t.aggiungi_parola(p);
    EXPECT_EQ(t.testo, "void main() {\n\tgl_FragColor = gl_Color;\n}\n");
}

TEST(GeneratoreShader, NamesAndSamplersFollowTheFlags)
{
    const uint32_t u[] = {0x101};
    // The flags are written in hex without a prefix, first the material's and then one group per
    // unit, which keeps names distinct for distinct flags.
    EXPECT_EQ(nome_shader_integrato(0x1000000, 1, u), "intgr_1000000_101");
    // The first cases set two flags at once to pin the precedence: 0x20 wins over 0x400, and 0x400
    // wins over 0x20000. The second argument only becomes the suffix.
    EXPECT_EQ(campionatore_integrato(0x20 | 0x400, 3), "SHADOWMAP_3");
    EXPECT_EQ(campionatore_integrato(0x400 | 0x20000, 1), "normalmap_1");
    EXPECT_EQ(campionatore_integrato(0x20000, 0), "splatmap_0");
    EXPECT_EQ(campionatore_integrato(0x100000, 2), "parallaxmap_2");
    EXPECT_EQ(campionatore_integrato(0x200000, 4), "ENVIRONMAP_4");
    EXPECT_EQ(campionatore_integrato(0x800, 5), "mixmap_5");
    // With none of the special flags tested above, the name falls back to "texture".
    EXPECT_EQ(campionatore_integrato(0x101, 6), "texture_6");
}

TEST(GeneratoreShader, OneColourUnit)
{
    const uint32_t u[] = {0x101};
    std::string v, f;
    genera_testo_integrato(0x1000000, 1, u, v, f);
    // rfind limited to position 0 is a "starts with" test: the sampler declaration must be the
    // very first line.
    EXPECT_EQ(f.rfind("uniform sampler2D texture_0;\n", 0), 0u);
    // The sample is squared into c, the counterpart of the square root that ends the program.
    const size_t passo = posizione(f, "\n\td = texture2D(texture_0, gl_TexCoord[0].st);\n\tc = d * d;\n");
    const size_t speculare = posizione(f, "\td += s * gl_FrontMaterial.specular;\n\td *= c;\n");
    EXPECT_NE(passo, std::string::npos);
    EXPECT_NE(speculare, std::string::npos);
    // The lighting result is multiplied by c, so the texture step has to come earlier in the text
    // or c would not yet hold the colour.
    EXPECT_LT(passo, speculare);
    EXPECT_NE(posizione(v, "\tgl_TexCoord[0].st = gl_MultiTexCoord0.st;\n\n"), std::string::npos);
    EXPECT_NE(posizione(v, "\tgl_Position = ftransform();\n"), std::string::npos);
}

TEST(GeneratoreShader, SplatMapWithThreeLayers)
{
    const uint32_t u[] = {0x20001, 0x101, 0x101, 0x101};
    std::string v, f;
    genera_testo_integrato(0x1000000, 4, u, v, f);
    // One layer's blend: c.a is the running weight, clamped to 0..1, that mixes the new layer d
    // over the accumulated s.
    const std::string strato = "\tval = clamp(c.a, 0.0, 1.0);\n\ts = mix(s, d, val);\n";
    // Each layer's texture fetch serves as the starting point for the searches below, so they
    // cannot match the blend of an earlier layer.
    const size_t s1 = posizione(f, "texture2D(texture_1");
    const size_t s2 = posizione(f, "texture2D(texture_2");
    const size_t s3 = posizione(f, "texture2D(texture_3");
    // The last check expects npos, which a missing third layer would also give, hence the
    // assertion on s3 first.
    ASSERT_NE(s3, std::string::npos);
    // One alpha channel selects among three layers. With d.a = 0.125, c.a starts at 1.5 and the
    // clamped weights are 1, 0.5 and 0, an even mix of layers one and two; with d.a = 0.5 it
    // starts at 3 and the third layer covers the others.
    EXPECT_NE(posizione(f, "\tc.a = 4.0 * d.a + 1.0;\n\ts = vec4(0.5);\n"), std::string::npos);
    // The longer text starts with strato, so equal positions mean that the first blend after s1 is
    // followed directly by the decrement.
    EXPECT_EQ(posizione(f, strato + "\tc.a -= 1.0;\n", s1), posizione(f, strato, s1));
    EXPECT_EQ(posizione(f, strato + "\tc.a -= 1.0;\n", s2), posizione(f, strato, s2));
    // The last layer closes the sum by doubling and squaring s before it scales c. A grey of 0.5
    // becomes 1 and leaves c as it was; 0.6 becomes 1.44.
    EXPECT_EQ(posizione(f, strato + "\ts += s;\n\ts *= s;\n\tc *= s;\n", s3), posizione(f, strato, s3));
    EXPECT_EQ(posizione(f, "\tc.a -= 1.0;\n", s3), std::string::npos);
}

TEST(GeneratoreShader, ParallaxBeforeAColourUnit)
{
    const uint32_t u[] = {0x100001, 0x101};
    std::string v, f;
    genera_testo_integrato(0x1000000, 2, u, v, f);
    EXPECT_NE(posizione(f, "\tvec3 n;\n"), std::string::npos);
    // The height is centred on 0.5, where the shift is zero. Heights of 0 and 1 move the
    // coordinate by 0.025 of o.st in opposite directions.
    EXPECT_NE(posizione(f, "\tval = texture2D(parallaxmap_0, gl_TexCoord[0].st).a;\n\tl.st = o.st * 0.05;\n"
                           "\tl.st *= val - 0.5;\n"),
              std::string::npos);
    // The shift is computed in unit 0 and used in unit 1, which is why the parallax unit must come
    // before the colour unit.
    EXPECT_NE(posizione(f, "\td = texture2D(texture_1, gl_TexCoord[1].st + l.st);\n"), std::string::npos);
}

TEST(GeneratoreShader, ShadowMapUnit)
{
    const uint32_t u[] = {0x101, 0x20};
    std::string v, f;
    genera_testo_integrato(0x1002000, 2, u, v, f);
    EXPECT_NE(posizione(f, "uniform sampler2DShadow SHADOWMAP_1;\n"), std::string::npos);
    EXPECT_NE(posizione(f, "\tfloat Ombra;\n"), std::string::npos);
    EXPECT_NE(posizione(f, "\tOmbra = shadow2D(SHADOWMAP_1, l).a;\n"), std::string::npos);
    // GLSL calls the third texture coordinate p, while fixed-function GL calls its plane R; s, t
    // and q keep their letters.
    for (const char* c : {"s", "t", "p", "q"}) {
        const char* piano = *c == 's' ? "S" : *c == 't' ? "T" : *c == 'p' ? "R" : "Q";
        EXPECT_NE(posizione(v, std::string("\tgl_TexCoord[1].") + c + " = dot(t, gl_ObjectPlane" + piano + "[1]);\n"),
                  std::string::npos)
            << c;
    }
    EXPECT_EQ(posizione(f, "texture2D(SHADOWMAP_1"), std::string::npos) << "a shadow map has no unit step";
}

TEST(GeneratoreShader, NoUnitsAtAll)
{
    std::string v, f;
    // A null unit list is passed together with a count of 0.
    genera_testo_integrato(0x1000000, 0, nullptr, v, f);
    EXPECT_EQ(posizione(f, "uniform sampler"), std::string::npos);
    EXPECT_EQ(posizione(f, "\tfloat Spec;\n"), std::string::npos);
    EXPECT_EQ(posizione(f, "\tfloat Emis;\n"), std::string::npos);
    EXPECT_NE(posizione(f, "\tc.a = 1.0;\n\n\tgl_FragColor = c;\n\n}\n\n"), std::string::npos);

    // Flag 0x10 replaces the constant alpha 1.0 checked above with the material's ambient alpha.
    genera_testo_integrato(0x1000010, 0, nullptr, v, f);
    EXPECT_NE(posizione(f, "\tfloat Trasp = gl_FrontMaterial.ambient.a;\n"), std::string::npos);
    EXPECT_NE(posizione(f, "\tc.a = Trasp;\n\n"), std::string::npos);
}

// Gives each test its own temporary folder as the shader directory. A test must release every
// program it obtained, because the cache is shared by the whole process and TearDown expects it
// empty.
class Shader : public TestGL {
protected:
    cartella_temporanea cartella;
    void SetUp() override
    {
        TestGL::SetUp();
        shader3d::imposta_directory(cartella.percorso().c_str());
    }
    void TearDown() override
    {
        EXPECT_EQ(cache_shader.numero, 0) << "a test left programs cached";
        shader3d::imposta_directory("");
        // The source is cleared before the capabilities are reset, because the driver object of
        // the unit limit test is a local that has already been destroyed when TearDown runs.
        imposta_sorgente_capacita_gl(nullptr);
        ripristina_capacita_gl();
        TestGL::TearDown();
    }
};

TEST_F(Shader, FileProgramCompilesSharesAndRoundTrips)
{
    // The fragment text declares two samplers but the file lists only tinta_0. assente_1 is never
    // read, and the program must still compile with one sampler counted.
    cartella.scrivi("tinta.kr8s",
                    file_shader(1, "tinta_0", vertici_semplici,
                                "uniform sampler2D tinta_0; uniform sampler2D assente_1; void main() { gl_FragColor = "
                                "texture2D(tinta_0, gl_TexCoord[0].st) * vec4(1.0, 0.5, 0.5, 1.0); }"));
    shader3d* s = shader3d::carica("tinta");
    EXPECT_EQ(s->stato, 1);
    EXPECT_EQ(s->fase_errore, 0);
    EXPECT_EQ(s->numero_campionatori, 1);
    EXPECT_STREQ(s->campionatori[0], "tinta_0");
    // -1 is GL's location for a uniform the program does not have; this one declares no
    // Kr8_Tempo32k.
    EXPECT_EQ(s->posizione_tempo, -1);
    shader3d* stessa = shader3d::carica("tinta");
    EXPECT_EQ(stessa, s);
    // The second load returns the same object with one more reference, so each carica needs its
    // own rilascia.
    EXPECT_EQ(s->riferimenti, 2);
    rilascia(stessa);

    s->salva(nullptr, "copia");
    // The saved text is loaded under a name that has not been used before, so the cache cannot
    // answer with the program already in memory.
    cartella.scrivi("copia2.kr8s", cartella.leggi("copia.kr8s"));
    shader3d* copia = shader3d::carica("copia2");
    EXPECT_STREQ(copia->testo_vertici, s->testo_vertici);
    EXPECT_STREQ(copia->testo_frammenti, s->testo_frammenti);
    EXPECT_EQ(copia->numero_campionatori, 1);
    EXPECT_EQ(copia->stato, 1);
    rilascia(copia);
    rilascia(s);
}

TEST_F(Shader, SamplerCountIsBoundedByFifteen)
{
    std::string nomi;
    for (int i = 0; i < 16; ++i)
        nomi += " t" + std::to_string(i);
    cartella.scrivi("sedici.kr8s", file_shader(16, nomi, vertici_semplici, "void main() { gl_FragColor = gl_Color; }"));
    // A refused file must also leave nothing in the cache, or the check in TearDown fails.
    EXPECT_ANY_THROW(shader3d::carica("sedici"));
    // Cutting at the last space removes " t15" and leaves the fifteen names t0 to t14, matching
    // the declared count.
    cartella.scrivi("quindici.kr8s",
                    file_shader(15, nomi.substr(0, nomi.rfind(' ')), vertici_semplici,
                                "void main() { gl_FragColor = gl_Color; }"));
    shader3d* s = shader3d::carica("quindici");
    EXPECT_EQ(s->numero_campionatori, 15);
    EXPECT_EQ(s->stato, 0) << "Mesa has fewer than 15 units: never compiled";
    rilascia(s);
}

TEST_F(Shader, BadFilesFailWithTheName)
{
    // Each file breaks one thing: the first letter of the magic, a missing end, a word or a
    // negative number as the count, a 40-character sampler name, a 17000-character vertex text.
    // The last name gets no file at all.
    const struct {
        const char* nome;
        std::string contenuto;
    } casi[] = {
        {"magia", "Xr8S\nUNITATEXTURE: 0\nVERTEXSHADERSTART\nFRAGMENTSHADERSTART\nSHADEREND\n"},
        {"troncato", "Kr8S\nUNITATEXTURE: 0\nVERTEXSHADERSTART\nvoid main() {"},
        {"conteggio", "Kr8S\nUNITATEXTURE: tre\n"},
        {"negativo", "Kr8S\nUNITATEXTURE: -1\nVERTEXSHADERSTART\nFRAGMENTSHADERSTART\nSHADEREND\n"},
        {"lungo", file_shader(1, std::string(40, 'x'), "", "")},
        {"enorme", file_shader(0, "", std::string(17000, 'a'), "")},
        {"mancante", ""},
    };
    for (const auto& c : casi) {
        if (c.nome != std::string("mancante"))
            cartella.scrivi(std::string(c.nome) + ".kr8s", c.contenuto);
        try {
            // Should a bad file load after all, it is released at once, so the failure reported is
            // the one that matters and not a full cache.
            rilascia(shader3d::carica(c.nome));
            ADD_FAILURE() << c.nome << " loaded";
        } catch (const char* testo) {
            // The exception is a plain C string holding the requested name without the extension.
            // An exception of another type would not be caught here and would fail the test.
            EXPECT_STREQ(testo, c.nome);
        }
    }
}

TEST_F(Shader, ProgramsNeedingMoreUnitsThanGlOffersAreNeverCompiled)
{
    // Reports two texture units and passes every other query on to the base class, so only the
    // unit limit differs from the real driver.
    class due_unita : public sorgente_capacita_gl {
        int intero(unsigned int nome) override
        {
            return nome == GL_MAX_TEXTURE_UNITS ? 2 : sorgente_capacita_gl::intero(nome);
        }
    } driver;
    imposta_sorgente_capacita_gl(&driver);
    // Resetting after the source is installed lets the limit of 2 apply to the load below, which
    // asks for 3 units.
    ripristina_capacita_gl();
    cartella.scrivi("tre.kr8s", file_shader(3, "a b c", vertici_semplici, "void main() { gl_FragColor = gl_Color; }"));
    shader3d* s = shader3d::carica("tre");
    EXPECT_EQ(s->stato, 0);
    EXPECT_EQ(s->id_programma, 0u);
    // A program that is never compiled is still cached and counted, so it needs its release like
    // the others.
    EXPECT_EQ(cache_shader.numero, 1);
    rilascia(s);
}

TEST_F(Shader, CompileErrorsLeaveTheProgramUnlinked)
{
    cartella.scrivi("rotto.kr8s", file_shader(0, "", vertici_semplici, "void main() { gl_FragColor = nonesiste; }"));
    shader3d* s = shader3d::carica("rotto");
    EXPECT_EQ(s->stato, 0);
    // The vertex text is valid and only the fragment text names an unknown identifier; phase 2
    // records that failure.
    EXPECT_EQ(s->fase_errore, 2);
    s->compila();   // once only
    EXPECT_EQ(s->fase_errore, 2);
    s->attiva();    // still used, as the callers expect
    EXPECT_EQ(s->stato, 2);
    kr8gl::UseProgram(0);
    // Using a program that did not link raises a GL error, which is drained here so that it is not
    // blamed on later code.
    banco_gl::svuota_errori();
    rilascia(s);
}

TEST_F(Shader, ActivationSendsTheEngineUniforms)
{
    cartella.scrivi("tempo.kr8s",
                    file_shader(0, "", vertici_semplici,
                                "uniform int Kr8_Tempo32k; uniform float Kr8_SenBillboard; uniform float "
                                "Kr8_CosBillboard; void main() { gl_FragColor = vec4(float(Kr8_Tempo32k) / 32768.0, "
                                "Kr8_SenBillboard, Kr8_CosBillboard, 1.0); }"));
    shader3d* s = shader3d::carica("tempo");
    ASSERT_EQ(s->stato, 1);
    EXPECT_GE(s->posizione_tempo, 0);
    // The value is 0x1C000; its low 15 bits are 16384, and 16384 / 32768 = 0.5 gives red 128. The
    // sine 0.25 gives green 64 and the cosine 0.75 gives blue 191.
    imposta_tempo_shader(0x18000 + 16384);   // only the low 15 bits are sent
    imposta_rotazione_billboard(0.25f, 0.75f);
    s->attiva();
    EXPECT_EQ(s->stato, 2);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    EXPECT_TRUE(colore_vicino(64, 64, 128, 64, 191, 2));
    kr8gl::UseProgram(0);
    // Time and rotation are set outside any program and outlast this one, so they go back to 0 and
    // to the sine and cosine of a zero angle.
    imposta_tempo_shader(0);
    imposta_rotazione_billboard(0.0f, 1.0f);
    rilascia(s);
}

TEST_F(Shader, RectangleSamplersNeedNoExtensionLine)
{
    cartella.scrivi("rettangolo.kr8s",
                    file_shader(1, "buffer_0", vertici_semplici,
                                "uniform sampler2DRect buffer_0; void main() { gl_FragColor = "
                                "texture2DRect(buffer_0, gl_TexCoord[0].st); }"));
    shader3d* s = shader3d::carica("rettangolo");
    EXPECT_EQ(s->stato, 1);
    EXPECT_EQ(s->fase_errore, 0);
    rilascia(s);
}

TEST_F(Shader, FixedBuiltInProgramsByName)
{
    // A row gives the name asked for and the name the program ends up with. They differ only for
    // "intgr_scheletro", which is answered with the solid colour program.
    const struct {
        const char* richiesto;
        const char* nome;
        int campionatori;
    } casi[] = {
        {"intgr_scheletro", "intgr_solocolore", 0},
        {"intgr_solocolore", "intgr_solocolore", 0},
        {"intgr_coloretexture", "intgr_coloretexture", 1},
        {"intgr_texturestencil", "intgr_texturestencil", 1},
        {"intgr_bbtexturestencil", "intgr_bbtexturestencil", 1},
    };
    for (const auto& c : casi) {
        shader3d* s = shader3d::ottieni_integrato(c.richiesto);
        EXPECT_STREQ(s->nome, c.nome);
        EXPECT_EQ(s->numero_campionatori, c.campionatori);
        EXPECT_EQ(s->stato, 1) << c.nome;
        rilascia(s);
    }
    shader3d* a = shader3d::ottieni_integrato("intgr");   // no text after the prefix: generated
    // The generated name comes from the flags, here all zero and without units, and not from the
    // requested text.
    EXPECT_STREQ(a->nome, "intgr_0");
    rilascia(a);
    // Sixteen units are one more than the fifteen a shader file may declare, and the generator
    // refuses them too.
    const uint32_t troppe[16] = {};
    EXPECT_ANY_THROW(shader3d::ottieni_integrato("intgr_x", 0x1000000, 16, troppe));
}

TEST_F(Shader, EveryGeneratedProgramOfTheFlagTableLinks)
{
    struct caso {
        uint32_t F;
        std::vector<uint32_t> U;
    };
    const uint32_t base = 0x1000000;
    // Rows combine material flags with unit lists of zero to eight entries, so that steps which
    // share variables or depend on their order are compiled together.
    const caso casi[] = {
        {base, {}},
        {base, {0x101}},
        {base | 0x1000, {0x101, 0x401}},
        {base, {0x20001, 0x101, 0x101, 0x101}},
        {base, {0x20001, 0x101, 0x801, 0x8101, 0x2401}},
        {base, {0x122001, 0x101}},
        {base, {0x100001, 0x101, 0x10000101}},
        {base, {0x10101}},
        {base, {0x80, 0x101}},
        {base | 0x4, {0x101, 0x200010}},
        {base | 0x3000, {0x101, 0x20}},
        {base | 0x100000, {0x101}},
        {base | 0x100100, {0x1101}},
        {base | 0x40, {0x40101}},
        {base | 0x80, {0x30000101}},
        {base | 0x118, {0x1101}},
        {base | 0x408, {0x1101}},
        {base, {0x2101}},
        {base | 0x20000, {0x401}},
        {base | 0x10000, {0x9}},
        {base, {0x142, 0x101}},
        {base, {0x104}},
        {base, {0x110}},
        {base | 0x400000, {0x401}},
        {base | 0x400000, {0x101}},
        {base, {0x301, 0x201}},
        {base, {0x101, 0x400101}},
        {base, {0x8001, 0x8101}},
        {base | 0x2000, {0x20001, 0x101, 0x101, 0x401, 0x2101, 0x1101, 0x20, 0x200010}},
    };
    for (const caso& c : casi) {
        shader3d* s = shader3d::ottieni_integrato("intgr_auto", c.F, static_cast<int>(c.U.size()), c.U.data());
        EXPECT_EQ(s->stato, 1) << s->nome;
        EXPECT_EQ(s->fase_errore, 0) << s->nome << "\n" << s->testo_frammenti;
        EXPECT_EQ(s->numero_campionatori, static_cast<int>(c.U.size()));
        // The same flags must find the cached program again instead of generating a second one.
        // Both references are dropped before the next row.
        shader3d* stessa = shader3d::ottieni_integrato("intgr_auto", c.F, static_cast<int>(c.U.size()), c.U.data());
        EXPECT_EQ(stessa, s);
        rilascia(stessa);
        rilascia(s);
    }
    // GL keeps an error until it is read, so one check after the loop covers every row.
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
}

// Beyond the hand-picked table: each material flag alone over a colour unit, and each coordinate kind
// with each content of a second unit, generate programs that compile and link on Mesa.
TEST_F(Shader, EachMaterialFlagAloneGivesAProgramThatLinks)
{
    const uint32_t base = 0x1000000;
    int provati = 0;
    for (int bit = 0; bit < 24; ++bit) {
        // The loop stops at bit 23, below the bit held in base, so each pass adds exactly one new
        // flag.
        const uint32_t F = base | (1u << bit);
        const uint32_t U[1] = {0x101};
        shader3d* s = shader3d::ottieni_integrato("intgr_auto", F, 1, U);
        EXPECT_EQ(s->stato, 1) << s->nome;
        // On failure both texts are printed, since a generated program has no file to look at.
        EXPECT_EQ(s->fase_errore, 0) << s->nome << "\n" << s->testo_vertici << "\n" << s->testo_frammenti;
        rilascia(s);
        ++provati;
    }
    EXPECT_EQ(provati, 24);
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
}

TEST_F(Shader, EachCoordinateKindWithEachUnitContentGivesAProgramThatLinks)
{
    const uint32_t base = 0x1000000;
    const uint32_t coordinate[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x41, 0x81};
    const uint32_t contenuti[] = {0x100,   0x200,   0x400,    0x800,    0x1000,   0x2000, 0x4000,
                                  0x8000,  0x10000, 0x20000,  0x40000,  0x100000, 0x200000, 0x400000};
    // Seven coordinate kinds with fourteen contents make 98 programs. The first unit stays a plain
    // colour unit, so a failure points to the second.
    for (uint32_t c : coordinate)
        for (uint32_t k : contenuti) {
            const uint32_t U[2] = {0x101, c | k};
            shader3d* s = shader3d::ottieni_integrato("intgr_auto", base, 2, U);
            EXPECT_EQ(s->stato, 1) << s->nome;
            EXPECT_EQ(s->fase_errore, 0) << s->nome << "\n" << s->testo_vertici << "\n" << s->testo_frammenti;
            // Both units must keep their sampler entry, whatever the second one contains.
            EXPECT_EQ(s->numero_campionatori, 2);
            rilascia(s);
        }
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
}
