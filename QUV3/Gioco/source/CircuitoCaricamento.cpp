// Loading of the circuit model from its model file and its rubber file, and the rubber file's writing.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CircuitoModello.h"
#include "FileQUVM.h"
#include "KQ_Log.h"

namespace {

// The constructor throws this one text whatever went wrong inside carica, so a caller sees a
// single kind of failure. The detailed cause raised through RIFIUTA has already gone to the log by
// then.
constexpr const char* testo_errore_caricamento = "ERRORE FATALE: impossibile caricare ctp";

constexpr int massimo_nome_circuito = 46;  // folder names are kept in 80-character paths elsewhere
// Sizes the fixed arrays zona and offset of costruzione, so the cell count read from the file is
// checked against it before that struct is built.
constexpr int massimo_celle = 67;          // cells of one cross-section
constexpr int minimo_segmenti = 4;         // the rubber table holds one record per four segments
constexpr int massimo_segmenti = 65536;    // a segment index has 16 bits
// With 16 cells or fewer the 65536-segment limit is reached first (65536 x 16 = 1048576). With 67
// cells this product limit stops the file at 15650 segments.
constexpr int64_t massimo_celle_totali = 1 << 20;  // segments x cells of a section-format circuit

const regole_intestazione_quvm intestazione_circuito = {
    "CIRCUITO", "errore nel file ctp", "file di tipo errato!", "1.20",
    "circuito richiede versione engine QUV3 piu recente!"};

// Logs the cause at level 2 and throws it.
[[noreturn]] void rifiuta(const char* causa, int valore, int linea)
{
    scrivi_log(2, causa, valore, __FILE__, linea);
    throw causa;
}
// A macro, because __LINE__ has to be that of the check that failed and not a line inside rifiuta.
#define RIFIUTA(causa, valore) rifiuta((causa), (valore), __LINE__)

// File values become ints without overflow: beyond the int range they stop at its ends, NaN is 0.
int32_t limita(int64_t v)
{
    // The argument is 64 bits wide so that callers can subtract first and clamp afterwards:
    // INT32_MIN - 1 comes back as INT32_MIN instead of overflowing.
    return static_cast<int32_t>(std::min<int64_t>(INT32_MAX, std::max<int64_t>(INT32_MIN, v)));
}
int32_t tronca(float v)
{
    // Only NaN differs from itself. This test must come first, because NaN fails both range
    // comparisons below and would reach the cast, which is undefined for it.
    if (v != v)
        return 0;
    // 2147483648 is 2^31, which a float holds exactly, while INT32_MAX has no exact float. Hence
    // the comparison with >= against the first value that no longer fits.
    if (v >= 2147483648.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    // The cast drops the fraction towards zero: 3.9 gives 3 and -3.9 gives -3.
    return static_cast<int32_t>(v);
}

uint32_t bit_di(float v)
{
    // The checksum adds the raw bit pattern, not the rounded number, so 1.0 counts as 0x3F800000
    // and 0.0 differs from -0.0. memcpy gets the bits without breaking the aliasing rules.
    uint32_t w;
    std::memcpy(&w, &v, sizeof w);
    return w;
}

// The two fixed surfaces of the section format.
superficie_pista superficie_sezione(int32_t parola)
{
    // Only the two lowest bits choose: 5 has one of them set and takes the first surface, 4 has
    // neither and takes the second.
    if (parola & 3)
        return {0xf01u, 25.0f, 0.68f, 0.8f, 0.95f, 0.0f, 0.1f, 0.01f};
    return {0x200u, 40.0f, 0.0005f, 4.5f, 1.6750001f, 0.82500005f, 0.0f, 500.0f};
}

// Unit horizontal direction from a to b and the offset of the plane through their midpoint.
void piano_tra(const float a[3], const float b[3], float direzione[3], float& offset)
{
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    const float l = std::sqrt(dx * dx + dz * dz);
    // Points that coincide when seen from above give no horizontal direction. The vertical one
    // stands in for it and avoids a division by zero.
    if (l < 1e-36f) {
        direzione[0] = 0.0f;
        direzione[1] = 1.0f;
        direzione[2] = 0.0f;
    } else {
        direzione[0] = dx / l;
        direzione[1] = 0.0f;
        direzione[2] = dz / l;
    }
    float m[3];
    for (int k = 0; k < 3; ++k)
        m[k] = 0.5f * (a[k] + b[k]);
    // Makes direzione · p + offset zero at the midpoint, negative on a's side and positive on b's.
    // For a = (0,0,0) and b = (0,0,10) the direction is (0,0,1) and the offset -5.
    offset = -(direzione[0] * m[0] + direzione[1] * m[1] + direzione[2] * m[2]);
}

void coordinate_locali(const segmento_circuito& s, const float p[3], float& laterale, float& longitudinale)
{
    // Turns the horizontal difference from the segment's centre into the segment's own frame;
    // height is ignored. It needs seno and coseno, so imposta_angolo must have run on s. At angle
    // 0 laterale is dx and longitudinale is dz; at a quarter turn they are -dz and dx.
    const float dx = p[0] - s.centro[0], dz = p[2] - s.centro[2];
    laterale = s.coseno * dx - s.seno * dz;
    longitudinale = s.seno * dx + s.coseno * dz;
}

void imposta_angolo(segmento_circuito& s, float angolo)
{
    // The angle, in radians, and its cosine and sine are stored together here. Changing angolo
    // alone would leave coordinate_locali working with the old rotation.
    s.angolo = angolo;
    s.coseno = std::cos(angolo);
    s.seno = std::sin(angolo);
}

}  // namespace

// State of the section-format builder while the cross-sections are read.
struct circuito_modello::costruzione {
    circuito_modello& m;
    lettore_quvm& l;
    int celle;                   // n
    int capacita_segmenti;       // sections the tables hold
    int capacita_muri;
    int ia_a = -1, ia_b = -1;    // AI-limit cell indexes, carried from one section to the next
    // The low four bits of each cell's type, refilled for every section. limiti_laterali looks for
    // zone 0 and zone 4, leggi_sezione for zones 1, 2 and 4.
    int zona[massimo_celle];
    // Signed horizontal distance of each cell boundary from the section's centre. There is one
    // more boundary than cells, and cell k lies between offset[k] and offset[k + 1].
    float offset[massimo_celle + 1];

    // Row r + 1 is both the exit of section r and the entry of section r + 1, so neighbouring
    // sections share their points. With 4 cells a row has 5 points, and vertice(2, 1) begins at
    // float 3 * (2 * 5 + 1) = 33.
    float* vertice(int riga, int j) { return m.vertici + 3 * (riga * (celle + 1) + j); }
    // Here j is a cell, not a boundary: slot 0 is the normal at the cell's boundary j, slot 1 the
    // one at boundary j + 1. Neighbouring cells thus keep separate normals at a shared point. With
    // 4 cells normale(2, 1, 1) begins at float 69.
    float* normale(int riga, int j, int slot) { return m.normali + 3 * (2 * (riga * (celle + 1) + j) + slot); }

    // Reads through f and i enter the content checksum, direct calls on l do not. Swapping one for
    // the other changes the checksum of an unchanged circuit file.
    float f()
    {
        const float v = l.reale();
        m.checksum_contenuto += bit_di(v);
        return v;
    }
    int32_t i()
    {
        const int32_t v = l.intero();
        m.checksum_contenuto += static_cast<uint32_t>(v);
        return v;
    }
    void aggiungi_muro(float* a, float* b, int segmento)
    {
        // The table is allocated once and cannot grow, so the limit is tested before the slot is
        // taken.
        if (m.num_muri >= capacita_muri)
            RIFIUTA("troppi muri nel circuito", m.num_muri);
        muro_terreno_dy& w = m.muri[m.num_muri++];
        w = muro_terreno_dy{};
        w.estremo[0] = a;
        w.estremo[1] = b;
        w.codice = static_cast<int32_t>(crea_codice_posizione(zona_muro, static_cast<uint32_t>(segmento)));
    }
    // leggi_sezione drives the other steps: for each boundary it stores the points, finishes the
    // cell on its near side with completa_cella and muri_cella, then reads the next cell with
    // leggi_cella. limiti_laterali runs once the whole section is in, since it needs the complete
    // zona and offset arrays.
    int leggi_sezione(int indice);
    void leggi_cella(int indice, int j, segmento_circuito& s);
    void completa_cella(int riga, int j);
    void muri_cella(int riga, int j, int segmento);
    void limiti_laterali(segmento_circuito& s);
};

namespace {
float distanza2(const float* a, const float* b)
{
    // Stays squared to spare the root, so the limits it is compared with are squares too: 0.01
    // means 0.1 apart and 1e-4 means 0.01 apart.
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}
// face(a, b, c) = (a - b) x (c - b)
void faccia(const float* a, const float* b, const float* c, float n[3])
{
    const float u[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    const float v[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
}
// The face normal in slope form; false when it is too steep to use.
bool pendenza(const float* a, const float* b, const float* c, float n[3])
{
    faccia(a, b, c, n);
    // Written as a negated comparison so that NaN is refused as well, along with faces that are
    // vertical, face downwards or have no area. On false, n holds the raw cross product and
    // callers leave it alone.
    if (!(n[1] > 1e-4f))
        return false;
    // Dividing by the vertical part makes normals comparable whatever the size of the face: (0.2,
    // 2, 0) becomes (0.1, 1, 0).
    n[0] /= n[1];
    n[2] /= n[1];
    n[1] = 1.0f;
    return true;
}
void media(float* slot, const float n[3])
{
    // Used on the entry row, whose slots already hold the normals of the previous section's exit,
    // or (0, 1, 0) in the first section. The mean smooths the joint between the two sections.
    for (int k = 0; k < 3; ++k)
        slot[k] = 0.5f * (slot[k] + n[k]);
}
}  // namespace

// Cell j of the section whose exit row is riga + 1, once boundary j + 1 is known.
void circuito_modello::costruzione::completa_cella(int riga, int j)
{
    // Each corner gets the normal of the face made by itself and its two neighbours round the
    // cell. Exit corners are written outright, because nothing has used that row yet; entry
    // corners are averaged with what the previous section left there.
    float* E0 = vertice(riga, j);
    float* E1 = vertice(riga, j + 1);
    float* X0 = vertice(riga + 1, j);
    float* X1 = vertice(riga + 1, j + 1);
    float n[3];
    if (pendenza(X0, X1, E1, n))
        std::memcpy(normale(riga + 1, j, 1), n, sizeof n);
    if (pendenza(E1, E0, X0, n))
        media(normale(riga, j, 0), n);
    // The cell's two triangles are the last two of the table.
    if (pendenza(E0, X0, X1, n)) {
        // This face and the next are also the cell's two real triangles, so the same slope test
        // decides whether each triangle stays.
        std::memcpy(normale(riga + 1, j, 0), n, sizeof n);
    } else {
        // The second triangle moves into the first one's place before the count drops. If the last
        // test fails too, the count drops again and neither remains; if only the last test fails,
        // dropping the count removes just the second.
        m.triangoli[m.num_triangoli - 2] = m.triangoli[m.num_triangoli - 1];
        --m.num_triangoli;
    }
    if (pendenza(X1, E1, E0, n))
        media(normale(riga, j, 1), n);
    else
        --m.num_triangoli;
}

void circuito_modello::costruzione::muri_cella(int riga, int j, int segmento)
{
    float* E0 = vertice(riga, j);
    float* E1 = vertice(riga, j + 1);
    float* X0 = vertice(riga + 1, j);
    float* X1 = vertice(riga + 1, j + 1);
    // Remembers the count before the cell's two side walls are added, so that they can be taken
    // back or merged.
    const int prima = m.num_muri;
    aggiungi_muro(E0, X0, segmento);
    aggiungi_muro(X1, E1, segmento);
    // A wall cell less than 0.1 wide at both its entry and its exit gets no side walls.
    if (distanza2(E0, E1) < 0.01f && distanza2(X1, X0) < 0.01f) {
        m.num_muri = prima;
        return;
    }
    if (prima > 0) {
        const muro_terreno_dy& p = m.muri[prima - 1];
        // The last wall before this cell may be the new first wall run the other way, left by a
        // neighbouring wall cell or by the section's border at boundary 0. The two cancel and the
        // far side takes the old place. With prima = 10, wall 11 moves to 9 and the count returns
        // to 10, so adjacent wall cells form one block.
        if (distanza2(p.estremo[0], X0) < 0.01f && distanza2(p.estremo[1], E0) < 0.01f) {
            m.muri[prima - 1] = m.muri[prima + 1];
            m.num_muri -= 2;
        }
    }
}

void circuito_modello::costruzione::limiti_laterali(segmento_circuito& s)
{
    const int n = celle;
    // Only until a first cell is found. The start is the cell whose boundaries lie on either side
    // of the centre; if several qualify, the last one wins.
    if (ia_a < 0 || ia_b < 0) {
        for (int k = 0; k < n; ++k)
            if (offset[k] < 0.0f && offset[k + 1] > 0.0f)
                ia_a = ia_b = k;
        if (ia_a < 0 || ia_b < 0)
            ERRORE_FATALE("impossibile trovare percorso IA", 0);
    }
    float migliore = 1e6f;
    int scelto = ia_a;
    // Searches only the range kept from the previous section, so the choice follows the same strip
    // along the track. The sum of the two offsets is twice the distance of the cell's middle from
    // the centre: with boundaries -6, -1, 5 the cells score 7 and 4 and the second is taken.
    // Without a zone 0 cell in the range the old lower index stays.
    for (int k = ia_a; k <= ia_b && k < n; ++k)
        if (zona[k] == 0 && std::fabs(offset[k] + offset[k + 1]) < migliore) {
            migliore = std::fabs(offset[k] + offset[k + 1]);
            scelto = k;
        }
    ia_a = ia_b = scelto;
    // Widens the choice over the unbroken run of zone 0 cells on both sides. This range gives the
    // driving limits and is where the next section's search starts.
    while (ia_a > 0 && zona[ia_a - 1] == 0)
        --ia_a;
    while (ia_b + 1 <= n - 1 && zona[ia_b + 1] == 0)
        ++ia_b;
    s.limite_basso = offset[ia_a];
    s.limite_alto = offset[ia_b + 1];
    // The wall limits go further out, over cells of other zones, until a zone 4 cell or the
    // section's edge. With zones 4, 3, 0, 0, 1, 4 the driving limits are offset[2] and offset[4],
    // the wall limits offset[1] and offset[5].
    int k = ia_a;
    while (k > 0 && zona[k - 1] != 4)
        --k;
    s.muro_basso = offset[k];
    int q = ia_b + 1;
    while (q < n && zona[q] != 4)
        ++q;
    s.muro_alto = offset[q];
}

int circuito_modello::costruzione::leggi_sezione(int indice)
{
    char chiave[8];
    l.token_tagliato(chiave, sizeof chiave);
    // The list of sections ends either with an END key or with a negative section number. Both
    // come back as a negative result, which tells the caller to stop.
    if (std::strncmp(chiave, "END", 3) == 0) {
        l.prova_chiave();  // its number, when the file has one
        return -1;
    }
    const int32_t numero = l.intero();
    m.checksum_contenuto += static_cast<uint32_t>(numero);
    if (numero < 0)
        return numero;

    segmento_circuito& s = m.segmenti[indice];
    s = segmento_circuito{};
    l.chiave();
    for (int k = 0; k < 3; ++k)
        s.centro[k] = f();
    imposta_angolo(s, f());
    s.raggio = f();
    // Read past without entering the checksum, hence the direct calls.
    for (int k = 0; k < 6; ++k)
        l.reale();
    l.chiavi(3);
    // Without a cell of zone 1 or 2 in this section, the pit lane and box points stay on the
    // track's centre.
    std::memcpy(s.punto_corsia, s.centro, sizeof s.centro);
    std::memcpy(s.punto_box, s.centro, sizeof s.centro);
    s.flag = 0;

    const int riga = indice;  // entry row; the exit row is riga + 1
    // Two slots used in turn by j & 1 keep the previous boundary available. They hold the points
    // as the file gives them, not as merged below.
    float entrata_letta[2][3], uscita_letta[2][3];  // boundaries j - 1 and j as read
    for (int j = 0; j <= celle; ++j) {
        float* E = entrata_letta[j & 1];
        float* X = uscita_letta[j & 1];
        for (int k = 0; k < 3; ++k)
            E[k] = f();
        for (int k = 0; k < 3; ++k)
            X[k] = f();
        // Beyond the first section the entry points from the file are not stored: the row already
        // holds the previous section's exit. The surface therefore has no gap even where the
        // file's two values differ slightly.
        std::memcpy(vertice(riga + 1, j), X, sizeof(float) * 3);
        if (indice == 0)
            std::memcpy(vertice(riga, j), E, sizeof(float) * 3);
        if (j > 0) {
            // Boundaries less than 0.01 apart become exactly equal. The triangle between them then
            // has no area, and completa_cella drops it.
            if (distanza2(vertice(riga + 1, j), vertice(riga + 1, j - 1)) < 1e-4f)
                std::memcpy(vertice(riga + 1, j), vertice(riga + 1, j - 1), sizeof(float) * 3);
            if (distanza2(vertice(riga, j), vertice(riga, j - 1)) < 1e-4f)
                std::memcpy(vertice(riga, j), vertice(riga, j - 1), sizeof(float) * 3);
            // Has to follow the merging above and precede the next leggi_cella, because it takes
            // the last two triangles in the table to be those of cell j - 1.
            completa_cella(riga, j - 1);
            if (zona[j - 1] == 4)
                muri_cella(riga, j - 1, indice);
        }
        // The two border walls run in opposite directions, exit to entry on this side and entry to
        // exit on the other. This one must be added before cell 0 is finished, so that muri_cella
        // can cancel it when that cell is itself a wall.
        if (j == 0)
            aggiungi_muro(vertice(riga + 1, 0), vertice(riga, 0), indice);
        if (j == celle)
            aggiungi_muro(vertice(riga, celle), vertice(riga + 1, celle), indice);

        float M[3];
        for (int k = 0; k < 3; ++k)
            M[k] = 0.5f * (E[k] + X[k]);
        float laterale, longitudinale;
        coordinate_locali(s, M, laterale, longitudinale);
        const float dx = M[0] - s.centro[0], dz = M[2] - s.centro[2];
        const float d = std::sqrt(dx * dx + dz * dz);
        // The size is the full horizontal distance, and only the sign comes from the lateral
        // coordinate. A midpoint 3 to the negative side and 4 along the track gives -5, not -3.
        offset[j] = laterale < 0.0f ? -d : d;

        if (j > 0 && (zona[j - 1] == 1 || zona[j - 1] == 2)) {
            const float* E0 = entrata_letta[(j - 1) & 1];
            const float* X0 = uscita_letta[(j - 1) & 1];
            // The point is the mean of the cell's four corners as read. With several cells of the
            // same zone in a section, the last one stays.
            float* dove = zona[j - 1] == 1 ? s.punto_corsia : s.punto_box;
            for (int k = 0; k < 3; ++k)
                dove[k] = 0.25f * (E0[k] + X0[k] + E[k] + X[k]);
        }

        // Boundaries and cells alternate in the file, beginning and ending with a boundary, so the
        // last boundary has no cell after it.
        if (j < celle)
            leggi_cella(indice, j, s);
    }
    l.chiave();
    return numero;
}

void circuito_modello::costruzione::leggi_cella(int indice, int j, segmento_circuito& s)
{
    const int32_t tipo = i();
    f();
    const int32_t parola = i();
    float primo = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float v = f();
        if (k == 0)
            primo = v;
    }
    // Of the second triple the checksum takes the first triple's first value again and its own last two.
    m.checksum_contenuto += bit_di(primo);
    l.reale();
    f();
    f();
    // These eight values count only towards the checksum.
    for (int k = 0; k < 3 + 3 + 2; ++k)
        f();
    const float ampiezza = f();
    const float frequenza = f();
    l.reale();
    l.reale();

    // The type packs a zone in its low four bits and two marks above them. A type of 0x31 is zone
    // 1 and sets both the pit lane flag and the box flags. The flags belong to the whole segment,
    // so one marked cell is enough.
    zona[j] = tipo & 0xF;
    if (tipo & 0x10)
        s.flag |= flag_segmento_corsia_box;
    if (tipo & 0x20)
        s.flag |= flag_segmento_area_box | flag_segmento_box_presente;
    // Each cell gets its own surface entry, even when equal to its neighbour's. The table was
    // allocated at full size beforehand, so the pointers kept by the triangles stay valid.
    superficie_pista* superficie = &m.superfici[m.num_superfici++];
    *superficie = superficie_sezione(parola);

    const int riga = indice;
    const int32_t codice = static_cast<int32_t>(crea_codice_posizione(static_cast<uint32_t>(zona[j]),
                                                                      static_cast<uint32_t>(indice)));
    // E1 and X1 belong to the next boundary, which has not been read yet. Storing their addresses
    // is enough, since leggi_sezione fills in the coordinates later.
    float* E0 = vertice(riga, j);
    float* E1 = vertice(riga, j + 1);
    float* X0 = vertice(riga + 1, j);
    float* X1 = vertice(riga + 1, j + 1);
    // The cell is split along the diagonal from E0 to X1. completa_cella relies on this order,
    // first triangle then second, when it removes one.
    float* const angoli[2][3] = {{E0, X0, X1}, {E0, X1, E1}};
    float* const normali[2][3] = {{normale(riga, j, 0), normale(riga + 1, j, 0), normale(riga + 1, j, 1)},
                                  {normale(riga, j, 0), normale(riga + 1, j, 1), normale(riga, j, 1)}};
    for (int t = 0; t < 2; ++t) {
        triangolo_terreno_dy& g = m.triangoli[m.num_triangoli++];
        g = triangolo_terreno_dy{};
        for (int k = 0; k < 3; ++k) {
            g.vertice[k] = angoli[t][k];
            g.normale[k] = normali[t][k];
        }
        g.ampiezza_rilievo = ampiezza;
        g.frequenza_rilievo = frequenza;
        g.etichetta = codice;
        g.superficie = superficie;
    }
}

namespace {

// Reads and sums: the content checksum is the wrap-around sum of the values read through these.
struct lettura_sommata {
    lettore_quvm& l;
    uint32_t& somma;
    int32_t i()
    {
        const int32_t v = l.intero();
        somma += static_cast<uint32_t>(v);
        return v;
    }
    uint32_t x()
    {
        const uint32_t v = l.esadecimale();
        somma += v;
        return v;
    }
    float f()
    {
        const float v = l.reale();
        somma += bit_di(v);
        return v;
    }
};

template <class T>
T* nuova_tabella(int64_t numero)
{
    // The trailing parentheses set plain values to zero. At least one element is allocated, so a
    // count of 0 still gives a pointer that can be offset and freed with delete[].
    return new T[numero > 0 ? numero : 1]();
}

// The obstacle entries: key, name, position, rotation.
void leggi_ostacoli(lettore_quvm& l, ostacolo_circuito* ostacoli, int numero)
{
    // The names and coordinates stay out of the checksum; of the obstacles only their count enters
    // it.
    for (int i = 0; i < numero; ++i) {
        ostacolo_circuito& o = ostacoli[i];
        l.chiave();
        l.token_tagliato(o.nome, sizeof o.nome);
        for (int k = 0; k < 3; ++k)
            o.posizione[k] = l.reale();
        for (int k = 0; k < 3; ++k)
            o.rotazione[k] = l.reale();
    }
}

int32_t conteggio(lettore_quvm& l, uint32_t* somma, int64_t token_ciascuno)
{
    l.chiave();
    const int32_t n = l.intero();
    if (somma)
        *somma += static_cast<uint32_t>(n);
    // Tests the count against what is left of the file before the caller allocates a table from
    // it. For 1000 obstacles of 8 tokens the reader must still hold 8000. The product is taken in
    // 64 bits so that a huge count cannot wrap round and pass.
    if (n < 0 || !l.contiene_token(static_cast<int64_t>(n) * token_ciascuno))
        RIFIUTA("numero di elementi non valido nel file del circuito", n);
    return n;
}

}  // namespace

void circuito_modello::carica()
{
    if (std::strlen(nome) > static_cast<size_t>(massimo_nome_circuito))
        RIFIUTA("nome del circuito troppo lungo", static_cast<int>(std::strlen(nome)));
    const std::string percorso = std::string("circuiti/") + nome + "/modelli/circuito.quvm";
    {
        // The inner block ends the life of the reader and the file before the long processing that
        // follows.
        file f(percorso.c_str(), file_lettura_binaria);
        lettore_quvm l(f);
        leggi_intestazione_quvm(l, intestazione_circuito, __FILE__, __LINE__);
        l.chiave();
        tipo_geometria = l.intero();
        if (tipo_geometria == 10)
            RIFIUTA("geometria tipo 10 in circuito non piu' supportata!", 10);
        // Types up to 9 are cross-sections, from which the mesh is built here; types from 11 up
        // bring a ready mesh with index lists. Both fill the same tables, so the rest of the load
        // does not depend on the type.
        if (tipo_geometria <= 9)
            leggi_formato_sezioni(l);
        else
            leggi_formato_mesh(l);
    }

    // Waits for the complete file, because in the section format each section still changes the
    // normals of the row it shares with the one before.
    for (int i = 0; i < num_triangoli; ++i)
        triangoli[i].calcola_superficie();
    for (int i = 0; i < num_muri; ++i)
        muri[i].calcola_normale();
    costruisci_regioni();

    // The order matters. passata_segmenti sets the distances and pit lane lines,
    // ingressi_corsia_box reads and reshapes them, and uscite_corsia_e_box then carries the lane's
    // last value past its exit.
    passata_segmenti();
    ingressi_corsia_box();
    uscite_corsia_e_box();

    // At least 4 segments are guaranteed by both formats, so there is at least one record and the
    // modulo on this count has no zero divisor.
    num_gommatura = num_segmenti / 4;
    gommatura = nuova_tabella<punto_gommatura>(num_gommatura);
    leggi_gommatura();

    segni = nuova_tabella<segno_pneumatico>(static_cast<int64_t>(ruote_segni_circuito) * punti_segno_circuito);
    fumo = nuova_tabella<sbuffo_fumo>(sbuffi_fumo_circuito);
    std::memset(posizione_segni, 0, sizeof posizione_segni);
    std::memset(massimo_segni, 0, sizeof massimo_segni);
    posizione_fumo = 0;
    azzera();
}

void circuito_modello::leggi_formato_sezioni(lettore_quvm& l)
{
    uint32_t& somma = checksum_contenuto;
    if (tipo_geometria == 2)
        somma += 2;
    lettura_sommata s{l, somma};
    // Each obstacle entry takes 8 tokens.
    num_ostacoli = conteggio(l, &somma, 8);
    l.chiave();
    const int32_t celle = s.i();
    if (celle < 1 || celle > massimo_celle)
        RIFIUTA("numero di celle non valido nel circuito", celle);
    l.chiave();
    const int32_t dichiarati = s.i();
    if (dichiarati < minimo_segmenti || dichiarati > massimo_segmenti ||
        static_cast<int64_t>(dichiarati) * celle > massimo_celle_totali)
        RIFIUTA("numero di segmenti non valido nel circuito", dichiarati);
    l.chiave();
    settore1 = l.intero();
    l.chiave();
    settore2 = l.intero();
    // Keeps settore2 inside the declared segments and settore1 below settore2. With 100 segments,
    // 120 and 150 become 98 and 99. The checksum takes the corrected values, not those in the
    // file.
    if (settore2 >= dichiarati)
        settore2 = dichiarati - 1;
    if (settore1 >= settore2)
        settore1 = limita(static_cast<int64_t>(settore2) - 1);
    somma += static_cast<uint32_t>(settore1) + static_cast<uint32_t>(settore2);

    // Defaults for the settings that the keyword list below may leave out.
    anticipo_griglia = 3;
    lato_partenza = 0;
    spazio_partenza = 4;
    spazio_box = 5;
    anticipo_box = 5;
    // Key and value pairs come in free order until STARTTRAIET, which must be the last. The value
    // of an unknown key is still read and summed, to keep the pairs in step.
    for (;;) {
        char chiave[16];
        const bool tagliata = l.token_tagliato(chiave, sizeof chiave);
        const float v = s.f();
        // A key that did not fit the buffer cannot be one of the names below, the longest of which
        // has 14 characters, so its cut form is not compared.
        if (tagliata)
            continue;
        if (std::strcmp(chiave, "STARTTRAIET") == 0) {
            traiettoria_partenza = v;
            break;
        }
        if (std::strcmp(chiave, "ANTICIPOTRAG") == 0)
            anticipo_griglia = tronca(v);
        else if (std::strcmp(chiave, "LATOPARTENZA") == 0)
            lato_partenza = tronca(v);
        else if (std::strcmp(chiave, "SPAZIOPARTENZA") == 0)
            spazio_partenza = tronca(v);
        else if (std::strcmp(chiave, "SPAZIOBOX") == 0)
            spazio_box = tronca(v);
    }
    static const int valori_voci[5] = {1, 3, 1, 2, 2};
    // Five entries with 1, 3, 1, 2 and 2 values, nine in all, that only feed the checksum.
    for (int n : valori_voci) {
        l.chiave();
        for (int k = 0; k < n; ++k)
            s.f();
    }
    ostacoli = nuova_tabella<ostacolo_circuito>(num_ostacoli);
    leggi_ostacoli(l, ostacoli, num_ostacoli);

    // Tables for the sections declared, or for as many as the rest of the file could hold (a section
    // takes 23 + 27 n tokens at least), with room for one more that cannot complete.
    const int64_t per_sezione = 23 + 27 * static_cast<int64_t>(celle);
    // Keeps a large declared count from reserving memory that the file cannot fill. With 10 cells
    // a section takes 293 tokens, so 2930 remaining tokens give room for 12 sections, whatever was
    // declared.
    const int sezioni = static_cast<int>(std::min<int64_t>(dichiarati, l.token_rimasti() / per_sezione + 2));
    // One row more than there are sections, for the exit of the last one.
    const int64_t punti = static_cast<int64_t>(sezioni + 1) * (celle + 1);
    num_vertici = static_cast<int32_t>(punti);
    vertici = nuova_tabella<float>(3 * punti);
    num_normali = static_cast<int32_t>(2 * punti);
    normali = nuova_tabella<float>(3 * 2 * punti);
    // Normals start out vertical. The first section's entry row is averaged with this value, and
    // corners whose face is too steep keep it.
    for (int64_t k = 0; k < 2 * punti; ++k)
        normali[3 * k + 1] = 1.0f;
    superfici = nuova_tabella<superficie_pista>(static_cast<int64_t>(sezioni) * celle + 2);
    triangoli = nuova_tabella<triangolo_terreno_dy>(2 * static_cast<int64_t>(sezioni) * celle);
    // A section has two border walls and two for each wall cell.
    const int64_t capacita_muri = 2 * static_cast<int64_t>(sezioni) * (celle + 1);
    muri = nuova_tabella<muro_terreno_dy>(capacita_muri);
    segmenti = nuova_tabella<segmento_circuito>(sezioni);

    // The initialisers go by the order of the members. The two -1 values make limiti_laterali
    // search for the starting cell on the first section.
    costruzione c{*this, l, celle, sezioni, static_cast<int>(capacita_muri), -1, -1, {}, {}};
    num_segmenti = dichiarati;
    for (int i = 0; i < dichiarati; ++i) {
        if (i >= sezioni)
            RIFIUTA("sezioni oltre la fine del file", i);
        if (c.leggi_sezione(i) < 0) {
            // An early end is accepted: the circuit then has the i sections completed so far, and
            // the count is tested again after the loop.
            num_segmenti = i;
            break;
        }
        c.limiti_laterali(segmenti[i]);
    }
    if (num_segmenti < minimo_segmenti)
        RIFIUTA("numero di segmenti non valido nel circuito", num_segmenti);

    // The surface added after those of the cells serves both as the circuit's default and as that
    // of all walls. It waits until here because the number of walls is now final.
    superficie_pista& d = superfici[num_superfici++];
    d = {0x100u, 40.0f, 0.7f, 0.0f, 0.0f, 0.0f, 0.0f, 500.0f};
    superficie_default = &d;
    for (int i = 0; i < num_muri; ++i)
        muri[i].superficie = &d;
}

void circuito_modello::leggi_formato_mesh(lettore_quvm& l)
{
    uint32_t& somma = checksum_contenuto;
    somma += static_cast<uint32_t>(tipo_geometria);
    lettura_sommata s{l, somma};
    num_ostacoli = conteggio(l, &somma, 8);
    ostacoli = nuova_tabella<ostacolo_circuito>(num_ostacoli);
    leggi_ostacoli(l, ostacoli, num_ostacoli);
    l.chiavi(2);

    // 17 tokens per segment: key, flags, three points of 3 values, angle, radius and four limits.
    const int32_t n = conteggio(l, &somma, 17);
    if (n < minimo_segmenti || n > massimo_segmenti)
        RIFIUTA("numero di segmenti non valido nel circuito", n);
    segmenti = nuova_tabella<segmento_circuito>(n);
    num_segmenti = n;
    for (int i = 0; i < n; ++i) {
        segmento_circuito& g = segmenti[i];
        l.chiave();
        g.flag = l.esadecimale();
        // Files of this format may mark only the box area. The second flag is derived from it,
        // because ingressi_corsia_box looks for that one.
        if (g.flag & flag_segmento_area_box)
            g.flag |= flag_segmento_box_presente;
        for (float* p : {g.centro, g.punto_corsia, g.punto_box})
            for (int k = 0; k < 3; ++k)
                p[k] = s.f();
        imposta_angolo(g, s.f());
        g.raggio = l.reale();
        g.limite_basso = s.f();
        g.muro_basso = s.f();
        g.limite_alto = s.f();
        g.muro_alto = s.f();
    }
    l.chiave();
    l.chiave();
    int32_t griglia_g = l.intero();
    if (griglia_g > n)
        griglia_g = n;
    l.chiave();
    settore1 = l.intero();
    l.chiave();
    settore2 = l.intero();
    if (settore2 >= griglia_g)
        settore2 = limita(static_cast<int64_t>(griglia_g) - 1);
    if (settore1 >= settore2)
        settore1 = limita(static_cast<int64_t>(settore2) - 1);
    // The file gives a segment index, while the field counts segments back from the end of the
    // lap: with 500 segments and 497 in the file it becomes 3.
    anticipo_griglia = limita(static_cast<int64_t>(n) - griglia_g);
    anticipo_box = 5;
    // segment count - G as the file gives it, summed with wrap-around.
    somma += static_cast<uint32_t>(n) - static_cast<uint32_t>(griglia_g) + static_cast<uint32_t>(settore1) +
             static_cast<uint32_t>(settore2);
    l.chiave();
    lato_partenza = s.i();
    l.chiave();
    spazio_partenza = s.i();
    l.chiave();
    spazio_box = s.i();
    l.chiave();
    traiettoria_partenza = s.f();
    l.chiavi(2);

    num_superfici = conteggio(l, &somma, 12);
    if (num_superfici < 1)
        RIFIUTA("il circuito non ha superfici", num_superfici);
    superfici = nuova_tabella<superficie_pista>(num_superfici);
    for (int i = 0; i < num_superfici; ++i) {
        superficie_pista& p = superfici[i];
        l.chiave();
        uint32_t tipo = l.esadecimale();
        const bool asfalto = tipo == 0;
        // Type 0 becomes 0x200 and any other type gains the 0xF00 bits, so 1 becomes 0xF01. These
        // are the same codes superficie_sezione uses, and the checksum takes the converted one.
        tipo = asfalto ? 0x200u : (tipo | 0xF00u);
        somma += tipo;
        float valori[2][6] = {};
        // Both rows must be read to stay in step with the file, but only the first one's values
        // are used.
        for (int riga = 0; riga < 2; ++riga) {
            char chiave[4];
            l.token_tagliato(chiave, sizeof chiave);
            if (chiave[0] == 'C')
                RIFIUTA("Formato Pista Errato!", i);
            for (int k = 0; k < (asfalto ? 4 : 6); ++k)
                valori[riga][k] = l.reale();
        }
        const float* v = valori[0];
        if (asfalto)
            p = {tipo, 40.0f, v[0], v[1], v[2], v[3], 0.0f, 500.0f};
        else
            p = {tipo, 25.0f, v[0], v[1] * 0.4f, v[2], v[3] * 0.4f, v[4], v[5]};
    }
    l.chiave();
    l.chiave();
    l.intero();
    // Both counts come before the vertices and are checked against the rest of the file at once.
    // The 14 and 12 are the tokens that one triangle and one wall take in the loops below.
    const int32_t nt = conteggio(l, &somma, 14);
    const int32_t nm = conteggio(l, &somma, 12);
    l.chiavi(2);
    num_vertici = conteggio(l, &somma, 3);
    num_normali = conteggio(l, &somma, 3);
    vertici = nuova_tabella<float>(3 * static_cast<int64_t>(num_vertici));
    normali = nuova_tabella<float>(3 * static_cast<int64_t>(num_normali));
    for (int64_t k = 0; k < 3 * static_cast<int64_t>(num_vertici); ++k)
        vertici[k] = s.f();
    for (int64_t k = 0; k < 3 * static_cast<int64_t>(num_normali); ++k)
        normali[k] = s.f();
    l.chiave();

    // Checks the index and hands it back, so it can stand directly inside the pointer arithmetic:
    // no pointer is formed from an index outside its table.
    auto indice = [&](int32_t v, int32_t numero, const char* cosa) {
        if (v < 0 || v >= numero)
            RIFIUTA(cosa, v);
        return v;
    };
    triangoli = nuova_tabella<triangolo_terreno_dy>(nt);
    for (int i = 0; i < nt; ++i) {
        triangolo_terreno_dy& t = triangoli[i];
        l.chiavi(3);
        const uint32_t codice = s.x();
        if (static_cast<int64_t>(segmento_di(codice)) >= n)
            RIFIUTA("segmento di triangolo fuori dal circuito", static_cast<int>(segmento_di(codice)));
        t.etichetta = static_cast<int32_t>(codice);
        int32_t a[3], b[3];
        for (int k = 0; k < 3; ++k)
            a[k] = indice(l.intero(), num_vertici, "vertice di triangolo inesistente");
        for (int k = 0; k < 3; ++k)
            b[k] = indice(l.intero(), num_normali, "normale di triangolo inesistente");
        somma += static_cast<uint32_t>(a[0]) + static_cast<uint32_t>(a[1]) + static_cast<uint32_t>(a[2]);
        somma += static_cast<uint32_t>(b[0]) + static_cast<uint32_t>(b[1]) + static_cast<uint32_t>(b[2]);
        for (int k = 0; k < 3; ++k) {
            // The file counts points, the table counts floats, hence the factor 3.
            t.vertice[k] = vertici + 3 * a[k];
            t.normale[k] = normali + 3 * b[k];
        }
        t.superficie = superfici + indice(s.i(), num_superfici, "superficie di triangolo inesistente");
        t.ampiezza_rilievo = s.f();
        t.frequenza_rilievo = s.f();
        l.chiave();
        // Counts only triangles that are complete, while nt is what the file announced.
        ++num_triangoli;
    }
    muri = nuova_tabella<muro_terreno_dy>(nm);
    for (int i = 0; i < nm; ++i) {
        muro_terreno_dy& w = muri[i];
        l.chiavi(3);
        w.codice = static_cast<int32_t>(s.x());
        w.estremo[0] = vertici + 3 * indice(s.i(), num_vertici, "vertice di muro inesistente");
        w.estremo[1] = vertici + 3 * indice(s.i(), num_vertici, "vertice di muro inesistente");
        l.chiavi(4);
        w.superficie = superfici + indice(s.i(), num_superfici, "superficie di muro inesistente");
        l.chiave();
        ++num_muri;
    }
    l.chiavi(2);
    l.chiave();
    const int32_t lato = s.i();
    l.chiave();
    const float cella = s.f();
    l.chiave();
    const int32_t predefinita = s.i();
    // A default index out of range falls back to surface 0 instead of refusing the file. That
    // entry exists, since an empty surface list was rejected earlier.
    superficie_default = superfici + (predefinita >= 0 && predefinita < num_superfici ? predefinita : 0);
    // A side of 0 or less means that the file brings no grid. Otherwise lato x lato values follow,
    // and their presence is tested before the grid is created.
    if (lato > 0) {
        if (!l.contiene_token(static_cast<int64_t>(lato) * lato))
            RIFIUTA("griglia del circuito incompleta", lato);
        crea_griglia(lato, cella);
        for (int64_t k = 0; k < static_cast<int64_t>(lato) * lato; ++k)
            griglia[k] = s.f();
    }
    l.chiave();
    l.chiave();
    for (int k = 0; k < 3; ++k)
        s.f();
    l.chiave();
    s.f();
}

void circuito_modello::passata_segmenti()
{
    float totale = 0.0f;
    for (int i = 0; i < num_segmenti; ++i) {
        segmento_circuito& s = segmenti[i];
        // The circuit is closed: the last segment's successor is segment 0, so its length covers
        // the gap back to the start.
        const segmento_circuito& t = segmenti[(i + 1) % num_segmenti];
        s.traiettoria = 0.0f;
        const float dx = t.centro[0] - s.centro[0], dy = t.centro[1] - s.centro[1], dz = t.centro[2] - s.centro[2];
        s.lunghezza = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The distance is taken before adding this segment's own length. Lengths 10 and 12 give
        // the first three segments the starts 0, 10 and 22, and the final sum is the length of the
        // lap.
        s.distanza_inizio = totale;
        totale += s.lunghezza;
        piano_tra(s.centro, t.centro, s.direzione, s.offset_piano);
        piano_tra(s.punto_corsia, t.punto_corsia, s.direzione_corsia, s.offset_piano_corsia);
        coordinate_locali(s, s.punto_corsia, s.linea_corsia, s.longitudinale_corsia);
        coordinate_locali(s, s.punto_box, s.laterale_box, s.longitudinale_box);
    }
    lunghezza_totale = totale;
}

void circuito_modello::ingressi_corsia_box()
{
    segmento_circuito* g = segmenti;
    // Going backwards, k is the last segment before the pit lane and k + 1 the first one inside
    // it. With several entries, the one with the lowest index is handled last and its values stay.
    for (int k = num_segmenti - 2; k >= 0; --k) {
        if ((g[k + 1].flag & flag_segmento_corsia_box) && !(g[k].flag & flag_segmento_corsia_box)) {
            const float obiettivo = g[k + 1].linea_corsia;
            laterale_ingresso_box = obiettivo;
            distanza_ingresso_box = g[k + 1].distanza_inizio;
            // The blend can reach 250 segments back from k, so a smaller k would lead to negative
            // indexes.
            if (k <= 250)
                ERRORE_FATALE("ingresso pitlane troppo arretrato o inesistente!", k);
            // The longest blend that stays off the pit side's edge until the entry; 50 segments always do.
            int L = 250;
            float e = 0.0f;
            for (;; --L) {
                // The blend starts from the driving limit on the side opposite the pits. The sign
                // of obiettivo tells which side they are on.
                e = obiettivo > 0.0f ? g[k - L].limite_basso : g[k - L].limite_alto;
                bool completo = true;
                for (int m = 0; m < L; ++m) {
                    const float t = static_cast<float>(m) / static_cast<float>(L);
                    // m counts backwards from the entry: m = 0 gives the pit lane's line and m
                    // near L gives e. With L = 100, e = -4 and obiettivo = 8, m = 25 gives 0.25 *
                    // -4 + 0.75 * 8 = 5.
                    const float v = t * e + (1.0f - t) * obiettivo;
                    g[k - m].linea_corsia = v;
                    // A try fails when the line comes within 2 of the limit on the pit side. At L
                    // = 50 the test is off, which guarantees that the loop ends.
                    if (L > 50 && m < L - 1 &&
                        (obiettivo > 0.0f ? v > g[k - m].limite_alto - 2.0f : v < g[k - m].limite_basso + 2.0f)) {
                        completo = false;
                        break;
                    }
                }
                if (completo)
                    break;
            }
            distanza_inizio_raccordo = g[k - L].distanza_inizio;
            // Ahead of the blend the line stays at e. This also overwrites what the longer,
            // abandoned tries left on segments outside the pit lane.
            for (int i = k - L; i >= 0; --i)
                if (!(g[i].flag & flag_segmento_corsia_box))
                    g[i].linea_corsia = e;
        }
        if ((g[k + 1].flag & flag_segmento_box_presente) && !(g[k].flag & flag_segmento_box_presente))
            distanza_area_box = g[k + 1].distanza_inizio;
    }
}

void circuito_modello::uscite_corsia_e_box()
{
    const int n = num_segmenti;
    segmento_circuito* g = segmenti;
    for (int k = 0; k < n; ++k) {
        // Adding n before the modulo keeps the index positive at k = 0, where the previous segment
        // is the last one.
        if ((g[(k - 1 + n) % n].flag & flag_segmento_corsia_box) && !(g[k].flag & flag_segmento_corsia_box))
            for (int i = 0; i < 50; ++i)
                g[(k + i) % n].linea_corsia = g[(k - 1 + i + n) % n].linea_corsia;
        if (g[k].flag & flag_segmento_area_box) {
            // Each box segment overwrites the result, so the one with the highest index decides.
            // With 1000 segments, k = 980 and spazio_box 5, primo is 975 and anticipo_box 25.
            int primo = k - 5;
            if (primo < spazio_box)
                primo = spazio_box;
            anticipo_box = n - primo;
        }
    }
}

namespace {
std::string percorso_gommatura(const char* nome)
{
    return std::string("circuiti/") + nome + "/config/gommatura.config";
}
}  // namespace

void circuito_modello::leggi_gommatura()
{
    const std::string percorso = percorso_gommatura(nome);
    // A missing file is normal for a circuit not yet driven on, so it is tested here first and the
    // tables stay at zero.
    if (std::FILE* prova = std::fopen(percorso.c_str(), "rb"))
        std::fclose(prova);
    else
        return;  // no rubber laid yet
    file f(percorso.c_str(), file_lettura);
    lettore_quvm l(f);
    char t[16];
    l.token_tagliato(t, sizeof t);
    // The two header checks lie outside the try block, so a file of the wrong kind makes the whole
    // load fail, unlike one that is damaged further on.
    if (std::strncmp(t, "CNFG", 4) != 0)
        RIFIUTA("errore nel file gommatura.config", 0);
    l.chiave();
    if (l.token_tagliato(t, sizeof t) || std::strcmp(t, "GOMMATURA") != 0)
        RIFIUTA("file di tipo errato!", 0);
    // A file cut short or garbled past its type keeps the lines read before the fault (the reader has
    // logged it): the circuit still loads.
    try {
        l.chiavi(2);
        l.chiave();
        const int32_t punti = l.intero();
        // More points than segments means that the file does not match this circuit, and it is
        // ignored whole. Fewer points are accepted and the other segments keep zero.
        if (punti > num_segmenti || num_gommatura <= 0)
            return;
        for (int i = 0; i < punti; ++i) {
            l.chiave();
            const float linea = l.reale();
            const float livello = l.reale();
            const float livello2 = l.reale();
            segmenti[i].traiettoria = linea;
            punto_gommatura& g = gommatura[(i / 4) % num_gommatura];
            g.livello = livello;
            g.livello2 = livello2;
        }
    } catch (const char* t) {
        // Compares addresses, not text: only the reader's own constant is swallowed here, and any
        // other cause goes on to the constructor.
        if (t != testo_errore_lettura_quvm)
            throw;
    }
}

void circuito_modello::scrivi_gommatura()
{
    // Runs from the destructor, where an escaping exception would end the program. Each failure is
    // therefore caught and becomes a warning in the log.
    try {
        file f(percorso_gommatura(nome).c_str(), file_scrittura);
        bool ok = std::fprintf(f.flusso, "CNFG\n\nCONFIG: GOMMATURA\nVERSIONE: 1.0\n\nNUMPUNTI: %d\n\n", num_segmenti) > 0;
        for (int i = 0; i < num_segmenti && ok; ++i) {
            // The same index rule as in leggi_gommatura: each record is written once for every
            // segment that shares it, so reading the file back restores it.
            const punto_gommatura& g = gommatura[(i / 4) % num_gommatura];
            ok = std::fprintf(f.flusso, "%d %1.3f %1.4f %1.4f\n", i, segmenti[i].traiettoria, g.livello, g.livello2) > 0;
        }
        if (!ok)
            throw "scrittura";
    } catch (...) {
        LOG_QUV(1, "ATTENZIONE: impossibile salvare file gommatura", 0);
    }
}

circuito_modello::circuito_modello(const char* nome)
    : terreno_dy(nome), scena(nullptr), stato(0), checksum_contenuto(0), num_ostacoli(0), ostacoli(nullptr),
      num_superfici(0), superfici(nullptr), num_vertici(0), vertici(nullptr), num_normali(0), normali(nullptr),
      num_segmenti(0), segmenti(nullptr), num_gommatura(0), gommatura(nullptr), posizione_segni{}, massimo_segni{},
      segni(nullptr), posizione_fumo(0), fumo(nullptr), anticipo_griglia(3), anticipo_box(5), settore1(0),
      settore2(0), lunghezza_totale(0.0f), lato_partenza(0), spazio_partenza(4), spazio_box(5),
      traiettoria_partenza(0.0f), laterale_ingresso_box(0.0f), distanza_inizio_raccordo(0.0f),
      distanza_ingresso_box(0.0f), distanza_area_box(0.0f), pista_bagnata(0), stato_salvato(0), tipo_geometria(0)
{
    // C++ does not run the destructor of an object whose constructor throws, so the tables
    // allocated so far are freed here. The null pointers set in the initialiser list let libera
    // work at whatever point carica stopped.
    try {
        carica();
    } catch (...) {
        libera();
        LOG_QUV(2, testo_errore_caricamento, 0);
        throw testo_errore_caricamento;
    }
}

circuito_modello::~circuito_modello()
{
    // Saving must come before libera, which deletes the segments and records being written. The
    // test on the count protects the modulo in scrivi_gommatura.
    if ((stato & stato_circuito_gommatura) && num_gommatura > 0)
        scrivi_gommatura();
    libera();
}

void circuito_modello::libera()
{
    // Works on a half-loaded circuit, since delete[] on a null pointer does nothing. Clearing
    // pointers and counts afterwards keeps a later call from freeing the tables twice.
    distruggi_regioni();
    distruggi_griglia();
    delete[] ostacoli;
    delete[] superfici;
    delete[] vertici;
    delete[] normali;
    delete[] segmenti;
    delete[] gommatura;
    delete[] segni;
    delete[] fumo;
    delete[] triangoli;
    delete[] muri;
    ostacoli = nullptr;
    superfici = nullptr;
    // Points into superfici and is not a table of its own, so it is cleared but not deleted.
    superficie_default = nullptr;
    vertici = normali = nullptr;
    segmenti = nullptr;
    gommatura = nullptr;
    segni = nullptr;
    fumo = nullptr;
    triangoli = nullptr;
    muri = nullptr;
    num_triangoli = num_muri = 0;
    num_ostacoli = num_superfici = num_vertici = num_normali = num_segmenti = num_gommatura = 0;
}
