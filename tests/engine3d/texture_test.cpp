// Textures: the texture file in both variants, the BMP fall-back, sharing through the registry, reduction
// to the driver's size, uploads, screen copies and render-target surfaces.
#include "Kr8_Cache.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_GL.h"
#include "Kr8_Texture2d.h"
#include "banco_gl.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds repeatable pixel bytes, so a test can compare loaded data against the same vector without
// a stored fixture. The i >> 3 term shifts the pattern every 8 bytes: with seed 1, byte 0 is 11,
// byte 1 is 48 and byte 8 is (296 + 11 + 1) & 0xFF = 52.
std::vector<unsigned char> sequenza(size_t n, unsigned seme)
{
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<unsigned char>((i * 37 + seme * 11 + (i >> 3)) & 0xFF);
    return v;
}

// The pixels come in by value because the scrambling works in place; the caller's vector stays
// plain and serves as the expected result. Only the pixels are scrambled, the header in front of
// them is not.
std::string file_kr8t(bool scramblato, int w, int h, int c, std::vector<unsigned char> pixel)
{
    unsigned char intestazione[dimensione_intestazione_kr8t];
    scrivi_intestazione_kr8t(intestazione, scramblato, w, h, c);
    if (scramblato)
        scrambla_pixel(pixel.data(), static_cast<long>(pixel.size()));
    return std::string(reinterpret_cast<char*>(intestazione), sizeof intestazione) +
           std::string(pixel.begin(), pixel.end());
}

// Reads level 0 back from the driver, not the object's own pixel buffer, so a comparison covers
// the upload too. The buffer is sized from the object's larghezza, altezza and componenti, which
// must therefore agree with the level GL holds.
std::vector<unsigned char> pixel_gl(texture2d* t)
{
    const int c = t->componenti;
    std::vector<unsigned char> v(static_cast<size_t>(t->larghezza) * t->altezza * c);
    glBindTexture(GL_TEXTURE_2D, t->id_gl);
    // With the default alignment of 4, GL would pad each row: a 5-pixel RGB row of 15 bytes would
    // take 16, shifting later rows and writing past the end of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, c == 4 ? GL_RGBA : c == 3 ? GL_RGB : GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                  v.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return v;
}

// A level that has no image yet reports width 0, which lets a test tell that nothing was uploaded
// or copied.
GLint parametro_livello(texture2d* t, GLenum nome)
{
    GLint v = 0;
    glBindTexture(GL_TEXTURE_2D, t->id_gl);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, nome, &v);
    glBindTexture(GL_TEXTURE_2D, 0);
    return v;
}

}  // namespace

TEST(FileTexture, ScramblingRoundTripsAndKeepsTheFirstByte)
{
    for (size_t n : {size_t(1), size_t(2), size_t(7), size_t(1000)}) {
        std::vector<unsigned char> originale = sequenza(n, static_cast<unsigned>(n));
        std::vector<unsigned char> v = originale;
        scrambla_pixel(v.data(), static_cast<long>(n));
        EXPECT_EQ(v[0], originale[0]);
        // A single byte cannot change, since the first byte is kept, so a visible difference is
        // asked for only from blocks longer than two bytes.
        if (n > 2) {
            EXPECT_NE(v, originale);
        }
        sscrambla_pixel(v.data(), static_cast<long>(n));
        EXPECT_EQ(v, originale) << n << " bytes";
    }
}

TEST(FileTexture, HeadersOfBothVariants)
{
    unsigned char h[dimensione_intestazione_kr8t];
    scrivi_intestazione_kr8t(h, false, 32, 16, 3);
    // The text header has fixed columns: 5 bytes of tag and newline, 4 for the width, 5 for the
    // height, 2 for the components and a final newline, 17 in all.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h), 17), "Kr8T\n  32   16 3\n");
    int w, a, c;
    char variante;
    ASSERT_TRUE(leggi_intestazione_kr8t(h, w, a, c, variante));
    EXPECT_EQ(variante, 'T');
    EXPECT_EQ(w, 32);
    EXPECT_EQ(a, 16);
    EXPECT_EQ(c, 3);

    scrivi_intestazione_kr8t(h, true, 300, 2, 4);
    EXPECT_EQ(std::memcmp(h, "Kr8B", 4), 0);
    // 300 is 1 * 256 + 44, so bytes 6 and 7 show that the binary variant stores the high byte
    // first.
    EXPECT_EQ(h[6], 1);
    EXPECT_EQ(h[7], 44);
    EXPECT_EQ(h[11], 2);
    EXPECT_EQ(h[16], 4);
    ASSERT_TRUE(leggi_intestazione_kr8t(h, w, a, c, variante));
    EXPECT_EQ(variante, 'B');
    EXPECT_EQ(w, 300);

    // The writer takes any sizes it is given; refusing a zero width or five components is left to
    // the reader.
    scrivi_intestazione_kr8t(h, true, 0, 2, 4);
    EXPECT_FALSE(leggi_intestazione_kr8t(h, w, a, c, variante));
    scrivi_intestazione_kr8t(h, true, 2, 2, 5);
    EXPECT_FALSE(leggi_intestazione_kr8t(h, w, a, c, variante));
    h[3] = 'X';
    EXPECT_FALSE(leggi_intestazione_kr8t(h, w, a, c, variante));
}

// Gives each test its own folder as the texture directory, so a bare name resolves to the files
// that test wrote. The directory is static state shared by all textures and is cleared again
// afterwards.
class Texture : public TestGL {
protected:
    cartella_temporanea cartella;
    void SetUp() override
    {
        TestGL::SetUp();
        texture2d::imposta_directory(cartella.percorso().c_str());
    }
    void TearDown() override
    {
        // Checked before the base class tears down: a test has to release each reference it took,
        // or its texture would still be registered under its name for the next one.
        EXPECT_EQ(registro_texture.numero, 0) << "a test left textures registered";
        texture2d::imposta_directory("");
        TestGL::TearDown();
    }
};

TEST_F(Texture, BothFileVariantsLoadTheirPixels)
{
    const std::vector<unsigned char> rgb = sequenza(8 * 4 * 3, 1);
    const std::vector<unsigned char> rgba = sequenza(4 * 4 * 4, 2);
    cartella.scrivi("piana.kr8t", file_kr8t(false, 8, 4, 3, rgb));
    cartella.scrivi("mista.kr8t", file_kr8t(true, 4, 4, 4, rgba));

    texture2d* a = texture2d::carica("piana", 1);
    texture2d* b = texture2d::carica("mista", 1);
    EXPECT_EQ(a->larghezza, 8);
    EXPECT_EQ(a->altezza, 4);
    EXPECT_EQ(pixel_gl(a), rgb);
    EXPECT_EQ(b->componenti, 4);
    EXPECT_EQ(pixel_gl(b), rgba);
    rilascia(a);
    rilascia(b);
}

TEST_F(Texture, SavedTexturesReadBackEqualInBothVariants)
{
    for (bool scramblato : {true, false}) {
        texture2d::imposta_modo_file(scramblato);
        // 5 pixels of 3 bytes make 15-byte rows, not a multiple of four, so a wrong row alignment
        // on upload or read-back would show up in the comparison.
        texture2d* t = texture2d::trova_o_crea("originale", 5, 3, 3);
        const std::vector<unsigned char> p = sequenza(5 * 3 * 3, 3);
        std::memcpy(t->pixel, p.data(), p.size());
        texture2d::salva(t, nullptr, "copia");
        // Saving may scramble, but the texture in memory must come out unchanged, as it is still
        // in use after the call.
        EXPECT_EQ(std::vector<unsigned char>(t->pixel, t->pixel + p.size()), p) << "the buffer is left plain";
        const std::string testo = cartella.leggi("copia.kr8t");
        EXPECT_EQ(testo.substr(0, 4), scramblato ? "Kr8B" : "Kr8T");

        texture2d* letta = texture2d::carica("copia", 1);
        EXPECT_EQ(std::vector<unsigned char>(letta->pixel, letta->pixel + p.size()), p);
        EXPECT_EQ(pixel_gl(letta), p);
        rilascia(letta);
        rilascia(t);
        // Without the removal, the second pass could read the first pass's file if its own save
        // wrote nothing.
        std::remove(cartella.file("copia.kr8t").c_str());
    }
    // The file mode is static and the loop ends with false, so it is set back to scrambled for the
    // tests that follow.
    texture2d::imposta_modo_file(true);
}

TEST_F(Texture, LoadingTwiceSharesOneRegisteredTexture)
{
    cartella.scrivi("uno.kr8t", file_kr8t(false, 2, 2, 3, sequenza(12, 4)));
    texture2d* a = texture2d::carica("uno");
    texture2d* b = texture2d::carica("uno");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->riferimenti, 2);
    EXPECT_EQ(registro_texture.numero, 1);
    // The lookup key is the name together with the target, so the same name under the rectangle
    // target finds nothing. A lookup takes no reference: two releases are enough to empty the
    // registry.
    EXPECT_EQ(texture_interna3d::trova("uno", GL_TEXTURE_2D), a);
    EXPECT_EQ(texture_interna3d::trova("uno", GL_TEXTURE_RECTANGLE_ARB), nullptr);
    rilascia(a);
    rilascia(b);
    EXPECT_EQ(texture_interna3d::trova("uno", GL_TEXTURE_2D), nullptr);
}

TEST_F(Texture, BmpFallBackGivesTopDownRgbWithRowPaddingSkipped)
{
    // 3 x 2 at 24 bits: each row is padded from 9 to 12 bytes.
    const unsigned char rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    cartella.scrivi("immagine.bmp", crea_bmp(3, 2, 24, rgb));
    texture2d* t = texture2d::carica("immagine", 1);
    EXPECT_EQ(t->componenti, 3);
    // BMP files hold rows bottom-up in BGR order. Missing the row flip would put 10, 20, 30 on
    // top, and missing the channel swap would turn the first red pixel into 0, 0, 255.
    EXPECT_EQ(std::vector<unsigned char>(t->pixel, t->pixel + 18), std::vector<unsigned char>(rgb, rgb + 18));
    rilascia(t);

    const unsigned char rgba[] = {1, 2, 3, 4, 5, 6, 7, 8};
    cartella.scrivi("alfa.bmp", crea_bmp(2, 1, 32, rgba));
    t = texture2d::carica("alfa", 1);
    EXPECT_EQ(t->componenti, 4);
    EXPECT_EQ(pixel_gl(t), std::vector<unsigned char>(rgba, rgba + 8));
    rilascia(t);
}

TEST_F(Texture, BadFilesFailWithTheNameAndRegisterNothing)
{
    const std::string buona = file_kr8t(false, 4, 4, 3, sequenza(48, 5));
    std::string otto_bit = crea_bmp(2, 2, 24, sequenza(12, 6).data());
    // Byte 28 of a BMP is the low byte of its bits per pixel; changing 24 to 8 leaves the rest of
    // the file as it was.
    otto_bit[28] = 8;
    const struct {
        const char* nome;
        const char* file;
        std::string contenuto;
    } casi[] = {
        {"troncata", "troncata.kr8t", buona.substr(0, buona.size() - 1)},
        {"magia", "magia.kr8t", "Xr8T\n   4    4 3\n" + buona.substr(17)},
        {"variante", "variante.kr8t", "Kr8Q\n   4    4 3\n" + buona.substr(17)},
        {"zero", "zero.kr8t", "Kr8T\n   0    4 3\n" + buona.substr(17)},
        {"componenti", "componenti.kr8t", "Kr8T\n   4    4 7\n" + buona.substr(17)},
        {"grigia", "grigia.kr8t", "Kr8T\n   4    4 1\n" + buona.substr(17)},
        {"corta", "corta.kr8t", "Kr8T\n"},
        {"ottobit", "ottobit.bmp", otto_bit},
        {"bmp_troncata", "bmp_troncata.bmp", crea_bmp(8, 8, 24, sequenza(192, 7).data()).substr(0, 100)},
        {"testo", "testo.bmp", "not an image at all, just words"},
        {"mancante", "altro.txt", ""},
    };
    // The altered headers keep the same 48 pixel bytes, so just the header can cause the refusal.
    // The last entry writes a file under another name, leaving neither a texture file nor a BMP to
    // find.
    for (const auto& c : casi) {
        cartella.scrivi(c.file, c.contenuto);
        try {
            texture2d::carica(c.nome);
            ADD_FAILURE() << c.nome << " loaded";
        } catch (const char* testo) {
            // The loader throws the texture's name as a C string, compared here by content; an
            // exception of another type would escape this handler and fail the test.
            EXPECT_STREQ(testo, c.nome);
        }
        // A texture registered before its file proved readable would remain here, and the next
        // load of that name would share it.
        EXPECT_EQ(registro_texture.numero, 0) << c.nome;
    }
}

TEST_F(Texture, LargeImagesKeepEverySecondColumnAndRow)
{
    limita_dimensione_texture(16);
    std::vector<unsigned char> p(64 * 32 * 3);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            // Each pixel records its own column in red and its row in green, so a surviving pixel
            // tells where it came from. Averaging neighbours instead of dropping them would not
            // give the exact 20 and 6 expected below.
            p[(y * 64 + x) * 3] = static_cast<unsigned char>(x);
            p[(y * 64 + x) * 3 + 1] = static_cast<unsigned char>(y);
            p[(y * 64 + x) * 3 + 2] = 7;
        }
    cartella.scrivi("grande.kr8t", file_kr8t(false, 64, 32, 3, p));
    texture2d* t = texture2d::carica("grande", 1);
    // Each side is halved on its own until it fits: 64 goes to 32 and then 16, while 32 needs one
    // step. The proportions of the image are therefore not kept.
    EXPECT_EQ(t->larghezza_usata, 16);
    EXPECT_EQ(t->altezza_usata, 16);
    const std::vector<unsigned char> gl = pixel_gl(t);
    ASSERT_EQ(gl.size(), 16u * 16 * 3);
    EXPECT_EQ(gl[(0 * 16 + 1) * 3], 4);        // column 1 was column 4 (halved twice)
    EXPECT_EQ(gl[(3 * 16 + 5) * 3], 20);       // column 5 was column 20
    EXPECT_EQ(gl[(3 * 16 + 5) * 3 + 1], 6);    // row 3 was row 6 (halved once)
    rilascia(t);
}

TEST_F(Texture, MipmapsOnlyWithAnisotropicFiltering)
{
    cartella.scrivi("mip.kr8t", file_kr8t(false, 4, 4, 4, sequenza(64, 8)));
    texture2d* t = texture2d::carica("mip");
    // The expected flag is taken from the driver's capability, so the test holds with or without
    // anisotropic filtering.
    EXPECT_EQ(t->mipmap, anisotropia_supportata());
    GLint filtro = 0;
    glBindTexture(GL_TEXTURE_2D, t->id_gl);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filtro);
    EXPECT_EQ(filtro, t->mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    rilascia(t);

    t = texture2d::carica("mip", 1);   // shared: the flag of the first load holds
    EXPECT_EQ(t->riferimenti, 1);
    rilascia(t);

    class senza_anisotropia : public sorgente_capacita_gl {
        const char* testo(unsigned int nome) override { return nome == GL_VERSION ? "1.3 vecchio" : ""; }
        int intero(unsigned int) override { return 1024; }
    } driver;
    imposta_sorgente_capacita_gl(&driver);
    // The capabilities are reset after the source is swapped, so that the next load judges by the
    // replacement driver and not by answers already gathered.
    ripristina_capacita_gl();
    t = texture2d::carica("mip", 0);
    EXPECT_FALSE(t->mipmap);
    rilascia(t);
    // The replacement driver lives on this stack frame, so the source must be cleared before the
    // test returns.
    imposta_sorgente_capacita_gl(nullptr);
    ripristina_capacita_gl();
}

TEST_F(Texture, ResizeOnlyWithinTheAllocation)
{
    texture2d* t = texture2d::trova_o_crea("superficie", 8, 8, 4);
    // A request larger than the 8 x 8 allocation returns 0 and leaves the used size alone; a
    // smaller one changes the used size and components but not the allocated size.
    EXPECT_EQ(t->ridimensiona(16, 8, 4), 0);
    EXPECT_EQ(t->larghezza_usata, 8);
    EXPECT_EQ(t->ridimensiona(4, 2, 3), 1);
    EXPECT_EQ(t->larghezza_usata, 4);
    EXPECT_EQ(t->altezza_usata, 2);
    EXPECT_EQ(t->componenti, 3);
    EXPECT_EQ(t->larghezza_allocata, 8);
    // For a name already registered the requested sizes are ignored and the existing texture gains
    // a reference, hence the two releases.
    texture2d* stessa = texture2d::trova_o_crea("superficie", 1, 1, 1);
    EXPECT_EQ(stessa, t);
    rilascia(stessa);
    rilascia(t);
}

TEST_F(Texture, ScreenCopiesReuseStorageOfTheSameSize)
{
    texture2d* t = texture2d::trova_o_crea("schermo", 16, 16, 3);
    EXPECT_EQ(t->copia_da_schermo(0, 0, 32, 32), 0);
    EXPECT_EQ(parametro_livello(t, GL_TEXTURE_WIDTH), 0) << "not a copy target yet";

    t->imposta_bersaglio_colore(true);
    // Becoming a target zeroes the recorded width, so the next copy cannot take the old 16 x 16
    // size for matching storage.
    EXPECT_EQ(t->larghezza, 0);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    t->copia_da_schermo(0, 0, 32, 16);
    EXPECT_EQ(parametro_livello(t, GL_TEXTURE_WIDTH), 32);
    EXPECT_EQ(pixel_gl(t)[1], 255);

    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A second copy of the same size must still bring in the new red contents; the 8 x 8 copy
    // after it has to replace the storage.
    t->copia_da_schermo(0, 0, 32, 16);
    EXPECT_EQ(pixel_gl(t)[0], 255);
    t->copia_da_schermo(0, 0, 8, 8);
    EXPECT_EQ(parametro_livello(t, GL_TEXTURE_WIDTH), 8);

    t->imposta_bersaglio_profondita(true);
    // A texture is a colour target or a depth target, not both: setting one kind clears the other.
    EXPECT_FALSE(t->bersaglio_colore);
    t->copia_da_schermo(0, 0, 16, 16);
    EXPECT_EQ(parametro_livello(t, GL_TEXTURE_DEPTH_SIZE) > 0, true);
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    rilascia(t);
}

TEST_F(Texture, SurfacesAreAllocatedForTheirKind)
{
    texture2d* t = texture2d::trova_o_crea("bersaglio", 16, 16, 4);
    // One texture goes through all three kinds, so each allocation must replace the format, size
    // and target flag left by the one before.
    t->alloca_superficie(64, 32, 3, 1, 3, 0);
    EXPECT_TRUE(t->bersaglio_profondita);
    EXPECT_EQ(t->larghezza, 64);
    EXPECT_EQ(parametro_livello(t, GL_TEXTURE_INTERNAL_FORMAT), GL_DEPTH_COMPONENT24);
    t->alloca_superficie(16, 16, 3, 1, 0, 0);
    EXPECT_TRUE(t->bersaglio_colore);
    EXPECT_EQ(parametro_livello(t, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
    t->alloca_superficie(16, 16, 8, 8, 0, 0);
    EXPECT_EQ(parametro_livello(t, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA32F_ARB);
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    rilascia(t);
}

TEST_F(Texture, RectangleSurfacesAreClampedToTheirOwnLimitAndTakeDrawing)
{
    // A rectangle limit below the 2D one: the surface follows the rectangle limit.
    limita_dimensione_rettangolo(32);
    // Were the 2D limit 32 or less, it could explain the clamped width by itself and the test
    // would prove nothing.
    ASSERT_GT(dimensione_max_texture(), 32);
    texture_interna3d* t = new texture_interna3d("rettangolo", GL_TEXTURE_RECTANGLE_ARB, 8, 8, 1);
    t->alloca_superficie(64, 16, 3, 1, 0, 0);
    limita_dimensione_rettangolo(-1);
    EXPECT_NE(t->id_gl, 0u);
    EXPECT_TRUE(t->bersaglio_colore);
    // Only the width exceeds the limit of 32, so 64 is cut to 32 and the height of 16 stays.
    EXPECT_EQ(t->larghezza, 32);
    EXPECT_EQ(t->altezza, 16);
    GLint w = 0, h = 0;
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, t->id_gl);
    glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE_ARB, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE_ARB, 0, GL_TEXTURE_HEIGHT, &h);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
    // Setting a repeat wrap on a rectangle texture raises a GL error, which would be waiting here.
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR)) << "rectangles take no repeat wrap";

    // Drawn into as a frame buffer's colour and read back.
    GLuint fb = 0;
    kr8gl::GenFramebuffersEXT(1, &fb);
    kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, fb);
    kr8gl::FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_RECTANGLE_ARB, t->id_gl, 0);
    ASSERT_EQ(kr8gl::CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
    glViewport(0, 0, 32, 16);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The texture is detached from drawing before it is read back through glGetTexImage.
    kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    kr8gl::DeleteFramebuffersEXT(1, &fb);
    std::vector<unsigned char> v(32 * 16 * 4);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, t->id_gl);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA, GL_UNSIGNED_BYTE, v.data());
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[2], 255);
    // Byte 511 * 4 + 2 = 2046 is the blue of the last pixel, showing that the clear reached the
    // far corner as well as the first pixel.
    EXPECT_EQ(v[(32 * 16 - 1) * 4 + 2], 255);
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    rilascia(t);
}
