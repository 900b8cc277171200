/*
 * Keeps a growable array of drawable nodes in which each slot owns a reference, together with the
 * union of their pass flags. Adding a node merges its flags at once, while removing one rebuilds
 * the union, since an OR cannot be undone. A member whose flags change later needs ricalcola_flag.
 */
#include "Kr8_Primitive.h"

#include "KQ_Log.h"

#include <cstring>

nodo3d::nodo3d(int codice_tipo, int secondo_codice)
    : oggetto(static_cast<unsigned>(codice_tipo)),
      flag_passate(0), codice_tipo(codice_tipo), secondo_codice(secondo_codice), attivo(1)
{
}

nodo3d::~nodo3d() = default;

gruppo_nodi3d::gruppo_nodi3d(int codice_tipo, int secondo_codice, int capacita)
    : nodo3d(codice_tipo, secondo_codice), elementi(nullptr), numero(0), capacita(capacita)
{
    if (capacita < 0) {
        LOG_QUV(2, "capacita errata in nodo_gruppo3d", capacita);
        throw "capacita errata in nodo_gruppo3d";
    }
    elementi = new nodo3d*[capacita > 0 ? capacita : 1];
}

gruppo_nodi3d::~gruppo_nodi3d()
{
    while (numero > 0) {
        --numero;
        rilascia(elementi[numero]);
    }
    delete[] elementi;
}

int gruppo_nodi3d::aggiungi(nodo3d* n)
{
    if (numero == capacita) {
        // Grows by half its count, and by at least one so that groups of capacity 0 or 1 can grow too.
        int crescita = numero / 2;
        // From capacity 0 the array grows to 1, 2, 3, 4, then 6.
        if (crescita < 1)
            crescita = 1;
        nodo3d** nuovi = new nodo3d*[capacita + crescita];
        if (numero > 0)
            std::memcpy(nuovi, elementi, sizeof(nodo3d*) * numero);
        delete[] elementi;
        elementi = nuovi;
        capacita += crescita;
    }
    oggetto::trattieni(n);
    flag_passate |= n->flag_passate;
    elementi[numero++] = n;
    return numero;
}

int gruppo_nodi3d::rimuovi(nodo3d* n)
{
    for (int i = 0; i < numero; ++i) {
        if (elementi[i] == n) {
            --numero;
            // The last element fills the gap, so order is not kept: removing A from A, B, C leaves
            // C, B. Of a node added twice, one entry goes.
            elementi[i] = elementi[numero];
            rilascia(n);
            break;
        }
    }
    ricalcola_flag();
    return numero;
}

nodo3d* gruppo_nodi3d::elemento(int i)
{
    if (i < 0 || i >= numero)
        ERRORE_FATALE("indice errato in nodo_gruppo3d", i);
    return elementi[i];
}

void gruppo_nodi3d::ricalcola_flag()
{
    flag_passate = 0;
    for (int i = 0; i < numero; ++i)
        flag_passate |= elementi[i]->flag_passate;
}
