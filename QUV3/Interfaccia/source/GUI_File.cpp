// The panel's layout (.gui) and dialog (.req) readers: whitespace-separated tokens, one item per line by
// convention, each item an index and a word whose first letter gives its kind.
#include "GUI.h"

#include "KQ_File.h"
#include "KQ_Log.h"
#include "KQ_Parole.h"

#include <cstdio>
#include <cstring>

namespace {

// The next word (prossima_parola), cut to n characters; false at the end of the file.
bool leggi_parola(std::FILE* f, char* parola, int n)
{
    // The + 1 makes room for the terminator, so callers pass their buffer size less one: a
    // 128-byte buffer gives n = 127 and 128 goes on to prossima_parola.
    return prossima_parola(f, parola, static_cast<std::size_t>(n) + 1);
}

// Reads up to n floats as scanf does; true when all were read.
bool leggi_numeri(std::FILE* f, float* v, int n)
{
    // On a failure the floats already read stay in v and the rest keep the caller's values, which
    // is why callers zero the arrays they use. %f also skips line breaks, so a short item borrows
    // from the next line: "3 C 1 2 3" followed by "4 B" takes that 4 as its fourth number.
    for (int i = 0; i < n; ++i)
        if (std::fscanf(f, "%f", &v[i]) != 1)
            return false;
    return true;
}

struct nome_valore {
    const char* nome;
    int valore;
};

const nome_valore modi_immagine[] = {
    {"LARGESATTA", immagine_larghezza_esatta}, {"ALTESATTA", immagine_altezza_esatta},
    {"COPERTURA", immagine_copertura},         {"COPERTURAALTA", immagine_copertura_alta},
    {"COPERTURABASSA", immagine_copertura_bassa},
};

// These numbers go straight into effetto, which carica_layout compares with effetto_nulla and
// effetto_scorri, so the table must agree with those constants.
const nome_valore effetti[] = {
    {"NULLA", 0},          {"SCORRISINISTRA", 1}, {"SCORRIDESTRA", 2}, {"SCORRISU", 3},     {"SCORRIGIU", 4},
    {"SCORRI", 5},         {"PAGINASINISTRA", 6}, {"PAGINADESTRA", 7}, {"RUOTASINISTRA", 8}, {"RUOTADESTRA", 9},
    {"SBIANCA", 10},       {"SCOLORA", 11},       {"SBIANCALOGO", 12},
};

// N is deduced from the array, so a table can grow without a separate count. The match is exact
// and case-sensitive; a word not found gives altrimenti.
template <size_t N>
int cerca(const nome_valore (&tabella)[N], const char* parola, int altrimenti)
{
    for (const nome_valore& v : tabella)
        if (std::strcmp(v.nome, parola) == 0)
            return v.valore;
    return altrimenti;
}

// False means the letter is not a widget kind and nothing was read from f, so the caller can still
// read the item's arguments itself. True says only that the kind was handled: missing numbers are
// left at zero.
bool crea_per_lettera(gui& g, char lettera, int slot, std::FILE* f)
{
    float r[4] = {};
    char testo[elemento_gui::lunghezza_testo + 1] = "";
    switch (lettera) {
    case 'B':
    case 'I':
    case 'L':
    case 'P':
        // The text follows the four numbers and is a single word: "5 B 10 20 30 4 OK" makes button
        // 5 with text OK and the values 10, 20, 30, 4. If a number is missing, the text stays
        // empty.
        if (leggi_numeri(f, r, 4))
            leggi_parola(f, testo, elemento_gui::lunghezza_testo);
        if (lettera == 'B')
            g.crea_bottone(slot, testo, nullptr, r[0], r[1], r[2], r[3]);
        else if (lettera == 'I')
            g.crea_campo_testo(slot, testo, nullptr, r[0], r[1], r[2], r[3]);
        else if (lettera == 'L')
            g.crea_etichetta(slot, testo, nullptr, r[0], r[1], r[2], r[3]);
        else
            g.crea_cursore(slot, testo, nullptr, r[0], r[1], r[2], r[3]);
        return true;
    case 'C':
        leggi_numeri(f, r, 4);
        g.crea_riquadro(slot, nullptr, nullptr, r[0], r[1], r[2], r[3]);
        return true;
    case 'D':
        leggi_numeri(f, r, 4);
        g.crea_linea(slot, r[0], r[1], r[2], r[3]);
        return true;
    default:
        return false;
    }
}

}  // namespace

// A non-null c replaces cartella for the layout file alone; images named inside it still come from
// cartella. The first item that breaks the format ends the reading, and items made before it stay.
void gui::carica_layout(const char* nome, const char* c)
{
    char percorso[512];
    std::snprintf(percorso, sizeof percorso, "%s%s", c ? c : cartella, nome ? nome : "");
    file origine(percorso, file_lettura);
    std::FILE* f = origine.flusso;

    svuota();
    // Set before the loop so that a T item can override them; a layout without one keeps this
    // effect and 500.
    effetto = effetto_scorri;
    durata_transizione = 500;

    char parola[128];
    for (;;) {
        int indice = 0;
        if (std::fscanf(f, "%d", &indice) != 1 || !leggi_parola(f, parola, sizeof parola - 1))
            break;
        if (indice < 0)
            break;
        const char lettera = parola[0];
        // For these kinds the index names no widget, so it may repeat or exceed widget_layout: F
        // uses it as the image index and the others ignore it.
        const bool senza_slot = lettera == 'F' || lettera == 'M' || lettera == 'S' || lettera == 'T' || lettera == 'V';
        // The range test must come first, as it guards the access to widget_. A slot already taken
        // ends the whole reading, so the first item to claim a slot wins.
        if (!senza_slot && (indice >= widget_layout || widget_[indice].tipo != widget_vuoto))
            break;
        if (crea_per_lettera(*this, lettera, indice, f))
            continue;
        float v[4] = {};
        switch (lettera) {
        case 'F': {
            char nome_file[128], chiave[64];
            leggi_parola(f, nome_file, sizeof nome_file - 1);
            leggi_parola(f, chiave, sizeof chiave - 1);
            float r[4] = {}, resto[6];
            // The six numbers in resto are read just to move the stream on to the next item's
            // index.
            leggi_numeri(f, r, 4) && leggi_numeri(f, resto, 4) && leggi_numeri(f, resto + 4, 2);
            char immagine[512];
            std::snprintf(immagine, sizeof immagine, "%s%s", cartella, nome_file);
            carica_immagine(indice, immagine, cerca(modi_immagine, chiave, immagine_stirata), r[0], r[1], r[2], r[3]);
            break;
        }
        case 'S': {
            char nome_sfondo[64];
            leggi_parola(f, nome_sfondo, sizeof nome_sfondo - 1);
            float resto[10];
            leggi_numeri(f, resto, 3) && leggi_numeri(f, resto + 3, 3) && leggi_numeri(f, resto + 6, 4);
            char immagine[512];
            std::snprintf(immagine, sizeof immagine, "%ssfondobase.bmp", cartella);
            carica_immagine(2, immagine, immagine_stirata, 0.0f, 0.0f, 80.0f, 60.0f);
            break;
        }
        case 'T': {
            char chiave[64];
            leggi_parola(f, chiave, sizeof chiave - 1);
            // An unknown word leaves the current effect in place.
            effetto = cerca(effetti, chiave, effetto);
            if (leggi_numeri(f, parametri_transizione, 4)) {
                int durata = 0, intero = 0;
                const int letti = std::fscanf(f, "%d %d", &durata, &intero);
                if (letti >= 1)
                    durata_transizione = durata;
                if (letti >= 2)
                    intero_transizione = intero;
            }
            break;
        }
        case 'M': {
            char nome_musica[lunghezza_musica + 1];
            leggi_parola(f, nome_musica, lunghezza_musica);
            float ciclo = 0.0f;
            std::fscanf(f, "%f", &ciclo);
            char intero_percorso[sizeof cartella_musica + sizeof nome_musica];
            std::snprintf(intero_percorso, sizeof intero_percorso, "%s%s", cartella_musica, nome_musica);
            std::strncpy(percorso_musica, intero_percorso, lunghezza_musica);   // 63 characters in all
            // strncpy writes no terminator when the path fills all lunghezza_musica characters.
            percorso_musica[lunghezza_musica] = '\0';
            musica_ciclica = ciclo > 0.5f;
            break;
        }
        case 'V':
            // Read into v first, so an incomplete item leaves rettangolo_logo untouched.
            if (leggi_numeri(f, v, 4))
                for (int i = 0; i < 4; ++i)
                    rettangolo_logo[i] = v[i];
            break;
        default:
            break;   // an unknown kind takes only its index and word
        }
    }

    // This waits for the end of the loop because a T item may change effetto. Here effetto_scorri
    // is replaced by the current direzione_scorrimento.
    if (effetto != effetto_nulla) {
        if (effetto == effetto_scorri)
            effetto = direzione_scorrimento;
        orologio_transizione.ferma();
        orologio_transizione.in_corsa = false;
        suona(suono_finestra);
    }
}

void gui::carica_richiesta(const char* nome)
{
    char percorso[512];
    std::snprintf(percorso, sizeof percorso, "%s%s", cartella, nome ? nome : "");
    file origine(percorso, file_lettura);
    std::FILE* f = origine.flusso;

    // Dialog widgets share widget_ with the layout, from primo_widget_richiesta up; clearing only
    // that range keeps the layout's widgets.
    for (int i = primo_widget_richiesta; i < numero_widget; ++i)
        widget_[i].tipo = widget_vuoto;

    char parola[128];
    for (;;) {
        int indice = 0;
        if (std::fscanf(f, "%d", &indice) != 1 || !leggi_parola(f, parola, sizeof parola - 1))
            break;
        // A dialog holds at most four widgets, indices 0 to 3, and a repeated index ends the
        // reading.
        if (indice < 0 || indice > 3 || widget_[primo_widget_richiesta + indice].tipo != widget_vuoto)
            break;
        const char lettera = parola[0];
        // crea_per_lettera would also accept I, P and D, so the filter keeps them out of dialogs.
        if (lettera == 'B' || lettera == 'C' || lettera == 'L')
            crea_per_lettera(*this, lettera, primo_widget_richiesta + indice, f);
    }
}
