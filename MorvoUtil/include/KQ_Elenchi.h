// Growable arrays: elenco<T> holds retained pointers to objects, dim_array<T> holds plain values.
// Both grow, when full, by (numero + 2) / 2 slots: 0 -> 1 -> 2 -> 4 -> 7 -> 11 -> 16.
#pragma once
#include "KQ_Oggetti.h"

#include <cstdint>
#include <new>

namespace kq_dettagli {
// New capacity for an append to a full array; a size beyond a signed 32-bit count is an allocation failure.
inline int32_t capacita_cresciuta(int32_t numero, int32_t capacita)
{
    int64_t nuova = static_cast<int64_t>(capacita) + (static_cast<int64_t>(numero) + 2) / 2;
    if (nuova > INT32_MAX)
        throw std::bad_alloc();
    return static_cast<int32_t>(nuova);
}

// The slots of a full array moved into a grown allocation; capacita takes the new size.
template <class V>
V* voci_cresciute(V* voci, int32_t numero, int32_t& capacita)
{
    int32_t nuova = capacita_cresciuta(numero, capacita);
    V* v = new V[nuova]();
    for (int32_t i = 0; i < numero; ++i)
        v[i] = voci[i];
    delete[] voci;
    capacita = nuova;
    return v;
}
}  // namespace kq_dettagli

template <class T>
class elenco : public oggetto {
public:
    int32_t numero;    // elements in use
    int32_t capacita;  // slots allocated
    T** voci;          // each non-null element holds one reference

    explicit elenco(int32_t n = 1)
        : oggetto(crea_etichetta("ELEN")), numero(0), capacita(n > 0 ? n : 1), voci(new T*[capacita]())
    {
    }
    ~elenco() override
    {
        while (numero > 0) {
            --numero;
            T* e = voci[numero];
            voci[numero] = nullptr;
            rilascia(e);
        }
        delete[] voci;
    }

    T* elemento(int32_t i) const
    {
        if (i < 0 || i >= numero)
            ERRORE_FATALE("i oltre il limite", i);
        return voci[i];
    }

    void aggiungi(T* p)
    {
        if (numero == capacita)
            cresci();
        if (p != nullptr)
            oggetto::trattieni(p);
        voci[numero++] = p;
    }

    // Retains p before releasing the element it replaces, so replacing an element with itself is safe.
    void imposta(int32_t i, T* p)
    {
        controlla_indice(i);
        if (p != nullptr)
            oggetto::trattieni(p);
        T* vecchio = voci[i];
        voci[i] = p;
        rilascia(vecchio);
    }

    // Removes element i; the last element moves into its place (order is not kept).
    void rimuovi(int32_t i)
    {
        controlla_indice(i);
        T* vecchio = voci[i];
        --numero;
        voci[i] = voci[numero];
        voci[numero] = nullptr;
        rilascia(vecchio);
    }

    void scambia(int32_t a, int32_t b)
    {
        controlla_indice(a);
        controlla_indice(b);
        T* t = voci[a];
        voci[a] = voci[b];
        voci[b] = t;
    }

private:
    void controlla_indice(int32_t i) const
    {
        if (i < 0 || i >= numero)
            ERRORE_FATALE("Indice in DimArray fuori range", i);
    }
    void cresci() { voci = kq_dettagli::voci_cresciute(voci, numero, capacita); }
};

template <class T>
class dim_array : public oggetto {
public:
    int32_t numero;    // values in use
    int32_t capacita;  // slots allocated
    T* voci;           // values, copied in and out

    explicit dim_array(int32_t n = 1)
        : oggetto(crea_etichetta("DIMA")), numero(0), capacita(n > 0 ? n : 1), voci(new T[capacita]())
    {
    }
    ~dim_array() override { delete[] voci; }

    void aggiungi(const T& valore)
    {
        T copia = valore;  // valore may live in voci, which growing frees
        if (numero == capacita)
            cresci();
        voci[numero++] = copia;
    }

    // Unchecked access that wraps: slot (i & 0x7FFFFFFF) % numero, so with 5 values both 7 and -1 give
    // slot 2. An empty array has no slot to give: that is the fatal range error.
    T& elemento(int32_t i)
    {
        if (numero <= 0)
            ERRORE_FATALE("Indice in DimArray fuori range", i);
        return voci[(static_cast<uint32_t>(i) & 0x7FFFFFFFu) % static_cast<uint32_t>(numero)];
    }
    const T& elemento(int32_t i) const { return const_cast<dim_array*>(this)->elemento(i); }

    // Removes value i; the last value moves into its place.
    void rimuovi(int32_t i)
    {
        if (i < 0 || i >= numero)
            ERRORE_FATALE("Indice in DimArray fuori range", i);
        --numero;
        voci[i] = voci[numero];
    }

private:
    void cresci() { voci = kq_dettagli::voci_cresciute(voci, numero, capacita); }
};
