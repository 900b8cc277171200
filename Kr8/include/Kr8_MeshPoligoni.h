// Polygon meshes: a self-contained vertex array of 3 to 12 floats per vertex, an optional index list of
// triangles or quads and optional levels of detail, drawn from client memory; the mesh file (.kr8p).
// Main (GL) thread only.
#pragma once

#include "KQ_Elenchi.h"
#include "KQ_Oggetti.h"
#include "Kr8_ArrayVertici.h"

#include <cstdint>
#include <cstdio>

// FLAG bits of a mesh.
enum : uint32_t {
    MESH_INDICIZZATA = 0x1,
    MESH_LOD_SINGOLO = 0x2,
    MESH_LOD_INCREMENTALE = 0x4,
    MESH_BILLBOARD = 0x10,   // carried only
    MESH_DINAMICA = 0x20,    // carried only
};

class mesh_poligoni3d : public oggetto {
public:
    static constexpr int lunghezza_nome = 127;

    // A vertex or polygon count of 0 or less, or sides other than 3 and 4: level 2 "Param errati!";
    // floats per vertex outside 3 .. 12: level 2 "Dimensioni vertice errate!" (both thrown).
    mesh_poligoni3d(const char* nome, int vertici, int float_per_vertice, int poligoni, int lati, uint32_t flag);
    ~mesh_poligoni3d() override;   // leaves the mesh cache

    static void imposta_directory(const char* testo);
    static mesh_poligoni3d* carica(const char* nome);                 // retained; throws the name
    static mesh_poligoni3d* leggi(std::FILE* f, const char* nome);    // a body, from a file or a node block
    void salva(const char* directory = nullptr, const char* nome = nullptr);
    void scrivi_corpo(std::FILE* f);

    float* componente_vertice(int vertice, uint32_t parte);   // an ARRAY_ bit; the position otherwise
    float* aggiungi_vertice();          // one zeroed vertex; its first float
    void aggiungi_vertici(int n);
    void rimuovi_vertice(int indice);   // the last vertex moves over it
    void copia_vertice(const mesh_poligoni3d* altra, int sorgente, int destinazione);
    uint32_t* aggiungi_poligono();      // one polygon of zero indices; its first index
    void rimuovi_poligono(int indice);  // the last polygon moves over it
    void aggiungi_livello(int posizione, float distanza);
    void calcola_limiti();

    void attiva_array(uint32_t richiesti);
    void aggiorna_array();              // points the active arrays at the storage again (after it moved)
    void disattiva_array();
    void disegna(float distanza);       // the level of detail for the distance
    void disegna_poligoni(int primo, int numero);

    // The index range drawn at a distance: false when nothing is drawn. Ranges stay inside the index list.
    bool intervallo_livello(float distanza, int& inizio, int& numero) const;

    int numero_vertici() const { return vertici.numero / float_per_vertice; }
    int numero_indici() const { return poligoni.numero; }
    int numero_livelli() const { return distanze_livelli.numero; }

    char nome[lunghezza_nome + 1];
    int32_t float_per_vertice;     // 3 .. 12; the file layouts are 3, 6, 8 and 12
    int32_t lati;                  // 3 triangles, 4 quads
    uint32_t array_disponibili;    // ARRAY_ bits the vertex layout holds
    uint32_t flag;                 // MESH_ bits
    uint32_t array_attivi;         // available bits the caller asked for
    float limiti[6];               // minimum x, y, z, maximum x, y, z of the positions
    dim_array<float> vertici;              // per vertex: position, normal, texture s t, extra 4
    dim_array<uint32_t> poligoni;          // lati indices per polygon (when indexed)
    dim_array<float> distanze_livelli;     // one increasing distance per level of detail
    dim_array<int32_t> posizioni_livelli;  // one position in the index list per level
};
