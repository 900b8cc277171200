// The engine extras together: a sine-bump terrain seen from several periods away through the demo
// inverting pipeline, with a line of text in the demo font on top. The frame is written to
// test-output/ScenaFinale.bmp for a person to look at.
#include "Kr8_Font.h"
#include "Kr8_Framebuffer.h"
#include "Kr8_Materiale.h"
#include "Kr8_Mondo.h"
#include "Kr8_Shader.h"
#include "Kr8_Terreno.h"
#include "Kr8_Texture2d.h"
#include "banco_gl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class entita_terreno : public entita3d {
public:
    explicit entita_terreno(terreno3d* t) : entita3d("terreno"), terreno(t) {}
    void disegna(mondo3d* mondo, maschera_passate maschera, int) override
    {
        if (maschera & PASSATA_OPACA)
            terreno->disegna(mondo, maschera);
    }
    terreno3d* terreno;   // not owned
};

std::vector<unsigned char> leggi_frame()
{
    std::vector<unsigned char> p(banco_gl::larghezza * banco_gl::altezza * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, banco_gl::larghezza, banco_gl::altezza, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

const unsigned char* pixel(const std::vector<unsigned char>& f, int x, int y)
{
    return &f[(static_cast<size_t>(y) * banco_gl::larghezza + x) * 4];
}

constexpr float cielo[3] = {0.3f, 0.5f, 0.8f};
constexpr float pi = 3.14159265f;

}  // namespace

class ScenaFinale : public TestGL {
protected:
    void SetUp() override
    {
        TestGL::SetUp();
        const std::string run = cartella_run();
        materiale3d::imposta_directory((run + "materiali/").c_str());
        texture2d::imposta_directory((run + "materiali/").c_str());
        shader3d::imposta_directory((run + "postprocessing/").c_str());
        postprocessor2d::imposta_directory((run + "postprocessing/").c_str());
        texture_font2d::imposta_directory((run + "font/").c_str(), 0);
        banco_gl::imposta_luci(0.3f, 1, 0.2f, true);
    }
    void TearDown() override
    {
        materiale3d::imposta_directory("");
        texture2d::imposta_directory("");
        shader3d::imposta_directory("");
        postprocessor2d::imposta_directory("");
        texture_font2d::imposta_directory("", 0);
        TestGL::TearDown();
    }

    // The world's camera: 12 m above the ground, several periods from the origin, looking along +z and
    // 15 degrees down, through a 90-degree frustum.
    static void prepara_camera(mondo3d& m)
    {
        m.imposta_modo_matrice(GL_PROJECTION);
        m.carica_identita();
        m.moltiplica_frustum(-0.5f, 0.5f, -0.5f, 0.5f, 0.5f, 2000.0f);
        m.imposta_modo_matrice(GL_MODELVIEW);
        m.carica_identita();
        m.ruota(15.0f * pi / 180.0f, 1, 0, 0);
        m.ruota(pi, 0, 1, 0);
        m.trasla(-(3 * 128 + 40.0f), -12.0f, -(5 * 128 + 30.0f));
    }

    static void disegna_scena(mondo3d& m)
    {
        glClearColor(cielo[0], cielo[1], cielo[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        prepara_camera(m);
        m.disegna();
    }
};

TEST_F(ScenaFinale, TerrainThroughTheInvertingPipelineWithTextOnTop)
{
    // Bumps of 2 m with a wavelength of 32 m on a grid of 128 cells of 1 m.
    terreno3d* t = new terreno3d("terreno_demo", 128, 1.0f);
    for (int j = 0; j < 128; ++j)
        for (int i = 0; i < 128; ++i)
            t->imposta_altezza(i, j, 2.0f * std::sin(2.0f * pi * i / 32.0f) * std::sin(2.0f * pi * j / 32.0f));
    materiale3d* materiale = materiale3d::carica("demo_campagna");
    t->imposta_materiale(materiale);
    t->imposta_raggio_vista(6 * 128);
    t->costruisci_blocchi();
    ASSERT_NE(t->blocchi, nullptr);

    mondo3d mondo;
    entita_terreno* entita = new entita_terreno(t);
    mondo.aggiungi_entita(entita);
    rilascia(entita);

    // The scene straight into the window: terrain below the horizon, sky above.
    disegna_scena(mondo);
    const std::vector<unsigned char> diretta = leggi_frame();
    const int sonde_x[] = {8, 40, 64, 90, 120};
    const int sonde_y[] = {6, 24, 44, 60, 72};   // the horizon is at y 81: y 72 looks over 100 m away
    for (int y : sonde_y)
        for (int x : sonde_x) {
            const unsigned char* p = pixel(diretta, x, y);
            const bool e_cielo = std::abs(p[0] - 77) <= 2 && std::abs(p[1] - 128) <= 2 && std::abs(p[2] - 204) <= 2;
            EXPECT_FALSE(e_cielo) << "no terrain at " << x << ", " << y;
        }
    EXPECT_TRUE(colore_vicino(64, 120, 77, 128, 204, 2)) << "the sky";

    // The same scene through the demo pipeline.
    postprocessor2d* pp = postprocessor2d::carica("demo_invert", banco_gl::larghezza, banco_gl::altezza, 3, 0);
    ASSERT_TRUE(pp->completo());
    pp->inizia();
    glViewport(0, 0, pp->larghezza, pp->altezza);
    disegna_scena(mondo);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    pp->esegui(0, 0, banco_gl::larghezza, banco_gl::altezza);
    const std::vector<unsigned char> invertita = leggi_frame();
    // What the scene rendered into the pipeline's first texture, against the window.
    std::vector<unsigned char> resa(invertita.size());
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, pp->passate[0].texture_uscita);
    glGetTexImage(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA, GL_UNSIGNED_BYTE, resa.data());
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
    // (The window and the texture may differ at texture edges: derivatives pair rows differently there.)
    int peggiore = 0;
    for (int y = 0; y < banco_gl::altezza; ++y)
        for (int x = 0; x < banco_gl::larghezza; ++x)
            for (int c = 0; c < 3; ++c)
                peggiore = std::max(peggiore, std::abs(pixel(invertita, x, y)[c] - (255 - pixel(resa, x, y)[c])));
    EXPECT_LE(peggiore, 2);
    for (int y : sonde_y)
        for (int x : sonde_x)
            EXPECT_GT(std::abs(pixel(resa, x, y)[2] - 204), 2) << "no terrain in the pipeline at " << x << ", " << y;

    // A line of text on top, in the sky.
    texture_font2d* font = texture_font2d::carica("demo_font");
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, banco_gl::larghezza, 0, banco_gl::altezza, -1, 1);
    glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    const std::string testo = "LAP 3 1:23.4";
    banco_gl::disegna_riga(font, testo.c_str(), 4.0f, 106.0f, 10.0f, 12.0f);
    glColor4f(1, 1, 1, 1);
    const std::vector<unsigned char> finale = leggi_frame();
    for (size_t k = 0; k < testo.size(); ++k) {
        int cambiati = 0;
        for (int y = 106; y < 118; ++y)
            for (int x = 4 + 10 * static_cast<int>(k); x < 14 + 10 * static_cast<int>(k); ++x)
                if (std::abs(pixel(finale, x, y)[1] - pixel(invertita, x, y)[1]) > 40)
                    ++cambiati;
        if (testo[k] == ' ')
            EXPECT_EQ(cambiati, 0) << k;
        else
            EXPECT_GT(cambiati, 0) << "character " << k << " '" << testo[k] << "'";
    }
    std::printf("frame written to %s\n", banco_gl::scrivi_frame("ScenaFinale").c_str());
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));

    rilascia(font);
    rilascia(pp);
    mondo.rimuovi_entita(entita);
    rilascia(t);
    rilascia(materiale);
}
