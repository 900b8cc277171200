// Compositions: the engine's models. A list of materials, a list of geometries of which one is current,
// and one group of primitives per material, read from a .kr8c file and drawn by pass. Main (GL) thread only.
#pragma once

#include "KQ_Elenchi.h"
#include "Kr8_Primitive.h"

#include <cstdio>

class mondo3d;
class geometria3d;
class materiale3d;

class composizione3d : public nodo3d {
public:
    static constexpr int lunghezza_nome = 127;

    // Room for m materials (and m groups of p primitives each) and g geometries; a name of 128 characters
    // or more is fatal.
    composizione3d(const char* nome, int materiali, int geometrie, int primitive);
    ~composizione3d() override;   // releases materials, geometries, groups; leaves the cache

    static void imposta_directory(const char* testo);
    static bool esiste(const char* nome);
    // The cached composition (usa_cache), else <dir><name>.kr8c with room for a more materials and b more
    // geometries; retained. Throws the name on failure.
    static composizione3d* carica(const char* nome, int a = 0, int b = 0, int c = 0, int usa_cache = 1);
    static composizione3d* leggi(std::FILE* f, const char* nome, int a, int b, int c, int usa_cache);
    void salva(const char* directory = nullptr, const char* nome = nullptr);
    void salva_obj(const char* percorso);

    void aggiungi_materiale(materiale3d* m);   // retained; gets an empty group when groups run short
    void aggiungi_geometria(geometria3d* g);   // retained; selects geometry 0
    // Fatal outside [0, count); a geometry with fewer vertices than the linked primitives index is refused
    // (level 2 log, the current one kept).
    void imposta_geometria_corrente(int i);
    void seleziona_geometria(int i);           // ignored outside [0, count)
    void aggiungi_primitiva(primitiva3d* p, int indice_materiale);
    int trova_materiale(materiale3d* m) const; // first material of the same name, or -1
    void aggiungi_primitiva_materiale(primitiva3d* p, materiale3d* m);
    void collega_primitive();
    // distanza: the LOD distance handed to the primitives.
    void disegna(mondo3d* mondo, unsigned maschera, float distanza);
    void fondi(composizione3d* altra);
    void fondi_primitive();
    void deindicizza();

    geometria3d* geometria() const;            // the current geometry

    char nome[lunghezza_nome + 1];             // also the cache key
    elenco<materiale3d> materiali;             // retained; material i owns group i
    elenco<geometria3d> geometrie;             // retained
    elenco<gruppo_nodi3d> gruppi;              // one group of retained primitives per material index
    int geometria_corrente;
    int FLAG;                                  // kept and written back
    float raggio;                              // the current geometry's radius
    int indice_massimo_collegato;              // largest index of the linked primitives; -1 when none

private:
    void disegna_ombra(materiale3d* m, gruppo_nodi3d* gruppo, mondo3d* mondo, geometria3d* g, float distanza);
};
