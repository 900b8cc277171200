// Geometries and the geometry file.
#include "Kr8_Geometria.h"

#include "KQ_File.h"
#include "KQ_Log.h"
#include "Kr8_Cache.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_GL.h"
#include "Kr8_Lettore.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

float geometria3d::parametri[3] = {1.0f, 1.0f, 1.0f};

namespace {

const char* const testo_param_errati = "Param errati!";
// This stride is the same for three and four sets. Set s starts s * 3 floats into a vertex, so a
// vertex can be copied whole whatever insiemi says.
constexpr int byte_vertice = geometria3d::float_per_vertice * static_cast<int>(sizeof(float));

// A number written as a word ("nan" and "inf" are numbers); anything else fails the read.
double leggi_numero(std::FILE* f)
{
    char parola[lunghezza_parola];
    leggi_parola(f, parola);
    char* fine = nullptr;
    double v = std::strtod(parola, &fine);
    // strtod leaves fine at the start when it finds no number. Trailing characters are accepted:
    // "12abc" reads as 12.
    if (fine == parola)
        throw testo_lettura_fallita;
    return v;
}

int leggi_conteggio(std::FILE* f)
{
    double v = leggi_numero(f);
    // The test is written as a negation so that NaN, which fails both comparisons, is refused as
    // well. A fraction within range is cut off: "3.7" gives 3.
    if (!(v >= INT32_MIN && v <= INT32_MAX))
        throw testo_lettura_fallita;
    return static_cast<int>(v);
}

// A count the file cannot hold is refused before it sizes an array: every number takes at least two
// bytes (a character and a separator).
void controlla_numeri(std::FILE* f, double numeri)
{
    // The upper limit is tested first because long may have 32 bits, and casting a larger double
    // to it would be undefined. Negative totals are turned down by conteggio_plausibile.
    if (numeri > 2147483647.0 || !conteggio_plausibile(f, static_cast<long>(numeri), 2))
        throw testo_lettura_fallita;
}

}  // namespace

geometria3d::geometria3d(const char* n, int capacita_iniziale, int numero_insiemi)
    : oggetto(crea_etichetta("Kr8G")), raggio(0.0f), numero_vertici(0), insiemi(numero_insiemi), buffer(0),
      capacita(capacita_iniziale), vertici(nullptr), FLAG(1), buffer_in_uso(0), array_attivi(0)
{
    // The length has to be tested before strcpy, which has no limit of its own.
    if (std::strlen(n) > static_cast<size_t>(lunghezza_nome))
        ERRORE_FATALE(n, 0);
    std::strcpy(nome, n);
    if ((insiemi != 3 && insiemi != 4) || capacita <= 0)
        FALLISCI(testo_param_errati);
    // The parentheses zero the array, so sets that a file or caller never fills read as 0. The
    // allocation follows the checks, so a refused argument leaves nothing to free.
    vertici = new float[static_cast<size_t>(capacita) * float_per_vertice]();
}

// Deleting the buffer needs the GL context to be current. The destructor also runs for clones and
// for duplicates dropped by leggi, which were never registered, so rimuovi has to go by the
// pointer and not by the name.
geometria3d::~geometria3d()
{
    if (buffer_in_uso && buffer != 0)
        kr8gl::DeleteBuffers(1, &buffer);
    delete[] vertici;
    cache_geometrie.rimuovi(this);
}

void geometria3d::imposta_directory(const char* testo)
{
    cache_geometrie.imposta_directory(testo);
}

void geometria3d::imposta_parametri(float a, float b, float c)
{
    parametri[0] = a;
    parametri[1] = b;
    parametri[2] = c;
}

// Files ---------------------------------------------------------------------------------------------

geometria3d* geometria3d::carica(const char* n)
{
    // leggi gives back what trova returned through rilascia, so a hit here passes that reference
    // on to the caller.
    if (geometria3d* g = cache_geometrie.trova(n))
        return g;
    try {
        file f(cache_geometrie.percorso(n, ".kr8g"), file_lettura_binaria);
        char parola[lunghezza_parola];
        leggi_parola(f.flusso, parola);
        // The comparison covers the prefix alone, so a first word with more characters after
        // "Kr8G" is accepted too.
        if (!inizia_con(parola, "Kr8G"))
            FALLISCI(parola);
        return leggi(f.flusso, n);
    } catch (...) {
        // Every failure in the block, the wrong first word included, ends here and is reported
        // again under the geometry's name.
        FALLISCI(n);
    }
}

// Reads a header of word and number pairs, then one of two bodies. The first letter of the last
// header word decides: 'N' means separate lists of different lengths, anything else means complete
// vertices, set after set. The result is either the new geometry or one already cached under the
// same name.
geometria3d* geometria3d::leggi(std::FILE* f, const char* n)
{
    char chiave[lunghezza_parola];
    leggi_parola(f, chiave);
    int v = leggi_conteggio(f);
    // A leading pair whose word starts with 'D' is optional; its number is dropped and the next
    // pair gives the vertex count.
    if (chiave[0] == 'D') {
        leggi_parola(f, chiave);
        v = leggi_conteggio(f);
    }
    int conteggi[3];
    // chiave keeps the word of the last pair after the loop, and the layout test below depends on
    // it.
    for (int& c : conteggi) {
        leggi_parola(f, chiave);
        c = leggi_conteggio(f);
    }
    int a = conteggi[0], b = conteggi[1], c = conteggi[2];

    geometria3d* g = nullptr;
    try {
        if (chiave[0] != 'N') {
            // A sum outside what an int holds is no set count either: the constructor refuses 0.
            const long long somma = 1LL + a + b + c;
            // The position set counts as one, the three header numbers add the rest. A file from
            // scrivi_corpo with SETNORMALI 1, SETCOORDTEX 1 and SETAUX 0 gives 1 + 1 + 1 + 0 = 3
            // sets.
            const int numero_insiemi = somma >= 0 && somma <= INT32_MAX ? static_cast<int>(somma) : 0;
            // Each set takes four numbers in the file: 8 vertices with 3 sets need 96 numbers,
            // hence at least 192 bytes still to read.
            controlla_numeri(f, 4.0 * v * numero_insiemi);
            g = new geometria3d(n, v, numero_insiemi);
            leggi_parola(f, chiave);
            g->FLAG = leggi_conteggio(f) & 1;
            for (int i = 0; i < v; ++i) {
                // The capacity is already v, so this never reallocates and k equals i.
                int k = g->aggiungi_vertice();
                for (int s = 0; s < numero_insiemi; ++s) {
                    float* p = g->vertici + k * float_per_vertice + s * 3;
                    for (int j = 0; j < 3; ++j)
                        p[j] = static_cast<float>(leggi_numero(f));
                    // The fourth number of a set is read to keep the stream in step and is not
                    // stored.
                    leggi_numero(f);
                }
            }
        } else {
            int numero = v;
            if (b > numero)
                numero = b;
            if (c > numero)
                numero = c;
            // Negative counts enter as 0, so that one cannot offset another in the sum. The
            // factors are the numbers per entry of each list.
            controlla_numeri(f, 3.0 * (v > 0 ? v : 0) + 4.0 * (a > 0 ? a : 0) + 2.0 * (b > 0 ? b : 0) +
                                    3.0 * (c > 0 ? c : 0));
            g = new geometria3d(n, numero, 3);
            // The lists arrive one after the other, so the count is set at once and entries are
            // addressed by index. Slots that no list reaches keep the constructor's zeros.
            g->numero_vertici = numero;
            // FLAG 0 keeps carica_vbo and attiva_array from using this geometry: with separate
            // lengths, entry i of one list need not belong to entry i of another.
            g->FLAG = 0;
            for (int i = 0; i < v; ++i) {
                float* p = g->valore(i, 0);
                for (int j = 0; j < 3; ++j)
                    p[j] = static_cast<float>(leggi_numero(f));
            }
            for (int i = 0; i < a; ++i) {
                float* p = g->valore(i, 1);
                for (int j = 0; j < 3; ++j)
                    p[j] = static_cast<float>(leggi_numero(f));
                leggi_numero(f);
            }
            for (int i = 0; i < b; ++i) {
                float* p = g->valore(i, 2);
                p[0] = static_cast<float>(leggi_numero(f));
                p[1] = static_cast<float>(leggi_numero(f));
                p[2] = 0.0f;
            }
            for (int i = 0; i < c; ++i) {
                float* p = g->valore(i, 1);
                for (int j = 0; j < 3; ++j)
                    p[j] = static_cast<float>(leggi_numero(f));
            }
        }
    } catch (...) {
        // The partly read geometry is released before the exception travels on to carica.
        rilascia(g);
        throw;
    }

    geometria3d* condivisa = cache_geometrie.trova(n);
    // Same name and same vertex count means the cached object is shared and the new one dropped.
    // With 24 vertices cached, a file of 24 returns the cached one, while a file of 30 is
    // registered as a new geometry.
    if (condivisa != nullptr && condivisa->numero_vertici == g->numero_vertici) {
        rilascia(g);
        g = condivisa;
    } else {
        rilascia(condivisa);
        g->calcola_raggio();
        g->carica_vbo();
        cache_geometrie.registra(n, g);
    }
    float* p = g->vertici;
    for (int i = 0; i < g->numero_vertici * float_per_vertice; ++i)
        if (std::isnan(p[i]))
            p[i] = 0.001f;
    return g;
}

// A null directory falls back to that of the cache, a null n to the geometry's own name. The 6
// reserves five characters for ".kr8g" and one for the terminator.
void geometria3d::salva(const char* directory, const char* n)
{
    salva_file(directory != nullptr ? directory : cache_geometrie.directory, n != nullptr ? n : nome, ".kr8g", 6,
               "Kr8G", [&](std::FILE* f) { scrivi_corpo(f); });
}

// The order of the pairs must match leggi, and the last word must not begin with 'N', or the body
// would be read as separate lists. Four decimals are kept, so saving and loading again rounds the
// values.
void geometria3d::scrivi_corpo(std::FILE* f)
{
    try {
        scrivi(f, "VERTICI: %d\n", numero_vertici);
        scrivi(f, "SETNORMALI: %d\n", 1);
        scrivi(f, "SETCOORDTEX: %d\n", 1);
        scrivi(f, "SETAUX: %d\n\n", insiemi > 3 ? insiemi - 3 : 0);
        scrivi(f, "FLAG: %d\n\n", FLAG);
        for (int i = 0; i < numero_vertici; ++i) {
            for (int s = 0; s < insiemi; ++s) {
                const float* p = vertici + i * float_per_vertice + s * 3;
                scrivi(f, "\t%1.4f %1.4f %1.4f 1.0\n", p[0], p[1], p[2]);
            }
        }
    } catch (...) {
        FALLISCI(nome);
    }
}

// Lines are grouped by set, not by vertex: all positions, then all normals, then the coordinates
// with the second one negated. A fourth set follows as further vt lines.
void geometria3d::scrivi_obj(std::FILE* f)
{
    try {
        for (int s = 0; s < insiemi; ++s) {
            for (int i = 0; i < numero_vertici; ++i) {
                const float* p = vertici + i * float_per_vertice + s * 3;
                if (s == 0)
                    scrivi(f, "v %f %f %f\n", p[0], p[1], p[2]);
                else if (s == 1)
                    scrivi(f, "vn %f %f %f\n", p[0], p[1], p[2]);
                else
                    scrivi(f, "vt %f %f\n", p[0], -p[1]);
            }
        }
    } catch (...) {
        FALLISCI(nome);
    }
}

geometria3d* geometria3d::clona()
{
    try {
        // The copy gets no GL buffer and is not registered in the cache. It draws from its own
        // memory until carica_vbo is called on it.
        geometria3d* g = new geometria3d(nome, capacita, insiemi);
        g->raggio = raggio;
        g->numero_vertici = numero_vertici;
        g->FLAG = FLAG;
        std::memcpy(g->vertici, vertici, static_cast<size_t>(capacita) * byte_vertice);
        return g;
    } catch (...) {
        FALLISCI("impossibile clonare geometria3d!");
    }
}

// Vertices ------------------------------------------------------------------------------------------

int geometria3d::aggiungi_vertice()
{
    if (numero_vertici >= capacita) {
        // Grows by about half and by at least one: a full array of 10 becomes 10 + 12 / 2 = 16.
        // Pointers into vertici taken before the call are no longer valid after it.
        int nuova = capacita + (numero_vertici + 2) / 2;
        // The new array is allocated before the old one is deleted, so a failed allocation leaves
        // the geometry as it was.
        float* v = new float[static_cast<size_t>(nuova) * float_per_vertice]();
        std::memcpy(v, vertici, static_cast<size_t>(numero_vertici) * byte_vertice);
        delete[] vertici;
        vertici = v;
        capacita = nuova;
    }
    return numero_vertici++;
}

void geometria3d::accoda_geometria(geometria3d* altra)
{
    // The count is taken once, so appending a geometry to itself ends after the original vertices.
    // The radius and the GL buffer are not refreshed here; calcola_raggio and carica_vbo do that.
    int n = altra->numero_vertici;
    for (int i = 0; i < n; ++i) {
        int k = aggiungi_vertice();
        // Both addresses are worked out after aggiungi_vertice, which may have moved the array.
        std::memcpy(vertici + k * float_per_vertice, altra->vertici + i * float_per_vertice, byte_vertice);
    }
    if (altra->insiemi > insiemi)
        insiemi = altra->insiemi;
    if (altra->FLAG == 0)
        FLAG = 0;
}

void geometria3d::rimuovi_vertice(int i)
{
    if (!indice_valido(i))
        return;
    // The last vertex fills the gap, so the order changes: removing 2 out of 5 moves vertex 4 to
    // index 2. When i is itself the last one, it is copied onto itself, which memmove allows.
    --numero_vertici;
    std::memmove(vertici + i * float_per_vertice, vertici + numero_vertici * float_per_vertice, byte_vertice);
}

void geometria3d::copia_vertice(geometria3d* altra, int da, int a)
{
    if (!altra->indice_valido(da) || !indice_valido(a))
        return;
    std::memmove(vertici + a * float_per_vertice, altra->vertici + da * float_per_vertice, byte_vertice);
}

void geometria3d::copia_insieme(geometria3d* altra, int da, int a, int insieme)
{
    // The set has to exist in both geometries, since one may have three sets and the other four.
    if (!altra->indice_valido(da) || !indice_valido(a) || insieme < 0 || insieme >= insiemi ||
        insieme >= altra->insiemi)
        return;
    std::memmove(vertici + a * float_per_vertice + insieme * 3, altra->vertici + da * float_per_vertice + insieme * 3,
                 3 * sizeof(float));
}

void geometria3d::calcola_raggio()
{
    // The radius is measured from the origin, not from the centre of the vertices. Squares are
    // compared and one root is taken at the end: (3, 4, 0) gives 25, then 5. Without vertices it
    // is 0, and a NaN distance loses the comparison.
    float massimo = 0.0f;
    for (int i = 0; i < numero_vertici; ++i) {
        const float* p = vertici + i * float_per_vertice;
        float d = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
        if (d > massimo)
            massimo = d;
    }
    raggio = std::sqrt(massimo);
}

// Arrays --------------------------------------------------------------------------------------------

void geometria3d::carica_vbo()
{
    if (FLAG == 0 || !vbo_supportati())
        return;
    // Old errors are cleared first, so that the glGetError below speaks for these calls. A
    // repeated call reuses the buffer name and uploads the current vertices again.
    svuota_errori_gl();
    if (!buffer_in_uso)
        kr8gl::GenBuffers(1, &buffer);
    kr8gl::BindBuffer(GL_ARRAY_BUFFER, buffer);
    kr8gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(numero_vertici) * byte_vertice, vertici,
                      GL_STATIC_DRAW);
    if (glGetError() != GL_NO_ERROR || buffer == 0) {
        LOG_QUV(1, "Errore GL - impossibile utilizzare VBO", 0);
        buffer_in_uso = 0;
    } else {
        buffer_in_uso = 1;
    }
    // Unbinding matters because a bound buffer turns every later array pointer into an offset. If
    // the upload failed, the buffer is deleted and attiva_array falls back to the vertices in
    // memory.
    kr8gl::BindBuffer(GL_ARRAY_BUFFER, 0);
    if (!buffer_in_uso) {
        if (buffer != 0)
            kr8gl::DeleteBuffers(1, &buffer);
        buffer = 0;
    }
}

namespace {

unsigned bit_insieme(int insieme)
{
    return insieme == 3 ? ARRAY_AUSILIARI : ARRAY_COORD_TEX;
}

}  // namespace

void geometria3d::imposta_unita_client(int insieme)
{
    // Set 2 goes to texture unit 0 and set 3 to unit 1.
    kr8gl::ClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(insieme - 2));
}

void geometria3d::attiva_array()
{
    if (FLAG != 1)
        return;
    const char* base = reinterpret_cast<const char*>(vertici);
    if (buffer_in_uso) {
        kr8gl::BindBuffer(GL_ARRAY_BUFFER, buffer);
        // With a buffer bound, GL takes pointers as byte offsets, so the base becomes null. Set 2
        // then starts at 2 * 3 * 4 = 24.
        base = nullptr;
    }
    glVertexPointer(3, GL_FLOAT, byte_vertice, base);
    glNormalPointer(GL_FLOAT, byte_vertice, base + 3 * sizeof(float));
    glEnableClientState(GL_VERTEX_ARRAY);
    if (array_attivi & ARRAY_NORMALI)
        glEnableClientState(GL_NORMAL_ARRAY);
    // Counting down leaves client unit 0 active, which disattiva_array and later callers rely on.
    for (int s = insiemi - 1; s >= 2; --s) {
        imposta_unita_client(s);
        glTexCoordPointer(s == 3 ? 3 : 2, GL_FLOAT, byte_vertice, base + s * 3 * sizeof(float));
        if (array_attivi & bit_insieme(s))
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

void geometria3d::imposta_array(unsigned bit)
{
    if (FLAG == 1) {
        // Exclusive or leaves just the bits that differ, so arrays already in the wanted state
        // cause no enable or disable calls.
        unsigned cambiati = bit ^ array_attivi;
        if (cambiati & ARRAY_NORMALI) {
            if (bit & ARRAY_NORMALI)
                glEnableClientState(GL_NORMAL_ARRAY);
            else
                glDisableClientState(GL_NORMAL_ARRAY);
        }
        for (int s = insiemi - 1; s >= 2; --s) {
            imposta_unita_client(s);
            unsigned b = bit_insieme(s);
            if (cambiati & b) {
                if (bit & b)
                    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                else
                    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
        }
    }
    // The mask is stored even with FLAG 0, because invia_coord_tex consults it when vertices are
    // sent one by one.
    array_attivi = bit;
}

void geometria3d::invia_coord_tex(int i)
{
    if ((array_attivi & ARRAY_COORD_TEX) && indice_valido(i)) {
        const float* p = valore(i, 2);
        glTexCoord2f(p[0], p[1]);
    }
}

void geometria3d::disattiva_array()
{
    if (FLAG != 1)
        return;
    // Unit 1 is handled first and unit 0 selected again, so the next call acts on the right unit.
    // array_attivi must still hold the mask that was enabled; it is kept, and the next
    // attiva_array enables the same arrays.
    if (insiemi == 4 && (array_attivi & ARRAY_AUSILIARI)) {
        imposta_unita_client(3);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        imposta_unita_client(2);
    }
    if (array_attivi & ARRAY_COORD_TEX)
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (array_attivi & ARRAY_NORMALI)
        glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (buffer_in_uso)
        kr8gl::BindBuffer(GL_ARRAY_BUFFER, 0);
}
