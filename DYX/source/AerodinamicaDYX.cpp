// Aerodynamic surfaces, the aero map, the aerodynamic elements, slipstream and simple aerodynamics.
#include "AerodinamicaDYX.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "KQ_Log.h"
#include "TerrenoDYX.h"

namespace {

// Below this a vector has no direction; replays depend on the exact threshold.
constexpr float LUNGHEZZA_MINIMA = 1e-36f;
// Pivot below which the curve fit stops.
constexpr float PIVOT_MINIMO = 1e-6f;
// Most speed points of a curve (a fit of more than a few stops at its pivot threshold anyway).
constexpr int MAX_PUNTI_CURVA = 64;

// Position t of an adjustment between its limits (0 at equal limits, not clamped); false when the
// index names no entry.
bool posizione_regolazione(const regolazione_dy* tabella, int numero, int indice, float& t)
{
    // An unset index (-1) fails here, so the caller keeps its current working values. With limits
    // 2 and 6, a value of 5 gives t = 0.75 and a value of 8 gives 1.5, which extrapolates past the
    // maximum.
    if (indice < 0 || indice >= numero || tabella == nullptr)
        return false;
    const regolazione_dy& r = tabella[indice];
    t = (r.massimo == r.minimo) ? 0.0f : (r.valore - r.minimo) / (r.massimo - r.minimo);
    return true;
}

// Skips one key word and reads a count ("%s %d"); a count that fails to scan stays 0.
int32_t leggi_conteggio(lettore_dyx& l)
{
    int32_t n = 0;
    l.token();
    l.intero(n);
    return n;
}

// Skips one key word and reads n numbers times the scale; unread numbers stay as they were.
void leggi_riga_numeri(lettore_dyx& l, float* v, int n, float scala)
{
    l.token();
    for (int i = 0; i < n; i++) {
        float x;
        if (!l.numero(x))
            return;
        v[i] = x * scala;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Surfaces.

superficie_aerodinamica_dy::superficie_aerodinamica_dy(int32_t t)
    : oggetto(crea_etichetta("SUPA")), tipo(t), indice_regolazione(-1), fattore_boost(0.0f)
{
}

// Reads two optional leading entries in a fixed order, INDICEREGOLAZ then AEROBOOST. A word that
// is not the expected one is put back, because the derived loader goes on from the same place and
// needs it as its own first key. An index of -1 means the surface follows no adjustment.
void superficie_aerodinamica_dy::carica(file& f)
{
    lettore_dyx l(f);
    indice_regolazione = -1;
    fattore_boost = 0.0f;
    const char* t = l.token();
    if (t && strcmp(t, "INDICEREGOLAZ") == 0) {
        if (!l.intero(indice_regolazione))
            indice_regolazione = -1;
    } else if (t) {
        l.rimetti();
    }
    t = l.token();
    if (t && strcmp(t, "AEROBOOST") == 0) {
        if (!l.numero(fattore_boost))
            fattore_boost = 0.0f;
    } else if (t) {
        l.rimetti();
    }
}

uint32_t superficie_aerodinamica_dy::calcola_checksum(uint32_t s)
{
    s = somma_checksum(s, tipo);
    s = somma_checksum(s, indice_regolazione);
    return somma_checksum(s, fattore_boost);
}

// The element calls both hooks on its surfaces without asking their kind, so the defaults must do
// nothing. Of the three kinds only the map overrides aggiorna_terreno; section and wing forces do
// not depend on the height above the ground.
void superficie_aerodinamica_dy::applica_regolazione(const regolazione_dy*, int) {}
void superficie_aerodinamica_dy::aggiorna_terreno(terreno_dy*, const ambiente_dy&, const cinematica_dy*) {}

// Only the first letter of the word decides the kind, and a null word falls into the default case.
// The caller receives a reference that it must release.
superficie_aerodinamica_dy* crea_superficie_aerodinamica(const char* parola)
{
    switch (parola ? parola[0] : 0) {
    case 'S':
        return new sezione_aerodinamica_dy();
    case 'A':
        return new superficie_alare_dy();
    case 'M':
        return new mappa_aero_dy();
    default:
        ERRORE_DY("Superficie Aerodinamica sconosciuta");
    }
}

// Section.

sezione_aerodinamica_dy::sezione_aerodinamica_dy() : superficie_aerodinamica_dy(SUPERFICIE_SEZIONE)
{
    forza_lavoro[0] = forza_lavoro[1] = forza_lavoro[2] = 0.0f;
}

void sezione_aerodinamica_dy::carica(file& f)
{
    superficie_aerodinamica_dy::carica(f);
    lettore_dyx l(f);
    leggi_vettore(l, normale, "NORMALE", 1.0f);
    leggi_vettore(l, centro_p, "CENTRO_P", 1.0f);
    leggi_vettore(l, forza_min_reg, "F_AEROMINREG(KGP)", KGF_DY);
    // This line is in the file only for a surface with an adjustment index; reading it without one
    // would take the next entry in its place.
    if (indice_regolazione >= 0)
        leggi_vettore(l, forza_max_reg, "F_AEROMAXREG(KGP)", KGF_DY);
    float n = lunghezza(normale.valore);
    // A normal too short to have a direction becomes straight up instead of being divided by a
    // length near zero.
    if (n < LUNGHEZZA_MINIMA) {
        normale.valore[0] = normale.valore[2] = 0.0f;
        normale.valore[1] = 1.0f;
    } else {
        for (float& v : normale.valore)
            v /= n;
    }
    // Starts from the minimum setting. applica_regolazione leaves these values alone when the
    // index names no entry, so a section without an adjustment keeps the minimum force for good.
    for (int i = 0; i < 3; i++)
        forza_lavoro[i] = forza_min_reg.valore[i];
}

uint32_t sezione_aerodinamica_dy::calcola_checksum(uint32_t s)
{
    s = superficie_aerodinamica_dy::calcola_checksum(s);
    s = somma_checksum_vettore(normale.valore, s);
    s = somma_checksum_vettore(centro_p.valore, s);
    s = somma_checksum_vettore(forza_min_reg.valore, s);
    return somma_checksum_vettore(forza_max_reg.valore, s);
}

// Interpolates the working force between the two settings: with 10 at the minimum, 30 at the
// maximum and t = 0.25, a component becomes 15. The loaded limits are never changed, so it can be
// applied repeatedly without drift.
void sezione_aerodinamica_dy::applica_regolazione(const regolazione_dy* tabella, int numero)
{
    float t;
    if (!posizione_regolazione(tabella, numero, indice_regolazione, t))
        return;
    for (int i = 0; i < 3; i++)
        forza_lavoro[i] = forza_min_reg.valore[i] + t * (forza_max_reg.valore[i] - forza_min_reg.valore[i]);
}

// d is the direction of the air relative to the element, in its own axes. The section pushes only
// when the air runs against its normal, in proportion to the cosine: full force head on, half at
// 60 degrees. D scales the x and z parts, L the y part. Force and torque are added to the caller's
// sums, so the caller must have cleared them.
void sezione_aerodinamica_dy::calcola_forza(const float d[3], float forza[3], float coppia[3], float D, float L)
{
    float c = prodotto_scalare(d, normale.valore);
    if (c > 0.0f)
        return;
    float w = -c;
    float f[3] = {forza_lavoro[0] * D * w, forza_lavoro[1] * L * w, forza_lavoro[2] * D * w};
    float m[3];
    // The torque is the lever arm of the centre of pressure crossed with the force, about the
    // origin of the element's axes.
    prodotto_vettoriale(centro_p.valore, f, m);
    for (int i = 0; i < 3; i++) {
        forza[i] += f[i];
        coppia[i] += m[i];
    }
}

// The y force calcola_forza would give for air moving along +z, d = (0, 0, 1): the dot product is
// then just the z part of the normal, and a normal with z at or above zero yields nothing.
float sezione_aerodinamica_dy::forza_verticale(float L)
{
    if (normale.valore[2] >= 0.0f)
        return 0.0f;
    return -normale.valore[2] * forza_lavoro[1] * L;
}

// Wing.

superficie_alare_dy::superficie_alare_dy() : superficie_aerodinamica_dy(SUPERFICIE_ALA), guadagno(0.0f)
{
    for (int i = 0; i < 3; i++)
        normale[i] = apertura[i] = 0.0f;
}

// Sets the unit normal and the span direction, which is z crossed with the normal and so has no z
// part. For (0, 3, 4) the normal becomes (0, 0.6, 0.8) and the span (-1, 0, 0). The fallback for a
// null vector gives the same span as a normal pointing straight up.
void superficie_alare_dy::costruisci_assi(const float n[3])
{
    float lun = lunghezza(n);
    if (lun < LUNGHEZZA_MINIMA) {
        normale[0] = 0.0f;
        normale[1] = 1.0f;
        normale[2] = 0.0f;
        apertura[0] = -1.0f;
        apertura[1] = 0.0f;
        apertura[2] = 0.0f;
        return;
    }
    for (int i = 0; i < 3; i++)
        normale[i] = n[i] / lun;
    float l[3] = {-normale[1], normale[0], 0.0f};
    float ll = lunghezza(l);
    // A normal along z leaves the cross product empty, so y is taken as the span.
    if (ll < LUNGHEZZA_MINIMA) {
        apertura[0] = 0.0f;
        apertura[1] = 1.0f;
        apertura[2] = 0.0f;
    } else {
        for (int i = 0; i < 3; i++)
            apertura[i] = l[i] / ll;
    }
}

void superficie_alare_dy::carica(file& f)
{
    superficie_aerodinamica_dy::carica(f);
    lettore_dyx l(f);
    leggi_vettore(l, normale_min_reg, "NORMALEMINREG", 1.0f);
    if (indice_regolazione >= 0)
        leggi_vettore(l, normale_max_reg, "NORMALEMAXREG", 1.0f);
    leggi_vettore(l, centro_p, "CENTRO_P", 1.0f);
    leggi_parametro(l, min_drag, "MINDRAG(KGP)", KGF_DY);
    leggi_parametro(l, min_lift, "MINLIFT(KGP)", KGF_DY);
    leggi_parametro(l, forza_statica, "F_STATICA(KGP)", KGF_DY);
    leggi_parametro(l, coeff_max_lift, "COEFFMAXLIFT", 1.0f);
    leggi_parametro(l, angolo_stallo, "ANGOLOSTALLO", GRADI_DY);
    leggi_parametro(l, larghezza_stallo, "ANGLARGSTALLO", GRADI_DY);
    leggi_parametro(l, coeff_laterale, "COEFFLATERALE", 1.0f);
    // Gives the wing usable axes from the minimum setting. The gain is still 0 here; it is set by
    // applica_regolazione, which the element reaches through azzera at the end of its load.
    costruisci_assi(normale_min_reg.valore);
}

uint32_t superficie_alare_dy::calcola_checksum(uint32_t s)
{
    s = superficie_aerodinamica_dy::calcola_checksum(s);
    s = somma_checksum_vettore(normale_min_reg.valore, s);
    s = somma_checksum_vettore(normale_max_reg.valore, s);
    s = somma_checksum_vettore(centro_p.valore, s);
    const parametro_dy* p[7] = {&min_drag,     &min_lift,         &forza_statica, &coeff_max_lift,
                                &angolo_stallo, &larghezza_stallo, &coeff_laterale};
    for (const parametro_dy* q : p)
        s = somma_checksum(s, q->valore);
    return s;
}

void superficie_alare_dy::applica_regolazione(const regolazione_dy* tabella, int numero)
{
    float t;
    if (posizione_regolazione(tabella, numero, indice_regolazione, t)) {
        float n[3];
        for (int i = 0; i < 3; i++)
            n[i] = normale_min_reg.valore[i] + t * (normale_max_reg.valore[i] - normale_min_reg.valore[i]);
        // A mix of two normals is in general shorter than a unit vector, so the axes are rebuilt
        // and normalised from it.
        costruisci_assi(n);
    }
    // Outside the test on purpose of the result: a wing without an adjustment needs its gain too,
    // and would otherwise stay at the static slope alone.
    guadagno = coeff_max_lift.valore * forza_statica.valore;
}

// Lift slope as a function of r, the dot product of air direction and normal. It is the full s +
// guadagno below the threshold, falls along a smooth cubic across the stall band, and is s beyond
// it. With s = 2, guadagno = 4, threshold 0.2 and width 0.1, r = 0.25 gives u = 0.5 and a slope of
// 4. Only |r| counts, so both faces stall alike.
float superficie_alare_dy::guadagno_portanza(float r) const
{
    float a = std::fabs(r);
    float s = forza_statica.valore;
    float soglia = angolo_stallo.valore;
    if (a < soglia)
        return s + guadagno;
    if (a <= soglia + larghezza_stallo.valore) {
        // A zero width with |r| exactly at the threshold keeps the full gain.
        float u = larghezza_stallo.valore > 0.0f ? (a - soglia) / larghezza_stallo.valore : 0.0f;
        return s + guadagno * (1.0f - (3.0f * u * u - 2.0f * u * u * u));
    }
    return s;
}

// Unlike the section, the wing works with air from either side: r keeps its sign, and the force
// along the normal turns with it. The minimum drag acts along the air direction, D scales x and z,
// L scales y, and the results are added to the caller's sums.
void superficie_alare_dy::calcola_forza(const float d[3], float forza[3], float coppia[3], float D, float L)
{
    float r = prodotto_scalare(d, normale);
    float s = guadagno_portanza(r);
    // Air running along the span weakens the force on the normal: with a lateral coefficient of
    // 0.5 and a span component of 0.2, 90 percent is left. The drag term is not reduced.
    float q = (s * r + min_lift.valore) * (1.0f - coeff_laterale.valore * std::fabs(prodotto_scalare(apertura, d)));
    float md = min_drag.valore;
    float f[3] = {(normale[0] * q + d[0] * md) * D, (normale[1] * q + d[1] * md) * L, (normale[2] * q + d[2] * md) * D};
    float m[3];
    prodotto_vettoriale(centro_p.valore, f, m);
    for (int i = 0; i < 3; i++) {
        forza[i] += f[i];
        coppia[i] += m[i];
    }
}

// Equals the y force of calcola_forza for d = (0, 0, 1). The span has no z part, so the lateral
// factor is 1, and the drag term has no y part, so both drop out.
float superficie_alare_dy::forza_verticale(float L)
{
    float r = normale[2];
    return (guadagno_portanza(r) * r + min_lift.valore) * normale[1] * L;
}

// ---------------------------------------------------------------------------------------------
// Table.

tabella_dy::~tabella_dy()
{
    for (float*& v : valori)
        delete[] v;
    delete[] dimensione;
    delete[] passo;
    delete[] base;
    delete[] peso_alto;
    delete[] peso_basso;
}

// All sizes are checked before the first allocation, so a refusal leaves the table untouched. k is
// the number of values held per node, each in its own array.
bool tabella_dy::crea(int32_t d, const int32_t* dimensioni_assi, int k)
{
    if (d < 1 || d > MAX_DIMENSIONI_TABELLA_DY || k < 1 || k > MAX_VALORI_TABELLA_DY)
        return false;
    int64_t totale_voci = 1;
    for (int i = 0; i < d; i++) {
        if (dimensioni_assi[i] < 1)
            return false;
        totale_voci *= dimensioni_assi[i];
        // Testing after each axis keeps the 64-bit product from overflowing, since at most 2^24 is
        // multiplied by one 32-bit size.
        if (totale_voci > (1 << 24))
            return false;
    }
    dimensioni = d;
    dimensione = new int32_t[d];
    passo = new int32_t[d];
    base = new int32_t[d]();
    peso_alto = new float[d]();
    peso_basso = new float[d];
    for (int i = 0; i < d; i++) {
        dimensione[i] = dimensioni_assi[i];
        // The first axis varies fastest: sizes 4, 3, 2 give strides 1, 4, 12. File rows and node
        // offsets both rely on this order.
        passo[i] = i == 0 ? 1 : dimensione[i - 1] * passo[i - 1];
        peso_basso[i] = 1.0f;
    }
    // The arrays start at zero, so entries a short file does not supply read as 0.
    for (int i = 0; i < k; i++)
        valori[i] = new float[totale()]();
    return true;
}

// Works from the last axis down, blending two results of the axes below at each level, for k
// values at once. base holds offsets already multiplied by the stride. With strides 1 and 4 and
// bases 1 and 4, the nodes read are 5 and 6, then 9 and 10. The caller must set base and both
// weights for all axes first.
void tabella_dy::interpola(int32_t j, int d, float* out, int k) const
{
    j += base[d - 1];
    float basso = peso_basso[d - 1], alto = peso_alto[d - 1];
    if (d == 1) {
        // A zero upper weight (one breakpoint, or exactly on the lower node) never reads the upper node.
        for (int i = 0; i < k; i++)
            out[i] = alto > 0.0f ? valori[i][j] * basso + valori[i][j + 1] * alto : valori[i][j] * basso;
        return;
    }
    float a[MAX_VALORI_TABELLA_DY];
    interpola(j, d - 1, a, k);
    // With no upper weight the second half is skipped; besides saving the work, this keeps an axis
    // with a single breakpoint from reading beyond its nodes.
    if (!(alto > 0.0f)) {
        for (int i = 0; i < k; i++)
            out[i] = basso * a[i];
        return;
    }
    float b[MAX_VALORI_TABELLA_DY];
    interpola(j + passo[d - 1], d - 1, b, k);
    for (int i = 0; i < k; i++)
        out[i] = basso * a[i] + alto * b[i];
}

// ---------------------------------------------------------------------------------------------
// Aero map.

namespace {
const char* const MAPPA_SCONOSCIUTA = "Mappa Aerodinamica sconosciuta!";
const char* const MAPPA_SENZA_DIMENSIONI = "Mappa aerodinamica senza dimensioni valide";
const char* const ASSE_VUOTO = "Asse di mappa aerodinamica senza punti";
}

mappa_aero_dy::mappa_aero_dy()
    : superficie_aerodinamica_dy(SUPERFICIE_MAPPA), dim_dichiarate(0), num_curve(0), num_punti(0),
      punti_terra(nullptr), suggerimenti(nullptr), assi(nullptr), coordinate(nullptr)
{
    for (float& v : vettore)
        v = 0.0f;
    apertura[0] = apertura[1] = apertura[2] = 0.0f;
}

mappa_aero_dy::~mappa_aero_dy()
{
    delete[] coordinate;
    // assi is still null when a load stopped before reaching the axes.
    if (assi)
        for (int i = 0; i < num_punti + num_curve; i++)
            delete[] assi[i].punti;
    delete[] assi;
    delete[] suggerimenti;
    delete[] punti_terra;
}

// First slot of vettore that the tables overwrite. Slots 0 to 2 are the centre of pressure, 3 to 5
// the force in the order z, y, x. Type 2 fills slots 3 and 4, type 4 fills 1 to 4, and types 3, 5
// and 6 start from 0; the other slots keep the constants from the file.
int mappa_aero_dy::inizio_tabelle() const
{
    switch (tipo_mappa.valore) {
    case 2:
        return 3;
    case 4:
        return 1;
    default:
        return 0;
    }
}

void mappa_aero_dy::carica(file& f)
{
    superficie_aerodinamica_dy::carica(f);
    lettore_dyx l(f);
    leggi_vettore(l, normale, "NORMALE", 1.0f);
    leggi_riga_numeri(l, vettore, 3, 1.0f);
    float forza[3] = {0.0f, 0.0f, 0.0f};
    leggi_riga_numeri(l, forza, 3, KGF_DY);
    // The file gives the force as x, y, z but the slots run z, y, x, the order in which the tables
    // fill them. calcola_forza reverses them again.
    vettore[3] = forza[2];
    vettore[4] = forza[1];
    vettore[5] = forza[0];
    leggi_parametro(l, coeff_drag_lat, "COEFFDRAGLAT", 1.0f);
    leggi_parametro(l, coeff_lift_lat, "COEFFLIFTLAT", 1.0f);
    leggi_parametro_intero(l, tipo_mappa, "TIPOMAPPA", 1);
    // The type is also the number of tables read and interpolated, so the bound keeps the writes
    // within the six slots of vettore.
    if (tipo_mappa.valore < 2 || tipo_mappa.valore > 6)
        ERRORE_DY(MAPPA_SCONOSCIUTA);

    float dimensioni[3] = {0.0f, 0.0f, 0.0f};
    leggi_riga_numeri(l, dimensioni, 3, 1.0f);
    // Tested before the conversion below, because turning a float outside the integer range into
    // an integer is undefined. Written this way, the test refuses NaN as well.
    for (float v : dimensioni)
        if (!(v > -1e6f && v < 1e6f))
            ERRORE_DY(MAPPA_SENZA_DIMENSIONI);
    // The declared dimension enters only the checksum; the real one is the sum of the other two
    // counts.
    dim_dichiarate = (int32_t)dimensioni[0];
    int32_t c = (int32_t)dimensioni[1];
    int32_t g = (int32_t)dimensioni[2];
    // A map needs at least one dimension and no negative counts.
    if (c < 0 || g < 0 || c + g < 1 || c + g > MAX_DIMENSIONI_TABELLA_DY)
        ERRORE_DY(MAPPA_SENZA_DIMENSIONI);
    num_curve = c;
    num_punti = g;
    int32_t d = c + g;
    assi = new asse_mappa_dy[d];
    punti_terra = new float[g > 0 ? g : 1][3]();
    suggerimenti = new triangolo_terreno_dy*[g > 0 ? g : 1]();
    coordinate = new float[d]();

    // Every axis needs at least one breakpoint.
    auto leggi_asse = [&](asse_mappa_dy& a, const char* etichetta) {
        a.etichetta = etichetta;
        a.numero = leggi_conteggio(l);
        // The upper limit is applied before the allocation, so a wild count cannot ask for a huge
        // array.
        if (a.numero < 1 || a.numero > (1 << 16))
            ERRORE_DY(ASSE_VUOTO);
        a.punti = new float[a.numero]();
        leggi_riga_numeri(l, a.punti, a.numero, 1.0f);
    };
    // Curve axes come first in the file but are stored after the ground points: axes 0 to g - 1
    // are heights, g to g + c - 1 are adjustments. coordinate uses the same numbering.
    for (int i = 0; i < c; i++)
        leggi_asse(assi[g + i], "CURVAREGOLAZIONE");
    // The file lists the ground points from the last to the first. Reading them upwards would pair
    // heights with the wrong table axes.
    for (int i = g - 1; i >= 0; i--) {
        leggi_riga_numeri(l, punti_terra[i], 3, 1.0f);
        leggi_asse(assi[i], "NUMHDATERRA");
    }

    int32_t dimensioni_assi[MAX_DIMENSIONI_TABELLA_DY];
    for (int i = 0; i < d; i++)
        dimensioni_assi[i] = assi[i].numero;
    if (!tabella.crea(d, dimensioni_assi, MAX_VALORI_TABELLA_DY))
        ERRORE_DY(MAPPA_SENZA_DIMENSIONI);

    int inizio = inizio_tabelle();
    // One text row holds the values along axis 0, behind a key word that is skipped, so the table
    // is read in memory order, one row after the other.
    int32_t riga = tabella.dimensione[0];
    int32_t righe = tabella.totale() / riga;
    for (int t = 0; t < tipo_mappa.valore; t++) {
        // The force tables are kgf, except in type 5 which holds internal units.
        float scala = (inizio + t >= 3 && tipo_mappa.valore != 5) ? KGF_DY : 1.0f;
        for (int r = 0; r < righe; r++)
            leggi_riga_numeri(l, tabella.valori[t] + r * riga, riga, scala);
    }

    // Same span as the wing's: z crossed with the normal, or y when the normal lies along z. Only
    // the span is normalised; the normal keeps its length from the file, and that length scales
    // the force.
    float z[3] = {0.0f, 0.0f, 1.0f};
    float a[3];
    prodotto_vettoriale(z, normale.valore, a);
    float la = lunghezza(a);
    if (la < LUNGHEZZA_MINIMA) {
        apertura[0] = 0.0f;
        apertura[1] = 1.0f;
        apertura[2] = 0.0f;
    } else {
        for (int i = 0; i < 3; i++)
            apertura[i] = a[i] / la;
    }
}

uint32_t mappa_aero_dy::calcola_checksum(uint32_t s)
{
    s = superficie_aerodinamica_dy::calcola_checksum(s);
    s = somma_checksum_vettore(normale.valore, s);
    for (float v : vettore)
        s = somma_checksum(s, v);
    s = somma_checksum(s, coeff_drag_lat.valore);
    s = somma_checksum(s, coeff_lift_lat.valore);
    s = somma_checksum(s, tipo_mappa.valore);
    s = somma_checksum(s, dim_dichiarate);
    s = somma_checksum(s, num_curve);
    s = somma_checksum(s, num_punti);
    for (int i = 0; i < num_punti; i++)
        s = somma_checksum_vettore(punti_terra[i], s);
    if (assi)
        for (int i = 0; i < num_punti + num_curve; i++)
            for (int k = 0; k < assi[i].numero; k++)
                s = somma_checksum(s, assi[i].punti[k]);
    int32_t n = tabella.totale();
    for (float* v : tabella.valori)
        if (v)
            for (int32_t k = 0; k < n; k++)
                s = somma_checksum(s, v[k]);
    return s;
}

// Takes the adjustments by position, not through indice_regolazione: entry i drives curve axis i.
// The raw value is the coordinate, so the breakpoints must be in the units of the adjustment. A
// curve axis beyond the number of adjustments stays at coordinate 0.
void mappa_aero_dy::applica_regolazione(const regolazione_dy* t, int numero)
{
    if (!t || !coordinate)
        return;
    int n = numero < num_curve ? numero : num_curve;
    for (int i = 0; i < n; i++)
        coordinate[num_punti + i] = t[i].valore;
}

// Refreshes the height coordinates, which calcola_forza reads, so it has to run before it in each
// step. Without a frame the previous heights remain.
void mappa_aero_dy::aggiorna_terreno(terreno_dy* terreno, const ambiente_dy&, const cinematica_dy* c)
{
    if (!c)
        return;
    for (int i = 0; i < num_punti; i++) {
        float p[3];
        trasforma_punto(punti_terra[i], c->matrice_mondo, p);
        if (terreno_assente(terreno)) {
            // With no terrain the ground is taken as the plane y = 0.
            coordinate[i] = p[1];
            continue;
        }
        // One lookup serves both the normal and the height, and each point keeps its own hint
        // because the points may lie on different triangles. A null result is valid and means off
        // the triangles.
        const triangolo_terreno_dy* t = terreno->trova_triangolo(p[0], p[1], p[2], &suggerimenti[i]);
        float n[3];
        terreno->normale_su(t, p, n);
        // The vertical gap times the y part of the unit normal is the distance square to the local
        // ground plane: 0.10 m above a slope with n.y = 0.8 counts as 0.08 m.
        coordinate[i] = (p[1] - terreno->altezza_su(t, p)) * n[1];
    }
}

// Places each coordinate in its axis, interpolates the tables into vettore, then applies force and
// torque like the other surfaces. When the air does not run against the normal it returns early,
// and vettore keeps the values of the last interpolation.
void mappa_aero_dy::calcola_forza(const float d[3], float forza[3], float coppia[3], float D, float L)
{
    float c = prodotto_scalare(d, normale.valore);
    if (c > 0.0f || !assi)
        return;
    float laterale = std::fabs(prodotto_scalare(d, apertura));
    float Dp = D * -c * (1.0f - coeff_drag_lat.valore * laterale);
    float Lp = L * -c * (1.0f - coeff_lift_lat.valore * laterale);

    for (int k = 0; k < tabella.dimensioni; k++) {
        asse_mappa_dy& a = assi[k];
        float x = coordinate[k];
        int32_t i = 0;
        float alto = 0.0f;
        if (a.numero > 1) {
            // The search starts from the interval of the previous call, since heights usually move
            // little between steps. The clamp leaves room for the upper node i + 1.
            i = a.indice;
            if (i > a.numero - 2)
                i = a.numero - 2;
            while (i > 0 && a.punti[i] > x)
                i--;
            while (i < a.numero - 2 && x >= a.punti[i + 1])
                i++;
            a.indice = i;
            float larghezza = a.punti[i + 1] - a.punti[i];
            // For breakpoints 0.02, 0.05, 0.10 and x = 0.06, the interval is 1 and the upper
            // weight 0.2. Two equal breakpoints give weight 0 instead of a division by zero.
            alto = larghezza == 0.0f ? 0.0f : (x - a.punti[i]) / larghezza;
            // Clamping the weight holds the end value outside the breakpoints, so the map never
            // extrapolates. The negated test also turns NaN into 0.
            if (!(alto > 0.0f))
                alto = 0.0f;
            if (alto > 1.0f)
                alto = 1.0f;
        }
        tabella.base[k] = i * tabella.passo[k];
        tabella.peso_alto[k] = alto;
        tabella.peso_basso[k] = 1.0f - alto;
    }
    float risultati[MAX_VALORI_TABELLA_DY];
    tabella.interpola(0, tabella.dimensioni, risultati, tipo_mappa.valore);
    int inizio = inizio_tabelle();
    // The results stay in vettore after the call, and forza_verticale reads the lift from there.
    for (int t = 0; t < tipo_mappa.valore; t++)
        vettore[inizio + t] = risultati[t];

    float f[3] = {vettore[5] * Dp, vettore[4] * Lp, vettore[3] * Dp};
    float m[3];
    prodotto_vettoriale(vettore, f, m);
    for (int i = 0; i < 3; i++) {
        forza[i] += f[i];
        coppia[i] += m[i];
    }
}

// Uses the lift left by the last calcola_forza, or the constant from the file before the first
// one; nothing is interpolated here. The answer therefore belongs to the latest heights above the
// ground, not to the speed asked about.
float mappa_aero_dy::forza_verticale(float L)
{
    if (normale.valore[2] >= 0.0f)
        return 0.0f;
    return -normale.valore[2] * vettore[4] * L;
}

// ---------------------------------------------------------------------------------------------
// Aerodynamic elements.

elemento_aerodinamico_dy::elemento_aerodinamico_dy(const char* nome, cinematica_dy* genitore, float x, float y,
                                                   float z)
    : elemento_collassabile_dy(nome, genitore, x, y, z), regolazioni(nullptr), num_velocita(0), velocita(nullptr),
      etichetta_velocita("X"), superfici(6)
{
}

elemento_aerodinamico_dy::~elemento_aerodinamico_dy()
{
    delete[] regolazioni;
    delete[] velocita;
}

// Called from the constructors of the derived classes, not from the base constructor, where a
// virtual call would not yet reach the derived carica_coda. azzera comes last because it applies
// the setup to the surfaces and adjustments just read.
void elemento_aerodinamico_dy::leggi_file(const char* tipo, const char* messaggio, int token_ignorati)
{
    file f(percorso_componente(nome), file_lettura_binaria);
    RICHIEDI_INTESTAZIONE_DYX(f, tipo, "4.0", messaggio);
    lettore_dyx l(f);
    for (int i = 0; i < token_ignorati; i++)
        l.token();
    carica(f);
    carica_coda(f);
    azzera();
}

void elemento_aerodinamico_dy::carica_coda(file&) {}

void elemento_aerodinamico_dy::carica(file& f)
{
    elemento_collassabile_dy::carica(f);
    lettore_dyx l(f);

    leggi_parametro_intero(l, num_regolazioni, "REGOLAZIONI", 1);
    // Checked before the allocation; with zero adjustments the array stays null, which the
    // surfaces test for.
    if (num_regolazioni.valore < 0 || num_regolazioni.valore > 1024)
        ERRORE_DY("Numero di regolazioni aerodinamiche non valido");
    if (num_regolazioni.valore > 0) {
        regolazioni = new regolazione_dy[num_regolazioni.valore];
        for (int i = 0; i < num_regolazioni.valore; i++) {
            regolazioni[i].passi = 1;
            leggi_regolazione(l, regolazioni[i], "REGOLAZIONE", 1.0f);
        }
    }

    int32_t num_superfici = leggi_conteggio(l);
    for (int i = 0; i < num_superfici; i++) {
        const char* parola = l.token();
        superficie_aerodinamica_dy* s = crea_superficie_aerodinamica(parola);
        // Until the surface is in the list nothing else holds it, so a failed load must release it
        // here. Once added, the list keeps its own reference and the creator's is given up.
        try {
            s->carica(f);
        } catch (...) {
            rilascia(s);
            throw;
        }
        superfici.aggiungi(s);
        rilascia(s);
    }

    leggi_vettore(l, smorzamento, "M_ANGOLARE_AERO(KGM)", KGF_DY);

    etichetta_velocita = "VELOCITA(KPH)";
    num_velocita = leggi_conteggio(l);
    if (num_velocita <= 1) {
        // The speeds line is still read before the refusal.
        l.token();
        for (int i = 0; i < num_velocita; i++) {
            float x;
            if (!l.numero(x))
                break;
        }
        num_velocita = 0;
        ERRORE_DY("Troppi pochi punti curve di drag/lift!");
    }
    // The fit works in a fixed matrix of MAX_PUNTI_CURVA rows and columns, so more points must be
    // refused before it runs.
    if (num_velocita > MAX_PUNTI_CURVA) {
        num_velocita = 0;
        ERRORE_DY("Troppi punti curve di drag/lift!");
    }
    velocita = new float[num_velocita]();
    leggi_riga_numeri(l, velocita, num_velocita, KMH_AERO_DY);
    // The table serves as plain storage for two curves over the speeds: array 0 is drag, array 1
    // is lift.
    if (!curve.crea(1, &num_velocita, 2))
        ERRORE_DY("Troppi pochi punti curve di drag/lift!");
    leggi_riga_numeri(l, curve.valori[0], num_velocita, 1.0f);
    leggi_riga_numeri(l, curve.valori[1], num_velocita, 1.0f);
    // The first point is forced to the origin whatever the file says, so that drag and lift vanish
    // at zero speed. This must come before the fit, which replaces the samples with polynomial
    // coefficients.
    velocita[0] = 0.0f;
    curve.valori[0][0] = 0.0f;
    curve.valori[1][0] = 0.0f;
    const char* curve_nomi[2] = {"drag", "lift"};
    for (int a = 0; a < 2; a++)
        if (!adatta_curva(curve.valori[a])) {
            char testo[192];
            snprintf(testo, sizeof testo, "Curva di %s interrotta (pivot quasi nullo) in %s", curve_nomi[a], nome);
            LOG_QUV(1, testo, num_velocita);
        }

    leggi_parametro_intero(l, tipo_boost, "TIPOAEROBOOST", 1);
    // The two multiplier lines are in the file only for a positive type, so the test also keeps
    // the following entries aligned.
    if (tipo_boost.valore > 0) {
        leggi_parametro(l, drag_molt_boost, "DRAGMOLTBOOST", 1.0f);
        leggi_parametro(l, lift_molt_boost, "LIFTMOLTBOOST", 1.0f);
    }
    leggi_parametro(l, drag_danno, "DRAGMDANN", 1.0f);
    leggi_parametro(l, lift_danno, "LIFTMDANN", 1.0f);
    leggi_parametro(l, drag_distrutto, "DRAGMDISTR", 1.0f);
    leggi_parametro(l, lift_distrutto, "LIFTMDISTR", 1.0f);
    leggi_parametro(l, drag_scia, "DRAGEFFETTOSCIA", 1.0f);
    leggi_parametro(l, lift_scia, "LIFTEFFETTOSCIA", 1.0f);
}

// Gaussian elimination in single precision over the transposed Vandermonde system of the speeds:
// equation i is column i of A[k][i] = v_i^k. y becomes the coefficients; a pivot below the
// threshold stops the fit and leaves y as far as it got (stored files are tuned to this).
bool elemento_aerodinamico_dy::adatta_curva(float* y)
{
    // Finds the polynomial through all n points. Speeds 0, 10, 20 with values 0, 1, 4 give the
    // coefficients 0, 0, 0.01, that is 0.01 v^2. The arithmetic and its order decide the rounding,
    // and with it where a nearly singular fit stops.
    const int n = num_velocita;
    static float A[MAX_PUNTI_CURVA][MAX_PUNTI_CURVA];  // load time only, main thread
    for (int i = 0; i < n; i++) {
        float p = 1.0f;
        for (int k = 0; k < n; k++) {
            A[k][i] = p;
            p *= velocita[i];
        }
    }
    for (int p = 0; p < n - 1; p++) {
        // Picks the equation with the largest entry in column p as pivot, which limits rounding
        // errors. The right-hand side y must be swapped along with the equation.
        int migliore = p;
        for (int i = p + 1; i < n; i++)
            if (std::fabs(A[p][i]) > std::fabs(A[p][migliore]))
                migliore = i;
        if (migliore != p) {
            for (int k = 0; k < n; k++) {
                float t = A[k][p];
                A[k][p] = A[k][migliore];
                A[k][migliore] = t;
            }
            float t = y[p];
            y[p] = y[migliore];
            y[migliore] = t;
        }
        float pivot = A[p][p];
        if (std::fabs(pivot) < PIVOT_MINIMO)
            return false;
        for (int i = p + 1; i < n; i++) {
            float f = A[p][i] / pivot;
            for (int k = p; k < n; k++)
                A[k][i] -= f * A[k][p];
            y[i] -= f * y[p];
        }
    }
    for (int k = n - 1; k >= 0; k--) {
        // The forward pass does not test the last pivot, so it is tested here. A stop at this
        // point leaves the higher coefficients solved and the lower ones still as right-hand
        // sides.
        if (std::fabs(A[k][k]) < PIVOT_MINIMO)
            return false;
        float s = y[k];
        for (int j = k + 1; j < n; j++)
            s -= A[j][k] * y[j];
        y[k] = s / A[k][k];
    }
    return true;
}

// Coefficients run from the constant term upwards. Nothing limits s to the fitted speeds, so
// beyond the last point the polynomial extrapolates.
float elemento_aerodinamico_dy::polinomio(const float* c, float s) const
{
    float somma = 0.0f, potenza = 1.0f;
    for (int k = 0; k < num_velocita; k++) {
        somma += c[k] * potenza;
        potenza *= s;
    }
    return somma;
}

uint32_t elemento_aerodinamico_dy::calcola_checksum(uint32_t seme)
{
    uint32_t s = elemento_collassabile_dy::calcola_checksum(seme);
    for (int i = 0; i < num_regolazioni.valore; i++)
        s = somma_intervallo(s, regolazioni[i]);
    for (int i = 0; i < superfici.numero; i++)
        s = superfici.voci[i]->calcola_checksum(s);
    s = somma_checksum_vettore(smorzamento.valore, s);
    for (int i = 0; i < num_velocita; i++)
        s = somma_checksum(s, velocita[i]);
    // These are the fitted coefficients, not the samples in the file, so a change in the fit's
    // rounding also changes the checksum.
    for (int a = 0; a < 2; a++)
        for (int i = 0; i < num_velocita; i++)
            s = somma_checksum(s, curve.valori[a][i]);
    s = somma_checksum(s, tipo_boost.valore);
    const parametro_dy* p[8] = {&drag_molt_boost, &lift_molt_boost, &drag_danno, &lift_danno,
                                &drag_distrutto,  &lift_distrutto,  &drag_scia,  &lift_scia};
    for (const parametro_dy* q : p)
        s = somma_checksum(s, q->valore);
    return s;
}

void elemento_aerodinamico_dy::scrivi_setup(file& f)
{
    for (int i = 0; i < num_regolazioni.valore; i++)
        scrivi_regolazione_setup(f, regolazioni[i]);
}

// Must walk the adjustments in the order scrivi_setup wrote them. It changes only the adjustments;
// the surfaces follow at the next applica_setup.
void elemento_aerodinamico_dy::leggi_setup(file& f)
{
    lettore_dyx l(f);
    for (int i = 0; i < num_regolazioni.valore; i++)
        leggi_regolazione_setup(l, regolazioni[i]);
}

void elemento_aerodinamico_dy::applica_setup()
{
    for (int i = 0; i < superfici.numero; i++)
        superfici.voci[i]->applica_regolazione(regolazioni, num_regolazioni.valore);
}

void elemento_aerodinamico_dy::azzera()
{
    elemento_collassabile_dy::azzera();
    canale_comando_dy& boost = comandi->canale[CANALE_SPINTA_AERO];
    // The shared all-zero block of an unlinked element is already clear: never write into it.
    if (boost.intero != 0 || boost.flag != 0) {
        boost.intero = 0;
        boost.flag = 0;
    }
    applica_setup();
}

void elemento_aerodinamico_dy::calcola_forze(terreno_dy* terreno, const ambiente_dy& ambiente, float forza_out[3],
                                             float coppia_out[3])
{
    const cinematica_dy* c = cinematica;
    float a[3];
    // The wind is turned into the element's axes and its own velocity subtracted, giving the air
    // as the element meets it. In still air, moving at 50 along -z gives a = (0, 0, 50) and d =
    // (0, 0, 1).
    ruota_in_proprio(ambiente.vento, c->matrice_mondo, a);
    for (int i = 0; i < 3; i++)
        a[i] -= c->vel_lineare_ass[i];
    float S = lunghezza(a);
    // The floor avoids a division by zero at rest. Below it d is shorter than a unit vector, so
    // the forces fade out instead of jumping in direction.
    if (!(S > KMH_AERO_DY))
        S = KMH_AERO_DY;
    float inv = 1.0f / S;
    float d[3] = {a[0] * inv, a[1] * inv, a[2] * inv};

    float D = drag(S), L = lift(S);
    // A destroyed element takes only the destroyed factors; they are not combined with the damage
    // factors.
    if (distrutto()) {
        D *= drag_distrutto.valore;
        L *= lift_distrutto.valore;
    } else if (flag & COMPONENTE_DANNEGGIATO) {
        D *= drag_danno.valore;
        L *= lift_danno.valore;
    }
    D *= ambiente.densita;
    L *= ambiente.densita;

    canale_comando_dy& canale = comandi->canale[CANALE_SPINTA_AERO];
    float b = canale.valore;
    float bc = b > 1.0f ? 1.0f : (b > 0.0f ? b : 0.0f);
    // Written back only when the clamp changed it. The zero of an unlinked element's shared block
    // passes unchanged, so that block is not written.
    if (bc != b)
        canale.valore = bc;
    // The boost takes away a share of what is left after damage and density: a multiplier of 0.3
    // at half boost leaves 85 percent of the drag.
    D -= drag_molt_boost.valore * D * bc;
    L -= lift_molt_boost.valore * L * bc;

    for (int i = superfici.numero - 1; i >= 0; i--) {
        superficie_aerodinamica_dy* s = superfici.voci[i];
        // The ground update comes first because a map computes its force from the heights it
        // stores.
        s->aggiorna_terreno(terreno, ambiente, c);
        s->calcola_forza(d, forza_out, coppia_out, D, L);
    }

    const float* w = c->vel_angolare_ass;
    float W = lunghezza(w);
    if (!(W > KMH_AERO_DY))
        W = KMH_AERO_DY;
    // Angular damping reuses the drag curve with the rotation rate in place of the air speed.
    // Dividing by W and multiplying by w below gives the torque the direction of the rotation,
    // reversed; with a purely quadratic curve it grows with the square of the rate. Damage and
    // boost do not enter.
    float Q = drag(W) * ambiente.densita / W;
    for (int i = 0; i < 3; i++)
        coppia_out[i] -= w[i] * smorzamento.valore[i] * Q;
}

// An estimate at a given speed: damage, air density and boost are left out, and the sign of v is
// dropped because the curves are fitted to speeds from zero up.
float elemento_aerodinamico_dy::forza_verticale(float v)
{
    float L = lift(std::fabs(v));
    float somma = 0.0f;
    for (int i = superfici.numero - 1; i >= 0; i--)
        somma += superfici.voci[i]->forza_verticale(L);
    return somma;
}

carenatura_dy::carenatura_dy(const char* nome, cinematica_dy* genitore)
    : elemento_aerodinamico_dy(nome, genitore, 0.0f, 0.0f, 0.0f)
{
    leggi_file("CARENATURA", "File carenatura non compatibile DYXM", 0);
}

void carenatura_dy::carica_coda(file& f)
{
    lettore_dyx l(f);
    leggi_parametro(l, fattore_scia, "FATTORESCIA", 1.0f);
    leggi_parametro(l, dispersione_scia, "DISPERSIONESCIA", 1.0f);
}

uint32_t carenatura_dy::calcola_checksum(uint32_t seme)
{
    uint32_t s = elemento_aerodinamico_dy::calcola_checksum(seme);
    s = somma_checksum(s, fattore_scia.valore);
    return somma_checksum(s, dispersione_scia.valore);
}

alettone_dy::alettone_dy(const char* nome, cinematica_dy* genitore, float x, float y, float z)
    : elemento_aerodinamico_dy(nome, genitore, x, y, z)
{
    leggi_file("ALETTONE", "File alettone non compatibile DYXM", 10);
}

// ---------------------------------------------------------------------------------------------
// Slipstream.

namespace {
// Age of a sample that no longer counts.
constexpr int32_t TEMPO_SCIA_VUOTA = -3600000;
// Decay per ms of age: half of the wake is lost in about 301 ms.
constexpr double DECADIMENTO_SCIA = 0.0023;
}  // namespace

// The start time lies far in the past so that the first real sample is accepted, and the empty
// samples hold zero wakes that add nothing to a search.
void scia_dy::inizializza()
{
    tempo_ultimo = TEMPO_SCIA_VUOTA;
    indice = 0;
    for (campione_scia_dy& c : campioni) {
        c.tempo = TEMPO_SCIA_VUOTA;
        c.scia[0] = c.scia[1] = c.scia[2] = 0.0f;
        c.laterale = 0.0f;
        c.dispersione = 0.0f;
    }
}

void scia_dy::aggiungi_campione(int32_t tempo, const float scia[3], float laterale, float dispersione)
{
    // Samples must arrive in time order; an equal time is accepted, an earlier one ignored.
    if (tempo < tempo_ultimo)
        return;
    // A wake too weak to matter is dropped before it takes a place in the ring, where it would
    // push out a stronger one.
    if (std::fabs(scia[0]) + std::fabs(scia[1]) + std::fabs(scia[2]) < KMH_AERO_DY)
        return;
    campione_scia_dy& c = campioni[indice];
    c.tempo = tempo;
    for (int i = 0; i < 3; i++)
        c.scia[i] = scia[i];
    c.laterale = laterale;
    c.dispersione = dispersione;
    tempo_ultimo = tempo;
    // A ring of six: the next write replaces the oldest sample.
    indice = (indice + 1) % 6;
}

void scia_dy::calcola_contributo(int32_t eta, const campione_scia_dy& c, float scarto, float dispersione,
                                 float out[3])
{
    // q fades with age, and its root also narrows the cosine's argument, so an older wake is
    // weaker but wider. With dispersion 0.5 and an offset of 2, a fresh sample gives a factor of
    // 0.54; at 301 ms it is 0.5 times cos(0.707), about 0.38. Negative and tiny factors are cut to
    // 0.
    float q = (float)std::exp(-DECADIMENTO_SCIA * (double)eta);
    float m = q * std::cos(dispersione * std::sqrt(q) * scarto);
    if (!(m >= 1e-4f))
        m = 0.0f;
    for (int i = 0; i < 3; i++)
        out[i] = c.scia[i] * m;
}

void scia_dy::trova_massima(int32_t tempo, float out[3], float laterale) const
{
    out[0] = out[1] = out[2] = 0.0f;
    // A question about a time before the newest sample gets no wake; a negative age would make the
    // exponential grow above 1.
    if (tempo < tempo_ultimo)
        return;
    float migliore = -1.0f;
    // Takes the strongest single sample rather than the sum, so overlapping samples of one wake
    // are not counted repeatedly. Squared lengths are enough for the comparison.
    for (const campione_scia_dy& c : campioni) {
        float v[3];
        calcola_contributo(tempo - c.tempo, c, laterale - c.laterale, c.dispersione, v);
        float q = prodotto_scalare(v, v);
        if (q > migliore) {
            migliore = q;
            out[0] = v[0];
            out[1] = v[1];
            out[2] = v[2];
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Simple aerodynamics.

void aero_semplice_dy::leggi(file& f)
{
    lettore_dyx l(f);
    float righe[3][6] = {};
    char terza[8] = "";
    for (int r = 0; r < 3; r++) {
        const char* t = l.token();
        if (r == 2 && t)
            snprintf(terza, sizeof terza, "%s", t);
        for (int i = 0; i < 6; i++) {
            float x;
            if (!l.numero(x))
                break;
            righe[r][i] = x * KGF_DY;
        }
    }
    // The key of the third line tells the two formats apart. In the three-line one a row holds one
    // force component for the six air directions, so it is transposed into one vector per
    // direction.
    if (strncmp(terza, "AERO", 4) == 0) {
        for (int v = 0; v < 6; v++)
            for (int a = 0; a < 3; a++)
                coefficienti[v][a] = righe[a][v];
    } else {
        // Older single-line files: own-axis coefficients only, in the order +z, -z, +y, -y, +x, -x.
        for (auto& c : coefficienti)
            c[0] = c[1] = c[2] = 0.0f;
        coefficienti[0][2] = righe[0][0];
        coefficienti[1][2] = righe[0][1];
        coefficienti[2][1] = righe[0][2];
        coefficienti[3][1] = righe[0][3];
        coefficienti[4][0] = righe[0][4];
        coefficienti[5][0] = righe[0][5];
    }
    for (auto& p : punti)
        p[0] = p[1] = p[2] = 0.0f;
    // Again one line per coordinate, with the six directions across, giving the point where each
    // direction's force acts.
    for (int a = 0; a < 3; a++) {
        l.token();
        for (int v = 0; v < 6; v++) {
            float x;
            if (!l.numero(x))
                break;
            punti[v][a] = x;
        }
    }
}

uint32_t aero_semplice_dy::calcola_checksum(uint32_t s) const
{
    for (const auto& c : coefficienti)
        s = somma_checksum_vettore(c, s);
    for (const auto& p : punti)
        s = somma_checksum_vettore(p, s);
    return s;
}

// Treats the three components of the air separately, each with the coefficients of its sign: a =
// (-10, 0, 0) uses vector 5 and no other contributes. The force along the same axis takes p and
// the signed component, so it turns with the air; the two cross forces take q and the absolute
// value. The result is linear in a, so a growth with speed squared has to come in through p and q.
void aero_semplice_dy::calcola_forza(const float a[3], float forza[3], float coppia[3], float p, float q) const
{
    // Vector pairs of the x, y and z axes.
    static const int coppie[3] = {4, 2, 0};
    for (int asse = 0; asse < 3; asse++) {
        float c = a[asse];
        int k = coppie[asse] + (c >= 0.0f ? 0 : 1);
        float ac = std::fabs(c);
        float f[3];
        for (int i = 0; i < 3; i++)
            f[i] = coefficienti[k][i] * (i == asse ? p * c : q * ac);
        float m[3];
        prodotto_vettoriale(punti[k], f, m);
        for (int i = 0; i < 3; i++) {
            forza[i] += f[i];
            coppia[i] += m[i];
        }
    }
}

// Reads one line of three kgf numbers behind a key word. Entries the line does not supply keep
// what the caller put in v.
void leggi_vettore_forza(float v[3], file& f)
{
    lettore_dyx l(f);
    leggi_riga_numeri(l, v, 3, KGF_DY);
}

// Adds a pure torque; the force argument is not touched. The product is added with the sign it
// has, so it opposes the rotation only where c times s is negative.
void calcola_smorzamento_angolare(const float c[3], const float w[3], float*, float coppia[3], float s)
{
    for (int i = 0; i < 3; i++)
        coppia[i] += c[i] * w[i] * s;
}

uint32_t somma_checksum_vettore(const float v[3], uint32_t somma)
{
    for (int i = 0; i < 3; i++)
        somma = somma_checksum(somma, v[i]);
    return somma;
}
