#include "Serie.h"

#include "KQ_Drawer.h"
#include "KQ_Log.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char prefisso_roster[] = "roster_";
constexpr char estensione_config[] = ".config";

void copia_nome(char* destinazione, const char* sorgente)
{
    std::snprintf(destinazione, voce_serie::lunghezza_nome + 1, "%s", sorgente);
}

// The series name of a roster file name, or null when the file is no roster.
const char* serie_del_file(const char* file)
{
    const size_t n = std::strlen(file);
    const size_t e = sizeof estensione_config - 1;
    if (n <= 6 || n < e || std::strcmp(file + n - e, estensione_config) != 0)
        return nullptr;
    if (std::strncmp(file, prefisso_roster, sizeof prefisso_roster - 1) != 0 || n - e < sizeof prefisso_roster - 1)
        return nullptr;
    return file + sizeof prefisso_roster - 1;
}

}  // namespace

bool trova_serie(voce_serie& voce, int indice)
{
    voce.indice = indice;
    voce.numero = 0;
    int n = -1;
    drawer veicoli("veicoli/");
    while (veicoli.prossimo()) {
        // The entry's folder field holds 31 characters: a longer vehicle folder cannot be named by it.
        if (std::strlen(veicoli.voce) > static_cast<size_t>(voce_serie::lunghezza_nome)) {
            LOG_QUV(2, "nome della cartella veicolo troppo lungo", static_cast<int>(std::strlen(veicoli.voce)));
            continue;
        }
        char percorso[128];
        std::snprintf(percorso, sizeof percorso, "veicoli/%s/config/", veicoli.voce);
        drawer config(percorso);
        while (config.prossimo()) {
            const char* serie = serie_del_file(config.voce);
            if (serie == nullptr)
                continue;
            char nome[voce_serie::lunghezza_nome + 1];
            std::snprintf(nome, sizeof nome, "%.*s", static_cast<int>(std::strlen(serie) - (sizeof estensione_config - 1)),
                          serie);
            ++n;
            if (n == voce.indice) {
                copia_nome(voce.nome, nome);
                copia_nome(voce.cartella, veicoli.voce);
            }
            if (voce.indice < 0) {
                copia_nome(voce.cartella, veicoli.voce);
                if (std::strncmp(nome, voce.nome, voce_serie::lunghezza_nome) == 0)
                    voce.indice = n;
            }
        }
    }
    voce.numero = n + 1;
    if (voce.indice < 0 || voce.indice >= voce.numero) {
        voce.indice = -1;
        return false;
    }
    return true;
}
