// GL version and extension parsing, cached capabilities, user switches, size limits, texture upload.
#define GL_GLEXT_PROTOTYPES 1
#include "Kr8_CapacitaGL.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A driver that answers from tables and counts how often it was asked.
class driver_finto : public sorgente_capacita_gl {
public:
    // A pointer returned by testo() reaches into these strings, so it must not be kept after a
    // test assigns a new text.
    std::string versione = "2.1 Mesa";
    std::string estensioni;
    std::map<unsigned int, int> interi;
    // The two counters separate a remembered answer from a new question: a test saves the count,
    // calls again and compares.
    int domande_testo = 0;
    int domande_intero = 0;

    const char* testo(unsigned int nome) override
    {
        ++domande_testo;
        // A name other than the version or the extension list gets null, as glGetString itself
        // answers a name it does not know.
        return nome == GL_VERSION ? versione.c_str() : nome == GL_EXTENSIONS ? estensioni.c_str() : nullptr;
    }
    int intero(unsigned int nome) override
    {
        ++domande_intero;
        auto it = interi.find(nome);
        // A size missing from the table answers 0, which stands for a driver that gives no answer;
        // UnansweredSizesUseTheirFallbacks relies on it.
        return it == interi.end() ? 0 : it->second;
    }
};

// The capabilities, the user switches and the answering source are global to the program, so this
// fixture puts them in a known state on both sides of a test.
class CapacitaFinte : public ::testing::Test {
protected:
    driver_finto driver;
    void SetUp() override
    {
        // Answers and switches left by an earlier test go first, so that the first question of the
        // test reaches the fake driver.
        ripristina_capacita_gl();
        imposta_sorgente_capacita_gl(&driver);
    }
    void TearDown() override
    {
        // The fake is a member of the fixture and dies with it, so the library has to let go of
        // its address here. The reset that follows drops the answers it gave, which would be wrong
        // for the real driver.
        imposta_sorgente_capacita_gl(nullptr);
        ripristina_capacita_gl();
    }
};

}  // namespace

// A text without a usable dot, an empty one and null all count as version 1.0, the lowest, so an
// unanswered question switches no newer feature on. In the third text only the first dot matters:
// 4 and 5 come out, whatever follows.
TEST(VersioneGl, ParsesMajorAndMinorFromDriverTexts)
{
    struct caso {
        const char* testo;
        int maggiore, minore;
    } casi[] = {
        {"2.1 Mesa 22.3.6", 2, 1},
        {"1.5.0", 1, 5},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5},
        {"3.0", 3, 0},
        {"nessun punto", 1, 0},
        {"", 1, 0},
        {nullptr, 1, 0},
        {".5", 1, 0},  // the search for '.' starts at the second character
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.testo ? c.testo : "(null)");
        EXPECT_EQ(versione_maggiore_da_testo(c.testo), c.maggiore);
        EXPECT_EQ(versione_minore_da_testo(c.testo), c.minore);
    }
}

TEST(EstensioniGl, PlainSubstringSearch)
{
    const char* lista = "GL_ARB_multitexture GL_EXT_framebuffer_object_extra GL_EXT_texture_sRGB";
    EXPECT_TRUE(estensione_in_testo(lista, "GL_ARB_multitexture"));
    EXPECT_TRUE(estensione_in_testo(lista, "GL_EXT_framebuffer_object"));  // prefix of a longer name
    EXPECT_FALSE(estensione_in_testo(lista, "GL_ARB_vertex_buffer_object"));
    // glGetString returns null when it fails, so a null list has to read as a list without
    // extensions.
    EXPECT_FALSE(estensione_in_testo(nullptr, "GL_ARB_multitexture"));
}

// Support needs two things at once: the user switch, and a driver with version 1.5 or the ARB
// extension. The three rounds change one of them at a time.
TEST_F(CapacitaFinte, VboNeedsVersionOnePointFiveOrItsExtension)
{
    driver.versione = "1.4";
    EXPECT_FALSE(vbo_supportati());  // off until switched on
    imposta_uso_vbo(true);
    EXPECT_FALSE(vbo_supportati());

    // The reset clears the switch as well as the cached answer, which is why the next check
    // expects false even on 1.5.
    ripristina_capacita_gl();
    driver.versione = "1.5.0";
    EXPECT_FALSE(vbo_supportati());
    imposta_uso_vbo(true);
    EXPECT_TRUE(vbo_supportati());

    ripristina_capacita_gl();
    driver.versione = "1.4";
    // The version goes back to 1.4, refused in the first round, so the extension alone accounts
    // for the true answer.
    driver.estensioni = "GL_ARB_vertex_buffer_object";
    imposta_uso_vbo(true);
    EXPECT_TRUE(vbo_supportati());
}

TEST_F(CapacitaFinte, FboIsOffUntilSwitchedOnWhateverTheDriverOffers)
{
    driver.versione = "4.5";
    driver.estensioni = "GL_EXT_framebuffer_object";
    EXPECT_FALSE(fbo_supportati());
    imposta_uso_fbo(true);
    EXPECT_TRUE(fbo_supportati());
    imposta_uso_fbo(false);
    EXPECT_FALSE(fbo_supportati());
    // uso_fbo() reports the user's switch by itself, while fbo_supportati() joins it with what the
    // driver offers.
    EXPECT_FALSE(uso_fbo());
}

// At version 1.3 shaders depend on the extensions alone. The list is changed while an answer is
// cached, so the result tells which of the two was used.
TEST_F(CapacitaFinte, AnswersAreCachedAndSwitchingOnAsksAgain)
{
    driver.versione = "1.3";
    driver.estensioni = "GL_ARB_vertex_shader GL_ARB_fragment_shader GL_ARB_shader_objects GL_ARB_shading_language_100";
    EXPECT_TRUE(shader_supportati());
    // Taken after the first call, which had to ask; an equal count later means that no further
    // text was requested.
    int domande = driver.domande_testo;
    EXPECT_TRUE(shader_supportati());
    EXPECT_EQ(driver.domande_testo, domande);  // cached

    imposta_uso_shader(false);
    EXPECT_FALSE(shader_supportati());
    EXPECT_EQ(driver.domande_testo, domande);  // forced off without asking
    EXPECT_FALSE(uso_shader());

    driver.estensioni = "GL_ARB_vertex_shader";  // driver changed: only asking again can see it
    // Switching on discards the cached answer. With one of the four extensions left, the new
    // question gives false, though uso_shader() below still reports the switch as on.
    imposta_uso_shader(true);
    EXPECT_FALSE(shader_supportati());
    EXPECT_GT(driver.domande_testo, domande);
    EXPECT_TRUE(uso_shader());
}

// The rows stand on both sides of the version limits: separate specular appears between 1.1 and
// 1.2, sRGB between 2.1 and 2.2. The 1.1 row with three extensions shows that an extension
// replaces the version for its own capability and gives no shaders.
TEST_F(CapacitaFinte, VersionRulesOfTheOtherCapabilities)
{
    struct caso {
        const char* versione;
        const char* estensioni;
        bool specular, anisotropia, srgb, shader;
    } casi[] = {
        {"1.1", "", false, false, false, false},
        {"1.2", "", true, false, false, false},
        {"1.4", "", true, true, false, false},
        {"1.1", "GL_EXT_separate_specular_color GL_EXT_texture_filter_anisotropic GL_EXT_texture_sRGB", true, true,
         true, false},
        {"2.1", "", true, true, false, true},
        {"2.2", "", true, true, true, true},
        {"3.0", "", true, true, true, true},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.versione);
        // Without this reset the second row would be answered from the first row's cache.
        ripristina_capacita_gl();
        driver.versione = c.versione;
        driver.estensioni = c.estensioni;
        EXPECT_EQ(specular_separato_supportato(), c.specular);
        EXPECT_EQ(anisotropia_supportata(), c.anisotropia);
        EXPECT_EQ(srgb_supportato(), c.srgb);
        EXPECT_EQ(shader_supportati(), c.shader);
        EXPECT_TRUE(capacita_sempre_presente());
    }
}

// The result is the smaller of the driver's size and the user's cap. With 8192 from the driver, a
// cap of 1024 gives 1024 and one of 16384 gives 8192.
TEST_F(CapacitaFinte, TextureSizeLimits)
{
    driver.interi[GL_MAX_TEXTURE_SIZE] = 8192;
    EXPECT_EQ(dimensione_max_texture(), 8192);
    limita_dimensione_texture(1024);
    EXPECT_EQ(dimensione_max_texture(), 1024);
    limita_dimensione_texture(16384);  // above the driver's: no cap
    EXPECT_EQ(dimensione_max_texture(), 8192);
    limita_dimensione_texture(1024);
    // A negative cap removes the one set just before, so the driver's full 8192 comes back.
    limita_dimensione_texture(-1);
    EXPECT_EQ(dimensione_max_texture(), 8192);

    int domande = driver.domande_intero;
    EXPECT_EQ(dimensione_max_texture(), 8192);
    EXPECT_EQ(driver.domande_intero, domande);  // remembered
}

TEST_F(CapacitaFinte, UnansweredSizesUseTheirFallbacks)
{
    EXPECT_EQ(dimensione_max_texture(), 256);
    EXPECT_EQ(dimensione_max_rettangolo(), 256);
    EXPECT_EQ(dimensione_max_texture3d(), 256);
    EXPECT_EQ(numero_unita_texture(), 2);
    // The driver starts answering after the 256 fallback was already returned. Getting 512, the
    // smaller of 4096 and the cap, shows that the fallback did not stick.
    driver.interi[GL_MAX_RECTANGLE_TEXTURE_SIZE] = 4096;
    limita_dimensione_rettangolo(512);
    EXPECT_EQ(dimensione_max_rettangolo(), 512);
}

// The reset in SetUp must restore these defaults too. Sine 0 and cosine 1 describe a rotation by
// no angle.
TEST_F(CapacitaFinte, SettingsStartAtTheirDefaults)
{
    EXPECT_FLOAT_EQ(livello_anisotropia(), 2.0f);
    EXPECT_FALSE(compressione_texture());
    EXPECT_EQ(tempo_shader(), 0);
    EXPECT_FLOAT_EQ(seno_billboard(), 0.0f);
    EXPECT_FLOAT_EQ(coseno_billboard(), 1.0f);
    imposta_anisotropia(8.0f);
    imposta_compressione_texture(true);
    imposta_tempo_shader(40000);
    // The pair is stored as given: 0.5 and 0.25 are not the sine and cosine of one angle, and they
    // come back unchanged.
    imposta_rotazione_billboard(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(livello_anisotropia(), 8.0f);
    EXPECT_TRUE(compressione_texture());
    EXPECT_EQ(tempo_shader(), 40000);
    EXPECT_FLOAT_EQ(seno_billboard(), 0.5f);
    EXPECT_FLOAT_EQ(coseno_billboard(), 0.25f);
}

// The image is 4 x 2 with one byte per pixel. The left block holds 0, 2, 10 and 12, so 24 / 4 = 6;
// the right one holds 4, 6, 14 and 16, so 40 / 4 = 10.
TEST(DimezzaImmagine, AveragesTwoByTwoBlocks)
{
    unsigned char a[] = {0, 2, 4, 6, 10, 12, 14, 16};
    unsigned char d[2] = {};
    dimezza_immagine(4, 2, 1, 0, a, d);
    EXPECT_EQ(d[0], 6);
    EXPECT_EQ(d[1], 10);

    // Source and destination may be the same buffer, because a result lands on bytes whose block
    // has already been read.
    dimezza_immagine(4, 2, 1, 0, a, a);  // in place
    EXPECT_EQ(a[0], 6);
    EXPECT_EQ(a[1], 10);
}

TEST(DimezzaImmagine, ThinImagesAndOddSides)
{
    unsigned char colonna[] = {10, 20, 30, 41};  // 1 x 4: rows only
    unsigned char d[4] = {};
    // With a width of 1 only pairs of rows are averaged: (10 + 20) / 2 = 15, and (30 + 41) / 2 =
    // 35.5 is cut to 35.
    dimezza_immagine(1, 4, 1, 0, colonna, d);
    EXPECT_EQ(d[0], 15);
    EXPECT_EQ(d[1], 35);

    unsigned char riga[] = {1, 3, 5, 7, 9};  // 5 x 1: columns only, last one dropped
    dimezza_immagine(5, 1, 1, 0, riga, d);
    EXPECT_EQ(d[0], 2);
    EXPECT_EQ(d[1], 6);

    unsigned char rgb[] = {0, 100, 255, 255, 0, 1};  // 2 x 1, 3 bytes per pixel
    // Channels are averaged apart from each other: (0 + 255) / 2 is cut to 127, and (255 + 1) / 2
    // = 128 needs a sum wider than a byte.
    dimezza_immagine(2, 1, 3, 0, rgb, d);
    EXPECT_EQ(d[0], 127);
    EXPECT_EQ(d[1], 50);
    EXPECT_EQ(d[2], 128);

    float f[] = {0.f, 1.f, 2.f, 4.f, 0.5f, 0.5f, 0.5f, 0.5f};  // 2 x 1 RGBA float
    float fd[4] = {};
    // Sixteen bytes per pixel are taken as four floats, with no rounding: (0 + 0.5) / 2 = 0.25 and
    // (4 + 0.5) / 2 = 2.25.
    dimezza_immagine(2, 1, 16, 0, f, fd);
    EXPECT_FLOAT_EQ(fd[0], 0.25f);
    EXPECT_FLOAT_EQ(fd[3], 2.25f);
}

// Real driver: Mesa under the virtual X display.
class CapacitaMesa : public ::testing::Test {
protected:
    // Both start at null because GoogleTest runs TearDown even when an assertion stops SetUp
    // halfway.
    SDL_Window* finestra = nullptr;
    SDL_GLContext contesto = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // SDL reads these attributes when it creates the window and the context, so they have to
        // be set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        finestra = SDL_CreateWindow("test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(finestra, nullptr) << SDL_GetError();
        contesto = SDL_GL_CreateContext(finestra);
        ASSERT_NE(contesto, nullptr) << SDL_GetError();
        // Done once the context is current, so that the capabilities are asked of this driver and
        // not remembered from before.
        ripristina_capacita_gl();
    }
    void TearDown() override
    {
        ripristina_capacita_gl();
        // The context goes before the window it was created for.
        if (contesto)
            SDL_GL_DeleteContext(contesto);
        if (finestra)
            SDL_DestroyWindow(finestra);
        // SDL video stays up: quitting it unloads the GL driver, and the leak checker then
        // cannot match the driver's own leaks to its (gone) module.
    }
    // Leaves texture 0 bound, so a test that needs the texture again must bind it itself.
    static GLint parametro(unsigned int texture, GLenum nome)
    {
        GLint v = 0;
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexParameteriv(GL_TEXTURE_2D, nome, &v);
        glBindTexture(GL_TEXTURE_2D, 0);
        return v;
    }
};

TEST_F(CapacitaMesa, MesaOffersShadersBuffersAndFrameBuffers)
{
    EXPECT_GE(versione_gl_maggiore(), 2);
    EXPECT_TRUE(shader_supportati());
    // Vertex and frame buffers stay off until asked for, whatever the driver offers; without these
    // two calls the checks below would fail.
    imposta_uso_vbo(true);
    imposta_uso_fbo(true);
    EXPECT_TRUE(vbo_supportati());
    EXPECT_TRUE(fbo_supportati());
    EXPECT_GE(dimensione_max_texture(), 1024);
    EXPECT_GE(numero_unita_texture(), 2);
}

TEST_F(CapacitaMesa, UploadedPixelsReadBack)
{
    // The last pixel has four different middle values, so swapped channels or colours multiplied
    // by alpha would show in the comparison.
    unsigned char pixel[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40};
    unsigned int t = crea_texture_da_pixel(2, 2, 4, TEXTURE_CLAMP, pixel);
    ASSERT_NE(t, 0u);
    unsigned char letti[sizeof pixel] = {};
    glBindTexture(GL_TEXTURE_2D, t);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, letti);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(std::vector<unsigned char>(letti, letti + sizeof letti), std::vector<unsigned char>(pixel, pixel + sizeof pixel));
    EXPECT_EQ(parametro(t, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(parametro(t, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    elimina_texture_gl(t);
    // GL ignores texture name 0 on deletion; the error check below covers this call as well.
    elimina_texture_gl(0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CapacitaMesa, MipmapFlagsChooseTheMinificationFilter)
{
    std::vector<unsigned char> pixel(8 * 8 * 4, 128);
    // Set before the textures are made, because the level is written into the texture at creation
    // and read back from it below.
    imposta_anisotropia(4.0f);
    unsigned int anisotropa = crea_texture_da_pixel(8, 8, 4, TEXTURE_MIPMAP_ANISOTROPA, pixel.data());
    unsigned int mipmap = crea_texture_da_pixel(8, 8, 4, TEXTURE_MIPMAP, pixel.data());
    EXPECT_EQ(parametro(anisotropa, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(parametro(mipmap, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(parametro(mipmap, GL_TEXTURE_WRAP_T), GL_REPEAT);

    GLfloat livello = 0;
    glBindTexture(GL_TEXTURE_2D, anisotropa);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &livello);
    GLint larghezza_livello3 = 0;
    // The sides halve as 8, 4, 2, 1, so level 3 is the last one; GL reports width 0 for a level
    // that was not built.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &larghezza_livello3);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_FLOAT_EQ(livello, 4.0f);
    EXPECT_EQ(larghezza_livello3, 1);  // every level was built
    elimina_texture_gl(anisotropa);
    elimina_texture_gl(mipmap);
}

TEST_F(CapacitaMesa, DepthTextureCompares)
{
    // No pixels are passed: the texture only gets its storage. The flag decides the format, which
    // comes out as 24-bit depth despite the 3 bytes per pixel.
    unsigned int t = crea_texture_da_pixel(16, 16, 3, TEXTURE_PROFONDITA, nullptr);
    EXPECT_EQ(parametro(t, GL_TEXTURE_COMPARE_MODE), GL_COMPARE_R_TO_TEXTURE);
    EXPECT_EQ(parametro(t, GL_TEXTURE_COMPARE_FUNC), GL_LEQUAL);
    GLint interno = 0;
    glBindTexture(GL_TEXTURE_2D, t);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &interno);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(interno, GL_DEPTH_COMPONENT24);
    elimina_texture_gl(t);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
