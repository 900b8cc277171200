/*
 * Gives the GL tests one window and context, a known GL state before each test, and ways to read
 * back what was drawn. TestGL::SetUp opens the bench and resets the state; TearDown saves the
 * frame as a BMP when the test has failed. The window, the context and the failure text are kept
 * at file scope and shared by all tests in the process. Apart from the bench there are small
 * helpers for run paths, temporary folders and thrown texts.
 */
#include "banco_gl.h"
#include "finestra_display.h"

#include "GLcontext.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_Font.h"
#include "Kr8_GL.h"
#include "Programma_SDL.h"
#include "QUV3base.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace banco_gl {
namespace {

SDL_Window* finestra = nullptr;
// Taken from the display device's code, which creates it; the bench only keeps the handle and does
// not delete it.
SDL_GLContext contesto = nullptr;
std::string motivo;

}  // namespace

// Creates the context on the first call and reuses it afterwards. The GL calls elsewhere in the
// bench need it to be current, so this has to run before them.
bool apri()
{
    if (contesto) {
        // Makes the context current again in case a test has switched to another one.
        SDL_GL_MakeCurrent(finestra, contesto);
        return true;
    }
    // A reason recorded while there is no context ends later calls at once, without trying the
    // display again for every test.
    if (!motivo.empty())
        return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        motivo = std::string("no display for the GL tests: ") + SDL_GetError();
        return false;
    }
    // The display device's own window and context, in a window of the bench's size.
    if (!crea_finestra_display(larghezza, altezza)) {
        motivo = std::string("cannot open the GL test window and context: ") + SDL_GetError();
        return false;
    }
    finestra = contesto_gl.finestra();
    contesto = SDL_GL_GetCurrentContext();   // made current by its creation
    if (!contesto) {
        motivo = std::string("the GL test context is not current: ") + SDL_GetError();
        return false;
    }
    // The mirror tests count on a full stencil buffer and the shadow tests on a deep depth buffer.
    GLint stencil = 0, profondita = 0;
    // These queries describe the current context, so they can only be made once it exists.
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_DEPTH_BITS, &profondita);
    if (stencil < 8 || profondita < 24) {
        motivo = "the GL test context has " + std::to_string(stencil) + " stencil and " +
                 std::to_string(profondita) + " depth bits, not 8 and 24";
        return false;
    }
    // SDL video stays up to the end: quitting it unloads the driver before the leak checker runs.
    return true;
}

// The pointer belongs to motivo and holds until that text changes; it is empty when no failure has
// been recorded.
const char* errore()
{
    return motivo.c_str();
}

// GL can hold several error flags at once, so one glGetError call may not clear them all. The loop
// reads until none is left and returns the first one read. It needs a current context.
unsigned int svuota_errori()
{
    GLenum primo = GL_NO_ERROR;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        if (primo == GL_NO_ERROR)
            primo = e;
    return primo;
}

void ripristina_stato()
{
    // Drops a resolver installed by a test before the calls below go through kr8gl again.
    kr8gl::imposta_risolutore(nullptr);
    ripristina_capacita_gl();
    imposta_uso_vbo(true);
    imposta_uso_fbo(true);
    kr8gl::UseProgram(0);
    // Texture bindings and enables belong to each unit. Counting down makes unit 0 the last one
    // selected, so it is the active unit when the test starts.
    for (int i = 7; i >= 0; --i) {
        kr8gl::ActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
    imposta_stato_gl_fisso();   // the display device's own
    glViewport(0, 0, larghezza, altezza);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    // Clears with the three values set just above, so they have to come first.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Discards errors left by the previous test or raised during the reset, so that a later check
    // sees only the test's own.
    svuota_errori();
}

// The fourth component of the direction is 0, which makes both lights directional. Light 1 gives
// white ambient light, and light 0 adds white diffuse light only when sole_diffuso is set. GL
// transforms the position by the modelview matrix in force at the call, so set that matrix first.
void imposta_luci(float x, float y, float z, bool sole_diffuso)
{
    const float zero[4] = {0, 0, 0, 1}, bianco[4] = {1, 1, 1, 1}, direzione[4] = {x, y, z, 0};
    for (GLenum luce : {GL_LIGHT0, GL_LIGHT1}) {
        glLightfv(luce, GL_AMBIENT, luce == GL_LIGHT1 ? bianco : zero);
        glLightfv(luce, GL_DIFFUSE, luce == GL_LIGHT0 && sole_diffuso ? bianco : zero);
        glLightfv(luce, GL_SPECULAR, zero);
        glLightfv(luce, GL_POSITION, direzione);
    }
    // Zero density means exponential fog leaves the colours unchanged.
    glFogf(GL_FOG_DENSITY, 0.0f);
    glEnable(GL_LIGHTING);
}

void disegna_riga(texture_font2d* font, const char* testo, float x, float y, float w, float h)
{
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The size stays in the font after the call.
    font->larghezza_carattere = w;
    font->altezza_carattere = h;
    font->inizia_disegno(0x600);
    font->disegna_testo(testo, x, y);
    font->termina_disegno();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

// GL counts y from the bottom row. The buffer starts at zero, so a read that fails gives black
// with alpha 0.
colore leggi_pixel(int x, int y)
{
    unsigned char p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

std::string scrivi_frame(const std::string& nome)
{
    // The folder sits beside the run folder: /x/run gives /x/test-output. Without the variable it
    // goes under the current folder.
    const char* run = std::getenv("QUV_RUN_DIR");
    std::filesystem::path cartella = run ? std::filesystem::path(run).parent_path() / "test-output"
                                         : std::filesystem::current_path() / "test-output";
    std::filesystem::create_directories(cartella);
    const std::string percorso = (cartella / (nome + ".bmp")).string();

    std::vector<unsigned char> rgb(larghezza * altezza * 3);
    // Packs rows without padding. With the default alignment of 4, a row of width x 3 bytes that
    // is not a multiple of 4 would be padded and the read would run past the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, larghezza, altezza, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::vector<unsigned char> righe(rgb.size());   // GL rows are bottom-up, crea_bmp takes them top-down
    const size_t riga = larghezza * 3;
    for (int y = 0; y < altezza; ++y)
        std::copy_n(&rgb[y * riga], riga, &righe[(altezza - 1 - y) * riga]);
    std::ofstream(percorso, std::ios::binary) << crea_bmp(larghezza, altezza, 24, righe.data());
    return percorso;
}

}  // namespace banco_gl

// Takes tightly packed RGB or RGBA rows, top row first, and returns an uncompressed BMP. Three
// channels are always read, so bit has to be 24 or 32.
std::string crea_bmp(int w, int h, int bit, const unsigned char* pixel)
{
    const int c = bit / 8;
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, and (15 +
    // 3) / 4 * 4 = 16.
    const int riga = (w * c + 3) / 4 * 4;
    // The zero fill also supplies the row padding and the header fields that are not set below.
    std::string out(54 + static_cast<size_t>(riga) * h, '\0');
    auto le32 = [&](int posizione, int v) {
        for (int i = 0; i < 4; ++i)
            out[posizione + i] = static_cast<char>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    le32(2, static_cast<int>(out.size()));
    // Pixels start after the 14-byte file header and the 40-byte info header.
    le32(10, 54);
    le32(14, 40);
    le32(18, w);
    le32(22, h);
    out[26] = 1;
    out[28] = static_cast<char>(bit);
    for (int y = 0; y < h; ++y) {
        // File row 0 is the bottom of the picture, so it comes from source row h - 1. Source rows
        // have no padding, hence w * c and not riga.
        const unsigned char* sorgente = pixel + static_cast<size_t>(h - 1 - y) * w * c;
        char* d = &out[54 + static_cast<size_t>(y) * riga];
        for (int x = 0; x < w; ++x) {
            // BMP stores blue first, so red and blue change places.
            d[x * c] = static_cast<char>(sorgente[x * c + 2]);
            d[x * c + 1] = static_cast<char>(sorgente[x * c + 1]);
            d[x * c + 2] = static_cast<char>(sorgente[x * c]);
            if (c == 4)
                d[x * c + 3] = static_cast<char>(sorgente[x * c + 3]);
        }
    }
    return out;
}

// The result ends with a slash, so a file name can be appended directly: "run/" for an empty
// sotto, "run/a/" for "a". The folder is not created here.
std::string cartella_run(const std::string& sotto)
{
    const char* run = std::getenv("QUV_RUN_DIR");
    return std::string(run ? run : "run") + "/" + (sotto.empty() ? "" : sotto + "/");
}

// Catches only const char*, the type the engine's fatal errors are expected to have here; another
// exception passes through to the caller. An empty result normally means nothing was thrown.
std::string testo_lanciato(const std::function<void()>& f)
{
    try {
        f();
    } catch (const char* t) {
        return t;
    }
    return "";
}

namespace banco_gl {

cartella_temporanea::cartella_temporanea()
{
    std::string modello = (std::filesystem::temp_directory_path() / "quv_engine3d_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy of
    // the name.
    std::vector<char> buffer(modello.begin(), modello.end());
    buffer.push_back('\0');
    const char* fatta = mkdtemp(buffer.data());
    cartella = std::string(fatta ? fatta : buffer.data()) + "/";
}

cartella_temporanea::~cartella_temporanea()
{
    std::error_code ignorato;
    // The overload with an error code reports a failed removal without throwing, which matters
    // inside a destructor.
    std::filesystem::remove_all(cartella, ignorato);
}

void cartella_temporanea::scrivi(const std::string& nome, const std::string& contenuto) const
{
    std::ofstream out(file(nome), std::ios::binary);
    out << contenuto;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string cartella_temporanea::leggi(const std::string& nome) const
{
    std::ifstream in(file(nome), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace banco_gl

void TestGL::SetUp()
{
    // A fatal failure in SetUp makes the test framework skip the test body, so no test draws
    // without a context.
    ASSERT_TRUE(banco_gl::apri()) << banco_gl::errore();
    banco_gl::ripristina_stato();
}

void TestGL::TearDown()
{
    // Calling apri again makes the bench's context current before the pixels are read.
    if (HasFailure() && banco_gl::apri()) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string percorso =
            banco_gl::scrivi_frame(std::string(info->test_suite_name()) + "." + info->name());
        std::printf("frame written to %s\n", percorso.c_str());
    }
    kr8gl::imposta_risolutore(nullptr);
}

::testing::AssertionResult colore_vicino(int x, int y, int r, int g, int b, int tolleranza)
{
    const banco_gl::colore c = banco_gl::leggi_pixel(x, y);
    // Each channel is compared on its own and alpha is ignored: 128 with a tolerance of 2 accepts
    // 126 to 130.
    if (std::abs(c.r - r) <= tolleranza && std::abs(c.g - g) <= tolleranza && std::abs(c.b - b) <= tolleranza)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << c.r << ", " << c.g << ", "
                                         << c.b << "), expected (" << r << ", " << g << ", " << b << ") within "
                                         << tolleranza;
}
