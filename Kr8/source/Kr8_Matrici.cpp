/*
 * Builds 4x4 float matrices stored column by column, and keeps one stack of them for projection
 * (index 0) and one for modelview (index 1). The builders fill a whole matrix; the helpers that
 * change one build a second and multiply it on the right, so the newest transform reaches a vertex
 * first. The stack methods work on cima() and then load the result into OpenGL. That load lands in
 * whichever GL matrix mode is current, so the mode must change through imposta_modo_matrice to
 * stay in step with pila_corrente.
 */
#include "Kr8_Matrici.h"

#include <GL/gl.h>
#include <cmath>
#include <cstring>

void costruisci_identita(matrice4& m)
{
    std::memset(m.m, 0, sizeof m.m);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// The axis must have length 1 and s, c must belong to one angle, or the result also scales. With s
// = 1, c = 0 and axis z, m[1] = 1 and m[4] = -1, so x turns into y.
void costruisci_rotazione_seno_coseno(matrice4& m, float s, float c, float x, float y, float z)
{
    const float t = 1.0f - c;
    m[0] = x * x * t + c;
    m[1] = x * y * t + z * s;
    m[2] = x * z * t - y * s;
    m[3] = 0.0f;
    m[4] = x * y * t - z * s;
    m[5] = y * y * t + c;
    m[6] = y * z * t + x * s;
    m[7] = 0.0f;
    m[8] = x * z * t + y * s;
    m[9] = y * z * t - x * s;
    m[10] = z * z * t + c;
    m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

// The angle is in radians, unlike glRotatef.
void costruisci_rotazione(matrice4& m, float angolo, float x, float y, float z)
{
    costruisci_rotazione_seno_coseno(m, std::sin(angolo), std::cos(angolo), x, y, z);
}

void costruisci_traslazione(matrice4& m, float x, float y, float z)
{
    costruisci_identita(m);
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void costruisci_scala(matrice4& m, float x, float y, float z)
{
    std::memset(m.m, 0, sizeof m.m);
    m[0] = x;
    m[5] = y;
    m[10] = z;
    m[15] = 1.0f;
}

// m[11] = -1 with m[15] = 0 makes w equal to -z, which gives the perspective divide. With n = 1, f
// = 3, m[10] = -2 and m[14] = -3: z = -1 ends at -1, z = -3 at 3 / 3 = 1. Opposite planes must
// differ.
void costruisci_frustum(matrice4& m, float l, float r, float b, float t, float n, float f)
{
    std::memset(m.m, 0, sizeof m.m);
    m[0] = 2.0f * n / (r - l);
    m[5] = 2.0f * n / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    m[11] = -1.0f;
    m[14] = -2.0f * f * n / (f - n);
}

// Here w stays 1. With l = 0, r = 640, x = 0 goes to -1 and x = 640 to 1.
void costruisci_ortogonale(matrice4& m, float l, float r, float b, float t, float n, float f)
{
    std::memset(m.m, 0, sizeof m.m);
    m[0] = 2.0f / (r - l);
    m[5] = 2.0f / (t - b);
    m[10] = -2.0f / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
    m[15] = 1.0f;
}

void moltiplica_matrici(const matrice4& a, const matrice4& b, matrice4& out)
{
    // The product is gathered in r because out may be a or b, as in the helpers below that pass m
    // twice.
    matrice4 r;
    for (int riga = 0; riga < 4; ++riga) {
        for (int col = 0; col < 4; ++col) {
            float somma = 0.0f;
            for (int k = 0; k < 4; ++k)
                somma += a[k * 4 + riga] * b[col * 4 + k];
            r[col * 4 + riga] = somma;
        }
    }
    out = r;
}

void ruota_matrice(matrice4& m, float angolo, float x, float y, float z)
{
    matrice4 b;
    costruisci_rotazione(b, angolo, x, y, z);
    moltiplica_matrici(m, b, m);
}

void ruota_matrice_seno_coseno(matrice4& m, float s, float c, float x, float y, float z)
{
    matrice4 b;
    costruisci_rotazione_seno_coseno(b, s, c, x, y, z);
    moltiplica_matrici(m, b, m);
}

void trasla_matrice(matrice4& m, float x, float y, float z)
{
    matrice4 b;
    costruisci_traslazione(b, x, y, z);
    moltiplica_matrici(m, b, m);
}

void scala_matrice(matrice4& m, float x, float y, float z)
{
    matrice4 b;
    costruisci_scala(b, x, y, z);
    moltiplica_matrici(m, b, m);
}

void moltiplica_frustum_matrice(matrice4& m, float l, float r, float b, float t, float n, float f)
{
    matrice4 p;
    costruisci_frustum(p, l, r, b, t, n, f);
    moltiplica_matrici(m, p, m);
}

void moltiplica_ortogonale_matrice(matrice4& m, float l, float r, float b, float t, float n, float f)
{
    matrice4 p;
    costruisci_ortogonale(p, l, r, b, t, n, f);
    moltiplica_matrici(m, p, m);
}

// Transposes the 3x3 part and turns the negated translation by it. This inverts rotation plus
// translation only: a scale of 2 would stay 2, not become 0.5.
void inverti_matrice_rigida(const matrice4& m, matrice4& out)
{
    matrice4 r;
    r[0] = m[0];
    r[1] = m[4];
    r[2] = m[8];
    r[4] = m[1];
    r[5] = m[5];
    r[6] = m[9];
    r[8] = m[2];
    r[9] = m[6];
    r[10] = m[10];
    r[3] = r[7] = r[11] = 0.0f;
    r[12] = -(m[0] * m[12] + m[1] * m[13] + m[2] * m[14]);
    r[13] = -(m[4] * m[12] + m[5] * m[13] + m[6] * m[14]);
    r[14] = -(m[8] * m[12] + m[9] * m[13] + m[10] * m[14]);
    r[15] = 1.0f;
    out = r;
}

// Starts on modelview, GL's own initial mode. The levels are zero, not identity, and products with
// zero stay zero, so load a matrix first.
pile_matrici3d::pile_matrici3d(unsigned etichetta)
    : oggetto(etichetta), profondita{0, 0}, pila_corrente(1)
{
    std::memset(pila, 0, sizeof pila);
}

void pile_matrici3d::carica_cima_gl()
{
    glLoadMatrixf(cima().m);
}

// Other modes change neither GL nor the index, so the two stay paired.
void pile_matrici3d::imposta_modo_matrice(unsigned modo_gl)
{
    if (modo_gl == GL_MODELVIEW) {
        glMatrixMode(GL_MODELVIEW);
        pila_corrente = 1;
    } else if (modo_gl == GL_PROJECTION) {
        glMatrixMode(GL_PROJECTION);
        pila_corrente = 0;
    }
}

void pile_matrici3d::carica_identita()
{
    glLoadIdentity();
    costruisci_identita(cima());
}

void pile_matrici3d::carica_matrice(const matrice4& m)
{
    carica_matrice(m.m);
}

void pile_matrici3d::carica_matrice(const float* m)
{
    glLoadMatrixf(m);
    std::memcpy(cima().m, m, sizeof(float) * 16);
}

void pile_matrici3d::moltiplica_matrice(const matrice4& b)
{
    moltiplica_matrici(cima(), b, cima());
    carica_cima_gl();
}

void pile_matrici3d::ruota(float angolo, float x, float y, float z)
{
    ruota_matrice(cima(), angolo, x, y, z);
    carica_cima_gl();
}

void pile_matrici3d::trasla(float x, float y, float z)
{
    trasla_matrice(cima(), x, y, z);
    carica_cima_gl();
}

void pile_matrici3d::scala(float x, float y, float z)
{
    scala_matrice(cima(), x, y, z);
    carica_cima_gl();
}

void pile_matrici3d::moltiplica_frustum(float l, float r, float b, float t, float n, float f)
{
    moltiplica_frustum_matrice(cima(), l, r, b, t, n, f);
    carica_cima_gl();
}

void pile_matrici3d::moltiplica_ortogonale(float l, float r, float b, float t, float n, float f)
{
    moltiplica_ortogonale_matrice(cima(), l, r, b, t, n, f);
    carica_cima_gl();
}

// Copies the top one level up; GL needs no load as the value is the same. At the last level d
// stays and the matrix is copied onto itself.
void pile_matrici3d::salva_matrice()
{
    int& d = profondita[pila_corrente];
    const matrice4 vecchia = pila[pila_corrente][d];
    if (d < profondita_massima - 1)
        ++d;
    pila[pila_corrente][d] = vecchia;
}

void pile_matrici3d::ripristina_matrice()
{
    int& d = profondita[pila_corrente];
    // At depth 0 the top stays and is only loaded again.
    if (d > 0)
        --d;
    carica_cima_gl();
}

void pile_matrici3d::copia_matrice(unsigned modo_gl, float* out) const
{
    const int p = modo_gl == GL_PROJECTION ? 0 : 1;
    std::memcpy(out, pila[p][profondita[p]].m, sizeof(float) * 16);
}

// Points into the stack: writes through it reach GL only at a later load, and after salva_matrice
// it names the saved level, not the new top.
float* pile_matrici3d::ottieni_matrice(unsigned modo_gl)
{
    const int p = modo_gl == GL_PROJECTION ? 0 : 1;
    return pila[p][profondita[p]].m;
}
