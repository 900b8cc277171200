// Bitmap fonts: glyph cells, the quad layout, sharing through the cache, the mip chain from files and by
// halving, refused images, and text drawn on the window.
#include "Kr8_Cache.h"
#include "Kr8_Font.h"
#include "Kr8_MeshPoligoni.h"
#include "banco_gl.h"
#include "registro_log.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A 24-bit BMP of one grey value everywhere.
std::string bmp_uniforme(int w, int h, unsigned char valore)
{
    // The cast comes first so that the whole product is computed in size_t; there are three bytes
    // to a pixel.
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3, valore);
    return crea_bmp(w, h, 24, rgb.data());
}

// A level that was never defined has width 0, and v also stays 0 if the query fails, so the tests
// read 0 as "no such level". The binding is put back to 0 so that it does not leak into later
// drawing.
GLint parametro_livello(unsigned texture, int livello, GLenum nome)
{
    GLint v = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, livello, nome, &v);
    glBindTexture(GL_TEXTURE_2D, 0);
    return v;
}

GLint filtro_minimo(unsigned texture)
{
    GLint v = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
    glBindTexture(GL_TEXTURE_2D, 0);
    return v;
}

}  // namespace

TEST(CelleFont, CharactersMapToTheirCells)
{
    struct caso {
        int carattere, colonna, riga;
    };
    // The expected cells form a grid eight wide that starts at the space: 'A' is 65 - 32 = 33, so
    // column 1 and row 4. Lower case folds onto upper case, as '{' does onto '[', while 127 shares
    // the cell of '_'. Codes below 32 and the high codes listed go to the cell of the space.
    const caso casi[] = {
        {' ', 0, 0}, {'!', 1, 0}, {'0', 0, 2}, {'A', 1, 4}, {'a', 1, 4}, {'Z', 2, 7}, {'z', 2, 7},
        {'_', 7, 7}, {127, 7, 7}, {'{', 3, 7}, {'[', 3, 7}, {10, 0, 0},  {0, 0, 0},   {200, 0, 0}, {255, 0, 0},
    };
    for (const caso& k : casi) {
        // -1 is no expected value, so an output left unset fails.
        int colonna = -1, riga = -1;
        cella_carattere(static_cast<unsigned char>(k.carattere), colonna, riga);
        EXPECT_EQ(colonna, k.colonna) << k.carattere;
        EXPECT_EQ(riga, k.riga) << k.carattere;
    }
}

// Reads fonts from the demo folder, with the folder left out of the cache key, and checks after
// each test that every font loaded was released.
class Font : public TestGL {
protected:
    void SetUp() override
    {
        TestGL::SetUp();
        texture_font2d::imposta_directory(cartella_run("font").c_str(), 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(cache_font.numero, 0) << "a test left fonts cached";
        texture_font2d::imposta_directory("", 0);
        TestGL::TearDown();
    }
    cartella_temporanea cartella;
};

TEST_F(Font, QuadsFollowAdvanceHeightAndSlant)
{
    // Built without an image file: the layout can be checked through the mesh alone.
    texture_font2d* f = new texture_font2d(0);
    EXPECT_FLOAT_EQ(f->larghezza_carattere, 1.0f);
    EXPECT_FLOAT_EQ(f->altezza_carattere, 1.0f);
    EXPECT_FLOAT_EQ(f->inclinazione, 0.0f);
    f->larghezza_carattere = 1.5f;
    f->altezza_carattere = 2.0f;
    f->inclinazione = 0.5f;
    f->inizia_disegno(0x600);
    // The pen moves 1.5 for each character, so two of them take x from 10 to 13. The top edge
    // moves right by slant times height, 0.5 * 2 = 1: the first quad runs from (10, 20) up to (11,
    // 22).
    f->disegna_testo("Ab", 10.0f, 20.0f);
    f->termina_disegno();
    EXPECT_EQ(f->caratteri_disposti, 2);
    EXPECT_FLOAT_EQ(f->cursore[0], 13.0f);
    EXPECT_FLOAT_EQ(f->cursore[1], 20.0f);
    // 'b' shares the cell of 'B' (column 2, row 4): u 0.25 .. 0.375, v 0.5 .. 0.625.
    const float attesi[8][4] = {
        {10.0f, 20.0f, 0.125f, 0.625f}, {11.0f, 22.0f, 0.125f, 0.5f}, {12.5f, 22.0f, 0.25f, 0.5f},
        {11.5f, 20.0f, 0.25f, 0.625f},  {11.5f, 20.0f, 0.25f, 0.625f}, {12.5f, 22.0f, 0.25f, 0.5f},
        {14.0f, 22.0f, 0.375f, 0.5f},   {13.0f, 20.0f, 0.375f, 0.625f},
    };
    for (int v = 0; v < 8; ++v) {
        const float* p = f->mesh->componente_vertice(v, 0);
        const float* t = f->mesh->componente_vertice(v, ARRAY_COORD_TEX);
        const float* n = f->mesh->componente_vertice(v, ARRAY_NORMALI);
        EXPECT_FLOAT_EQ(p[0], attesi[v][0]) << v;
        EXPECT_FLOAT_EQ(p[1], attesi[v][1]) << v;
        EXPECT_FLOAT_EQ(t[0], attesi[v][2]) << v;
        EXPECT_FLOAT_EQ(t[1], attesi[v][3]) << v;
        EXPECT_FLOAT_EQ(n[2], 1.0f) << v;
    }
    // A text longer than 250 characters is cut at 250, and the cursor stops after the last one
    // laid out: 250 * 1.5 = 375.
    f->disegna_testo(std::string(300, 'X').c_str(), 0.0f, 0.0f);
    EXPECT_EQ(f->caratteri_disposti, 250);
    EXPECT_FLOAT_EQ(f->cursore[0], 375.0f);
    // An empty text still moves the cursor to the given start and clears the count of the previous
    // call.
    f->disegna_testo("", 4.0f, 5.0f);
    EXPECT_EQ(f->caratteri_disposti, 0);
    EXPECT_FLOAT_EQ(f->cursore[0], 4.0f);
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    rilascia(f);
}

TEST_F(Font, LoadingTwiceSharesOneFont)
{
    texture_font2d* a = texture_font2d::carica("demo_font");
    texture_font2d* b = texture_font2d::carica("demo_font");
    EXPECT_EQ(a, b);
    // Each load adds a reference, so each needs its own release.
    EXPECT_EQ(a->riferimenti, 2);
    EXPECT_NE(a->texture, 0u);
    EXPECT_EQ(parametro_livello(a->texture, 0, GL_TEXTURE_WIDTH), 128);
    EXPECT_EQ(parametro_livello(a->texture, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_LUMINANCE_ALPHA);
    rilascia(b);
    rilascia(a);
}

TEST_F(Font, TheDirectoryIsPartOfTheKeyOnlyWhenAsked)
{
    texture_font2d::imposta_directory(cartella_run("font").c_str(), 1);
    texture_font2d* a = texture_font2d::carica("demo_font");
    // Index 0 is enough because the other tests leave the cache empty. With the flag at 1 the same
    // name in two folders gives two different keys.
    EXPECT_EQ(std::string(cache_font.nomi[0]), cartella_run("font") + "demo_font");
    rilascia(a);
}

TEST_F(Font, MipLevelsComeFromFilesThenFromHalving)
{
    namespace fs = std::filesystem;
    fs::copy_file(cartella_run("font") + "demo_font.bmp", cartella.file("solo.bmp"));
    fs::copy_file(cartella_run("font") + "demo_font.bmp", cartella.file("mip.bmp"));
    // A level file is named after the base and its own width, so a 128-wide "mip" looks for
    // "mip64" next.
    fs::copy_file(cartella_run("font") + "demo_font64.bmp", cartella.file("mip64.bmp"));
    texture_font2d::imposta_directory(cartella.percorso().c_str(), 0);

    texture_font2d* solo = texture_font2d::carica("solo");
    EXPECT_EQ(parametro_livello(solo->texture, 1, GL_TEXTURE_WIDTH), 0);
    // Without a half-size file no further level is made, and the filter must not ask for mipmaps:
    // GL treats a texture with an incomplete chain as having no image.
    EXPECT_EQ(filtro_minimo(solo->texture), GL_LINEAR);
    rilascia(solo);

    texture_font2d* mip = texture_font2d::carica("mip");
    // Level 1 comes from the 64-wide file and the rest are halved from it: 64, 32, 16, 8, 4, 2, 1,
    // so level 7 is the last.
    for (int livello = 0, w = 128; livello <= 7; ++livello, w /= 2) {
        EXPECT_EQ(parametro_livello(mip->texture, livello, GL_TEXTURE_WIDTH), w) << livello;
        EXPECT_EQ(parametro_livello(mip->texture, livello, GL_TEXTURE_HEIGHT), w) << livello;
    }
    EXPECT_EQ(parametro_livello(mip->texture, 8, GL_TEXTURE_WIDTH), 0);
    EXPECT_EQ(filtro_minimo(mip->texture), GL_LINEAR_MIPMAP_NEAREST);
    rilascia(mip);
}

TEST_F(Font, TheMipChainEndsAtWidthOne)
{
    // A 1-wide level file and a "0" file beside it: the chain stops at width 1 instead of reloading.
    cartella.scrivi("fine.bmp", bmp_uniforme(2, 2, 200));
    // Half of 2 is 1, so this is the file of level 1. Half of 1 is 0 in integers, which makes
    // "fine0" the next name a loader without a stop at width 1 would look for.
    cartella.scrivi("fine1.bmp", bmp_uniforme(1, 1, 100));
    cartella.scrivi("fine0.bmp", bmp_uniforme(1, 1, 50));
    texture_font2d::imposta_directory(cartella.percorso().c_str(), 0);
    texture_font2d* f = texture_font2d::carica("fine");
    EXPECT_EQ(parametro_livello(f->texture, 1, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(parametro_livello(f->texture, 2, GL_TEXTURE_WIDTH), 0);
    rilascia(f);
}

TEST_F(Font, ALevelFileOfTheWrongSizeIsPassedOver)
{
    // "pari2", as wide as its base, would name itself again for ever; "dopo1" breaks a chain begun from a file.
    cartella.scrivi("pari.bmp", bmp_uniforme(4, 4, 200));
    cartella.scrivi("pari2.bmp", bmp_uniforme(4, 4, 100));
    cartella.scrivi("dopo.bmp", bmp_uniforme(4, 4, 200));
    cartella.scrivi("dopo2.bmp", bmp_uniforme(2, 2, 100));
    cartella.scrivi("dopo1.bmp", bmp_uniforme(2, 2, 50));
    texture_font2d::imposta_directory(cartella.percorso().c_str(), 0);
    // "pari" should find a 2-wide file but finds a 4-wide one, so it stays with level 0 alone.
    // "dopo" takes level 1 from its 2-wide file, rejects the 2-wide "dopo1" and gets its 1-wide
    // level 2 by halving.
    const struct {
        const char* nome;
        int larghezze[3];   // of levels 0 .. 2
        const char* scartato;
    } casi[] = {{"pari", {4, 0, 0}, "pari2.bmp"}, {"dopo", {4, 2, 1}, "dopo1.bmp"}};
    for (const auto& c : casi) {
        registro_log log;
        texture_font2d* f = texture_font2d::carica(c.nome);
        for (int livello = 0; livello < 3; ++livello)
            EXPECT_EQ(parametro_livello(f->texture, livello, GL_TEXTURE_WIDTH), c.larghezze[livello])
                << c.nome << " " << livello;
        // The rejected file must be named in the log, since the load itself succeeds.
        EXPECT_TRUE(log.contiene(c.scartato)) << log.testo();
        rilascia(f);
    }
}

TEST_F(Font, MissingOrBrokenImagesThrowNienteTextureFont2d)
{
    // Only the two signature letters are right, so the failure comes from what follows them.
    // Missing and broken images throw the same fixed text and not the name of the font.
    cartella.scrivi("rotto.bmp", "BM non e una bitmap");
    texture_font2d::imposta_directory(cartella.percorso().c_str(), 0);
    for (const char* nome : {"inesistente", "rotto"}) {
        registro_log log;
        EXPECT_EQ(testo_lanciato([&] { rilascia(texture_font2d::carica(nome)); }), "Niente TextureFont2d") << nome;
        EXPECT_TRUE(log.contiene("Exception! Niente TextureFont2d")) << log.testo();
    }
}

TEST_F(Font, EveryCharacterCellOfADrawnLineHasGlyphPixels)
{
    texture_font2d* f = texture_font2d::carica("demo_font");
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel with the origin at the bottom left, so text coordinates and
    // glReadPixels coordinates agree.
    glOrtho(0, banco_gl::larghezza, 0, banco_gl::altezza, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Lighting, depth and culling could each darken or drop the quads whatever the font holds.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColor4f(1, 1, 1, 1);
    const std::string testo = "Hi 4:2";
    banco_gl::disegna_riga(f, testo.c_str(), 8.0f, 56.0f, 16.0f, 16.0f);

    std::vector<unsigned char> p(banco_gl::larghezza * banco_gl::altezza * 4);
    glReadPixels(0, 0, banco_gl::larghezza, banco_gl::altezza, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    // Counts the bright pixels of a rectangle from the red channel alone, which is enough for
    // white text. The rectangle must lie inside the window, since nothing is clipped here.
    auto accesi = [&](int x0, int y0, int w, int h) {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (p[(static_cast<size_t>(y) * banco_gl::larghezza + x) * 4] > 128)
                    ++n;
        return n;
    };
    for (size_t k = 0; k < testo.size(); ++k) {
        // Character k fills the 16 pixels from 8 + 16k: the '4', at k = 3, covers x 56 to 71.
        const int n = accesi(8 + 16 * static_cast<int>(k), 56, 16, 16);
        // The space must be wholly dark, which also shows that the glyphs beside it do not spill
        // into its cell.
        if (testo[k] == ' ')
            EXPECT_EQ(n, 0) << k;
        else
            EXPECT_GT(n, 4) << k << " '" << testo[k] << "'";
    }
    // The rows below the line and those from 72 upwards must stay dark, so nothing is drawn
    // outside the 16-pixel band.
    EXPECT_EQ(accesi(0, 0, banco_gl::larghezza, 56), 0);
    EXPECT_EQ(accesi(0, 72, banco_gl::larghezza, 56), 0);
    rilascia(f);
}
