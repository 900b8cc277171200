/*
 * Answers height, normal, surface and label queries for points on the terrain. A point is looked
 * up first among the triangles, each carrying a cubic patch fitted by calcola_superficie; failing
 * that the periodic height grid is read, and failing that the ground is flat at altezza_minima. To
 * keep lookups short, costruisci_regioni sorts triangles and walls into square regions that hold
 * pointers into the terrain's arrays, so it has to run again when those arrays change. Callers can
 * also keep a hint, the last triangle found, which trova_triangolo tries before searching a
 * region.
 */
#include "TerrenoDYX.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ComponenteDYX.h"
#include "QUV3base.h"

namespace {

// A power of two, because indices are wrapped with a mask of this size minus one.
constexpr int DIM_TABELLA_RILIEVO = 1024;

// Two rows of smooth values in [0.12, 1]. The first entries are fixed; the rest is a smoothstep
// between deterministic knots every 16 entries, the last knot wrapping to entry 0.
struct tabelle_rilievo {
    float riga[2][DIM_TABELLA_RILIEVO];

    tabelle_rilievo()
    {
        static const float inizio[2][5] = {{0.643873f, 0.679814f, 0.717358f, 0.651965f, 0.556973f},
                                           {0.856566f, 0.789368f, 0.678715f, 0.656988f, 0.605415f}};
        // A fixed seed gives the same relief in each run.
        uint32_t seme = 0x2545F491u;
        for (int r = 0; r < 2; r++) {
            float* t = riga[r];
            for (int i = 0; i < 5; i++)
                t[i] = inizio[r][i];
            constexpr int passo = 16;
            // The last fixed entry is also the first knot. Later knots fall at 20, 36 and so on up
            // to 1012, so the final stretch, which wraps, is 12 entries long instead of 16.
            int da = 4;
            float valore_da = t[4];
            while (da < DIM_TABELLA_RILIEVO) {
                int a = da + passo;
                float valore_a;
                if (a >= DIM_TABELLA_RILIEVO) {
                    a = DIM_TABELLA_RILIEVO;
                    valore_a = t[0];
                } else {
                    seme = seme * 1664525u + 1013904223u;
                    // The upper 24 bits, which a float holds exactly, are scaled to [0.15, 0.95).
                    valore_a = 0.15f + 0.8f * (float)(seme >> 8) / 16777216.0f;
                }
                for (int i = da + 1; i < a; i++) {
                    float s = (float)(i - da) / (float)(a - da);
                    // The smoothstep has zero slope at both ends, so the curve has no kink at the
                    // knots. A quarter of the way along, 0.25 becomes 0.0625 * 2.5 = 0.15625.
                    s = s * s * (3.0f - 2.0f * s);
                    t[i] = valore_da + (valore_a - valore_da) * s;
                }
                // The closing knot at 1024 is entry 0 itself and has no slot of its own to write.
                if (a < DIM_TABELLA_RILIEVO)
                    t[a] = valore_a;
                da = a;
                valore_da = valore_a;
            }
        }
    }
};

const tabelle_rilievo& rilievo()
{
    // Built on the first call and shared from then on.
    static const tabelle_rilievo tabelle;
    return tabelle;
}

// floor(v) as an int limited to +-2^30, 0 for NaN: far or broken query points (a body flung away, an
// absurd bump frequency) land on the edge regions and table entries instead of overflowing the conversion.
int intero_limitato(float v)
{
    const float f = std::floor(v);
    if (f != f)
        return 0;
    // The limit of 2^30 leaves room for callers to add a region offset or 1 without overflowing.
    if (f < -1073741824.0f)
        return -1073741824;
    if (f > 1073741824.0f)
        return 1073741824;
    return (int)f;
}

// floor(v) modulo a power of two, exact over the whole int64 range; 0 beyond it and for NaN.
int indice_periodico(float v, int maschera)
{
    const float f = std::floor(v);
    if (!(std::fabs(f) < 9.0e18f))
        return 0;
    // The mask must be a power of two minus one; negative cells then wrap as well, so that -1 with
    // mask 7 becomes 7.
    return (int)((int64_t)f & maschera);
}

int indice_tabella(float p)
{
    return intero_limitato(p) & (DIM_TABELLA_RILIEVO - 1);
}

// Gaussian elimination with partial pivoting on an n x (n + 1) augmented matrix; false when a
// pivot falls below 1e-6.
bool risolvi_sistema(double* m, int n, double* x)
{
    // The matrix is stored row by row, with the right-hand side in column n, and is destroyed in
    // the process. A caller that needs it again after a failure has to build a new one.
    const int w = n + 1;
    for (int c = 0; c < n; c++) {
        int migliore = c;
        for (int r = c + 1; r < n; r++)
            if (std::fabs(m[r * w + c]) > std::fabs(m[migliore * w + c]))
                migliore = r;
        if (std::fabs(m[migliore * w + c]) < 1e-6)
            return false;
        if (migliore != c)
            for (int k = 0; k < w; k++) {
                double t = m[c * w + k];
                m[c * w + k] = m[migliore * w + k];
                m[migliore * w + k] = t;
            }
        for (int r = c + 1; r < n; r++) {
            double f = m[r * w + c] / m[c * w + c];
            for (int k = c; k < w; k++)
                m[r * w + k] -= f * m[c * w + k];
        }
    }
    // Back substitution from the last row upwards, since each row needs the unknowns to its right.
    for (int r = n - 1; r >= 0; r--) {
        double s = m[r * w + n];
        for (int k = r + 1; k < n; k++)
            s -= m[r * w + k] * x[k];
        x[r] = s / m[r * w + r];
    }
    return true;
}

// Rows of the cubic's terms, its u-derivative and v-derivative at (u, v).
void termini(double u, double v, double t[10])
{
    // This order of terms is also the meaning of patch[0] to patch[9]. The two derivative rows,
    // altezza_patch and pendenza_patch follow it and must change together with it.
    const double r[10] = {u * u * u, v * v * v, u * u * v, u * v * v, u * u, v * v, u * v, u, v, 1.0};
    memcpy(t, r, sizeof r);
}
void termini_du(double u, double v, double t[10])
{
    const double r[10] = {3 * u * u, 0, 2 * u * v, v * v, 2 * u, 0, v, 1, 0, 0};
    memcpy(t, r, sizeof r);
}
void termini_dv(double u, double v, double t[10])
{
    const double r[10] = {0, 3 * v * v, u * u, 2 * u * v, 0, 2 * v, u, 0, 1, 0};
    memcpy(t, r, sizeof r);
}

}  // namespace

float rumore_rilievo(int riga, float posizione)
{
    const float* t = rilievo().riga[riga & 1];
    float i = std::floor(posizione);
    float a = posizione - i;
    // The index wraps, so entry 1023 blends into entry 0. In row 0, position 3.25 gives 0.75 *
    // 0.651965 + 0.25 * 0.556973 = 0.628217.
    int k = intero_limitato(i) & (DIM_TABELLA_RILIEVO - 1);
    return (1.0f - a) * t[k] + a * t[(k + 1) & (DIM_TABELLA_RILIEVO - 1)];
}

// ---------------------------------------------------------------------------------------------
// Triangles and walls.

void triangolo_terreno_dy::calcola_superficie()
{
    // Coordinates are taken relative to the first vertex, which keeps the cubed terms small. The
    // evaluation methods subtract the same vertex, so moving it calls for a new fit.
    const float* p0 = vertice[0];
    double u[3], v[3], y[3], nx[3], nz[3];
    for (int k = 0; k < 3; k++) {
        u[k] = (double)vertice[k][0] - p0[0];
        v[k] = (double)vertice[k][2] - p0[2];
        y[k] = vertice[k][1];
        nx[k] = normale[k][0];
        nz[k] = normale[k][2];
    }
    double m[10 * 11];
    double x[10];
    int riga = 0;
    auto equazione = [&](const double t[10], double valore) {
        for (int k = 0; k < 10; k++)
            m[riga * 11 + k] = t[k];
        m[riga * 11 + 10] = valore;
        riga++;
    };
    double t[10];
    // Each vertex gives three equations: its height and its two slopes. A normal leans downhill,
    // hence the minus signs. That makes nine equations for ten unknowns.
    for (int k = 0; k < 3; k++) {
        termini(u[k], v[k], t);
        equazione(t, y[k]);
        termini_du(u[k], v[k], t);
        equazione(t, -nx[k]);
        termini_dv(u[k], v[k], t);
        equazione(t, -nz[k]);
    }
    // The tenth equation fixes the height at the centroid, halfway between the mean of the vertex
    // heights and the mean of the three tangent planes extended to it. With means of 1.0 and 1.4
    // the centre is set at 1.2.
    double uc = (u[0] + u[1] + u[2]) / 3.0, vc = (v[0] + v[1] + v[2]) / 3.0;
    double media_y = (y[0] + y[1] + y[2]) / 3.0;
    double media_estrapolata = 0.0;
    for (int k = 0; k < 3; k++)
        media_estrapolata += y[k] - (uc - u[k]) * nx[k] - (vc - v[k]) * nz[k];
    media_estrapolata /= 3.0;
    termini(uc, vc, t);
    equazione(t, 0.5 * media_y + 0.5 * media_estrapolata);

    // If the cubic system is singular, the patch falls back to the plane through the three
    // vertices, and if that fails too, as for a triangle seen edge-on from above, to their mean
    // height.
    if (risolvi_sistema(m, 10, x)) {
        for (int k = 0; k < 10; k++)
            patch[k] = (float)x[k];
        return;
    }
    for (int k = 0; k < 10; k++)
        patch[k] = 0.0f;
    double piano[3 * 4];
    for (int k = 0; k < 3; k++) {
        piano[k * 4 + 0] = u[k];
        piano[k * 4 + 1] = v[k];
        piano[k * 4 + 2] = 1.0;
        piano[k * 4 + 3] = y[k];
    }
    double abc[3];
    if (risolvi_sistema(piano, 3, abc)) {
        // Places 7, 8 and 9 hold the u, v and constant terms; the higher ones were zeroed above.
        patch[7] = (float)abc[0];
        patch[8] = (float)abc[1];
        patch[9] = (float)abc[2];
        return;
    }
    patch[9] = (float)media_y;
}

float triangolo_terreno_dy::contiene_punto(float x, float z) const
{
    // Takes the largest of three edge functions: zero or less means inside or on the border, seen
    // from above. For (x, z) vertices (0,0), (1,0), (0,1), the point (0.25, 0.25) gives -0.25,
    // -0.5 and -0.25, so -0.25. The opposite winding reverses the signs. The values grow with edge
    // length and are not distances.
    float e = -1e30f;
    for (int k = 0; k < 3; k++) {
        const float* a = vertice[k];
        const float* b = vertice[(k + 1) % 3];
        float f = (x - a[0]) * (b[2] - a[2]) - (z - a[2]) * (b[0] - a[0]);
        if (f > e)
            e = f;
    }
    return e;
}

float triangolo_terreno_dy::altezza_patch(float x, float z) const
{
    const float u = x - vertice[0][0], v = z - vertice[0][2];
    const float* c = patch;
    return c[0] * u * u * u + c[1] * v * v * v + c[2] * u * u * v + c[3] * u * v * v + c[4] * u * u + c[5] * v * v +
           c[6] * u * v + c[7] * u + c[8] * v + c[9];
}

void triangolo_terreno_dy::pendenza_patch(float x, float z, float& du, float& dv) const
{
    // These are the derivatives of altezza_patch, positive uphill, so a caller that wants a normal
    // has to negate them.
    const float u = x - vertice[0][0], v = z - vertice[0][2];
    const float* c = patch;
    du = 3.0f * c[0] * u * u + 2.0f * c[2] * u * v + c[3] * v * v + 2.0f * c[4] * u + c[6] * v + c[7];
    dv = 3.0f * c[1] * v * v + c[2] * u * u + 2.0f * c[3] * u * v + 2.0f * c[5] * v + c[6] * u + c[8];
}

float muro_terreno_dy::calcola_normale()
{
    float dx = estremo[1][0] - estremo[0][0];
    float dz = estremo[1][2] - estremo[0][2];
    float l = std::sqrt(dx * dx + dz * dz);
    // A wall without length gets a vertical normal. distanza and oltre_estremo then give 0
    // everywhere, and the shapes' wall tests pass over it.
    if (l < 1e-36f) {
        normale[0] = 0.0f;
        normale[1] = 1.0f;
        normale[2] = 0.0f;
    } else {
        // The normal is horizontal and square to the line from end 0 to end 1, so swapping the
        // ends turns the wall round. From (0, 0) to (10, 0) in x and z it is (0, 0, -1).
        normale[0] = dz / l;
        normale[1] = 0.0f;
        normale[2] = -dx / l;
    }
    return normale[2];
}

float muro_terreno_dy::distanza(float x, float z) const
{
    // Signed distance from the endless line through the wall, positive on the normal's side: for a
    // wall from (0, 0) to (10, 0), the point (3, -2) gives 2.
    return (x - estremo[0][0]) * normale[0] + (z - estremo[0][2]) * normale[2];
}

float muro_terreno_dy::oltre_estremo(int lato, float x, float z) const
{
    // Positive when the point is past the chosen end, measured along the wall, and negative on the
    // wall's side of it. For ends at x 0 and 10, x = -2 gives 2 at end 0 and x = 12 gives 2 at end
    // 1.
    if (lato == 0)
        return (x - estremo[0][0]) * normale[2] - (z - estremo[0][2]) * normale[0];
    return (z - estremo[1][2]) * normale[0] - (x - estremo[1][0]) * normale[2];
}

triangolo_terreno_dy* regione_terreno_dy::scegli_triangolo(float x, float y, float z) const
{
    triangolo_terreno_dy* scelto = nullptr;
    float migliore = 1000000.0f;
    for (int i = 0; i < num_triangoli; i++) {
        triangolo_terreno_dy* t = triangoli[i];
        if (t->contiene_punto(x, z) > 0.0f)
            continue;
        float scarto = y - t->altezza_patch(x, z);
        // Once a triangle is held, a higher one replaces it only if it is less than 0.5 above y.
        // With ground at 0 held and y = 1, a layer at 1.3 (gap -0.3) takes over, while one at 5
        // (gap -4) does not.
        if (scarto < migliore && (!scelto || scarto > -0.5f)) {
            scelto = t;
            migliore = scarto;
        }
    }
    return scelto;
}

// ---------------------------------------------------------------------------------------------
// Integer list.

void lista_interi_dy::rimuovi(int32_t v)
{
    // Removes the first match only; a value that is absent changes nothing.
    int i = trova(v);
    if (i >= 0)
        voci_.rimuovi(i);
}

int lista_interi_dy::trova(int32_t v) const
{
    for (int i = 0; i < voci_.numero; i++)
        if (voci_.voci[i] == v)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Terrain.

terreno_dy::terreno_dy(const char* nome)
    : nodo(nome), griglia(nullptr), superficie_default(nullptr), triangoli(nullptr), num_triangoli(0),
      muri(nullptr), num_muri(0), dim_cella(1.0f), dim_griglia(0), regioni(nullptr), dim_regione(8.0f),
      regioni_x(0), regioni_z(0), offset_x(0), offset_z(0), altezza_minima(0.0f)
{
}

terreno_dy::~terreno_dy()
{
    // Frees the grid and the regions, which this class allocates itself; triangoli and muri are
    // left alone.
    distruggi_griglia();
    if (regioni)
        distruggi_regioni();
}

void terreno_dy::crea_griglia(int n, float cella)
{
    // The size must be a power of two because leggi_cella wraps cell indices with a mask of n - 1.
    // Writing the cell test as a negation also rejects NaN.
    if (n <= 0 || (n & (n - 1)) != 0 || n > 65536 || !(cella > 0.0f))
        ERRORE_DY("griglia terreno non valida");
    distruggi_griglia();
    // The new grid starts flat at height 0, and the heights of an earlier one are lost.
    griglia = (float*)calloc((size_t)n * (size_t)n, sizeof(float));
    if (!griglia)
        ERRORE_DY("griglia terreno non valida");
    dim_griglia = n;
    dim_cella = cella;
}

void terreno_dy::distruggi_griglia()
{
    free(griglia);
    griglia = nullptr;
    dim_griglia = 0;
}

namespace {
int indice_griglia(int i, int j, int n)
{
    // Clearing the sign bit makes negative indices wrap as the mask in leggi_cella does: for n =
    // 8, -1 becomes 0x7FFFFFFF, and modulo 8 that is 7.
    const int a = (int)((uint32_t)i & 0x7FFFFFFFu) % n;
    const int b = (int)((uint32_t)j & 0x7FFFFFFFu) % n;
    return a + n * b;
}
}  // namespace

void terreno_dy::imposta_altezza_griglia(int i, int j, float altezza)
{
    // Without a grid the call does nothing, just as altezza_griglia then returns 0.
    if (griglia && dim_griglia > 0)
        griglia[indice_griglia(i, j, dim_griglia)] = altezza;
}

float terreno_dy::altezza_griglia(int i, int j) const
{
    if (!griglia || dim_griglia <= 0)
        return 0.0f;
    return griglia[indice_griglia(i, j, dim_griglia)];
}

void terreno_dy::distruggi_regioni()
{
    if (regioni) {
        // Only the pointer arrays go, not the triangles and walls they point to. The regions come
        // zeroed from calloc, so a half-built table can be freed here too.
        for (int i = 0; i < regioni_x * regioni_z; i++) {
            free(regioni[i].triangoli);
            free(regioni[i].muri);
        }
        free(regioni);
    }
    regioni = nullptr;
    regioni_x = regioni_z = 0;
}

void terreno_dy::intervallo_regioni(float minimo, float massimo, int offset, int conteggio, int& da, int& a) const
{
    // The range is widened by 0.001 on both sides, so an item on a border is found from either
    // region. With dim_regione 8 and offset 0, the range 7.9995 to 8.5 covers regions 0 and 1.
    da = intero_limitato((minimo - 0.001f) / dim_regione) + offset;
    a = intero_limitato((massimo + 0.001f) / dim_regione) + offset;
    // Clamping works on one side of each bound, so a range wholly outside the table ends with da
    // above a and the callers' loops do nothing.
    if (da < 0)
        da = 0;
    if (a > conteggio - 1)
        a = conteggio - 1;
}

void terreno_dy::costruisci_regioni()
{
    if (regioni)
        distruggi_regioni();
    dim_regione = 8.0f;
    float min_x = 1e30f, max_x = -1e30f, min_z = 1e30f, max_z = -1e30f;
    altezza_minima = 1e30f;
    auto includi = [&](const float* p) {
        if (p[0] < min_x) min_x = p[0];
        if (p[0] > max_x) max_x = p[0];
        if (p[2] < min_z) min_z = p[2];
        if (p[2] > max_z) max_z = p[2];
    };
    for (int i = 0; i < num_triangoli; i++)
        for (int k = 0; k < 3; k++) {
            includi(triangoli[i].vertice[k]);
            if (triangoli[i].vertice[k][1] < altezza_minima)
                altezza_minima = triangoli[i].vertice[k][1];
        }
    for (int i = 0; i < num_muri; i++)
        for (int k = 0; k < 2; k++)
            includi(muri[i].estremo[k]);
    // Without triangles the search value of 1e30 would remain as the flat ground height.
    if (num_triangoli == 0)
        altezza_minima = 0.0f;
    if (min_x > max_x) {
        // Nothing to bin: one empty region around the origin.
        min_x = max_x = min_z = max_z = 0.0f;
    }
    // Bounded coordinates keep the indices in an int; the region cap bounds the count and its memory.
    if (!(std::fabs(min_x) < 1.0e6f) || !(std::fabs(max_x) < 1.0e6f) || !(std::fabs(min_z) < 1.0e6f) ||
        !(std::fabs(max_z) < 1.0e6f))
        ERRORE_DY("terreno troppo esteso");
    // The offset moves the lowest region to index 0. For x from -20 to 17 the lowest is
    // floor(-2.5) = -3, so ox = 3, and nx = 3 + 2 + 1 = 6.
    const int ox = -(int)std::floor(min_x / dim_regione);
    const int oz = -(int)std::floor(min_z / dim_regione);
    const int nx = ox + (int)(std::floor(max_x / dim_regione) + 1);
    const int nz = oz + (int)(std::floor(max_z / dim_regione) + 1);
    // Multiplied in 64 bits, so the product cannot overflow before it is compared with the cap.
    if ((int64_t)nx * nz > MAX_REGIONI_TERRENO)
        ERRORE_DY("terreno troppo esteso");
    regioni = (regione_terreno_dy*)calloc((size_t)nx * (size_t)nz, sizeof(regione_terreno_dy));
    if (!regioni)
        ERRORE_DY("memoria insufficiente per le regioni del terreno!");
    offset_x = ox;
    offset_z = oz;
    regioni_x = nx;
    regioni_z = nz;

    auto copertura = [&](const float* const* punti, int n, int& x0, int& x1, int& z0, int& z1) {
        // Coverage goes by bounding box, so a region may list a triangle that only passes near it;
        // contiene_punto sorts that out at lookup.
        float ax = 1e30f, bx = -1e30f, az = 1e30f, bz = -1e30f;
        for (int k = 0; k < n; k++) {
            ax = std::fmin(ax, punti[k][0]);
            bx = std::fmax(bx, punti[k][0]);
            az = std::fmin(az, punti[k][2]);
            bz = std::fmax(bz, punti[k][2]);
        }
        intervallo_regioni(ax, bx, offset_x, regioni_x, x0, x1);
        intervallo_regioni(az, bz, offset_z, regioni_z, z0, z1);
    };

    // Count pass, then allocation, then fill pass.
    int x0, x1, z0, z1;
    // Both passes use copertura with the same vertices, so the counts taken here are the exact
    // sizes the fill needs.
    for (int i = 0; i < num_triangoli; i++) {
        copertura(triangoli[i].vertice, 3, x0, x1, z0, z1);
        for (int z = z0; z <= z1; z++)
            for (int x = x0; x <= x1; x++)
                regioni[x + regioni_x * z].num_triangoli++;
    }
    for (int i = 0; i < num_muri; i++) {
        copertura(muri[i].estremo, 2, x0, x1, z0, z1);
        for (int z = z0; z <= z1; z++)
            for (int x = x0; x <= x1; x++)
                regioni[x + regioni_x * z].num_muri++;
    }
    const int totale = regioni_x * regioni_z;
    int* capienza_t = (int*)calloc((size_t)totale, sizeof(int));
    int* capienza_m = (int*)calloc((size_t)totale, sizeof(int));
    // Failures are noted here, not raised at once, so that the two temporary arrays and the
    // regions are freed before ERRORE_DY.
    const char* errore = nullptr;
    if (!capienza_t || !capienza_m)
        errore = "memoria insufficiente per le regioni del terreno!";
    for (int r = 0; r < totale && !errore; r++) {
        regione_terreno_dy& g = regioni[r];
        capienza_t[r] = g.num_triangoli;
        capienza_m[r] = g.num_muri;
        if (g.num_triangoli > 0)
            g.triangoli = (triangolo_terreno_dy**)malloc(sizeof(triangolo_terreno_dy*) * g.num_triangoli);
        if (g.num_muri > 0)
            g.muri = (muro_terreno_dy**)malloc(sizeof(muro_terreno_dy*) * g.num_muri);
        if ((g.num_triangoli > 0 && !g.triangoli) || (g.num_muri > 0 && !g.muri))
            errore = "memoria insufficiente per le regioni del terreno!";
        // The counts move to the capacity arrays and restart at zero, to serve as write positions
        // in the fill.
        g.num_triangoli = g.num_muri = 0;
    }
    for (int i = 0; i < num_triangoli && !errore; i++) {
        copertura(triangoli[i].vertice, 3, x0, x1, z0, z1);
        for (int z = z0; z <= z1 && !errore; z++)
            for (int x = x0; x <= x1; x++) {
                int r = x + regioni_x * z;
                if (regioni[r].num_triangoli >= capienza_t[r]) {
                    errore = "troppi triangoli in regione!";
                    break;
                }
                // The stored address points into the terrain's own array, which must therefore
                // stay where it is while the regions exist.
                regioni[r].triangoli[regioni[r].num_triangoli++] = &triangoli[i];
            }
    }
    for (int i = 0; i < num_muri && !errore; i++) {
        copertura(muri[i].estremo, 2, x0, x1, z0, z1);
        for (int z = z0; z <= z1 && !errore; z++)
            for (int x = x0; x <= x1; x++) {
                int r = x + regioni_x * z;
                if (regioni[r].num_muri >= capienza_m[r]) {
                    errore = "troppi muri in regione!";
                    break;
                }
                regioni[r].muri[regioni[r].num_muri++] = &muri[i];
            }
    }
    free(capienza_t);
    free(capienza_m);
    if (errore) {
        distruggi_regioni();
        ERRORE_DY(errore);
    }
}

regione_terreno_dy* terreno_dy::regione_in_punto(float x, float z)
{
    if (!regioni)
        return nullptr;
    int ix = intero_limitato(x / dim_regione) + offset_x;
    int iz = intero_limitato(z / dim_regione) + offset_z;
    // A point outside the table takes the nearest edge region. With offset 3 and six columns of
    // size 8, x = 100 gives 12 + 3 = 15, limited to 5.
    ix = ix < 0 ? 0 : (ix >= regioni_x ? regioni_x - 1 : ix);
    iz = iz < 0 ? 0 : (iz >= regioni_z ? regioni_z - 1 : iz);
    return &regioni[ix + regioni_x * iz];
}

int terreno_dy::regioni_in_rettangolo(regione_terreno_dy** out, int capacita, float x0, float z0, float x1, float z1)
{
    if (!regioni)
        return 0;
    int a, b, c, d;
    // The corners may be given in either order. Regions are returned row by row along z, and the
    // search ends when the output is full.
    intervallo_regioni(std::fmin(x0, x1), std::fmax(x0, x1), offset_x, regioni_x, a, b);
    intervallo_regioni(std::fmin(z0, z1), std::fmax(z0, z1), offset_z, regioni_z, c, d);
    int n = 0;
    for (int z = c; z <= d; z++)
        for (int x = a; x <= b; x++) {
            if (n >= capacita)
                return n;
            out[n++] = &regioni[x + regioni_x * z];
        }
    return n;
}

int terreno_dy::regioni_di_punti(const float* punti, int numero, regione_terreno_dy** out, int capacita)
{
    if (numero <= 0 || !regioni)
        return 0;
    // Points are packed as x, y, z triples. Their bounding rectangle in x and z is what gets
    // searched, so y does not matter.
    float ax = punti[0], bx = punti[0], az = punti[2], bz = punti[2];
    for (int k = 1; k < numero; k++) {
        ax = std::fmin(ax, punti[3 * k]);
        bx = std::fmax(bx, punti[3 * k]);
        az = std::fmin(az, punti[3 * k + 2]);
        bz = std::fmax(bz, punti[3 * k + 2]);
    }
    return regioni_in_rettangolo(out, capacita, ax, az, bx, bz);
}

bool terreno_dy::triangolo_valido(const triangolo_terreno_dy* t) const
{
    // A range check that trova_triangolo makes before it dereferences a hint, since a caller may
    // have kept one from another triangle array.
    return t && triangoli && t >= triangoli && t < triangoli + num_triangoli;
}

triangolo_terreno_dy* terreno_dy::trova_triangolo(float x, float y, float z, triangolo_terreno_dy** suggerimento)
{
    // A hint is accepted on x and z alone, without looking at y, so where layers overlap a caller
    // stays on the layer it was on. SIMULAZIONE_SENZA_SUGGERIMENTI forces the full search each
    // time.
    if (suggerimento && triangolo_valido(*suggerimento) && !(flag_simulazione & SIMULAZIONE_SENZA_SUGGERIMENTI) &&
        (*suggerimento)->contiene_punto(x, z) <= 0.0f)
        return *suggerimento;
    regione_terreno_dy* r = regione_in_punto(x, z);
    triangolo_terreno_dy* t = r ? r->scegli_triangolo(x, y, z) : nullptr;
    // A failed search stores null, so the next call goes straight to the region.
    if (suggerimento)
        *suggerimento = t;
    return t;
}

namespace {

// Bilinear cell of the height grid at (x, z): heights, fractions, slopes.
struct cella_griglia {
    float h00, h10, h01, h11, a, b;
};

cella_griglia leggi_cella(const float* g, int n, float cella, float x, float z)
{
    float fx = x / cella, fz = z / cella;
    float flx = std::floor(fx), flz = std::floor(fz);
    // The grid repeats without end in both directions. With cells of 2 and n = 8, x = -1 gives fx
    // = -0.5, so the cell runs from column 7 to column 0 with a = 0.5.
    int m = n - 1;
    int i = indice_periodico(flx, m), j = indice_periodico(flz, m);
    int i1 = (i + 1) & m, j1 = (j + 1) & m;
    return {g[i + n * j], g[i1 + n * j], g[i + n * j1], g[i1 + n * j1], fx - flx, fz - flz};
}

float altezza_cella(const cella_griglia& c)
{
    return c.h00 * (1 - c.a) * (1 - c.b) + c.h10 * c.a * (1 - c.b) + c.h01 * (1 - c.a) * c.b + c.h11 * c.a * c.b;
}

// Downhill slopes of the cell along x and z.
void pendenza_cella(const cella_griglia& c, float dim_cella, float& sx, float& sz)
{
    // Each slope blends the drops along the cell's two opposite sides. A fall from 1 to 0.5 on
    // both sides of a cell of 2 gives 0.25.
    sx = ((c.h00 - c.h10) * (1 - c.b) + (c.h01 - c.h11) * c.b) / dim_cella;
    sz = ((c.h00 - c.h01) * (1 - c.a) + (c.h10 - c.h11) * c.a) / dim_cella;
}

}  // namespace

float terreno_dy::altezza_su(const triangolo_terreno_dy* t, const float p[3]) const
{
    if (t) {
        const float A = t->ampiezza_rilievo, f = t->frequenza_rilievo;
        float h = t->altezza_patch(p[0], p[2]);
        // The relief is read at world positions, so it runs on unbroken between triangles with
        // equal amplitude and frequency. Subtracting 1 brings the sum of the two rows nearer to
        // zero: at the origin, amplitude 0.02 adds 0.02 * (0.643873 + 0.856566 - 1), about 0.01.
        if (A != 0.0f)
            h += A * (rumore_rilievo(0, p[0] * f) + rumore_rilievo(1, p[2] * f) - 1.0f);
        return h;
    }
    if (griglia)
        return altezza_cella(leggi_cella(griglia, dim_griglia, dim_cella, p[0], p[2]));
    return altezza_minima;
}

void terreno_dy::normale_su(const triangolo_terreno_dy* t, const float p[3], float normale[3]) const
{
    if (t) {
        const float A = t->ampiezza_rilievo, f = t->frequenza_rilievo;
        float sx, sz;
        t->pendenza_patch(p[0], p[2], sx, sz);
        if (A != 0.0f) {
            const float* t0 = rilievo().riga[0];
            const float* t1 = rilievo().riga[1];
            // The indices match those of rumore_rilievo. Between two entries its value is a
            // straight line, so the slope is the difference of the entries times amplitude and
            // frequency.
            int i = indice_tabella(p[0] * f), j = indice_tabella(p[2] * f);
            sx += A * f * (t0[(i + 1) & (DIM_TABELLA_RILIEVO - 1)] - t0[i]);
            sz += A * f * (t1[(j + 1) & (DIM_TABELLA_RILIEVO - 1)] - t1[j]);
        }
        float l = std::sqrt(sx * sx + 1.0f + sz * sz);
        // The triangle slopes are uphill and are negated here; the grid slopes further down are
        // already downhill and go in as they are.
        normale[0] = -sx / l;
        normale[1] = 1.0f / l;
        normale[2] = -sz / l;
        return;
    }
    if (griglia) {
        float tt, w;
        pendenza_cella(leggi_cella(griglia, dim_griglia, dim_cella, p[0], p[2]), dim_cella, tt, w);
        float l = std::sqrt(tt * tt + 1.0f + w * w);
        normale[0] = tt / l;
        normale[1] = 1.0f / l;
        normale[2] = w / l;
        return;
    }
    normale[0] = 0.0f;
    normale[1] = 1.0f;
    normale[2] = 0.0f;
}

float terreno_dy::calcola_altezza(const float p[3], float* normale, triangolo_terreno_dy** suggerimento)
{
    // One lookup serves both results, so the normal and the height come from the same triangle.
    triangolo_terreno_dy* t = trova_triangolo(p[0], p[1], p[2], suggerimento);
    if (normale)
        normale_su(t, p, normale);
    return altezza_su(t, p);
}

float terreno_dy::calcola_piano_contatto(const float p[3], float piano[4], triangolo_terreno_dy** suggerimento)
{
    triangolo_terreno_dy* t = trova_triangolo(p[0], p[1], p[2], suggerimento);
    float a, c, h;
    if (t) {
        float du, dv;
        t->pendenza_patch(p[0], p[2], du, dv);
        // The plane is raised by 0.05 and follows the patch without its relief.
        a = -du;
        c = -dv;
        h = t->altezza_patch(p[0], p[2]) + 0.05f;
    } else if (griglia) {
        cella_griglia g = leggi_cella(griglia, dim_griglia, dim_cella, p[0], p[2]);
        pendenza_cella(g, dim_cella, a, c);
        h = altezza_cella(g) + 0.05f;
    } else {
        piano[0] = 0.0f;
        piano[1] = 1.0f;
        piano[2] = 0.0f;
        piano[3] = -altezza_minima;
        return piano[3];
    }
    // The first terms of the series for 1 / sqrt(1 + a*a + c*c), close for gentle slopes and
    // without a root: a = 0.2, c = 0 gives 0.98 against 0.9806.
    float b = 1.0f - 0.5f * a * a - 0.5f * c * c;
    float altezza = h * b;
    piano[0] = a;
    piano[1] = b;
    piano[2] = c;
    // Chosen so that a*x + b*y + c*z + piano[3] is zero at height h above or below p. The same
    // value is returned.
    piano[3] = -(a * p[0]) - altezza - c * p[2];
    return piano[3];
}

superficie_dy* terreno_dy::superficie_in_punto(const float p[3], triangolo_terreno_dy** suggerimento)
{
    triangolo_terreno_dy* t = trova_triangolo(p[0], p[1], p[2], suggerimento);
    // A triangle's own surface is returned even when it is null; superficie_default is used only
    // where no triangle is found.
    return t ? t->superficie : superficie_default;
}

int32_t terreno_dy::etichetta_in_punto(const float p[3], triangolo_terreno_dy** suggerimento)
{
    triangolo_terreno_dy* t = trova_triangolo(p[0], p[1], p[2], suggerimento);
    // 0 means that no triangle was found, unless a triangle carries that label itself.
    return t ? t->etichetta : 0;
}
