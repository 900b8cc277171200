// The periodic terrain height field: N x N heights (N a power of two) repeating in x and z, drawn as
// square tiles of T x T cells with a one-vertex skirt and one indexed triangle strip per tile whose level of
// detail follows the distance, repeated around the camera with the period N x cell size; bilinear height
// queries. Main (GL) thread only; the heights, queries and strip lists need no context.
#pragma once

#include "KQ_Elenchi.h"
#include "KQ_Oggetti.h"

#include <cstdint>

class geometria3d;
class materiale3d;
class mondo3d;

class terreno3d : public nodo {
public:
    static constexpr int massimo_livelli = 16;
    static constexpr int massima_dimensione = 8192;   // heights of 256 MB; larger grids are refused

    // N = size rounded up to a power of two. A size below 1 or above massima_dimensione, or heights that
    // cannot be allocated, is a level-2 failure (the name is thrown).
    terreno3d(const char* nome, int dimensione, float passo);
    ~terreno3d() override;   // releases tiles and material, frees the arrays

    // Grid indices wrap (modulo N): negative indices and indices past N address the periodic continuation.
    void imposta_altezza(int i, int j, float h) { altezze[indice(i, j)] = h; }
    float ottieni_altezza(int i, int j) const { return altezze[indice(i, j)]; }
    void imposta_contrassegno(uint8_t valore, int i, int j) { contrassegni[indice(i, j)] = valore; }
    uint8_t ottieni_contrassegno(int i, int j) const { return contrassegni[indice(i, j)]; }
    // Bilinear height at world (x, z), metres. NaN or coordinates beyond the int range read at index 0.
    float altezza_interpolata(float x, float z) const;

    void imposta_fattore_dettaglio(float f);
    void imposta_parametro_ausiliario(float f) { parametro_ausiliario = f; }
    void imposta_dimensione_blocco(int t);   // below 1 is refused (logged, the setting stays)
    void imposta_raggio_vista(int celle) { raggio_vista = celle; }
    int ottieni_dimensione() const { return n; }
    float ottieni_passo() const { return passo; }
    float ottieni_parametro_ausiliario() const { return parametro_ausiliario; }
    float ottieni_fattore_dettaglio() const { return fattore_dettaglio; }

    // Retains the material (may be null) and copies its first unit's S and T planes.
    void imposta_materiale(materiale3d* m);
    float* ottieni_piano_s() { return piano_s; }
    float* ottieni_piano_t() { return piano_t; }
    void imposta_piano_s(const float* p);   // the terrain's plane and the material's first-unit plane
    void imposta_piano_t(const float* p);

    void costruisci_blocchi();
    void libera_blocchi();
    void disegna(mondo3d* mondo, unsigned passate);
    void disegna_contorno(mondo3d* mondo, unsigned passate, float b, float c);
    // Sphere in the terrain's object space against the planes of the last draw: 1 visible, 0 culled.
    int sfera_visibile(float x, float y, float z, float r) const;

    int indice(int i, int j) const
    {
        return static_cast<int>((static_cast<unsigned>(i) & maschera) +
                                static_cast<unsigned>(n) * (static_cast<unsigned>(j) & maschera));
    }

    materiale3d* materiale;              // retained, may be null: nothing is drawn without one
    float* altezze;                      // owned, N x N, index x + N z, metres
    uint8_t* contrassegni;               // owned, N x N
    elenco<geometria3d>* blocchi;        // tile geometries, index x + tiles z; null without tiles
    uint32_t* indici_lod[massimo_livelli];   // owned strip index lists, null past the last level
    int32_t numero_indici_lod[massimo_livelli];
    int32_t n;                           // grid size
    uint32_t maschera;                   // N - 1
    float passo;                         // metres between grid points
    float inverso_passo;
    int32_t blocchi_per_lato;            // N / T, 0 before the tile build
    int32_t celle_blocco;                // T of the last tile build
    int32_t vertici_lato;                // T + 3
    float lato_blocco;                   // T x cell size, metres
    int32_t dimensione_blocco;           // tile-size setting, 64
    int32_t raggio_vista;                // cells; half of it is the drawing radius; N at first
    float parametro_ausiliario;          // stored only
    float fattore_dettaglio;             // 1/256
    float dettaglio_effettivo;           // recomputed at every draw
    float piano_s[4];                    // object-linear texture planes
    float piano_t[4];
    float piani_oggetto[6][4];           // frustum planes in object space, from the last draw
    float camera[3];                     // camera in object space, from the last draw

private:
    void disegna_blocchi(mondo3d* mondo);
    void disegna_immediato();
    void vertice_immediato(int a, int r) const;
};

// Triangle-strip indices of a tile of T cells at step s (vertex (row r, column c) is r (T + 3) + c):
// the top skirt, one band of rows per step, the bottom skirt. Writes into out when not null; returns the
// count.
int costruisci_striscia_lod(int t, int s, uint32_t* out);
