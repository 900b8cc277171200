// Wheels and the thermo-mechanical tyre: file, compounds, setup, contact forces, spin and heat.
#include "MeccanicaRuotaDYX.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "KQ_Cache.h"
#include "QUV3base.h"
#include "SagomaDYX.h"
#include "UtilitaMeccanicaDYX.h"

using meccanica_dy::massimo;
using meccanica_dy::meta;
using meccanica_dy::minimo;

// Replays and network checks depend on these exact values.
namespace {
// A step is 1/500 s: 1 km/h is 0.27778 m/s, and divided by 500 that is 1/1800 m/step. Speeds
// inside this code are in this unit, and calcola_aderenza_picco multiplies by 500 to get m/s back.
constexpr float KMH = 1.0f / 1800.0f;          // 1 km/h in m/step
// Forces carry the square of the step: 9.8 N times 0.002 s squared is 0.0000392. It is also the
// smallest load that calcola_contatto treats as a contact.
constexpr float UN_KGF = 0.0000392f;           // 1 kgf as a per-step impulse
// Weight of the old deflection in the slip relaxation of calcola_contatto. The 0.6 in its
// denominators is the other part, and the two must add up to 1 for the steady force to come out
// right.
constexpr float FRAZIONE_IMPLICITA = 0.39999998f;
constexpr float VEL_MASSIMA = 0.5555556f;      // 1000 km/h in m/step
constexpr float VEL_FERMO2 = 0.000001234568f;  // (2 km/h)^2: standstill rule
constexpr float VEL_LENTA2 = 0.000000308642f;  // (1 km/h)^2: moment fade
constexpr float SLITTAMENTO_MASSIMO = 0.5688889f;  // 1024 km/h: scale of the recorded slip byte

// These two bits are the lowest of flag, and the recorder stores them as flag & 3. Moving them
// would break registra_stato and leggi_stato_registrato.
constexpr uint32_t FORATA = 0x1;               // punctured (worn through)
constexpr uint32_t DANNEGGIATA = 0x2;          // damaged by an impact

inline float segno(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// The 33 compound lines in file order: label, scale, and the record they fill.
struct voce_mescola {
    // Exactly one of the two member pointers is set in each row, and the loops below tell the kind
    // of line by testing semplice against nullptr.
    const char* etichetta;
    float scala;
    parametro_dy mescola_dy::*semplice;              // one-number line, or
    parametro_pressione_dy mescola_dy::*pressione;   // two numbers: at the minimum and maximum pressure
};

// The row order is the reading order of carica and the summing order of calcola_checksum, so a row
// cannot be moved without changing both. The scale turns the file's unit into the per-step unit:
// 100 in a line scaled by 0.0000392 becomes 0.00392.
const voce_mescola voci_mescola[] = {
    {"G0PICCORISPFREQ", 1.0f, &mescola_dy::g0, nullptr},
    {"P0PICCORISPFREQ", 0.4f, &mescola_dy::p0, nullptr},
    {"LOGFAPICCO0GRADI", 1.0f, &mescola_dy::log_fa, nullptr},
    {"DELTALOGFADIMEZZAM", 1.0f, &mescola_dy::delta_log_fa, nullptr},
    {"SPESSORETOT", 1.0f, &mescola_dy::spessore_tot, nullptr},
    {"SPESSORECONTATTO", 1.0f, &mescola_dy::spessore_contatto, nullptr},
    {"CAPACTERMICA(PERMC)", 0.000004f, &mescola_dy::capac_termica, nullptr},
    {"CONDUCTERMICA", 0.000000008f, &mescola_dy::conduc_termica, nullptr},
    {"TEMPSGUMMA", 1.0f, &mescola_dy::temp_sgumma, nullptr},
    {"MAXDEGRADO(GRADI)", 1.0f, &mescola_dy::max_degrado, nullptr},
    {"MAXUSURA(MJ/CM)", 400.0f, &mescola_dy::max_usura, nullptr},
    {"PESOOTTIMALEP1(KG)", 0.0000392f, nullptr, &mescola_dy::peso_ottimale},
    {"FATTFORMAIMPRP1(KG)", 0.0000392f, nullptr, &mescola_dy::fatt_forma},
    {"PRESSIMPROTTIMAP1", 0.4f, nullptr, &mescola_dy::press_impronta},
    {"FATTSOVRAPDELTAPRES", 1.0f, &mescola_dy::sovrap_delta_pres, nullptr},
    {"FATTSOVRAPCAMPANATURA", 0.01745f, &mescola_dy::sovrap_campanatura, nullptr},
    {"VELOCITDIMEZZIMPRONTA", 1.0f / 1800.0f, &mescola_dy::vel_dimezz_impronta, nullptr},
    {"FATTINTAGLIOP1", 1.0f, nullptr, &mescola_dy::fatt_intaglio},
    {"FATTDRENAGGIOP1", 0.002f, nullptr, &mescola_dy::fatt_drenaggio},
    {"PERCPIENIVUOTI", 1.0f, &mescola_dy::perc_pieni, nullptr},
    {"ARAFFREDARIA", 1.0f, &mescola_dy::raffred_aria, nullptr},
    {"DRAGROTAZ(KGM360KPH)", 0.0245f, &mescola_dy::drag_rotazione, nullptr},
    {"KYEQUIVP1", 0.00392f, nullptr, &mescola_dy::ky},
    {"RAPPAFFLOSCIATA", 1.0f, &mescola_dy::rapp_afflosciata, nullptr},
    {"FSMORZAMENTO", 0.00392f, &mescola_dy::smorzamento, nullptr},
    {"RADDFSMORZLATP1(KGP)", 0.0000392f, nullptr, &mescola_dy::radd_smorzamento},
    {"KZEQUIVP1", 0.392f, nullptr, &mescola_dy::kz_carcassa},
    {"KZBATTISTRADAP1", 0.392f, nullptr, &mescola_dy::kz_battistrada},
    {"KXEQUIVP1", 0.392f, nullptr, &mescola_dy::kx_carcassa},
    {"KXBATTISTRADAP1", 0.392f, nullptr, &mescola_dy::kx_battistrada},
    {"CAMPANLATP1(KG/GRADO)", 0.0022464185f, nullptr, &mescola_dy::campanatura_lat},
    {"FATTCOPPIA", 1.0f, &mescola_dy::fatt_coppia, nullptr},
    {"LIMITEOTTIMOIA", 1.0f, &mescola_dy::limite_ottimo_ia, nullptr},
};
constexpr int NUM_VOCI_MESCOLA = sizeof(voci_mescola) / sizeof(voci_mescola[0]);
static_assert(NUM_VOCI_MESCOLA == 33, "a compound has 33 lines");

// The pressure law of a compound, a x^e through (x0, y0) and (x1, y1); a degenerate pair (equal
// points, or values whose logarithms are not finite) gives the constant law y0.
void legge_potenza(float y0, float y1, float x0, float x1, float& c, float& e)
{
    // Dividing the two equations cancels the factor and leaves the exponent. With (100, 1) and
    // (400, 2), e is log(0.5) / log(0.25) = 0.5 and c is 1 / 10 = 0.1, and 0.1 times the root of
    // 400 gives back 2.
    e = std::log(y0 / y1) / std::log(x0 / x1);
    c = y0 / std::pow(x0, e);
    if (!std::isfinite(e) || !std::isfinite(c)) {
        e = 0.0f;
        c = y0;
    }
}
// Reference temperature of a compound, degrees Celsius: new tyres start at it and the hot-pressure
// law divides by its absolute value.
float temperatura_riferimento(const mescola_dy& m) { return (4.0f - m.log_fa.valore) * 8.0f; }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Wheel base.

int32_t ruota_dy::contatore_ruote = 0;

ruota_dy::ruota_dy(const char* nome)
    : componente_rotante_dy(nome),
      angolo_sterzata(0.0f),
      inclinazione_perno(0.0f),
      incidenza(0.0f),
      convergenza(0.0f),
      campanatura(0.0f),
      posizione_mozzo{0.0f, 0.0f, 0.0f},
      spostamento_sterzo{0.0f, 0.0f, 0.0f},
      braccio_sterzo{0.0f, 0.0f, 0.0f},
      slittamento_longitudinale(0.0f),
      angolo_rotolamento(0.0f),
      carico_normale(0.0f),
      misura_strisciamento(0.0f),
      potenza_attrito(0.0f),
      livello_superficie(0.0f),
      max_vel_avvicinamento(0.0f),
      flag_ultimo_contatto(0),
      direzione_urto{0.0f, 0.0f, 1.0f},
      punto_contatto{0.0f, 0.0f, 0.0f},
      momento_asse_sterzo(0.0f),
      momento_aderenza(0.0f),
      numero_serie(contatore_ruote++)
{
    pressione_setup.passi = 1;
}

// Elastic force against its limit: unchanged up to frazione * limite, then a power curve that
// starts with slope 1, so there is no kink, and flattens out at the limit. With limit 100,
// fraction 0.5 and exponent 3, a force of 50 stays 50, 125 gives 50 + 50 * (1 - 0.125) = 93.75,
// and 200 or more gives 100.
float satura_forza(float forza, float limite, float frazione, float esponente)
{
    if (forza <= frazione * limite)
        return forza;
    float d = forza - frazione * limite;
    float r = (1.0f - frazione) * limite;
    // Past this point the base of the power below would be negative, and a fractional exponent
    // would then give NaN. This also covers a fraction of 1, where r is zero.
    if (d >= esponente * r)
        return limite;
    return frazione * limite + r * (1.0f - std::pow(1.0f - d / (esponente * r), esponente));
}

// Turns a wheel's steering angle into angle over wheelbase and keeps, for each axle, the value of
// largest magnitude with its sign. The divisor is negative at the front and positive at the rear,
// so equal angles give opposite signs: with hubs at 1.3 and -1.3, an angle of 0.26 gives -0.1 in
// front and 0.1 behind.
float registra_sterzata_ia(dati_guida_ia_dy& d, float a, float z)
{
    float* w = d.parola;
    if (z > (w[IA_Z_MINIMA] + w[IA_Z_MASSIMA]) * 0.5f) {
        a = a / (w[IA_Z_MINIMA] - z);
        if (std::fabs(a) > std::fabs(w[IA_CURVATURA_ANTERIORE]))
            w[IA_CURVATURA_ANTERIORE] = a;
    } else {
        a = a / (w[IA_Z_MASSIMA] - z);
        if (std::fabs(a) > std::fabs(w[IA_CURVATURA_POSTERIORE]))
            w[IA_CURVATURA_POSTERIORE] = a;
    }
    return a;
}

// When a equals b the terms cancel and the result is the root of k. The product (a + c) * b must
// not be zero, and the quotient must not be negative, or the root is NaN.
float fattore_aderenza_aero(float a, float b, float c, float k)
{
    return std::sqrt((c + b) * k * a / ((a + c) * b));
}

// Takes the middle-of-range values that carica stored. prendi_mescola uses it when there is no
// usable setup fraction.
void valori_pressione_dy::copia(const mescola_dy& m)
{
    peso_ottimale = m.peso_ottimale.valore;
    fatt_forma = m.fatt_forma.valore;
    press_impronta = m.press_impronta.valore;
    fatt_intaglio = m.fatt_intaglio.valore;
    fatt_drenaggio = m.fatt_drenaggio.valore;
    ky = m.ky.valore;
    radd_smorzamento = m.radd_smorzamento.valore;
    kz_carcassa = m.kz_carcassa.valore;
    kz_battistrada = m.kz_battistrada.valore;
    kx_carcassa = m.kx_carcassa.valore;
    kx_battistrada = m.kx_battistrada.valore;
    campanatura_lat = m.campanatura_lat.valore;
}

// Linear in g, where 0 is the minimum pressure and 1 the maximum. The fraction is not clamped, so
// a tyre hotter than its range extrapolates: minimum 200, span 50 and g = 1.2 give 260.
void valori_pressione_dy::interpola(const mescola_dy& m, float g)
{
    auto a = [g](const parametro_pressione_dy& p) { return p.valore_min + p.escursione * g; };
    peso_ottimale = a(m.peso_ottimale);
    fatt_forma = a(m.fatt_forma);
    press_impronta = a(m.press_impronta);
    fatt_intaglio = a(m.fatt_intaglio);
    fatt_drenaggio = a(m.fatt_drenaggio);
    ky = a(m.ky);
    radd_smorzamento = a(m.radd_smorzamento);
    kz_carcassa = a(m.kz_carcassa);
    kz_battistrada = a(m.kz_battistrada);
    kx_carcassa = a(m.kx_carcassa);
    kx_battistrada = a(m.kx_battistrada);
    campanatura_lat = a(m.campanatura_lat);
}

// ---------------------------------------------------------------------------------------------
// Compound tables.

namespace {
// Registered by the path of their file; a hit is shared only when its numbers are those just read.
cache<tabella_mescole_dy*, 256> cache_mescole;
}  // namespace

tabella_mescole_dy::tabella_mescole_dy() : oggetto(crea_etichetta("MESC")) {}

// The cache holds plain pointers, so a dying table must leave it first, or a later lookup by path
// would find freed memory.
tabella_mescole_dy::~tabella_mescole_dy() { cache_mescole.rimuovi(this); }

int32_t tabella_mescole_dy::condivise() { return cache_mescole.numero; }

// Works out what the contact needs from the numbers of the file. It reads the table's pressure
// limits, so the constructor copies those in before calling it.
void tabella_mescole_dy::deriva_leggi()
{
    for (int c = 0; c < numero; c++) {
        mescola_dy& m = mescole[c];
        m.t0 = temperatura_riferimento(m);
        m.conduzione = m.conduc_termica.valore / m.spessore_contatto.valore;
        float w0 = m.peso_ottimale.valore_min, w1 = m.peso_ottimale.valore_min + m.peso_ottimale.escursione;
        float q0 = m.press_impronta.valore_min, q1 = m.press_impronta.valore_min + m.press_impronta.escursione;
        // The first law gives the best inflation pressure for a load, the second the pressure in
        // the contact patch for a load. distribuisci_pressione evaluates both at each contact,
        // from the load of that moment.
        legge_potenza(pressione_minima, pressione_massima, w0, w1, m.c1, m.e1);
        legge_potenza(q0, q1, w0, w1, m.c2, m.e2);
    }
}

bool tabella_mescole_dy::uguale(const tabella_mescole_dy& altra) const
{
    // Bit patterns, so that a NaN read from a file still compares equal to itself.
    auto stessi = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // The pressure limits count too, because the derived laws depend on them: equal compound lines
    // with other limits would need other laws. The derived values themselves need no comparison,
    // since equal inputs give equal results.
    if (numero != altra.numero || !stessi(pressione_minima, altra.pressione_minima) ||
        !stessi(pressione_massima, altra.pressione_massima))
        return false;
    for (int c = 0; c < numero; c++) {
        const mescola_dy& a = mescole[c];
        const mescola_dy& b = altra.mescole[c];
        for (const voce_mescola& v : voci_mescola) {
            if (v.semplice != nullptr) {
                if (!stessi((a.*v.semplice).valore, (b.*v.semplice).valore) ||
                    !stessi((a.*v.semplice).valore2, (b.*v.semplice).valore2))
                    return false;
            } else if (!stessi((a.*v.pressione).valore_min, (b.*v.pressione).valore_min) ||
                       !stessi((a.*v.pressione).escursione, (b.*v.pressione).escursione) ||
                       !stessi((a.*v.pressione).valore, (b.*v.pressione).valore)) {
                return false;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tyre: construction, file, setup.

ruota_ttm_dy::ruota_ttm_dy(const char* nome, cinematica_dy* genitore, float x, float y, float z)
    : ruota_dy(nome),
      momento(0.0),
      impulso(0.0f),
      secondaria(0.0f),
      vel_rotolamento(0.0f),
      affondamento(0.0f),
      stato_laterale(0.0),
      stato_longitudinale(0.0),
      campanatura_dinamica(0.0),
      scala_x1(1.0f),
      scala_x2(1.0f),
      smorzamento_radiale(0.0f),
      momento_allineante(0.0f),
      temperature{},
      calore{},
      pressione_calda(0.0f),
      degrado_termico(0.0),
      usura_spessore(0.0),
      orientamento{1.0f, 0.0f, 0.0f, 0.0f},
      momento_salvato(0.0f),
      chiave_slittamento(0.0f),
      pendenza_slittamento(0.0f),
      tempo_chiave_slittamento(0),
      mescole(nullptr),
      tabella_(nullptr)
{
    {
        tabella_mescole_dy* letta = new tabella_mescole_dy();
        // An exception leaving a constructor means that this class's destructor does not run, so
        // the half-read table has to be released here before the error goes on.
        try {
            file f(percorso_componente(nome), file_lettura_binaria);
            carica(f, *letta);
        } catch (...) {
            rilascia(letta);
            throw;
        }
        letta->pressione_minima = pressione_setup.minimo;
        letta->pressione_massima = pressione_setup.massimo;
        letta->deriva_leggi();
        // A second wheel of the same file shares the first one's table; a file rewritten since then
        // reads other numbers and gets a table of its own.
        const char* percorso = percorso_componente(nome);
        // The reference that comes with a found table is either kept in tabella_, to be released
        // by the destructor, or given back below when the numbers differ.
        tabella_mescole_dy* condivisa = cache_mescole.trova(percorso);
        if (condivisa != nullptr && condivisa->uguale(*letta)) {
            rilascia(letta);
            tabella_ = condivisa;
        } else {
            rilascia(condivisa);
            if (condivisa == nullptr)
                cache_mescole.registra(percorso, letta);
            tabella_ = letta;
        }
        mescole = tabella_->mescole;
    }

    // The rest position goes both into the frame and into posizione_mozzo. At each step aggiorna
    // copies posizione_mozzo into the frame again, so code that moves the hub has to change
    // posizione_mozzo.
    cinematica_dy* c = new cinematica_dy();
    c->matrice_locale[3][0] = x;
    c->matrice_locale[3][1] = y;
    c->matrice_locale[3][2] = z;
    c->imposta_genitore(genitore);
    posizione_mozzo[0] = x;
    posizione_mozzo[1] = y;
    posizione_mozzo[2] = z;

    sagoma_dy* s = crea_sagoma(SAGOMA_RUOTA, 0, 0, raggio.valore);
    // The axle is the local x axis: the width lies along x, half on each side of the hub.
    float w = larghezza.valore * 0.5f;
    s->imposta(-w, w, -raggio.valore, raggio.valore, -bombatura.valore, bombatura.valore);
    s->imposta_cinematica(c);
    imposta_cinematica(c);
    aggiungi_sagoma(s);
    rilascia(s);
    rilascia(c);

    // Must come last: it resets the frame through cinematica and reads the compound from tabella_,
    // so both have to be in place.
    azzera();
}

// Largest compound limit a tyre file may name; far above the table, well inside an int.
constexpr float LIMITE_NUMERO_MESCOLA = 1.0e6f;

// Gives back one reference only, since the same table may still serve other wheels of the same
// file.
ruota_ttm_dy::~ruota_ttm_dy() { rilascia(tabella_); }

// Reads the file strictly in order, each label being taken as a token before its numbers, so the
// sequence of the calls is the file format. Values are stored already scaled to per-step units.
// The checks catch what would later be a division by zero or a logarithm of a number that is not
// positive.
void ruota_ttm_dy::carica(file& f, tabella_mescole_dy& tabella)
{
    RICHIEDI_INTESTAZIONE_DYX(f, "RUOTA", "4.0", "File ruota non compatibile DYXM");
    lettore_dyx l(f);

    leggi_parametro(l, massa, "MASSA", 1.0f);
    leggi_parametro(l, inerzia_file, "INERZIA", 1.0f);
    leggi_parametro(l, relax_inerzia, "RELAXINERZIA", KMH);

    const char* t = l.token();
    // The rim lines are optional. Without them the token just read is already the label of the
    // width, so the other branch only fills in defaults, while this one has to consume that label
    // itself after the rim values.
    if (t != nullptr && t[0] == 'R') {
        l.numero(raggio_cerchio.valore);
        controlla_valore("RCERCHIO", raggio_cerchio.valore);
        leggi_parametro(l, k_cerchio, "KCERC", 0.00392f);
        leggi_parametro(l, l_cerchio, "LCERC", 0.002f);
        l.token();
    } else {
        // These defaults are already in internal units, unlike the file's values: 3.92 is what a
        // KCERC of 1000 becomes, and 40 what an LCERC of 20000 becomes.
        raggio_cerchio.valore = 0.175f;
        k_cerchio.valore = 3.92f;
        l_cerchio.valore = 40.0f;
    }
    l.numero(larghezza.valore);
    controlla_valore("LARGHEZZA", larghezza.valore);

    leggi_parametro(l, raggio, "RAGGIO", 1.0f);
    leggi_parametro(l, bombatura, "BOMBATURA", 1.0f);
    leggi_regolazione(l, pressione_setup, "PRESSIONE", 0.4f);
    // The contact laws divide by the hot pressure: positive limits keep it positive.
    if (!(pressione_setup.minimo > 0.0f && pressione_setup.massimo > 0.0f &&
          std::isfinite(pressione_setup.minimo) && std::isfinite(pressione_setup.massimo)))
        ERRORE_DY("Limiti pressione non positivi in ruota!");

    // MESCOLA min max steps: the maximum is the number of compounds, the index starts at the minimum.
    mescola.etichetta = "MESCOLA";
    mescola.scala = 1;
    l.token();
    // Read as floats and range-checked before the cast, because converting a float that an int
    // cannot hold is undefined behaviour in C++.
    float primo = 0.0f, secondo = 0.0f;
    l.numero(primo);
    l.numero(secondo);
    l.intero(mescola.passi);
    // Compound numbers: a limit no integer can hold (or not a number) is a broken file, not a cast.
    if (!(std::fabs(primo) <= LIMITE_NUMERO_MESCOLA && std::fabs(secondo) <= LIMITE_NUMERO_MESCOLA))
        ERRORE_DY("Limiti mescola non validi in ruota!");
    mescola.minimo = static_cast<int32_t>(primo) * mescola.scala;
    mescola.massimo = static_cast<int32_t>(secondo) * mescola.scala;
    mescola.valore = mescola.minimo;
    // The loop below writes tabella.mescole[c] for each c under this count, so the limit of the
    // array has to be checked first. The check for at least one compound lets indice_mescola fall
    // back on N - 1.
    if (mescola.massimo > MAX_MESCOLE_DY)
        ERRORE_DY("Troppe mescole definite in ruota!");
    if (mescola.massimo < 1)
        ERRORE_DY("Nessuna mescola definita in ruota!");
    tabella.numero = mescola.massimo;

    l.token();
    const char* modello = l.token();
    // Both model names lead to the same model number, 1; anything else is refused.
    if (modello == nullptr ||
        (std::strcmp(modello, "TERMOMECCANICO1") != 0 && std::strcmp(modello, "TERMOTERRAMECCANICO1") != 0))
        ERRORE_DY("Modello attrito sconosciuto!");
    modello_attrito.valore = 1;

    for (int c = 0; c < tabella.numero; c++) {
        mescola_dy& m = tabella.mescole[c];
        for (const voce_mescola& v : voci_mescola) {
            // The last line of a compound also has two numbers, but they are a pair of limits and
            // not values at two pressures, so it is read into valore and valore2.
            if (v.semplice == &mescola_dy::limite_ottimo_ia) {
                leggi_parametro_doppio(l, m.limite_ottimo_ia, v.etichetta, v.scala);
            } else if (v.semplice != nullptr) {
                leggi_parametro(l, m.*v.semplice, v.etichetta, v.scala);
            } else {
                parametro_pressione_dy& p = m.*v.pressione;
                p.etichetta = v.etichetta;
                p.scala = v.scala;
                l.token();
                // The seeds are the record's present values in file units. After reading, the
                // minimum and the span are stored, not the two ends: with scale 0.0000392, the
                // numbers 300 and 500 become 0.01176 and a span of 0.00784, and valore becomes the
                // middle, 0.01568.
                float a = p.valore_min / v.scala, b = (p.valore_min + p.escursione) / v.scala;
                l.numero(a);
                l.numero(b);
                p.valore_min = a * v.scala;
                p.escursione = b * v.scala - p.valore_min;
                controlla_valore(v.etichetta, a * v.scala);
                controlla_valore(v.etichetta, b * v.scala);
                p.valore = p.valore_min + p.escursione / 2.0f;
            }
        }
        // The laws of the contact patch take logarithms of these: a zero would poison every force.
        if (!(m.peso_ottimale.valore_min > 0.0f && m.peso_ottimale.valore_min + m.peso_ottimale.escursione > 0.0f &&
              m.press_impronta.valore_min > 0.0f &&
              m.press_impronta.valore_min + m.press_impronta.escursione > 0.0f))
            ERRORE_DY("Carico o pressione ottimale non positivi in ruota!");
        // Every step divides by these.
        const float divisori[] = {m.spessore_contatto.valore, m.capac_termica.valore, m.delta_log_fa.valore,
                                  m.vel_dimezz_impronta.valore, m.sovrap_delta_pres.valore,
                                  m.sovrap_campanatura.valore, m.max_degrado.valore, m.max_usura.valore,
                                  m.campanatura_lat.valore_min, m.campanatura_lat.valore_min + m.campanatura_lat.escursione,
                                  m.radd_smorzamento.valore_min,
                                  m.radd_smorzamento.valore_min + m.radd_smorzamento.escursione};
        // A NaN passes the test against zero, because it is unequal to everything, so it is
        // isfinite that turns it away.
        for (float d : divisori)
            if (!(d != 0.0f && std::isfinite(d)))
                ERRORE_DY("Parametro di mescola nullo in ruota!");
        // The hot-pressure law divides by the reference temperature in kelvin.
        const float kelvin = 273.0f + temperatura_riferimento(m);
        // With the reference at (4 - LOGFA) * 8 degrees, a LOGFA of 38.125 gives exactly -273 and
        // is refused, as is anything above it.
        if (!(kelvin > 0.0f && std::isfinite(kelvin)))
            ERRORE_DY("Temperatura di riferimento non sopra lo zero assoluto in ruota!");
    }

    leggi_parametro(l, max_vel_sverg, "MAXVELSVERG", KMH);
    leggi_parametro(l, max_vel_lat, "MAXVELLAT", KMH);
    leggi_parametro(l, max_vel_long, "MAXVELLONG", KMH);
    leggi_parametro(l, max_vel_vert, "MAXVELVERT", KMH);

    // The step divides by radius and inertia, and the heat balance by width times radius. The
    // comparison is negated so that a NaN fails it too.
    if (!(raggio.valore > 0.0f && larghezza.valore > 0.0f && inerzia_file.valore > 0.0f))
        ERRORE_DY("Raggio, larghezza o inerzia non positivi in ruota!");
}

// The setting may reach the number of compounds, while the last index is one less: with three
// compounds, a setting of 3 gives 2. Negative settings give 0.
int32_t ruota_ttm_dy::indice_mescola() const
{
    int32_t i = mescola.valore;
    if (i >= tabella_->numero)
        i = tabella_->numero - 1;
    if (i < 0)
        i = 0;
    return i;
}

// Fixes the compound in use and its pressure-dependent values together, so that the two do not
// come from different compounds. valore_in_uso_ keeps the setting as given, before clamping.
void ruota_ttm_dy::prendi_mescola()
{
    valore_in_uso_ = mescola.valore;
    in_uso_ = &tabella_->mescole[indice_mescola()];
    // A NaN is unequal to itself, so this asks whether a setup fraction exists. applica_setup
    // computes none when the pressure limits coincide, as that would divide by zero.
    if (interpolazione_setup_ == interpolazione_setup_)
        pressioni_.interpola(*in_uso_, interpolazione_setup_);
    else
        pressioni_.copia(*in_uso_);
}

// Covers the numbers of the file for all compounds, not only the one fitted, and leaves out the
// chosen compound, the temperatures and the wear. Wheels of the same file thus agree whatever
// their setup or state.
uint32_t ruota_ttm_dy::calcola_checksum(uint32_t seme)
{
    uint32_t s = seme;
    s = somma_checksum(s, mescola.massimo);
    s = somma_checksum(s, mescola.minimo);
    s = somma_checksum(s, massa.valore);
    s = somma_checksum(s, inerzia_file.valore);
    s = somma_checksum(s, relax_inerzia.valore);
    s = somma_checksum(s, larghezza.valore);
    s = somma_checksum(s, raggio.valore);
    s = somma_intervallo(s, pressione_setup);
    s = somma_checksum(s, modello_attrito.valore);
    s = somma_checksum(s, max_vel_sverg.valore);
    s = somma_checksum(s, max_vel_lat.valore);
    s = somma_checksum(s, max_vel_long.valore);
    s = somma_checksum(s, max_vel_vert.valore);
    // The file's numbers: the pressure-dependent ones at the middle of the range, as read.
    for (int c = 0; c < tabella_->numero; c++) {
        const mescola_dy& m = tabella_->mescole[c];
        for (const voce_mescola& v : voci_mescola) {
            if (v.semplice != nullptr) {
                s = somma_checksum(s, (m.*v.semplice).valore);
                if (v.semplice == &mescola_dy::limite_ottimo_ia)
                    s = somma_checksum(s, m.limite_ottimo_ia.valore2);
            } else {
                // Middle and minimum together fix the whole line, since the maximum is twice the
                // middle less the minimum.
                s = somma_checksum(s, (m.*v.pressione).valore);
                s = somma_checksum(s, (m.*v.pressione).valore_min);
            }
        }
    }
    return s;
}

void ruota_ttm_dy::scrivi_setup(file& f)
{
    scrivi_regolazione_setup(f, pressione_setup);
    std::fprintf(f.flusso, "%s %f\n", mescola.etichetta, static_cast<float>(mescola.valore / mescola.scala));
}

// Reads in the order in which scrivi_setup writes: pressure, then compound. It only stores the
// settings; hot pressure and setup fraction follow when applica_setup runs.
void ruota_ttm_dy::leggi_setup(file& f)
{
    lettore_dyx l(f);
    leggi_regolazione_setup(l, pressione_setup);
    l.token();
    float v = static_cast<float>(mescola.valore / mescola.scala);
    // Not a number keeps the compound; a number no integer holds is brought into range before the cast.
    if (l.numero(v) && v == v) {
        if (std::fabs(v) > LIMITE_NUMERO_MESCOLA)
            v = std::copysign(LIMITE_NUMERO_MESCOLA, v);
        int32_t i = static_cast<int32_t>(v) * mescola.scala;
        // The limits are put in order first, as a file may give them reversed. With limits 0 and 4
        // and four compounds loaded, the top is lowered to 3, and a stored 7 becomes 3.
        int32_t lo = mescola.minimo < mescola.massimo ? mescola.minimo : mescola.massimo;
        int32_t hi = mescola.minimo < mescola.massimo ? mescola.massimo : mescola.minimo;
        // The range's top is the number of compounds: the last loaded compound is N - 1.
        if (hi > tabella_->numero - 1)
            hi = tabella_->numero - 1;
        if (lo > hi)
            lo = hi;
        mescola.valore = i < lo ? lo : (i > hi ? hi : i);
    }
}

// The caller has to make sure that the limits differ, or this divides by zero. With limits 0.4 and
// 0.8, a hot pressure of 0.9 gives 1.25, beyond the range on purpose of interpola.
void ruota_ttm_dy::interpola_pressione(float p)
{
    float g = (p - pressione_setup.minimo) / (pressione_setup.massimo - pressione_setup.minimo);
    const mescola_dy& m = mescola_attuale();
    pressioni_.interpola(m, g);
}

// Brings the tyre to its cold setup state: hot pressure equal to the setup pressure until the next
// aggiorna works it out from the carcass temperature.
void ruota_ttm_dy::applica_setup()
{
    pressione_calda = pressione_setup.valore;
    inerzia = inerzia_file.valore;
    // Every compound starts from the setup pressure: the one in use now, any other when it is fitted.
    if (pressione_setup.minimo != pressione_setup.massimo)
        interpolazione_setup_ = (pressione_setup.valore - pressione_setup.minimo) /
                                (pressione_setup.massimo - pressione_setup.minimo);
    // Has to follow the fraction above, which prendi_mescola reads.
    prendi_mescola();
}

// Back to the starting state: no spin, no slip, no wear, and tyre at the reference temperature.
// The chosen compound is kept. The pressure setting is renewed before applica_setup, which derives
// hot pressure and stiffnesses from it.
void ruota_ttm_dy::azzera()
{
    componente_dinamico_dy::azzera();
    inerzia = inerzia_file.valore;

    velocita_rotazione = 0.0f;
    angolo_sterzata = 0.0f;
    convergenza = 0.0f;
    campanatura = 0.0f;
    slittamento_longitudinale = 0.0f;
    angolo_rotolamento = 0.0f;
    carico_normale = 0.0f;
    misura_strisciamento = 0.0f;
    potenza_attrito = 0.0f;
    livello_superficie = 0.0f;
    max_vel_avvicinamento = 0.0f;
    flag_ultimo_contatto = 0;
    direzione_urto[0] = 0.0f;
    direzione_urto[1] = 0.0f;
    direzione_urto[2] = 1.0f;
    punto_contatto[0] = punto_contatto[1] = punto_contatto[2] = 0.0f;
    momento_asse_sterzo = 0.0f;
    momento_aderenza = 0.0f;
    momento_allineante = 0.0f;
    impulso = 0.0f;
    secondaria = 0.0f;

    pressione_setup.valore = meta(pressione_setup);

    orientamento[0] = 1.0f;
    orientamento[1] = orientamento[2] = orientamento[3] = 0.0f;
    scala_x1 = 1.0f;
    scala_x2 = 1.0f;
    stato_laterale = 0.0;
    stato_longitudinale = 0.0;
    campanatura_dinamica = 0.0;
    vel_rotolamento = 0.0f;

    const mescola_dy& m = mescola_attuale();
    for (float& t : temperature)
        t = m.t0;
    calore[0] = calore[1] = calore[2] = 0.0f;
    momento = 0.0;
    affondamento = 0.0f;
    degrado_termico = 0.0;
    usura_spessore = 0.0;
    smorzamento_radiale = m.smorzamento.valore;

    applica_setup();

    // Only the rotation part becomes the identity; row 3, the position of the hub, stays as it is.
    if (cinematica != nullptr) {
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                cinematica->matrice_locale[i][j] = i == j ? 1.0f : 0.0f;
        cinematica->aggiorna();
    }
}

// New tyres remove the puncture, wear and heat, but the DANNEGGIATA bit stays, because bent
// suspension is not mended by a tyre. Spin is kept as well.
void ruota_ttm_dy::monta_gomme_nuove()
{
    flag &= ~FORATA;
    const mescola_dy& m = mescola_attuale();
    for (float& t : temperature)
        t = m.t0;
    degrado_termico = 0.0;
    usura_spessore = 0.0;
    applica_setup();
}

// ---------------------------------------------------------------------------------------------
// Wheel interface.

float ruota_ttm_dy::risolvi_accoppiamento(float inerzia_sopra)
{
    // Shares the pending impulse with the inertia coupled above, so that both change speed by the
    // same c. With a net impulse of 3, own inertia 1 and 2 above, c is 1: the wheel hands over 2
    // and keeps 1, which is its own inertia times c.
    float c = (impulso - coppia[0]) / (inerzia + inerzia_sopra);
    impulso -= inerzia_sopra * c;
    return c;
}

// The counterpart of risolvi_accoppiamento: a change of speed imposed from above becomes an
// impulse through the wheel's own inertia.
void ruota_ttm_dy::applica_coppia(float delta_velocita) { impulso += delta_velocita * inerzia; }

void ruota_ttm_dy::aggiungi_velocita(bool anche_secondaria, float valore)
{
    impulso += valore;
    if (anche_secondaria)
        secondaria += valore;
}

// The spin momentum this step will end with, not divided by the inertia. Its sign is opposite to
// velocita_rotazione, which is -momento / inerzia. It is meaningful only before calcola_dinamica,
// which gives impulso and coppia[0] another meaning.
float ruota_ttm_dy::velocita_relativa()
{
    return static_cast<float>(coppia[0] + momento - impulso);
}

// Zones 0 to 2 are the tread across the width and 3 to 5 the carcass beneath them. A zone outside
// 0 to 8 gives 0 instead of reading past the array.
float ruota_ttm_dy::temperatura(int zona)
{
    if (zona < 0 || zona > 8)
        return 0.0f;
    return temperature[zona];
}

float ruota_ttm_dy::usura()
{
    return static_cast<float>(usura_spessore / mescola_attuale().spessore_tot.valore);
}

// Averages the carcass only. The tread zones keep their differences, and conduction in aggiorna
// then draws them towards the common value.
float ruota_ttm_dy::uniforma_temperature()
{
    float media = (temperature[3] + temperature[4] + temperature[5]) / 3.0f;
    temperature[3] = temperature[4] = temperature[5] = media;
    return media;
}

// The inverse of usura: 0.5 means half of the total thickness gone. It sets neither the puncture
// bit nor the thermal degradation.
void ruota_ttm_dy::imposta_usura(float frazione)
{
    usura_spessore = frazione * mescola_attuale().spessore_tot.valore;
}

// ---------------------------------------------------------------------------------------------
// Contact force model.

void ruota_ttm_dy::distribuisci_pressione(const mescola_dy& m, float carico, float k,
                                          distribuzione_pressione_dy& out) const
{
    // Best pressure for this load, then the patch area as load over patch pressure: carico / (c2 *
    // carico^e2) is the power below. The load must be positive, which the 1 kgf threshold in
    // calcola_contatto ensures.
    float p_ottima = m.c1 * std::pow(carico, m.e1);
    out.area = std::pow(carico, 1.0f - m.e2) / m.c2;
    // Positive when the tyre is softer than its load asks for, negative when it is too hard. b is
    // the same kind of measure for the tilt against the ground.
    float f = (p_ottima - pressione_calda) / (pressione_calda * m.sovrap_delta_pres.valore);
    float b = k / m.sovrap_campanatura.valore;
    // A driver of the computer feels a tenth of both errors, and in spread, which takes the
    // squares, a hundredth.
    if (guida_ia()) {
        f *= 0.1f;
        b *= 0.1f;
    }
    // Maps any error into the range 0 to 2, with 1 for none. The arguments come in opposite pairs,
    // so the four weights add up to 4. A soft tyre with f = 1 and no tilt gives 1.5, 0.5, 0.5 and
    // 1.5: the shoulders carry the load.
    auto w = [](float x) { return x / (std::fabs(x) + 1.0f) + 1.0f; };
    out.w[0] = w(b + f);
    out.w[1] = w(b - f);
    out.w[2] = w(-f - b);
    out.w[3] = w(f - b);
    out.spread = f * f + 1.0f + b * b;
}

float ruota_ttm_dy::calcola_aderenza_picco(const contatto_dy& c, const mescola_dy& m, float carico, float area,
                                           float v, float t)
{
    // Distance from the grip peak in decades of frequency, in units of DELTALOGFADIMEZZAM; 8
    // degrees of rubber temperature weigh as much as one decade. With offset 4, log_fa -6, 80
    // degrees and a slip of 1 m/s, the sum 4 + 0 + 6 - 10 is 0, the peak; at x = 1 grip is half.
    // The floor of 0.001 keeps a zero slip out of the logarithm.
    float x = (c.superficie.offset_log_frequenza + std::log10(massimo(0.001f, 500.0f * v)) - m.log_fa.valore -
               t * 0.125f) /
              m.delta_log_fa.valore;
    return (m.g0.valore * c.superficie.peso_carico * carico + m.p0.valore * c.superficie.peso_area * area) /
           (x * x + 1.0f);
}

// Turns the penetration depth into the normal load. It has to run before calcola_contatto, which
// reads c.carico and the capped depth. Spring, damping and rim add up, and the sinkage into soft
// ground is taken off the depth first.
void ruota_ttm_dy::fornisci_parametri_contatto(contatto_dy& c)
{
    const valori_pressione_dy& pv = pressioni_attuali();
    const float R = raggio.valore;
    float d = c.profondita;
    // A depth beyond the radius would put the hub below the ground and make the rolling radius R -
    // d negative in calcola_contatto.
    if (d > R)
        c.profondita = d = R;
    if ((c.superficie.flag & 0xf000) == 0) {
        if ((c.superficie.flag & 0xc00) == 0xc00) {
            // The rut depth goes with half the length of the contact chord. It only grows here;
            // calcola_contatto lets it shrink as the wheel moves on, and aggiorna while the wheel
            // is off the ground.
            float s = c.superficie.affondamento * std::sqrt(2.0f * R * d);
            if (s > affondamento)
                affondamento = s;
        }
        d -= affondamento;
    }
    if (d < 0.0f)
        d = 0.0f;

    float n = pv.ky * d;
    if (flag & FORATA)
        n *= 0.125f;

    // Radial damping: without motion along the normal there is none (the sign of a zero would
    // otherwise decide a full-size push).
    float vn = c.velocita_avvicinamento;
    float h = std::sqrt(2.0f * R * d);
    float q = h;
    // The damping arm is vn / spin while the wheel rolls fast, and at most the half chord h. The
    // test also guards the division: it can hold only if the spin is not zero. With spin 0.1, h =
    // 0.0775 and vn = 0.001, the arm is 0.01.
    if (std::fabs(velocita_rotazione) * h > std::fabs(vn))
        q = std::fabs(vn / velocita_rotazione);
    q = vn > 0.0f ? q : (vn < 0.0f ? -q : 0.0f);
    n += 2.0f * smorzamento_radiale * q;

    // What the depth exceeds the sidewall height by; tilt shortens that height. With radius 0.3,
    // rim 0.2 and an upright wheel, a depth of 0.11 puts the rim 0.01 into the ground. Damping is
    // held to e at most, so it builds up from zero at first touch.
    float e = d - (R - raggio_cerchio.valore) * (1.0f - c.normale[0] * c.normale[0]);
    if (e > 0.0f)
        n += k_cerchio.valore * e + l_cerchio.valore * minimo(vn, e);

    // On fast rebound the damping can outweigh the spring, but the ground only pushes.
    if (n < 0.0f)
        n = 0.0f;
    c.carico = n;
    carico_normale = n;
    // A surface with no kind bits gets a coefficient of 1, so its friction limit in
    // calcola_contatto equals the load.
    if ((c.superficie.flag & 0x300) == 0)
        c.superficie.attrito = 1.0f;
}

// Adds one contact's force and torque, in wheel axes, to the outputs. The order inside matters:
// pressure split and heat, friction limit, split of that limit between the two directions, relaxed
// slip forces, then wear and moments, which need the final forces. It leaves heat, slip state and
// dynamic camber for aggiorna and for the next contact.
void ruota_ttm_dy::calcola_contatto(contatto_dy& c, float forza_out[3], float coppia_out[3])
{
    // Returning before COMPONENTE_CONTATTO is set makes such a light touch count as being in the
    // air, unless another contact sets the flag.
    if (c.carico < UN_KGF)
        return;

    const mescola_dy& m = mescola_attuale();
    const valori_pressione_dy& pv = pressioni_;
    const bool ia = guida_ia();
    const bool riproduzione = in_riproduzione();
    const uint32_t tipo = c.superficie.flag & 0x300;
    const float* nr = c.normale;
    const float N = c.carico;
    const float d = c.profondita;
    const float R = raggio.valore;
    const float vr = (R - d) * std::fabs(velocita_rotazione);
    const float u = std::sqrt(8.0f * R * d);
    // Tilt against the ground plus the tilt the lateral force caused at the previous contact.
    // Using the earlier value avoids solving force and tilt together.
    const float k = nr[0] + static_cast<float>(campanatura_dinamica);
    const float radice_d8r = std::sqrt(d / (8.0f * R));

    flag |= COMPONENTE_CONTATTO;
    flag_ultimo_contatto = c.superficie.flag;

    max_vel_avvicinamento = massimo(max_vel_avvicinamento, c.velocita_avvicinamento);
    max_vel_avvicinamento = massimo(max_vel_avvicinamento, 0.02f * vr * radice_d8r);

    trasforma_punto(c.punto, cinematica->matrice_mondo, punto_contatto);

    // Damage is decided only while the simulation is live, since playback takes the bit from the
    // recording. Each component of the approach speed has its own limit, and the direction is kept
    // because aggiorna bends the toe by its z part.
    if (!riproduzione && c.velocita_avvicinamento > 0.0f && (flag_simulazione & SIMULAZIONE_DANNI)) {
        float urto[3] = {nr[0] * c.velocita_avvicinamento, nr[1] * c.velocita_avvicinamento,
                         nr[2] * c.velocita_avvicinamento};
        if (std::fabs(urto[0]) > max_vel_lat.valore || std::fabs(urto[1]) > max_vel_vert.valore ||
            std::fabs(urto[2]) > max_vel_long.valore) {
            flag |= DANNEGGIATA;
            direzione_urto[0] = nr[0];
            direzione_urto[1] = nr[1];
            direzione_urto[2] = nr[2];
        }
    }

    // The rolling loss as a plain magnitude. It is needed unsigned for the heat below, and gets
    // its direction only after the friction limit is known.
    float asse = smorzamento_radiale * 2.0f * R * d;
    float fv[3] = {nr[0] * N, nr[1] * N, nr[2] * N};

    // Ground velocity of the wheel centre and slip velocity of the point, both in the ground plane.
    const float* va = cinematica->vel_lineare_ass;
    float vn_centro = prodotto_scalare(va, nr);
    float g[3] = {va[0] - nr[0] * vn_centro, va[1] - nr[1] * vn_centro, va[2] - nr[2] * vn_centro};
    float vn_punto = prodotto_scalare(c.velocita, nr);
    float s[3] = {c.velocita[0] - nr[0] * vn_punto, c.velocita[1] - nr[1] * vn_punto,
                  c.velocita[2] - nr[2] * vn_punto};
    float B = lunghezza(s);

    distribuzione_pressione_dy dp;
    distribuisci_pressione(m, N, k, dp);
    const float A = dp.area;

    // Heat from the ground, then from rolling.
    const float cap = m.capac_termica.valore;
    const float sc = m.spessore_contatto.valore;
    const float st = m.spessore_tot.valore;
    // vr / u is the inverse of the time a piece of tread spends in the patch: the shorter the
    // touch, the steeper the heat flow. A standing wheel gets zero here.
    float radice_h = std::sqrt(0.5f * cap * m.conduc_termica.valore * vr / u);
    float a_gomma = A * m.perc_pieni.valore;
    // calore is assigned here and only added to afterwards, so the air cooling of calcola_forze
    // counts only if it comes after the contact.
    for (int i = 0; i < 3; i++)
        calore[i] = (c.superficie.temperatura - temperature[i]) * a_gomma * radice_h;
    // Rolling loss per unit of thickness: the tread receives its share as heat, the carcass below
    // directly as temperature. The thickness st cancels out in dt, because both the carcass's
    // share and its mass are proportional to it.
    float C = std::fabs(velocita_rotazione * asse) / (sc + st);
    for (int i = 0; i < 3; i++)
        calore[i] += sc * C;
    if (st > 0.0f) {
        float dt = C / (6.28f * R * larghezza.valore * cap);
        temperature[3] += dt;
        temperature[4] += dt;
        temperature[5] += dt;
    }

    // Friction limit by surface kind.
    float D;
    if (tipo == 0x200) {
        // Speed shrinks the effective area: at VELOCITDIMEZZIMPRONTA, L is 1 and a perfectly
        // loaded patch, whose spread is 1, is halved.
        float L = vr / m.vel_dimezz_impronta.valore;
        float area_eff = m.perc_pieni.valore * A / (L * L + dp.spread);
        float T = (temperature[0] * dp.w[0] + temperature[1] * dp.w[1] + temperature[1] * dp.w[2] +
                   temperature[2] * dp.w[3]) *
                  0.25f;
        D = calcola_aderenza_picco(c, m, N, area_eff, B, T);
        if (!ia)
            D = D - static_cast<float>(degrado_termico) * D;
        livello_superficie = T * minimo(0.1f, u) / m.temp_sgumma.valore;
        misura_strisciamento = 100.0f * B;
        potenza_attrito = D * B;
    } else if (tipo == 0x300) {
        // Grip moves from plain friction, attrito * N, towards the full load and area grip of the
        // surface as the bite t grows against its resistance. UN_KGF keeps the divisor above zero.
        float t = pv.fatt_intaglio * N;
        const superficie_dy& sf = c.superficie;
        D = (sf.peso_carico * N + sf.peso_area * A - sf.attrito * N) * t / (A * sf.offset_log_frequenza + UN_KGF + t) +
            sf.attrito * N;
    } else {
        D = c.superficie.attrito * N;
    }

    float G = lunghezza(g);
    const uint32_t molle = c.superficie.flag & 0xc00;
    if (molle != 0) {
        B = massimo(B, vr);
        livello_superficie = B;
        if (molle == 0xc00) {
            livello_superficie = B * affondamento / -0.0027777778f;
            // A drag against the forward motion with a smooth sign: at 1 km/h it is half its full
            // size and at rest zero, so it cannot make a stopped wheel tremble.
            fv[2] -= N * c.superficie.affondamento * g[2] / (std::fabs(g[2]) + KMH);
        } else {
            livello_superficie = B * c.superficie.affondamento / -0.0027777778f;
            // The loss rises with the square of the ground speed and falls with pressure. It stops
            // at 99%, so the limit D stays above zero.
            D = D - minimo(pv.fatt_drenaggio * c.superficie.resistenza * G * G / pressione_calda, 0.99f) * D;
            float j = -G * c.superficie.resistenza * larghezza.valore * c.superficie.affondamento;
            fv[0] += g[0] * j;
            fv[1] += g[1] * j;
            fv[2] += g[2] * j;
        }
    }

    // The rut is left behind as the wheel travels: with a patch of 0.155 m and 0.0155 m travelled
    // in the step, about a tenth goes. KMH avoids a division by zero, and the outer maximum
    // prevents a negative depth at high speed.
    affondamento = massimo(0.0f, affondamento - G * affondamento / (KMH + u));
    if (flag & FORATA)
        D *= 0.7f;

    // Rolling resistance works against the spin and takes at most half of the momentum in a step,
    // so it cannot turn the wheel backwards. With momentum 4, a resistance of 3 becomes -2 and one
    // of 1 becomes -1; with no momentum it is zero.
    if (momento > 0.0)
        asse = massimo(-asse, static_cast<float>(-0.5 * momento));
    else
        asse = minimo(asse, static_cast<float>(-0.5 * momento));

    // Ground axes and slip speeds.
    const float el_ax[3] = {nr[1] * nr[1] + nr[2] * nr[2], -nr[0] * nr[1], -nr[0] * nr[2]};
    const float ef_ax[3] = {0.0f, -nr[2], nr[1]};
    float sl = prodotto_scalare(el_ax, c.velocita);
    float sf = prodotto_scalare(ef_ax, c.velocita);
    // The slip components are handed back in the contact record. This overwrites the point's
    // velocity, so everything that needs the original has to be computed above.
    c.velocita[0] = sl;
    c.velocita[2] = sf;
    if (riproduzione)
        sf = slittamento_longitudinale;
    else
        slittamento_longitudinale = sf;
    // The floor of 1 km/h keeps the relaxation below from dividing by zero when the wheel stands.
    const float vm = massimo(vr, KMH);

    // Grip split between the two directions.
    float el, ef;
    if (ia) {
        // The computer's grip comes from its own factors, not from the direction of slip. With a
        // brake between 0.01 and 1.01, at most 0.5 of it counts, so q stays between 0.866 and 1;
        // it caps the lateral factor and raises the longitudinal one. Above 1.01 the brake value
        // itself scales the grip.
        float a = dati_guida_ia->parola[IA_ADERENZA_LATERALE];
        float b = dati_guida_ia->parola[IA_ADERENZA_LONGITUDINALE];
        float freno = comandi->canale[CANALE_FRENO].valore;
        el = a * D;
        if (freno > 0.01f) {
            if (freno > 1.01f) {
                ef = freno * D;
            } else {
                float p = minimo(0.5f, freno);
                float q = std::sqrt(1.0f - p * p);
                el = minimo(a, q) * D;
                ef = massimo(b, q) * D;
            }
        } else {
            ef = b * a * D;
        }
    } else {
        // A tilted wheel rolls along a curve, which amounts to a side slip; removing it here gives
        // camber thrust. The limit D is then split along the slip: components 3 and 4 get 0.6 D
        // and 0.8 D, together D again.
        sl = sl - k * radice_d8r * vr;
        float mod = std::sqrt(sl * sl + sf * sf);
        if (mod > 1e-32f) {
            el = std::fabs(sl) / mod * D;
            ef = std::fabs(sf) / mod * D;
        } else {
            el = ef = D;
        }
    }

    const float ff = pv.fatt_forma;
    // Exponent for satura_forza: 6 up to the load ff, then falling towards 3, through 4.5 at twice
    // that load. A lower value makes the tyre reach its limit with less slip. Both formulas give 6
    // at N = ff, so there is no jump.
    const float n = N > ff ? (ff + N) * 3.0f / N : 6.0f;

    // Tread and carcass stiffnesses in series.
    float kz = pv.kz_battistrada * 8.0f * R * d;
    float kx = pv.kx_battistrada * 8.0f * R * d;
    // Yielding ground acts as one more spring in series with the tread, softer when it resists
    // less grip. It is left out at walking pace and below 1 km/h.
    if (molle == 0xc00 && vr > KMH) {
        kz = kz * u * D / (c.superficie.resistenza * kz + u * D);
        kx = kx * u * D / (c.superficie.resistenza * kx + u * D);
    }
    float Kx = pv.kx_carcassa;
    float Kz = pv.kz_carcassa;
    if (flag & FORATA) {
        Kx *= 0.1f;
        Kz *= 0.1f;
    }
    // The tread's share of the stiffness. Multiplied by the carcass stiffness it gives both
    // springs in series, and in satura_forza it serves as the fraction of the limit up to which
    // the force stays elastic.
    const float ux = kx / (kx + Kx);
    const float uz = kz / (kz + Kz);
    const float yl = Kx * ux * sl;
    const float yf = Kz * uz * sf;

    // The part of the step charged to the old force. Each relaxation length below is at least
    // this, so the weight of the old state cannot turn negative and make the force oscillate.
    const float c4 = FRAZIONE_IMPLICITA * vm;
    float h, gl;
    if (!ia) {
        float totale = std::sqrt(yl * yl + yf * yf);
        // How far the combined slip exceeds what the limit allows; 1 means full grip. The limit is
        // multiplied by vm because yl and yf are force per distance times slip speed, not yet
        // forces.
        float sat = satura_forza(totale, D * vm, ux, n);
        float mm = totale > sat ? sat / totale : 1.0f;

        float Ll = satura_forza(std::fabs(yl), vm * el, ux, n);
        // Distance the tyre must roll for the force to build up, shortened by mm when it slides.
        // The state settles at Ll / vm, as 0.6 and 0.4 add up to 1. With vm = 0.05 and Z = 0.15,
        // the old force keeps a weight of 0.13 / 0.18, about 0.72, each step.
        float Z = massimo(minimo((u * Kx + 3.14f * R * kx) / (kx + Kx) * mm, 100.0f * vm), c4);
        scala_x1 = (scala_x1 * (Z - c4) + mm * vm) / (Z + 0.6f * vm);
        stato_laterale = ((Z - c4) * stato_laterale + segno(sl) * Ll) / (Z + 0.6f * vm);
        h = static_cast<float>(stato_laterale);

        float Lf = satura_forza(std::fabs(yf), vm * ef, uz, n);
        float Zf = massimo(minimo((u * Kz + 3.14f * R * kz) / (kz + Kz) * mm, 100.0f * vm), c4);
        stato_longitudinale = ((Zf - c4) * stato_longitudinale + segno(sf) * Lf) / (Zf + 0.6f * vm);
        gl = static_cast<float>(stato_longitudinale);
    } else {
        float* w = dati_guida_ia->parola;
        float z0 = massimo(u, c4);
        // Here the elastic force is relaxed first and limited afterwards, so the state may run
        // beyond the grip. That excess is what the computer driver is told about.
        stato_laterale = (yl + (z0 - c4) * stato_laterale) / (z0 + 0.6f * vm);
        float dl = static_cast<float>(std::fabs(stato_laterale));
        float Ll = satura_forza(dl, el, ux, n);
        scala_x1 = dl > Ll ? Ll / dl : 1.0f;
        h = segno(static_cast<float>(stato_laterale)) * Ll;
        // Only ground that is nearly level under the wheel counts; kerb sides and walls would
        // distort the sums. They are added up over the contacts, so their reader has to clear
        // them.
        if (nr[1] > 0.8f) {
            w[IA_FORZA_LATERALE] += h;
            w[IA_LIMITE_LATERALE] += el;
            float o = m.limite_ottimo_ia.valore;
            float a = (1.0f - o) * vm / 0.1f;
            w[IA_LIMITE_UTILE] += el - el * a;
            float e1;
            // The inverse of satura_forza: the elastic force whose limited value is the usable
            // grip el * (1 - a). With el = 100, ux = 0.5, n = 3 and a = 0.0625, e1 is 75 + 50 =
            // 125, which satura_forza turns back into 93.75. The first case is its straight part.
            if (ux >= 1.0f - a)
                e1 = el * (1.0f - a);
            else
                e1 = n * el * (1.0f - ux) * (1.0f - std::pow(a / (1.0f - ux), 1.0f / n)) + el * ux;
            w[IA_ECCESSO_LATERALE] += dl - e1;
        }
        stato_longitudinale = ((z0 - c4) * stato_longitudinale + yf) / (z0 + 0.6f * vm);
        float df = static_cast<float>(std::fabs(stato_longitudinale));
        float Lf = satura_forza(df, ef, uz, n);
        scala_x2 = df > Lf ? Lf / df : 1.0f;
        // e2 is the elastic force at which the limit is just reached. Anything beyond it is added
        // to eccesso instead of being lost.
        float e2 = uz >= 1.0f ? ef : (ef - uz * ef) * n + uz * ef;
        float eccesso = Lf + massimo(0.0f, df - e2);
        scala_x1 = minimo(scala_x1, scala_x2);
        float ef_prima = ef;
        ef = minimo(ef, eccesso);
        float spinta;
        if (stato_longitudinale < 0.0) {
            // Under braking, the ratio of available to demanded force, 1 or less as the wheel
            // tends to lock. The smallest value is kept, and UN_KGF on both sides keeps it at 1
            // when both forces vanish.
            w[IA_RAPPORTO_FRENATA] = minimo(w[IA_RAPPORTO_FRENATA], (ef_prima + UN_KGF) / (UN_KGF + eccesso));
            spinta = ef - eccesso;
        } else {
            spinta = eccesso - ef;
        }
        // The car receives only the force the ground can give, but the spin feels all of eccesso:
        // the difference goes straight into the wheel's impulse. With a limit of 100 and a demand
        // of 130, the body gets 100 and the wheel is pulled towards rolling by 130.
        impulso += spinta * (R - d);
        gl = stato_longitudinale < 0.0 ? -ef : ef;
    }

    // Both values take effect later: the tilt at the next contact, and the damping in the next
    // load calculation, where a tyre loaded sideways damps more.
    campanatura_dinamica = h / pv.campanatura_lat;
    smorzamento_radiale = std::fabs(h) * m.smorzamento.valore / pv.radd_smorzamento + m.smorzamento.valore;

    // The lever of the lateral force shrinks with scala_x1, so the aligning moment fades as the
    // tyre starts to slide, and the steering goes light before the limit.
    float trail = u * m.fatt_coppia.valore * scala_x1;
    float Zm = trail * h;
    momento_aderenza = (incidenza * R + trail) * D;

    if (tipo == 0x200) {
        // Slip speed times force is the friction work of the step. The shoulders take it by their
        // own weights, the middle zone by the mean of its two.
        float p = std::fabs(sl * h + sf * gl);
        calore[0] += dp.w[0] * p;
        calore[1] += 0.5f * p * (dp.w[2] + dp.w[1]);
        calore[2] += dp.w[3] * p;
        if (!riproduzione) {
            double dw = p / m.max_usura.valore;
            usura_spessore += dw;
            // Wear carries the heat-damaged rubber away, taking a layer of two contact thicknesses
            // as its depth. Near the end of the tread there is no fresh rubber left to expose, so
            // degradation no longer recovers.
            if (usura_spessore < st - 2.0f * sc)
                degrado_termico = degrado_termico - dw * degrado_termico / (2.0f * sc);
            if (usura_spessore > st) {
                // Worn through: stepping back by twice the wear just added holds the value around
                // the total thickness. The computer's tyres do not puncture from this.
                usura_spessore -= 2.0 * dw;
                if (!ia)
                    flag |= FORATA;
            }
        }
    }

    potenza_attrito *= 1.0f - scala_x1;
    if (livello_superficie > 0.0f)
        livello_superficie *= 1.0f - scala_x1;

    // The longitudinal force acts on the spin through the loaded radius. The minus sign follows
    // from the momentum being opposite to velocita_rotazione.
    asse -= (R - d) * gl;
    if (velocita_rotazione < 0.0f)
        Zm = -Zm;
    momento_allineante = Zm;

    float F[3] = {fv[0] + h * el_ax[0], fv[1] + h * el_ax[1] + gl * ef_ax[1], fv[2] + h * el_ax[2] + gl * ef_ax[2]};
    const float* p = c.punto;
    forza_out[0] += F[0];
    forza_out[1] += F[1];
    forza_out[2] += F[2];
    coppia_out[0] += asse;
    // The second and third rows are the cross product of contact point and force. The first is
    // left out on purpose: asse already holds the torque about the axle.
    coppia_out[1] += p[2] * F[0] - p[0] * F[2] + Zm;
    coppia_out[2] += p[0] * F[1] - p[1] * F[0];
}

// The air's part of the step, independent of the ground: drag on the spin and cooling of the
// tread. It adds to calore, so it belongs after the contact.
void ruota_ttm_dy::calcola_forze(terreno_dy* terreno, const ambiente_dy& ambiente, float forza_out[3],
                                 float coppia_out[3])
{
    const mescola_dy& m = mescola_attuale();
    float a = raggio.valore * velocita_rotazione;
    // Grows with the fourth power of the rim speed and keeps its sign. A positive coppia[0] slows
    // a positive spin, so this is a brake in both directions.
    coppia_out[0] += std::fabs(a * a * a) * a * m.drag_rotazione.valore * ambiente.densita;

    const float* vm = cinematica->vel_lineare_mondo;
    float rel[3] = {ambiente.vento[0] - vm[0], ambiente.vento[1] - vm[1], ambiente.vento[2] - vm[2]};
    // The wheel's own turning moves air past the tread, so spinning on the spot still cools. The
    // small constant in h is the cooling in still air.
    float w = massimo(lunghezza(rel), vel_rotolamento);
    float h = (w * 0.0000148f + 0.0000000472f) * m.raffred_aria.valore;
    for (int i = 0; i < 3; i++)
        calore[i] += (ambiente.temperatura - temperature[i]) * h;
}

// ---------------------------------------------------------------------------------------------
// Spin, orientation and heat.

void ruota_ttm_dy::calcola_dinamica(float forza_out[3], float coppia_out[3])
{
    float& A = coppia[0];
    // The momentum the step would end with, worked out before the swap below, while impulso is
    // still the drive's and coppia[0] the ground's.
    float c = static_cast<float>(A + momento - impulso);
    const float* v = cinematica->vel_lineare_mondo;
    if (c * momento < 0.0 && std::fabs(c) > 0.01 * std::fabs(momento) && prodotto_scalare(v, v) < VEL_FERMO2) {
        // A wheel at a standstill: the step would reverse it, so it turns back by at most 1%.
        stato_longitudinale = 0.0;
        // Chosen so that A + momento - impulso is exactly -0.01 * momento: a wheel with momentum
        // 10 that would end at -4 ends at -0.1. The stored longitudinal force is cleared, or it
        // would drive the wheel back and forth.
        impulso = static_cast<float>(A + momento + 0.01 * momento);
        secondaria = impulso;
    }
    float p = impulso;
    // From here on impulso is the net change of spin, which aggiorna subtracts from momento, and
    // coppia[0] is the drive impulse, which acts on the hub. Calling this twice in a step would
    // mix up the two.
    impulso = p - A;
    A = p;

    const float* w = cinematica->vel_angolare_ass;
    // Gyroscopic reaction: turning the hub while the wheel spins needs a torque across both axes,
    // and its opposite acts on the hub.
    coppia[1] -= static_cast<float>(w[2] * momento);
    coppia[2] += static_cast<float>(w[1] * momento);

    const float* a = braccio_sterzo;
    const float* F = forza;
    const float* T = coppia;
    // Moment about a steering axis that leans by inclinazione_perno: the torque about y less the
    // leaning share of the one about x, each with the lever of the force at braccio_sterzo.
    momento_asse_sterzo = (T[1] + a[2] * F[0] - a[0] * F[2]) -
                          inclinazione_perno * (T[0] + a[1] * F[2] - a[2] * F[1]);
}

namespace {
// Half-step rotation of a vector by the frame's own angular velocity (a, b, c = half of it).
void correggi_mezzo_passo(const float v[3], float a, float b, float c, float out[3])
{
    // The off-diagonal terms are the cross product with the half turn, and the squared terms the
    // second-order part of the cosine, so the length of the vector is nearly kept.
    out[0] = v[0] * (1.0f - 0.5f * (b * b + c * c)) - c * v[1] + b * v[2];
    out[1] = v[1] * (1.0f - 0.5f * (a * a + c * c)) + c * v[0] - a * v[2];
    out[2] = v[2] * (1.0f - 0.5f * (a * a + b * b)) - b * v[0] + a * v[1];
}
}  // namespace

// Closes the step: spin from the impulse, heat and hot pressure, hub orientation, then velocities
// of the frame. It uses up what calcola_contatto, calcola_forze and calcola_dinamica left behind
// and clears it, so it runs once per step and after them.
void ruota_ttm_dy::aggiorna(int tempo)
{
    const mescola_dy& m = mescola_attuale();
    const float R = raggio.valore;
    cinematica_dy* k = cinematica;

    // Spin.
    if (in_riproduzione()) {
        // The recorded slip at this moment lies on the line through the last key, and the spin is
        // what the frame's forward speed and that slip require together. No forces are involved.
        float s = (tempo - tempo_chiave_slittamento) * pendenza_slittamento + chiave_slittamento;
        float d = -k->vel_lineare_ass[2] - s;
        vel_rotolamento = std::fabs(d);
        velocita_rotazione = d / R;
    } else {
        momento -= impulso;
        velocita_rotazione = static_cast<float>(-momento / inerzia);
        vel_rotolamento = std::fabs(velocita_rotazione) * R;
    }
    // The momentum is rewritten with the speed; otherwise it would keep growing behind the cap and
    // the wheel would not slow down for a while.
    if (vel_rotolamento > VEL_MASSIMA) {
        vel_rotolamento = VEL_MASSIMA;
        velocita_rotazione = velocita_rotazione < 0.0f ? -VEL_MASSIMA / R : VEL_MASSIMA / R;
        momento = inerzia * -velocita_rotazione;
    }

    // Roll angle into [-3.1416, 3.1416]; a remainder keeps a huge step from looping.
    float rot = angolo_rotolamento - velocita_rotazione;
    if (rot > 3.1416f || rot < -3.1416f) {
        // fmod keeps the sign and leaves less than one turn, so a single correction is enough: 10
        // becomes 3.717 and then -2.566.
        rot = std::fmod(rot, 6.283f);
        while (rot > 3.1416f)
            rot -= 6.283f;
        while (rot < -3.1416f)
            rot += 6.283f;
    }
    angolo_rotolamento = rot;

    if (guida_ia()) {
        convergenza = 0.0f;
        registra_sterzata_ia(*dati_guida_ia, angolo_sterzata, k->matrice_locale[3][2]);
    }

    float g, gg;
    // A damaged wheel leans by 0.3 to its own side, which the sign of its local x tells, and
    // wobbles as it turns. g and gg are half the angle and its square, as the quaternion below
    // wants them.
    if (flag & DANNEGGIATA) {
        float lato = k->matrice_locale[3][0] > 0.0f ? 1.0f : -1.0f;
        campanatura = 0.3f * lato;
        g = 0.15f * lato;
        convergenza = lato * 0.5f * direzione_urto[2] + 0.1f * std::sin(angolo_rotolamento);
        gg = 0.0225f;
    } else {
        g = campanatura * 0.5f;
        gg = g * g;
    }

    max_vel_avvicinamento *= 0.95f;

    // The flag is consumed here, so each step has to prove its contact afresh. Without contact,
    // slip forces and dynamic camber start from zero at the next landing, while the rut depth only
    // fades.
    if (flag & COMPONENTE_CONTATTO) {
        flag &= ~COMPONENTE_CONTATTO;
    } else {
        carico_normale = 0.0f;
        slittamento_longitudinale = 0.0f;
        misura_strisciamento = 0.0f;
        potenza_attrito = 0.0f;
        livello_superficie = 0.0f;
        stato_laterale = 0.0;
        stato_longitudinale = 0.0;
        campanatura_dinamica = 0.0;
        scala_x1 = 1.0f;
        scala_x2 = 1.0f;
        affondamento *= 0.95f;
    }

    // Heat: tread from this step's heat, conduction to the carcass, relaxation above TEMPSGUMMA.
    {
        const float h = m.spessore_contatto.valore;
        const float C = m.capac_termica.valore;
        const float S = m.spessore_tot.valore;
        const float t0 = temperature[0], t1 = temperature[1], t2 = temperature[2];
        const float massa_termica = larghezza.valore * (R * 6.28f) * h * C;
        for (int i = 0; i < 3; i++)
            temperature[i] += calore[i] / massa_termica;
        if (S > 0.0f) {
            // The three flows use temperatures from before the exchange. Heat is conserved because
            // each change is divided by its layer's thickness: with a 2 mm tread on an 8 mm
            // carcass, 2 degrees gained above cost 0.5 below.
            const float v = m.conduzione;
            float flusso[3];
            for (int i = 0; i < 3; i++) {
                flusso[i] = (temperature[i + 3] - temperature[i]) * v;
                temperature[i] += flusso[i] / (h * C);
            }
            for (int i = 0; i < 3; i++)
                temperature[i + 3] -= flusso[i] / (S * C);
        }
        const float soglia = m.temp_sgumma.valore;
        // Above the threshold the rubber sheds 0.2% of the excess in each step: at 50 degrees
        // over, it loses 0.1 degree.
        for (int i = 0; i < 3; i++)
            if (temperature[i] > soglia)
                temperature[i] -= (temperature[i] - soglia) * 0.002f;
        // Adds the size of the tread's mean change of temperature, whether it warms or cools, in
        // units of MAXDEGRADO. calcola_contatto takes this value as the fraction of grip lost. t0
        // to t2 were saved before the heat came in for this purpose.
        if (!in_riproduzione())
            degrado_termico += std::fabs((temperature[0] - t0) + (temperature[1] - t1) + (temperature[2] - t2)) /
                               (m.max_degrado.valore * 3.0f);
        calore[0] = calore[1] = calore[2] = 0.0f;
    }

    // Hot pressure by the gas law, referred to the compound's reference temperature.
    pressione_calda = ((temperature[3] + temperature[4] + temperature[5]) / 3.0f + 273.0f) * pressione_setup.valore /
                      (273.0f + m.t0);
    // With a setup of 0.8, a reference of 80 degrees and a carcass at 100, the hot pressure is 0.8
    // * 373 / 353 = 0.845. Equal limits would make interpola_pressione divide by zero.
    if (pressione_setup.minimo < pressione_setup.massimo)
        interpola_pressione(pressione_calda);

    // Hub orientation from steering, toe, kingpin, caster and camber.
    float Q[4];
    bool valido;
    bool sterzato = false;
    float sterzo_prima[4];
    {
        // The steering turn changes only with the steering angle, the toe and the kingpin: it is
        // worked out again only when one of them moves.
        float B = 0.5f * (angolo_sterzata + convergenza);
        // Written as a negated equality so that a NaN among the kept values counts as moved and
        // forces the calculation.
        if (!(B == sterzo_q1_[0] && inclinazione_perno == sterzo_q1_[1])) {
            sterzato = true;
            for (int i = 0; i < 4; i++)
                sterzo_prima[i] = rotazione_sterzo_[i];
            sterzo_q1_[0] = B;
            sterzo_q1_[1] = inclinazione_perno;
            float* q1 = rotazione_sterzo_;
            // Turning about a leaning kingpin also tips the wheel about x. These are small half
            // angles; the factor 0.35 only approximates the cosine, and the normalisation corrects
            // the length.
            float Cx = -inclinazione_perno * B;
            q1[0] = 1.0f - 0.35f * (Cx * Cx + B * B);
            q1[1] = Cx;
            q1[2] = B;
            q1[3] = 0.0f;
            normalizza_quaternione(q1);
        }
        const float* q1 = rotazione_sterzo_;
        float ca = 0.5f * incidenza;
        float q2[4] = {1.0f - 0.5f * (ca * ca + gg), ca, 0.0f, g};
        prodotto_quaternioni(q2, q1, Q);
        float l = lunghezza_quaternione(Q);
        // A quaternion of almost no length has no direction. The division is then skipped, the
        // orientation falls back to the identity, and the frame keeps its old rotation and
        // relative velocities.
        valido = l >= 1e-36f;
        if (valido)
            for (float& x : Q)
                x /= l;
    }
    if (valido) {
        const float* O = orientamento;
        // The steering box sets its angle between the steps; the frame's rotation rate carries only what
        // the suspension turned, so the previous orientation is taken at the new steering turn. A turn
        // taken as a rate would, through the half-step correction, show the tyre its slip in axes half
        // a turn away from those of its force, and quick steering would drive the car.
        float O_sterzato[4];
        if (sterzato) {
            const float* q1 = rotazione_sterzo_;
            // The conjugate undoes the old steering turn and q1 then applies the new one, so dq
            // below holds only what the suspension did.
            const float indietro[4] = {sterzo_prima[0], -sterzo_prima[1], -sterzo_prima[2], -sterzo_prima[3]};
            prodotto_quaternioni(O, indietro, O_sterzato);
            prodotto_quaternioni(O_sterzato, q1, O_sterzato);
            normalizza_quaternione(O_sterzato);
            O = O_sterzato;
        }
        float coniugato[4] = {O[0], -O[1], -O[2], -O[3]};
        float dq[4];
        prodotto_quaternioni(coniugato, Q, dq);
        // For a small turn the vector part is half the angle, hence the factor 2: a turn of 0.02
        // in the step gives 0.01 there and a rate of 0.02 per step.
        k->vel_angolare_rel[0] = 2.0f * dq[1];
        k->vel_angolare_rel[1] = 2.0f * dq[2];
        k->vel_angolare_rel[2] = 2.0f * dq[3];
        quaternione_in_matrice(Q[0], Q[1], Q[2], Q[3], k->matrice_locale);
        // The hub's swing by the steering is set, not driven: it moves the hub but is no velocity of it.
        float spostamento[3] = {posizione_mozzo[0] - k->matrice_locale[3][0] - spostamento_sterzo[0],
                                posizione_mozzo[1] - k->matrice_locale[3][1] - spostamento_sterzo[1],
                                posizione_mozzo[2] - k->matrice_locale[3][2] - spostamento_sterzo[2]};
        // Row 3 of the frame still holds the previous position at this point, which makes the
        // difference a velocity. Writing the new position below any earlier would give zero.
        ruota_in_proprio(spostamento, k->matrice_locale, k->vel_lineare_rel);
        for (int i = 0; i < 3; i++)
            orientamento[i] = Q[i];
        orientamento[3] = Q[3];
    } else {
        orientamento[0] = 1.0f;
        orientamento[1] = orientamento[2] = orientamento[3] = 0.0f;
    }
    k->matrice_locale[3][0] = posizione_mozzo[0];
    k->matrice_locale[3][1] = posizione_mozzo[1];
    k->matrice_locale[3][2] = posizione_mozzo[2];
    k->aggiorna();

    // Half-step correction of the absolute velocities, then the wheel's own spin about x.
    {
        float a = 0.5f * k->vel_angolare_ass[0], b = 0.5f * k->vel_angolare_ass[1], c = 0.5f * k->vel_angolare_ass[2];
        float lin[3], ang[3];
        correggi_mezzo_passo(k->vel_lineare_ass, a, b, c, lin);
        correggi_mezzo_passo(k->vel_angolare_ass, a, b, c, ang);
        for (int i = 0; i < 3; i++) {
            k->vel_lineare_ass[i] = lin[i];
            k->vel_angolare_ass[i] = ang[i];
        }
        // The spin is added only after the half-step correction: included before, its large rate
        // would swamp the small turn of the hub. The world value is then rebuilt from the
        // corrected one.
        k->vel_angolare_rel[0] -= velocita_rotazione;
        k->vel_angolare_ass[0] -= velocita_rotazione;
        ruota_in_genitore(k->vel_angolare_ass, k->matrice_mondo, k->vel_angolare_mondo);
    }

    // Below 1 km/h both moments vanish, and up to about 1.41 km/h they come back gradually: at 1.5
    // times VEL_LENTA2 the factor is 0.5. This keeps the steering of a standing car quiet.
    float e = prodotto_scalare(k->vel_lineare_ass, k->vel_lineare_ass) + vel_rotolamento * vel_rotolamento - VEL_LENTA2;
    if (e < 0.0f) {
        momento_allineante = 0.0f;
        momento_aderenza = 0.0f;
    } else if (e < VEL_LENTA2) {
        momento_allineante *= e / VEL_LENTA2;
        momento_aderenza *= e / VEL_LENTA2;
    }

    // The accumulators are emptied for the next step only after the spin has used them.
    impulso = 0.0f;
    secondaria = 0.0f;
    componente_dinamico_dy::aggiorna(tempo);
}

// ---------------------------------------------------------------------------------------------
// Recording and playback.

void ruota_ttm_dy::registra_stato(registratore& r, uint32_t& parola, int32_t& bit)
{
    // The bit order is base class, two flag bits, then the slip byte. leggi_stato_registrato reads
    // in the same order and under the same detail condition, so both have to change together.
    componente_dinamico_dy::registra_stato(r, parola, bit);
    r.scrivi_bit(parola, bit, flag & 3, 2);
    if (r.dettaglio == dettaglio_registratore_completo) {
        // The root gives small slips more resolution. A quarter of the scale, 256 km/h, gives 63
        // and the byte 191; playback turns that into about 252 km/h. 128 stands for no slip.
        float s = slittamento_longitudinale;
        // Companded to a byte; a slip beyond the scale saturates rather than wrapping the sign.
        int c = static_cast<int>(minimo(std::sqrt(std::fabs(s) / SLITTAMENTO_MASSIMO) * 127.0f, 127.0f));
        int b = s > 0.0f ? c + 128 : 128 - c;
        r.scrivi_bit(parola, bit, static_cast<uint32_t>(b) & 0xff, 8);
    }
}

// Keeps the live momentum aside, because playback may overwrite it at the speed cap, and starts
// the slip line from zero at time 0.
void ruota_ttm_dy::inizia_riproduzione(registratore& r)
{
    componente_dinamico_dy::inizia_riproduzione(r);
    chiave_slittamento = 0.0f;
    pendenza_slittamento = 0.0f;
    tempo_chiave_slittamento = 0;
    momento_salvato = static_cast<float>(momento);
}

void ruota_ttm_dy::leggi_stato_registrato(registratore& r, uint32_t& parola, int32_t& bit, int tempo_chiave,
                                          int tempo_attuale)
{
    componente_dinamico_dy::leggi_stato_registrato(r, parola, bit, tempo_chiave, tempo_attuale);
    flag = (flag & ~3u) | r.leggi_bit(parola, bit, 2);
    if (r.dettaglio == dettaglio_registratore_completo) {
        int b = static_cast<int>(r.leggi_bit(parola, bit, 8)) - 128;
        // Only a later key moves the line on: reading the same key again would divide by zero.
        // From slip 0 at time 100 to 0.02 at time 120 the slope is 0.001, and aggiorna gets 0.01
        // at time 110.
        if (tempo_chiave > tempo_chiave_slittamento) {
            float s = static_cast<float>(b * std::abs(b)) * 1024.0f * (1.0f / 1800.0f) / 16129.0f;
            pendenza_slittamento = (s - chiave_slittamento) / static_cast<float>(tempo_chiave - tempo_chiave_slittamento);
            chiave_slittamento = s;
            tempo_chiave_slittamento = tempo_chiave;
        }
    } else {
        // Without the detail there is no slip byte, so the wheels are shown rolling freely.
        chiave_slittamento = 0.0f;
        pendenza_slittamento = 0.0f;
    }
}

// Restores the momentum from before playback and derives both speeds from it, so that the first
// live step starts with values that agree.
void ruota_ttm_dy::termina_riproduzione()
{
    componente_dinamico_dy::termina_riproduzione();
    momento = momento_salvato;
    velocita_rotazione = static_cast<float>(-static_cast<double>(momento) / static_cast<double>(inerzia));
    vel_rotolamento = std::fabs(velocita_rotazione) * raggio.valore;
}
