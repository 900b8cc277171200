/*
 * Finds series by scanning the vehicle folders for roster files, and builds the list of pilots
 * from one of them. trova_serie numbers the rosters in the order the scan meets them and resolves
 * a name to an index or an index to a name. carica_serie uses the result to form the path, then
 * parses the file. The roster it returns can load and release its pilots' 3D vehicles as a group,
 * with veicoli_caricati recording whether it holds those references.
 */
#include "Serie.h"

#include "KQ_Drawer.h"
#include "KQ_File.h"
#include "KQ_Log.h"
#include "LettoreConfig.h"
#include "Pilota.h"
#include "Veicolo3d.h"
#include "VeicoloModello.h"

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
    // The second test keeps prefix and extension from overlapping. The pointer returned points
    // into file and still carries the extension: "roster_gt.config" gives "gt.config".
    if (std::strncmp(file, prefisso_roster, sizeof prefisso_roster - 1) != 0 || n - e < sizeof prefisso_roster - 1)
        return nullptr;
    return file + sizeof prefisso_roster - 1;
}

constexpr const char* errore_roster = "impossibile caricare piloti e scuderie!";

}  // namespace

// A negative indice searches for voce.nome; otherwise the roster with that index fills in nome and
// cartella. On failure indice is -1, but numero still holds the count.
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
            // Cuts the extension off by length: "gt.config" has 9 characters, less 7 leaves "gt".
            std::snprintf(nome, sizeof nome, "%.*s", static_cast<int>(std::strlen(serie) - (sizeof estensione_config - 1)),
                          serie);
            ++n;
            if (n == voce.indice) {
                copia_nome(voce.nome, nome);
                copia_nome(voce.cartella, veicoli.voce);
            }
            // While the name is unmatched, cartella follows each roster; the match sets indice,
            // which stops further overwriting. The scan still runs to the end because numero must
            // count every roster.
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

piloti_scuderie::piloti_scuderie(const char* nome_serie, const char* cartella_veicolo, int32_t capacita)
    : elenco<pilota>(capacita), veicoli_caricati(0)
{
    copia_nome(nome, nome_serie);
    copia_nome(cartella, cartella_veicolo);
}

piloti_scuderie::~piloti_scuderie()
{
    if (veicoli_caricati)
        rilascia_veicoli();
}

void piloti_scuderie::carica_veicoli()
{
    // A reload drops the earlier references first, so the roster holds one per pilot and not two.
    if (veicoli_caricati)
        rilascia_veicoli();
    // Counts completed acquisitions only. If the third pilot throws, presi is 2 and just elements
    // 0 and 1 are given back.
    int32_t presi = 0;
    try {
        for (; presi < numero; ++presi)
            elemento(presi)->modello->ottieni_veicolo3d();
    } catch (...) {
        // Gives back the references this load took.
        for (int32_t i = 0; i < presi; ++i)
            rilascia(elemento(i)->modello->presentazione);
        throw;
    }
    // Set only once every pilot has succeeded, so after a failed load the destructor releases
    // nothing.
    veicoli_caricati = 1;
}

// Walks the current numero, so pilots must not be added or removed while the vehicles are loaded.
void piloti_scuderie::rilascia_veicoli()
{
    veicoli_caricati = 0;
    for (int32_t i = 0; i < numero; ++i) {
        // A presentation already gone holds none of this roster's references; asking for it again would
        // build a new one only to destroy it.
        if (elemento(i)->modello->presentazione == nullptr)
            continue;
        veicolo3d* v = elemento(i)->modello->ottieni_veicolo3d();
        // Two releases: one for the reference just obtained above, one for the reference
        // carica_veicoli took.
        rilascia(v);
        rilascia(v);
    }
}

piloti_scuderie* carica_serie(const char* nome)
{
    voce_serie voce{};
    copia_nome(voce.nome, nome != nullptr ? nome : "");
    // An unknown or null name falls back to the first roster found; that second call also replaces
    // voce.nome and voce.cartella.
    if (!trova_serie(voce, -1) && !trova_serie(voce, 0))
        FALLISCI_CONFIG("nessuna serie installata!", 0);
    char percorso[128];
    // Both names are at most 31 characters, so the longest path is 92 characters and fits.
    std::snprintf(percorso, sizeof percorso, "veicoli/%s/config/roster_%s.config", voce.cartella, voce.nome);
    piloti_scuderie* roster = nullptr;
    file* f = nullptr;
    try {
        f = apri_file_limitato_o_lancia(percorso, massimo_file_contenuto);
        lettore_config l(f->flusso);
        l.intestazione();
        l.token();
        const int32_t n = l.intero();
        // The count is checked before it becomes the list's capacity and the loop bound; zero
        // gives an empty roster.
        if (n > piloti_scuderie::massimo_piloti)
            FALLISCI_CONFIG("troppi piloti", n);
        if (n < 0)
            FALLISCI_CONFIG("numero piloti errato", n);
        roster = new piloti_scuderie(voce.nome, voce.cartella, n);
        for (int32_t i = 0; i < n; ++i) {
            // Each record is read in a fixed order: vehicle, hexadecimal code, four texts, six
            // real numbers.
            char veicolo[lettore_config::lunghezza_token + 1];
            char testi[4][lettore_config::lunghezza_token + 1];
            std::snprintf(veicolo, sizeof veicolo, "%s", l.token());
            const uint32_t codice = l.esadecimale();
            for (auto& t : testi)
                std::snprintf(t, sizeof t, "%s", l.token());
            // Texts: the driver's 3D model, the driver's name, the livery, the racing team.
            veicolo_modello* modello = new veicolo_modello(veicolo, testi[0], testi[1], testi[2], testi[3]);
            float parametri[6];
            try {
                for (float& p : parametri)
                    p = l.reale();
            } catch (...) {
                // No pilot owns the model yet, so a failed read must release it here.
                rilascia(modello);
                throw;
            }
            pilota* p = new pilota(i, modello, static_cast<int32_t>(codice), parametri);
            // From here the pilot keeps the model alive, and after aggiungi the roster likewise
            // keeps the pilot.
            rilascia(modello);
            p->imposta_nome(testi[1]);
            roster->aggiungi(p);
            rilascia(p);
        }
    } catch (...) {
        if (f != nullptr)
            rilascia(f);
        rilascia(roster);
        FALLISCI_CONFIG(errore_roster, 0);
    }
    rilascia(f);
    return roster;
}
