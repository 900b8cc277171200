/*
 * Finds the contact points of spheres, wheels and convex solids with the ground, with walls and
 * with each other. A shape takes its place from the world matrix of its cinematica and reports
 * points and normals in its own axes, so a colliding pair needs two contacts, one for each side.
 * The caller passes the arrays and their capacity, and the returned count tells how many entries
 * hold a contact. Convex shapes keep world copies of their vertices and face planes, refreshed
 * during each test, vertices first because the planes are computed from them. For a pair,
 * collisione picks the routine from tipo.
 */
#include "SagomaDYX.h"

#include <cmath>
#include <cstring>

#include "ComponenteDYX.h"
#include "TerrenoDYX.h"

namespace {

constexpr uint32_t ETICHETTA_SADY = ('S' << 24) | ('A' << 16) | ('D' << 8) | 'Y';
constexpr uint32_t FLAG_CONTATTO_MURO = 0x1100;    // wall contact of a sphere or wheel
constexpr uint32_t FLAG_CONTATTO_MURO_CONVESSA = 0x1000;
// Size of the region arrays that the wall tests keep on the stack; the terrain query stops filling
// at this count.
constexpr int MAX_REGIONI_MURI = 10;

// std::fmin and std::fmax inlined, with the same result for every pair (a NaN gives the other value).
inline float minimo_f(float a, float b) { return (a < b || b != b) ? a : b; }
inline float massimo_f(float a, float b) { return (a > b || b != b) ? a : b; }

// World point into the frame's own coordinates.
void punto_in_proprio(const cinematica_dy* c, const float w[3], float out[3])
{
    // Row 3 of the matrix is the position. It is subtracted first, while both points are in world
    // axes, so that a rotation alone then gives own coordinates.
    float d[3] = {w[0] - c->matrice_mondo[3][0], w[1] - c->matrice_mondo[3][1], w[2] - c->matrice_mondo[3][2]};
    ruota_in_proprio(d, c->matrice_mondo, out);
}

void punto_in_mondo(const cinematica_dy* c, const float p[3], float out[3])
{
    trasforma_punto(p, c->matrice_mondo, out);
}

// Reach of a crowned wheel or sphere towards a normal whose own-axes x component is nx.
float portata(float raggio, float semilarghezza, float bombatura, float nx)
{
    // Straight across the axle (nx 0) the reach is the radius; towards the side it is cut where
    // the flank is met. With radius 0.3, half-width 0.1 and no crown, nx 0.2 gives 0.3 because
    // 0.06 is within the half-width, while nx 0.5 gives 0.1 / 0.5 = 0.2. At t = 0 a non-negative
    // half-width fails the comparison, so the division is not reached.
    float t = std::fabs(nx);
    float r = raggio * (1.0f + bombatura * t * t);
    return semilarghezza < t * r ? semilarghezza / t : r;
}

void copia_superficie(contatto_dy& c, const superficie_dy* s, const superficie_dy& riserva)
{
    // Copied by value, so changing a contact's flag or friction later leaves the terrain's surface
    // as it was.
    c.superficie = s ? *s : riserva;
}

// A convex shape's wall contact: a plain wall surface at 20 degrees and the depth; returns c.
contatto_dy& contatto_muro(contatto_dy& c, float profondita)
{
    // Clearing the whole surface drops whatever the caller's array held before; friction stays at
    // zero in these contacts.
    memset(&c.superficie, 0, sizeof c.superficie);
    c.superficie.flag = FLAG_CONTATTO_MURO_CONVESSA;
    c.superficie.temperatura = 20.0f;
    c.profondita = profondita;
    return c;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Base and factory.

sagoma_dy::sagoma_dy(int32_t t) : cinematica(nullptr), raggio(0.0f), tipo(t)
{
    etichetta = ETICHETTA_SADY;
    // This surface stands in when the terrain supplies none, and it is what the other shape
    // receives in a collision.
    memset(&superficie, 0, sizeof superficie);
    superficie.flag = 0x2100;
    superficie.temperatura = 20.0f;
    superficie.attrito = 0.5f;
}

// Gives back the reference taken by imposta_cinematica.
sagoma_dy::~sagoma_dy() { rilascia(cinematica); }

// A shape type that does not override these can still be called through the base. The 0 of the two
// adding methods is also what sagoma_convessa returns on failure.
void sagoma_dy::imposta(float, float, float, float, float, float) {}
int sagoma_dy::aggiungi_vertice(float, float, float) { return 0; }
int sagoma_dy::aggiungi_faccia(int, int, int, int) { return 0; }
int sagoma_dy::contatto_sagoma() { return 0; }

void sagoma_dy::imposta_cinematica(cinematica_dy* nuova)
{
    // Retain comes before release: if nuova is the object already held, releasing first could
    // destroy it. Passing null detaches the shape, after which the contact tests return 0.
    if (nuova)
        oggetto::trattieni(nuova);
    rilascia(cinematica);
    cinematica = nuova;
}

bool sagoma_dy::sovrapposizione_sfere(const sagoma_dy* altra) const
{
    if (!cinematica || !altra || !altra->cinematica)
        return false;
    const float* a = cinematica->matrice_mondo[3];
    const float* b = altra->cinematica->matrice_mondo[3];
    float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    // Squares are compared to spare a square root, and the test is strict: radii 1 and 2 overlap
    // at distance 2.9 (9 > 8.41) but not at 3. For a convex shape raggio reaches the farthest
    // vertex, so true means only that contact is possible.
    float r = raggio + altra->raggio;
    return r * r > prodotto_scalare(d, d);
}

sagoma_dy* crea_sagoma(int tipo, int, int, float raggio)
{
    // The convex kinds are not given the radius, since aggiungi_vertice enlarges raggio vertex by
    // vertex. The two unnamed integers are ignored.
    switch (tipo) {
    case SAGOMA_VUOTA:
        return new sagoma_vuota(raggio);
    case SAGOMA_RUOTA:
    case SAGOMA_SFERA:
        return new sagoma_ruota_sfera(tipo, raggio);
    case SAGOMA_CUBO:
        return new sagoma_cubo();
    case SAGOMA_CONVESSA:
        return new sagoma_convessa();
    default:
        ERRORE_DY("Sagoma sconosciuta");
    }
}

// ---------------------------------------------------------------------------------------------
// Sphere and wheel.

sagoma_ruota_sfera::sagoma_ruota_sfera(int32_t t, float r)
    : sagoma_dy(t), semilarghezza(r), bombatura(0.0f), suggerimento(nullptr)
{
    // Assigned in the body because raggio belongs to the base class. With the half-width equal to
    // the radius and no crown, portata gives the full radius for a unit normal, so the shape is
    // round until imposta changes it.
    raggio = r;
}

void sagoma_ruota_sfera::imposta(float, float a1, float, float b1, float, float c1)
{
    // One value is taken from each pair: half-width along own x, radius, crown. The cached slope
    // step needs no reset, because passo_pendenza compares the sizes at each call.
    semilarghezza = a1;
    raggio = b1;
    bombatura = c1;
}

float sagoma_ruota_sfera::passo_pendenza(float R, float W)
{
    // The step is recomputed only when a size changes; written as a negated equality, the test
    // also recomputes for a NaN size.
    if (!(R == raggio_passo_ && W == semilarghezza_passo_)) {
        // sqrt(0.02 * R) is the half-chord over which a circle of radius R rises by about 0.01. R
        // 0.5 gives 0.1, and a half-width of 0.08 lowers that to 0.08. The 0.001 substitute keeps
        // the slope division in contatto_terreno away from zero.
        float d = std::fmin(W, std::sqrt(0.02f * R));
        passo_ = d > 0.0f ? d : 0.001f;
        raggio_passo_ = R;
        semilarghezza_passo_ = W;
    }
    return passo_;
}

int sagoma_ruota_sfera::contatto_terreno(terreno_dy* terreno, contatto_dy* contatti, int capacita, int senza_muri)
{
    // Slot 0 is filled before it is known whether anything touches, so even a miss needs room for
    // one contact.
    if (!terreno || !cinematica || capacita < 1)
        return 0;
    const float* P = cinematica->matrice_mondo[3];
    const float R = raggio, W = semilarghezza;
    contatto_dy& c0 = contatti[0];
    // The lookup leaves its triangle in suggerimento, and the four height samples below try that
    // one first.
    copia_superficie(c0, terreno->superficie_in_punto(P, &suggerimento), superficie);

    // Ground slope from four heights around the centre.
    const float d = passo_pendenza(R, W);
    float q[3] = {P[0] - d, P[1], P[2]};
    float h_xm = terreno->calcola_altezza(q, nullptr, &suggerimento);
    q[0] = P[0] + d;
    float h_xp = terreno->calcola_altezza(q, nullptr, &suggerimento);
    // x goes back to the centre before z moves, so each pair of samples differs along one axis
    // only.
    q[0] = P[0];
    q[2] = P[2] + d;
    float h_zp = terreno->calcola_altezza(q, nullptr, &suggerimento);
    q[2] = P[2] - d;
    float h_zm = terreno->calcola_altezza(q, nullptr, &suggerimento);
    // Central differences, positive downhill, so they serve directly as the x and z parts of the
    // normal. Heights 1.0 and 0.8 at step 0.1 give gx = 0.2 * 0.5 / 0.1 = 1, a 45-degree slope
    // with n = (0.707, 0.707, 0).
    float gx = (h_xm - h_xp) * 0.5f / d;
    float gz = (h_zm - h_zp) * 0.5f / d;
    float l = std::sqrt(gx * gx + 1.0f + gz * gz);
    float n[3] = {gx / l, 1.0f / l, gz / l};

    // Multiplying by n.y turns the vertical gap into a distance along the normal: 0.5 above a
    // 45-degree slope is 0.354 from it. The reach in that direction minus this distance is the
    // depth, positive when sunk in.
    float e = (P[1] - (h_xm + h_xp + h_zp + h_zm) * 0.25f) * n[1];
    float n_proprio[3];
    ruota_in_proprio(n, cinematica->matrice_mondo, n_proprio);
    float profondita = portata(R, W, bombatura, n_proprio[0]) - e;

    c0.profondita = profondita;
    for (int i = 0; i < 3; i++) {
        c0.normale[i] = n_proprio[i];
        // The contact point is the foot of the centre on the ground plane, not a point on the
        // shape's own rim.
        c0.punto[i] = -e * n_proprio[i];
    }
    if (profondita > 0.0f) {
        if (capacita < 2 || senza_muri)
            return 1;
        // contatto_muri changes only the flag and friction of a surface, so the other fields must
        // come from the ground's.
        contatti[1].superficie = c0.superficie;
        return 1 + contatto_muri(terreno, P, contatti[1]);
    }
    if (senza_muri)
        return 0;
    // Without ground contact the wall takes over slot 0, whose surface is already filled.
    return contatto_muri(terreno, P, c0);
}

// Fills c with the best wall contact around the centre P; 1 when it is positive.
int sagoma_ruota_sfera::contatto_muri(terreno_dy* terreno, const float P[3], contatto_dy& c)
{
    const float R = raggio, W = semilarghezza;
    // The negative start makes the result 0 when no wall qualifies.
    c.profondita = -1.0f;
    c.superficie.flag = 0;
    int tipo_migliore = -1;
    regione_terreno_dy* regioni[MAX_REGIONI_MURI];
    int nr = terreno->regioni_in_rettangolo(regioni, MAX_REGIONI_MURI, P[0] - R, P[2] - R, P[0] + R, P[2] + R);
    for (int r = 0; r < nr; r++) {
        const regione_terreno_dy* g = regioni[r];
        // A wall that crosses several regions turns up in each of them and is simply evaluated
        // again with the same values.
        for (int m = 0; m < g->num_muri; m++) {
            const muro_terreno_dy* muro = g->muri[m];
            // The distance is signed, positive on the normal's side, so a centre behind the wall
            // or within 0.001 of its line gets no contact from it.
            float B = muro->distanza(P[0], P[2]);
            if (B > 2.0f * R || B < 0.001f)
                continue;
            float normale[3];
            int tipo;
            // Past either end the wall acts as a vertical post standing at that end.
            int estremo = muro->oltre_estremo(0, P[0], P[2]) > 0.0f   ? 0
                          : muro->oltre_estremo(1, P[0], P[2]) > 0.0f ? 1
                                                                       : -1;
            if (estremo >= 0) {
                const float* k = muro->estremo[estremo];
                // The offset is kept horizontal, so the height of the end point plays no part. B
                // becomes the distance to the post and the normal runs from the post to the
                // centre.
                float v[3] = {k[0] - P[0], 0.0f, k[2] - P[2]};
                float vp[3];
                ruota_in_proprio(v, cinematica->matrice_mondo, vp);
                B = lunghezza(vp);
                if (B < 1e-6f)
                    continue;
                for (int i = 0; i < 3; i++)
                    normale[i] = -vp[i] / B;
                tipo = 0;
            } else {
                ruota_in_proprio(muro->normale, cinematica->matrice_mondo, normale);
                tipo = 1;
            }
            float profondita = portata(R, W, bombatura, normale[0]) - B;
            // Kind is compared before depth: a hit on the wall's stretch replaces one on an end
            // whatever their depths, and within a kind the deeper one wins, the later on a tie.
            if (tipo > tipo_migliore || (tipo == tipo_migliore && profondita >= c.profondita)) {
                tipo_migliore = tipo;
                c.profondita = profondita;
                for (int i = 0; i < 3; i++) {
                    c.normale[i] = normale[i];
                    c.punto[i] = -B * normale[i];
                }
            }
        }
    }
    if (c.profondita > 0.0f) {
        c.superficie.flag = FLAG_CONTATTO_MURO;
        c.superficie.attrito = 0.1f;
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Convex shapes.

sagoma_convessa::sagoma_convessa(int32_t t) : sagoma_dy(t), num_vertici(0), num_facce(0), y_minima(0), y_massima(0)
{
    memset(baricentro, 0, sizeof baricentro);
    memset(baricentro_mondo, 0, sizeof baricentro_mondo);
    memset(vertici, 0, sizeof vertici);
    memset(normali, 0, sizeof normali);
    memset(faccia, 0, sizeof faccia);
    memset(vertici_faccia, 0, sizeof vertici_faccia);
    memset(vertici_mondo, 0, sizeof vertici_mondo);
    memset(normali_mondo, 0, sizeof normali_mondo);
    memset(offset_mondo, 0, sizeof offset_mondo);
    // A null hint makes the first lookup of each vertex search its region.
    for (auto& s : suggerimenti)
        s = nullptr;
}

void sagoma_convessa::imposta(float a0, float a1, float b0, float b1, float c0, float c1)
{
    if (tipo != SAGOMA_CUBO)
        return;
    // Corner numbers are binary: bit 0 picks a1 over a0, bit 1 picks c0 over c1, bit 2 picks b1
    // over b0. Corner 5 is therefore (a1, b1, c1).
    aggiungi_vertice(a0, b0, c1);
    aggiungi_vertice(a1, b0, c1);
    aggiungi_vertice(a0, b0, c0);
    aggiungi_vertice(a1, b0, c0);
    aggiungi_vertice(a0, b1, c1);
    aggiungi_vertice(a1, b1, c1);
    aggiungi_vertice(a0, b1, c0);
    aggiungi_vertice(a1, b1, c0);
    // The index order makes the normals point outward when each lower bound is below its upper
    // one: for 0, 4, 5 on the c1 side, (v0 - v4) x (v5 - v4) runs along +z. The depth tests rely
    // on this.
    aggiungi_faccia(0, 4, 5, 1);
    aggiungi_faccia(5, 7, 3, 1);
    aggiungi_faccia(7, 6, 2, 3);
    aggiungi_faccia(6, 4, 0, 2);
    aggiungi_faccia(6, 7, 5, 4);
    aggiungi_faccia(0, 1, 3, 2);
}

int sagoma_convessa::aggiungi_vertice(float x, float y, float z)
{
    // Success returns the new count, which is the vertex's index plus one, leaving 0 free to mean
    // failure.
    if (num_vertici >= MAX_VERTICI_SAGOMA) {
        scrivi_log(2, "troppi vertici in sagoma_convessa", num_vertici, __FILE__, __LINE__);
        return 0;
    }
    float* v = vertici[num_vertici];
    v[0] = x;
    v[1] = y;
    v[2] = z;
    // Until the first update from a matrix, the world copy equals the own coordinates.
    memcpy(vertici_mondo[num_vertici], v, sizeof vertici_mondo[0]);
    float r = lunghezza(v);
    // Measured from the origin of the own axes, not from baricentro, because the matrix places
    // that origin.
    if (r > raggio)
        raggio = r;
    suggerimenti[num_vertici] = nullptr;
    num_vertici++;
    for (int i = 0; i < 3; i++) {
        // A plain mean of the vertices, redone after each addition so that it is valid at whatever
        // point the building stops.
        float s = 0.0f;
        for (int k = 0; k < num_vertici; k++)
            s += vertici[k][i];
        baricentro[i] = s / (float)num_vertici;
    }
    return num_vertici;
}

int sagoma_convessa::aggiungi_faccia(int a, int b, int c, int d)
{
    if (num_facce >= MAX_FACCE_SAGOMA) {
        scrivi_log(2, "troppi poligoni in sagoma_convessa", num_facce, __FILE__, __LINE__);
        return 0;
    }
    // Indices count from 0 and must name vertices already added. A negative d asks for a triangle.
    auto fuori = [this](int i) { return i < 0 || i >= num_vertici; };
    if (fuori(a) || fuori(b) || fuori(c) || (d >= 0 && fuori(d))) {
        scrivi_log(2, "vertice fuori range in sagoma_convessa", num_facce, __FILE__, __LINE__);
        return 0;
    }
    int32_t* f = faccia[num_facce];
    f[0] = a;
    f[1] = b;
    f[2] = c;
    // A triangle stores 0 in the unused place; vertici_faccia is what tells readers to stop at
    // three.
    f[3] = d >= 0 ? d : 0;
    vertici_faccia[num_facce] = d >= 0 ? 4 : 3;
    float u[3], w[3], n[3];
    // Both edges start at b, so exchanging a and c reverses the normal. The fourth vertex has no
    // influence on it.
    for (int i = 0; i < 3; i++) {
        u[i] = vertici[a][i] - vertici[b][i];
        w[i] = vertici[c][i] - vertici[b][i];
    }
    prodotto_vettoriale(u, w, n);
    float l = lunghezza(n);
    float* out = normali[num_facce];
    // A face without area has no direction of its own; a vertical unit normal avoids dividing by
    // zero.
    if (l < 1e-36f) {
        out[0] = 0.0f;
        out[1] = 1.0f;
        out[2] = 0.0f;
    } else {
        for (int i = 0; i < 3; i++)
            out[i] = n[i] / l;
    }
    num_facce++;
    return num_facce;
}

void sagoma_convessa::aggiorna_mondo()
{
    if (!cinematica)
        return;
    aggiorna_vertici_mondo();
    aggiorna_facce_mondo();
}

void sagoma_convessa::aggiorna_vertici_mondo()
{
    const auto& m = cinematica->matrice_mondo;
    y_minima = 1e30f;
    y_massima = -1e30f;
    for (int k = 0; k < num_vertici; k++) {
        trasforma_punto(vertici[k], m, vertici_mondo[k]);
        y_minima = minimo_f(y_minima, vertici_mondo[k][1]);
        y_massima = massimo_f(y_massima, vertici_mondo[k][1]);
    }
}

void sagoma_convessa::aggiorna_facce_mondo()
{
    const auto& m = cinematica->matrice_mondo;
    for (int f = 0; f < num_facce; f++) {
        ruota_in_genitore(normali[f], m, normali_mondo[f]);
        // The plane expression n.x + offset is negative inside the solid. A top face at y = 2 has
        // offset -2, so a point at 1.5 gives -0.5, a depth of 0.5.
        offset_mondo[f] = -prodotto_scalare(normali_mondo[f], vertici_mondo[faccia[f][0]]);
    }
    trasforma_punto(baricentro, m, baricentro_mondo);
}

int sagoma_convessa::contatto_terreno(terreno_dy* terreno, contatto_dy* contatti, int capacita, int senza_muri)
{
    if (!terreno || !cinematica || capacita < 1)
        return 0;
    // The ground needs only the vertices; the faces are brought to the world for the first wall.
    aggiorna_vertici_mondo();
    bool facce_mondo = false;
    const auto& m = cinematica->matrice_mondo;
    int n = 0;
    for (int k = 0; k < num_vertici && n < capacita; k++) {
        // One lookup gives the height, and for a vertex below the ground its normal and surface.
        const float* v = vertici_mondo[k];
        // Each vertex has its own hint, so corners standing on different triangles do not displace
        // each other's.
        const triangolo_terreno_dy* t = terreno->trova_triangolo(v[0], v[1], v[2], &suggerimenti[k]);
        // The depth is measured straight up, even where the ground slopes and the normal is
        // tilted.
        float g = terreno->altezza_su(t, v) - v[1];
        if (g <= 0.0f)
            continue;
        float normale[3];
        terreno->normale_su(t, v, normale);
        contatto_dy& c = contatti[n++];
        copia_superficie(c, t ? t->superficie : terreno->superficie_default, superficie);
        c.profondita = g;
        memcpy(c.punto, vertici[k], sizeof c.punto);
        ruota_in_proprio(normale, m, c.normale);
    }
    if (senza_muri || n >= capacita || num_vertici == 0)
        return n;

    // Walls near the shape.
    regione_terreno_dy* regioni[MAX_REGIONI_MURI];
    int nr = terreno->regioni_di_punti(&vertici_mondo[0][0], num_vertici, regioni, MAX_REGIONI_MURI);
    float profondita_muro[MAX_VERTICI_SAGOMA];
    float normale_muro[MAX_VERTICI_SAGOMA][3];
    // Zero marks a vertex for which no wall has been recorded.
    for (int k = 0; k < num_vertici; k++)
        profondita_muro[k] = 0.0f;
    const float* o = m[3];
    for (int r = 0; r < nr; r++) {
        const regione_terreno_dy* g = regioni[r];
        for (int w = 0; w < g->num_muri; w++) {
            const muro_terreno_dy* muro = g->muri[w];
            // No vertex is farther than raggio from the origin, so a wall whose line or end is
            // beyond that cannot be touched. These cheap tests come before the faces are
            // transformed.
            if (std::fabs(muro->distanza(o[0], o[2])) > raggio)
                continue;
            if (muro->oltre_estremo(0, o[0], o[2]) > raggio || muro->oltre_estremo(1, o[0], o[2]) > raggio)
                continue;
            // Done at most once in a call. It also fills baricentro_mondo, which the next test
            // reads.
            if (!facce_mondo) {
                aggiorna_facce_mondo();
                facce_mondo = true;
            }
            // Walls are one-sided: a shape whose centroid is already behind the wall is left
            // alone.
            if (muro->distanza(baricentro_mondo[0], baricentro_mondo[2]) < 0.0f)
                continue;
            bool dietro = false;
            for (int k = 0; k < num_vertici && !dietro; k++)
                dietro = muro->distanza(vertici_mondo[k][0], vertici_mondo[k][2]) < 0.0f;
            if (!dietro)
                continue;

            if (num_facce > 0) {
                // The wall as a vertical quad from the lowest to the highest vertex, cut to the stretch
                // of the wall that the shape spans.
                const float* e0 = muro->estremo[0];
                const float* e1 = muro->estremo[1];
                float dir[2] = {e1[0] - e0[0], e1[2] - e0[2]};
                float l2 = dir[0] * dir[0] + dir[1] * dir[1];
                float t0 = 0.0f, t1 = 1.0f;
                if (l2 > 1e-12f) {
                    // Vertices are projected on the wall as a fraction of its length. A wall from
                    // x 0 to 10 and a shape covering x 4 to 6 give t0 = 0.4 and t1 = 0.6; t0 above
                    // t1 means the shape lies wholly past one end.
                    float a = 1e30f, b = -1e30f;
                    for (int k = 0; k < num_vertici; k++) {
                        float t = ((vertici_mondo[k][0] - e0[0]) * dir[0] + (vertici_mondo[k][2] - e0[2]) * dir[1]) / l2;
                        a = std::fmin(a, t);
                        b = std::fmax(b, t);
                    }
                    t0 = std::fmax(0.0f, a);
                    t1 = std::fmin(1.0f, b);
                    if (t0 > t1)
                        continue;
                }
                float quad[4][3];
                for (int q = 0; q < 4; q++) {
                    // Bit 0 of q chooses the end of the stretch, bit 1 the height.
                    float t = (q & 1) ? t1 : t0;
                    quad[q][0] = e0[0] + dir[0] * t;
                    quad[q][1] = (q & 2) ? y_massima : y_minima;
                    quad[q][2] = e0[2] + dir[1] * t;
                }
                bool separata = false;
                int riferimento = -1;
                float profondita_rif = 1e30f;
                for (int f = 0; f < num_facce && !separata; f++) {
                    // This becomes the depth of the quad's deepest corner behind face f. If it is
                    // negative, all four corners are outside that face and the wall is not
                    // touched.
                    float massima = -1e30f;
                    for (auto& c : quad)
                        massima = std::fmax(massima, -(prodotto_scalare(normali_mondo[f], c) + offset_mondo[f]));
                    if (massima < 0.0f) {
                        separata = true;
                    } else if (prodotto_scalare(normali_mondo[f], muro->normale) < -0.7f && massima < profondita_rif) {
                        // Only a face turned against the wall, within about 45 degrees, can be the
                        // reference, and the one with the least depth is kept.
                        riferimento = f;
                        profondita_rif = massima;
                    }
                }
                if (separata)
                    continue;
                if (riferimento >= 0) {
                    for (auto& c : quad) {
                        float p = -(prodotto_scalare(normali_mondo[riferimento], c) + offset_mondo[riferimento]);
                        if (p <= 0.0f || n >= capacita)
                            continue;
                        // The contact sits at a corner of the wall quad, and its normal is the
                        // face's reversed, which pushes the shape back off the wall.
                        contatto_dy& r = contatto_muro(contatti[n++], p);
                        punto_in_proprio(cinematica, c, r.punto);
                        for (int i = 0; i < 3; i++)
                            r.normale[i] = -normali[riferimento][i];
                    }
                    // The quad has dealt with this wall, so its vertices are not recorded as well.
                    continue;
                }
            }
            // Reached when the shape has no faces or none turned enough towards the wall; single
            // vertices are then tested.
            float n_proprio[3];
            ruota_in_proprio(muro->normale, m, n_proprio);
            for (int k = 0; k < num_vertici; k++) {
                const float* v = vertici_mondo[k];
                if (muro->oltre_estremo(0, v[0], v[2]) > 0.0f || muro->oltre_estremo(1, v[0], v[2]) > 0.0f)
                    continue;
                float p = -muro->distanza(v[0], v[2]);
                if (p <= 0.0f)
                    continue;
                // A vertex behind several walls keeps the smallest depth, that is, the shortest
                // way out.
                if (profondita_muro[k] <= 0.0f || p < profondita_muro[k]) {
                    profondita_muro[k] = p;
                    memcpy(normale_muro[k], n_proprio, sizeof normale_muro[k]);
                }
            }
        }
    }
    for (int k = 0; k < num_vertici && n < capacita; k++) {
        if (profondita_muro[k] <= 0.0f)
            continue;
        contatto_dy& r = contatto_muro(contatti[n++], profondita_muro[k]);
        memcpy(r.punto, vertici[k], sizeof r.punto);
        memcpy(r.normale, normale_muro[k], sizeof r.normale);
    }
    return n;
}

// ---------------------------------------------------------------------------------------------
// Shape against shape.

namespace {

// tipo alone decides the static_casts below, so these two lists must agree with the classes that
// crea_sagoma builds.
bool sfera(const sagoma_dy* s) { return s->tipo == SAGOMA_RUOTA || s->tipo == SAGOMA_SFERA; }
bool convessa(const sagoma_dy* s) { return s->tipo == SAGOMA_CUBO || s->tipo == SAGOMA_CONVESSA; }

float semilarghezza_di(const sagoma_dy* s)
{
    return static_cast<const sagoma_ruota_sfera*>(s)->semilarghezza;
}

int collisione_sfere(sagoma_dy* A, sagoma_dy* B, contatto_dy& a, contatto_dy& b)
{
    float d[3];
    punto_in_proprio(A->cinematica, B->cinematica->matrice_mondo[3], d);
    float ld = lunghezza(d);
    // Centres this close give no usable direction, and the pair is reported as not touching.
    if (ld < 0.01f)
        return 0;
    float wa = semilarghezza_di(A);
    float q[3];
    for (int i = 0; i < 3; i++) {
        a.normale[i] = -d[i] / ld;
        q[i] = d[i] * (A->raggio / ld);
    }
    // The point of A's round surface facing B is pulled in to A's half-width, which matters when A
    // is a wheel seen from the side.
    q[0] = std::fmax(-wa, std::fmin(wa, q[0]));
    float qm[3], p[3];
    punto_in_mondo(A->cinematica, q, qm);
    punto_in_proprio(B->cinematica, qm, p);
    float lp = lunghezza(p);
    if (lp < 0.01f)
        return 0;
    // The depth is how far A's point lies inside B, also limited by B's half-width. With radii and
    // half-widths of 1 and centres 1.5 apart along y, the point is 0.5 from B's centre, so
    // min(0.5, 1) = 0.5.
    float profondita = std::fmin(B->raggio - lp, semilarghezza_di(B) - std::fabs(p[0]));
    if (!(profondita > 0.0f))
        return 0;
    for (int i = 0; i < 3; i++) {
        b.normale[i] = -p[i] / lp;
        a.punto[i] = q[i];
        b.punto[i] = p[i];
    }
    a.profondita = b.profondita = profondita;
    // Each side receives the surface of the shape it touches.
    a.superficie = B->superficie;
    b.superficie = A->superficie;
    return 1;
}

// Sphere S against convex C: the deepest of the faces, edges and vertices facing the centre.
int collisione_sfera_convessa(sagoma_dy* S, sagoma_convessa* C, contatto_dy& rs, contatto_dy& rc)
{
    C->aggiorna_mondo();
    const float R = S->raggio;
    float v[MAX_VERTICI_SAGOMA][3];
    // In S's axes the centre is the origin, so the lengths below are distances from the centre,
    // and x is the direction of a wheel's half-width.
    for (int k = 0; k < C->num_vertici; k++)
        punto_in_proprio(S->cinematica, C->vertici_mondo[k], v[k]);

    float migliore = 0.0f;
    float punto[3] = {0, 0, 0};
    bool trovato = false;
    auto candidato = [&](float profondita, const float p[3]) {
        if (profondita > migliore) {
            migliore = profondita;
            memcpy(punto, p, sizeof punto);
            trovato = true;
        }
    };
    for (int f = 0; f < C->num_facce; f++) {
        const int nv = C->vertici_faccia[f];
        const int32_t* idx = C->faccia[f];
        float n[3];
        ruota_in_proprio(C->normali_mondo[f], S->cinematica->matrice_mondo, n);
        float distanza = -prodotto_scalare(n, v[idx[0]]);  // of the centre (own origin) from the plane
        // Only planes with the centre in front and within reach count; the minimum also excludes a
        // centre lying on the plane.
        if (distanza < 0.001f || distanza > R)
            continue;
        float piede[3] = {-n[0] * distanza, -n[1] * distanza, -n[2] * distanza};
        // Inside test: the same side of every edge.
        int positivi = 0, negativi = 0;
        for (int e = 0; e < nv; e++) {
            const float* a = v[idx[e]];
            const float* b = v[idx[(e + 1) % nv]];
            float ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            float ap[3] = {piede[0] - a[0], piede[1] - a[1], piede[2] - a[2]};
            float x[3];
            prodotto_vettoriale(ab, ap, x);
            float s = prodotto_scalare(x, n);
            positivi += s > 0.0f;
            negativi += s < 0.0f;
        }
        // The foot is inside when no two edges disagree in sign. Either sign is accepted, so the
        // winding does not matter here.
        if (positivi == 0 || negativi == 0) {
            candidato(R - distanza, piede);
            continue;
        }
        bool su_spigolo = false;
        for (int e = 0; e < nv; e++) {
            const float* a = v[idx[e]];
            const float* b = v[idx[(e + 1) % nv]];
            float ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            float l2 = prodotto_scalare(ab, ab);
            if (l2 < 1e-12f)
                continue;
            // Projects the centre on the edge. For a = (-1, 2, 0) and ab = (4, 0, 0), t = 4 / 16 =
            // 0.25 and the nearest point is (0, 2, 0), at distance 2.
            float t = -prodotto_scalare(a, ab) / l2;
            if (t < 0.0f || t > 1.0f)
                continue;
            float c[3] = {a[0] + ab[0] * t, a[1] + ab[1] * t, a[2] + ab[2] * t};
            su_spigolo = true;
            candidato(R - lunghezza(c), c);
        }
        // Corners are tried only when the centre projects onto none of the face's edges.
        if (!su_spigolo)
            for (int e = 0; e < nv; e++)
                candidato(R - lunghezza(v[idx[e]]), v[idx[e]]);
    }
    if (!trovato)
        return 0;
    float lp = lunghezza(punto);
    if (lp < 1e-6f)
        return 0;
    // A wheel touches only within its half-width, and the depth cannot exceed what is left to the
    // flank: half-width 0.1 and a point at x 0.08 cut a depth of 0.05 to 0.02.
    if (S->tipo == SAGOMA_RUOTA) {
        float margine = semilarghezza_di(S) - std::fabs(punto[0]);
        if (margine < 0.0f)
            return 0;
        migliore = std::fmin(migliore, margine);
    }
    // Normal from the contact point towards the sphere's centre; the convex side takes it reversed.
    float n[3] = {-punto[0] / lp, -punto[1] / lp, -punto[2] / lp};
    rs.profondita = rc.profondita = migliore;
    memcpy(rs.punto, punto, sizeof rs.punto);
    memcpy(rs.normale, n, sizeof rs.normale);
    float pm[3], nm[3], neg[3] = {-n[0], -n[1], -n[2]};
    // The convex side's values pass through world space; the point takes rotation and translation,
    // the normal only rotation.
    punto_in_mondo(S->cinematica, punto, pm);
    punto_in_proprio(C->cinematica, pm, rc.punto);
    ruota_in_genitore(neg, S->cinematica->matrice_mondo, nm);
    ruota_in_proprio(nm, C->cinematica->matrice_mondo, rc.normale);
    rs.superficie = C->superficie;
    rc.superficie = S->superficie;
    return 1;
}

// Largest depth of the other shape's vertices behind face f of s.
float profondita_massima(const sagoma_convessa* s, int f, const sagoma_convessa* altra)
{
    // A negative result means that the whole of the other shape is in front of the face. A shape
    // without vertices keeps the start value and so counts as separated.
    float m = -1e30f;
    for (int k = 0; k < altra->num_vertici; k++)
        m = std::fmax(m, -(prodotto_scalare(s->normali_mondo[f], altra->vertici_mondo[k]) + s->offset_mondo[f]));
    return m;
}

int collisione_convesse(sagoma_convessa* A, sagoma_convessa* B, contatto_dy* a, contatto_dy* b, int capacita)
{
    A->aggiorna_mondo();
    B->aggiorna_mondo();
    float profondita_rif = A->raggio + B->raggio;
    const sagoma_convessa* rif = nullptr;
    int faccia_rif = -1;
    for (int pass = 0; pass < 2; pass++) {
        const sagoma_convessa* s = pass == 0 ? A : B;
        const sagoma_convessa* o = pass == 0 ? B : A;
        for (int f = 0; f < s->num_facce; f++) {
            float p = profondita_massima(s, f, o);
            if (p < 0.0f)
                return 0;
            // The face with the least depth becomes the reference, and on a tie the earlier one
            // stays, A's faces coming before B's.
            if (p < profondita_rif) {
                profondita_rif = p;
                rif = s;
                faccia_rif = f;
            }
        }
    }
    if (!rif)
        return 0;
    const sagoma_convessa* altra = rif == A ? B : A;
    float n[3];
    // The sign makes n point from B towards A whichever shape owns the reference face, so A takes
    // n and B its opposite.
    const float segno = rif == A ? -1.0f : 1.0f;
    for (int i = 0; i < 3; i++)
        n[i] = rif->normali_mondo[faccia_rif][i] * segno;
    int num = 0;
    for (int k = 0; k < altra->num_vertici && num < capacita; k++) {
        const float* v = altra->vertici_mondo[k];
        float p = -(prodotto_scalare(rif->normali_mondo[faccia_rif], v) + rif->offset_mondo[faccia_rif]);
        if (p <= 0.0f)
            continue;
        contatto_dy& ca = a[num];
        contatto_dy& cb = b[num];
        num++;
        ca.profondita = cb.profondita = p;
        punto_in_proprio(A->cinematica, v, ca.punto);
        punto_in_proprio(B->cinematica, v, cb.punto);
        float neg[3] = {-n[0], -n[1], -n[2]};
        ruota_in_proprio(n, A->cinematica->matrice_mondo, ca.normale);
        ruota_in_proprio(neg, B->cinematica->matrice_mondo, cb.normale);
        ca.superficie = B->superficie;
        cb.superficie = A->superficie;
    }
    return num;
}

}  // namespace

int sagoma_dy::collisione(sagoma_dy* altra, contatto_dy* miei, contatto_dy* suoi, int capacita)
{
    // The sphere routines write slot 0 without looking at the capacity, so it is checked here for
    // them.
    if (!altra || !cinematica || !altra->cinematica || capacita < 1)
        return 0;
    if (sfera(this) && sfera(altra))
        return collisione_sfere(this, altra, miei[0], suoi[0]);
    if (sfera(this) && convessa(altra))
        return collisione_sfera_convessa(this, static_cast<sagoma_convessa*>(altra), miei[0], suoi[0]);
    // The helper wants the sphere first, so the shapes and the two output arrays are exchanged
    // together and miei still belongs to this shape.
    if (convessa(this) && sfera(altra))
        return collisione_sfera_convessa(altra, static_cast<sagoma_convessa*>(this), suoi[0], miei[0]);
    if (convessa(this) && convessa(altra))
        return collisione_convesse(static_cast<sagoma_convessa*>(this), static_cast<sagoma_convessa*>(altra), miei,
                                   suoi, capacita);
    return 0;
}
