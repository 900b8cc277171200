// Engine nodes: the base of compositions and primitives, and the retained node groups they are kept in.
#pragma once

#include "KQ_Oggetti.h"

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
