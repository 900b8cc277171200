// Primitives: the model, linking with per-face distances, files, merge and copy; their drawing and the
// stencil-buffer planar mirror.
#include "Kr8_Primitive.h"

#include "KQ_Log.h"
#include "Kr8_Mondo.h"
#include "Kr8_Geometria.h"
#include "Kr8_Lettore.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

const char* const testo_caricare = "Impossibile caricare Primitiva";

float distanza(const float* a, const float* b)
{
    float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return std::sqrt(x * x + y * y + z * z);
}

float distanza_orizzontale(const float* a, const float* b)
{
    float x = a[0] - b[0], z = a[2] - b[2];
    return std::sqrt(x * x + z * z);
}

// (a - c) x (b - c)
void calcola_normale(const float* a, const float* c, const float* b, float* out)
{
    float u[3] = {a[0] - c[0], a[1] - c[1], a[2] - c[2]};
    float v[3] = {b[0] - c[0], b[1] - c[1], b[2] - c[2]};
    out[0] = u[1] * v[2] - u[2] * v[1];
    out[1] = u[2] * v[0] - u[0] * v[2];
    out[2] = u[0] * v[1] - u[1] * v[0];
}

float quadrato(const float* v)
{
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
}

// Slots 0 and 1 of the value arrays hold figures for the whole primitive, such as the draw range,
// so both must exist even with 0 or 1 corners.
int dimensione_valori(int numero)
{
    return numero > 2 ? numero : 2;
}

// The trailing () zeroes the elements, and linking depends on it: it takes the maximum of the
// stored value and the new measure, so unset slots must start at 0.
template <class T>
T* nuovo_array(int n)
{
    return new T[n > 0 ? n : 1]();
}

}  // namespace

// Model -------------------------------------------------------------------------------------------

primitiva3d::primitiva3d(const char* t, int n)
    : nodo3d(tipo_nodo_primitiva, 0), tipo(t), indici_vertici(nullptr), indici_normali(nullptr),
      indici_texture(nullptr), valori_a(nullptr), valori_b(nullptr), numero(n), flag(0), indice_materiale(0),
      piano{0.0f, 0.0f, 0.0f, 0.0f}, centro{0.0f, 0.0f, 0.0f}, raggio(-1.0f)
{
    // The pointers were set to null in the initialiser list, so if one allocation throws, the
    // handler can delete all five whether or not they were reached.
    try {
        // nuovo_array would quietly turn a negative count into one element, leaving numero
        // negative. Throwing here sends that case through the same cleanup as a failed allocation.
        if (n < 0)
            throw std::bad_alloc();
        indici_vertici = nuovo_array<int>(n);
        indici_normali = nuovo_array<int>(n);
        indici_texture = nuovo_array<int>(n);
        valori_a = nuovo_array<float>(dimensione_valori(n));
        valori_b = nuovo_array<float>(dimensione_valori(n));
    } catch (...) {
        delete[] indici_vertici;
        delete[] indici_normali;
        delete[] indici_texture;
        delete[] valori_a;
        delete[] valori_b;
        FALLISCI(t);
    }
}

// The primitive owns its five arrays. tipo is a borrowed pointer, so the text it points to must
// outlive the object.
primitiva3d::~primitiva3d()
{
    delete[] indici_vertici;
    delete[] indici_normali;
    delete[] indici_texture;
    delete[] valori_a;
    delete[] valori_b;
}

primitiva_tri::~primitiva_tri() = default;
primitiva_quad::~primitiva_quad() = default;
primitiva_tri_strip::~primitiva_tri_strip() = default;
primitiva_tri_fan::~primitiva_tri_fan() = default;
primitiva_quad_strip::~primitiva_quad_strip() = default;
primitiva_surf_rot::~primitiva_surf_rot() = default;
primitiva_billboard::~primitiva_billboard() = default;
primitiva_mesh::~primitiva_mesh() = default;
primitiva_bboard::~primitiva_bboard() = default;

// The tag picks the class and is not handed to the constructor, so it may sit in a temporary
// buffer, as it does in leggi_primitiva. The caller owns the result. TRIF and SROT log a warning
// but are still created.
primitiva3d* crea_primitiva(const char* t, int n)
{
    if (std::strcmp(t, "QUAD") == 0)
        return new primitiva_quad(n);
    if (std::strcmp(t, "TRI") == 0)
        return new primitiva_tri(n);
    if (std::strcmp(t, "TRIS") == 0)
        return new primitiva_tri_strip(n);
    if (std::strcmp(t, "TRIF") == 0) {
        LOG_QUV(1, "ATTENZIONE: Primitiva TRIF non piu' supportata", 0);
        return new primitiva_tri_fan(n);
    }
    if (std::strcmp(t, "QUAS") == 0)
        return new primitiva_quad_strip(n);
    if (std::strcmp(t, "BILL") == 0)
        return new primitiva_billboard(n);
    if (std::strcmp(t, "SROT") == 0) {
        LOG_QUV(1, "ATTENZIONE: Primitiva SROT non piu' supportata", 0);
        return new primitiva_surf_rot(n);
    }
    if (std::strcmp(t, "MESH") == 0)
        return new primitiva_mesh(n);
    if (std::strcmp(t, "BBRD") == 0)
        return new primitiva_bboard(n);
    FALLISCI("Tipo di primitiva sconosciuto");
}

// angolo is the corner's position in this primitive and is checked here. valore is stored
// unchecked; collega_geometria tests it later, when the vertex count is known.
void primitiva3d::imposta_indice_vertice(int valore, int angolo)
{
    if (angolo < 0 || angolo >= numero)
        ERRORE_FATALE("i Vertice errato", angolo);
    indici_vertici[angolo] = valore;
}

void primitiva3d::imposta_indice_texture(int valore, int angolo)
{
    if (angolo < 0 || angolo >= numero)
        ERRORE_FATALE("i Texture errato", angolo);
    indici_texture[angolo] = valore;
}

void primitiva3d::imposta_indice_normale(int valore, int angolo)
{
    if (angolo < 0 || angolo >= numero)
        ERRORE_FATALE("i Normale errato", angolo);
    indici_normali[angolo] = valore;
}

// Returns -1 for a primitive with no corners. All three arrays are searched because a corner may
// use different entries for vertex, normal and texture.
int primitiva3d::indice_massimo() const
{
    int m = -1;
    for (int i = 0; i < numero; ++i)
        m = std::max({m, indici_vertici[i], indici_normali[i], indici_texture[i]});
    return m;
}

// Renumbers p after its vertices move to a later place in a joined geometry. With 100 vertices in
// g1 and 250 in g2, 150 is added to each index; swapping the two arguments reverses the sign.
void sposta_indici(primitiva3d* p, geometria3d* g1, geometria3d* g2)
{
    int d = g2->numero_vertici - g1->numero_vertici;
    for (int i = 0; i < p->numero; ++i) {
        p->indici_vertici[i] += d;
        p->indici_texture[i] += d;
        p->indici_normali[i] += d;
    }
}

// Linking -----------------------------------------------------------------------------------------

void primitiva3d::collega_geometria(geometria3d* g)
{
    int n = g->numero_vertici;
    // Every index is tested before any position is read. Normal and texture indices share the
    // vertex count as their limit, because all three address the same numbering.
    for (int i = 0; i < numero; ++i) {
        if (indici_vertici[i] < 0 || indici_vertici[i] >= n)
            ERRORE_FATALE("IndVertici errato", indici_vertici[i]);
        if (indici_texture[i] < 0 || indici_texture[i] >= n)
            ERRORE_FATALE("IndTexture errato", indici_texture[i]);
        if (indici_normali[i] < 0 || indici_normali[i] >= n)
            ERRORE_FATALE("IndNormali errato", indici_normali[i]);
    }
    // Fewer than three corners give no plane. raggio then keeps the -1 from the constructor, which
    // disegna_riflesso takes as nothing to reflect.
    if (numero < 3)
        return;

    const float* p0 = g->posizione(indici_vertici[0]);
    float minimo[3] = {p0[0], p0[1], p0[2]}, massimo[3] = {p0[0], p0[1], p0[2]};
    int lontano = 1;
    float distanza_lontano = 0.0f;
    // One pass collects the bounding box and the corner farthest from corner 0. Squared lengths
    // are enough for the comparison, and on a tie the earlier corner stays.
    for (int i = 1; i < numero; ++i) {
        const float* p = g->posizione(indici_vertici[i]);
        for (int c = 0; c < 3; ++c) {
            minimo[c] = std::min(minimo[c], p[c]);
            massimo[c] = std::max(massimo[c], p[c]);
        }
        float d[3] = {p[0] - p0[0], p[1] - p0[1], p[2] - p0[2]};
        if (quadrato(d) > distanza_lontano) {
            distanza_lontano = quadrato(d);
            lontano = i;
        }
    }
    for (int c = 0; c < 3; ++c)
        centro[c] = 0.5f * (minimo[c] + massimo[c]);
    // The radius is half the diagonal of the box: a box of 2 by 4 by 4 gives half sides 1, 2, 2
    // and a radius of 3.
    float r[3] = {centro[0] - minimo[0], centro[1] - minimo[1], centro[2] - minimo[2]};
    raggio = std::sqrt(quadrato(r));

    const float* pf = g->posizione(indici_vertici[lontano]);
    int terzo = 2;
    float migliore = 0.0f;
    // The third corner is the one whose cross product with the longest span is largest, so nearly
    // aligned corners don't spoil the normal. If all corners lie on one line, none beats 0 and the
    // normal comes out as zero or close to it.
    for (int j = 1; j < numero; ++j) {
        if (j == lontano)
            continue;
        float v[3];
        calcola_normale(p0, pf, g->posizione(indici_vertici[j]), v);
        if (quadrato(v) > migliore) {
            migliore = quadrato(v);
            terzo = j;
        }
    }
    // Taking the two corners in index order keeps the winding. Corners (0,0,0), (1,0,0), (0,1,0)
    // give the normal (0,0,-1), so it points to the side from which they run clockwise. Without
    // the min and max, the sign would depend on which corner happened to be farthest.
    int basso = std::min(lontano, terzo), alto = std::max(lontano, terzo);
    const float* pl = g->posizione(indici_vertici[basso]);
    const float* ph = g->posizione(indici_vertici[alto]);
    float u[3] = {p0[0] - pl[0], p0[1] - pl[1], p0[2] - pl[2]};
    float w[3] = {ph[0] - pl[0], ph[1] - pl[1], ph[2] - pl[2]};
    piano[0] = u[1] * w[2] - u[2] * w[1];
    piano[1] = u[2] * w[0] - u[0] * w[2];
    piano[2] = u[0] * w[1] - u[1] * w[0];
    // The normal is left unnormalised, and this constant makes the plane equation zero at corner
    // 0. Users of piano must divide by the squared length, as disegna_riflesso does.
    piano[3] = -(piano[0] * p0[0] + piano[1] * p0[1] + piano[2] * p0[2]);
}

namespace {

// In-place quicksort of faces of n corners by their distance, largest first (middle element as pivot).
void ordina(int* indici, float* distanze, int lati, int primo, int ultimo)
{
    while (primo < ultimo) {
        float perno = distanze[(primo + ultimo) / 2];
        int i = primo, j = ultimo;
        // The strict comparisons stop on values equal to the pivot, which keeps both scans inside
        // the range. When the loop ends, primo..j holds values not below the pivot and i..ultimo
        // values not above it.
        while (i <= j) {
            while (distanze[i] > perno)
                ++i;
            while (distanze[j] < perno)
                --j;
            if (i <= j) {
                std::swap(distanze[i], distanze[j]);
                // All corners of a face move together with its distance, so entry f of distanze
                // still describes face f. Normal and texture indices are not moved here;
                // chiudi_collegamento rewrites them afterwards.
                for (int k = 0; k < lati; ++k)
                    std::swap(indici[i * lati + k], indici[j * lati + k]);
                ++i;
                --j;
            }
        }
        // Recurse into the smaller side, loop on the larger one.
        if (j - primo < ultimo - i) {
            ordina(indici, distanze, lati, primo, j);
            primo = i;
        } else {
            ordina(indici, distanze, lati, i, ultimo);
            ultimo = j;
        }
    }
}

// The end of linking triangles or quads: the largest face measure becomes the primitive's own; on a
// drawable geometry the faces are sorted by their measure and normals and texture take the vertex indices.
template <class P>
void chiudi_collegamento(P& p, const geometria3d* g, int facce, float massimo)
{
    if (massimo > 0.0f)
        p.valori_a[0] = massimo;
    // With FLAG at 1 the primitive is drawn by glDrawElements, which can draw just a leading run
    // of faces. Sorting by falling range puts the faces to keep at a distance at the front.
    if (g->FLAG == 1) {
        if (facce > 1)
            p.ordina_facce(0, facce - 1);
        // glDrawElements uses one index per corner for all arrays, so separate normal and texture
        // indices cannot survive. The copy must follow the sort, or the three arrays would
        // disagree.
        std::memcpy(p.indici_normali, p.indici_vertici, sizeof(int) * p.numero);
        std::memcpy(p.indici_texture, p.indici_vertici, sizeof(int) * p.numero);
    }
}

}  // namespace

// primo and ultimo are face numbers, both included, not corner positions.
void primitiva_tri::ordina_facce(int primo, int ultimo)
{
    ordina(indici_vertici, valori_b, 3, primo, ultimo);
}

void primitiva_quad::ordina_facce(int primo, int ultimo)
{
    ordina(indici_vertici, valori_b, 4, primo, ultimo);
}

// The base version must run first, since it checks the indices that are used here to fetch
// positions.
void primitiva_tri::collega_geometria(geometria3d* g)
{
    primitiva3d::collega_geometria(g);
    int facce = 0;
    float massimo = 0.0f;
    // Counts whole triangles and ignores leftover corners: with 7 corners, t takes the values 0
    // and 1.
    for (int t = 0; 3 * t < numero - 2; ++t, ++facce) {
        const float* a = g->posizione(indici_vertici[3 * t]);
        const float* b = g->posizione(indici_vertici[3 * t + 1]);
        const float* c = g->posizione(indici_vertici[3 * t + 2]);
        // A triangle's draw range is 256 times its shortest side, so thin ones disappear early:
        // sides 3, 4 and 5 give 768. The maximum with the stored value means that linking again
        // can raise a range but not lower it.
        float lato = std::min({distanza(a, b), distanza(b, c), distanza(c, a)});
        valori_b[t] = std::max(valori_b[t], 256.0f * lato);
        massimo = std::max(massimo, valori_b[t]);
    }
    chiudi_collegamento(*this, g, facce, massimo);
}

void primitiva_quad::collega_geometria(geometria3d* g)
{
    primitiva3d::collega_geometria(g);
    int facce = 0;
    float massimo = 0.0f;
    for (int q = 0; 4 * q < numero - 3; ++q, ++facce) {
        const float* p0 = g->posizione(indici_vertici[4 * q]);
        const float* p1 = g->posizione(indici_vertici[4 * q + 1]);
        const float* p2 = g->posizione(indici_vertici[4 * q + 2]);
        const float* p3 = g->posizione(indici_vertici[4 * q + 3]);
        // gr takes the longer of sides 0-1 and 2-3, o the longer of sides 3-0 and 1-2. A quad
        // measuring 2 along the first pair and 10 along the second has gr 512 and o 2560; its
        // range is 512, or 2560 when bit 0 of flag is set.
        float gr = 256.0f * std::max(distanza(p0, p1), distanza(p2, p3));
        float o = 256.0f * std::max(distanza(p0, p3), distanza(p1, p2));
        float misura = (flag & 1) ? o : std::min(gr, o);
        valori_b[q] = std::max(valori_b[q], misura);
        massimo = std::max(massimo, valori_b[q]);
    }
    chiudi_collegamento(*this, g, facce, massimo);
}

void primitiva_billboard::collega_geometria(geometria3d* g)
{
    primitiva3d::collega_geometria(g);
    if (numero < 4)
        return;
    // Each group of four corners keeps the horizontal length of edge 0-1 in slot 4b+1 and that of
    // edge 2-3 in slot 4b+2, for use when drawing. Slot 0 holds the range of the whole primitive,
    // 512 times the widest edge, so a width of 2 gives 1024.
    for (int b = 0; 4 * b < numero - 3; ++b) {
        const int* v = indici_vertici + 4 * b;
        valori_a[4 * b + 1] =
            std::max(valori_a[4 * b + 1], distanza_orizzontale(g->posizione(v[0]), g->posizione(v[1])));
        valori_a[4 * b + 2] =
            std::max(valori_a[4 * b + 2], distanza_orizzontale(g->posizione(v[2]), g->posizione(v[3])));
        valori_a[0] = std::max({valori_a[0], 512.0f * valori_a[4 * b + 1], 512.0f * valori_a[4 * b + 2]});
    }
}

void primitiva_bboard::collega_geometria(geometria3d* g)
{
    primitiva3d::collega_geometria(g);
    if (numero < 4)
        return;
    // One board takes 64 corners: 16 views of four corners each. Range and heading come from the
    // first view and go into the board's first two value slots.
    for (int b = 0; 64 * b < numero - 3; ++b) {
        const float* c0 = g->posizione(indici_vertici[64 * b]);
        const float* c1 = g->posizione(indici_vertici[64 * b + 1]);
        const float* c2 = g->posizione(indici_vertici[64 * b + 2]);
        valori_a[64 * b] = std::max({valori_a[64 * b], 256.0f * distanza(c0, c1), 256.0f * distanza(c1, c2)});
        // The heading of edge 0-1 in the horizontal plane. settore_bboard adds it to the viewing
        // angle to choose a view.
        valori_a[64 * b + 1] = std::atan2(c1[2] - c0[2], c1[0] - c0[0]);
    }
}

void primitiva_mesh::collega_geometria(geometria3d* g)
{
    primitiva3d::collega_geometria(g);
    // A negative maximum distance asks for it to be worked out here, as converti_striscia_in_mesh
    // does with -1. A limit read from a file as zero or more is left alone.
    if (valori_a[1] >= 0.0f || numero < 3)
        return;
    // p runs through 0, 4, 10, 16 and so on, comparing corner p with corner p+2. A mesh of 9
    // corners is measured between 0 and 2 and between 4 and 6.
    for (int p = 0; p < numero - 2; p += (p == 0 ? 4 : 6)) {
        float d = distanza(g->posizione(indici_vertici[p]), g->posizione(indici_vertici[p + 2]));
        valori_a[1] = std::max(valori_a[1], 256.0f * d);
    }
}

// Files -------------------------------------------------------------------------------------------

void primitiva3d::scrivi(std::FILE* f)
{
    ::scrivi(f, "%s V: %d F: %d\n\n", tipo, numero, flag);
    // The parameters of the subclass go between the header and the corners, the place where
    // leggi_primitiva calls leggi_parametri. Both sides must change together.
    scrivi_parametri(f);
    for (int i = 0; i < numero; ++i)
        ::scrivi(f, "\t%d %d %d\n", indici_vertici[i], indici_normali[i], indici_texture[i]);
}

void primitiva_surf_rot::scrivi_parametri(std::FILE* f)
{
    ::scrivi(f, "NGIRI: %d NPASSI: %d\n", NGIRI, NPASSI);
}

// Accepts two layouts, told apart by the first letter. "NGIRI: 4 NPASSI: 8" is labelled; in the
// bare form "4 8" the first word is itself the value of NGIRI, and the integer after it is NPASSI.
void primitiva_surf_rot::leggi_parametri(std::FILE* f)
{
    char parola[lunghezza_parola];
    leggi_parola(f, parola);
    int valore = leggi_intero(f);
    if (parola[0] == 'N') {
        NGIRI = valore;
        leggi_parola(f, parola);
        NPASSI = leggi_intero(f);
    } else {
        NPASSI = valore;
        NGIRI = std::atoi(parola);
    }
}

// Three decimals are written, so finer detail is lost on reload: 12.3456 returns as 12.346.
void primitiva_mesh::scrivi_parametri(std::FILE* f)
{
    ::scrivi(f, "MINDIST: %1.3f MAXDIST: %1.3f\n", valori_a[0], valori_a[1]);
}

// The same two layouts as for primitiva_surf_rot, with M marking the labelled one. In the bare
// form the first word is the minimum distance and the next number the maximum.
void primitiva_mesh::leggi_parametri(std::FILE* f)
{
    char parola[lunghezza_parola];
    leggi_parola(f, parola);
    float valore = leggi_reale(f);
    if (parola[0] == 'M') {
        valori_a[0] = valore;
        leggi_parola(f, parola);
        valori_a[1] = leggi_reale(f);
    } else {
        valori_a[1] = valore;
        valori_a[0] = static_cast<float>(std::atof(parola));
    }
}

// Reads both layouts of a primitive and returns an object owned by the caller. p is declared
// outside the try block so that the handler can release a half-read one.
primitiva3d* leggi_primitiva(std::FILE* f)
{
    primitiva3d* p = nullptr;
    try {
        char tipo[lunghezza_parola], w[lunghezza_parola];
        leggi_parola(f, tipo);
        leggi_parola(f, w);
        // Every corner takes at least three numbers of two bytes.
        auto controlla = [f](int n, int numeri) {
            // The count comes from the file, so it is tested before crea_primitiva allocates for
            // it. The throw is caught below and reported as a loading failure.
            if (!conteggio_plausibile(f, static_cast<long>(n) * numeri, 2))
                throw testo_lettura_fallita;
        };
        // In the labelled layout the second word is the "V:" written by scrivi, as in "TRI V: 6 F:
        // 0". Otherwise that word is the material number and the corner count follows it.
        if (w[0] == 'V') {
            int n = leggi_intero(f);
            controlla(n, 3);
            p = crea_primitiva(tipo, n);
            leggi_parola(f, w);
            p->flag = leggi_intero(f);
            p->leggi_parametri(f);
            for (int i = 0; i < n; ++i) {
                p->indici_vertici[i] = leggi_intero(f);
                p->indici_normali[i] = leggi_intero(f);
                p->indici_texture[i] = leggi_intero(f);
            }
        } else {
            int materiale = std::atoi(w);
            int n = leggi_intero(f);
            controlla(n, 4);
            p = crea_primitiva(tipo, n);
            salta_parole(f, 2);
            p->indice_materiale = materiale;
            p->leggi_parametri(f);
            // This layout has four numbers per corner and a different order: vertex, one ignored,
            // texture, normal. The labelled one has vertex, normal, texture.
            for (int i = 0; i < n; ++i) {
                p->indici_vertici[i] = leggi_intero(f);
                leggi_intero(f);
                p->indici_texture[i] = leggi_intero(f);
                p->indici_normali[i] = leggi_intero(f);
            }
        }
        // Strips are replaced by an equal triangle mesh before the caller sees them. Until the new
        // mesh exists p still points to the strip, so a failed conversion releases the strip in
        // the handler.
        if (primitiva3d* m = converti_striscia_in_mesh(p)) {
            rilascia(p);
            p = m;
        }
        return p;
    } catch (...) {
        rilascia(p);
        FALLISCI(testo_caricare);
    }
}

// Returns null, leaving p untouched, for other types and for strips under three corners. The new
// mesh belongs to the caller, who must still release p.
primitiva3d* converti_striscia_in_mesh(primitiva3d* p)
{
    if (std::strcmp(p->tipo, "QUAS") != 0 && std::strcmp(p->tipo, "TRIS") != 0)
        return nullptr;
    int n = p->numero;
    if (n < 3)
        return nullptr;
    // A strip of n corners holds n-2 triangles: 6 corners make 4 triangles, stored as 12 separate
    // corners.
    primitiva_mesh* m = new primitiva_mesh(3 * (n - 2));
    for (int i = 2; i < n; ++i) {
        // Every second triangle of a strip runs the other way, so its first two corners are
        // swapped to keep one winding. Corners 0 to 3 give the triangles 0,1,2 and 2,1,3.
        int a = (i % 2 == 0) ? i - 2 : i - 1;
        int b = (i % 2 == 0) ? i - 1 : i - 2;
        const int angoli[3] = {a, b, i};
        for (int k = 0; k < 3; ++k) {
            int d = 3 * (i - 2) + k;
            m->indici_vertici[d] = p->indici_vertici[angoli[k]];
            m->indici_normali[d] = p->indici_normali[angoli[k]];
            m->indici_texture[d] = p->indici_texture[angoli[k]];
        }
    }
    m->valori_a[0] = -1000.0f;
    // The negative maximum makes primitiva_mesh::collega_geometria compute the real one; until
    // then, disegna rejects the mesh at any distance of zero or more.
    m->valori_a[1] = -1.0f;
    m->indice_materiale = p->indice_materiale;
    return m;
}

void primitiva3d::scrivi_obj(std::FILE* f)
{
    int lati = std::strcmp(tipo, "TRI") == 0 ? 3 : std::strcmp(tipo, "QUAD") == 0 ? 4 : 0;
    if (lati == 0) {
        ::scrivi(f, "# Salvataggio %s come Obj non ancora implementato\n", tipo);
        return;
    }
    // Faces go out last to first with their corners reversed, which turns the winding around. OBJ
    // indices start at 1 and are ordered vertex, texture, normal, so a triangle using entries 0,
    // 1, 2 is written as 3, 2, 1.
    for (int faccia = numero / lati - 1; faccia >= 0; --faccia) {
        ::scrivi(f, "f ");
        for (int k = lati - 1; k >= 0; --k) {
            int i = faccia * lati + k;
            ::scrivi(f, "%d/%d/%d ", indici_vertici[i] + 1, indici_texture[i] + 1, indici_normali[i] + 1);
        }
        ::scrivi(f, "\n");
    }
}

// Copy and merge ----------------------------------------------------------------------------------

void primitiva3d::copia_in(primitiva3d* copia) const
{
    // copia must have been created with the same numero, since the arrays are filled without a
    // size check. Plane, centre and radius are not copied; collega_geometria computes them for the
    // copy.
    copia->flag = flag;
    std::memcpy(copia->indici_vertici, indici_vertici, sizeof(int) * numero);
    std::memcpy(copia->indici_normali, indici_normali, sizeof(int) * numero);
    std::memcpy(copia->indici_texture, indici_texture, sizeof(int) * numero);
    std::memcpy(copia->valori_a, valori_a, sizeof(float) * dimensione_valori(numero));
    std::memcpy(copia->valori_b, valori_b, sizeof(float) * dimensione_valori(numero));
}

primitiva3d* primitiva3d::clona()
{
    try {
        // Creating by tag gives the copy the class that matches tipo, so its virtual methods
        // behave like those of the source.
        primitiva3d* c = crea_primitiva(tipo, numero);
        copia_in(c);
        return c;
    } catch (...) {
        FALLISCI("Impossibile clonare Primitiva");
    }
}

primitiva3d* primitiva_surf_rot::clona()
{
    primitiva3d* c = primitiva3d::clona();
    // The cast relies on the base version having created the object from the tag SROT, which
    // yields this class.
    auto* s = static_cast<primitiva_surf_rot*>(c);
    s->NGIRI = NGIRI;
    s->NPASSI = NPASSI;
    return c;
}

// Appends the corners of altra and returns 1, or returns 0 with nothing changed if the types
// differ. altra is neither altered nor released. Its indices are taken as they are, so they must
// already refer to the same geometry, with sposta_indici applied beforehand if needed.
int primitiva3d::fondi(primitiva3d* altra)
{
    if (std::strcmp(tipo, altra->tipo) != 0)
        return 0;
    int totale = numero + altra->numero;
    int *v = nullptr, *nn = nullptr, *t = nullptr;
    float *a = nullptr, *b = nullptr;
    // All new arrays are obtained before an old one is freed, so a failure leaves this primitive
    // whole. b needs no delete in the handler: it is the last allocation, and if that throws, b is
    // still null.
    try {
        v = nuovo_array<int>(totale);
        nn = nuovo_array<int>(totale);
        t = nuovo_array<int>(totale);
        a = nuovo_array<float>(dimensione_valori(totale));
        b = nuovo_array<float>(dimensione_valori(totale));
    } catch (...) {
        delete[] v;
        delete[] nn;
        delete[] t;
        delete[] a;
        FALLISCI("Impossibile fondere prim");
    }
    auto unisci = [this, altra](int* dest, const int* mio, const int* suo) {
        std::memcpy(dest, mio, sizeof(int) * numero);
        std::memcpy(dest + numero, suo, sizeof(int) * altra->numero);
    };
    unisci(v, indici_vertici, altra->indici_vertici);
    unisci(nn, indici_normali, altra->indici_normali);
    unisci(t, indici_texture, altra->indici_texture);
    // Just this primitive's own values are carried over. The slots for the added corners stay 0
    // until collega_geometria is run again and measures the new faces.
    std::memcpy(a, valori_a, sizeof(float) * dimensione_valori(numero));
    std::memcpy(b, valori_b, sizeof(float) * dimensione_valori(numero));
    delete[] indici_vertici;
    delete[] indici_normali;
    delete[] indici_texture;
    delete[] valori_a;
    delete[] valori_b;
    indici_vertici = v;
    indici_normali = nn;
    indici_texture = t;
    valori_a = a;
    valori_b = b;
    // numero changes last because the copies above still need the old count, both as a length and
    // as the offset for the appended part.
    numero = totale;
    return 1;
}

int primitiva_quad::fondi(primitiva3d* altra)
{
    // The flag must match as well: its bit 0 decides how linking measures each quad, and the
    // merged primitive has a single flag for all its faces.
    if (std::strcmp(tipo, altra->tipo) != 0 || flag != altra->flag)
        return 0;
    return primitiva3d::fondi(altra);
}

int primitiva_mesh::fondi(primitiva3d* altra)
{
    if (std::strcmp(tipo, altra->tipo) != 0)
        return 0;
    if (numero < 2 || altra->numero < 2)
        ERRORE_FATALE("i Livello errato", altra->numero);
    // A mesh has one distance range for all its triangles, so merging needs equal limits within
    // 0.0001. Maximums of 50 and 50.001 are refused.
    if (std::fabs(valori_a[0] - altra->valori_a[0]) > 1e-4f || std::fabs(valori_a[1] - altra->valori_a[1]) > 1e-4f)
        return 0;
    return primitiva3d::fondi(altra);
}

// Drawing -----------------------------------------------------------------------------------------

int facce_tri_da_disegnare(const float* b, int facce, float x)
{
    int n = facce;
    while (n > 0 && x > b[n - 1])
        n = (3 * n) / 4;
    return n;
}

// The same reduction for quads. It differs for a NaN distance, which fails the <= test each time
// and ends at 0, where the triangle version keeps every face.
int facce_quad_da_disegnare(const float* b, int facce, float x)
{
    int n = facce;
    while (n > 0) {
        if (x <= b[n - 1])
            return n;
        n = (3 * n) / 4;
    }
    return 0;
}

int settore_bboard(float imbardata, float angolo)
{
    // The sector constant is 6.284, not 2 pi: the views were drawn for it.
    float c = imbardata + angolo;
    if (c < 0.0f)
        c += 6.284f;
    // Each of the 16 sectors is 0.39275 wide, and adding 0.19, about half of that, centres sector
    // 0 on angle 0. An angle of 0.4 gives 1.50 and so sector 1; 6.2 gives 16.27, which the mask
    // below wraps back to 0.
    float s = (c + 0.19f) * 16.0f / 6.284f;
    // Converting a float outside the int range is undefined in C++. The test is written in negated
    // form so that NaN also ends up here.
    if (!(s > -2147483648.0f && s < 2147483648.0f))
        return 0;
    return static_cast<int>(s) & 15;
}

void primitiva3d::invia_angolo(geometria3d* g, int i)
{
    // Texture coordinates and normal must be sent before the vertex, because glVertex takes
    // whatever values are current. Each is left out if its array is off or its index is not valid.
    if ((g->array_attivi & ARRAY_COORD_TEX) && g->indice_valido(indici_texture[i])) {
        const float* t = g->valore(indici_texture[i], 2);
        glTexCoord2f(t[0], t[1]);
    }
    if ((g->array_attivi & ARRAY_NORMALI) && g->indice_valido(indici_normali[i]))
        glNormal3fv(g->valore(indici_normali[i], 1));
    if (g->indice_valido(indici_vertici[i]))
        glVertex3fv(g->posizione(indici_vertici[i]));
}

void primitiva3d::disegna_immediato(mondo3d* mondo, geometria3d* g, float x, int lati, unsigned modo,
                                    bool per_faccia)
{
    // A negative x asks for the distance to be measured for each face. If the world is not valid,
    // d stays negative and passes the range test, so all faces are drawn.
    const bool ricalcola = per_faccia && x < 0.0f && mondo_valido(mondo);
    const float* m = ricalcola ? mondo->ottieni_matrice(GL_MODELVIEW) : nullptr;
    glBegin(modo);
    for (int f = 0; (f + 1) * lati <= numero; ++f) {
        if (per_faccia) {
            float d = x;
            if (ricalcola) {
                // The first corner stands for the whole face, so a large face is judged by that
                // point alone.
                const float* p = g->posizione(indici_vertici[f * lati]);
                d = mondo->calcola_distanza_lod(p[0], p[1], p[2], m);
            }
            if (d > valori_b[f])
                continue;
        }
        for (int k = 0; k < lati; ++k)
            invia_angolo(g, f * lati + k);
    }
    glEnd();
}

void primitiva_tri::disegna(mondo3d* mondo, geometria3d* g, float x)
{
    // The size of a negative x still counts against the overall range: with a range of 768, -500
    // goes on and -800 is dropped. valori_a[0] is the largest face range, so beyond it no face
    // would remain.
    if (x > valori_a[0] || -x > valori_a[0])
        return;
    if (g->FLAG == 1) {
        int n = facce_tri_da_disegnare(valori_b, numero / 3, x);
        // The indices select entries from the vertex arrays, so the geometry's arrays must be
        // enabled before this call. disegna_marca does that for the mirror.
        if (n > 0)
            glDrawElements(GL_TRIANGLES, 3 * n, GL_UNSIGNED_INT, indici_vertici);
        return;
    }
    disegna_immediato(mondo, g, x, 3, GL_TRIANGLES, true);
}

void primitiva_quad::disegna(mondo3d* mondo, geometria3d* g, float x)
{
    if (x > valori_a[0] || -x > valori_a[0])
        return;
    if (g->FLAG == 1) {
        int n = facce_quad_da_disegnare(valori_b, numero / 4, x);
        if (n > 0)
            glDrawElements(GL_QUADS, 4 * n, GL_UNSIGNED_INT, indici_vertici);
        return;
    }
    disegna_immediato(mondo, g, x, 4, GL_QUADS, true);
}

void primitiva_mesh::disegna(mondo3d* mondo, geometria3d* g, float x)
{
    if (x < 0.0f && mondo_valido(mondo) && numero > 0) {
        // A mesh is shown or hidden as a whole, so a negative x is replaced by the distance to its
        // first corner.
        const float* p = g->posizione(indici_vertici[0]);
        x = mondo->calcola_distanza_lod(p[0], p[1], p[2], mondo->ottieni_matrice(GL_MODELVIEW));
    }
    // The minimum is included and the maximum is not, so meshes with ranges 0 to 50 and 50 to 200
    // don't both appear at a distance of 50.
    if (x < valori_a[0] || x >= valori_a[1])
        return;
    if (g->FLAG == 1) {
        if (numero >= 3)
            glDrawElements(GL_TRIANGLES, numero, GL_UNSIGNED_INT, indici_vertici);
        return;
    }
    disegna_immediato(mondo, g, x, 3, GL_TRIANGLES, false);
}

void primitiva_billboard::disegna(mondo3d* mondo, geometria3d* g, float x)
{
    if (!mondo_valido(mondo) || numero < 4 || x > valori_a[0] || valori_a[0] < -x)
        return;
    // The pair gives the horizontal axis (c, 0, s) shared by all billboards. Each quad is rebuilt
    // along it from corners 1 and 2; corners 0 and 3 supply just texture coordinates. With c = 1,
    // s = 0, both widths 2 and corner 1 at x = 5, the first edge runs from 3 to 7.
    const float c = mondo->coseno_billboard, s = mondo->seno_billboard;
    glBegin(GL_QUADS);
    for (int b = 0; 4 * b + 3 < numero; ++b) {
        const float* p = g->posizione(indici_vertici[4 * b + 1]);
        const float* q = g->posizione(indici_vertici[4 * b + 2]);
        float e = valori_a[4 * b + 1], w = valori_a[4 * b + 2];
        glNormal3f(0.0f, 1.0f, 0.0f);
        g->invia_coord_tex(indici_texture[4 * b]);
        glVertex3f(p[0] - c * e, p[1], p[2] - s * e);
        g->invia_coord_tex(indici_texture[4 * b + 1]);
        glVertex3f(p[0] + c * w, p[1], p[2] + s * w);
        // This normal is perpendicular to the axis (c, 0, s), so it faces out of the rebuilt quad;
        // the first two corners use a vertical one instead.
        glNormal3f(-s, 0.0f, c);
        g->invia_coord_tex(indici_texture[4 * b + 2]);
        glVertex3f(q[0] + c * w, q[1], q[2] + s * w);
        g->invia_coord_tex(indici_texture[4 * b + 3]);
        glVertex3f(q[0] - c * e, q[1], q[2] - s * e);
    }
    glEnd();
}

void primitiva_bboard::disegna(mondo3d* mondo, geometria3d* g, float x)
{
    if (!mondo_valido(mondo) || numero < 64)
        return;
    const float* m = mondo->ottieni_matrice(GL_MODELVIEW);
    float imbardata = std::atan2(m[2], m[0]);
    glBegin(GL_QUADS);
    // Boards with fewer than 64 corners are left out, because the chosen sector may point at any
    // of the 16 views.
    for (int b = 0; 64 * b + 64 <= numero; ++b) {
        float d = x;
        if (x < 0.0f) {
            const float* p = g->posizione(indici_vertici[64 * b]);
            d = mondo->calcola_distanza_lod(p[0], p[1], p[2], m);
        }
        if (d > valori_a[64 * b])
            continue;
        int s = settore_bboard(imbardata, valori_a[64 * b + 1]);
        for (int k = 0; k < 4; ++k) {
            // Picks the four corners of view s: board 1 with sector 3 uses corners 76 to 79.
            int i = 64 * b + 4 * s + k;
            if (g->FLAG == 1) {
                if (g->indice_valido(indici_vertici[i]))
                    glArrayElement(indici_vertici[i]);
            } else {
                invia_angolo(g, i);
            }
        }
    }
    glEnd();
}

// Mirror ------------------------------------------------------------------------------------------

void primitiva3d::disegna_marca(mondo3d* mondo, geometria3d* g, float x)
{
    // disegna_riflesso calls this twice with the same x, first to set the mark and then to clear
    // it. Both passes must cover the same pixels, so anything that changes the shape drawn has to
    // apply to both.
    g->attiva_array();
    g->imposta_array(0);
    disegna(mondo, g, x);
    g->disattiva_array();
}

void primitiva3d::disegna_riflesso(mondo3d* mondo, geometria3d* g, float x)
{
    if (!mondo_valido(mondo) || raggio < 0.0f)
        return;
    matrice4 m;
    mondo->copia_matrice(GL_MODELVIEW, m.m);
    // The plane and the centre in eye space.
    float n[3] = {m[0] * piano[0] + m[4] * piano[1] + m[8] * piano[2],
                  m[1] * piano[0] + m[5] * piano[1] + m[9] * piano[2],
                  m[2] * piano[0] + m[6] * piano[1] + m[10] * piano[2]};
    // Moves the plane constant to eye space, which holds when the matrix is a rotation plus a
    // translation, without scaling. The plane y = 2 has constant -2; moved by -5 in y it gets -2 +
    // 5 = 3, which is y = -3.
    float d = piano[3] - (m[12] * n[0] + m[13] * n[1] + m[14] * n[2]);
    float c[3];
    for (int r = 0; r < 3; ++r)
        c[r] = m[r] * centro[0] + m[4 + r] * centro[1] + m[8 + r] * centro[2] + m[12 + r];
    float lod;
    // This exit must come before the OpenGL state is touched, since nothing on this path would
    // restore it.
    if (mondo->calcola_visibilita(&lod, c[0], c[1], c[2], raggio, 0.0f) == 0)
        return;

    // Reflection about the eye-space plane.
    float k = quadrato(n);
    // Dividing by the squared length allows a normal of any length; the fixed value keeps the
    // factor finite when the normal is almost zero. For n = (0,2,0) and d = 6, k is 4 and s is
    // -0.5, so y becomes -y - 6 and points at y = -3 stay in place.
    float s = k < 1e-6f ? -2000000.0f : -2.0f / k;
    matrice4 riflesso;
    for (int col = 0; col < 3; ++col) {
        for (int r = 0; r < 3; ++r)
            riflesso[col * 4 + r] = (r == col ? 1.0f : 0.0f) + s * n[r] * n[col];
        riflesso[col * 4 + 3] = 0.0f;
        riflesso[12 + col] = s * d * n[col];
    }
    riflesso[15] = 1.0f;

    // Mark the mirror in the stencil buffer, its depth pushed to the far plane.
    glEnable(GL_STENCIL_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.0f, 0.0f, 0.0f);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // With GL_ALWAYS the far depth replaces even nearer values, so the mirrored scene is not
    // hidden by depths already stored in the marked pixels.
    glDepthFunc(GL_ALWAYS);
    glDepthRange(1.0, 1.0);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    disegna_marca(mondo, g, x);

    // The mirrored world, inside the mark and beyond the mirror's plane.
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDepthFunc(GL_LEQUAL);
    glDepthRange(0.0, 1.0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_LIGHTING);
    const float r = raggio;
    // The negated mirror plane becomes the near plane, keeping what lies on the side away from the
    // normal, where the reflections of objects in front of the mirror fall.
    mondo->imposta_piano_frustum(PIANO_VICINO, -n[0], -n[1], -n[2], -d);
    // The four side planes pass through the eye and narrow the view to the mirror's bounding
    // sphere, measured at its centre's depth. For a centre at (0,0,-10) and radius 2, this one
    // keeps x >= -2 there and the next keeps x <= 2.
    mondo->imposta_piano_frustum(PIANO_SINISTRO, -c[2], 0.0f, c[0] - r, 0.0f);
    mondo->imposta_piano_frustum(PIANO_DESTRO, c[2], 0.0f, -c[0] - r, 0.0f);
    mondo->imposta_piano_frustum(PIANO_BASSO, 0.0f, -c[2], c[1] - r, 0.0f);
    mondo->imposta_piano_frustum(PIANO_ALTO, 0.0f, c[2], -c[1] - r, 0.0f);
    mondo->salva_matrice();
    mondo->carica_matrice(riflesso);
    // A reflection reverses the winding on screen, so the front face is switched while the
    // mirrored scene is drawn and set back to clockwise afterwards.
    glFrontFace(GL_CCW);
    mondo->inverti_orientamento_billboard();
    mondo->disegna_scena();
    mondo->inverti_orientamento_billboard();
    glFrontFace(GL_CW);
    mondo->ripristina_matrice();
    // The planes replaced above must be rebuilt for the rest of the frame, after the matrix has
    // been restored.
    mondo->calcola_piani_frustum();

    // Clear the mark by drawing the mirror again, which also restores its depth.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.0f, 0.0f, 0.0f);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 0, 0);
    // Replacing in all three cases clears the mark even where the depth test fails, as it does
    // behind nearer things drawn inside the mirror area.
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    disegna_marca(mondo, g, x);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_LIGHTING);
    glDisable(GL_STENCIL_TEST);
}
