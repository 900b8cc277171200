// File object, configuration files, directory walker and the stable copies of thrown texts.
#include "KQ_Drawer.h"
#include "KQ_File.h"

#include <cstring>

const char* testo_da_lanciare(const char* testo)
{
    static char copie[8][1024];
    static int prossima = 0;
    char* c = copie[prossima];
    prossima = (prossima + 1) % 8;
    std::snprintf(c, sizeof copie[0], "%s", testo);
    return c;
}

file::file(const char* percorso, int modo) : oggetto(crea_etichetta("FILE")), flusso(nullptr)
{
    static const char* const modi[4] = {"r", "rb", "w", "wb"};
    flusso = std::fopen(percorso, modi[modo & 3]);
    if (flusso == nullptr) {
        LOG_QUV(2, percorso, 0);
        const char* t = testo_da_lanciare(percorso);
        throw t;
    }
}

file::~file()
{
    std::fclose(flusso);
}

file* apri_file_config(const char* nome, int modo)
{
    char percorso[1024];
    if (std::strlen(nome) > sizeof percorso - sizeof "config/") {
        LOG_QUV(2, nome, 0);
        throw testo_da_lanciare(nome);
    }
    std::snprintf(percorso, sizeof percorso, "config/%s", nome);
    return new file(percorso, modo);
}

drawer::drawer(const char* percorso) : oggetto(crea_etichetta("DRAW")), cartella(opendir(percorso))
{
    voce[0] = '\0';
    if (cartella == nullptr) {
        LOG_QUV(2, percorso, 0);
        throw testo_da_lanciare(percorso);
    }
}

drawer::~drawer()
{
    closedir(cartella);
}

bool drawer::prossimo()
{
    return prossimo_con_estensione("");
}

bool drawer::prossimo_con_estensione(const char* estensione)
{
    size_t le = std::strlen(estensione);
    while (dirent* d = readdir(cartella)) {
        const char* n = d->d_name;
        if (n[0] == '.')
            continue;
        size_t ln = std::strlen(n);
        if (le > 0 && (ln <= le || std::strcmp(n + ln - le, estensione) != 0))
            continue;
        size_t tenuti = ln - le;
        if (tenuti > static_cast<size_t>(lunghezza_voce))
            tenuti = lunghezza_voce;
        std::memcpy(voce, n, tenuti);
        voce[tenuti] = '\0';
        return true;
    }
    rewinddir(cartella);
    return false;
}
