// 4 x 4 matrices in the OpenGL convention and the engine's own projection and modelview stacks.
#pragma once

#include "KQ_Oggetti.h"

// 16 floats, column-major: element (row r, column c) is m[c * 4 + r]; translation in 12, 13, 14.
// A point p (column vector, w = 1) maps to M p.
struct matrice4 {
    float m[16];

    float& operator[](int i) { return m[i]; }
    const float& operator[](int i) const { return m[i]; }
};

// Builders: each overwrites m. Angles in radians; rotation axes are used as given (not normalised).
void costruisci_identita(matrice4& m);
void costruisci_rotazione(matrice4& m, float angolo, float x, float y, float z);
void costruisci_rotazione_seno_coseno(matrice4& m, float s, float c, float x, float y, float z);
void costruisci_traslazione(matrice4& m, float x, float y, float z);
void costruisci_scala(matrice4& m, float x, float y, float z);
void costruisci_frustum(matrice4& m, float l, float r, float b, float t, float n, float f);
void costruisci_ortogonale(matrice4& m, float l, float r, float b, float t, float n, float f);

// Right-multipliers: m = m x B, as glMultMatrix does.
void ruota_matrice(matrice4& m, float angolo, float x, float y, float z);
void ruota_matrice_seno_coseno(matrice4& m, float s, float c, float x, float y, float z);
void trasla_matrice(matrice4& m, float x, float y, float z);
void scala_matrice(matrice4& m, float x, float y, float z);
void moltiplica_frustum_matrice(matrice4& m, float l, float r, float b, float t, float n, float f);
void moltiplica_ortogonale_matrice(matrice4& m, float l, float r, float b, float t, float n, float f);

// out = a x b (b applied first). out may be the same matrix as a or b.
void moltiplica_matrici(const matrice4& a, const matrice4& b, matrice4& out);
// Inverse of a rotation plus translation; exact only without scale or projection.
void inverti_matrice_rigida(const matrice4& m, matrice4& out);

// The projection and modelview stacks of the render world, 64 deep each. Every change of a top is
// loaded into OpenGL at once, so GL's current matrix always equals the top of the selected stack;
// GL's own push and pop are never used. The render world derives from this class.
// Main (GL) thread only.
class pile_matrici3d : public oggetto {
public:
    static const int profondita_massima = 64;

    explicit pile_matrici3d(unsigned etichetta);

    void imposta_modo_matrice(unsigned modo_gl);   // GL_MODELVIEW or GL_PROJECTION; others ignored
    void carica_identita();
    void carica_matrice(const matrice4& m);
    void carica_matrice(const float* m);           // 16 floats, column-major
    void moltiplica_matrice(const matrice4& b);
    void ruota(float angolo, float x, float y, float z);
    void trasla(float x, float y, float z);
    void scala(float x, float y, float z);
    void moltiplica_frustum(float l, float r, float b, float t, float n, float f);
    void moltiplica_ortogonale(float l, float r, float b, float t, float n, float f);
    void salva_matrice();        // push; clamped at depth 63
    void ripristina_matrice();   // pop; clamped at depth 0, reloads the new top into GL
    void copia_matrice(unsigned modo_gl, float* out) const;   // top of the stack the mode names
    float* ottieni_matrice(unsigned modo_gl);                  // GL_PROJECTION: projection top, else modelview

    matrice4 pila[2][profondita_massima];   // [0] projection, [1] modelview; bottoms start all zero
    int profondita[2];                      // 0 .. 63
    int pila_corrente;                      // 0 projection, 1 modelview (selected at construction)

private:
    matrice4& cima() { return pila[pila_corrente][profondita[pila_corrente]]; }
    void carica_cima_gl();
};
