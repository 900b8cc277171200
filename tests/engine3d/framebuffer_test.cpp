// Frame buffers (formats, attaching and detaching, the shadow target), the .kr8f reader without GL, and
// post-processing pipelines run on the window.
#define GL_GLEXT_PROTOTYPES 1
#include "Kr8_Cache.h"
#include "Kr8_Framebuffer.h"
#include "Kr8_GL.h"
#include "Kr8_Geometria.h"
#include "Kr8_Shader.h"
#include "Kr8_Texture2d.h"
#include "banco_gl.h"
#include "registro_log.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A pipeline file: the header lines and then the passes as given.
std::string testata_kr8f(const std::string& w, const std::string& h, const std::string& z, const std::string& s,
                         const std::string& esposizione, int passate)
{
    // The sizes, depth and stencil are passed as text so that a test can write forms such as 1X or
    // words that are no number.
    std::string t = "Kr8F\nVERSIONE: 1.0 DIMENSIONI:\n" + w + " " + h + "\nZBUFFER: " + z + "\nSTENCIL: " + s +
                    "\nRISERVATO: 0\n";
    // An empty exposure leaves its whole field out, which is how the default of 1 is tested.
    t += esposizione.empty() ? "PASSATE:\n" : "ESPOSIZIONE: " + esposizione + " PASSATE:\n";
    // The count is written as given and not taken from the passes that follow, so a test can
    // announce more or fewer than it supplies.
    return t + std::to_string(passate) + "\n";
}

std::string testo_passata(int i, const std::vector<std::string>& ingressi, const std::string& uscita,
                         const std::string& parametri, const std::string& shader)
{
    // The number of inputs comes from the list, so these two always agree.
    std::string t = "PASSATA: " + std::to_string(i) + " INGRESSI: " + std::to_string(ingressi.size()) + "\n";
    for (const std::string& b : ingressi)
        t += "BUFFER: " + b + "\n";
    // Each buffer text holds a name, a filter and a format, such as "BUF0 LINEARE 4". An empty
    // output is written as 0, meaning that the pass has none.
    t += uscita.empty() ? "USCITA: 0\n" : "USCITA: 1 BUFFER: " + uscita + "\n";
    return t + "PARAMETRI: " + parametri + "\nSHADER: " + shader + "\nFINE\n";
}

// Reads the text after its magic.
bool leggi_testo(const std::string& testo, int w, int h, int z, int s, descrizione_kr8f& d)
{
    return leggi_testo_con(testo, [&](std::FILE* f) {
        char magia[16];
        // leggi_kr8f starts after the magic word, so the word has to be consumed first. The limit
        // of 15 leaves room for the final zero in the 16 bytes.
        bool letto = std::fscanf(f, "%15s", magia) == 1;
        try {
            // The reader reports bad text by throwing a const char*, which becomes a false result
            // here; an exception of another type would pass through and fail the test.
            leggi_kr8f(f, w, h, z, s, d);
        } catch (const char*) {
            letto = false;
        }
        return letto;
    });
}

std::string cartella_postprocessing()
{
    // Without the variable the path is relative to the current directory. The result ends in a
    // slash because file names are appended to it directly.
    const char* sorgente = std::getenv("QUV_SOURCE_DIR");
    return std::string(sorgente ? sorgente : ".") + "/content/data/postprocessing/";
}

GLint formato_renderbuffer(unsigned rb)
{
    GLint v = 0;
    // Name 0 stands for no renderbuffer. Asking GL for the format of binding 0 would raise an
    // error, and the callers check the error queue.
    if (rb == 0)
        return 0;
    kr8gl::BindRenderbufferEXT(GL_RENDERBUFFER_EXT, rb);
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_INTERNAL_FORMAT_EXT, &v);
    kr8gl::BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    return v;
}

// Names the object that GL itself has at an attachment point, independent of the fields of the
// class. v starts at 0, so an empty point reads as 0. The window is bound again afterwards.
GLint oggetto_attaccato(const framebuffer2d* f, GLenum attacco)
{
    GLint v = 0;
    kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, f->id_gl);
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, attacco, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT,
                                             &v);
    kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    return v;
}

// Which allocation the reader below refuses. A test must set this before it installs the reader,
// and take the reader out again before other frame buffers are made.
const char* allocazione_rifiutata = "";
unsigned rifiuta_allocazione(const char* allocazione)
{
    // The real error is read first in both cases, so a pretended refusal leaves nothing in the
    // queue for a later check.
    const GLenum vero = glGetError();
    return std::string(allocazione) == allocazione_rifiutata ? GL_INVALID_ENUM : vero;
}

}  // namespace

// The reader ------------------------------------------------------------------------------------------

TEST(FileKr8f, SizesDepthAndStencilFollowTheCallerForTheirForms)
{
    struct caso {
        std::string w, z, s;
        int stencil_chiamante;
        int attesa_w, attesa_z, attesa_s;
    };
    // A number followed by X multiplies the caller's value: 2X of 1280 is 2560 and 2X of depth 3
    // is 6, while a plain 640 or 2 is taken as it stands. For the stencil, 1 and 12 both become
    // -1, 5 stays 5, and 1X gives the caller's 2.
    const caso casi[] = {
        {"1X", "1X", "0", -1, 1280, 3, 0},   {"2X", "2X", "1", -1, 2560, 6, -1},
        {"640", "2", "12", -1, 640, 2, -1},  {"1X", "0", "1X", 2, 1280, 0, 2},
        {"3X", "1X", "5", 0, 3840, 3, 5},
    };
    for (const caso& k : casi) {
        descrizione_kr8f d;
        const std::string t = testata_kr8f(k.w, "1X", k.z, k.s, "", 2) +
                              testo_passata(0, {}, "BUF0 LINEARE 4", "0 0 0 0", "NULL") +
                              testo_passata(1, {"BUF0 LINEARE 4"}, "", "0 0 0 0", "pp");
        ASSERT_TRUE(leggi_testo(t, 1280, 720, 3, k.stencil_chiamante, d)) << k.w;
        EXPECT_EQ(d.larghezza, k.attesa_w) << k.w;
        EXPECT_EQ(d.altezza, 720);
        EXPECT_EQ(d.tipo_profondita, k.attesa_z) << k.z;
        EXPECT_EQ(d.modo_stencil, k.attesa_s) << k.s;
        // No exposure was written, so this is the default.
        EXPECT_FLOAT_EQ(d.esposizione, 1.0f);
    }
}

TEST(FileKr8f, PassesBuffersParametersAndShaders)
{
    descrizione_kr8f d;
    const std::string t = testata_kr8f("1X", "1X", "1X", "0", "1.5", 2) +
                          testo_passata(0, {}, "BUF0 LINEARE 4", "0 0 0 0", "NULL") +
                          testo_passata(1, {"BUF0 LINEARE 16", "ALTRO7 PUNTO 3"}, "BUF2 NEAREST 8",
                                       "0.5 L_BUFFER H_BUFFER TEMPOFRAME", "pp_invert");
    ASSERT_TRUE(leggi_testo(t, 64, 32, 2, 0, d));
    EXPECT_FLOAT_EQ(d.esposizione, 1.5f);
    ASSERT_EQ(d.numero_passate, 2);
    const passata_kr8f& p0 = d.passate[0];
    EXPECT_EQ(p0.numero_ingressi, 0);
    EXPECT_TRUE(p0.con_uscita);
    EXPECT_EQ(p0.uscita.cifra, 0);
    EXPECT_EQ(p0.uscita.filtro, GL_LINEAR);
    // The word NULL is stored as an empty name, which is how a pass without a shader can be
    // recognised.
    EXPECT_STREQ(p0.shader, "");
    const passata_kr8f& p1 = d.passate[1];
    ASSERT_EQ(p1.numero_ingressi, 2);
    EXPECT_EQ(p1.ingressi[0].formato, 16);
    // Only the digit of a buffer word counts, not the letters before it: "ALTRO7" is buffer 7.
    EXPECT_EQ(p1.ingressi[1].cifra, 7);
    EXPECT_EQ(p1.ingressi[1].filtro, GL_NEAREST);
    EXPECT_EQ(p1.uscita.cifra, 2);
    EXPECT_EQ(p1.uscita.formato, 8);
    // A number is stored as a constant together with its value. The three words are stored as
    // sources, whose values are filled in when the pipeline runs.
    const int sorgenti[] = {PARAMETRO_COSTANTE, PARAMETRO_LARGHEZZA, PARAMETRO_ALTEZZA, PARAMETRO_TEMPO_FRAME};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(p1.sorgenti[k], sorgenti[k]) << k;
    EXPECT_FLOAT_EQ(p1.valori[0], 0.5f);
    EXPECT_STREQ(p1.shader, "pp_invert");
}

TEST(FileKr8f, CountsAreClampedAndTheEyeIsASource)
{
    // The header announces 20 passes and only 16 follow: the load succeeds only if the reader
    // clamps the count before reading, since a seventeenth pass would find no text.
    std::string t = testata_kr8f("1X", "1X", "1X", "0", "", 20);
    for (int i = 0; i < 16; ++i)
        t += testo_passata(i, {"B1 L 4", "B2 L 4", "B3 L 4", "B4 L 4"}, "B5 L 4", "QUALEOCCHIO 1 2 3", "s");
    descrizione_kr8f d;
    ASSERT_TRUE(leggi_testo(t, 8, 8, 2, 0, d));
    EXPECT_EQ(d.numero_passate, 16);
    EXPECT_EQ(d.passate[15].numero_ingressi, 4);
    EXPECT_EQ(d.passate[15].sorgenti[0], PARAMETRO_OCCHIO);
    EXPECT_FLOAT_EQ(d.passate[15].valori[3], 3.0f);
}

TEST(FileKr8f, UnreadableOrTruncatedTextFails)
{
    const std::string buona = testata_kr8f("1X", "1X", "1X", "0", "", 2) +
                              testo_passata(0, {}, "BUF0 LINEARE 4", "0 0 0 0", "NULL") +
                              testo_passata(1, {"BUF0 LINEARE 4"}, "", "0 0 0 0", "pp");
    descrizione_kr8f d;
    // The whole text must be accepted first, or the failures below could have some cause other
    // than the damage done to each text.
    ASSERT_TRUE(leggi_testo(buona, 8, 8, 2, 0, d));
    const std::vector<std::string> cattive = {
        buona.substr(0, buona.size() / 2),                                   // cut in the middle
        buona.substr(0, buona.find("SHADER: pp")),                           // last pass without shader
        testata_kr8f("largo", "1X", "1X", "0", "", 2),                       // width not a number
        testata_kr8f("1X", "1X", "1X", "0", "molta", 2),                     // exposure not a number
        testata_kr8f("1X", "1X", "1X", "0", "", 2) + testo_passata(0, {}, "BUF0 LINEARE quattro", "0 0 0 0", "NULL"),
        testata_kr8f("1X", "1X", "1X", "0", "", 2) + testo_passata(0, {}, "BUF0 LINEARE 4", "0 mezzo 0 0", "NULL"),
    };
    // The same description is reused for each bad text, so only the result is checked and not what
    // was left in it.
    for (const std::string& t : cattive)
        EXPECT_FALSE(leggi_testo(t, 8, 8, 2, 0, d)) << t;
}

TEST(FileKr8f, ABufferWordThatStartsWithANulByteNamesNoBuffer)
{
    std::string t = testata_kr8f("1X", "1X", "1X", "0", "", 2) +
                    testo_passata(0, {}, "BUF0 LINEARE 4", "0 0 0 0", "NULL") +
                    testo_passata(1, {"BUF0 LINEARE 4"}, "", "0 0 0 0", "pp");
    // The first "BUF0" is the output of pass 0, which has no inputs before it. A NUL is not
    // whitespace, so the word is still read as one word, but as a C string it is empty and has no
    // digit. The input of pass 1 keeps its text and its digit 0.
    t[t.find("BUF0")] = '\0';
    descrizione_kr8f d;
    ASSERT_TRUE(leggi_testo(t, 8, 8, 2, 0, d));
    EXPECT_EQ(d.passate[0].uscita.cifra, -1);
    EXPECT_EQ(d.passate[1].ingressi[0].cifra, 0);
}

// Frame buffers ----------------------------------------------------------------------------------------

class Framebuffer : public TestGL {};

TEST_F(Framebuffer, RenderbufferFormatsFollowTheTable)
{
    // a and b are the two colour arguments, z the depth and s the stencil; the other three are the
    // formats GL should report, with 0 for no renderbuffer.
    struct caso {
        int a, b, z, s;
        GLint colore, profondita, stencil;
    };
    // The colour format follows the sum of a and b: 3 + 3 and 4 + 2 both give RGB16F, 2 + 2 gives
    // RGBA8 and 8 + 8 gives RGBA32F. A sum of 5 gets plain RGBA, as 1 does. Stencil -1 asks for
    // one packed buffer, so no separate stencil buffer is made.
    const caso casi[] = {
        {1, 0, 0, 0, GL_RGBA, 0, 0},
        {3, 3, 0, 0, GL_RGB16F_ARB, 0, 0},
        {2, 2, 2, 0, GL_RGBA8, GL_DEPTH_COMPONENT16, 0},
        {3, 0, 3, 0, GL_RGB8, GL_DEPTH_COMPONENT24, 0},
        {8, 8, 4, 0, GL_RGBA32F_ARB, GL_DEPTH_COMPONENT, 0},
        {4, 2, 3, 1, GL_RGB16F_ARB, GL_DEPTH_COMPONENT24, GL_STENCIL_INDEX},
        {0, 0, 3, -1, 0, GL_DEPTH24_STENCIL8_EXT, 0},
        {5, 0, 0, 0, GL_RGBA, 0, 0},
        {0, 0, 0, 0, 0, 0, 0},
    };
    for (const caso& k : casi) {
        framebuffer2d* f = new framebuffer2d("fb_formati", 64, 32, k.a, k.b, k.z, k.s);
        EXPECT_EQ(formato_renderbuffer(f->renderbuffer_colore), k.colore) << k.a << "+" << k.b;
        EXPECT_EQ(formato_renderbuffer(f->renderbuffer_profondita), k.profondita) << k.z;
        EXPECT_EQ(formato_renderbuffer(f->renderbuffer_stencil), k.stencil) << k.s;
        // The packed buffer has to be attached at the stencil point as well as at the depth point.
        if (k.s == -1) {
            EXPECT_EQ(oggetto_attaccato(f, GL_STENCIL_ATTACHMENT_EXT), static_cast<GLint>(f->renderbuffer_profondita));
        }
        // A separate stencil beside a depth buffer is a combination drivers may refuse: only recorded.
        if (k.a + k.b > 0 && k.s == 0) {
            EXPECT_TRUE(f->completo()) << k.a << "+" << k.b;
        }
        rilascia(f);
    }
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
}

TEST_F(Framebuffer, WithoutPackedDepthStencilTheDepthFallbackServesBoth)
{
    registro_log log;
    // Only the packed allocation is refused, so the plain depth allocation that replaces it goes
    // through.
    allocazione_rifiutata = "depth_stencil";
    imposta_lettore_errore_framebuffer(rifiuta_allocazione);
    framebuffer2d* f = new framebuffer2d("fb_ripiego", 32, 32, 4, 0, 4, -1);
    // Taken out straight after construction, so that nothing made later can be refused by it.
    imposta_lettore_errore_framebuffer(nullptr);
    EXPECT_TRUE(log.contiene("GL_DEPTH_STENCIL_EXT non supportato"));
    EXPECT_EQ(formato_renderbuffer(f->renderbuffer_profondita), GL_DEPTH_COMPONENT32);
    // The fallback buffer is expected at both points. Completeness is not checked, since a plain
    // depth format cannot serve as stencil storage.
    EXPECT_EQ(oggetto_attaccato(f, GL_DEPTH_ATTACHMENT_EXT), static_cast<GLint>(f->renderbuffer_profondita));
    EXPECT_EQ(oggetto_attaccato(f, GL_STENCIL_ATTACHMENT_EXT), static_cast<GLint>(f->renderbuffer_profondita));
    rilascia(f);
}

TEST_F(Framebuffer, ARefusedRenderbufferThrowsTheNameAfterItsLine)
{
    struct caso {
        const char* allocazione;
        int a, z, s;
        const char* riga;
    };
    // Each row refuses one kind of allocation and asks for the buffers that come before it, so the
    // later rows fail when earlier buffers already exist.
    const caso casi[] = {
        {"colore", 4, 0, 0, "niente colorbuffer per FBO!"},
        {"profondita", 4, 3, 0, "niente zbuffer per FBO!"},
        {"stencil", 4, 3, 1, "niente stencil buffer per FBO!"},
    };
    for (const caso& k : casi) {
        registro_log log;
        allocazione_rifiutata = k.allocazione;
        imposta_lettore_errore_framebuffer(rifiuta_allocazione);
        // testo_lanciato catches the exception, so the line that takes the reader out is reached
        // even when the creation throws.
        const std::string lanciato =
            testo_lanciato([&] { framebuffer2d::trova_o_crea("fb_rifiutato", 16, 16, k.a, 0, k.z, k.s); });
        imposta_lettore_errore_framebuffer(nullptr);
        EXPECT_EQ(lanciato, "fb_rifiutato") << k.allocazione;
        EXPECT_TRUE(log.contiene(k.riga)) << k.allocazione;
        // A failed creation must not leave its name behind, or the next request would be given a
        // half-made frame buffer.
        EXPECT_FALSE(framebuffer2d::esiste("fb_rifiutato"));
    }
}

TEST_F(Framebuffer, TheShadowTargetIsCompleteWithItsDepthTexture)
{
    // Made with colour storage only, which leaves the depth point free for the texture.
    framebuffer2d* f = new framebuffer2d("fbshadowmap", 256, 256, 1, 0, 0, 0);
    texture2d* profondita = texture2d::trova_o_crea("mappa_ombre_prova", 256, 256, 4);
    // The texture needs its storage before it is attached, because GL does not accept an
    // attachment without an image as complete.
    profondita->alloca_superficie(256, 256, 3, 1, 3, 0);
    EXPECT_TRUE(f->completo());
    f->collega_profondita(profondita);
    // Attaching takes a reference of its own, in addition to the one the test holds.
    EXPECT_EQ(profondita->riferimenti, 2);
    EXPECT_EQ(f->stato, static_cast<uint32_t>(GL_FRAMEBUFFER_COMPLETE_EXT));
    EXPECT_EQ(oggetto_attaccato(f, GL_DEPTH_ATTACHMENT_EXT), static_cast<GLint>(profondita->id_gl));

    // Detach, then attach again: the object stays usable.
    f->collega_profondita(nullptr);
    // Detaching gives that reference back, clears the field and empties the attachment point in
    // GL; all three have to change together.
    EXPECT_EQ(profondita->riferimenti, 1);
    EXPECT_EQ(f->texture_profondita, nullptr);
    EXPECT_EQ(oggetto_attaccato(f, GL_DEPTH_ATTACHMENT_EXT), 0);
    f->collega_profondita(profondita);
    EXPECT_TRUE(f->completo());

    // The shadow map renders depth through it.
    kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, f->id_gl);
    glViewport(0, 0, 256, 256);
    // A depth different from the usual 1 is cleared into the target, and then the clear value is
    // put back because it is context state that later clears would use.
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    scollega_framebuffer();
    // The viewport belongs to the context and not to the frame buffer, so it has to be restored
    // for the window.
    glViewport(0, 0, banco_gl::larghezza, banco_gl::altezza);
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    // Destroying the frame buffer while the texture is attached must drop its reference: the count
    // goes from 2 to 1, and the test's own release is then the last.
    rilascia(f);
    EXPECT_EQ(profondita->riferimenti, 1);
    rilascia(profondita);
}

TEST_F(Framebuffer, AttachingOverARenderbufferThrowsAndChangesNothing)
{
    // Colour, depth and stencil all have renderbuffers, so each attach below meets an occupied
    // point.
    framebuffer2d* f = new framebuffer2d("fb_occupato", 32, 32, 4, 0, 3, 1);
    texture2d* t = texture2d::trova_o_crea("texture_occupata", 32, 32, 4);
    t->alloca_superficie(32, 32, 3, 1, 0, 0);
    const uint32_t stato = f->stato;
    struct caso {
        // The pointer to member lets one loop call the three attach methods, whose signatures are
        // the same.
        void (framebuffer2d::*collega)(texture_interna3d*);
        const char* testo;
    };
    const caso casi[] = {
        {&framebuffer2d::collega_colore, "framebuffer ha gia renderbuffer colore"},
        {&framebuffer2d::collega_profondita, "framebuffer ha gia renderbuffer z"},
        {&framebuffer2d::collega_stencil, "framebuffer ha gia renderbuffer stencil"},
    };
    for (const caso& k : casi) {
        EXPECT_EQ(testo_lanciato([&] { (f->*k.collega)(t); }), k.testo);
        // An unchanged count shows that the refusal came before the texture was referenced; one
        // reference too many would keep it alive after the releases below.
        EXPECT_EQ(t->riferimenti, 1);
        EXPECT_EQ(f->stato, stato);
    }
    // GL must still have the original renderbuffer attached, not just the fields of the object.
    EXPECT_EQ(oggetto_attaccato(f, GL_COLOR_ATTACHMENT0_EXT), static_cast<GLint>(f->renderbuffer_colore));
    rilascia(t);
    rilascia(f);
}

TEST_F(Framebuffer, ColourTextureAttachReportsTheNewCombination)
{
    // Colour 0 makes no colour renderbuffer, so the point is free for the texture.
    framebuffer2d* f = new framebuffer2d("fb_texture", 64, 64, 0, 0, 3, 0);
    texture2d* t = texture2d::trova_o_crea("colore_fb", 64, 64, 4);
    t->alloca_superficie(64, 64, 3, 1, 0, 0);
    f->collega_colore(t);
    EXPECT_TRUE(f->completo());
    kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, f->id_gl);
    glViewport(0, 0, 64, 64);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char p[4] = {};
    // Read while the frame buffer is still bound: after the next line the pixel would come from
    // the window.
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    scollega_framebuffer();
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[0], 0);
    // The frame buffer holds its own reference to the texture, so it goes first and the test's
    // reference to the texture is the last one.
    rilascia(f);
    rilascia(t);
}

TEST_F(Framebuffer, SharedByNameWhateverTheSizes)
{
    framebuffer2d* a = framebuffer2d::trova_o_crea("fb_condiviso", 32, 32, 4, 0, 0, 0);
    // The name alone decides. The sizes and formats of the second request are ignored and the
    // first object comes back still 32 wide, so callers that need another size have to use another
    // name.
    framebuffer2d* b = framebuffer2d::trova_o_crea("fb_condiviso", 512, 8, 16, 0, 3, -1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->riferimenti, 2);
    EXPECT_EQ(a->larghezza, 32);
    EXPECT_TRUE(framebuffer2d::esiste("fb_condiviso"));
    // Asking whether a name exists must not take a reference, or the two releases below would not
    // be enough.
    EXPECT_EQ(a->riferimenti, 2);
    rilascia(b);
    rilascia(a);
    EXPECT_FALSE(framebuffer2d::esiste("fb_condiviso"));
}

// Pipelines --------------------------------------------------------------------------------------------

class Postprocessing : public TestGL {
protected:
    // Pipeline files are read from the temporary folder, so that tests can write their own, while
    // shaders come from the source folder. The tests that use a demo pipeline move only the first
    // of the two.
    void SetUp() override
    {
        TestGL::SetUp();
        postprocessor2d::imposta_directory(cartella.percorso().c_str());
        shader3d::imposta_directory(cartella_postprocessing().c_str());
    }
    void TearDown() override
    {
        // A test that stopped early may have left a frame buffer bound; the window is bound again
        // before the base fixture is torn down.
        scollega_framebuffer();
        postprocessor2d::imposta_directory("");
        shader3d::imposta_directory("");
        TestGL::TearDown();
    }

    // Scene of one colour through the pipeline into the whole window.
    void esegui(postprocessor2d* p, float r, float g, float b)
    {
        // inizia must come before the clears, since it redirects drawing to the target of the
        // first pass; without it the scene colour would land in the window.
        p->inizia();
        glViewport(0, 0, p->larghezza, p->altezza);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The clear colour is put back to black before the passes run, so that it does not stay
        // set for later clears.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        p->esegui(0, 0, banco_gl::larghezza, banco_gl::altezza);
    }

    // The name is both the file name and the text the load is expected to throw. A load that
    // succeeds gives an empty string, and its pipeline is released at once.
    std::string carica_e_fallisci(const std::string& nome, const std::string& testo)
    {
        cartella.scrivi(nome + ".kr8f", testo);
        return testo_lanciato([&] {
            rilascia(postprocessor2d::carica(nome.c_str(), banco_gl::larghezza, banco_gl::altezza, 2, 0));
        });
    }

    cartella_temporanea cartella;
};

TEST_F(Postprocessing, TheDemoPipelineInvertsTheScene)
{
    postprocessor2d::imposta_directory(cartella_postprocessing().c_str());
    postprocessor2d* p = postprocessor2d::carica("demo_invert", banco_gl::larghezza, banco_gl::altezza, 2, 0);
    ASSERT_TRUE(p->completo());
    EXPECT_EQ(p->numero_passate, 2);
    EXPECT_TRUE(postprocessor2d::esiste("demo_invert"));
    // Inverting gives 0.8, 0.6 and 0.4, which times 255 are 204, 153 and 102; the tolerance of 2
    // covers rounding to 8 bits in the buffers.
    esegui(p, 0.2f, 0.4f, 0.6f);
    EXPECT_TRUE(colore_vicino(64, 64, 204, 153, 102, 2));
    // A pixel near the corner shows that the last pass covers the window and not only its middle.
    EXPECT_TRUE(colore_vicino(1, 126, 204, 153, 102, 2));
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    rilascia(p);
    // The name disappears with the last reference; nothing keeps an unused pipeline loaded.
    EXPECT_FALSE(postprocessor2d::esiste("demo_invert"));
}

TEST_F(Postprocessing, ParametersReachTheShaderBySource)
{
    postprocessor2d::imposta_directory(cartella_postprocessing().c_str());
    postprocessor2d* p = postprocessor2d::carica("demo_parametri", banco_gl::larghezza, banco_gl::altezza, 2, 0);
    // Set after loading and before running: these are values of the frame, which the pipeline
    // passes to the shader while it runs.
    p->tempo_frame = 0.75f;
    p->occhio = 1;
    esegui(p, 0.0f, 0.0f, 0.0f);
    // The constant 0.5 matches the 128 in red, since 0.5 * 255 = 127.5, and the frame time matches
    // the 191 in green, since 0.75 * 255 = 191.25.
    EXPECT_TRUE(colore_vicino(64, 64, 128, 191, 64, 2));
    EXPECT_FLOAT_EQ(p->passate[1].parametri[1], static_cast<float>(banco_gl::larghezza));
    EXPECT_FLOAT_EQ(p->passate[1].parametri[0], 0.5f);
    rilascia(p);
}

TEST_F(Postprocessing, ABufferDigitSharesOneTextureWithTheFirstFormat)
{
    // Pass 1 names buffer 1 again with another filter and format. The digit identifies the
    // texture, so it must get the one pass 0 writes to; a second texture would hold no scene.
    const std::string t = testata_kr8f("1X", "1X", "1X", "0", "", 3) +
                          testo_passata(0, {}, "BUF1 LINEARE 4", "0 0 0 0", "NULL") +
                          testo_passata(1, {"BUF1 NEAREST 16"}, "BUF2 LINEARE 4", "0 0 0 0", "pp_invert") +
                          testo_passata(2, {"BUF2 LINEARE 4"}, "", "0 0 0 0", "pp_invert");
    cartella.scrivi("doppia.kr8f", t);
    postprocessor2d* p = postprocessor2d::carica("doppia", banco_gl::larghezza, banco_gl::altezza, 2, 0);
    ASSERT_EQ(p->numero_passate, 3);
    EXPECT_EQ(p->passate[1].texture_ingressi[0], p->passate[0].texture_uscita);
    EXPECT_EQ(p->passate[2].texture_ingressi[0], p->passate[1].texture_uscita);
    EXPECT_NE(p->passate[1].texture_uscita, p->passate[0].texture_uscita);
    GLint formato = 0;
    // The pipeline's textures are rectangle textures, so they must be bound and queried through
    // that target and not through GL_TEXTURE_2D.
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, p->passate[1].texture_ingressi[0]);
    glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE_ARB, 0, GL_TEXTURE_INTERNAL_FORMAT, &formato);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
    // Format 4 gives RGBA8: the first mention of a digit fixes the format, and the 16 asked for
    // later has no effect.
    EXPECT_EQ(formato, GL_RGBA8);
    // Two inversions give the scene back: the middle pass drew into the frame buffer.
    esegui(p, 0.2f, 0.4f, 0.6f);
    // 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153, the scene colours unchanged.
    EXPECT_TRUE(colore_vicino(64, 64, 51, 102, 153, 2));
    rilascia(p);
}

TEST_F(Postprocessing, TheLastPassDrawsIntoTheCallersViewport)
{
    postprocessor2d::imposta_directory(cartella_postprocessing().c_str());
    postprocessor2d* p = postprocessor2d::carica("demo_invert", 64, 64, 2, 0);
    // The window is painted red before inizia, so that whatever the last pass does not cover can
    // be recognised.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    p->inizia();
    // The pipeline is only 64 by 64, so the scene is drawn at that size and not at the size of the
    // window.
    glViewport(0, 0, 64, 64);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glDisable(GL_DEPTH_TEST);
    // The four arguments are the x, y, width and height of the destination: the result goes to the
    // square that starts at (64, 64).
    p->esegui(64, 64, 64, 64);
    glViewport(0, 0, banco_gl::larghezza, banco_gl::altezza);
    // (96, 96) lies in that square and shows the white scene inverted to black. (32, 32) and (96,
    // 32) lie outside it and must still be red, even though the last pass draws into the window.
    EXPECT_TRUE(colore_vicino(96, 96, 0, 0, 0, 2));
    EXPECT_TRUE(colore_vicino(32, 32, 255, 0, 0, 2));
    EXPECT_TRUE(colore_vicino(96, 32, 255, 0, 0, 2));
    rilascia(p);
}

TEST_F(Postprocessing, BadPipelinesFailWithTheirNameAndAreNotKept)
{
    const std::string testata = testata_kr8f("1X", "1X", "1X", "0", "", 2);
    // The first pass is valid and shared by all the cases, so each failure comes from what is
    // changed around it.
    const std::string primo = testo_passata(0, {}, "BUF0 LINEARE 4", "0 0 0 0", "NULL");
    struct caso {
        std::string nome, testo, riga;
    };
    // Each row has one defect and the text that must appear in the log for it. The shader NULL is
    // accepted in the first pass but refused in a later one, and "tronca" stops in the middle of a
    // buffer description.
    const std::vector<caso> casi = {
        {"magia", "Kr8X" + testata.substr(4) + primo, "Kr8X"},
        {"una", testata_kr8f("1X", "1X", "1X", "0", "", 1) + primo, "almeno 2 passate richieste"},
        {"nulla", testata + primo + testo_passata(1, {"BUF0 LINEARE 4"}, "", "0 0 0 0", "NULL"), "shader i-esimo nullo"},
        {"mancante", testata + primo + testo_passata(1, {"BUF0 LINEARE 4"}, "", "0 0 0 0", "pp_inesistente"),
         "pp_inesistente"},
        {"tronca", testata + primo + "PASSATA: 1 INGRESSI: 1\nBUFFER: BUF0", "tronca"},
        // Wider than any rectangle texture: the first pass texture cannot be allocated.
        {"enorme", testata_kr8f("100000", "1X", "0", "0", "", 2) + primo +
                       testo_passata(1, {"BUF0 LINEARE 4"}, "", "0 0 0 0", "pp_invert"),
         "texture rect"},
        // Without depth storage a pass without output leaves the frame buffer with no attachment.
        {"incompleta", testata_kr8f("1X", "1X", "0", "0", "", 3) + primo +
                           testo_passata(1, {"BUF0 LINEARE 4"}, "", "0 0 0 0", "pp_invert") +
                           testo_passata(2, {"BUF0 LINEARE 4"}, "", "0 0 0 0", "pp_invert"),
         "Passata i-esima non completa"},
    };
    for (const caso& k : casi) {
        registro_log log;
        // The exception is the same for every cause, so only the log tells the causes apart; that
        // is why its text is checked as well.
        EXPECT_EQ(carica_e_fallisci(k.nome, k.testo), k.nome);
        EXPECT_TRUE(log.contiene(k.riga)) << k.nome << "\n" << log.testo();
        EXPECT_FALSE(postprocessor2d::esiste(k.nome.c_str())) << k.nome;
    }
    // Nothing may stay cached, even from the cases that failed after some textures or frame
    // buffers had been made.
    EXPECT_EQ(cache_postprocessori.numero, 0);
}

TEST_F(Postprocessing, AnEmptyPipelineIsSharedButCannotRun)
{
    // Made by name without a file, so it has no passes. It counts as complete because there is no
    // pass that could be incomplete, but inizia refuses to start with fewer than two.
    postprocessor2d* a = postprocessor2d::trova_o_crea("vuota", 32, 32, 2, 0);
    postprocessor2d* b = postprocessor2d::trova_o_crea("vuota", 64, 64, 3, 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->riferimenti, 2);
    EXPECT_TRUE(a->completo());
    EXPECT_EQ(testo_lanciato([&] { a->inizia(); }), "pipeline di postprocessing < 2");
    rilascia(b);
    rilascia(a);
}

// Errors left in GL's queue by earlier unchecked calls fail none of the checks that read the queue: frame
// buffers, the pipeline's rectangle textures and a geometry's vertex buffer are made as usual.
TEST_F(Postprocessing, ErrorsLeftInTheQueueByOthersFailNoCheck)
{
    // Three calls with invalid enums, because GL may keep more than one error flag and glGetError
    // returns one at a time. A check that reads the queue only once before its own call could
    // still meet an old error.
    auto lascia_errori = [] {
        glEnable(0xFFFF);         // invalid enum
        glDisable(0xFFFE);
        glMatrixMode(0x1234);
    };
    lascia_errori();
    framebuffer2d* f = new framebuffer2d("fb_dopo_errori", 32, 32, 4, 0, 3, 0);
    EXPECT_TRUE(f->completo());
    EXPECT_NE(f->renderbuffer_colore, 0u);
    EXPECT_NE(f->renderbuffer_profondita, 0u);
    rilascia(f);

    // Left again before each part, because the checks of the part before may have emptied the
    // queue.
    lascia_errori();
    postprocessor2d::imposta_directory(cartella_postprocessing().c_str());
    postprocessor2d* p = nullptr;
    EXPECT_EQ(testo_lanciato([&] {
                  p = postprocessor2d::carica("demo_invert", banco_gl::larghezza, banco_gl::altezza, 2, 0);
              }),
              "");
    // Stops the test here if the load threw, since the next line uses the pointer.
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->completo());
    rilascia(p);

    lascia_errori();
    geometria3d* g = new geometria3d("vbo_dopo_errori", 4, 4);
    // One vertex gives the upload something to send.
    g->aggiungi_vertice();
    g->FLAG = 1;
    g->carica_vbo();
    // The geometry reports its buffer as in use only if the upload was not taken for a failure
    // because of the old errors.
    EXPECT_EQ(g->buffer_in_uso, 1);
    rilascia(g);
    // The queue must also be empty at the end: the checks used up the planted errors, and making
    // and releasing the objects added none.
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
}
