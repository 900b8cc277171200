// The terrain height field: grid, height queries, texture planes and the tiles' strip index lists.
// Drawing is in Kr8_TerrenoDisegno.cpp.
#include "Kr8_Terreno.h"

#include "KQ_Log.h"
#include "Kr8_Lettore.h"
#include "Kr8_Materiale.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

terreno3d::terreno3d(const char* nome_terreno, int dimensione, float passo_griglia)
    : nodo(nome_terreno), materiale(nullptr), altezze(nullptr), contrassegni(nullptr), blocchi(nullptr), n(0),
      maschera(0), passo(passo_griglia), inverso_passo(1.0f / passo_griglia), blocchi_per_lato(0), celle_blocco(0),
      vertici_lato(0), lato_blocco(0.0f), dimensione_blocco(64), raggio_vista(0), parametro_ausiliario(0.03125f),
      fattore_dettaglio(1.0f / 256.0f), dettaglio_effettivo(1.0f / 256.0f), piano_s{1.0f, 0.0f, 0.0f, 0.0f},
      piano_t{0.0f, 0.0f, 1.0f, 0.0f}, piani_oggetto{}, camera{0.0f, 0.0f, 0.0f}
{
    for (int l = 0; l < massimo_livelli; ++l) {
        indici_lod[l] = nullptr;
        numero_indici_lod[l] = 0;
    }
    if (dimensione < 1 || dimensione > massima_dimensione)
        FALLISCI_VALORE(nome, dimensione);
    // All bits below the highest one of size - 1.
    uint32_t m = static_cast<uint32_t>(dimensione - 1);
    m |= m >> 1;
    m |= m >> 2;
    m |= m >> 4;
    m |= m >> 8;
    m |= m >> 16;
    maschera = m;
    // The smeared mask plus one rounds the size up to a power of two: 100 gives 99, then 127, so n
    // = 128, while 128 stays 128.
    n = static_cast<int32_t>(m + 1);
    raggio_vista = n;

    const size_t celle = static_cast<size_t>(n) * static_cast<size_t>(n);
    altezze = new (std::nothrow) float[celle]();
    contrassegni = new (std::nothrow) uint8_t[celle]();
    if (altezze == nullptr || contrassegni == nullptr) {
        // An exception leaving a constructor skips its own destructor, so both arrays are freed
        // here; delete[] on a null one does nothing.
        delete[] altezze;
        delete[] contrassegni;
        FALLISCI_VALORE(nome, dimensione);
    }
}

terreno3d::~terreno3d()
{
    libera_blocchi();
    rilascia(materiale);
    delete[] altezze;
    delete[] contrassegni;
}

namespace {

// floor(f) as an index with f's fraction; values outside the int range, and NaN, give index INT_MIN
// (0 once wrapped) and no fraction.
void cella(float f, int& i, float& frazione)
{
    // Written as a negated comparison so that NaN, for which the comparison is false, takes this
    // branch and does not reach the cast.
    if (!(std::fabs(f) < 2147483648.0f)) {
        i = INT_MIN;
        frazione = 0.0f;
        return;
    }
    const float intero = std::floor(f);
    i = static_cast<int>(intero);
    frazione = f - intero;
}

}  // namespace

// Bilinear blend of the four grid heights around the point. At cell coordinates (2.25, 5.5), u =
// 0.25 and v = 0.5, so heights (2,5) and (2,6) weigh 0.375 each, (3,5) and (3,6) 0.125 each.
float terreno3d::altezza_interpolata(float x, float z) const
{
    int i, j;
    float u, v;
    cella(x * inverso_passo, i, u);
    cella(z * inverso_passo, j, v);
    const int i1 = static_cast<int>(static_cast<unsigned>(i) + 1u);
    const int j1 = static_cast<int>(static_cast<unsigned>(j) + 1u);
    return (1.0f - u) * (1.0f - v) * ottieni_altezza(i, j) + u * (1.0f - v) * ottieni_altezza(i1, j) +
           (1.0f - u) * v * ottieni_altezza(i, j1) + u * v * ottieni_altezza(i1, j1);
}

void terreno3d::imposta_fattore_dettaglio(float f)
{
    fattore_dettaglio = f;
    dettaglio_effettivo = f;
}

void terreno3d::imposta_dimensione_blocco(int t)
{
    if (t < 1) {
        LOG_QUV(1, "dimensione blocco terreno errata", t);
        return;
    }
    // Tiles already built keep their own size in celle_blocco, so they change only at the next
    // costruisci_blocchi; the immediate path reads this value at the next draw.
    dimensione_blocco = t;
}

void terreno3d::imposta_materiale(materiale3d* m)
{
    if (m != nullptr) {
        // Retained before the old one is released, so setting the same material again cannot drop
        // its last reference.
        oggetto::trattieni(m);
        std::memcpy(piano_s, m->piano_s[0], sizeof piano_s);
        std::memcpy(piano_t, m->piano_t[0], sizeof piano_t);
    }
    rilascia(materiale);
    materiale = m;
}

void terreno3d::imposta_piano_s(const float* p)
{
    std::memcpy(piano_s, p, sizeof piano_s);
    // The material's copy must follow, because disegna_blocchi takes the unshifted fourth
    // coefficient from it.
    if (materiale != nullptr)
        std::memcpy(materiale->piano_s[0], p, sizeof piano_s);
}

void terreno3d::imposta_piano_t(const float* p)
{
    std::memcpy(piano_t, p, sizeof piano_t);
    if (materiale != nullptr)
        std::memcpy(materiale->piano_t[0], p, sizeof piano_t);
}

// Writes one triangle strip for a tile of t cells at step s and returns its length; a null out
// only counts, so the caller can size the array first. With t = 4 and s = 2 the columns are 1, 3
// and 5, and the length is 7 + 2 * 12 + 7 = 38.
int costruisci_striscia_lod(int t, int s, uint32_t* out)
{
    const int lato = t + 3;
    int conta = 0;
    auto metti = [&](int r, int c) {
        if (out != nullptr)
            out[conta] = static_cast<uint32_t>(r * lato + c);
        ++conta;
    };
    int ultima = 1;   // last column of the step
    for (int c = 1; c <= t + 1; c += s)
        ultima = c;

    for (int c = 1; c <= t + 1; c += s) {
        metti(1, c);
        metti(0, c);
    }
    metti(0, ultima);
    for (int b = 0; (b + 1) * s <= t; ++b) {
        const int sopra = 1 + b * s;
        const int sotto = 1 + (b + 1) * s;
        // Repeated indices make zero-area triangles that join the bands. Each band emits 6 indices
        // plus 2 per column, an even number, so all bands start at the same parity and keep the
        // same winding.
        metti(sotto, 0);
        metti(sotto, 0);
        metti(sopra, 0);
        for (int c = 1; c <= t + 1; c += s) {
            metti(sotto, c);
            metti(sopra, c);
        }
        metti(sotto, ultima + 1);
        metti(sopra, ultima + 1);
        metti(sopra, ultima + 1);
    }
    metti(t + 2, 1);
    for (int c = 1; c <= t + 1; c += s) {
        metti(t + 2, c);
        metti(t + 1, c);
    }
    return conta;
}
