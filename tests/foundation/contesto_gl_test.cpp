// The display device: frame counting and rate, stereo clear requests, and real windows under Xvfb.
#include "GLcontext.h"

#include "QUV3base.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Hand-driven clock, so that the expected rates are exact and do not depend on the speed of the
// machine.
int32_t orologio_finto_ms = 0;
int32_t orologio_finto() { return orologio_finto_ms; }

class OpzioniSalvate : public ::testing::Test {
protected:
    // Copied when the fixture is built, before SetUp or the test body can change the shared
    // options.
    opzioni salvate = opzioni_correnti;
    void TearDown() override
    {
        opzioni_correnti = salvate;
        imposta_orologio_ms(nullptr);
    }
};

}  // namespace

TEST(ContatoreFrame, RateOverTheLastFiftyFrames)
{
    contatore_frame c;
    // The last stamp is 1200 and the one 49 frames back is 11 * 20 = 220, so the rate is 50 * 1000
    // / 980.
    for (int i = 1; i <= 60; ++i)
        c.conta(i * 20);
    EXPECT_EQ(c.numero, 60);
    EXPECT_FLOAT_EQ(c.fps, 50000.0f / 980.0f);  // about 51.02
}

TEST(ContatoreFrame, FirstFramesGiveALowRateAndEqualStampsKeepThePreviousOne)
{
    contatore_frame c;
    c.conta(1000);
    EXPECT_FLOAT_EQ(c.fps, 50.0f);  // the stamp 49 frames back is still 0
    contatore_frame fermo;
    for (int i = 0; i < 120; ++i)
        fermo.conta(0);  // a clock that does not move
    EXPECT_FLOAT_EQ(fermo.fps, 0.0f);
    for (int i = 0; i < 60; ++i)
        c.conta(2000 + i * 10);
    // The 49th of these frames still looks back to 2590: 50000 / (5000 - 2590), about 20.7. One
    // frame later both stamps are 5000, and the old rate must stay instead of a division by zero.
    for (int i = 0; i < 49; ++i)
        c.conta(5000);
    float prima = c.fps;  // the last frame whose stamp 49 frames back is older
    EXPECT_TRUE(std::isfinite(prima));
    for (int i = 0; i < 10; ++i)
        c.conta(5000);
    EXPECT_FLOAT_EQ(c.fps, prima);
}

TEST_F(OpzioniSalvate, FrameEndWithoutAWindowCountsOnTheClock)
{
    imposta_orologio_ms(orologio_finto);
    // contesto_gl is shared with other tests, so its count is compared with a starting value.
    // Sixty frames also push older stamps out of the 49-frame look-back.
    int32_t n = contesto_gl.numero_frame();
    for (int i = 0; i < 60; ++i) {
        orologio_finto_ms = 100000 + i * 20;
        contesto_gl.fine_frame();
    }
    EXPECT_EQ(contesto_gl.numero_frame(), n + 60);
    EXPECT_FLOAT_EQ(contesto_gl.fps_medi(), 50000.0f / 980.0f);
    EXPECT_EQ(contesto_gl.tempo_ms(), orologio_finto_ms);
}

TEST_F(OpzioniSalvate, StereoClearOnlyInQuadBufferStereo)
{
    // The refused request comes first, because nothing in this test clears a request once it is
    // accepted.
    opzioni_correnti.flag_video &= ~0x100;
    contesto_gl.richiedi_pulizia_stereo();
    EXPECT_FALSE(contesto_gl.pulizia_stereo_richiesta());
    opzioni_correnti.flag_video |= 0x100;
    contesto_gl.richiedi_pulizia_stereo();
    EXPECT_TRUE(contesto_gl.pulizia_stereo_richiesta());
}

TEST(DispositivoGl, StartsWithItsDefaults)
{
    gl_context c;
    EXPECT_FLOAT_EQ(c.fattore_aspetto, 1.0f);
    EXPECT_EQ(c.viewport[2], 1);
    EXPECT_EQ(c.viewport[3], 1);
    EXPECT_TRUE(c.inizializza());
}

// Real windows on the virtual X display.
class FinestraXvfb : public OpzioniSalvate {
protected:
    void SetUp() override
    {
        // Video stays initialised afterwards: quitting it unloads the GL driver, whose own leaks the
        // leak checker then cannot attribute.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        opzioni& o = opzioni_correnti;
        o.runinwindowhack = 1;
        o.finestra[2] = 320;
        o.finestra[3] = 240;
        o.bit_profondita = 24;
        o.campioni_multisample = 0;
    }
    // The window goes before the options it was created with are restored. The base TearDown is
    // called by hand, since this override replaces it.
    void TearDown() override
    {
        contesto_gl.distruggi_finestra();
        OpzioniSalvate::TearDown();
    }
};

TEST_F(FinestraXvfb, WindowedModeHasTheRequestedDrawableAndAVisibleCursor)
{
    ASSERT_TRUE(contesto_gl.crea_finestra()) << SDL_GetError();
    ASSERT_NE(contesto_gl.finestra(), nullptr);
    EXPECT_EQ(contesto_gl.larghezza_schermo(), 320);
    EXPECT_EQ(contesto_gl.altezza_schermo(), 240);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    // Both start values would fail the checks below, so they cannot pass unless SDL fills them in.
    // The depth is a minimum, as a driver may give more bits than requested.
    int buffer_multisample = -1, profondita = 0;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffer_multisample);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &profondita);
    EXPECT_EQ(buffer_multisample, 0);
    EXPECT_GE(profondita, 24);

    int32_t n = contesto_gl.numero_frame();
    contesto_gl.fine_frame();
    EXPECT_EQ(contesto_gl.numero_frame(), n + 1);

    contesto_gl.distruggi_finestra();
    EXPECT_EQ(contesto_gl.finestra(), nullptr);
    contesto_gl.distruggi_finestra();  // twice is harmless
}

TEST_F(FinestraXvfb, QuadBufferStereoIsRefusedAndLeavesNoWindow)
{
    opzioni& o = opzioni_correnti;
    // Leaves windowed mode, so the stereo flag is tried on the other path; a refusal must not
    // leave a half-made window behind.
    o.runinwindowhack = 0;
    o.modo_corrente = 0;
    o.flag_video |= 0x100;
    EXPECT_FALSE(contesto_gl.crea_finestra());
    EXPECT_EQ(contesto_gl.finestra(), nullptr);
}
