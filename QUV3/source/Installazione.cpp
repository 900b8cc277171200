/*
 * Finds the installed version of the program, a circuit or a vehicle series by reading fixed word
 * positions in its versione.config. versione_installata builds the paths from the item's kind, and
 * falls back to "1.0" when only the content file exists. The program's own version is kept in a
 * static buffer that leggi_versione_programma must fill before versione_programma gives anything
 * but "0.0". The paths are relative, so the results depend on the working directory.
 */
#include "Installazione.h"

#include "KQ_File.h"
#include "KQ_Log.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr const char* sorgente = "QUV3/source/Installazione";

// A macro, so that __LINE__ is the line of the caller and not that of registra_riga.
#define registra(...) registra_riga(__LINE__, __VA_ARGS__)
void registra_riga(int linea, int livello, const char* testo, int valore = 0) {
    scrivi_log(livello, testo, valore, sorgente, linea);
}

char versione_del_programma[lunghezza_versione] = "0.0";
int numero_aggiornamenti = 0;
int aggiornamenti_scaricati = 0;

// True for regular files only: a directory of that name does not count.
bool esiste(const char* percorso) {
    struct stat s {};
    return stat(percorso, &s) == 0 && S_ISREG(s.st_mode);
}

// A null destination is skipped, which makes both outputs of versione_installata optional. strncpy
// adds no terminator to a text of 31 or more characters, hence the explicit last byte.
void copia(char* destinazione, const char* testo) {
    if (!destinazione) return;
    std::strncpy(destinazione, testo, lunghezza_versione - 1);
    destinazione[lunghezza_versione - 1] = 0;
}

// Reads one white-space separated word, keeping its first 31 characters: a longer word is cut, never
// split, so the words after it keep their positions. False at the end of the file.
bool leggi_parola(std::FILE* f, char* parola) {
    // An int, so that EOF stays distinct from every byte value.
    int c;
    do {
        c = std::fgetc(f);
    } while (c != EOF && std::isspace(c));
    if (c == EOF) return false;
    int n = 0;
    while (c != EOF && !std::isspace(c)) {
        if (n < lunghezza_versione - 1) parola[n++] = static_cast<char>(c);
        c = std::fgetc(f);
    }
    parola[n] = 0;
    return true;
}

// The words of a version file: 1 "CNFG", 3 "VERSIONE_INSTALLATA", 7 the version, 9 the second text.
bool leggi_file_versione(const char* percorso, char* versione, char* secondo_testo) {
    // An open failure leaves as an exception, which versione_installata catches.
    file f(percorso, file_lettura_binaria);
    char parole[9][lunghezza_versione] = {};
    int lette = 0;
    while (lette < 9 && leggi_parola(f.flusso, parole[lette])) ++lette;
    // Only the first four characters count here, so "CNFG:" passes too, while the third word must
    // match in full.
    if (lette < 1 || std::strncmp(parole[0], "CNFG", 4) != 0) {
        registra(2, "tipo file errato");
        return false;
    }
    if (lette < 3 || std::strcmp(parole[2], "VERSIONE_INSTALLATA") != 0) {
        registra(2, "tipo config errato");
        return false;
    }
    if (lette < 9) {
        registra(2, "file versione incompleto");
        return false;
    }
    // Word 7 is index 6 and word 9 is index 8: "CNFG a VERSIONE_INSTALLATA b c d 1.2 e f" gives
    // "1.2" and "f". The outputs are written only after all checks pass.
    copia(versione, parole[6]);
    copia(secondo_testo, parole[8]);
    return true;
}

} // namespace

bool versione_installata(const char* nome, int tipo, char* versione, char* secondo_testo) {
    if (!nome) nome = "";
    char percorso[512];
    char contenuto[512];
    switch (tipo) {
    case contenuto_base:
    case contenuto_base_alpha:
        std::snprintf(percorso, sizeof percorso, "config/versione.config");
        std::snprintf(contenuto, sizeof contenuto, "config/opzioni.config");
        break;
    case contenuto_circuito:
        std::snprintf(percorso, sizeof percorso, "circuiti/%s/config/versione.config", nome);
        std::snprintf(contenuto, sizeof contenuto, "circuiti/%s/modelli/circuito.quvm", nome);
        break;
    case contenuto_serie:
        // A vehicle is defined by its veicolo.dyxm.
        std::snprintf(percorso, sizeof percorso, "veicoli/%s/config/versione.config", nome);
        std::snprintf(contenuto, sizeof contenuto, "veicoli/%s/modelli/veicolo.dyxm", nome);
        break;
    // The executable kinds 16 and 32 end here too, since no case handles them.
    default:
        registra(2, "Tipo sconosciuto", tipo);
        copia(versione, "0.0");
        copia(secondo_testo, "-");
        return false;
    }

    bool trovata = false;
    // An existing version file decides alone: if it is malformed the result is "0.0" and false,
    // even when the content is there.
    if (esiste(percorso)) {
        try {
            trovata = leggi_file_versione(percorso, versione, secondo_testo);
        } catch (...) {
            trovata = false;   // the file object has logged why it could not open it
        }
    } else if (esiste(contenuto)) {
        copia(versione, "1.0");
        copia(secondo_testo, "-");
        return true;
    } else {
        registra(1, percorso);
        registra(2, "Installazione inesistente");
    }
    if (!trovata) {
        copia(versione, "0.0");
        copia(secondo_testo, "-");
    }
    return trovata;
}

// The result is ignored, because a failure already leaves "0.0" in the buffer.
void leggi_versione_programma() { versione_installata("", contenuto_base, versione_del_programma, nullptr); }

const char* versione_programma() { return versione_del_programma; }

void azzera_aggiornamenti() {
    numero_aggiornamenti = 0;
    aggiornamenti_scaricati = 0;
}
