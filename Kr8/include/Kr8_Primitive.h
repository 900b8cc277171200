// Engine nodes: the base of compositions and primitives, the retained node groups they are kept in, and
// the primitives.
#pragma once

#include "KQ_Oggetti.h"

#include <cstdio>

// Type codes kept in the tag field of engine nodes.
enum : unsigned {
    tipo_nodo_gruppo = 0,
    tipo_nodo_primitiva = 4,
    tipo_nodo_composizione = 5,
};

// Base of compositions and primitives. The tag field holds the numeric type code.
class nodo3d : public oggetto {
public:
    nodo3d(int codice_tipo, int secondo_codice);
    ~nodo3d() override;

    int flag_passate;     // OR of the pass-mask bits of what the node draws; 0 at construction
    int codice_tipo;      // same value as the tag: 0 group, 4 primitive, 5 composition
    int secondo_codice;
    int attivo;           // 1 at construction
};

// Growable array of retained nodes that keeps the OR of its members' pass flags.
class gruppo_nodi3d : public nodo3d {
public:
    // A negative capacity is a level-2 failure, thrown.
    gruppo_nodi3d(int codice_tipo, int secondo_codice, int capacita);
    ~gruppo_nodi3d() override;

    int aggiungi(nodo3d* n);    // retains n; returns the new count
    int rimuovi(nodo3d* n);     // releases n when present (last element moves into its slot); returns the count
    nodo3d* elemento(int i);    // outside 0 .. numero - 1: fatal "indice errato in nodo_gruppo3d"

    nodo3d** elementi;          // owned array of retained nodes
    int numero;
    int capacita;

private:
    void ricalcola_flag();
};

// Primitives ------------------------------------------------------------------------------------------

class mondo3d;
class geometria3d;

// A list of polygon corners, each a triple of indices (vertex, normal, texture) into the current geometry
// of its composition. Made from a four-letter type word by crea_primitiva; linking checks the indices and
// computes the bounding sphere, the plane and the per-face level-of-detail distances.
class primitiva3d : public nodo3d {
public:
    // A and B get at least 2 entries each (zeroed), so every kind's fixed slots exist.
    primitiva3d(const char* tipo, int numero);
    ~primitiva3d() override = 0;

    virtual void scrivi_obj(std::FILE* f);
    virtual primitiva3d* clona();
    virtual int fondi(primitiva3d* altra);               // 1 when merged
    virtual void collega_geometria(geometria3d* g);
    virtual void disegna_riflesso(mondo3d* mondo, geometria3d* g, float distanza);
    // distanza: LOD distance of the object; negative asks for per-face distances from the world's modelview.
    virtual void disegna(mondo3d* mondo, geometria3d* g, float distanza) = 0;
    virtual void leggi_parametri(std::FILE* f) {}
    virtual void scrivi_parametri(std::FILE* f) {}

    void scrivi(std::FILE* f);   // one primitive block of a composition file
    void imposta_indice_vertice(int valore, int angolo);
    void imposta_indice_texture(int valore, int angolo);
    void imposta_indice_normale(int valore, int angolo);
    // The largest vertex, normal or texture index; -1 without corners.
    int indice_massimo() const;

    const char* tipo;        // one of the factory's own words
    int* indici_vertici;     // owned, numero entries
    int* indici_normali;
    int* indici_texture;
    float* valori_a;         // owned, max(numero, 2) entries: kind-specific distances and widths
    float* valori_b;         // owned, max(numero, 2) entries: per-face distances
    int numero;              // corners
    int flag;                // "F:"; bit 0 changes the quad distance measure
    int indice_materiale;    // group given by an older composition file
    float piano[4];          // a x + b y + c z + d = 0 through the primitive, (a, b, c) not normalised
    float centro[3];         // centre of the corners' bounding box
    float raggio;            // half the box diagonal; -1 until linked

protected:
    void copia_in(primitiva3d* copia) const;
    void disegna_immediato(mondo3d* mondo, geometria3d* g, float distanza, int lati, unsigned modo, bool per_faccia);
    void invia_angolo(geometria3d* g, int angolo);
    void disegna_marca(mondo3d* mondo, geometria3d* g, float distanza);
};

class primitiva_tri : public primitiva3d {
public:
    explicit primitiva_tri(int n) : primitiva3d("TRI", n) {}
    ~primitiva_tri() override;
    void collega_geometria(geometria3d* g) override;
    void disegna(mondo3d* mondo, geometria3d* g, float distanza) override;
    void ordina_facce(int primo, int ultimo);
};

class primitiva_quad : public primitiva3d {
public:
    explicit primitiva_quad(int n) : primitiva3d("QUAD", n) {}
    ~primitiva_quad() override;
    int fondi(primitiva3d* altra) override;
    void collega_geometria(geometria3d* g) override;
    void disegna(mondo3d* mondo, geometria3d* g, float distanza) override;
    void ordina_facce(int primo, int ultimo);
};

// Strips, fans and surfaces of revolution are read and written but draw nothing.
class primitiva_tri_strip : public primitiva3d {
public:
    explicit primitiva_tri_strip(int n) : primitiva3d("TRIS", n) {}
    ~primitiva_tri_strip() override;
    int fondi(primitiva3d*) override { return 0; }
    void disegna_riflesso(mondo3d*, geometria3d*, float) override {}
    void disegna(mondo3d*, geometria3d*, float) override {}
};

class primitiva_tri_fan : public primitiva3d {
public:
    explicit primitiva_tri_fan(int n) : primitiva3d("TRIF", n) {}
    ~primitiva_tri_fan() override;
    int fondi(primitiva3d*) override { return 0; }
    void disegna_riflesso(mondo3d*, geometria3d*, float) override {}
    void disegna(mondo3d*, geometria3d*, float) override {}
};

class primitiva_quad_strip : public primitiva3d {
public:
    explicit primitiva_quad_strip(int n) : primitiva3d("QUAS", n) {}
    ~primitiva_quad_strip() override;
    int fondi(primitiva3d*) override { return 0; }
    void disegna_riflesso(mondo3d*, geometria3d*, float) override {}
    void disegna(mondo3d*, geometria3d*, float) override {}
};

class primitiva_surf_rot : public primitiva3d {
public:
    explicit primitiva_surf_rot(int n) : primitiva3d("SROT", n), NGIRI(0), NPASSI(0) {}
    ~primitiva_surf_rot() override;
    primitiva3d* clona() override;
    int fondi(primitiva3d*) override { return 0; }
    void disegna_riflesso(mondo3d*, geometria3d*, float) override {}
    void disegna(mondo3d*, geometria3d*, float) override {}
    void leggi_parametri(std::FILE* f) override;
    void scrivi_parametri(std::FILE* f) override;

    int NGIRI, NPASSI;   // read, copied and written; nothing draws with them
};

// Camera-facing quads: billboard g is corners 4g .. 4g + 3; A[0] the largest distance, A[4g + 1] and
// A[4g + 2] its left and right widths.
class primitiva_billboard : public primitiva3d {
public:
    explicit primitiva_billboard(int n) : primitiva3d("BILL", n) {}
    ~primitiva_billboard() override;
    void collega_geometria(geometria3d* g) override;
    void disegna_riflesso(mondo3d*, geometria3d*, float) override {}
    void disegna(mondo3d* mondo, geometria3d* g, float distanza) override;
};

// Triangles drawn inside a distance range: A[0] MINDIST, A[1] MAXDIST.
class primitiva_mesh : public primitiva3d {
public:
    explicit primitiva_mesh(int n) : primitiva3d("MESH", n) {}
    ~primitiva_mesh() override;
    int fondi(primitiva3d* altra) override;
    void collega_geometria(geometria3d* g) override;
    void disegna(mondo3d* mondo, geometria3d* g, float distanza) override;
    void leggi_parametri(std::FILE* f) override;
    void scrivi_parametri(std::FILE* f) override;
};

// Billboards of 16 pre-drawn views: billboard g is 64 corners from 64g; A[64g] its distance and
// A[64g + 1] its facing angle.
class primitiva_bboard : public primitiva3d {
public:
    explicit primitiva_bboard(int n) : primitiva3d("BBRD", n) {}
    ~primitiva_bboard() override;
    void collega_geometria(geometria3d* g) override;
    void disegna_riflesso(mondo3d*, geometria3d*, float) override {}
    void disegna(mondo3d* mondo, geometria3d* g, float distanza) override;
};

// A new primitive of the class the exact type word names; an unknown word is "Tipo di primitiva
// sconosciuto" (level 2, thrown).
primitiva3d* crea_primitiva(const char* tipo, int numero);
// One primitive block of a composition file, strips turned into meshes; throws "Impossibile caricare
// Primitiva".
primitiva3d* leggi_primitiva(std::FILE* f);
// A MESH of the triangles of a "TRIS" or "QUAS" strip of 3 or more corners, else null.
primitiva3d* converti_striscia_in_mesh(primitiva3d* p);
// Adds (vertices of g2 - vertices of g1) to every index of p.
void sposta_indici(primitiva3d* p, geometria3d* g1, geometria3d* g2);

// Triangles of a sorted list drawn through arrays at distance x (the LOD prefix); 0 draws nothing.
int facce_tri_da_disegnare(const float* b, int facce, float x);
// The same for quads.
int facce_quad_da_disegnare(const float* b, int facce, float x);
// Sector (0 .. 15) of a sector billboard for the camera yaw and the billboard's facing angle.
int settore_bboard(float imbardata, float angolo);
