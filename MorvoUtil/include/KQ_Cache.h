// Registry of the loaded resources of one kind, so that a second request shares the object already loaded.
//
// The cache holds no references and evicts nothing: a resource registers itself after loading and its
// destructor calls rimuovi. Keys are the bare name, or directory + name when usa_directory is set (only
// the font cache sets it). Every loader follows one protocol:
//   1. when sharing is asked for, trova(name): a hit is returned retained;
//   2. percorso(name, extension) gives directory + name + extension (fatal with the name when too long);
//   3. open it as a `file`, check the magic, parse a new resource (level-2 log and a thrown text on error);
//   4. when sharing, trova again (a nested load may have registered the name): if found, release the new
//      one and return the registered one; otherwise registra(name, resource).
#pragma once
#include "KQ_Oggetti.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

template <class P, int N>
class cache;

template <class T, int N>
class cache<T*, N> : public oggetto {
public:
    static constexpr int lunghezza_chiave = 127;

    T* voci[N];                           // registered resources, not retained
    char nomi[N][lunghezza_chiave + 1];   // key of each entry, parallel to voci
    int32_t numero;                       // entries in use
    int32_t usa_directory;                // 1: key is directory + name
    // Scratch for building a key: room for directory + name at their longest as the compiler sees them; the
    // key is its first lunghezza_chiave characters.
    char chiave[2 * (lunghezza_chiave + 1)];
    char directory[lunghezza_chiave + 1]; // prefix of every file path, may be empty
    // Room for the three parts at their longest as the compiler sees them; percorso_ammesso keeps every
    // path within lunghezza_chiave.
    char buffer_percorso[3 * (lunghezza_chiave + 1)];

    cache() : oggetto(crea_etichetta("CACH")), numero(0), usa_directory(0)
    {
        chiave[0] = directory[0] = buffer_percorso[0] = '\0';
    }

    void imposta_directory(const char* testo) { copia(directory, testo, ""); }
    void imposta_directory(const char* testo, bool con_directory)
    {
        imposta_directory(testo);
        usa_directory = con_directory ? 1 : 0;
    }

    // The registered resource of this name, retained, or null.
    T* trova(const char* nome)
    {
        costruisci_chiave(nome);
        for (int32_t i = 0; i < numero; ++i) {
            if (std::strncmp(nomi[i], chiave, lunghezza_chiave) == 0) {
                if (voci[i] == nullptr)
                    return nullptr;
                oggetto::trattieni(voci[i]);
                return voci[i];
            }
        }
        return nullptr;
    }

    // Registers the resource under its name; a full cache registers nothing (the resource is not shared).
    void registra(const char* nome, T* risorsa)
    {
        if (numero >= N)
            return;
        costruisci_chiave(nome);
        voci[numero] = risorsa;
        std::memcpy(nomi[numero], chiave, sizeof nomi[numero]);
        ++numero;
    }

    // Drops the entry of the resource; the last entry moves into its place. Resource destructors call it.
    void rimuovi(const T* risorsa)
    {
        for (int32_t i = 0; i < numero; ++i) {
            if (voci[i] == risorsa) {
                --numero;
                voci[i] = voci[numero];
                std::memcpy(nomi[i], nomi[numero], sizeof nomi[i]);
                voci[numero] = nullptr;
                return;
            }
        }
    }

    // directory + name + extension in the cache's path buffer; a path over 127 characters is the fatal
    // error whose message is the name.
    const char* percorso(const char* nome, const char* estensione)
    {
        if (!percorso_ammesso(nome, estensione))
            ERRORE_FATALE(nome, 0);
        std::snprintf(buffer_percorso, sizeof buffer_percorso, "%s%s%s", directory, nome, estensione);
        return buffer_percorso;
    }

    // True when directory + name + extension can be opened for reading.
    bool esiste(const char* nome, const char* estensione)
    {
        if (!percorso_ammesso(nome, estensione))
            return false;
        std::FILE* f = std::fopen(percorso(nome, estensione), "r");
        if (f == nullptr)
            return false;
        std::fclose(f);
        return true;
    }

private:
    bool percorso_ammesso(const char* nome, const char* estensione) const
    {
        return std::strlen(directory) + std::strlen(nome) + std::strlen(estensione) <=
               static_cast<size_t>(lunghezza_chiave);
    }
    void costruisci_chiave(const char* nome)
    {
        std::snprintf(chiave, sizeof chiave, "%s%s", usa_directory ? directory : "", nome);
        chiave[lunghezza_chiave] = '\0';
    }
    static void copia(char* destinazione, const char* a, const char* b)
    {
        std::snprintf(destinazione, lunghezza_chiave + 1, "%s%s", a, b);
    }
};
