// Collision shapes: the geometry of contact. Each moves with a kinematic frame and produces
// contact records against the terrain and against another shape.
#pragma once

#include <cstdint>

#include "CinematicaDYX.h"
#include "ContattoDYX.h"
#include "KQ_Oggetti.h"

class terreno_dy;
struct triangolo_terreno_dy;

enum tipo_sagoma_dy {
    SAGOMA_VUOTA = 0,
    SAGOMA_RUOTA = 1,
    SAGOMA_SFERA = 2,
    SAGOMA_CUBO = 3,
    SAGOMA_CONVESSA = 5,
};

class sagoma_dy : public oggetto {
public:
    cinematica_dy* cinematica;  // retained; may be null (then the shape never touches anything)
    superficie_dy superficie;   // handed to the other side of a shape-against-shape contact
    float raggio;               // bounding radius, m
    int32_t tipo;               // tipo_sagoma_dy

    explicit sagoma_dy(int32_t tipo);
    ~sagoma_dy() override;

    // Box: bounds a0..a1, b0..b1, c0..c1; sphere and wheel: half-width a1, radius b1, crown c1.
    virtual void imposta(float a0, float a1, float b0, float b1, float c0, float c1);
    virtual int aggiungi_vertice(float x, float y, float z);
    virtual int aggiungi_faccia(int a, int b, int c, int d);
    // Fills up to capacita records against the terrain; returns their number. senza_muri is the
    // body's wheels-only switch.
    virtual int contatto_terreno(terreno_dy* terreno, contatto_dy* contatti, int capacita, int senza_muri) = 0;
    virtual int contatto_sagoma();

    void imposta_cinematica(cinematica_dy* nuova);
    void imposta_raggio(float r) { raggio = r; }
    // Bounding spheres overlap; false when either frame is missing.
    bool sovrapposizione_sfere(const sagoma_dy* altra) const;
    // Contacts of this shape with the other: miei on this side, suoi on the other, in each shape's
    // own frame axes; returns their number.
    int collisione(sagoma_dy* altra, contatto_dy* miei, contatto_dy* suoi, int capacita);
};

// An empty shape: only a bounding radius.
class sagoma_vuota : public sagoma_dy {
public:
    explicit sagoma_vuota(float r) : sagoma_dy(SAGOMA_VUOTA) { raggio = r; }
    int contatto_terreno(terreno_dy*, contatto_dy*, int, int) override { return 0; }
};

// A sphere, or a wheel: a sphere whose contact is limited to its width and whose radius grows
// with a crown towards a sideways-sloped ground.
class sagoma_ruota_sfera : public sagoma_dy {
public:
    float semilarghezza;  // half-width, m; the radius at construction
    float bombatura;      // crown: effective radius R (1 + crown nx^2)
    triangolo_terreno_dy* suggerimento;  // terrain hint; may be null

    sagoma_ruota_sfera(int32_t tipo, float r);
    void imposta(float a0, float a1, float b0, float b1, float c0, float c1) override;
    int contatto_terreno(terreno_dy* terreno, contatto_dy* contatti, int capacita, int senza_muri) override;

private:
    int contatto_muri(terreno_dy* terreno, const float p[3], contatto_dy& c);
    // Distance of the four ground samples from the centre: min(W, sqrt(0.02 R)), 0.001 when not
    // positive; kept for the radius and half-width it was worked out from.
    float passo_pendenza(float R, float W);
    float raggio_passo_ = -1.0f;
    float semilarghezza_passo_ = -1.0f;
    float passo_ = 0.001f;
};

constexpr int MAX_VERTICI_SAGOMA = 16;
constexpr int MAX_FACCE_SAGOMA = 20;

// A convex polyhedron of at most 16 vertices and 20 faces.
class sagoma_convessa : public sagoma_dy {
public:
    float baricentro[3];        // of the local vertices
    float baricentro_mondo[3];  // refreshed before wall tests
    int32_t num_vertici;
    int32_t num_facce;
    float vertici[MAX_VERTICI_SAGOMA][3];
    float normali[MAX_FACCE_SAGOMA][3];
    int32_t faccia[MAX_FACCE_SAGOMA][4];       // vertex indices; the fourth unused for a triangle
    int32_t vertici_faccia[MAX_FACCE_SAGOMA];  // 3 or 4
    float vertici_mondo[MAX_VERTICI_SAGOMA][3];
    float normali_mondo[MAX_FACCE_SAGOMA][3];  // with the offsets, refreshed before wall and shape tests
    float offset_mondo[MAX_FACCE_SAGOMA];      // plane n . p + offset = 0
    float y_minima, y_massima;                 // of the world vertices
    triangolo_terreno_dy* suggerimenti[MAX_VERTICI_SAGOMA];  // per-vertex terrain hints

    explicit sagoma_convessa(int32_t tipo = SAGOMA_CONVESSA);
    void imposta(float a0, float a1, float b0, float b1, float c0, float c1) override;
    // A 17th vertex is logged and ignored.
    int aggiungi_vertice(float x, float y, float z) override;
    // A 21st face, or a vertex index outside the vertices present, is logged and ignored.
    int aggiungi_faccia(int a, int b, int c, int d) override;
    int contatto_terreno(terreno_dy* terreno, contatto_dy* contatti, int capacita, int senza_muri) override;

    // World vertices, normals, plane offsets and the y range from the frame.
    void aggiorna_mondo();

private:
    void aggiorna_vertici_mondo();  // vertices and the y range
    void aggiorna_facce_mondo();    // normals, plane offsets and the centre (after the vertices)
};

// A box: a convex shape set from its bounds.
class sagoma_cubo : public sagoma_convessa {
public:
    sagoma_cubo() : sagoma_convessa(SAGOMA_CUBO) {}
};

// A new shape (count 1): 0 empty with that radius, 1 wheel, 2 sphere, 3 box, 5 convex; any other
// kind logs "Sagoma sconosciuta" at level 2 and throws it.
sagoma_dy* crea_sagoma(int tipo, int num_vertici, int num_facce, float raggio);
