// The render world: frustum planes, the sphere test and LOD distances, billboard facing, the sun, the
// fitted shadow projection (pure), and on GL the pass sequence, lights and the shadow pass.
#include "Kr8_Materiale.h"
#include "Kr8_Mondo.h"
#include "banco_gl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A world whose projection top is a symmetric frustum, set without GL.
void imposta_proiezione(mondo3d& m, float l, float r, float b, float t, float n, float f)
{
    // Stack 0 holds the projection. Writing its top in place makes no OpenGL call, but the planes,
    // the view corners and the scale derive from it and stay stale until they are recalculated.
    costruisci_frustum(m.pila[0][m.profondita[0]], l, r, b, t, n, f);
    m.calcola_piani_frustum();
}

// The shadow fitting's input for the world's view planes and angles, an identity view, the light
// direction (x, y, z), a near limit of 8 and the shadowed distance.
ingresso_ombre ingresso_da(const mondo3d& m, float x, float y, float z, float lontano)
{
    ingresso_ombre in;
    costruisci_identita(in.vista);
    in.luce[0] = x;
    in.luce[1] = y;
    in.luce[2] = z;
    // The planes and corners are copied, so the fitting can change its input without touching the
    // world's own frustum.
    std::memcpy(in.piani, m.piani, sizeof in.piani);
    std::memcpy(in.angoli, m.angoli_vista, sizeof in.angoli);
    in.limite = 8;
    in.lontano = lontano;
    return in;
}

// Maps a world point through a projection and divides: true when it lands in the clip cube.
bool dentro_clip(const matrice4& p, float x, float y, float z)
{
    float c[4];
    // Matrices are stored by columns, as OpenGL has them: p[4 + r] is row r of the second column,
    // and the translation sits in elements 12 to 15.
    for (int r = 0; r < 4; ++r)
        c[r] = p[r] * x + p[4 + r] * y + p[8 + r] * z + p[12 + r];
    // A point with w at or below zero lies behind the eye of the projection. Dividing would flip
    // its signs and could drop it into the cube by mistake.
    if (c[3] <= 0.0f)
        return false;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(c[i] / c[3]) > 1.0001f)
            return false;
    return true;
}

}  // namespace

TEST(Frustum, PlanesCornersAndScaleOfASymmetricPerspective)
{
    mondo3d m;
    imposta_proiezione(m, -1, 1, -0.5f, 0.5f, 1, 100);
    const float s = 1.0f / std::sqrt(2.0f);
    // Normals have length one and point into the view, so a * x + b * y + c * z + d is the
    // distance inside a plane. Near gives -z - 1, zero at z = -1; far gives z + 100, zero at z =
    // -100.
    struct caso {
        int piano;
        float a, b, c, d;
    } casi[] = {
        {PIANO_DESTRO, -s, 0, -s, 0},
        {PIANO_SINISTRO, s, 0, -s, 0},
        {PIANO_BASSO, 0, 2 / std::sqrt(5.0f), -1 / std::sqrt(5.0f), 0},
        {PIANO_ALTO, 0, -2 / std::sqrt(5.0f), -1 / std::sqrt(5.0f), 0},
        {PIANO_LONTANO, 0, 0, 1, 100},
        {PIANO_VICINO, 0, 0, -1, -1},
    };
    for (const caso& c : casi) {
        const piano_frustum* p = m.ottieni_piano_frustum(c.piano);
        EXPECT_NEAR(p->a, c.a, 1e-5) << c.piano;
        EXPECT_NEAR(p->b, c.b, 1e-5) << c.piano;
        EXPECT_NEAR(p->c, c.c, 1e-5) << c.piano;
        EXPECT_NEAR(p->d, c.d, 1e-3) << c.piano;
    }
    EXPECT_NEAR(m.scala_proiezione, 1.0f, 1e-5);   // 2 tan(fovy / 2) = 2 * 0.5 / 1
    // The four near corners come first, then the far ones, with x changing fastest and y next. The
    // far corners are the near ones times 100 / 1, hence 50 from 0.5.
    const float attesi[8][3] = {{-1, -0.5f, -1}, {1, -0.5f, -1}, {-1, 0.5f, -1}, {1, 0.5f, -1},
                                {-100, -50, -100}, {100, -50, -100}, {-100, 50, -100}, {100, 50, -100}};
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(m.angoli_vista[i][k], attesi[i][k], 1e-2) << i << " " << k;
}

TEST(Visibilita, SphereTestAgainstHandValues)
{
    mondo3d m;
    imposta_proiezione(m, -1, 1, -1, 1, 1, 5000);   // scale 2
    // The result is 0 for not drawn, 1 for partly inside and 2 for wholly inside. At depth 10 the
    // right plane is at x = 10, so a centre at x = 10 straddles it, while x = 30 lies about 14
    // beyond it, far more than the radius of 1. The sphere rejected for its size has its distance
    // written first; those rejected by position leave it alone.
    struct caso {
        float x, y, z, r, minima;
        int atteso;
        float lod;   // -1: untouched
    } casi[] = {
        {0, 0, 10, 1, 0, 0, -1},              // behind the camera
        {0, 0, -1000, 0.1f, 0, 0, 1999.8f},   // in view but too small: 2 * 999.9 > 25.6
        {0, 0, -10, 1, 0, 2, 18},             // wholly inside: 2 * (10 - 1)
        {0, 0, -10, 1, 20, 2, 40},            // distance raised to the minimum
        {10, 0, -10, 1, 0, 1, -2},            // straddles the right plane
        {30, 0, -10, 1, 0, 0, -1},            // beyond the right plane
    };
    for (const caso& c : casi) {
        // Reset for each case, so an output that was not written can be recognised by its -1.
        float lod = -1.0f;
        EXPECT_EQ(m.calcola_visibilita(&lod, c.x, c.y, c.z, c.r, c.minima), c.atteso) << c.x << " " << c.z;
        // A -2 in the table asks only that some positive distance was stored.
        if (c.lod == -2.0f)
            EXPECT_GT(lod, 0.0f);
        else
            EXPECT_NEAR(lod, c.lod, 0.05f) << c.x << " " << c.z;
    }
}

TEST(Visibilita, LodFactorAndLodDistanceOfAPlacedPoint)
{
    mondo3d m;
    imposta_proiezione(m, -1, 1, -1, 1, 1, 5000);
    m.imposta_fattore_lod(0.5f);
    matrice4 t;
    costruisci_traslazione(t, 3, 4, -20);
    // Eye depth of (1, 2, 3) placed by t is 3 - 20 = -17: 17 * scale 2 * factor 0.5.
    EXPECT_NEAR(m.calcola_distanza_lod(1, 2, 3, t), 17.0f, 1e-4);
    float lod = 0;
    // The sphere's distance takes the same factor: depth 11 less radius 1 is 10, times scale 2
    // times 0.5 gives 10.
    EXPECT_EQ(m.calcola_visibilita(&lod, 0, 0, -11, 1, 0), 2);
    EXPECT_NEAR(lod, 10.0f, 1e-4);
}

TEST(Billboard, FacingFollowsTheHorizontalDirection)
{
    // The sine is -x and the cosine z, both divided by the horizontal length; y plays no part. For
    // (3, 7, 4) the length is 5, giving -0.6 and 0.8. A vertical direction has length zero and is
    // not divided, which would otherwise give NaN.
    struct caso {
        float x, y, z, seno, coseno;
    } casi[] = {
        {0, 0, 1, 0, 1}, {3, 7, 4, -0.6f, 0.8f}, {-2, 0, 0, 1, 0}, {0, 5, 0, 0, 0},   // too short: kept raw
    };
    for (const caso& c : casi) {
        mondo3d m;
        m.imposta_orientamento_billboard(c.x, c.y, c.z);
        EXPECT_NEAR(m.seno_billboard, c.seno, 1e-6) << c.x << " " << c.z;
        EXPECT_NEAR(m.coseno_billboard, c.coseno, 1e-6) << c.x << " " << c.z;
        // Negating both sine and cosine is a half turn about the vertical, so the billboard faces
        // the opposite way.
        m.inverti_orientamento_billboard();
        EXPECT_NEAR(m.seno_billboard, -c.seno, 1e-6);
        EXPECT_NEAR(m.coseno_billboard, -c.coseno, 1e-6);
    }
}

TEST(Sole, DirectionForHandComputedAngles)
{
    const float pi = 3.14159265f;
    // The direction starts as (0, 1, 0). The tilt of about 23 degrees gives cosine 0.9205 and sine
    // 0.3907; a latitude of 90 degrees makes 113, whose cosine is -0.3907 and sine 0.9205. In the
    // last case the tilt runs about y and leaves the vector alone, then a quarter turn about z
    // carries it to -x.
    struct caso {
        float latitudine, orientamento, ora, giorno;
        float x, y, z;
    } casi[] = {
        {0, 0, 0, 0, 0, 0.9205f, 0.3907f},            // the tilt alone, about x
        {pi / 2, 0, 0, 0, 0, -0.3907f, 0.9205f},      // latitude adds to the tilt
        {0, pi / 2, 0, 0, -0.3907f, 0.9205f, 0},      // orientation turns it about y
        {0, 0, pi / 2, pi / 2, -1, 0, 0},             // tilt about y, then the hour about z
    };
    for (const caso& c : casi) {
        // Filled with a value no unit vector can hold, so a component left unwritten fails the
        // check.
        float out[3] = {9, 9, 9};
        calcola_direzione_sole(out, c.latitudine, c.orientamento, c.ora, c.giorno);
        EXPECT_NEAR(out[0], c.x, 1e-4) << c.latitudine << " " << c.orientamento << " " << c.ora;
        EXPECT_NEAR(out[1], c.y, 1e-4);
        EXPECT_NEAR(out[2], c.z, 1e-4);
    }
}

TEST(Ombre, LightStraightAboveASymmetricViewGivesASymmetricLightFrustum)
{
    mondo3d m;
    imposta_proiezione(m, -1, 1, -0.75f, 0.75f, 1, 200);
    ingresso_ombre in = ingresso_da(m, 0, 1, 0, 50);
    risultato_ombre out;
    adatta_proiezione_ombre(in, out);

    // View and light are both mirrored in x, so left and right must match; the tolerance grows
    // with the width. Bottom and top need only enclose zero, because the view extends to one side
    // of the eye.
    EXPECT_NEAR(out.sinistra, -out.destra, 1e-3 * out.destra);
    EXPECT_GT(out.destra, 0.0f);
    EXPECT_LE(out.basso, 0.0f);
    EXPECT_GE(out.alto, 0.0f);
    EXPECT_NEAR(out.vicino, 8.0f, 1e-5);   // the limit: the light is across the view axis
    EXPECT_GT(out.lontano, out.vicino);
    EXPECT_NEAR(out.fuoco[0], 0.0f, 1e-4);
    // The far plane came in to the shadowed distance.
    EXPECT_NEAR(in.piani[PIANO_LONTANO].d, 50.0f, 1e-4);
    // Points the camera sees within the shadowed distance land in the shadow map, their mirror images
    // in x at mirrored map coordinates.
    const float punti[][3] = {{0, 0, -2}, {1, -1, -5}, {-3, 1, -10}, {20, -10, -40}, {0, 0, -49}};
    for (const auto& p : punti) {
        EXPECT_TRUE(dentro_clip(out.proiezione_luce, p[0], p[1], p[2])) << p[0] << " " << p[1] << " " << p[2];
        EXPECT_TRUE(dentro_clip(out.proiezione_luce, -p[0], p[1], p[2]));
    }
    // The camera sees this point, its own far plane being at 200, but it lies past the shadowed
    // distance of 50.
    EXPECT_FALSE(dentro_clip(out.proiezione_luce, 0, 0, -80));
}

TEST(Ombre, LightAlongTheViewAxisFallsBackToFixedVectors)
{
    mondo3d m;
    imposta_proiezione(m, -1, 1, -1, 1, 1, 100);
    // The light is parallel to the view axis, so a cross product of the two is the zero vector.
    // Normalising that would divide by zero and spread NaN through the matrix, hence the check
    // that every element is finite.
    ingresso_ombre in = ingresso_da(m, 0, 0, 1, 1000000);
    risultato_ombre out;
    adatta_proiezione_ombre(in, out);
    for (float v : out.proiezione_luce.m)
        EXPECT_TRUE(std::isfinite(v));
}

// GL: passes, lights and the shadow pass ------------------------------------------------------------

namespace {

// One draw as the entity saw it: the pass mask it received and whether depth writes were on at
// that moment.
struct voce {
    std::string nome;
    unsigned maschera;
    bool scrive_profondita;
};

// Records every draw it receives; with annida set its reflection pass draws the mirrored world.
class entita_registrante : public entita3d {
public:
    entita_registrante(const char* nome, int priorita, std::vector<voce>* registro, bool annida = false)
        : entita3d(nome), registro(registro), annida(annida)
    {
        // The parameter hides the member of the same name, so this-> is needed for the assignment
        // to reach the entity.
        this->priorita = priorita;
    }
    void disegna(mondo3d* mondo, maschera_passate maschera, int) override
    {
        GLboolean scrive = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &scrive);
        registro->push_back({nome, maschera, scrive == GL_TRUE});
        // Only the exact reflection mask starts a nested drawing. The passes inside it arrive with
        // further bits set, 3 and 5, so they do not match and the recursion ends after one level.
        if (annida && maschera == PASSATA_RIFLESSO)
            mondo->disegna_scena();
    }

    // Not owned: the vector must live as long as anything can still draw this entity.
    std::vector<voce>* registro;
    bool annida;
};

// After this the world holds the sole reference, so the caller's pointer is good only while the
// entity stays linked, unless another reference was taken.
void aggiungi(mondo3d& m, entita3d* e)
{
    m.aggiungi_entita(e);
    rilascia(e);
}

std::vector<std::string> nomi_con(const std::vector<voce>& r, unsigned maschera)
{
    std::vector<std::string> n;
    // Compares the whole mask rather than testing a bit: asking for 2 leaves out the draws with 3
    // or 10. The order of drawing is kept.
    for (const voce& v : r)
        if (v.maschera == maschera)
            n.push_back(v.nome);
    return n;
}

class MondoGL : public TestGL {};

}  // namespace

TEST_F(MondoGL, OpaqueFirstToLastTransparentLastToFirstWithoutDepthWrites)
{
    std::vector<voce> r;
    {
        mondo3d m;
        // Entities are added out of priority order, with two equal ones. Higher priority is drawn
        // first in the opaque pass and equals keep the order they were added; the transparent pass
        // is the exact reverse.
        aggiungi(m, new entita_registrante("due", 2, &r));
        aggiungi(m, new entita_registrante("zeroA", 0, &r));
        aggiungi(m, new entita_registrante("zeroB", 0, &r));
        aggiungi(m, new entita_registrante("meno", -1, &r));
        m.imposta_passate(PASSATA_TRASPARENTE);
        m.carica_identita();
        m.disegna();
    }
    EXPECT_EQ(nomi_con(r, 2), (std::vector<std::string>{"due", "zeroA", "zeroB", "meno"}));
    EXPECT_EQ(nomi_con(r, 4), (std::vector<std::string>{"meno", "zeroB", "zeroA", "due"}));
    for (const voce& v : r)
        EXPECT_EQ(v.scrive_profondita, v.maschera == 2) << v.nome << " " << v.maschera;
    GLboolean scrive = GL_FALSE;
    // Depth writes must be back on after the transparent pass, because OpenGL's clear of the depth
    // buffer also obeys this mask and would otherwise do nothing.
    glGetBooleanv(GL_DEPTH_WRITEMASK, &scrive);
    EXPECT_EQ(scrive, GL_TRUE);
}

TEST_F(MondoGL, NestedReflectionDrawsNoFurtherReflection)
{
    std::vector<voce> r;
    mondo3d m;
    aggiungi(m, new entita_registrante("specchio", 1, &r, true));
    aggiungi(m, new entita_registrante("cubo", 0, &r));
    m.imposta_passate(PASSATA_RIFLESSO | PASSATA_TRASPARENTE);
    m.carica_identita();
    m.disegna();
    std::vector<std::pair<std::string, unsigned>> visti;
    for (const voce& v : r)
        visti.push_back({v.nome, v.maschera});
    // Inside the reflection each pass keeps bit 1, so opaque is 1 + 2 = 3 and transparent 1 + 4 =
    // 5, and the mirror itself is among the things drawn. No bare 1 follows the nested call until
    // cubo's own turn. The ordinary passes, 2 and 4, come after all reflections.
    const std::vector<std::pair<std::string, unsigned>> attesi = {
        {"specchio", 1}, {"specchio", 3}, {"cubo", 3}, {"cubo", 5}, {"specchio", 5},   // the mirrored world
        {"cubo", 1},                                                                      // cubo's own reflection
        {"specchio", 2}, {"cubo", 2}, {"cubo", 4}, {"specchio", 4}};
    EXPECT_EQ(visti, attesi);
    EXPECT_EQ(m.entita_riflettente, nullptr);
}

TEST_F(MondoGL, PassMaskZeroStillDrawsOpaqueAndRemovedEntitiesAreGone)
{
    std::vector<voce> r;
    mondo3d m;
    auto* a = new entita_registrante("a", 0, &r);
    aggiungi(m, a);
    // The extra reference keeps the entity alive through its removal: the world has one and the
    // test one, and rimuovi_entita gives back only the world's.
    oggetto::trattieni(a);
    m.imposta_passate(0);
    m.carica_identita();
    m.disegna();
    m.rimuovi_entita(a);
    EXPECT_EQ(a->riferimenti, 1);
    // A second removal must not release again, which would destroy the entity while a still points
    // at it.
    m.rimuovi_entita(a);   // not linked: nothing
    m.disegna();
    rilascia(a);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].maschera, 2u);
    // The list closes on the world's own node: with nothing linked, the first entity is that node
    // and not null. A loop over the entities must compare with it to stop.
    EXPECT_EQ(m.prima_entita(), &m.entita);
}

TEST_F(MondoGL, EmptyWorldPushesLightPositionsAndLeavesTheCameraLoaded)
{
    mondo3d m;
    auto* sole = new luce3d("sole", GL_LIGHT0);
    sole->posizione[0] = 0;
    sole->posizione[1] = 1;
    sole->posizione[2] = 0;
    // With w = 0 OpenGL treats the light as a direction, so the camera's rotation turns it and the
    // translation by -5 has no effect.
    sole->posizione[3] = 0;
    m.aggiungi_luce(sole);
    m.imposta_modo_matrice(GL_PROJECTION);
    m.carica_identita();
    m.moltiplica_frustum(-1, 1, -1, 1, 1, 100);
    m.imposta_modo_matrice(GL_MODELVIEW);
    m.carica_identita();
    m.ruota(1.5707963f, 1, 0, 0);   // looking down: world up becomes eye +z
    m.trasla(0, -5, 0);
    matrice4 camera;
    // Taken before drawing, to compare with what OpenGL holds afterwards.
    m.copia_matrice(GL_MODELVIEW, camera.m);
    m.disegna();
    float gl[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, gl);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(gl[i], camera[i], 1e-6) << i;
    float posizione[4];
    // OpenGL transforms a light position by the modelview matrix current when it is set, and
    // returns it in eye space. World up (0, 1, 0) comes out as (0, 0, 1) only if the camera was
    // loaded at that moment.
    glGetLightfv(GL_LIGHT0, GL_POSITION, posizione);
    EXPECT_NEAR(posizione[0], 0, 1e-5);
    EXPECT_NEAR(posizione[1], 0, 1e-5);
    EXPECT_NEAR(posizione[2], 1, 1e-5);
    EXPECT_NEAR(posizione[3], 0, 1e-5);
    rilascia(sole);
}

TEST_F(MondoGL, LightIntensityIsScaledByExposureAndPushedOnlyWhenItChanges)
{
    // The exposure is one global value shared by all lights, so it is saved here and put back at
    // the end, or the tests that follow would see scaled colours.
    const float esposizione = esposizione_luci;
    esposizione_luci = 2.0f;
    auto* l = new luce3d("luce", GL_LIGHT1);
    for (int i = 0; i < 3; ++i) {
        l->diffusa[i] = 0.5f;
        l->ambiente[i] = 0.25f;
    }
    l->diffusa[3] = 1.0f;
    l->ambiente[3] = 0.5f;
    // Each colour is multiplied by intensity times exposure, 1 * 2: diffuse 0.5 becomes 1.0 and
    // ambient 0.25 becomes 0.5. The fourth component is sent as it is.
    l->imposta_intensita(1.0f);
    float d[4], a[4];
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, d);
    glGetLightfv(GL_LIGHT1, GL_AMBIENT, a);
    EXPECT_FLOAT_EQ(d[0], 1.0f);
    EXPECT_FLOAT_EQ(d[3], 1.0f);
    EXPECT_FLOAT_EQ(a[2], 0.5f);
    EXPECT_FLOAT_EQ(a[3], 0.5f);   // alpha unscaled
    EXPECT_FLOAT_EQ(l->intensita, 1.0f);
    EXPECT_FLOAT_EQ(l->intensita_applicata, 2.0f);
    // A colour edited by the owner waits for the next change of intensity or exposure.
    l->diffusa[0] = 0.1f;
    // The product is still 2, equal to intensita_applicata, so nothing is sent and OpenGL keeps
    // the old red of 1.0.
    l->imposta_intensita(1.0f);
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, d);
    EXPECT_FLOAT_EQ(d[0], 1.0f);
    esposizione_luci = 1.0f;
    // Now the product is 1 instead of 2, so the colours go out again, and with them the edited
    // red: 0.1 * 1.
    l->imposta_intensita(1.0f);
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, d);
    EXPECT_FLOAT_EQ(d[0], 0.1f);
    esposizione_luci = esposizione;
    rilascia(l);
}

TEST_F(MondoGL, ALightAddedTwiceIsHeldOnce)
{
    // A second add, to this world or another one, takes no reference that nothing would give back.
    mondo3d m, altro;
    auto* l = new luce3d("l", GL_LIGHT0);
    m.aggiungi_luce(l);
    EXPECT_EQ(l->riferimenti, 2);
    m.aggiungi_luce(l);
    altro.aggiungi_luce(l);
    EXPECT_EQ(l->riferimenti, 2);
    // The light stays with the first world, and a world without lights returns null here, unlike
    // prima_entita.
    EXPECT_EQ(altro.prima_luce(), nullptr);
    m.rimuovi_luce(l);
    EXPECT_EQ(l->riferimenti, 1);
    rilascia(l);
}

TEST_F(MondoGL, LightsAttachByPriorityAndDetachOnlyFromTheRoot)
{
    mondo3d m;
    auto* a = new luce3d("a", GL_LIGHT0);
    auto* b = new luce3d("b", GL_LIGHT1);
    auto* c = new luce3d("c", GL_LIGHT2);
    // Lights run from low priority to high, the reverse of the entities: b with 1 comes first,
    // then a and c with 5 in the order they were added.
    a->priorita = 5;
    b->priorita = 1;
    c->priorita = 5;
    m.aggiungi_luce(a);
    m.aggiungi_luce(b);
    m.aggiungi_luce(c);
    EXPECT_EQ(m.prima_luce(), b);
    EXPECT_EQ(mondo3d::luce_successiva(b), a);
    EXPECT_EQ(m.ultima_luce(), c);
    EXPECT_EQ(a->radice, m.radice_luci.radice);
    m.rimuovi_luce(a);
    EXPECT_EQ(a->genitore, nullptr);
    // A detached light becomes the root of its own tree, which is how a second removal can tell
    // that it belongs to no world and leave its count alone.
    EXPECT_EQ(a->radice, a);
    EXPECT_EQ(a->riferimenti, 1);
    m.rimuovi_luce(a);   // not attached: nothing
    EXPECT_EQ(a->riferimenti, 1);
    EXPECT_EQ(mondo3d::luce_successiva(b), c);
    // The main light is held by its own reference, apart from the tree: a is detached by now and
    // still goes from 1 to 2. Passing null gives that reference back.
    m.imposta_luce_principale(a);
    EXPECT_EQ(a->riferimenti, 2);
    m.imposta_luce_principale(nullptr);
    EXPECT_EQ(a->riferimenti, 1);
    for (luce3d* l : {a, b, c})
        rilascia(l);
}

TEST_F(MondoGL, ShadowPassDrawsEveryEntityWithMaskEightAndRestoresTheStacks)
{
    std::vector<voce> r;
    mondo3d m;
    aggiungi(m, new entita_registrante("a", 1, &r));
    aggiungi(m, new entita_registrante("b", 0, &r));
    auto* sole = new luce3d("sole", GL_LIGHT0);
    sole->posizione[1] = 1;
    sole->posizione[3] = 0;
    m.aggiungi_luce(sole);
    rilascia(sole);
    m.imposta_modo_matrice(GL_PROJECTION);
    m.carica_identita();
    m.moltiplica_frustum(-1, 1, -1, 1, 1, 100);
    float proiezione[16];
    // The shadow pass needs a projection of its own, so the camera's is kept here for comparison
    // once the pass is over.
    m.copia_matrice(GL_PROJECTION, proiezione);
    m.imposta_modo_matrice(GL_MODELVIEW);
    m.carica_identita();
    m.trasla(0, -2, 0);
    glEnable(GL_LIGHTING);

    // Light numbers count from 0, so 1 asks for a second light that does not exist; no entity may
    // be drawn for it.
    m.disegna_mappa_ombre(1);   // one light only: nothing at all
    EXPECT_TRUE(r.empty());
    m.disegna_mappa_ombre(0);
    EXPECT_EQ(nomi_con(r, 8), (std::vector<std::string>{"a", "b"}));
    GLint modo = 0;
    glGetIntegerv(GL_MATRIX_MODE, &modo);
    EXPECT_EQ(modo, GL_MODELVIEW);
    EXPECT_EQ(m.pila_corrente, 1);
    // The projection stack is back at its base level. An unmatched push would leave it one deeper
    // after every shadow pass.
    EXPECT_EQ(m.profondita[0], 0);
    float gl[16];
    m.imposta_modo_matrice(GL_PROJECTION);
    glGetFloatv(GL_PROJECTION_MATRIX, gl);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(gl[i], proiezione[i], 1e-6) << i;
    m.imposta_modo_matrice(GL_MODELVIEW);
    glGetFloatv(GL_MODELVIEW_MATRIX, gl);
    // Element 13 is the y translation, the camera's -2.
    EXPECT_NEAR(gl[13], -2.0f, 1e-6);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    GLboolean colore[4];
    // If colour writes stayed off after the pass, later drawing would leave the picture unchanged.
    glGetBooleanv(GL_COLOR_WRITEMASK, colore);
    EXPECT_EQ(colore[0], GL_TRUE);

    // The eye-to-shadow projection maps a visible eye point into the map's texture square.
    m.prepara_proiezione_ombre(0);
    // The point is inside the view: at depth 4 the frustum reaches 4 to each side. The camera
    // moved the world down by 2, so its world height is 1.
    const float p[4] = {0.5f, -1, -4, 1};
    float t[4];
    for (int i = 0; i < 4; ++i)
        t[i] = m.occhio_ombre[i] * p[0] + m.occhio_ombre[4 + i] * p[1] + m.occhio_ombre[8 + i] * p[2] +
               m.occhio_ombre[12 + i] * p[3];
    // After the division by t[3] the coordinates must lie in 0 to 1, as texture lookups need, and
    // not in the -1 to 1 of clip space; the margins allow for rounding.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(t[i] / t[3], -1e-4) << i;
        EXPECT_LE(t[i] / t[3], 1.0001f) << i;
    }
}

namespace {

// Records the passes it gets with the modelview matrix OpenGL holds and the world's entity fields.
class entita_sola : public entita3d {
public:
    entita_sola() : entita3d("sola") {}
    void disegna(mondo3d* mondo, maschera_passate maschera, int) override
    {
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        GLboolean scrive = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &scrive);
        passate.push_back(maschera);
        // Element 14 is the z translation, enough to tell which matrix was loaded, since the test
        // moves along z only.
        traslazioni_z.push_back(m[14]);
        singola.push_back(mondo->entita_singola == this);
        riflettente.push_back(mondo->entita_riflettente == this);
        profondita.push_back(scrive == GL_TRUE);
    }
    std::vector<unsigned> passate;
    std::vector<float> traslazioni_z;
    std::vector<bool> singola, riflettente, profondita;
};

}  // namespace

TEST_F(MondoGL, OneEntityIsDrawnUnderTheCameraInPlaceOfTheTop)
{
    mondo3d m;
    // This entity is never added to the world, so the full drawing below does not reach it and its
    // one reference stays with the test.
    auto* e = new entita_sola;
    m.imposta_passate(PASSATA_RIFLESSO | PASSATA_TRASPARENTE | PASSATA_OMBRE);
    m.carica_identita();
    m.trasla(0, 0, -5);   // the camera
    // Drawing the world, even an empty one, records the top of the modelview stack as the camera,
    // at -5. disegna_entita relies on that record, so this call has to come first.
    m.disegna();
    m.trasla(0, 0, -100);   // something else on the top: replaced, not multiplied
    m.disegna_entita(e);
    // The reflection comes alone as 1; opaque and transparent carry the shadow bit, 2 + 8 = 10 and
    // 4 + 8 = 12.
    EXPECT_EQ(e->passate, (std::vector<unsigned>{1, 10, 12}));
    for (float z : e->traslazioni_z)
        EXPECT_FLOAT_EQ(z, -5.0f);
    EXPECT_EQ(e->singola, (std::vector<bool>{true, true, true}));
    // The entity is marked as the reflecting one during its reflection pass only, while
    // entita_singola names it in all three and is cleared afterwards.
    EXPECT_EQ(e->riflettente, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(e->profondita, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(m.entita_singola, nullptr);
    float gl[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, gl);
    // The top holds -5 - 100 = -105 again, so the caller's matrix is preserved although the
    // drawing used the camera at -5.
    EXPECT_FLOAT_EQ(gl[14], -105.0f);   // the top is back
    rilascia(e);
}
