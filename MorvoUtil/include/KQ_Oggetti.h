// Reference-counted root of every heap object, and the named node that can sit in a ring.
#pragma once
#include "KQ_Log.h"

#include <cstdint>

// Four characters packed into 32 bits, the first in the most significant byte; missing characters are 0.
constexpr uint32_t crea_etichetta(const char* testo)
{
    uint32_t e = 0;
    bool finito = false;
    for (int i = 0; i < 4; ++i) {
        if (!finito && testo[i] == '\0')
            finito = true;
        e = (e << 8) | (finito ? 0u : static_cast<unsigned char>(testo[i]));
    }
    return e;
}

// The creator owns the first reference; trattieni adds one, rilascia drops one and destroys at count 1.
// Every destructor chain ends in ~oggetto, which requires the count to be exactly 1: a member, global or
// local object is destroyed with count 1 when every reference taken on it was given back.
// Counts are plain integers: main thread only.
class oggetto {
public:
    uint32_t etichetta;   // type tag (crea_etichetta)
    int32_t riferimenti;  // reference count, 1 when the constructor returns

    explicit oggetto(uint32_t tag = 0) : etichetta(tag), riferimenti(1) {}
    virtual ~oggetto();

    oggetto(const oggetto&) = delete;
    oggetto& operator=(const oggetto&) = delete;

    static void trattieni(oggetto* o)
    {
        if (o == nullptr)
            ERRORE_FATALE("Tentativo di trattenere puntatore nullo!", 0);
        if (o->riferimenti <= 0)
            ERRORE_FATALE("Tentativo di trattenere oggetto distrutto", o->riferimenti);
        ++o->riferimenti;
    }
    void trattieni() { trattieni(this); }
};

// Drops one reference; destroys the object at count 1. A null pointer does nothing.
void rilascia(oggetto* o);

// The fatal report of a destructor that finds its object still referenced: writes the level-3 line and
// ends the program (an exception cannot leave a destructor).
[[noreturn]] void errore_distruzione_oggetto();

// A named object with two ring links; a node alone links to itself. A node that shares a ring with others
// is held by one reference of the ring (see KQ_Liste.h).
class nodo : public oggetto {
public:
    static constexpr int lunghezza_nome = 103;

    nodo* precedente;
    nodo* successivo;
    char nome[lunghezza_nome + 1];  // always terminated; its first four characters give the tag
    int32_t priorita;               // orders lista::inserisci_per_priorita, highest first

    explicit nodo(const char* n) : precedente(this), successivo(this), priorita(0) { imposta_nome(n); }
    nodo() : nodo("NODO") {}

    bool solo() const { return precedente == this && successivo == this; }

    // Copies the name (cut to 103 characters) and rebuilds the tag from it.
    void imposta_nome(const char* n)
    {
        int i = 0;
        if (n != nullptr)
            for (; i < lunghezza_nome && n[i] != '\0'; ++i)
                nome[i] = n[i];
        nome[i] = '\0';
        etichetta = crea_etichetta(nome);
    }
};
