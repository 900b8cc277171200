// Geometries: the vertex pool of a model, 12 floats (48 bytes) per vertex whatever the number of sets,
// drawn through a static vertex buffer object when the driver offers them, from client memory otherwise;
// and the geometry file (.kr8g). Main (GL) thread only.
#pragma once

#include "KQ_Oggetti.h"
#include "Kr8_ArrayVertici.h"

#include <cstdio>

class geometria3d : public oggetto {
public:
    static constexpr int lunghezza_nome = 127;
    static constexpr int float_per_vertice = 12;   // 4 sets of 3 floats: position, normal, texture, auxiliary

    // sets 3 or 4 and a capacity of at least 1, else "Param errati!" (level 2, thrown); a name of 128
    // characters or more is fatal.
    geometria3d(const char* nome, int capacita, int insiemi);
    ~geometria3d() override;   // deletes the buffer object, leaves the geometry cache

    static void imposta_directory(const char* testo);
    // Three engine-wide load parameters; the game's circuit and vehicle loaders set them, the engine
    // reads none.
    static void imposta_parametri(float a, float b, float c);
    static float parametri[3];

    // The cached geometry of that name, else <dir><name>.kr8g; retained. Throws the name on failure.
    static geometria3d* carica(const char* nome);
    // Reads a body (after the magic, or inside a composition block); retained. Throws on failure.
    static geometria3d* leggi(std::FILE* f, const char* nome);
    void salva(const char* directory = nullptr, const char* nome = nullptr);
    void scrivi_corpo(std::FILE* f);
    void scrivi_obj(std::FILE* f);
    geometria3d* clona();   // a copy without buffer object

    int aggiungi_vertice();                       // index of the new vertex
    void accoda_geometria(geometria3d* altra);    // appends all its vertices
    void rimuovi_vertice(int i);                  // the last vertex moves into its place
    void copia_vertice(geometria3d* altra, int da, int a);
    void copia_insieme(geometria3d* altra, int da, int a, int insieme);
    void calcola_raggio();

    void carica_vbo();
    void attiva_array();
    void imposta_array(unsigned bit);
    void invia_coord_tex(int i);
    void disattiva_array();

    // Set s of vertex i; an index outside the pool reads vertex 0, a set outside [0, sets) reads set 0.
    float* valore(int i, int insieme)
    {
        if (i < 0 || i >= numero_vertici)
            i = 0;
        if (insieme < 0 || insieme >= insiemi)
            insieme = 0;
        return vertici + i * float_per_vertice + insieme * 3;
    }
    float* posizione(int i) { return valore(i, 0); }
    bool indice_valido(int i) const { return i >= 0 && i < numero_vertici; }

    char nome[lunghezza_nome + 1];   // also the cache key
    float raggio;                    // bounding radius about the origin
    int numero_vertici;
    int insiemi;                     // 3 or 4
    unsigned buffer;                 // GL buffer object, 0 when none
    int capacita;                    // vertices allocated
    float* vertici;                  // owned, capacita x 12 floats
    int FLAG;                        // 1: one index addresses every set (only then arrays); 0: separate indices
    int buffer_in_uso;               // 1 when the buffer object holds the vertex data
    unsigned array_attivi;           // ARRAY_* bits asked for

private:
    void imposta_unita_client(int insieme);
};
