// Suspensions: spring-damper unit, suspension, anti-roll bar, central suspension and hinge.
#include "MeccanicaDYX.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "KQ_Cache.h"
#include "UtilitaMeccanicaDYX.h"

using meccanica_dy::massimo;
using meccanica_dy::meta;
using meccanica_dy::minimo;

namespace {
// Replays and network checks depend on these exact values.
constexpr float FRAZIONE_IMPLICITA = 0.39999998f;
// Fixes the time base of the other factors: 9.8 / 0.0000392 is 250000, the square of 500, so a
// step is 1/500 s.
constexpr float GRAVITA = 0.0000392f;  // 1 g in m/step^2
// Turns km/h into metres per step: 1 km/h is 1/3.6 m/s, and a 500th of that is 1/1800.
constexpr float KMH = 1.0f / 1800.0f;
// Degrees to radians, rounded from 0.0174533; a closer value would change the results of loaded
// files.
constexpr float GRADI = 0.0175f;
// 1 kgf/cm is 980 N/m; divided by 500 squared it gives 0.00392, so force divided by mass comes out
// in metres per step squared.
constexpr float KGF_CM = 0.00392f;
// One 500th, for values per second. It serves both the damping coefficients and the speed
// thresholds, since 1 m/s is 0.002 m per step.
constexpr float NS_M = 0.002f;

// v divided by its length; the vertical axis when the length is below 1e-36.
void normalizza_o_verticale(float v[3])
{
    const float l = lunghezza(v);
    if (l < 1e-36f) {
        v[0] = 0.0f;
        v[1] = 1.0f;
        v[2] = 0.0f;
        return;
    }
    for (int i = 0; i < 3; i++)
        v[i] /= l;
}

// Solves a x = b in place by Gaussian elimination with partial pivoting, single precision. A pivot
// below 1e-6 stops the elimination and returns false.
bool risolvi_sistema(float a[][cinematica_sospensione_dy::MAX_PUNTI], float* b, int n)
{
    for (int c = 0; c < n; c++) {
        int migliore = c;
        for (int r = c + 1; r < n; r++)
            if (std::fabs(a[r][c]) > std::fabs(a[migliore][c]))
                migliore = r;
        // The limit is absolute, not relative to the size of the row, so it also depends on the
        // unit of the values passed in.
        if (std::fabs(a[migliore][c]) < 1e-6f)
            return false;
        if (migliore != c) {
            for (int j = 0; j < n; j++) {
                float t = a[c][j];
                a[c][j] = a[migliore][j];
                a[migliore][j] = t;
            }
            float t = b[c];
            b[c] = b[migliore];
            b[migliore] = t;
        }
        for (int r = c + 1; r < n; r++) {
            // The factor is taken before the inner loop, which starts at column c and overwrites
            // a[r][c].
            float f = a[r][c] / a[c][c];
            for (int j = c; j < n; j++)
                a[r][j] -= f * a[c][j];
            b[r] -= f * b[c];
        }
    }
    // Back substitution from the last row up: the entries of b below r already hold solved
    // unknowns.
    for (int r = n - 1; r >= 0; r--) {
        float s = b[r];
        for (int j = r + 1; j < n; j++)
            s -= a[r][j] * b[j];
        b[r] = s / a[r][r];
    }
    return true;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Spring-damper unit.

void gruppo_molla_ammortizzatore_dy::carica(lettore_dyx& l)
{
    // Fields are read by position. Each flag word comes before the fields it switches on, so a
    // field read under the wrong flag would shift all that follow.
    l.token();
    l.intero(flag_molla);
    leggi_regolazione(l, k_lineare, "KLINEARE", KGF_CM);
    if (flag_molla & MOLLA_PROGRESSIVA)
        leggi_parametro(l, coeff_quadratico, "COEFFQUADR", 100.0f);
    leggi_regolazione(l, corsa, "CORSA", 1.0f);
    leggi_regolazione(l, precarica, "PRECARICA", 1.0f);
    leggi_regolazione(l, tampone, "TAMPONE", 1.0f);
    if (flag_molla & MOLLA_TAMPONE)
        leggi_parametro(l, k_tampone, "KTAMPONE", KGF_CM);
    if (flag_molla & MOLLA_AUSILIARIA) {
        leggi_regolazione(l, k_ausiliaria, "KAUSILIARIA", KGF_CM);
        leggi_regolazione(l, corsa_ausiliaria, "CORSAAUSILIARIA", 1.0f);
    }
    l.token();
    l.intero(flag_smorzatore);
    leggi_regolazione(l, ammo_lo, "AMMOLO", NS_M);
    leggi_regolazione(l, rimb_lo, "RIMBLO", NS_M);
    if (flag_smorzatore & SMORZ_ALTA_VELOCITA) {
        leggi_regolazione(l, ammo_hi, "AMMOHI", NS_M);
        leggi_regolazione(l, rimb_hi, "RIMBHI", NS_M);
        leggi_regolazione(l, soglia, "SOGLIA", NS_M);
    }
    if (flag_smorzatore & SOGLIA_RIMBALZO)
        leggi_regolazione(l, soglia_rimbalzo, "SOGLIARIMBALZO", NS_M);
    precarica.valore = precarica.minimo;
    tampone.valore = tampone.minimo;
}

// x is the travel, which grows with compression and reaches L when fully compressed. The result is
// negative because the spring pushes against growing x.
float gruppo_molla_ammortizzatore_dy::forza_molla(float x) const
{
    // L is the end of the range, not the current setting: it is the fixed origin that the curves
    // and the travel limits also use.
    const float L = corsa.massimo;
    const float k = k_lineare.valore;
    // The spring touches from x = L - corsa - precarica onwards; below that it is loose and gives
    // no force, never a pull.
    float d = massimo(x - L + corsa.valore + precarica.valore, 0.0f);
    // The helper spring sits in series and takes its share of the deflection until it runs out of
    // travel. With k = 3, helper 1 and d = 0.04 its share is 0.03; a helper travel of 0.01 caps
    // it, and the main spring keeps 0.03.
    if (flag_molla & MOLLA_AUSILIARIA)
        d = d - minimo(k / (k_ausiliaria.valore + k) * d, corsa_ausiliaria.valore);
    const float q = (flag_molla & MOLLA_PROGRESSIVA) ? coeff_quadratico.valore : 0.0f;
    float f = (d * q + 1.0f) * k * d;
    if (flag_molla & MOLLA_TAMPONE) {
        const float t = tampone.valore;
        // g is what remains of the bump stop, held at 1 mm or more so that the division below
        // stays finite at full compression.
        float g = massimo(t - massimo(x - L + t, 0.0f), 0.001f);
        // Zero at first contact, then rising steeply: with t = 0.02, half crushed gives 0.0004 /
        // 0.01 - 0.02 = 0.02, and fully crushed 0.0004 / 0.001 - 0.02 = 0.38, each times
        // k_tampone.
        f = f + (t * t / g - t) * k_tampone.valore;
    }
    return -f;
}

// Returns a coefficient to multiply by the velocity, not a force, because the callers split the
// damping between old and new velocity. Positive v is compression; zero falls into the rebound
// branch.
float gruppo_molla_ammortizzatore_dy::coefficiente_smorzamento(float v) const
{
    const bool alta = (flag_smorzatore & SMORZ_ALTA_VELOCITA) != 0;
    if (v > 0.0f) {
        // Above the threshold the force goes on from the low-speed line with the high-speed slope.
        // With lo = 4, hi = 2, threshold 1 and v = 2 the result is 3, so the force is 6 = 4 * 1 +
        // 2 * 1, without a jump at the threshold.
        if (alta && v > soglia.valore)
            return (ammo_lo.valore - ammo_hi.valore) * soglia.valore / v + ammo_hi.valore;
        return ammo_lo.valore;
    }
    // Rebound has its own threshold only when the flag says so; otherwise it shares the
    // compression one. Both are positive, hence the sign change in the test below.
    float s = (flag_smorzatore & SOGLIA_RIMBALZO) ? soglia_rimbalzo.valore : soglia.valore;
    if (alta && v < -s)
        return (rimb_lo.valore - rimb_hi.valore) * (-s) / v + rimb_hi.valore;
    return rimb_lo.valore;
}

// Puts the adjustments at mid-range, including those whose flag is off, but preload and bump stop
// at their minimum, as after loading.
void gruppo_molla_ammortizzatore_dy::azzera()
{
    for (regolazione_dy* r : {&k_lineare, &corsa, &k_ausiliaria, &corsa_ausiliaria, &ammo_lo, &rimb_lo, &ammo_hi,
                              &rimb_hi, &soglia, &soglia_rimbalzo})
        r->valore = meta(*r);
    precarica.valore = precarica.minimo;
    tampone.valore = tampone.minimo;
}

// Takes in all twelve adjustments whatever the flags say, so fields that were not loaded count
// with the values they hold.
uint32_t gruppo_molla_ammortizzatore_dy::calcola_checksum(uint32_t s) const
{
    s = somma_checksum(s, flag_molla);
    s = somma_checksum(s, flag_smorzatore);
    for (const regolazione_dy* r : {&k_lineare, &corsa, &precarica, &tampone, &k_ausiliaria, &corsa_ausiliaria,
                                    &ammo_lo, &rimb_lo, &ammo_hi, &rimb_hi, &soglia, &soglia_rimbalzo})
        s = somma_intervallo(s, *r);
    s = somma_checksum(s, coeff_quadratico.valore);
    return somma_checksum(s, k_tampone.valore);
}

// The flags are not written, so the number of values depends on the component file. Order and
// conditions must stay equal to those of leggi_setup, or values land in the wrong adjustment.
void gruppo_molla_ammortizzatore_dy::scrivi_setup(file& f) const
{
    for (const regolazione_dy* r : {&k_lineare, &corsa, &precarica, &tampone})
        scrivi_regolazione_setup(f, *r);
    if (flag_molla & MOLLA_AUSILIARIA) {
        scrivi_regolazione_setup(f, k_ausiliaria);
        scrivi_regolazione_setup(f, corsa_ausiliaria);
    }
    scrivi_regolazione_setup(f, ammo_lo);
    scrivi_regolazione_setup(f, rimb_lo);
    if (flag_smorzatore & SMORZ_ALTA_VELOCITA) {
        scrivi_regolazione_setup(f, ammo_hi);
        scrivi_regolazione_setup(f, rimb_hi);
        scrivi_regolazione_setup(f, soglia);
    }
    if (flag_smorzatore & SOGLIA_RIMBALZO)
        scrivi_regolazione_setup(f, soglia_rimbalzo);
}

// Mirror of scrivi_setup. The flags must already be loaded, because they decide how many values
// are taken from the reader.
void gruppo_molla_ammortizzatore_dy::leggi_setup(lettore_dyx& l)
{
    for (regolazione_dy* r : {&k_lineare, &corsa, &precarica, &tampone})
        leggi_regolazione_setup(l, *r);
    if (flag_molla & MOLLA_AUSILIARIA) {
        leggi_regolazione_setup(l, k_ausiliaria);
        leggi_regolazione_setup(l, corsa_ausiliaria);
    }
    leggi_regolazione_setup(l, ammo_lo);
    leggi_regolazione_setup(l, rimb_lo);
    if (flag_smorzatore & SMORZ_ALTA_VELOCITA) {
        leggi_regolazione_setup(l, ammo_hi);
        leggi_regolazione_setup(l, rimb_hi);
        leggi_regolazione_setup(l, soglia);
    }
    if (flag_smorzatore & SOGLIA_RIMBALZO)
        leggi_regolazione_setup(l, soglia_rimbalzo);
}

// ---------------------------------------------------------------------------------------------
// Suspension kinematics.

void cinematica_sospensione_dy::valuta(float x)
{
    // Evaluates each channel's polynomial and its slope per metre of travel in one pass. curve
    // must be set before the first call.
    const curve_sospensione_dy& k = *curve;
    const int ultimo = k.punti - 1;
    float v[NUM_CANALI], d[NUM_CANALI];
    for (int c = 0; c < NUM_CANALI; c++) {
        float potenza = 1.0f;
        v[c] = 0.0f;
        d[c] = 0.0f;
        // The derivative has one coefficient less, so the loop stops before the last power. With
        // coefficients 1, 2, 3, derivatives 2, 6 and x = 2 it leaves v = 5 and d = 14; the line
        // after it adds 3 * 4, giving 17.
        for (int i = 0; i < ultimo; i++) {
            v[c] += k.coefficienti[c][i] * potenza;
            d[c] += k.derivate[c][i] * potenza;
            potenza *= x;
        }
        v[c] += k.coefficienti[c][ultimo] * potenza;
    }
    for (int c = 0; c < NUM_CANALI; c++) {
        valore[c] = v[c];
        derivata[c] = d[c];
    }
}

// ---------------------------------------------------------------------------------------------
// Suspension curves.

namespace {
// Registered by the path of their file; a hit is shared only when its curves are those just worked out.
cache<curve_sospensione_dy*, 256> cache_curve;
}  // namespace

curve_sospensione_dy::curve_sospensione_dy() : oggetto(crea_etichetta("CURV")) {}

// Leaves the cache before dying, so that a later lookup cannot return a dangling pointer. This
// also runs for curves that were never registered.
curve_sospensione_dy::~curve_sospensione_dy() { cache_curve.rimuovi(this); }

// Compares the whole arrays, so the entries past punti must start out alike in both objects or
// equal curves would count as different.
bool curve_sospensione_dy::uguale(const curve_sospensione_dy& altra) const
{
    // Bit patterns: only the punti first entries are ever written.
    return punti == altra.punti && std::memcmp(corse, altra.corse, sizeof corse) == 0 &&
           std::memcmp(coefficienti, altra.coefficienti, sizeof coefficienti) == 0 &&
           std::memcmp(derivate, altra.derivate, sizeof derivate) == 0;
}

// Projects force and torque onto the single degree of freedom: each component counts by how much
// its coordinate moves per metre of travel. With a vertical slope of 0.9, an upward force of 10
// adds 9. The slopes are those of the last valuta, so that must have run for the current travel.
void cinematica_sospensione_dy::aggiungi_impulso(const float forza[3], const float coppia[3])
{
    impulso += forza[0] * derivata[MOZZO_X] + forza[1] * derivata[MOZZO_Y] + forza[2] * derivata[MOZZO_Z] +
               coppia[0] * derivata[INCIDENZA] + coppia[1] * derivata[CONVERGENZA] + coppia[2] * derivata[CAMPANATURA];
}

// ---------------------------------------------------------------------------------------------
// Suspension.

sospensione_dy::sospensione_dy(const char* nome, ruota_dy* r, float x, float y, float z)
    : componente_dinamico_dy(nome),
      ruota(r),
      numeri_costruzione{x, y, z},
      mozzo_costruzione{0.0f, 0.0f, 0.0f},
      braccio{0.0f, 0.0f, 0.0f},
      massa(0.0f),
      smorzamento(0.0f),
      massa_efficace(0.0f),
      collegata(false),
      asse_sterzo{0.0f, 1.0f, 0.0f},
      rotazione_sterzo{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      mozzo_precedente{0.0f, 0.0f, 0.0f}, oscillazione_precedente{0.0f, 0.0f, 0.0f}
{
    // Must be read here: carica adds this position to offset curves, and azzera at the end
    // overwrites the same matrix row with the hub position from the curves.
    if (r->cinematica != nullptr)
        for (int i = 0; i < 3; i++)
            mozzo_costruzione[i] = r->cinematica->matrice_locale[3][i];
    {
        curve_sospensione_dy* letta = new curve_sospensione_dy();
        try {
            file f(percorso_componente(nome), file_lettura_binaria);
            carica(f, *letta);
        } catch (...) {
            // The destructor does not run when the constructor throws, so the curves have to be
            // released here.
            rilascia(letta);
            throw;
        }
        // Suspensions of one file on the same mounting share its curves; a rewritten file or another
        // mounting (offsets add the hub position) gets curves of its own.
        const char* percorso = percorso_componente(nome);
        // A pointer found here is handled as a reference of its own: it is kept when the curves
        // match and released when they do not.
        curve_sospensione_dy* condivisa = cache_curve.trova(percorso);
        if (condivisa != nullptr && condivisa->uguale(*letta)) {
            rilascia(letta);
            letta = condivisa;
        } else {
            rilascia(condivisa);
            if (condivisa == nullptr)
                cache_curve.registra(percorso, letta);
        }
        // From here the suspension owns this reference until its destructor. The curves may be
        // shared, so they must not be changed any more.
        cinematica_sosp.curve = letta;
    }
    collegata = false;
    // The wheel is written at each step and in azzera, so it is kept alive until the destructor
    // releases it.
    oggetto::trattieni(ruota);
    // Has to come last, since it evaluates the curves and writes the starting state to the wheel.
    azzera();
}

sospensione_dy::~sospensione_dy()
{
    rilascia(const_cast<curve_sospensione_dy*>(cinematica_sosp.curve));
    rilascia(ruota);
}

// Reads the component by position, then turns the sampled points of each channel into polynomial
// coefficients. Needs mozzo_costruzione already set. The curves go to the object passed in, so
// that the constructor can still swap it for a shared one.
void sospensione_dy::carica(file& f, curve_sospensione_dy& curve)
{
    RICHIEDI_INTESTAZIONE_DYX(f, "SOSPENSIONE", "3.0", "File sospensione non compatibile DYXM");
    lettore_dyx l(f);
    leggi_parametro(l, massa_non_sospesa, "MASSANONSOSP", 1.0f);
    unita.carica(l);
    leggi_regolazione(l, convergenza, "CONVERGENZA", GRADI);
    leggi_regolazione(l, campanatura, "CAMPANATURA", GRADI);
    leggi_regolazione(l, incidenza, "INCIDENZA", GRADI);
    leggi_parametro(l, perno_fuso, "PERNOFUSO", GRADI);
    l.token();
    for (float& b : braccio)
        l.numero(b);

    const char* tipo = l.token();
    bool offset;
    if (tipo != nullptr && std::strcmp(tipo, "OFFSETXYZANGOLI") == 0)
        offset = true;
    else if (tipo != nullptr && std::strcmp(tipo, "PUNTIXYZANGOLI") == 0)
        offset = false;
    else
        ERRORE_DY("file di tipo errato!");
    int32_t p = 0;
    l.intero(p);
    // With a single point the polynomial would be a constant, and no channel would have a slope to
    // carry forces.
    if (p < 2)
        ERRORE_DY("troppi pochi punti estensioni corsa!");
    // Must be checked before the reading loops, which use p as the bound for arrays of MAX_PUNTI
    // entries.
    if (p > cinematica_sospensione_dy::MAX_PUNTI)
        ERRORE_DY("troppi punti estensioni corsa!");
    curve_sospensione_dy& k = curve;
    k.punti = p;

    // Available only because the spring-damper unit was read earlier.
    const float L = unita.corsa.massimo;
    l.token();
    for (int i = 0; i < p; i++) {
        float e = 0.0f;
        l.numero(e);
        // The file gives extensions, the code uses compression: with L = 0.1 an extension of 0.03
        // becomes a travel of 0.07, and extension 0 is full compression.
        k.corse[i] = L - e;
    }
    for (int c = 0; c < cinematica_sospensione_dy::NUM_CANALI; c++) {
        l.token();
        // The first three channels are hub coordinates and stay as they are; the others are angles
        // in degrees.
        const float scala = c < 3 ? 1.0f : GRADI;
        for (int i = 0; i < p; i++) {
            float v = 0.0f;
            l.numero(v);
            v *= scala;
            if (offset && c < 3)
                v += mozzo_costruzione[c];
            // For now this holds the sampled values. They are the right-hand side of the system
            // below, which replaces them with the coefficients.
            k.coefficienti[c][i] = v;
        }
    }
    // Each channel becomes the polynomial through its points (Vandermonde system).
    for (int c = 0; c < cinematica_sospensione_dy::NUM_CANALI; c++) {
        // Rebuilt for each channel because the solver destroys the matrix. Row i holds the powers
        // 1, x, x^2 and so on of travel i.
        float a[cinematica_sospensione_dy::MAX_PUNTI][cinematica_sospensione_dy::MAX_PUNTI];
        for (int i = 0; i < p; i++) {
            float potenza = 1.0f;
            for (int j = 0; j < p; j++) {
                a[i][j] = potenza;
                potenza *= k.corse[i];
            }
        }
        // Two equal extensions give two equal rows and a zero pivot. Near ones fail too: three
        // points 1 mm apart end with a pivot of about 1e-6, right at the solver's limit.
        if (!risolvi_sistema(a, k.coefficienti[c], p))
            ERRORE_DY("punti estensioni corsa troppo vicini: usare meno punti!");
    }
    // Term by term derivative: 3 x^2 at index 2 becomes 6 x at index 1. The entry at p - 1 is not
    // written, and valuta does not read it.
    for (int c = 0; c < cinematica_sospensione_dy::NUM_CANALI; c++)
        for (int i = 0; i + 1 < p; i++)
            k.derivate[c][i] = (i + 1) * k.coefficienti[c][i + 1];

    leggi_parametro(l, max_vel_sverg, "MAXVELSVERG", KMH);
    leggi_parametro(l, max_vel_lat, "MAXVELLAT", KMH);
    leggi_parametro(l, max_vel_long, "MAXVELLONG", KMH);
    leggi_parametro(l, max_vel_vert, "MAXVELVERT", KMH);
}

// Takes in the mounting as well as the file's data, since the same file on another mounting can
// give other curves.
uint32_t sospensione_dy::calcola_checksum(uint32_t s)
{
    for (float v : numeri_costruzione)
        s = somma_checksum(s, v);
    for (float v : mozzo_costruzione)
        s = somma_checksum(s, v);
    s = somma_checksum(s, massa_non_sospesa.valore);
    s = unita.calcola_checksum(s);
    for (float v : braccio)
        s = somma_checksum(s, v);
    s = somma_intervallo(s, incidenza);
    s = somma_intervallo(s, campanatura);
    s = somma_intervallo(s, convergenza);
    s = somma_checksum(s, perno_fuso.valore);
    const curve_sospensione_dy& k = *cinematica_sosp.curve;
    for (int i = 0; i < k.punti; i++)
        s = somma_checksum(s, k.corse[i]);
    for (int c = 0; c < cinematica_sospensione_dy::NUM_CANALI; c++)
        for (int i = 0; i < k.punti; i++)
            s = somma_checksum(s, k.coefficienti[c][i]);
    for (const parametro_dy* p : {&max_vel_sverg, &max_vel_lat, &max_vel_long, &max_vel_vert})
        s = somma_checksum(s, p->valore);
    return s;
}

// The unit comes first, then the three angles; leggi_setup reads them in this same order.
void sospensione_dy::scrivi_setup(file& f)
{
    unita.scrivi_setup(f);
    scrivi_regolazione_setup(f, convergenza);
    scrivi_regolazione_setup(f, campanatura);
    scrivi_regolazione_setup(f, incidenza);
}

void sospensione_dy::leggi_setup(file& f)
{
    lettore_dyx l(f);
    unita.leggi_setup(l);
    leggi_regolazione_setup(l, convergenza);
    leggi_regolazione_setup(l, campanatura);
    leggi_regolazione_setup(l, incidenza);
}

// Passes the wheel what it needs for its steering geometry and sums the masses. massa_efficace is
// only a starting value: calcola_impulso replaces it with the mass seen along the travel.
void sospensione_dy::applica_setup()
{
    massa = massa_non_sospesa.valore + ruota->massa.valore;
    massa_efficace = massa;
    ruota->inclinazione_perno = perno_fuso.valore;
    for (int i = 0; i < 3; i++)
        ruota->braccio_sterzo[i] = braccio[i];
}

// Brings suspension and wheel to one consistent rest state. The order matters: the unit first,
// since its bump stop sets the travel, then the curves at that travel, then the hub position taken
// from them.
void sospensione_dy::azzera()
{
    componente_dinamico_dy::azzera();
    unita.azzera();
    convergenza.valore = meta(convergenza);
    campanatura.valore = meta(campanatura);
    incidenza.valore = meta(incidenza);

    cinematica_sospensione_dy& k = cinematica_sosp;
    k.velocita = 0.0f;
    k.impulso = 0.0f;
    // Starts where the bump stop begins to touch: with L = 0.1 and a bump stop of 0.02 the travel
    // is 0.08.
    k.corsa = unita.corsa.massimo - unita.tampone.valore;
    k.valuta(k.corsa);
    for (int i = 0; i < 3; i++) {
        float h = k.valore[cinematica_sospensione_dy::MOZZO_X + i];
        ruota->posizione_mozzo[i] = h;
        // Previous and current hub position are made equal, so the first step sees no false
        // acceleration of the unsprung mass.
        mozzo_precedente[i] = h;
        oscillazione_precedente[i] = 0.0f;
        ruota->spostamento_sterzo[i] = 0.0f;
        if (ruota->cinematica != nullptr) {
            ruota->cinematica->matrice_locale[3][i] = h;
            ruota->cinematica->vel_lineare_rel[i] = 0.0f;
        }
    }
    ruota->convergenza = convergenza.valore;
    ruota->campanatura = campanatura.valore;
    ruota->max_vel_sverg = max_vel_sverg;
    ruota->max_vel_lat = max_vel_lat;
    ruota->max_vel_long = max_vel_long;
    ruota->max_vel_vert = max_vel_vert;

    asse_sterzo[0] = 0.0f;
    asse_sterzo[1] = 1.0f;
    asse_sterzo[2] = 0.0f;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            rotazione_sterzo[i][j] = i == j ? 1.0f : 0.0f;
    applica_setup();
}

// Adds to k.impulso instead of setting it, so what an anti-roll bar has already put there is kept;
// calcola_dinamica clears it at the end of the step. Also leaves smorzamento and massa_efficace
// ready for the velocity solve.
void sospensione_dy::calcola_impulso()
{
    cinematica_sospensione_dy& k = cinematica_sosp;
    cinematica_dy* cr = ruota->cinematica;

    // The wheel's force and torque in vehicle axes; about the axle only what the brakes and the
    // transmission leave for the body.
    float t_ruota[3] = {ruota->velocita_secondaria(), ruota->coppia[1], ruota->coppia[2]};
    float F[3] = {ruota->forza[0], ruota->forza[1], ruota->forza[2]};
    float T[3] = {t_ruota[0], t_ruota[1], t_ruota[2]};
    // Without a kinematic body there is no matrix to turn by, and the values count as vehicle axes
    // already.
    if (cr != nullptr) {
        ruota_in_genitore(ruota->forza, cr->matrice_locale, F);
        ruota_in_genitore(t_ruota, cr->matrice_locale, T);
    }
    k.aggiungi_impulso(F, T);

    // Used as a vector of three, so the hub channels X, Y and Z must stay next to each other.
    const float* dm = &k.derivata[cinematica_sospensione_dy::MOZZO_X];
    const cinematica_dy* corpo = cr != nullptr ? cr->genitore : nullptr;
    float su[3] = {0.0f, 1.0f, 0.0f};
    if (corpo != nullptr) {
        // Takes the vertical world component of each body axis, which together give the world's up
        // direction seen from the body. Without a body the vehicle counts as upright.
        su[0] = corpo->matrice_mondo[0][1];
        su[1] = corpo->matrice_mondo[1][1];
        su[2] = corpo->matrice_mondo[2][1];
    }
    // Only the part of the weight along the hub's path acts on the travel; on a tilted vehicle it
    // shrinks with the tilt.
    k.impulso -= prodotto_scalare(su, dm) * GRAVITA * massa;

    // Kept as a coefficient, not added to the impulse: the solve applies it partly to the new
    // velocity, which keeps stiff dampers stable.
    smorzamento = unita.coefficiente_smorzamento(k.velocita);
    // Mass as the travel feels it, by the square of the hub's motion ratio: a hub that moves 0.8 m
    // per metre of travel counts 0.64 of its mass.
    massa_efficace = prodotto_scalare(dm, dm) * massa;
    k.impulso += unita.forza_molla(k.corsa);
    // In this mode an extra pull towards zero travel acts, at the spring's minimum rate.
    if (in_riproduzione())
        k.impulso -= k.corsa * unita.k_lineare.minimo;
}

// Moves the travel by one step, then places the hub and its angles, and adds the reaction of the
// unsprung mass to the body's force and torque.
void sospensione_dy::calcola_dinamica(float forza_out[3], float coppia_out[3])
{
    cinematica_sospensione_dy& k = cinematica_sosp;
    const bool riproduzione = in_riproduzione();
    // When linked, the central suspension has already called calcola_impulso and solved the
    // velocity, so it must run earlier in the step. Doing it again here would count the forces
    // twice.
    if (!collegata) {
        calcola_impulso();
        float c4 = FRAZIONE_IMPLICITA * smorzamento;
        // Raising the mass to the old-velocity share of the damping keeps me - c4 from going
        // negative, so damping alone cannot reverse the motion. With mass 0.5 and damping 2, c4
        // and me are both 0.8, d is 2 and the new velocity is the impulse / 2.
        float me = massimo(massa_efficace, c4);
        // A travel with neither mass nor damping (a hub that does not move with it, no damper)
        // has no rate of its own.
        float d = 0.6f * smorzamento + me;
        k.velocita = d > 0.0f ? (k.velocita * (me - c4) + k.impulso) / d : 0.0f;
    }

    const float L = unita.corsa.massimo;
    // Travel runs from L - corsa to L; in replay mode the lower end is 0, independent of the
    // setting.
    float basso = riproduzione ? 0.0f : L - unita.corsa.valore;
    float alto = L;
    // With this flag the bump stop is a hard end of the travel rather than a zone to be crushed.
    if (unita.flag_molla & gruppo_molla_ammortizzatore_dy::TAMPONE_LIMITA)
        alto -= riproduzione ? unita.tampone.minimo : unita.tampone.valore;
    // Velocities are in metres per step, so no time factor is needed.
    float x = k.corsa + k.velocita;
    if (x < basso) {
        x = basso;
        k.velocita = x - k.corsa;
    }
    if (x > alto) {
        x = alto;
        // The velocity becomes the motion really made, so none builds up against the stop: from
        // 0.095 at 0.01 towards a limit of 0.1 it is cut to 0.005.
        k.velocita = x - k.corsa;
    }
    k.corsa = x;
    // Runs after the limits, so that the geometry below and the slopes used by the next
    // calcola_impulso belong to the travel really reached.
    k.valuta(x);

    ruota->incidenza = incidenza.valore + k.valore[cinematica_sospensione_dy::INCIDENZA];
    ruota->convergenza = convergenza.valore + k.valore[cinematica_sospensione_dy::CONVERGENZA];
    ruota->campanatura = campanatura.valore + k.valore[cinematica_sospensione_dy::CAMPANATURA];

    // The hub swings about the steering axis by the steering angle and the toe.
    const float f = ruota->campanatura + ruota->inclinazione_perno;
    const float cs = ruota->incidenza;
    // Small-angle form of the tilted axis, without trigonometric calls. The length is only near 1,
    // hence the normalisation: the rotation matrix below needs a unit axis.
    float a[3] = {-f, 1.0f - 0.35f * (f * f + cs * cs), cs};
    normalizza_o_verticale(a);
    const float s = ruota->angolo_sterzata + ruota->convergenza;
    // Approximate cosine, with s standing for the sine; dividing both by their joint length makes
    // a true rotation. For s = 0.5 it gives 0.877 and 0.481, against the exact 0.878 and 0.479.
    const float o = 1.0f - 0.35f * s * s;
    const float los = std::sqrt(o * o + s * s);
    const float cosa = o / los, sena = s / los;
    float (*R)[3] = rotazione_sterzo;
    // Rotation about the axis a by the angle above, laid out for column vectors, as the product
    // with the lever below uses it.
    R[0][0] = cosa + (1.0f - cosa) * a[0] * a[0];
    R[0][1] = (1.0f - cosa) * a[0] * a[1] - sena * a[2];
    R[0][2] = (1.0f - cosa) * a[0] * a[2] + sena * a[1];
    R[1][0] = (1.0f - cosa) * a[1] * a[0] + sena * a[2];
    R[1][1] = cosa + (1.0f - cosa) * a[1] * a[1];
    R[1][2] = (1.0f - cosa) * a[1] * a[2] - sena * a[0];
    R[2][0] = (1.0f - cosa) * a[2] * a[0] - sena * a[1];
    R[2][1] = (1.0f - cosa) * a[2] * a[1] + sena * a[0];
    R[2][2] = cosa + (1.0f - cosa) * a[2] * a[2];
    for (int i = 0; i < 3; i++)
        asse_sterzo[i] = a[i];

    const float* b = braccio;
    float h[3], oscillazione[3];
    for (int i = 0; i < 3; i++) {
        // How far turning moves the end of the lever from its straight-ahead place; zero when
        // steering angle and toe cancel out.
        oscillazione[i] = R[i][0] * b[0] + R[i][1] * b[1] + R[i][2] * b[2] - b[i];
        h[i] = k.valore[cinematica_sospensione_dy::MOZZO_X + i] + oscillazione[i];
    }
    for (int i = 0; i < 3; i++) {
        ruota->posizione_mozzo[i] = h[i];
        // Only the change since the last step, not the whole swing.
        ruota->spostamento_sterzo[i] = oscillazione[i] - oscillazione_precedente[i];
    }

    // Inertial reaction of the unsprung mass on the body, from the travel's motion: the steering box
    // sets its angle between the steps, so the hub's swing about the steering axis is left out (a
    // quick steering would otherwise kick the body every step).
    float h1[3] = {0.0f, 0.0f, 0.0f};
    if (ruota->cinematica != nullptr)
        for (int i = 0; i < 3; i++)
            h1[i] = ruota->cinematica->matrice_locale[3][i];
    float F[3];
    for (int i = 0; i < 3; i++) {
        const float prima = h1[i] - oscillazione_precedente[i];
        // Mass times the second difference of the position, reversed. With positions 0.100, 0.102
        // and 0.106 the difference is 0.106 + 0.100 - 0.204 = 0.002. The swing is taken out of all
        // three.
        F[i] = -massa * ((h[i] - oscillazione[i]) + mozzo_precedente[i] - 2.0f * prima);
    }
    float M[3];
    prodotto_vettoriale(h1, F, M);
    for (int i = 0; i < 3; i++) {
        forza_out[i] += F[i];
        coppia_out[i] += M[i];
        // Must come before the next line, because it needs the swing that belongs to h1, not the
        // new one.
        mozzo_precedente[i] = h1[i] - oscillazione_precedente[i];
        oscillazione_precedente[i] = oscillazione[i];
    }
    // Everything gathered has been used; the next step starts from zero and sums again.
    k.impulso = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Anti-roll bar.

barra_rollio_dy::barra_rollio_dy(const char* nome, sospensione_dy* a, sospensione_dy* b)
    : componente_dinamico_dy(nome), prima(a), seconda(b)
{
    durezza.passi = 1;
    {
        file f(percorso_componente(nome), file_lettura_binaria);
        RICHIEDI_INTESTAZIONE_DYX(f, "BARRAROLLIO", "1.0", "File barra rollio non compatibile DYXM");
        lettore_dyx l(f);
        leggi_regolazione(l, durezza, "DUREZZA", KGF_CM);
    }
    // Both suspensions are written to at each step, so the bar holds a reference to each until its
    // destructor.
    oggetto::trattieni(prima);
    oggetto::trattieni(seconda);
    azzera();
}

barra_rollio_dy::~barra_rollio_dy()
{
    rilascia(prima);
    rilascia(seconda);
}

uint32_t barra_rollio_dy::calcola_checksum(uint32_t s) { return somma_intervallo(s, durezza); }

void barra_rollio_dy::scrivi_setup(file& f) { scrivi_regolazione_setup(f, durezza); }

void barra_rollio_dy::leggi_setup(file& f)
{
    lettore_dyx l(f);
    leggi_regolazione_setup(l, durezza);
}

void barra_rollio_dy::azzera()
{
    componente_dinamico_dy::azzera();
    durezza.valore = meta(durezza);
}

// Works only through the impulses of the two suspensions and leaves the body's force and torque
// alone. It has to run before their velocities are solved. For linked ones that means before the
// central suspension: an impulse added later is cleared unused.
void barra_rollio_dy::calcola_dinamica(float forza_out[3], float coppia_out[3])
{
    float a = (seconda->cinematica_sosp.corsa - prima->cinematica_sosp.corsa) * durezza.valore;
    // Equal and opposite, pushing the two travels together. With travels 0.06 and 0.04 and
    // stiffness 3, the second gets -0.06 and the first +0.06; equal travels give nothing.
    seconda->cinematica_sosp.impulso -= a;
    prima->cinematica_sosp.impulso += a;
}

// ---------------------------------------------------------------------------------------------
// Central suspension.

sospensione_centrale_dy::sospensione_centrale_dy(const char* nome, sospensione_dy* a, sospensione_dy* b)
    : componente_dinamico_dy(nome), prima(a), seconda(b)
{
    {
        file f(percorso_componente(nome, ".quvm"), file_lettura_binaria);
        controlla_intestazione_quvm(f, "SOSPENSIONECENTRALE");
        lettore_dyx l(f);
        leggi_regolazione(l, massa_inerter, "MASSAJDAMPER", 1.0f);
        unita.carica(l);
    }
    // From now on neither suspension solves its own velocity; calcola_dinamica below does it for
    // both.
    prima->collegata = true;
    seconda->collegata = true;
    oggetto::trattieni(prima);
    oggetto::trattieni(seconda);
    azzera();
}

sospensione_centrale_dy::~sospensione_centrale_dy()
{
    rilascia(prima);
    rilascia(seconda);
}

uint32_t sospensione_centrale_dy::calcola_checksum(uint32_t s)
{
    s = somma_intervallo(s, massa_inerter);
    return unita.calcola_checksum(s);
}

void sospensione_centrale_dy::scrivi_setup(file& f)
{
    scrivi_regolazione_setup(f, massa_inerter);
    unita.scrivi_setup(f);
}

void sospensione_centrale_dy::leggi_setup(file& f)
{
    lettore_dyx l(f);
    leggi_regolazione_setup(l, massa_inerter);
    unita.leggi_setup(l);
}

void sospensione_centrale_dy::azzera()
{
    componente_dinamico_dy::azzera();
    massa_inerter.valore = meta(massa_inerter);
    unita.azzera();
    // The unit's own travel from the file gives way to the longer of the two sides. With value and
    // maximum equal, the main spring's deflection is simply travel plus preload, so it is in
    // contact over the whole range.
    float L = massimo(prima->unita.corsa.massimo, seconda->unita.corsa.massimo);
    unita.corsa.valore = L;
    unita.corsa.massimo = L;
    prima->collegata = true;
    seconda->collegata = true;
}

// Solves both travel velocities together, because the shared damper and inerter tie each to the
// other. It sets velocities only; travel and hub move when each suspension runs its own step
// afterwards.
void sospensione_centrale_dy::calcola_dinamica(float forza_out[3], float coppia_out[3])
{
    sospensione_dy& A = *prima;
    sospensione_dy& B = *seconda;
    // Both sides must be gathered first: the code below needs their impulse, damping and effective
    // mass.
    B.calcola_impulso();
    A.calcola_impulso();
    cinematica_sospensione_dy& ka = A.cinematica_sosp;
    cinematica_sospensione_dy& kb = B.cinematica_sosp;
    const float wa = ka.velocita, wb = kb.velocita;

    // The unit sees the mean of the two travels, so by the same lever ratio each side receives
    // half its force. Pure roll leaves the mean unchanged and does not load it.
    float s = unita.forza_molla((ka.corsa + kb.corsa) * 0.5f) * 0.5f;
    kb.impulso += s;
    ka.impulso += s;
    // Half from the mean velocity and half from the shared force make a quarter; the same holds
    // for the inerter mass below.
    const float g = 0.25f * unita.coefficiente_smorzamento((wa + wb) * 0.5f);
    const float e = massa_inerter.valore;

    // Part of the damping that acts on the old velocity; as in the single suspension, the mass is
    // raised to at least this much.
    const float ha = (A.smorzamento + g) * FRAZIONE_IMPLICITA;
    const float hb = (B.smorzamento + g) * FRAZIONE_IMPLICITA;
    const float ma = massimo(A.massa_efficace, ha);
    const float mb = massimo(B.massa_efficace, hb);
    // Coupling between the two sides: the damper's share on the new velocities plus the inerter.
    const float t = 0.6f * g + 0.25f * e;
    const float q = 0.25f * e * (wa + wb);
    // Right-hand side for the first suspension: what is left of its old motion, its impulse, the
    // damping caused by the other side's old velocity and the inerter's old momentum.
    const float ra = (ma - ha) * wa + ka.impulso - wb * g * FRAZIONE_IMPLICITA + q;
    const float rb = (mb - hb) * wb + kb.impulso - wa * g * FRAZIONE_IMPLICITA + q;
    const float a11 = 0.6f * A.smorzamento + ma + t;
    const float a22 = 0.6f * B.smorzamento + mb + t;
    const float u = a11 * a22 - t * t;
    // Written as a negated test so that a determinant that is not a number also ends here instead
    // of spreading into the travels.
    if (!(u > 0.0f)) {
        ka.velocita = kb.velocita = 0.0f;  // neither mass nor damping on either side
        return;
    }
    // Cramer's rule on the symmetric 2 x 2 system. With masses 1, no damping, inerter 4, both at
    // rest and an impulse of 2 on the first side: t = 1, a11 = a22 = 2, u = 3, and the velocities
    // are 4/3 and -2/3.
    ka.velocita = (a22 * ra - t * rb) / u;
    kb.velocita = (a11 * rb - ra * t) / u;
}

// ---------------------------------------------------------------------------------------------
// Hinge.

cerniera_dy::cerniera_dy(const char* nome, elemento_collassabile_dy* e, float ax, float ay, float az)
    : componente_dinamico_dy(nome),
      asse{ax, ay, az},
      velocita_precedente{0.0f, 0.0f, 0.0f},
      angolare_precedente{0.0f, 0.0f, 0.0f},
      angolo(0.0f),
      velocita_angolo(0.0f),
      elemento(e)
{
    // The projections in aggiorna take the axis as unit length; a zero axis becomes the vertical
    // one.
    normalizza_o_verticale(asse);
    componente_dinamico_dy::azzera();
    oggetto::trattieni(elemento);
}

cerniera_dy::~cerniera_dy() { rilascia(elemento); }

void cerniera_dy::azzera()
{
    componente_dinamico_dy::azzera();
    for (int i = 0; i < 3; i++) {
        velocita_precedente[i] = 0.0f;
        angolare_precedente[i] = 0.0f;
    }
    angolo = 0.0f;
    velocita_angolo = 0.0f;
}

// Moves the element as a pendulum driven by the motion of the body it hangs on. It works from
// velocity changes between calls, so it must run once per step.
void cerniera_dy::aggiorna(int tempo)
{
    componente_dinamico_dy::aggiorna(tempo);
    cinematica_dy* E = elemento->cinematica;
    // Without a parent there is nothing to swing against, and the stored velocities stay as they
    // were.
    if (E == nullptr || E->genitore == nullptr)
        return;
    cinematica_dy* Q = E->genitore;

    float dw[3];
    for (int i = 0; i < 3; i++) {
        dw[i] = Q->vel_angolare_rel[i] - angolare_precedente[i];
        angolare_precedente[i] = Q->vel_angolare_rel[i];
    }
    // The element tends to keep its own spin, so a change in the body's rotation shows up as the
    // opposite change in the hinge's relative velocity.
    velocita_angolo -= prodotto_scalare(dw, asse);

    float v[3];
    Q->velocita_punto_mondo(E->matrice_locale[3], v);
    float dv[3];
    for (int i = 0; i < 3; i++) {
        dv[i] = v[i] - velocita_precedente[i];
        velocita_precedente[i] = v[i];
    }
    // Gravity enters as an upward acceleration of the hinge point, so an element on a body at rest
    // still swings towards hanging down.
    dv[1] += GRAVITA;

    float dv_e[3], ae[3];
    // The cross product needs everything in one frame, so the change of velocity and the axis are
    // both brought into the element's axes.
    ruota_in_proprio(dv, E->matrice_mondo, dv_e);
    ruota_in_proprio(asse, E->matrice_locale, ae);
    const float* r = elemento->termini_attrito;
    float r2 = prodotto_scalare(r, r);
    // A zero lever has no pendulum effect and would divide by zero; the velocity then passes on
    // without the decay either.
    if (r2 > 0.0f) {
        float c[3];
        prodotto_vettoriale(dv_e, r, c);
        // Angular acceleration of a point mass at the end of the lever r, plus a loss of 0.1
        // percent per step, which leaves about 61 percent of the speed after 500 steps.
        velocita_angolo = (prodotto_scalare(c, ae) / r2 + velocita_angolo) * 0.999f;
    }
    // Keeps the angle within half a radian either way by cutting the velocity so that it lands on
    // the limit: from 0.48 at 0.05 it becomes 0.02.
    if (angolo + velocita_angolo > 0.5f)
        velocita_angolo = 0.5f - angolo;
    else if (angolo + velocita_angolo < -0.5f)
        velocita_angolo = -0.5f - angolo;
    angolo += velocita_angolo;
    // Given in the element's own axes. It uses the velocity after the limit, so the element turns
    // by the same amount that angolo records.
    for (int i = 0; i < 3; i++)
        E->vel_angolare_rel[i] = ae[i] * velocita_angolo;
}
