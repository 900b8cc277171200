// The demo scene, drawn the way the racing game drives the world: a checkered mirror floor with a lit
// cube above it, the cube's shadow on a second floor area, a translucent pane and two billboard trees.
// The frame is written out as an image; probe pixels check each effect.
#include "Kr8_CapacitaGL.h"
#include "Kr8_Composizione.h"
#include "Kr8_Framebuffer.h"
#include "Kr8_GL.h"
#include "Kr8_Geometria.h"
#include "Kr8_Materiale.h"
#include "Kr8_Mondo.h"
#include "Kr8_Shader.h"
#include "Kr8_Texture2d.h"
#include "banco_gl.h"
#include "luci_prova.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A composition placed in the world: culled by its sphere, left out of its own reflection.
class entita_modello : public entita3d {
public:
    entita_modello(const char* nome, float x, float y, float z, bool due_facce = false)
        : entita3d(nome), modello(composizione3d::carica(nome)), x(x), y(y), z(z), due_facce(due_facce)
    {
    }
    ~entita_modello() override { rilascia(modello); }

    void disegna(mondo3d* mondo, maschera_passate maschera, int) override
    {
        const bool nel_riflesso = (maschera & PASSATA_RIFLESSO) && maschera != PASSATA_RIFLESSO;
        if (nel_riflesso && mondo->entita_riflettente == this)
            return;
        mondo->salva_matrice();
        mondo->trasla(x, y, z);
        const float* m = mondo->ottieni_matrice(GL_MODELVIEW);
        float lod = 0.0f;
        if (maschera == PASSATA_OMBRE || mondo->calcola_visibilita(&lod, m[12], m[13], m[14], modello->raggio, 0) != 0) {
            if (due_facce)
                glDisable(GL_CULL_FACE);
            modello->disegna(mondo, maschera, lod);
            if (due_facce)
                glEnable(GL_CULL_FACE);
        }
        mondo->ripristina_matrice();
    }

    composizione3d* modello;
    float x, y, z;
    bool due_facce;
};

struct punto {
    int x, y;
};

class ScenaDemo : public TestGL {
protected:
    void SetUp() override
    {
        TestGL::SetUp();
        const std::string run = cartella_run();
        composizione3d::imposta_directory((run + "oggetti/").c_str());
        materiale3d::imposta_directory((run + "materiali/").c_str());
        shader3d::imposta_directory((run + "materiali/").c_str());
        texture2d::imposta_directory((run + "materiali/").c_str());
        mappa = texture2d::trova_o_crea("shadowmap", 16, 16, 4);
        mappa->imposta_bersaglio_profondita(true);
    }
    void TearDown() override
    {
        rilascia(mappa);
        TestGL::TearDown();
    }

    // The camera at (0, 4, 8) looking down at (0, 0.5, 0), 60 degrees wide.
    void imposta_camera(mondo3d& m)
    {
        m.imposta_modo_matrice(GL_PROJECTION);
        m.carica_identita();
        const float t = 0.5f * std::tan(0.5236f);
        m.moltiplica_frustum(-t, t, -t, t, 0.5f, 100.0f);
        m.imposta_modo_matrice(GL_MODELVIEW);
        m.carica_identita();
        m.ruota(std::atan2(3.5f, 8.0f), 1, 0, 0);
        m.trasla(0, -4, -8);
    }

    // Window pixel of a world point under the world's camera.
    punto proietta(mondo3d& m, float x, float y, float z)
    {
        const float* v = m.ottieni_matrice(GL_MODELVIEW);
        const float* p = m.ottieni_matrice(GL_PROJECTION);
        float e[4], c[4];
        for (int r = 0; r < 4; ++r)
            e[r] = v[r] * x + v[4 + r] * y + v[8 + r] * z + v[12 + r];
        for (int r = 0; r < 4; ++r)
            c[r] = p[r] * e[0] + p[4 + r] * e[1] + p[8 + r] * e[2] + p[12 + r] * e[3];
        return {static_cast<int>((c[0] / c[3] * 0.5f + 0.5f) * banco_gl::larghezza),
                static_cast<int>((c[1] / c[3] * 0.5f + 0.5f) * banco_gl::altezza)};
    }

    // Sun from the upper left, sky ambient; no fog.
    void luci(mondo3d& m) { imposta_luci_prova(m, -1.0f, 1.2f, 0.3f); }

    void aggiungi(mondo3d& m, entita3d* e, int priorita)
    {
        e->priorita = priorita;
        m.aggiungi_entita(e);
        rilascia(e);
    }

    // One frame as the game draws it: the shadow map into its frame buffer when one is given, else
    // through the screen copy, then the world.
    void disegna_fotogramma(mondo3d& m, bool ombre, framebuffer2d* fbo = nullptr)
    {
        m.imposta_tempo(1000);
        imposta_camera(m);
        if (ombre) {
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(2.0f, 4.0f);
            if (fbo != nullptr) {
                kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo->id_gl);
                glViewport(0, 0, fbo->larghezza, fbo->altezza);
                glClear(GL_DEPTH_BUFFER_BIT);
                m.disegna_mappa_ombre(0);
                scollega_framebuffer();
            } else {
                glViewport(0, 0, banco_gl::larghezza, banco_gl::altezza);
                glClear(GL_DEPTH_BUFFER_BIT);
                m.disegna_mappa_ombre(0);
                mappa->copia_da_schermo(0, 0, banco_gl::larghezza, banco_gl::altezza);
            }
            glViewport(0, 0, banco_gl::larghezza, banco_gl::altezza);
            glPolygonOffset(-0.5f, -0.5f);
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        glClearColor(0.5f, 0.6f, 0.7f, 1.0f);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glEnable(GL_LIGHTING);
        if (ombre)
            m.prepara_proiezione_ombre(0);

        m.disegna();
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
    }

    texture2d* mappa = nullptr;
};

bool rosso_dominante(banco_gl::colore c)
{
    return c.r > c.g + 30 && c.r > c.b + 30;
}

int luminanza(banco_gl::colore c)
{
    return c.r + c.g + c.b;
}

}  // namespace

TEST_F(ScenaDemo, MirrorShadowPaneAndTrees)
{
    mondo3d m;
    luci(m);
    m.imposta_passate(PASSATA_RIFLESSO | PASSATA_TRASPARENTE | PASSATA_OMBRE);
    m.imposta_intervallo_ombre(0.5f, 20.0f);
    aggiungi(m, new entita_modello("demo_specchio", 0, 0, 0), 10);
    aggiungi(m, new entita_modello("demo_terreno", 0, 0, 0), 10);
    aggiungi(m, new entita_modello("demo_cubo", -1, 1.5f, 0), 5);
    aggiungi(m, new entita_modello("demo_alberi", -3, 0, -2.2f, true), 5);
    auto* lastra = new entita_modello("demo_lastra", 2.5f, 0, -2.0f, true);
    oggetto::trattieni(lastra);
    aggiungi(m, lastra, 0);
    disegna_fotogramma(m, true);
    banco_gl::scrivi_frame("scena_demo");
    // The camera is back on the modelview stack and in GL.
    float gl[16], camera[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, gl);
    m.copia_matrice(GL_MODELVIEW, camera);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(gl[i], camera[i], 1e-5) << i;
    // No mark is left in the stencil buffer.
    std::vector<unsigned char> stencil(banco_gl::larghezza * banco_gl::altezza, 0xFF);
    glReadPixels(0, 0, banco_gl::larghezza, banco_gl::altezza, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    EXPECT_EQ(std::count(stencil.begin(), stencil.end(), 0), static_cast<long>(stencil.size()));

    // The cube's reflection: where its mirror image (below the floor) projects, the cube's red shows
    // through the translucent floor; elsewhere on the mirror it does not.
    const punto riflesso = proietta(m, -1, -1.5f, 0.2f);
    EXPECT_TRUE(rosso_dominante(banco_gl::leggi_pixel(riflesso.x, riflesso.y))) << riflesso.x << " " << riflesso.y;
    const punto specchio = proietta(m, -3.2f, 0, 2.0f);
    EXPECT_FALSE(rosso_dominante(banco_gl::leggi_pixel(specchio.x, specchio.y)));

    // The shadow: the floor under the cube's shadow is clearly darker than the lit floor.
    const punto ombra = proietta(m, 0.6f, 0, -0.4f);
    const punto luce = proietta(m, 2.6f, 0, 0.8f);
    const int buio = luminanza(banco_gl::leggi_pixel(ombra.x, ombra.y));
    const int chiaro = luminanza(banco_gl::leggi_pixel(luce.x, luce.y));
    EXPECT_LT(buio, chiaro * 7 / 10) << buio << " " << chiaro;

    // The trees: green billboards.
    const punto albero = proietta(m, -3.0f, 1.0f, -2.2f);
    const banco_gl::colore verde = banco_gl::leggi_pixel(albero.x, albero.y);
    EXPECT_GT(verde.g, verde.r + 20);
    EXPECT_GT(verde.g, verde.b + 10);

    // The pane: its pixel lies strictly between the pane's own colour and the sky behind it. The pane's
    // colour and opacity come from drawing it alone over black and over white.
    const punto vetro = proietta(m, 2.5f, 0.75f, -2.0f);
    const banco_gl::colore misto = banco_gl::leggi_pixel(vetro.x, vetro.y);
    m.rimuovi_entita(lastra);
    banco_gl::colore sopra[2];
    for (int k = 0; k < 2; ++k) {
        mondo3d solo;
        solo.imposta_passate(PASSATA_TRASPARENTE);
        luci(solo);
        imposta_camera(solo);
        glClearColor(k * 1.0f, k * 1.0f, k * 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_LIGHTING);
        solo.aggiungi_entita(lastra);
        solo.disegna();
        glDisable(GL_LIGHTING);
        sopra[k] = banco_gl::leggi_pixel(vetro.x, vetro.y);
        solo.rimuovi_entita(lastra);
    }
    rilascia(lastra);
    const int fondo[3] = {128, 153, 179};
    const int c0[3] = {sopra[0].r, sopra[0].g, sopra[0].b}, c1[3] = {sopra[1].r, sopra[1].g, sopra[1].b};
    const int c[3] = {misto.r, misto.g, misto.b};
    const float alfa = 1.0f - ((c1[0] - c0[0]) + (c1[1] - c0[1]) + (c1[2] - c0[2])) / (3.0f * 255.0f);
    ASSERT_GT(alfa, 0.2f);
    ASSERT_LT(alfa, 0.8f);
    int canali = 0;
    for (int i = 0; i < 3; ++i) {
        const float proprio = c0[i] / alfa;
        if (std::fabs(proprio - fondo[i]) < 20)
            continue;
        ++canali;
        EXPECT_GT(c[i], std::min<float>(proprio, fondo[i]) + 2) << i;
        EXPECT_LT(c[i], std::max<float>(proprio, fondo[i]) - 2) << i;
    }
    EXPECT_GT(canali, 0);
}

TEST_F(ScenaDemo, ShadowMapThroughItsFrameBuffer)
{
    // The game's recipe: a depth texture of its own size as the frame buffer's depth.
    mappa->alloca_superficie(256, 256, 0, 0, 3, 0);
    framebuffer2d* fbo = new framebuffer2d("fbshadowmap", 256, 256, 1, 0, 0, 0);
    fbo->collega_profondita(mappa);
    ASSERT_TRUE(fbo->completo());
    mondo3d m;
    luci(m);
    m.imposta_passate(PASSATA_OMBRE);
    m.imposta_intervallo_ombre(0.5f, 20.0f);
    aggiungi(m, new entita_modello("demo_terreno", 0, 0, 0), 10);
    aggiungi(m, new entita_modello("demo_cubo", -1, 1.5f, 0), 5);
    disegna_fotogramma(m, true, fbo);
    banco_gl::scrivi_frame("scena_demo_fbo");
    const punto ombra = proietta(m, 0.6f, 0, -0.4f);
    const punto luce = proietta(m, 2.6f, 0, 0.8f);
    const int buio = luminanza(banco_gl::leggi_pixel(ombra.x, ombra.y));
    const int chiaro = luminanza(banco_gl::leggi_pixel(luce.x, luce.y));
    EXPECT_LT(buio, chiaro * 7 / 10) << buio << " " << chiaro;
    fbo->collega_profondita(nullptr);
    rilascia(fbo);
    // The next user copies from the screen again.
    mappa->imposta_bersaglio_profondita(false);
    mappa->imposta_bersaglio_profondita(true);
}

TEST_F(ScenaDemo, WithoutShadowsTheFloorUnderTheCubeIsLit)
{
    mondo3d m;
    luci(m);
    m.imposta_passate(PASSATA_TRASPARENTE);
    aggiungi(m, new entita_modello("demo_terreno", 0, 0, 0), 10);
    aggiungi(m, new entita_modello("demo_cubo", -1, 1.5f, 0), 5);
    disegna_fotogramma(m, false);
    const punto ombra = proietta(m, 0.6f, 0, -0.4f);
    const punto luce = proietta(m, 2.6f, 0, 0.8f);
    const int a = luminanza(banco_gl::leggi_pixel(ombra.x, ombra.y));
    const int b = luminanza(banco_gl::leggi_pixel(luce.x, luce.y));
    EXPECT_GT(a, b * 85 / 100) << a << " " << b;
}

namespace {

// Records, at every draw, the billboard rotation the shaders are given and the world's own.
class sonda_billboard : public entita3d {
public:
    struct lettura {
        bool nel_riflesso;
        float seno_shader, coseno_shader, seno_mondo, coseno_mondo;
    };
    sonda_billboard() : entita3d("sonda") {}
    void disegna(mondo3d* mondo, maschera_passate maschera, int) override
    {
        const bool nel_riflesso = (maschera & PASSATA_RIFLESSO) && maschera != PASSATA_RIFLESSO;
        letture.push_back({nel_riflesso, seno_billboard(), coseno_billboard(), mondo->seno_billboard,
                           mondo->coseno_billboard});
    }
    std::vector<lettura> letture;
};

}  // namespace

TEST_F(ScenaDemo, InTheMirrorTheShadersBillboardRotationIsInvertedAndRestoredAfter)
{
    mondo3d m;
    luci(m);
    m.imposta_passate(PASSATA_RIFLESSO | PASSATA_TRASPARENTE);
    aggiungi(m, new entita_modello("demo_specchio", 0, 0, 0), 10);
    auto* sonda = new sonda_billboard();
    oggetto::trattieni(sonda);
    aggiungi(m, sonda, 5);
    disegna_fotogramma(m, false);
    // The camera is turned about x only, so the world's facing has a cosine of magnitude 1; inside the
    // mirror pass the world and the shaders both have the opposite.
    const float seno = m.seno_billboard, coseno = m.coseno_billboard;
    ASSERT_GT(std::fabs(coseno), 0.5f);
    int riflesse = 0, dirette = 0;
    for (const auto& l : sonda->letture) {
        const float verso = l.nel_riflesso ? -1.0f : 1.0f;
        EXPECT_FLOAT_EQ(l.seno_mondo, verso * seno) << l.nel_riflesso;
        EXPECT_FLOAT_EQ(l.coseno_mondo, verso * coseno) << l.nel_riflesso;
        EXPECT_FLOAT_EQ(l.seno_shader, l.seno_mondo) << l.nel_riflesso;
        EXPECT_FLOAT_EQ(l.coseno_shader, l.coseno_mondo) << l.nel_riflesso;
        ++(l.nel_riflesso ? riflesse : dirette);
    }
    EXPECT_GT(riflesse, 0);
    EXPECT_GT(dirette, 0);
    EXPECT_FLOAT_EQ(seno_billboard(), seno);
    EXPECT_FLOAT_EQ(coseno_billboard(), coseno);
    rilascia(sonda);
}
