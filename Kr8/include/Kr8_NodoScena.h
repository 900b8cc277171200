// The scene graph: a tree of scene nodes (groups, material nodes, polygon-mesh nodes, positioned nodes,
// cameras and a scene root) with bounding spheres, a preparation walk, a drawing walk by render passes, a
// debug print, and the node file (.kr8n). Lights are positioned nodes. Main (GL) thread only.
#pragma once

#include "KQ_Elenchi.h"
#include "KQ_Oggetti.h"
#include "Kr8_Matrici.h"

#include <cstdint>
#include <cstdio>

class luce3d;
class materiale3d;
class mesh_poligoni3d;
class scena3d;

// A tree link set; a parent holds one reference on each child. A detached node is its own tree root.
template <class T>
class nodo_albero : public oggetto {
public:
    explicit nodo_albero(uint32_t etichetta)
        : oggetto(etichetta), radice(nullptr), genitore(nullptr), fratello_precedente(nullptr),
          fratello_successivo(nullptr), primo_figlio(nullptr), ultimo_figlio(nullptr), priorita(0)
    {
    }
    // Every child is detached and released.
    ~nodo_albero() override
    {
        while (primo_figlio) {
            T* figlio = primo_figlio;
            figlio->stacca();
            rilascia(figlio);
        }
    }

    // Appends a node without a parent as the last child (retained); a node with a parent is left alone.
    void aggiungi_figlio(T* figlio)
    {
        if (!figlio || figlio->genitore)
            return;
        oggetto::trattieni(figlio);
        figlio->genitore = static_cast<T*>(this);
        figlio->radice = radice;
        figlio->fratello_precedente = ultimo_figlio;
        figlio->fratello_successivo = nullptr;
        if (ultimo_figlio)
            ultimo_figlio->fratello_successivo = figlio;
        else
            primo_figlio = figlio;
        ultimo_figlio = figlio;
    }

    // Inserts a node without a parent before the first child of higher priority (after equal ones).
    void inserisci_figlio_per_priorita(T* figlio)
    {
        if (!figlio || figlio->genitore)
            return;
        T* dopo = primo_figlio;
        while (dopo && dopo->priorita <= figlio->priorita)
            dopo = dopo->fratello_successivo;
        if (!dopo) {
            aggiungi_figlio(figlio);
            return;
        }
        oggetto::trattieni(figlio);
        figlio->genitore = static_cast<T*>(this);
        figlio->radice = radice;
        figlio->fratello_successivo = dopo;
        figlio->fratello_precedente = dopo->fratello_precedente;
        if (dopo->fratello_precedente)
            dopo->fratello_precedente->fratello_successivo = figlio;
        else
            primo_figlio = figlio;
        dopo->fratello_precedente = figlio;
    }

    // Unlinks the node from its parent and siblings (the parent's reference stays with the caller).
    void stacca()
    {
        if (genitore) {
            if (genitore->primo_figlio == this)
                genitore->primo_figlio = fratello_successivo;
            if (genitore->ultimo_figlio == this)
                genitore->ultimo_figlio = fratello_precedente;
        }
        if (fratello_precedente)
            fratello_precedente->fratello_successivo = fratello_successivo;
        if (fratello_successivo)
            fratello_successivo->fratello_precedente = fratello_precedente;
        genitore = fratello_precedente = fratello_successivo = nullptr;
        radice = static_cast<T*>(this);
    }

    int numero_figli() const
    {
        int n = 0;
        for (const T* f = primo_figlio; f; f = f->fratello_successivo)
            ++n;
        return n;
    }

    T* radice;                // the tree root; the node itself when detached (set by T's constructor)
    T* genitore;              // may be null
    T* fratello_precedente;   // may be null
    T* fratello_successivo;   // may be null
    T* primo_figlio;          // retained through the children chain; may be null
    T* ultimo_figlio;
    int32_t priorita;
};

// Type codes kept in the tag field of scene nodes; any other value is a plain group (files use 1).
enum : int {
    tipo_scena = 0,
    tipo_gruppo_file = 1,
    tipo_nodo_materiale = 2,
    tipo_nodo_mesh = 3,
    tipo_telecamera = 5,
    tipo_luce = 6,
};

// Scene-node flag bits.
enum : int {
    NODO_INATTIVO = 0x1,
    NODO_ILLIMITATO = 0x10,
    NODO_DA_PREPARARE = 0x1000,   // cleared when a mesh or material is set
};

// Save flags of the node file.
enum : int {
    SALVA_FIGLI_IN_FILE = 0x2,
    SALVA_MATERIALI_IN_FILE = 0x10,
    SALVA_MESH_IN_FILE = 0x20,
    SALVA_FIGLI_IN_LINEA = 0x100,
    SALVA_MATERIALI_IN_LINEA = 0x200,
    SALVA_MESH_IN_LINEA = 0x400,
};

class nodo_scena3d : public nodo_albero<nodo_scena3d> {
public:
    static constexpr int lunghezza_nome = 127;

    nodo_scena3d(const char* nome, int tipo);   // a name of 128 characters or more is fatal
    ~nodo_scena3d() override;

    int tipo() const { return static_cast<int>(etichetta); }

    // Writes <dir or node dir><name or own name>.kr8n.
    virtual void salva(int flag_salvataggio, const char* directory = nullptr, const char* nome = nullptr);
    virtual void scrivi_corpo(std::FILE* f, int flag_salvataggio);
    virtual void nessuna_operazione() {}
    // Bounding sphere over the active children: the radius, -1 when unbounded.
    virtual float calcola_sfera(float* centro);
    virtual int prepara(scena3d* scena);
    virtual int disegna(scena3d* scena, unsigned passate);
    virtual void stampa_stato();
    virtual void leggi_parte(std::FILE* f) {}
    virtual void scrivi_parte(std::FILE* f, int flag_salvataggio) {}

    // Reads a node body (after the magic) with the node's name; children inline or by file.
    static nodo_scena3d* leggi(std::FILE* f, const char* nome);

    char nome[lunghezza_nome + 1];
    int32_t flag;           // NODO_ bits
    int32_t flag_passate;   // OR of the passes its children draw

protected:
    int prepara_gruppo(scena3d* scena);
    int disegna_figli(scena3d* scena, unsigned passate, bool anche_inattivi);
};

class nodo_materiale3d : public nodo_scena3d {
public:
    explicit nodo_materiale3d(const char* nome);
    ~nodo_materiale3d() override;

    void imposta_materiale(materiale3d* m);   // retains the new one, releases the old one
    int disegna(scena3d* scena, unsigned passate) override;
    void stampa_stato() override;
    void leggi_parte(std::FILE* f) override;
    void scrivi_parte(std::FILE* f, int flag_salvataggio) override;

    materiale3d* materiale;   // retained; may be null
};

class nodo_mesh_poligoni3d : public nodo_scena3d {
public:
    explicit nodo_mesh_poligoni3d(const char* nome);
    ~nodo_mesh_poligoni3d() override;

    void imposta_mesh(mesh_poligoni3d* m);   // retains the new one, releases the old one
    float sfera_mesh(float* centro);          // centre of the mesh's box and half its diagonal
    int prepara(scena3d* scena) override;
    int disegna(scena3d* scena, unsigned passate) override;
    void stampa_stato() override;
    void leggi_parte(std::FILE* f) override;
    void scrivi_parte(std::FILE* f, int flag_salvataggio) override;

    mesh_poligoni3d* mesh;   // retained; may be null
};

// A node with a local matrix: its children are placed by it.
class nodo_posizione3d : public nodo_scena3d {
public:
    nodo_posizione3d(const char* nome, int tipo);

    float calcola_sfera(float* centro) override;
    int prepara(scena3d* scena) override;
    int disegna(scena3d* scena, unsigned passate) override;

    float centro_sfera[3];   // 0
    float raggio;            // -1: still to be computed
    matrice4 locale;         // identity
    matrice4 mondo;          // identity; world = parent's world x local
};

class nodo_telecamera3d : public nodo_posizione3d {
public:
    explicit nodo_telecamera3d(const char* nome);

    matrice4 proiezione;   // identity
};

// The scene root: the context that preparation and drawing hand down.
class scena3d : public nodo_scena3d {
public:
    explicit scena3d(const char* nome);

    float distanza_osservatore(const float* punto) const { return 0.0f; }
    int sempre_vero() const { return 1; }

    dim_array<luce3d*> luci;         // capacity 8
    int32_t flag_materiale_corrente; // vertex arrays of the material being drawn
    matrice4* matrice_corrente;      // world matrix of the node being visited; identity at the root
    matrice4 identita;
};

bool scena_valida(const scena3d* scena);

// Node factories: the first registered one that gives a node wins.
using fabbrica_nodo = nodo_scena3d* (*)(const char* nome, int tipo);
void registra_fabbrica_nodo(fabbrica_nodo f);
// A node from the factories, else a material node (2), a mesh node (3) or a plain node; type 0 is a
// level-2 failure ("impossibile creare nodo di root!").
nodo_scena3d* crea_nodo(const char* nome, int tipo);

// Directory of node files; with con_directory the nodes' names include it.
void imposta_directory_nodi(const char* directory, int con_directory = 0);
nodo_scena3d* carica_nodo(const char* nome);
