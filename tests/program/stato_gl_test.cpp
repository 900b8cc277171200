// A real display pass under Xvfb: the fixed GL state, the viewport, and the mouse over the drawable.
#include "GLcontext.h"
#include "InputDevice.h"
#include "Programma_SDL.h"
#include "SchermiMinimi.h"
#include "foundation/cartella_temporanea.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

namespace {

// Each test gets a real 320 x 240 window with its GL context. The global options are copied when
// the fixture is built, before SetUp changes them, and TearDown puts them back, so one test's
// window settings do not reach the next.
class PassataReale : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    opzioni salvate = opzioni_correnti;
    piattaforma_sdl p{crea_schermo_minimo, crea_installer_minimo};

    void SetUp() override
    {
        // Video stays initialised afterwards: quitting it unloads the GL driver, whose own leaks the leak
        // checker then cannot attribute.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        opzioni& o = opzioni_correnti;
        o.runinwindowhack = 1;
        o.finestra[2] = 320;
        o.finestra[3] = 240;
        o.bit_profondita = 24;
        // The size and depth have to be set before the window is made, and prepara_gl needs the
        // context that comes with it. A fatal failure here skips the test body, yet TearDown still
        // runs.
        ASSERT_TRUE(p.crea_finestra()) << SDL_GetError();
        p.prepara_gl();
    }
    void TearDown() override
    {
        p.chiudi_input_se_attivo();
        p.distruggi_finestra();
        opzioni_correnti = salvate;
        stato_esecuzione = 0;
    }
    static GLint intero(GLenum nome)
    {
        GLint v = 0;
        glGetIntegerv(nome, &v);
        return v;
    }
};

}  // namespace

TEST_F(PassataReale, FixedGlStateAndViewport)
{
    EXPECT_EQ(contesto_gl.viewport[2], 320);
    EXPECT_EQ(contesto_gl.viewport[3], 240);
    GLint vista[4] = {};
    glGetIntegerv(GL_VIEWPORT, vista);
    EXPECT_EQ(vista[2], 320);
    EXPECT_EQ(vista[3], 240);

    EXPECT_EQ(intero(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
    EXPECT_EQ(intero(GL_FOG_HINT), GL_NICEST);
    EXPECT_EQ(intero(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(intero(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(intero(GL_FRONT_FACE), GL_CW);
    EXPECT_EQ(intero(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(intero(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    // With GL_ALWAYS the enabled alpha test lets every fragment through until another function is
    // set.
    EXPECT_EQ(intero(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
    EXPECT_EQ(intero(GL_FOG_MODE), GL_EXP);
    EXPECT_EQ(intero(GL_LIGHT_MODEL_TWO_SIDE), GL_FALSE);
    GLfloat offset = 0, brillantezza = 0;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &offset);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &brillantezza);
    EXPECT_FLOAT_EQ(offset, -0.5f);
    EXPECT_FLOAT_EQ(brillantezza, 32.0f);
    GLint generazione = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &generazione);
    EXPECT_EQ(generazione, GL_SPHERE_MAP);
    glGetTexGeniv(GL_R, GL_TEXTURE_GEN_MODE, &generazione);
    EXPECT_EQ(generazione, GL_EYE_LINEAR);

    // The two lights are on while GL_LIGHTING is off, so they add nothing until lighting is
    // enabled.
    for (GLenum acceso : {GL_BLEND, GL_ALPHA_TEST, GL_TEXTURE_2D, GL_LIGHT0, GL_LIGHT1})
        EXPECT_TRUE(glIsEnabled(acceso)) << acceso;
    for (GLenum spento : {GL_DEPTH_TEST, GL_LIGHTING, GL_CULL_FACE, GL_FOG})
        EXPECT_FALSE(glIsEnabled(spento)) << spento;
    // Also catches a query above that GL refused, which would have left its variable at the
    // starting 0.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_NE(cartella_temporanea::leggi("log/log.txt").find(" GLcontext = OK"), std::string::npos);
}

TEST_F(PassataReale, MousePositionIsAFractionOfTheDrawable)
{
    ASSERT_TRUE(p.avvia_input());
    float x = 0, y = 0;
    contesto_gl.fine_frame();
    dispositivo_input.posizione_mouse(x, y);  // takes the window's own events (the pointer entering it)
    contesto_gl.fine_frame();
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // In a 320 x 240 window 80 / 320 = 0.25 and 180 / 240 = 0.75. y is not turned over: it stays a
    // fraction from the top, as SDL counts it.
    e.motion.x = 80;
    e.motion.y = 180;
    SDL_PushEvent(&e);
    dispositivo_input.posizione_mouse(x, y);
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_FLOAT_EQ(y, 0.75f);
}

TEST_F(PassataReale, TheStandInScreenQuitsOnEscapeAndClearsTheScreen)
{
    ASSERT_TRUE(p.avvia_input());
    schermo_minimo s;
    contesto_gl.fine_frame();
    EXPECT_EQ(s.aggiorna(), 0);
    s.disegna();
    unsigned char pixel[4] = {};
    // Read before the next fine_frame, because a swap leaves the back buffer undefined. The red
    // clear value 0.1 becomes 25.5 and the blue 0.12 becomes 30.6, so a tolerance of 2 covers the
    // rounding.
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_NEAR(pixel[0], 0.1 * 255, 2);
    EXPECT_NEAR(pixel[2], 0.12 * 255, 2);

    contesto_gl.fine_frame();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&e);
    EXPECT_EQ(s.aggiorna(), 1);
}
