/*
 * Holds polygon meshes as interleaved vertex floats plus optional polygon indices, draws them from
 * client memory and reads or writes them as text. carica asks the shared cache_mesh first, and
 * otherwise opens the file and lets leggi parse, check and register the mesh. Drawing needs
 * attiva_array, then disegna or disegna_poligoni, then disattiva_array, with array_attivi
 * remembering what was turned on. Adding vertices can move their storage, after which
 * aggiorna_array must give GL the new addresses.
 */
#include "Kr8_MeshPoligoni.h"

#include "Kr8_Cache.h"
#include "Kr8_GL.h"
#include "Kr8_Lettore.h"

#include "KQ_File.h"
#include "KQ_Log.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cstring>

namespace {

// Makes room for n more values: grows by the values needed plus (count + 2) / 2.
template <class T>
void riserva(dim_array<T>& a, int32_t n)
{
    if (a.numero + n <= a.capacita)
        return;
    // With 10 values, room for 12 and n = 8 this gives 10 + 8 + 6 = 24. Growing replaces the
    // storage, so pointers taken earlier into it end here.
    const int32_t nuova = a.numero + n + (a.numero + 2) / 2;
    T* v = new T[nuova]();
    std::copy(a.voci, a.voci + a.numero, v);
    delete[] a.voci;
    a.voci = v;
    a.capacita = nuova;
}

// Returns the first new value; the pointer holds until the array next grows.
template <class T>
T* aggiungi_zeri(dim_array<T>& a, int32_t n)
{
    riserva(a, n);
    T* primo = a.voci + a.numero;
    // Room freed by a removal still has its old values, so it is cleared here.
    std::fill(primo, primo + n, T());
    a.numero += n;
    return primo;
}

// The slot an index names among n > 0 slots, wrapping as dim_array::elemento does: with 5, both 7 and
// -1 give 2.
int indice_avvolto(int indice, int n)
{
    // Clearing the top bit turns -1 into 2147483647, so a negative index does not count from the
    // end.
    return static_cast<int>((static_cast<uint32_t>(indice) & 0x7FFFFFFFu) % static_cast<uint32_t>(n));
}

// Member initialisers run before the constructor body checks its arguments, so the room must be
// positive even for counts it will refuse.
int stanza(long n)
{
    return n > 0 ? static_cast<int>(n) : 1;
}

// Shared by leggi and scrivi_corpo, so a flag added here is both read and written.
const struct {
    const char* parola;
    uint32_t bit;
} parole_flag[] = {{"INDICIZZATA", MESH_INDICIZZATA},
                   {"LOD_SINGOLO", MESH_LOD_SINGOLO},
                   {"LOD_INCREMENTALE", MESH_LOD_INCREMENTALE},
                   {"BILLBOARD", MESH_BILLBOARD},
                   {"DINAMICA", MESH_DINAMICA}};

// Sizes without a word, such as 5, give null. The constructor accepts them, but scrivi_corpo
// cannot save them.
const char* parola_tipo(int float_per_vertice)
{
    switch (float_per_vertice) {
    case 3: return "VERTICE3";
    case 6: return "VERTICE3_NORMALE";
    case 8: return "VERTICE3_NORMALE_COORD_TEX2";
    case 12: return "VERTICE3_NORMALE_COORD_TEX2_EXTRA4";
    default: return nullptr;
    }
}

// The 8-float word has no test of its own: it takes the final return, as does a word not known
// here.
int float_di_tipo(const char* parola)
{
    if (std::strcmp(parola, "VERTICE3") == 0)
        return 3;
    if (std::strcmp(parola, "VERTICE3_NORMALE") == 0)
        return 6;
    if (std::strcmp(parola, "VERTICE3_NORMALE_COORD_TEX2_EXTRA4") == 0)
        return 12;
    return 8;
}

GLenum modo_gl(int lati)
{
    return lati == 3 ? GL_TRIANGLES : GL_QUADS;
}

}  // namespace

// The counts only size the room; values are appended later. Unusable sizes count as 1 in the
// initialisers and are refused in the body.
mesh_poligoni3d::mesh_poligoni3d(const char* nome_mesh, int n_vertici, int fpv, int n_poligoni, int n_lati,
                                 uint32_t bit)
    : oggetto(crea_etichetta("Kr8P")), float_per_vertice(fpv), lati(n_lati), array_disponibili(0), flag(bit),
      array_attivi(0), limiti{0, 0, 0, 0, 0, 0},
      vertici(stanza(static_cast<long>(n_vertici > 0 ? n_vertici : 1) * (fpv >= 3 && fpv <= 12 ? fpv : 1))),
      poligoni(stanza(static_cast<long>(n_poligoni > 0 ? n_poligoni : 1) * (n_lati == 3 || n_lati == 4 ? n_lati : 1))),
      distanze_livelli(stanza(n_poligoni)), posizioni_livelli(stanza(n_poligoni))
{
    // strcpy has no limit of its own, so the length is compared first.
    if (std::strlen(nome_mesh) > static_cast<size_t>(lunghezza_nome))
        ERRORE_FATALE(nome_mesh, 0);
    std::strcpy(nome, nome_mesh);
    if (n_vertici <= 0 || n_poligoni <= 0 || (n_lati != 3 && n_lati != 4))
        FALLISCI("Param errati!");
    if (fpv < 3 || fpv > 12)
        FALLISCI("Dimensioni vertice errate!");
    // The layout is position at 0, normal at 3, texture coordinates at 6 and four extra floats at
    // 8. A size of 8 offers normals and coordinates but no extras.
    if (fpv >= 6)
        array_disponibili |= ARRAY_NORMALI;
    if (fpv >= 8)
        array_disponibili |= ARRAY_COORD_TEX;
    if (fpv == 12)
        array_disponibili |= ARRAY_AUSILIARI;
}

mesh_poligoni3d::~mesh_poligoni3d()
{
    cache_mesh.rimuovi(this);
}

void mesh_poligoni3d::imposta_directory(const char* testo)
{
    cache_mesh.imposta_directory(testo);
}

// A part the layout lacks yields the position instead; null comes back only from an empty mesh.
// With 8 floats per vertex, the texture coordinates of vertex 2 start at 2 * 8 + 6 = 22.
float* mesh_poligoni3d::componente_vertice(int vertice, uint32_t parte)
{
    const int n = numero_vertici();
    if (n <= 0)
        return nullptr;
    const int v = indice_avvolto(vertice, n);
    float* base = vertici.voci + static_cast<long>(v) * float_per_vertice;
    if (parte == ARRAY_NORMALI && float_per_vertice >= 6)
        return base + 3;
    if (parte == ARRAY_COORD_TEX && float_per_vertice >= 8)
        return base + 6;
    if (parte == ARRAY_AUSILIARI && float_per_vertice == 12)
        return base + 8;
    return base;
}

float* mesh_poligoni3d::aggiungi_vertice()
{
    return aggiungi_zeri(vertici, float_per_vertice);
}

void mesh_poligoni3d::aggiungi_vertici(int n)
{
    if (n > 0)
        aggiungi_zeri(vertici, n * float_per_vertice);
}

// Fills the gap with the last vertex, so order is not kept: of 5 vertices, removing 1 puts vertex
// 4 in its place. Polygon indices are not renumbered here.
void mesh_poligoni3d::rimuovi_vertice(int indice)
{
    const int n = numero_vertici();
    if (n <= 0)
        return;
    const int v = indice_avvolto(indice, n);
    std::memmove(vertici.voci + static_cast<long>(v) * float_per_vertice,
                 vertici.voci + static_cast<long>(n - 1) * float_per_vertice, sizeof(float) * float_per_vertice);
    vertici.numero -= float_per_vertice;
}

// Indices outside either mesh are ignored, not wrapped as in componente_vertice. memmove allows
// source and destination to be the same vertex.
void mesh_poligoni3d::copia_vertice(const mesh_poligoni3d* altra, int sorgente, int destinazione)
{
    if (!altra || altra->float_per_vertice != float_per_vertice || sorgente < 0 ||
        sorgente >= altra->numero_vertici() || destinazione < 0 || destinazione >= numero_vertici())
        return;
    std::memmove(vertici.voci + static_cast<long>(destinazione) * float_per_vertice,
                 altra->vertici.voci + static_cast<long>(sorgente) * float_per_vertice,
                 sizeof(float) * float_per_vertice);
}

// The new indices all name vertex 0 until the caller fills them.
uint32_t* mesh_poligoni3d::aggiungi_poligono()
{
    return aggiungi_zeri(poligoni, lati);
}

// The last polygon takes the freed place, which changes the drawing order; level positions stay as
// they were.
void mesh_poligoni3d::rimuovi_poligono(int indice)
{
    const int n = poligoni.numero / lati;
    if (n <= 0)
        return;
    const int p = indice_avvolto(indice, n);
    for (int k = lati - 1; k >= 0; --k)
        poligoni.voci[p * lati + k] = poligoni.voci[(n - 1) * lati + k];
    poligoni.numero -= lati;
}

// The two arrays run in parallel. The position counts indices, not polygons, and distances must be
// added in ascending order because intervallo_livello stops at the first greater one.
void mesh_poligoni3d::aggiungi_livello(int posizione, float distanza)
{
    distanze_livelli.aggiungi(distanza);
    posizioni_livelli.aggiungi(posizione);
}

void mesh_poligoni3d::calcola_limiti()
{
    if (vertici.numero < 3 || float_per_vertice < 3)
        return;
    // Minima go in 0 to 2, maxima in 3 to 5. Starting from the first vertex keeps the origin out
    // of the box unless the mesh reaches it. Later edits need a new call.
    for (int k = 0; k < 3; ++k)
        limiti[k] = limiti[k + 3] = vertici.voci[k];
    const int n = numero_vertici();
    for (int v = 1; v < n; ++v) {
        const float* p = vertici.voci + static_cast<long>(v) * float_per_vertice;
        for (int k = 0; k < 3; ++k) {
            limiti[k] = std::min(limiti[k], p[k]);
            limiti[k + 3] = std::max(limiti[k + 3], p[k]);
        }
    }
}

void mesh_poligoni3d::aggiorna_array()
{
    const GLsizei passo = float_per_vertice * static_cast<GLsizei>(sizeof(float));
    glVertexPointer(3, GL_FLOAT, passo, vertici.voci);
    if (array_attivi & ARRAY_NORMALI)
        glNormalPointer(GL_FLOAT, passo, vertici.voci + 3);
    if (array_attivi & ARRAY_COORD_TEX)
        glTexCoordPointer(2, GL_FLOAT, passo, vertici.voci + 6);
    // The extras travel as four-part texture coordinates of unit 1. Unit 0 is selected again
    // because later texture pointer calls act on the selected client unit.
    if (array_attivi & ARRAY_AUSILIARI) {
        kr8gl::ClientActiveTexture(GL_TEXTURE1);
        glTexCoordPointer(4, GL_FLOAT, passo, vertici.voci + 8);
        kr8gl::ClientActiveTexture(GL_TEXTURE0);
    }
}

void mesh_poligoni3d::attiva_array(uint32_t richiesti)
{
    // Set before aggiorna_array, which reads it to choose the pointers.
    array_attivi = richiesti & array_disponibili;
    // Meshes draw from client memory: no buffer object may stand in for it.
    kr8gl::BindBuffer(GL_ARRAY_BUFFER, 0);
    // With a buffer bound, GL would take the addresses passed later as offsets into it.
    kr8gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    aggiorna_array();
    glEnableClientState(GL_VERTEX_ARRAY);
    if (array_attivi & ARRAY_NORMALI)
        glEnableClientState(GL_NORMAL_ARRAY);
    if (array_attivi & ARRAY_COORD_TEX)
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    if (array_attivi & ARRAY_AUSILIARI) {
        kr8gl::ClientActiveTexture(GL_TEXTURE1);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        kr8gl::ClientActiveTexture(GL_TEXTURE0);
    }
}

// Turns off what array_attivi records, so it must run before another attiva_array on this mesh
// changes that mask.
void mesh_poligoni3d::disattiva_array()
{
    glDisableClientState(GL_VERTEX_ARRAY);
    if (array_attivi & ARRAY_NORMALI)
        glDisableClientState(GL_NORMAL_ARRAY);
    if (array_attivi & ARRAY_COORD_TEX)
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (array_attivi & ARRAY_AUSILIARI) {
        kr8gl::ClientActiveTexture(GL_TEXTURE1);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        kr8gl::ClientActiveTexture(GL_TEXTURE0);
    }
}

// Finds the indices to draw at a distance. Take distances 0, 10, 50 at positions 0, 300, 450 among
// 600 indices: distance 20 starts at 300 and draws 150 up to the next level, or 300 up to the end
// when incremental. False means nothing to draw.
bool mesh_poligoni3d::intervallo_livello(float distanza, int& inizio, int& numero) const
{
    const int indici = poligoni.numero;
    if (!(flag & MESH_INDICIZZATA))
        return false;
    if (!(flag & (MESH_LOD_SINGOLO | MESH_LOD_INCREMENTALE))) {
        inizio = 0;
        numero = indici;
        return numero > 0;
    }
    const int livelli = distanze_livelli.numero;
    int i = 0;
    while (i < livelli && !(distanze_livelli.voci[i] > distanza))
        ++i;
    // Nearer than the first distance, or at or beyond the last, nothing is drawn; the last entry
    // therefore only closes the level before it.
    if (i == livelli || i == 0)
        return false;
    // Clamped because polygons can be removed after the levels were set.
    inizio = std::clamp(static_cast<int>(posizioni_livelli.voci[i - 1]), 0, indici);
    const int fine = (flag & MESH_LOD_INCREMENTALE) ? indici
                                                    : std::clamp(static_cast<int>(posizioni_livelli.voci[i]), 0, indici);
    numero = fine - inizio;
    return numero > 0;
}

// A mesh without indices ignores the distance and draws every vertex in order.
void mesh_poligoni3d::disegna(float distanza)
{
    if (!(flag & MESH_INDICIZZATA)) {
        glDrawArrays(modo_gl(lati), 0, numero_vertici());
        return;
    }
    int inizio = 0, numero = 0;
    if (intervallo_livello(distanza, inizio, numero))
        glDrawElements(modo_gl(lati), numero, GL_UNSIGNED_INT, poligoni.voci + inizio);
}

void mesh_poligoni3d::disegna_poligoni(int primo, int numero)
{
    // The range is kept inside what the mesh holds.
    const int presenti = (flag & MESH_INDICIZZATA) ? poligoni.numero / lati : numero_vertici() / lati;
    primo = std::clamp(primo, 0, presenti);
    // primo is clamped first, so the upper bound here cannot be negative. Of 10 polygons, primo 8
    // and numero 5 leave 2.
    numero = std::clamp(numero, 0, presenti - primo);
    if (numero == 0)
        return;
    if (flag & MESH_INDICIZZATA)
        glDrawElements(modo_gl(lati), numero * lati, GL_UNSIGNED_INT, poligoni.voci + primo * lati);
    else
        glDrawArrays(modo_gl(lati), primo * lati, numero * lati);
}

mesh_poligoni3d* mesh_poligoni3d::carica(const char* nome_mesh)
{
    if (mesh_poligoni3d* m = cache_mesh.trova(nome_mesh))
        return m;
    // The 5 is the length of ".kr8p".
    if (std::strlen(cache_mesh.directory) + std::strlen(nome_mesh) + 5 > 126)
        ERRORE_FATALE(nome_mesh, 0);
    const char* percorso = cache_mesh.percorso(nome_mesh, ".kr8p");
    try {
        file f(percorso, file_lettura_binaria);
        char parola[lunghezza_parola];
        leggi_parola(f.flusso, parola);
        if (std::strncmp(parola, "Kr8P", 4) != 0)
            FALLISCI(parola);
        return leggi(f.flusso, nome_mesh);
    } catch (...) {
        FALLISCI(nome_mesh);
    }
}

// Reads the body from just after the "Kr8P" word. Labels are skipped unchecked, so values are
// found by position alone and the order must match scrivi_corpo.
mesh_poligoni3d* mesh_poligoni3d::leggi(std::FILE* f, const char* nome_mesh)
{
    mesh_poligoni3d* m = nullptr;
    try {
        char p[lunghezza_parola];
        salta_parole(f, 3);   // VERSIONE:, the version, VERTICI:
        const int V = leggi_intero(f);
        salta_parole(f, 1);
        leggi_parola(f, p);
        const int fpv = float_di_tipo(p);
        salta_parole(f, 1);
        const int P = leggi_intero(f);
        salta_parole(f, 1);
        const int S = leggi_intero(f);
        salta_parole(f, 1);
        const int L = leggi_intero(f);
        salta_parole(f, 1);   // FLAG:
        uint32_t bit = 0;
        // The bound ends the search in a stream that lacks VERTICISTART; unknown flag words are
        // passed over.
        for (int i = 0; i < 100; ++i) {
            leggi_parola(f, p);
            if (std::strcmp(p, "VERTICISTART") == 0)
                break;
            for (const auto& w : parole_flag)
                if (std::strcmp(p, w.parola) == 0)
                    bit |= w.bit;
        }
        // Each level adds two numbers, a distance and a position, hence 2L * L in the check: 100
        // triangles with 3 levels need 306 values.
        const bool indicizzata = bit & MESH_INDICIZZATA;
        // Counts that size the arrays must fit in what is left of the stream (2 bytes at least each).
        if (V <= 0 || !conteggio_plausibile(f, static_cast<long>(V) * fpv, 2) || L < 0 ||
            (indicizzata && (P <= 0 || S < 3 || S > 4 ||
                             !conteggio_plausibile(f, static_cast<long>(P) * S + 2L * L, 2))))
            FALLISCI(nome_mesh);
        // Only an indexed mesh reads P polygons; a plain one keeps the count for its room only, and
        // draws its vertices in groups, so no more than one polygon per vertex.
        m = new mesh_poligoni3d(nome_mesh, V, fpv, indicizzata ? P : std::clamp(P, 1, V), S, bit);
        float* v = aggiungi_zeri(m->vertici, V * fpv);
        for (long i = 0; i < static_cast<long>(V) * fpv; ++i)
            v[i] = leggi_reale_vertice(f);
        if (indicizzata) {
            salta_parole(f, 1);   // POLIGONISTART
            uint32_t* indici = aggiungi_zeri(m->poligoni, P * S);
            for (long i = 0; i < static_cast<long>(P) * S; ++i) {
                const int k = leggi_intero(f);
                // The indices go to GL as they are, so each must name a vertex that was read: with
                // V = 4, 0 to 3.
                if (k < 0 || k >= V)
                    FALLISCI(nome_mesh);
                indici[i] = static_cast<uint32_t>(k);
            }
            // Files without levels may end before the LIVELLISTART word.
            if (L > 0)
                salta_parole(f, 1);
            else
                prova_parola(f, "LIVELLISTART");
            for (int i = 0; i < L; ++i) {
                const float d = leggi_reale(f);
                const int posizione = leggi_intero(f);
                // P * S itself is allowed, since it marks the end of the last level.
                if (posizione < 0 || posizione > P * S)
                    FALLISCI(nome_mesh);
                m->aggiungi_livello(posizione, d);
            }
        }
    } catch (...) {
        // m is still null here if the header was refused.
        rilascia(m);
        FALLISCI(nome_mesh);
    }
    // A cached mesh of this name with as many vertex floats wins and the new one is dropped; with
    // a different count the old one is released and the new one registered.
    if (mesh_poligoni3d* gia = cache_mesh.trova(nome_mesh)) {
        if (gia->vertici.numero == m->vertici.numero) {
            rilascia(m);
            return gia;
        }
        rilascia(gia);
    }
    m->calcola_limiti();
    cache_mesh.registra(nome_mesh, m);
    return m;
}

void mesh_poligoni3d::scrivi_corpo(std::FILE* f)
{
    try {
        // Looked up before the first write, so an unsupported size leaves no partial body.
        const char* tipo = parola_tipo(float_per_vertice);
        if (!tipo)
            throw testo_scrittura_fallita;
        scrivi(f, "VERSIONE: 7.0\n");
        scrivi(f, "\nVERTICI: %d\n", numero_vertici());
        scrivi(f, "TIPO: %s\n", tipo);
        scrivi(f, "POLIGONI: %d\n", poligoni.numero / lati);
        scrivi(f, "LATIPOLIGONO: %d\n", lati);
        scrivi(f, "LIVELLI: %d\n", numero_livelli());
        scrivi(f, "\nFLAG: ");
        for (const auto& w : parole_flag)
            if (flag & w.bit)
                scrivi(f, "%s ", w.parola);
        scrivi(f, "\n\nVERTICISTART");
        // Three decimals are kept: 0.0004 is written as 0.000, so a reloaded mesh can differ
        // slightly.
        for (int v = 0; v < numero_vertici(); ++v) {
            scrivi(f, "\n\t");
            for (int k = 0; k < float_per_vertice; ++k)
                scrivi(f, "%1.3f ", vertici.voci[static_cast<long>(v) * float_per_vertice + k]);
        }
        if (flag & MESH_INDICIZZATA) {
            scrivi(f, "\n\nPOLIGONISTART");
            for (int p = 0; p < poligoni.numero / lati; ++p) {
                scrivi(f, "\n\t");
                for (int k = 0; k < lati; ++k)
                    scrivi(f, "%d ", static_cast<int>(poligoni.voci[p * lati + k]));
            }
            // Always written, so that a block inside a node file reads the same with or without levels.
            scrivi(f, "\n\nLIVELLISTART\n");
            for (int i = 0; i < numero_livelli(); ++i)
                scrivi(f, "\t%1.3f %d\n", distanze_livelli.voci[i], posizioni_livelli.voci[i]);
        }
        scrivi(f, "\n");
    } catch (...) {
        FALLISCI(nome);
    }
}

// A null folder means the cache directory and a null file name the mesh's own name. "Kr8P" is the
// word carica looks for first.
void mesh_poligoni3d::salva(const char* cartella, const char* nome_file)
{
    salva_file(cartella ? cartella : cache_mesh.directory, nome_file ? nome_file : nome, ".kr8p", 6, "Kr8P",
               [&](std::FILE* f) { scrivi_corpo(f); });
}
