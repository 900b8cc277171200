// The ground the dynamics touches: triangles with a cubic height patch, bumps and a surface record;
// vertical walls; a grid of 8 m regions binning both; a periodic height grid off the triangles.
// It only stores and answers queries: the circuit model derives from it and fills it.
#pragma once

#include <cstdint>

#include "ContattoDYX.h"
#include "KQ_Elenchi.h"
#include "KQ_Oggetti.h"

struct triangolo_terreno_dy {
    float* vertice[3];         // corners x, y, z (world, m); owned by the derived class
    float* normale[3];         // unit corner normals
    float ampiezza_rilievo;    // bump amplitude, m
    float frequenza_rilievo;   // bump frequency, per m
    float patch[10];           // cubic in u = x - x0, v = z - z0: u^3 v^3 u^2v uv^2 u^2 v^2 uv u v 1
    int32_t etichetta;         // tag, read only by etichetta_in_punto
    superficie_dy* superficie; // the surface record; owned by the derived class

    // Fits the patch from the corners and corner normals (double precision).
    void calcola_superficie();
    // Largest of the three edge functions: <= 0 inside (or on an edge).
    float contiene_punto(float x, float z) const;
    // Patch height at world (x, z), without bumps.
    float altezza_patch(float x, float z) const;
    // Patch slopes d/du, d/dv at world (x, z).
    void pendenza_patch(float x, float z, float& du, float& dv) const;
};

struct muro_terreno_dy {
    float* estremo[2];          // end points x, y, z; owned by the derived class
    float normale[3];           // horizontal unit normal, from calcola_normale
    int32_t codice;             // free for the derived class
    superficie_dy* superficie;  // free for the derived class; may be null

    // n = (d.z, 0, -d.x) / |(d.x, d.z)| with d = end 1 - end 0; (0, 1, 0) for a zero length.
    // Returns the last component.
    float calcola_normale();
    // Signed distance of (x, z) from the wall line.
    float distanza(float x, float z) const;
    // lato 0: positive before end 0; lato 1: positive beyond end 1.
    float oltre_estremo(int lato, float x, float z) const;
};

struct regione_terreno_dy {
    int32_t num_triangoli;
    int32_t num_muri;
    triangolo_terreno_dy** triangoli;  // owned by the region
    muro_terreno_dy** muri;            // owned by the region

    // The containing surface closest below the point, accepting surfaces up to 0.5 m above it.
    triangolo_terreno_dy* scegli_triangolo(float x, float y, float z) const;
};

// A list of integers kept with the terrain; nothing uses it.
class lista_interi_dy {
public:
    void aggiungi(int32_t v) { voci_.aggiungi(v); }
    void rimuovi(int32_t v);  // by value; the last element moves into the hole
    int trova(int32_t v) const;
    int numero() const { return voci_.numero; }

private:
    dim_array<int32_t> voci_;
};

// Bump noise: row 0 along x, row 1 along z; smooth values in [0.12, 1] interpolated linearly.
float rumore_rilievo(int riga, float posizione);

// Most 8 m regions a terrain may have (a 16 km square): one that needs more is refused.
constexpr int32_t MAX_REGIONI_TERRENO = 1 << 22;

class terreno_dy : public nodo {
public:
    float* griglia;                     // n x n heights (index i + n j), null until created
    superficie_dy* superficie_default;  // used off the triangles; set by the derived class
    triangolo_terreno_dy* triangoli;    // owned by the derived class
    int32_t num_triangoli;
    muro_terreno_dy* muri;              // owned by the derived class
    int32_t num_muri;
    float dim_cella;                    // grid cell size, m
    int32_t dim_griglia;                // n, a power of two (indices masked with n - 1)
    regione_terreno_dy* regioni;        // regioni_x x regioni_z, x fastest
    float dim_regione;                  // 8 m
    int32_t regioni_x, regioni_z;
    int32_t offset_x, offset_z;         // region index of x = floor(x / 8) + offset_x
    float altezza_minima;               // lowest triangle corner

    explicit terreno_dy(const char* nome);
    ~terreno_dy() override;
    terreno_dy(const terreno_dy&) = delete;
    terreno_dy& operator=(const terreno_dy&) = delete;

    // n x n zero heights; n must be a power of two and the cell size positive, else level 2 and a
    // throw of "griglia terreno non valida".
    void crea_griglia(int n, float cella);
    void distruggi_griglia();
    // Height grid cells, i along x: each index loses its sign bit and wraps modulo n. Without a grid the
    // setter does nothing and the getter gives 0.
    void imposta_altezza_griglia(int i, int j, float altezza);
    float altezza_griglia(int i, int j) const;
    float lato_cella() const { return dim_cella; }
    int dimensione_griglia() const { return griglia ? dim_griglia : 0; }

    // Bins the triangles and walls into the region grid; a triangle goes into every region its
    // corners' bounding rectangle covers. A grid above MAX_REGIONI_TERRENO, or a failed allocation,
    // is a level 2 log and a throw, leaving no regions.
    void costruisci_regioni();
    void distruggi_regioni();

    // The triangle under the point or null. A valid hint that still contains (x, z) is returned
    // as it is (unless flag_simulazione has SIMULAZIONE_SENZA_SUGGERIMENTI); otherwise the region is
    // searched and the result stored into the hint.
    triangolo_terreno_dy* trova_triangolo(float x, float y, float z, triangolo_terreno_dy** suggerimento);

    // Ground height at p, with the unit normal when asked. With a hint the triangle is looked up
    // through it.
    float calcola_altezza(const float p[3], float* normale = nullptr, triangolo_terreno_dy** suggerimento = nullptr);
    // Ground height at p on the triangle t that trova_triangolo gave for p (null: off the
    // triangles), and the unit normal there; calcola_altezza is the two after one lookup.
    float altezza_su(const triangolo_terreno_dy* t, const float p[3]) const;
    void normale_su(const triangolo_terreno_dy* t, const float p[3], float normale[3]) const;
    // The contact plane a X + b Y + c Z + d under p; returns d.
    float calcola_piano_contatto(const float p[3], float piano[4], triangolo_terreno_dy** suggerimento = nullptr);
    // The surface record under p.
    superficie_dy* superficie_in_punto(const float p[3], triangolo_terreno_dy** suggerimento = nullptr);
    int32_t etichetta_in_punto(const float p[3], triangolo_terreno_dy** suggerimento = nullptr);

    regione_terreno_dy* regione_in_punto(float x, float z);
    // Regions overlapping the rectangle, at most capacita; returns the count.
    int regioni_in_rettangolo(regione_terreno_dy** out, int capacita, float x0, float z0, float x1, float z1);
    // Regions covered by the points' bounding rectangle (points are x, y, z triples).
    int regioni_di_punti(const float* punti, int numero, regione_terreno_dy** out, int capacita);

private:
    bool triangolo_valido(const triangolo_terreno_dy* t) const;
    void intervallo_regioni(float minimo, float massimo, int offset, int conteggio, int& da, int& a) const;
};
