/*
 * Places spheres, wheels, boxes and a prism on a test terrain or against each other and checks the
 * number, depth, normal and point of the contacts. Shapes come from crea_sagoma; su_cinematica
 * gives a shape its own frame, and a later move rewrites the position row of that frame and calls
 * aggiorna before the next query. The caller supplies the contact arrays and their capacity, and
 * the return value says how many entries were filled. A contact normal points away from the
 * obstacle towards the shape that owns the array. Shapes are handed back with rilascia at the end
 * of each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SagomaDYX.h"
#include "dynamics/terreno_prova.h"
#include "foundation/cartella_temporanea.h"

namespace {

// A shape on its own frame at (x, y, z), identity rotation.
template <class T>
T* su_cinematica(T* s, float x, float y, float z)
{
    cinematica_dy* c = new cinematica_dy();
    c->matrice_locale[3][0] = x;
    c->matrice_locale[3][1] = y;
    c->matrice_locale[3][2] = z;
    c->aggiorna();
    s->imposta_cinematica(c);
    // The shape holds its own reference after imposta_cinematica, so the creator's is dropped here
    // and the frame lives as long as the shape needs it.
    rilascia(c);
    return s;
}

sagoma_ruota_sfera* ruota(float r, float semilarghezza, float x, float y, float z)
{
    // The factory takes only the radius; the half-width is a separate field and must be set before
    // the first contact query.
    auto* s = static_cast<sagoma_ruota_sfera*>(crea_sagoma(SAGOMA_RUOTA, 0, 0, r));
    s->semilarghezza = semilarghezza;
    return su_cinematica(s, x, y, z);
}

sagoma_convessa* scatola(float x, float y, float z, float mezzo = 0.5f)
{
    // A box needs its 8 vertices and 6 faces reserved in the factory call; imposta then fills
    // them. The default half side of 0.5 gives a 1 m cube centred on its frame.
    auto* s = static_cast<sagoma_convessa*>(crea_sagoma(SAGOMA_CUBO, 8, 6, 0));
    s->imposta(-mezzo, mezzo, -mezzo, mezzo, -mezzo, mezzo);
    return su_cinematica(s, x, y, z);
}

}  // namespace

TEST(Sagoma, FabbricaEScatolaImpostata)
{
    cartella_temporanea c;
    sagoma_dy* s = crea_sagoma(SAGOMA_CUBO, 8, 6, 0);
    // The arguments are min and max pairs for x, y and z. The uneven y range puts the centroid at
    // (0, 1, 0), away from the frame origin, so the two cannot be confused below.
    s->imposta(-1, 1, 0, 2, -3, 3);
    auto* b = static_cast<sagoma_convessa*>(s);
    EXPECT_EQ(b->num_vertici, 8);
    EXPECT_EQ(b->num_facce, 6);
    EXPECT_EQ(b->vertici[0][0], -1.0f);
    EXPECT_EQ(b->vertici[0][1], 0.0f);
    EXPECT_EQ(b->vertici[0][2], 3.0f);
    // The radius reaches from the frame origin to the farthest vertex: 1 + 4 + 9 = 14. Measured
    // from the centroid it would be the root of 11.
    EXPECT_FLOAT_EQ(b->raggio, std::sqrt(14.0f));
    // Every face normal points outwards, away from the centroid.
    for (int f = 0; f < 6; f++) {
        // One vertex per face is enough, because every point of a plane gives the same projection
        // on its normal.
        const float* v = b->vertici[b->faccia[f][0]];
        float d[3] = {v[0] - b->baricentro[0], v[1] - b->baricentro[1], v[2] - b->baricentro[2]};
        EXPECT_GT(prodotto_scalare(d, b->normali[f]), 0.0f) << f;
    }
    rilascia(s);
    // An unknown kind is both logged and thrown as a plain string, so a handler must catch const
    // char*.
    EXPECT_THROW(crea_sagoma(4, 0, 0, 1), const char*);
    EXPECT_NE(cartella_temporanea::ultima_riga_log().find("Exception! Sagoma sconosciuta"), std::string::npos);
}

TEST(Sagoma, TroppiVerticiEFacceFuoriRangeSonoIgnorati)
{
    cartella_temporanea c;
    auto* s = static_cast<sagoma_convessa*>(crea_sagoma(SAGOMA_CONVESSA, 0, 0, 0));
    // The limit is 16 vertices: the seventeenth is logged and dropped, and the shape stays usable.
    for (int i = 0; i < 17; i++)
        s->aggiungi_vertice((float)i, 0, 0);
    EXPECT_EQ(s->num_vertici, 16);
    EXPECT_NE(cartella_temporanea::ultima_riga_log().find("troppi vertici in sagoma_convessa"), std::string::npos);
    // With 16 vertices the valid indices end at 15, so 16 is the first one out of range. A refused
    // face must not be counted, which num_facce confirms after both attempts.
    s->aggiungi_faccia(0, 1, 16, -1);
    EXPECT_NE(cartella_temporanea::ultima_riga_log().find("vertice fuori range in sagoma_convessa"), std::string::npos);
    s->aggiungi_faccia(-2, 1, 2, -1);
    EXPECT_EQ(s->num_facce, 0);
    // Identical faces are accepted and counted, so repeating one is enough to reach the limit of
    // 20; the last call is dropped.
    for (int i = 0; i < 21; i++)
        s->aggiungi_faccia(0, 1, 2, 3);
    EXPECT_EQ(s->num_facce, 20);
    EXPECT_NE(cartella_temporanea::ultima_riga_log().find("troppi poligoni in sagoma_convessa"), std::string::npos);
    rilascia(s);
}

TEST(Sagoma, RuotaSuSuoloPiano)
{
    terreno_prova t;
    t.aggiungi_quad(-50, -50, 50, 50, 0.0f);
    t.aggiungi_muro(-50, 40, 50, 40);
    t.costruisci();
    // The centre is at 0.29 with radius 0.3, so the wheel sinks 0.01 m into the ground. The
    // contact point is relative to the wheel's centre, hence y = -0.29 and not 0.
    auto* r = ruota(0.3f, 0.1f, 1, 0.29f, 2);
    contatto_dy c[MAX_CONTATTI_DY];
    // The wall at z = 40 is far from the wheel at z = 2, so looking at walls or skipping them must
    // give the same single contact.
    for (int senza_muri : {0, 1}) {
        ASSERT_EQ(r->contatto_terreno(&t, c, MAX_CONTATTI_DY, senza_muri), 1);
        EXPECT_NEAR(c[0].profondita, 0.01f, 1e-5);
        EXPECT_NEAR(c[0].normale[1], 1.0f, 1e-6);
        EXPECT_NEAR(c[0].punto[1], -0.29f, 1e-5);
        EXPECT_EQ(c[0].superficie.temperatura, 25.0f);
    }
    // At 0.5 the lowest point of the wheel is 0.2 m above the ground.
    r->cinematica->matrice_locale[3][1] = 0.5f;
    r->cinematica->aggiorna();
    EXPECT_EQ(r->contatto_terreno(&t, c, MAX_CONTATTI_DY, 0), 0);
    rilascia(r);
}

TEST(Sagoma, SferaSuPendenzaSeguelaNormale)
{
    terreno_prova t;
    t.aggiungi_quad(-50, -50, 50, 50, 0.0f, 0.2f, 0.0f);
    t.costruisci();
    // Spheres and wheels share one class, which is why the cast is valid for SAGOMA_SFERA too. A
    // ground rising 0.2 per metre along x has the normal (-0.2, 1, 0) / 1.0198, about (-0.196,
    // 0.981, 0).
    auto* s = su_cinematica(static_cast<sagoma_ruota_sfera*>(crea_sagoma(SAGOMA_SFERA, 0, 0, 0.5f)), 3, 1.0f, 0);
    contatto_dy c[2];
    ASSERT_EQ(s->contatto_terreno(&t, c, 2, 1), 1);
    const float l = std::sqrt(1 + 0.2f * 0.2f);
    EXPECT_NEAR(c[0].normale[0], -0.2f / l, 0.01f);
    EXPECT_NEAR(c[0].normale[1], 1 / l, 0.01f);
    EXPECT_GT(c[0].profondita, 0.0f);
    rilascia(s);
}

TEST(Sagoma, MuroDiFacciaVinceSullEstremo)
{
    terreno_prova t;
    // The ground lies 5 m down, out of reach, so any contact in this test comes from the wall.
    t.aggiungi_quad(-50, -50, 50, 50, -5.0f);
    t.aggiungi_muro(0, 0, 0, 10);  // normal +x
    t.costruisci();
    contatto_dy c[MAX_CONTATTI_DY];
    // Facing the middle of the wall, 0.2 m away.
    auto* r = ruota(0.3f, 0.3f, 0.2f, 0, 5);
    // The radius 0.3 less the distance 0.2 gives the depth 0.1. Exactly one contact is wanted: the
    // wall's ends must not add their own.
    ASSERT_EQ(r->contatto_terreno(&t, c, MAX_CONTATTI_DY, 0), 1);
    EXPECT_EQ(c[0].superficie.flag, 0x1100u);
    EXPECT_FLOAT_EQ(c[0].superficie.attrito, 0.1f);
    EXPECT_NEAR(c[0].normale[0], 1.0f, 1e-6);
    EXPECT_NEAR(c[0].profondita, 0.1f, 1e-5);
    EXPECT_EQ(r->contatto_terreno(&t, c, MAX_CONTATTI_DY, 1), 0) << "wheels-only never looks at walls";
    // Beyond end 0, near the corner: the corner normal.
    r->cinematica->matrice_locale[3][0] = 0.1f;
    // The centre is now 0.15 m before the wall's end at the origin and 0.1 m to its side. The
    // distance is 0.180, still inside the radius, and the normal runs from the end to the centre:
    // (0.555, 0, -0.832).
    r->cinematica->matrice_locale[3][2] = -0.15f;
    r->cinematica->aggiorna();
    ASSERT_EQ(r->contatto_terreno(&t, c, MAX_CONTATTI_DY, 0), 1);
    const float l = std::sqrt(0.1f * 0.1f + 0.15f * 0.15f);
    EXPECT_NEAR(c[0].normale[0], 0.1f / l, 1e-5);
    EXPECT_NEAR(c[0].normale[2], -0.15f / l, 1e-5);
    rilascia(r);
}

TEST(Sagoma, ScatolaAppoggiataRiportaGliAngoli)
{
    terreno_prova t;
    t.aggiungi_quad(-50, -50, 50, 50, 0.0f);
    t.costruisci();
    // The half side 0.5 at height 0.49 puts the four lower corners 0.01 m under the ground.
    auto* b = scatola(2, 0.49f, 3);
    contatto_dy c[MAX_CONTATTI_DY];
    ASSERT_EQ(b->contatto_terreno(&t, c, MAX_CONTATTI_DY, 0), 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(c[i].profondita, 0.01f, 1e-5);
        EXPECT_EQ(c[i].punto[1], -0.5f);
        // The box reaches only 0.5 along x and z, so the sum can be 1 only at a corner.
        EXPECT_NEAR(std::fabs(c[i].punto[0]) + std::fabs(c[i].punto[2]), 1.0f, 1e-6);
        EXPECT_NEAR(c[i].normale[1], 1.0f, 1e-6);
    }
    // Four contacts exist but only two fit: the result is cut to the capacity.
    EXPECT_EQ(b->contatto_terreno(&t, c, 2, 0), 2) << "never past the capacity";
    rilascia(b);
}

TEST(Sagoma, ScatolaControMuro)
{
    terreno_prova t;
    t.aggiungi_quad(-50, -50, 50, 50, -5.0f);
    t.aggiungi_muro(0, -20, 0, 20);  // normal +x, a long wall
    t.costruisci();
    auto* b = scatola(0.45f, 0, 0);  // 5 cm into the wall
    contatto_dy c[MAX_CONTATTI_DY];
    // The box spans x from -0.05 to 0.95, so it is 0.05 m through the wall. The number of contacts
    // is left open; what each one says is not.
    int n = b->contatto_terreno(&t, c, MAX_CONTATTI_DY, 0);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(c[i].superficie.flag, 0x1000u);
        EXPECT_NEAR(c[i].profondita, 0.05f, 1e-4);
        EXPECT_NEAR(c[i].normale[0], 1.0f, 1e-5) << "pushes the box out of the wall";
        // The wall is 40 m long and the box 1 m wide, so the contacts have to be clipped to the
        // box and not placed at the wall's ends.
        EXPECT_LE(std::fabs(c[i].punto[2]), 0.5f + 1e-5f) << "contacts stay on the box";
    }
    rilascia(b);
}

TEST(Sagoma, SfereEScatoleTraLoro)
{
    contatto_dy a[MAX_CONTATTI_DY], b[MAX_CONTATTI_DY];
    sagoma_dy* s1 = su_cinematica(crea_sagoma(SAGOMA_SFERA, 0, 0, 0.5f), 0, 0, 0);
    sagoma_dy* s2 = su_cinematica(crea_sagoma(SAGOMA_SFERA, 0, 0, 0.5f), 0.9f, 0, 0);
    EXPECT_TRUE(s1->sovrapposizione_sfere(s2));
    // The radii add up to 1.0 and the centres are 0.9 apart, which leaves a depth of 0.1. The
    // first array belongs to the calling shape, the second to its argument.
    ASSERT_EQ(s1->collisione(s2, a, b, MAX_CONTATTI_DY), 1);
    EXPECT_NEAR(a[0].normale[0], -1.0f, 1e-6);
    EXPECT_NEAR(b[0].normale[0], 1.0f, 1e-6);
    EXPECT_NEAR(a[0].profondita, 0.1f, 1e-5);
    s2->cinematica->matrice_locale[3][0] = 0.005f;
    s2->cinematica->aggiorna();
    // Zero does not mean apart here: the spheres overlap by 0.995 m, but centres this close yield
    // no contact.
    EXPECT_EQ(s1->collisione(s2, a, b, MAX_CONTATTI_DY), 0) << "centres closer than 0.01 m";

    // A sphere resting 0.1 m into the top of a box, in either order.
    sagoma_dy* box = scatola(0, -0.9f, 0);
    s2->cinematica->matrice_locale[3][0] = 0;
    s2->cinematica->aggiorna();
    // The top of the box is at -0.9 + 0.5 = -0.4 and the sphere reaches down to -0.5.
    ASSERT_EQ(s2->collisione(box, a, b, MAX_CONTATTI_DY), 1);
    EXPECT_NEAR(a[0].profondita, 0.1f, 1e-5);
    EXPECT_NEAR(a[0].normale[1], 1.0f, 1e-5);
    EXPECT_NEAR(b[0].normale[1], -1.0f, 1e-5);
    // The box is now the caller, so the arrays are swapped too and a still holds the sphere's
    // contact.
    ASSERT_EQ(box->collisione(s2, b, a, MAX_CONTATTI_DY), 1);
    EXPECT_NEAR(a[0].normale[1], 1.0f, 1e-5);

    // Two boxes overlapping by 0.1 m: opposite normals on the two sides.
    sagoma_dy* box2 = scatola(0.9f, -0.9f, 0);
    // The boxes overlap by 0.1 along x but by their full 1 m along y and z, so the shallowest
    // axis, x, must give the normal.
    int n = box->collisione(box2, a, b, MAX_CONTATTI_DY);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; i++) {
        EXPECT_NEAR(a[i].profondita, 0.1f, 1e-5);
        EXPECT_NEAR(a[i].normale[0], -1.0f, 1e-5);
        EXPECT_NEAR(b[i].normale[0], 1.0f, 1e-5);
    }
    rilascia(box2);
    rilascia(box);
    rilascia(s1);
    rilascia(s2);
}

TEST(Sagoma, SferaControSpigoloEVerticeDiUnaScatola)
{
    contatto_dy a[MAX_CONTATTI_DY], b[MAX_CONTATTI_DY];
    sagoma_dy* box = scatola(0, 0, 0);
    struct caso {
        float x, y, z;
        float profondita;
    };
    const float r = 0.3f;
    // The depth is the radius less the distance to the nearest point of the box. Over the edge
    // that point is 0.1 away in x and in y, so the depth is 0.3 - 0.141 = 0.159; over the corner
    // it is 0.3 - 0.173 = 0.127.
    const caso casi[] = {
        {0.6f, 0.6f, 0.0f, r - std::sqrt(0.02f)},   // over the edge x = y = 0.5
        {0.6f, 0.6f, 0.6f, r - std::sqrt(0.03f)},   // over the corner
        {0.7f, 0.0f, 0.0f, r - 0.2f},               // over the face
    };
    for (const caso& k : casi) {
        sagoma_dy* s = su_cinematica(crea_sagoma(SAGOMA_SFERA, 0, 0, r), k.x, k.y, k.z);
        ASSERT_EQ(s->collisione(box, a, b, MAX_CONTATTI_DY), 1) << k.x << k.y << k.z;
        EXPECT_NEAR(a[0].profondita, k.profondita, 1e-5);
        // The sphere is pushed away from the box along the line from the contact to its centre.
        const float l = std::sqrt(k.x * k.x + k.y * k.y + k.z * k.z);
        // Only the face case has an exact normal to compare. Over the edge and the corner a unit
        // normal within 60 degrees of the direction to the sphere's centre is accepted.
        if (k.y == 0)
            EXPECT_NEAR(a[0].normale[0], 1.0f, 1e-5);
        else
            EXPECT_GT(a[0].normale[0] * k.x + a[0].normale[1] * k.y + a[0].normale[2] * k.z, 0.5f * l);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(b[0].normale[i], -a[0].normale[i], 1e-5);
        rilascia(s);
    }
    // The sphere's centre is 0.5 from the face, beyond its radius of 0.3.
    sagoma_dy* lontana = su_cinematica(crea_sagoma(SAGOMA_SFERA, 0, 0, r), 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(lontana->collisione(box, a, b, MAX_CONTATTI_DY), 0);
    rilascia(lontana);
    rilascia(box);
}

namespace {

// An eight-sided prism of 16 vertices (two rings of 8) and 10 faces, on its own frame at (x, y, z).
sagoma_convessa* prisma(float x, float y, float z)
{
    auto* s = static_cast<sagoma_convessa*>(crea_sagoma(SAGOMA_CONVESSA, 16, 10, 0));
    for (int anello = 0; anello < 2; anello++)
        for (int k = 0; k < 8; k++) {
            // The step is an eighth of a turn in radians. Vertices 0 to 7 form the lower ring and
            // 8 to 15 the upper one, so k and 8 + k lie above each other.
            const float a = k * 0.785398f;
            s->aggiungi_vertice(0.5f * std::cos(a), anello ? 0.5f : -0.5f, 0.5f * std::sin(a));
        }
    // The remainder closes the ring: for k = 7 the side uses vertices 7, 0, 8 and 15.
    for (int k = 0; k < 8; k++)
        s->aggiungi_faccia(k, (k + 1) % 8, 8 + (k + 1) % 8, 8 + k);
    // A face takes four indices, so each end is described by every other corner of its octagon.
    // The two ends run in opposite directions so that both normals point outwards.
    s->aggiungi_faccia(6, 4, 2, 0);
    s->aggiungi_faccia(8, 10, 12, 14);
    return su_cinematica(s, x, y, z);
}

}  // namespace

TEST(Sagoma, PiuContattiDellaCapienzaNonLaSuperano)
{
    // Sunk deep into the ground in the corner of two walls: more contacts than any buffer holds.
    // Buffers of exactly the capacity, so that a write past it is caught.
    cartella_temporanea c;
    terreno_prova t;
    t.aggiungi_quad(-50, -50, 50, 50, 0.0f);
    t.aggiungi_muro(0, -20, 0, 20);
    t.aggiungi_muro(20, 0, -20, 0);
    t.costruisci();
    // The prism reaches 0.4 m below the ground and through both walls, at x = 0 and z = 0.
    sagoma_convessa* p = prisma(0.3f, 0.1f, 0.3f);
    sagoma_convessa* q = prisma(0.35f, 0.15f, 0.3f);
    ASSERT_EQ(p->num_vertici, 16);
    ASSERT_EQ(p->num_facce, 10);
    for (int f = 0; f < 10; f++) {
        const float* v = p->vertici[p->faccia[f][0]];
        const float d[3] = {v[0] - p->baricentro[0], v[1] - p->baricentro[1], v[2] - p->baricentro[2]};
        ASSERT_GT(prodotto_scalare(d, p->normali[f]), 0.0f) << "face " << f << " faces outwards";
    }
    // The capacities are the full vertex count, a part of it and a single entry.
    for (int capienza : {16, 9, 1}) {
        std::vector<contatto_dy> a(capienza), b(capienza);
        for (int senza_muri : {0, 1}) {
            const int n = p->contatto_terreno(&t, a.data(), capienza, senza_muri);
            EXPECT_GT(n, 0) << capienza;
            EXPECT_LE(n, capienza) << capienza;
        }
        // The two prisms are only about 0.07 m apart, so they overlap almost completely.
        const int n = p->collisione(q, a.data(), b.data(), capienza);
        EXPECT_GT(n, 0) << capienza;
        EXPECT_LE(n, capienza) << capienza;
    }
    rilascia(q);
    rilascia(p);
}
