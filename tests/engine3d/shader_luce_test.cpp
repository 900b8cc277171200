// Generated programs drawn for real: one lit quad per term family of the surface model (diffuse and
// wrapped diffuse, specular, the Fresnel blend, fog, premultiplied alpha, a colour map with a detail map),
// the centre pixel against the value worked out by hand from the program's formulas.
#include "Kr8_Cache.h"
#include "Kr8_GL.h"
#include "Kr8_Shader.h"
#include "banco_gl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

struct vettore {
    float x, y, z;
};

struct caso_luce {
    const char* nome;
    uint32_t flag_materiale;
    vettore normale;          // the quad's vertex normal (unit length: light factor 1)
    vettore sole;             // direction to light 0, eye space
    float sole_diffuso, sole_speculare;
    float cielo_ambiente;     // light 1: this ambient, no diffuse, from behind the quad (0, 0, -1)
    float diffuso;            // material diffuse rgb (its alpha, the Fresnel factor, is 1)
    float opacita;            // material ambient alpha
    float speculare;          // material specular rgb (its alpha 0)
    float densita_nebbia;     // fog colour red
    int r, g, b;
};

// The quad lies at eye depth -0.5, so the observer is straight ahead of every pixel's centre
// (o = (0, 0, 1) in eye space) and the fog factor is exp(-0.5 x density). Shininess 2, emission alpha 1.
// Light 1 from behind gives val = -N.z in the sky step, so c.a = 1 - (0.5 - 0.5 N.z).
// Gamma: the result is square-rooted, then written as x 255.
const caso_luce casi_luce[] = {
    // d = 0.5 x max(l.p, 0) = 0.5 x 0.8 = 0.4: sqrt 0.632456 -> 161.3.
    {"diffuse, light in front", 0, {0, 0, 1}, {0, 0.6f, 0.8f}, 0.5f, 0, 0, 1, 1, 0, 0, 161, 161, 161},
    // max(-0.8, 0) = 0.
    {"diffuse, light behind", 0, {0, 0, 1}, {0, 0.6f, -0.8f}, 0.5f, 0, 0, 1, 1, 0, 0, 0, 0, 0},
    // Wrapped: min(l.p + 1, 1) = 0.2, d = 0.1: sqrt 0.316228 -> 80.6.
    {"wrapped diffuse, light behind", 0x400000, {0, 0, 1}, {0, 0.6f, -0.8f}, 0.5f, 0, 0, 1, 1, 0, 0, 81, 81, 81},
    // min(1.8, 1) = 1, d = 0.5: sqrt 0.707107 -> 180.3.
    {"wrapped diffuse, light in front", 0x400000, {0, 0, 1}, {0, 0.6f, 0.8f}, 0.5f, 0, 0, 1, 1, 0, 0, 180, 180,
     180},
    // Half vector along the normal: s = 0.25 x 1^2 x 2 = 0.5; d = s x 0.8 = 0.4 -> 161.3.
    {"specular", 0, {0, 0, 1}, {0, 0, 1}, 0, 1, 0, 1, 1, 0.8f, 0, 161, 161, 161},
    // Grazing view: N = (0, 0.8, 0.6), so o.p = 0.6 and c.a = 1 - (0.5 - 0.3) = 0.8; s = the sky's ambient 1,
    // d = 0 (diffuse colour 0): d = mix(0, 1, 0.8 x (1 - 0.6)^5) = 0.008192: sqrt 0.090510 -> 23.1.
    {"Fresnel blend", 0, {0, 0.8f, 0.6f}, {0, 0, 1}, 0, 0, 1, 0, 1, 0, 0, 23, 23, 23},
    // Fog of density 1 towards red: f = exp(-0.5) = 0.606531; red 1 - f + 0.632456 f = 0.777071 -> 198.2,
    // green and blue 0.383603 -> 97.8.
    {"fog", 0, {0, 0, 1}, {0, 0.6f, 0.8f}, 0.5f, 0, 0, 1, 1, 0, 1, 198, 98, 98},
    // Opacity 0.5 from the material: alone it only sets the alpha ...
    {"opacity without premultiplying", 0x10, {0, 0, 1}, {0, 0.6f, 0.8f}, 0.5f, 0, 0, 1, 0.5f, 0, 0, 161, 161, 161},
    // ... premultiplied, d x 0.5^2 = 0.1: sqrt 0.316228 -> 80.6.
    {"premultiplied alpha", 0x410, {0, 0, 1}, {0, 0.6f, 0.8f}, 0.5f, 0, 0, 1, 0.5f, 0, 0, 81, 81, 81},
};

void imposta(const caso_luce& k)
{
    const float zero[4] = {0, 0, 0, 1};
    const float sole[4] = {k.sole.x, k.sole.y, k.sole.z, 0};
    const float sole_d[4] = {k.sole_diffuso, k.sole_diffuso, k.sole_diffuso, 1};
    const float sole_s[4] = {k.sole_speculare, k.sole_speculare, k.sole_speculare, 1};
    const float cielo[4] = {0, 0, -1, 0};
    const float cielo_a[4] = {k.cielo_ambiente, k.cielo_ambiente, k.cielo_ambiente, 1};
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, sole);
    glLightfv(GL_LIGHT0, GL_AMBIENT, zero);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, sole_d);
    glLightfv(GL_LIGHT0, GL_SPECULAR, sole_s);
    glLightfv(GL_LIGHT1, GL_POSITION, cielo);
    glLightfv(GL_LIGHT1, GL_AMBIENT, cielo_a);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, zero);
    glLightfv(GL_LIGHT1, GL_SPECULAR, zero);
    const float diffuso[4] = {k.diffuso, k.diffuso, k.diffuso, 1};
    const float ambiente[4] = {0, 0, 0, k.opacita};
    const float speculare[4] = {k.speculare, k.speculare, k.speculare, 0};
    const float emissione[4] = {0, 0, 0, 1};
    glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuso);
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambiente);
    glMaterialfv(GL_FRONT, GL_SPECULAR, speculare);
    glMaterialfv(GL_FRONT, GL_EMISSION, emissione);
    glMaterialf(GL_FRONT, GL_SHININESS, 2.0f);
    const float nebbia[4] = {1, 0, 0, 1};
    glFogfv(GL_FOG_COLOR, nebbia);
    glFogf(GL_FOG_DENSITY, k.densita_nebbia);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

class ShaderLuce : public TestGL {
protected:
    void TearDown() override
    {
        glMaterialf(GL_FRONT, GL_SHININESS, 32.0f);
        glFogf(GL_FOG_DENSITY, 0.0f);
        EXPECT_EQ(cache_shader.numero, 0) << "a test left programs cached";
        TestGL::TearDown();
    }
};

}  // namespace

TEST_F(ShaderLuce, EachTermFamilyGivesTheValueOfItsFormula)
{
    for (const caso_luce& k : casi_luce) {
        SCOPED_TRACE(k.nome);
        banco_gl::ripristina_stato();
        imposta(k);
        shader3d* s = shader3d::ottieni_integrato("intgr_prova_luce", k.flag_materiale, 0, nullptr);
        ASSERT_NE(s, nullptr);
        s->attiva();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glNormal3f(k.normale.x, k.normale.y, k.normale.z);
        glBegin(GL_QUADS);
        glVertex3f(-1, -1, -0.5f);
        glVertex3f(1, -1, -0.5f);
        glVertex3f(1, 1, -0.5f);
        glVertex3f(-1, 1, -0.5f);
        glEnd();
        const banco_gl::colore c = banco_gl::leggi_pixel(banco_gl::larghezza / 2, banco_gl::altezza / 2);
        EXPECT_NEAR(c.r, k.r, 2);
        EXPECT_NEAR(c.g, k.g, 2);
        EXPECT_NEAR(c.b, k.b, 2);
        kr8gl::UseProgram(0);
        rilascia(s);
        EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    }
}

namespace {
// A 1 x 1 texture of one grey level on the texture unit.
GLuint texture_grigia(int unita, unsigned char livello)
{
    GLuint id = 0;
    kr8gl::ActiveTexture(GL_TEXTURE0 + unita);
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    const unsigned char pixel[4] = {livello, livello, livello, 255};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    kr8gl::ActiveTexture(GL_TEXTURE0);
    return id;
}
}  // namespace

TEST_F(ShaderLuce, ADetailMapIsCentredOnHalfAndDoubledBeforeSquaring)
{
    // Two colour units (RGB_COLORE): c = t0^2, then the detail (t1 + t1)^2 multiplies it; the lit colour
    // d = 0.4 of the first row, times c.
    struct caso {
        const char* nome;
        unsigned char dettaglio;
        int atteso;
    } casi[] = {
        // t0 = 0.8, t1 = 0.6: c = 0.64 x 1.44 = 0.9216, d = 0.36864: sqrt 0.607157 -> 154.8.
        {"detail 0.6 brightens", 153, 155},
        // t1 = 102 / 255 = 0.4: c = 0.64 x 0.64 = 0.4096, d = 0.16384: sqrt 0.404772 -> 103.2.
        {"detail 0.4 darkens", 102, 103},
    };
    const uint32_t unita[2] = {0x100, 0x100};
    for (const caso& k : casi) {
        SCOPED_TRACE(k.nome);
        banco_gl::ripristina_stato();
        imposta(casi_luce[0]);
        const GLuint t0 = texture_grigia(0, 204), t1 = texture_grigia(1, k.dettaglio);
        kr8gl::ActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, t1);
        kr8gl::ActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, t0);
        shader3d* s = shader3d::ottieni_integrato("intgr_prova_dettaglio", 0, 2, unita);
        ASSERT_NE(s, nullptr);
        s->attiva();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glNormal3f(0, 0, 1);
        glBegin(GL_QUADS);
        glTexCoord2f(0.5f, 0.5f);
        glVertex3f(-1, -1, -0.5f);
        glVertex3f(1, -1, -0.5f);
        glVertex3f(1, 1, -0.5f);
        glVertex3f(-1, 1, -0.5f);
        glEnd();
        const banco_gl::colore c = banco_gl::leggi_pixel(banco_gl::larghezza / 2, banco_gl::altezza / 2);
        EXPECT_NEAR(c.r, k.atteso, 2);
        EXPECT_NEAR(c.g, k.atteso, 2);
        kr8gl::UseProgram(0);
        rilascia(s);
        glDeleteTextures(1, &t0);
        glDeleteTextures(1, &t1);
        EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    }
}

TEST_F(ShaderLuce, TheShadowWeightDimsTheDiffuseAndTheSpecularInShadowOnly)
{
    // One shadow-map unit: a 1 x 1 depth texture at 0.25 compared with the R plane's depth, s = t = 0.5
    // (away from the fade at s > 0.9), q = 1. In shadow Ombra = the emission alpha 0.25, lit 1. Diffuse:
    // d = 0.5 x 0.8 x Ombra; specular (its row above): d = 0.4 x Ombra. 0.1 -> 80.6, 0.4 -> 161.3.
    struct caso {
        const char* nome;
        const caso_luce* luce;
        float profondita;  // R plane constant: above 0.25 is in shadow
        int atteso;
    } casi[] = {
        {"diffuse in shadow", &casi_luce[0], 0.75f, 81},
        {"diffuse lit", &casi_luce[0], 0.1f, 161},
        {"specular in shadow", &casi_luce[4], 0.75f, 81},
        {"specular lit", &casi_luce[4], 0.1f, 161},
    };
    const uint32_t unita[1] = {0x20};
    for (const caso& k : casi) {
        SCOPED_TRACE(k.nome);
        banco_gl::ripristina_stato();
        imposta(*k.luce);
        const float emissione[4] = {0, 0, 0, 0.25f};
        glMaterialfv(GL_FRONT, GL_EMISSION, emissione);
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        const float profondita = 0.25f;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &profondita);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
        const float piano_s[4] = {0, 0, 0, 0.5f}, piano_r[4] = {0, 0, 0, k.profondita}, piano_q[4] = {0, 0, 0, 1};
        glTexGenfv(GL_S, GL_OBJECT_PLANE, piano_s);
        glTexGenfv(GL_T, GL_OBJECT_PLANE, piano_s);
        glTexGenfv(GL_R, GL_OBJECT_PLANE, piano_r);
        glTexGenfv(GL_Q, GL_OBJECT_PLANE, piano_q);
        shader3d* s = shader3d::ottieni_integrato("intgr_prova_ombra", 0, 1, unita);
        ASSERT_NE(s, nullptr);
        s->attiva();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glNormal3f(k.luce->normale.x, k.luce->normale.y, k.luce->normale.z);
        glBegin(GL_QUADS);
        glVertex3f(-1, -1, -0.5f);
        glVertex3f(1, -1, -0.5f);
        glVertex3f(1, 1, -0.5f);
        glVertex3f(-1, 1, -0.5f);
        glEnd();
        const banco_gl::colore c = banco_gl::leggi_pixel(banco_gl::larghezza / 2, banco_gl::altezza / 2);
        EXPECT_NEAR(c.r, k.atteso, 2);
        EXPECT_NEAR(c.g, k.atteso, 2);
        kr8gl::UseProgram(0);
        rilascia(s);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        glDeleteTextures(1, &t);
        // GL's own initial planes back.
        const float iniziale_s[4] = {1, 0, 0, 0}, iniziale_t[4] = {0, 1, 0, 0}, nullo[4] = {0, 0, 0, 0};
        glTexGenfv(GL_S, GL_OBJECT_PLANE, iniziale_s);
        glTexGenfv(GL_T, GL_OBJECT_PLANE, iniziale_t);
        glTexGenfv(GL_R, GL_OBJECT_PLANE, nullo);
        glTexGenfv(GL_Q, GL_OBJECT_PLANE, nullo);
        EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    }
}
