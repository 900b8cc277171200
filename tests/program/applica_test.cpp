// Applying the options to the render settings, the sound device and the input device.
#include "InputDevice.h"
#include "Kr8_CapacitaGL.h"
#include "QUV3base.h"
#include "SoundDevice.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <map>
#include <string>

namespace {

// Stands in for the GL driver, so the tests need no context: each test fills in the strings and
// integers that the capability queries are to see. The returned pointers belong to the members and
// last only until the string is changed.
class driver_finto : public sorgente_capacita_gl {
public:
    std::string versione;
    std::string estensioni;
    std::string renderer;
    std::map<unsigned int, int> interi;
    const char* testo(unsigned int nome) override
    {
        return nome == GL_VERSION      ? versione.c_str()
               : nome == GL_EXTENSIONS ? estensioni.c_str()
               : nome == GL_RENDERER   ? renderer.c_str()
                                       : "";
    }
    // Looks the name up first, because operator[] alone would add an entry; a value the test did
    // not set reads as 0.
    int intero(unsigned int nome) override { return interi.count(nome) ? interi[nome] : 0; }
};

class ApplicaOpzioni : public ::testing::Test {
protected:
    // The initialisers run when the fixture is built, before SetUp, so they hold the global
    // options and volumes as they were before the test touched them.
    opzioni salvate = opzioni_correnti;
    driver_finto driver;
    float volume_2d = dispositivo_audio.volume_suoni_2d;
    float volume_3d = dispositivo_audio.volume_suoni_3d;

    void SetUp() override
    {
        // Drops capabilities found by an earlier test, so that the next query goes to this test's
        // driver.
        ripristina_capacita_gl();
        imposta_sorgente_capacita_gl(&driver);
        opzioni_correnti.imposta_predefiniti();
    }
    void TearDown() override
    {
        // The source must be taken back here: driver is a member and dies with the fixture, which
        // would leave a dangling pointer behind.
        imposta_sorgente_capacita_gl(nullptr);
        ripristina_capacita_gl();
        opzioni_correnti = salvate;
        dispositivo_audio.volume_suoni_2d = volume_2d;
        dispositivo_audio.volume_suoni_3d = volume_3d;
    }
};

}  // namespace

TEST_F(ApplicaOpzioni, WithoutShadersTheShaderSwitchAndTheShadowPassGo)
{
    driver.versione = "1.4";  // no shaders, no buffer objects
    opzioni& o = opzioni_correnti;
    // Bits 0x1, 0x2 and 0x4 need what a 1.4 driver lacks and get cleared, 0x10 and 0x200 do not:
    // 0x217 becomes 0x210.
    o.flag_video = 0x1 | 0x2 | 0x4 | 0x10 | 0x200;
    o.passate_render = 15;
    o.applica();
    EXPECT_EQ(o.flag_video, 0x10 | 0x200);
    // 15 is 1 + 2 + 4 + 8; without shaders only the 8 goes, which leaves 7.
    EXPECT_EQ(o.passate_render, 7);
    EXPECT_TRUE(compressione_texture());
}

TEST_F(ApplicaOpzioni, WhatTheDriverOffersStaysOnAndTheSettingsReachTheEngine)
{
    driver.versione = "4.5 (Compatibility Profile) Mesa";
    driver.estensioni = "GL_EXT_framebuffer_object";
    driver.interi[GL_MAX_TEXTURE_SIZE] = 8192;
    opzioni& o = opzioni_correnti;
    o.flag_video = 0x1 | 0x2 | 0x4;
    o.limite_texture = 1024;
    o.anisotropia = 8.0f;
    o.applica();
    EXPECT_EQ(o.flag_video, 0x7);
    EXPECT_EQ(o.passate_render, 15);
    EXPECT_TRUE(shader_supportati());
    EXPECT_TRUE(vbo_supportati());
    EXPECT_TRUE(fbo_supportati());
    // The user's limit of 1024 wins over the 8192 the driver would allow.
    EXPECT_EQ(dimensione_max_texture(), 1024);
    EXPECT_FLOAT_EQ(livello_anisotropia(), 8.0f);
    EXPECT_FALSE(compressione_texture());

    o.flag_video = 0x1;  // the user switches buffer objects off
    // The driver still offers both, but with 0x2 and 0x4 gone from the flags neither is reported:
    // the user's switches count as well as the driver.
    o.applica();
    EXPECT_FALSE(vbo_supportati());
    EXPECT_FALSE(fbo_supportati());
}

// A software rasteriser samples without anisotropy (its anisotropic sampler can stall a frame); the
// record keeps the user's level for a real card.
TEST_F(ApplicaOpzioni, SoftwareRasterisersSampleWithoutAnisotropy)
{
    driver.versione = "4.5 (Compatibility Profile) Mesa 22.3.6";
    const struct {
        const char* renderer;
        float livello;
    } casi[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 1.0f},
        {"softpipe", 1.0f},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 8.0f},
        {"", 8.0f},
    };
    for (const auto& c : casi) {
        driver.renderer = c.renderer;
        // Set again on each turn, so that a level lowered by one case could not carry over into
        // the next.
        opzioni_correnti.anisotropia = 8.0f;
        opzioni_correnti.applica();
        EXPECT_FLOAT_EQ(livello_anisotropia(), c.livello) << c.renderer;
        EXPECT_FLOAT_EQ(opzioni_correnti.anisotropia, 8.0f) << c.renderer;
    }
}

TEST_F(ApplicaOpzioni, VolumesOutsideZeroToOneAreNotApplied)
{
    opzioni& o = opzioni_correnti;
    // A known start value: finding 0.25 again later proves that nothing was written.
    dispositivo_audio.volume_suoni_2d = 0.25f;
    dispositivo_audio.volume_suoni_3d = 0.25f;
    o.volume_menu = 1.5f;
    o.volume_posizionale = 0.75f;
    o.angolo_altoparlante_sx = 0.5f;
    o.angolo_altoparlante_dx = -0.4f;
    o.applica();
    // 1.5 is ignored as a whole, not clamped to 1, and it does not keep the valid 0.75 next to it
    // from being applied.
    EXPECT_FLOAT_EQ(dispositivo_audio.volume_suoni_2d, 0.25f);
    EXPECT_FLOAT_EQ(dispositivo_audio.volume_suoni_3d, 0.75f);
    EXPECT_FLOAT_EQ(dispositivo_audio.angoli_altoparlanti[0], 0.5f);
    EXPECT_FLOAT_EQ(dispositivo_audio.angoli_altoparlanti[1], -0.4f);

    o.volume_menu = -0.1f;
    o.volume_posizionale = 0.0f;
    o.applica();
    EXPECT_FLOAT_EQ(dispositivo_audio.volume_suoni_2d, 0.25f);
    // Zero belongs to the valid range, so silence is applied, while -0.1 leaves the old 0.25 in
    // place.
    EXPECT_FLOAT_EQ(dispositivo_audio.volume_suoni_3d, 0.0f);
}

TEST_F(ApplicaOpzioni, WithoutAJoystickAxisSteeringFallsBackToTheMouse)
{
    // The expected values hold only on a machine without a joystick, so the test stops here if one
    // is found.
    ASSERT_FALSE(dispositivo_input.joystick_presente());
    opzioni& o = opzioni_correnti;
    // Pairs of mode before and after: only 1, the joystick, turns into 0, the mouse; 2 and 0 must
    // come through unchanged.
    for (auto [prima, dopo] : {std::pair{1, 0}, {2, 2}, {0, 0}}) {
        o.modo_controllo = prima;
        o.applica();
        EXPECT_EQ(o.modo_controllo, dopo);
    }
}
