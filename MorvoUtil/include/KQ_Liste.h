// Ring links between nodes and the intrusive doubly linked list whose head is itself a node.
//
// Reference rule: a node that shares a ring with at least one other node is held by exactly one reference
// of the ring. Linking a node to one that was alone retains both; unlinking from a ring of two releases
// both. So a non-empty list holds one reference on itself until its last element leaves.
#pragma once
#include "KQ_Oggetti.h"

// Unlinks x from its ring and releases the ring's references (x, and its last partner when the ring was
// two). Nothing when x is alone.
inline void scollega_nodo(nodo* x)
{
    if (x->solo())
        return;
    nodo* a = x->precedente;
    nodo* b = x->successivo;
    a->successivo = b;
    b->precedente = a;
    x->precedente = x;
    x->successivo = x;
    if (a == b)
        rilascia(a);
    rilascia(x);
}

// Links the alone node x right after (dopo) or right before the anchor n. x still in a ring, or x equal
// to n, is the fatal error whose message is the anchor's name.
inline void collega_nodo(nodo* n, nodo* x, bool dopo)
{
    if (x == n || !x->solo())
        ERRORE_FATALE(n->nome, 0);
    oggetto::trattieni(x);
    if (n->solo())
        oggetto::trattieni(n);
    nodo* a = dopo ? n : n->precedente;
    nodo* b = dopo ? n->successivo : n;
    x->precedente = a;
    x->successivo = b;
    a->successivo = x;
    b->precedente = x;
}
inline void collega_nodo_dopo(nodo* ancora, nodo* x) { collega_nodo(ancora, x, true); }
inline void collega_nodo_prima(nodo* ancora, nodo* x) { collega_nodo(ancora, x, false); }

// A list of T (derived from nodo). Walk from primo() along successivo until the head comes back, or use
// the typed walk (primo_elemento / dopo / prima), which gives null at the ends, or a range-for.
template <class T>
class lista : public nodo {
public:
    explicit lista(const char* n = "LISTA") : nodo(n) {}
    ~lista() override
    {
        while (!vuota())
            scollega_nodo(precedente);
    }

    bool vuota() const { return solo(); }
    nodo* primo() const { return successivo; }   // the head itself when empty
    nodo* ultimo() const { return precedente; }  // the head itself when empty

    T* primo_elemento() const { return elemento(successivo); }
    T* ultimo_elemento() const { return elemento(precedente); }
    T* dopo(const nodo* e) const { return elemento(e->successivo); }
    T* prima(const nodo* e) const { return elemento(e->precedente); }

    // Appends x at the end; a node in another ring moves here and keeps its count.
    void aggiungi(T* x) { sposta(this, x, false); }

    // Inserts x in descending order of priorita, behind the elements of equal priority. x must be alone.
    void inserisci_per_priorita(T* x)
    {
        nodo* n = successivo;
        while (n != this && n->priorita >= x->priorita)
            n = n->successivo;
        collega_nodo_prima(n, x);
    }

    // Moves x to the place right after the anchor (an element of this list, or the head).
    void inserisci_dopo(nodo* ancora, T* x) { sposta(ancora, x, true); }

    // Unlinks x and releases the list's reference on it; nothing when x is alone.
    void rimuovi(T* x) { scollega_nodo(x); }

    class iteratore {
    public:
        explicit iteratore(nodo* n) : n_(n) {}
        T* operator*() const { return static_cast<T*>(n_); }
        iteratore& operator++()
        {
            n_ = n_->successivo;
            return *this;
        }
        bool operator!=(const iteratore& o) const { return n_ != o.n_; }

    private:
        nodo* n_;
    };
    iteratore begin() const { return iteratore(successivo); }
    iteratore end() const { return iteratore(const_cast<lista*>(this)); }

private:
    T* elemento(nodo* n) const { return n == this ? nullptr : static_cast<T*>(n); }

    void sposta(nodo* ancora, T* x, bool dopo)
    {
        if (x == ancora || static_cast<nodo*>(x) == this)
            ERRORE_FATALE(ancora->nome, 0);
        // Held across the unlink so that a node whose only reference was its old ring survives the move.
        oggetto::trattieni(x);
        scollega_nodo(x);
        collega_nodo(ancora, x, dopo);
        rilascia(x);
    }
};
