// The render world, its lights and the sun direction.
#include "Kr8_Mondo.h"

#include "Kr8_CapacitaGL.h"
#include "Kr8_Materiale.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

// Lights ------------------------------------------------------------------------------------------

luce3d::luce3d(const char* nome, int id)
    : nodo_posizione3d(nome, ::tipo_luce), oggetto_associato(nullptr), intensita(-1.0f), intensita_applicata(-1.0f),
      id_luce(id)
{
    // OpenGL reads a light position with w = 1 as a point; w = 0 would make it a direction.
    const float base[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(posizione, base, sizeof posizione);
    for (int i = 0; i < 4; ++i)
        ambiente[i] = diffusa[i] = speculare[i] = colore_scalato[i] = 0.0f;
}

luce3d::~luce3d()
{
    rilascia(oggetto_associato);
}

void luce3d::imposta_oggetto_associato(oggetto* o)
{
    // The new object is retained before the old one is released, so passing the object already
    // held cannot drop its last reference in between. Null clears the link.
    if (o != nullptr)
        oggetto::trattieni(o);
    rilascia(oggetto_associato);
    oggetto_associato = o;
}

// Sends the light's colours to GL scaled by x times esposizione_luci. With an exposure of 2, x = 1
// and a diffuse red of 0.5, GL receives 1.0. The fourth component goes through unscaled, and the
// light's own arrays keep their values.
void luce3d::imposta_intensita(float x)
{
    float y = x * esposizione_luci;
    // The product is compared, so a change of exposure alone gets through, while a change in the
    // colour arrays alone is not sent until the product differs. The -1 set by the constructor
    // makes the first non-negative product count as new.
    if (y == intensita_applicata)
        return;
    intensita_applicata = y;
    intensita = y / esposizione_luci;
    const float* colori[3] = {ambiente, diffusa, speculare};
    const GLenum nomi[3] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR};
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 3; ++i)
            colore_scalato[i] = colori[c][i] * y;
        colore_scalato[3] = colori[c][3];
        glLightfv(static_cast<GLenum>(id_luce), nomi[c], colore_scalato);
    }
}

namespace {

// out = transpose of the 3 x 3 block of m, times v.
void applica_trasposta(const matrice4& m, const float* v, float* out)
{
    // The input is copied first, so v and out may be the same array; calcola_direzione_sole relies
    // on that.
    float x = v[0], y = v[1], z = v[2];
    out[0] = m[0] * x + m[1] * y + m[2] * z;
    out[1] = m[4] * x + m[5] * y + m[6] * z;
    out[2] = m[8] * x + m[9] * y + m[10] * z;
}

}  // namespace

// Turns the up vector by the transposes of two matrices, and the transpose of a rotation is its
// inverse. The first holds the axial tilt, about an axis in the XY plane set by the day angle,
// with the hour angle and latitude; the second turns the result about the vertical by
// orientamento. Angles are in radians.
void calcola_direzione_sole(float* out, float latitudine, float orientamento, float angolo_orario,
                            float angolo_giorno)
{
    const float inclinazione_assiale = -0.40139616f;   // 23 degrees
    float v[3] = {0.0f, 1.0f, 0.0f};
    matrice4 t;
    costruisci_rotazione(t, inclinazione_assiale, std::cos(angolo_giorno), std::sin(angolo_giorno), 0.0f);
    ruota_matrice(t, -angolo_orario, 0.0f, 0.0f, 1.0f);
    ruota_matrice(t, -latitudine, 1.0f, 0.0f, 0.0f);
    applica_trasposta(t, v, v);
    matrice4 r;
    costruisci_rotazione(r, orientamento, 0.0f, 1.0f, 0.0f);
    applica_trasposta(r, v, out);
}

// World -------------------------------------------------------------------------------------------

mondo3d::mondo3d()
    : pile_matrici3d(crea_etichetta("MKr8")), luce_principale(nullptr), radice_luci("luci", GL_LIGHT0),
      entita("entita"), copia_proiezione(), vista(), piani(), angoli_vista(), angoli_luce(),
      matrice_texture_ombre(), scala_proiezione(1.0f), fattore_lod(1.0f), tempo(0), entita_riflettente(nullptr),
      entita_singola(nullptr), limite_ombre(8.0f), vicino_ombre(0.0f), lontano_ombre(1000000.0f),
      offset_ombre(0.0f), pendenza_ombre(0.0f), coseno_billboard(1.0f), seno_billboard(0.0f),
      maschera(PASSATA_OPACA), occhio_ombre()
{
}

mondo3d::~mondo3d()
{
    while (!entita.vuota())
        rimuovi_entita(entita.ultimo_elemento());
    while (luce3d* l = prima_luce())
        rimuovi_luce(l);
    imposta_luce_principale(nullptr);
}

void mondo3d::aggiungi_entita(entita3d* e)
{
    oggetto::trattieni(e);
    entita.inserisci_per_priorita(e);
    // The list took its own reference.
    rilascia(e);
}

void mondo3d::rimuovi_entita(entita3d* e)
{
    if (e == nullptr || e->solo())
        return;
    // The entity was retained once when added, and the list's reference is that one.
    entita.rimuovi(e);
}

void mondo3d::aggiungi_luce(luce3d* l)
{
    oggetto::trattieni(l);
    // Already in a tree: that tree holds it, and the reference just taken would never be given back.
    if (l->genitore != nullptr) {
        rilascia(l);
        return;
    }
    // The tree takes its own reference on the child.
    radice_luci.inserisci_figlio_per_priorita(l);
    rilascia(l);
}

void mondo3d::rimuovi_luce(luce3d* l)
{
    if (l == nullptr || l->genitore != &radice_luci)
        return;
    // Lights outside radice_luci were turned away above, so the reference given back next is the
    // one the tree took in aggiungi_luce.
    l->stacca();
    rilascia(l);
}

luce3d* mondo3d::prima_luce() const
{
    // The cast is valid because aggiungi_luce puts nothing but luce3d objects under radice_luci.
    return static_cast<luce3d*>(radice_luci.primo_figlio);
}

luce3d* mondo3d::ultima_luce() const
{
    return static_cast<luce3d*>(radice_luci.ultimo_figlio);
}

luce3d* mondo3d::luce_successiva(luce3d* l)
{
    return static_cast<luce3d*>(l->fratello_successivo);
}

void mondo3d::imposta_luce_principale(luce3d* l)
{
    if (l != nullptr)
        oggetto::trattieni(l);
    rilascia(luce_principale);
    luce_principale = l;
}

void mondo3d::imposta_tempo(int ms)
{
    tempo = ms;
    imposta_tempo_shader(ms);
}

void mondo3d::imposta_orientamento_billboard(float x, float, float z)
{
    // The height is ignored, so billboards turn about the vertical axis alone. For x = 3, z = 4
    // the length is 5, which gives cosine 0.8 and sine -0.6. The threshold avoids dividing by a
    // length close to zero.
    float lunghezza = std::sqrt(x * x + z * z);
    if (lunghezza > 1e-6f) {
        x /= lunghezza;
        z /= lunghezza;
    }
    coseno_billboard = z;
    seno_billboard = -x;
    imposta_rotazione_billboard(seno_billboard, coseno_billboard);
}

void mondo3d::inverti_orientamento_billboard()
{
    // Changing the sign of both sine and cosine is half a turn; a second call restores the first
    // orientation.
    coseno_billboard = -coseno_billboard;
    seno_billboard = -seno_billboard;
    imposta_rotazione_billboard(seno_billboard, coseno_billboard);
}

// Drawing -----------------------------------------------------------------------------------------

void mondo3d::disegna()
{
    // The caller must have the camera's projection and view loaded in GL, since the planes and
    // vista are both read back from there.
    calcola_piani_frustum();
    copia_matrice(GL_MODELVIEW, vista.m);
    // These three elements are the third row of the view rotation, which is the eye's Z axis in
    // world space.
    imposta_orientamento_billboard(vista[2], vista[6], vista[10]);
    entita_riflettente = nullptr;
    entita_singola = nullptr;
    // disegna_scena multiplies vista onto the current matrix, so the view must be taken off first
    // or it would apply twice. It is loaded again at the end for the caller.
    carica_identita();
    disegna_scena();
    carica_matrice(vista);
}

void mondo3d::posiziona_luci()
{
    // GL transforms a light position by the modelview matrix in force at the call, so the view
    // must already be loaded here. Asking for intensity 1 each time lets a changed exposure reach
    // GL at the next draw.
    if (luce_principale != nullptr) {
        glLightfv(static_cast<GLenum>(luce_principale->id_luce), GL_POSITION, luce_principale->posizione);
        luce_principale->imposta_intensita(1.0f);
    }
    for (luce3d* l = prima_luce(); l != nullptr; l = luce_successiva(l)) {
        glLightfv(static_cast<GLenum>(l->id_luce), GL_POSITION, l->posizione);
        l->imposta_intensita(1.0f);
    }
}

void mondo3d::disegna_scena()
{
    // The view is multiplied in rather than loaded, so a transform the caller has left on the
    // stack stays in effect in front of it.
    salva_matrice();
    moltiplica_matrice(vista);
    unsigned extra = maschera & PASSATA_OMBRE;
    if (maschera & PASSATA_RIFLESSO) {
        // entita_riflettente doubles as the recursion guard. It is null in the outer call and set
        // while an entity draws its reflection, so a nested call to disegna_scena takes the other
        // branch and does not start reflections again.
        if (entita_riflettente == nullptr) {
            for (entita3d* e = entita.primo_elemento(); e != nullptr; e = entita.dopo(e)) {
                entita_riflettente = e;
                e->disegna(this, PASSATA_RIFLESSO, tempo);
                entita_riflettente = nullptr;
            }
        } else {
            // Inside a reflection: no further reflection, and the entities learn where they are drawn.
            extra = PASSATA_RIFLESSO;
        }
    }
    // Lights are placed after the reflections because a nested scene draw places them under its
    // own matrix, and restoring the matrix stack does not restore light positions.
    posiziona_luci();
    for (entita3d* e = entita.primo_elemento(); e != nullptr; e = entita.dopo(e))
        e->disegna(this, extra | PASSATA_OPACA, tempo);
    if (maschera & PASSATA_TRASPARENTE) {
        // Transparent surfaces go last and in reverse list order, with depth writes off so that
        // they do not hide one another. The mask must be turned on again, since it also blocks a
        // later clear of the depth buffer.
        glDepthMask(GL_FALSE);
        for (entita3d* e = entita.ultimo_elemento(); e != nullptr; e = entita.prima(e))
            e->disegna(this, extra | PASSATA_TRASPARENTE, tempo);
        glDepthMask(GL_TRUE);
    }
    ripristina_matrice();
}

void mondo3d::disegna_entita(entita3d* e)
{
    // Draws one entity outside the list walk, with the same order of passes as disegna_scena. It
    // uses the vista kept from the last time the view was read, and entita_singola names the
    // entity while its passes run.
    salva_matrice();
    carica_matrice(vista);
    entita_singola = e;
    unsigned extra = maschera & PASSATA_OMBRE;
    if (maschera & PASSATA_RIFLESSO) {
        entita_riflettente = e;
        e->disegna(this, PASSATA_RIFLESSO, tempo);
        entita_riflettente = nullptr;
    }
    posiziona_luci();
    e->disegna(this, extra | PASSATA_OPACA, tempo);
    if (maschera & PASSATA_TRASPARENTE) {
        glDepthMask(GL_FALSE);
        e->disegna(this, extra | PASSATA_TRASPARENTE, tempo);
        glDepthMask(GL_TRUE);
    }
    entita_singola = nullptr;
    ripristina_matrice();
}

// Visibility --------------------------------------------------------------------------------------

void mondo3d::imposta_piano_frustum(int i, float a, float b, float c, float d)
{
    // Dividing by the normal's length makes a * x + b * y + c * z + d a signed distance, positive
    // inside the view. With (0, 0, -2, -2) the plane becomes (0, 0, -1, -1), and a point at z = -5
    // lies 4 units inside.
    float l = std::sqrt(a * a + b * b + c * c);
    piani[i] = piano_frustum{a / l, b / l, c / l, d / l};
}

void mondo3d::calcola_piani_frustum()
{
    // The planes come from the projection alone, so they are in eye space and do not depend on
    // vista.
    copia_matrice(GL_PROJECTION, copia_proiezione.m);
    const matrice4& p = copia_proiezione;
    // GL matrices are stored by columns, so the elements of a row are four apart.
    auto riga = [&p](int n, float* r) {
        r[0] = p[n];
        r[1] = p[4 + n];
        r[2] = p[8 + n];
        r[3] = p[12 + n];
    };
    float r0[4], r1[4], r2[4], r3[4];
    riga(0, r0);
    riga(1, r1);
    riga(2, r2);
    riga(3, r3);
    auto piano = [this](int i, const float* a, const float* b, float segno) {
        imposta_piano_frustum(i, a[0] + segno * b[0], a[1] + segno * b[1], a[2] + segno * b[2], a[3] + segno * b[3]);
    };
    // Clip space keeps -w <= x, y, z <= w, so each plane is the w row plus or minus one of the
    // other rows.
    piano(PIANO_DESTRO, r3, r0, -1.0f);
    piano(PIANO_SINISTRO, r3, r0, 1.0f);
    piano(PIANO_BASSO, r3, r1, 1.0f);
    piano(PIANO_ALTO, r3, r1, -1.0f);
    piano(PIANO_LONTANO, r3, r2, -1.0f);
    piano(PIANO_VICINO, r3, r2, 1.0f);

    const piano_frustum& alto = piani[PIANO_ALTO];
    const piano_frustum& basso = piani[PIANO_BASSO];
    // For a symmetric perspective this is twice the tangent of half the vertical angle, the height
    // of the view at distance 1: 2.0 for 90 degrees. The ratios cancel the normalisation of the
    // planes.
    scala_proiezione = alto.c / alto.b - basso.c / basso.b;

    float zn = -piani[PIANO_VICINO].d / piani[PIANO_VICINO].c;
    float zf = -piani[PIANO_LONTANO].d / piani[PIANO_LONTANO].c;
    auto x_di = [](const piano_frustum& q, float z) { return (-q.c * z - q.d) / q.a; };
    auto y_di = [](const piano_frustum& q, float z) { return (-q.c * z - q.d) / q.b; };
    // Bit 0 of the index picks right over left, bit 1 top over bottom, and 4 to 7 are the far
    // corners. Corner 3 is near top right. adatta_proiezione_ombre depends on this numbering.
    for (int i = 0; i < 8; ++i) {
        float z = i < 4 ? zn : zf;
        const piano_frustum& lato = (i & 1) ? piani[PIANO_DESTRO] : piani[PIANO_SINISTRO];
        const piano_frustum& fila = (i & 2) ? piani[PIANO_ALTO] : piani[PIANO_BASSO];
        angoli_vista[i][0] = x_di(lato, z);
        angoli_vista[i][1] = y_di(fila, z);
        angoli_vista[i][2] = z;
    }
}

// Tests a sphere given in eye space: 0 to skip it, 1 when it may cross a plane, 2 when it lies
// wholly inside all six. A caller that gets 2 needs no further plane tests for what the sphere
// contains.
int mondo3d::calcola_visibilita(float* lod, float x, float y, float z, float raggio, float distanza_minima)
{
    // The plane that culled last is tried first; shared by every world.
    static int inizio = 0;
    int dentro = 0;
    for (int k = 0; k < 6; ++k) {
        int i = (inizio + k) % 6;
        const piano_frustum& p = piani[i];
        float s = p.a * x + p.b * y + p.c * z + p.d;
        if (s < -raggio) {
            // Returning here leaves *lod unwritten, so it must not be read after a cull by a
            // plane.
            inizio = i;
            return 0;
        }
        if (s > raggio)
            ++dentro;
    }
    // Measured to the sphere's surface, so it turns negative with the eye inside; distanza_minima
    // then takes over.
    float distanza = std::sqrt(x * x + y * y + z * z) - raggio;
    if (distanza < distanza_minima)
        distanza = distanza_minima;
    // The height of the view at that distance, times the detail factor. With a scale of 2, a
    // factor of 1 and a radius of 1, the sphere is dropped once its surface is more than 128 units
    // away, where 2 * 128 reaches 256.
    float l = scala_proiezione * distanza * fattore_lod;
    *lod = l;
    // Too small to draw.
    if (l > 256.0f * raggio)
        return 0;
    return dentro == 6 ? 2 : 1;
}

float mondo3d::calcola_distanza_lod(float x, float y, float z, const float* m) const
{
    // Needs just the third row of m, the depth in eye space. The absolute value is there because
    // points in front of the eye have negative z.
    return std::fabs(x * m[2] + y * m[6] + z * m[10] + m[14]) * scala_proiezione * fattore_lod;
}

float mondo3d::calcola_distanza_lod(float x, float y, float z, const matrice4& m) const
{
    return calcola_distanza_lod(x, y, z, m.m);
}

// Shadows -----------------------------------------------------------------------------------------

namespace {

float lunghezza3(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void prodotto_vettoriale(const float* a, const float* b, float* out)
{
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Unit vector; (0, 1, 0) when the length is below 1e-36.
void normalizza_o_alto(float* v)
{
    float l = lunghezza3(v);
    if (l < 1e-36f) {
        v[0] = 0.0f;
        v[1] = 1.0f;
        v[2] = 0.0f;
        return;
    }
    v[0] /= l;
    v[1] /= l;
    v[2] /= l;
}

float punto3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

// Fits a perspective light projection around the part of the view that gets shadows. It works in
// place: in.piani come back adjusted and in.angoli end up in the light frame, so the caller must
// pass copies of what it wants to keep.
void adatta_proiezione_ombre(ingresso_ombre& in, risultato_ombre& out)
{
    const matrice4& v = in.vista;
    float (*angoli)[4] = in.angoli;

    // The light direction in eye space and the point 60 units towards the light.
    float e[3] = {v[0] * in.luce[0] + v[4] * in.luce[1] + v[8] * in.luce[2],
                  v[1] * in.luce[0] + v[5] * in.luce[1] + v[9] * in.luce[2],
                  v[2] * in.luce[0] + v[6] * in.luce[1] + v[10] * in.luce[2]};
    float g[3], f, k;
    float le = lunghezza3(e);
    if (le < 1e-36f) {
        g[0] = 0.0f;
        g[1] = 60.0f;
        g[2] = 0.0f;
        f = 0.0f;
        k = 1.0f;
    } else {
        float u[3] = {e[0] / le, e[1] / le, e[2] / le};
        for (int i = 0; i < 3; ++i)
            g[i] = 60.0f * u[i];
        // f and k measure the angle between light and view axis: f = 1 and k = 0 when they are
        // parallel, f = 0 and k = 1 when they are perpendicular. They drive the shadowed range,
        // the focus and the strength of the warp.
        f = std::fabs(u[2]);
        k = 1.0f - u[2] * u[2];
    }

    // Planes that would cut away the point towards the light are moved onto it.
    for (piano_frustum& p : in.piani) {
        float s = p.a * g[0] + p.b * g[1] + p.c * g[2] + p.d;
        if (s < 0.0f)
            p.d = -(p.a * g[0] + p.b * g[1] + p.c * g[2]);
    }

    // Wide views shadow a shorter range.
    float a = in.lontano;
    // With the near plane at 1, the far plane at 100 and in.lontano at 50, the width ratio is 100,
    // so a drops to 16. This reads corner 0, so it must come before the near corner is moved.
    float larghezza_lontana = std::fabs(angoli[5][0] - angoli[4][0]);
    float larghezza_vicina = std::fabs(angoli[1][0] - angoli[0][0]);
    if (larghezza_lontana > 16.0f * larghezza_vicina)
        a = std::fmin(in.lontano, 16.0f * -angoli[0][2]);

    // The near corner on the light's side reaches towards the light.
    int vicino = (g[1] > 0.0f ? 2 : 0) + (g[0] > 0.0f ? 1 : 0);
    for (int i = 0; i < 3; ++i)
        angoli[vicino][i] += g[i];
    angoli[vicino][3] = 1.0f;

    // The far corners come in to the shadowed distance.
    float a2 = a + (in.lontano - a) * k;
    in.piani[PIANO_LONTANO].d = a2;
    for (int i = 4; i < 8; ++i) {
        float z = angoli[i][2];
        if (z < -a2) {
            // Scaling x and y by the same factor slides the corner along its ray from the eye, so
            // it stays on the edge of the view.
            float s = -a2 / z;
            angoli[i][0] *= s;
            angoli[i][1] *= s;
            angoli[i][2] = -a2;
        }
    }

    // Focus between the centre of the near box and the mean of all corners.
    float minimo[3], massimo[3], media[3] = {0.0f, 0.0f, 0.0f};
    for (int c = 0; c < 3; ++c) {
        minimo[c] = massimo[c] = angoli[0][c];
        for (int i = 1; i < 4; ++i) {
            minimo[c] = std::fmin(minimo[c], angoli[i][c]);
            massimo[c] = std::fmax(massimo[c], angoli[i][c]);
        }
        for (int i = 0; i < 8; ++i)
            media[c] += angoli[i][c];
        media[c] /= 8.0f;
    }
    float fuoco[3];
    for (int c = 0; c < 3; ++c) {
        float b = 0.5f * (minimo[c] + massimo[c]);
        fuoco[c] = b + (media[c] - b) * f;
    }

    // Corners and focus to world space.
    auto al_mondo = [&v](float* p) {
        // Undoes the view by taking off its translation and applying the transposed rotation,
        // which holds for a view without scale.
        float d[3] = {p[0] - v[12], p[1] - v[13], p[2] - v[14]};
        p[0] = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
        p[1] = v[4] * d[0] + v[5] * d[1] + v[6] * d[2];
        p[2] = v[8] * d[0] + v[9] * d[1] + v[10] * d[2];
    };
    for (int i = 0; i < 8; ++i) {
        al_mondo(angoli[i]);
        angoli[i][3] = 1.0f;
    }
    al_mondo(fuoco);

    // Light frame: Y towards the light, X across it and the view axis.
    float zc[3] = {v[2], v[6], v[10]};
    float x[3], y[3] = {in.luce[0], in.luce[1], in.luce[2]}, z[3];
    prodotto_vettoriale(in.luce, zc, x);
    normalizza_o_alto(x);
    normalizza_o_alto(y);
    prodotto_vettoriale(x, in.luce, z);
    normalizza_o_alto(z);
    matrice4 mv;
    std::memset(&mv, 0, sizeof mv);
    const float* righe[3] = {x, y, z};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            mv[c * 4 + r] = righe[r][c];
        // This translation puts the focus at the origin of the light frame.
        mv[12 + r] = -punto3(righe[r], fuoco);
    }
    mv[15] = 1.0f;

    // Corners in the light frame and their depth range.
    float zmax = -INFINITY, zmin = INFINITY;
    for (int i = 0; i < 8; ++i) {
        // The corner is copied because its own elements are overwritten while the three sums still
        // need them.
        float p[3] = {angoli[i][0], angoli[i][1], angoli[i][2]};
        for (int r = 0; r < 3; ++r)
            angoli[i][r] = mv[r] * p[0] + mv[4 + r] * p[1] + mv[8 + r] * p[2] + mv[12 + r];
        zmax = std::fmax(zmax, angoli[i][2]);
        zmin = std::fmin(zmin, angoli[i][2]);
    }

    float s = std::sqrt(k);
    // The smaller of in.lontano and in.limite / s, where s is the sine of the angle between light
    // and view axis. With a limit of 8, s = 0.5 and a range of 100, d is 16. Comparing by
    // multiplication keeps s = 0 out of the division when the limit is positive.
    float d = in.limite > in.lontano * s ? in.lontano : in.limite / s;
    float sinistra = 0.0f, destra = 0.0f, basso = 0.0f, alto = 0.0f;
    for (int i = 0; i < 8; ++i) {
        // Moves the nearest corner to z = -d. With zmax = 5, zmin = -15 and d = 8 the corners run
        // from -8 to -28, hence a near distance of 8 and a far one of 28. The window limits start
        // at 0, so it includes the axis through the focus.
        angoli[i][2] -= zmax + d;
        float px = -angoli[i][0] * d / angoli[i][2];
        float py = -angoli[i][1] * d / angoli[i][2];
        sinistra = std::fmin(sinistra, px);
        destra = std::fmax(destra, px);
        basso = std::fmin(basso, py);
        alto = std::fmax(alto, py);
    }
    float vicino_luce = d;
    float lontano_luce = zmax + d - zmin;

    // The perspective warp is looked at along the light: clip (x, y, z) becomes (z, x, -y).
    matrice4& p = out.proiezione_luce;
    costruisci_scala(p, 1.0f, 1.0f, -1.0f);
    const float mezzo_pi = 1.5707963f;
    ruota_matrice(p, mezzo_pi, 1.0f, 0.0f, 0.0f);
    ruota_matrice(p, mezzo_pi, 0.0f, 1.0f, 0.0f);
    moltiplica_frustum_matrice(p, sinistra, destra, basso, alto, vicino_luce, lontano_luce);
    trasla_matrice(p, 0.0f, 0.0f, -(zmax + d));
    // p is both an operand and the result, so moltiplica_matrici has to tolerate that.
    moltiplica_matrici(p, mv, p);

    out.sinistra = sinistra;
    out.destra = destra;
    out.basso = basso;
    out.alto = alto;
    out.vicino = vicino_luce;
    out.lontano = lontano_luce;
    for (int c = 0; c < 3; ++c)
        out.fuoco[c] = fuoco[c];
}

void mondo3d::disegna_mappa_ombre(int indice_luce)
{
    calcola_piani_frustum();
    copia_matrice(GL_MODELVIEW, vista.m);
    luce3d* luce = prima_luce();
    for (int i = 0; luce != nullptr && i < indice_luce; ++i)
        luce = luce_successiva(luce);
    // An index that is negative or past the last light draws nothing, and the GL projection has
    // not been replaced yet.
    if (luce == nullptr || indice_luce < 0)
        return;
    // Billboards are oriented by the light while the map is drawn; disegna sets them from the view
    // again.
    imposta_orientamento_billboard(-luce->posizione[0], -luce->posizione[1], -luce->posizione[2]);

    ingresso_ombre in;
    in.vista = vista;
    for (int i = 0; i < 3; ++i)
        in.luce[i] = luce->posizione[i];
    std::memcpy(in.piani, piani, sizeof piani);
    std::memcpy(in.angoli, angoli_vista, sizeof angoli_vista);
    in.limite = limite_ombre;
    in.lontano = lontano_ombre;
    risultato_ombre out;
    adatta_proiezione_ombre(in, out);
    // Entities drawn into the map are culled against the adjusted planes. disegna computes the
    // camera's planes afresh.
    std::memcpy(piani, in.piani, sizeof piani);
    std::memcpy(angoli_luce, in.angoli, sizeof angoli_luce);

    matrice4 inversa, proiezione;
    // The modelview matrix keeps the camera's view during this pass, so eye space tests still
    // hold. The inverse view placed in the projection cancels it, and the light projection then
    // receives world coordinates.
    inverti_matrice_rigida(vista, inversa);
    moltiplica_matrici(out.proiezione_luce, inversa, proiezione);
    imposta_modo_matrice(GL_PROJECTION);
    salva_matrice();
    carica_matrice(proiezione);

    static const matrice4 scostamento = {{0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f,
                                          0.5f, 0.5f, 0.5f, 1.0f}};
    // Takes clip coordinates from -1..1 to the texture range 0..1: -1 becomes 0 and 1 becomes 1.
    moltiplica_matrici(scostamento, out.proiezione_luce, matrice_texture_ombre);
    occhio_ombre = out.proiezione_luce;

    imposta_modo_matrice(GL_MODELVIEW);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.0f, 0.0f, 0.0f);
    // The map needs depth alone, so colour writes are off until the entities are done.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (entita3d* e = entita.primo_elemento(); e != nullptr; e = entita.dopo(e))
        e->disegna(this, PASSATA_OMBRE, tempo);
    glEnable(GL_LIGHTING);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    imposta_modo_matrice(GL_PROJECTION);
    ripristina_matrice();
    imposta_modo_matrice(GL_MODELVIEW);
    carica_matrice(vista);
}

void mondo3d::prepara_proiezione_ombre(int unita)
{
    matrice4 cima;
    copia_matrice(GL_MODELVIEW, cima.m);
    // The inverse turns eye coordinates back into the space the map was made in, before
    // matrice_texture_ombre from disegna_mappa_ombre applies. vista serves as work space here;
    // disegna and disegna_mappa_ombre both read it from GL again before using it.
    inverti_matrice_rigida(cima, vista);
    moltiplica_matrici(matrice_texture_ombre, vista, occhio_ombre);
    materiale3d::imposta_proiezione_ombre(unita, occhio_ombre.m);
    materiale3d::sposta_profondita_ombre(offset_ombre);
    materiale3d::inclina_profondita_ombre(pendenza_ombre);
}
