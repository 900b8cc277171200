// Aerodynamics: the surfaces (flat section, wing profile, tabulated aero map) that lifting and
// dragging body parts carry, the aerodynamic elements (bodywork and wing) that step them, the
// slipstream trail laid along the circuit, and the cheap air drag of obstacle pieces.
//
// Units: forces are per-step impulses (kgf x 3.92e-5), speeds metres per step (km/h / 1800),
// angles radians, lengths metres. Surface vectors are in the owning element's frame axes.
#pragma once

#include <cstdint>

#include "CinematicaDYX.h"
#include "ComponenteDYX.h"
#include "ContattoDYX.h"
#include "KQ_Elenchi.h"
#include "KQ_File.h"
#include "KQ_Oggetti.h"

class terreno_dy;
struct triangolo_terreno_dy;

// kgf to the internal force unit; stored files and replays depend on the exact value.
constexpr float KGF_DY = 3.92e-5f;
// Degrees to radians as the files are read.
constexpr float GRADI_DY = 0.01745f;
// km/h to metres per step: the smallest flow speed and the speed scale of the curves.
constexpr float KMH_AERO_DY = 0.00055555557f;

// ---------------------------------------------------------------------------------------------
// Surfaces.

enum tipo_superficie_dy { SUPERFICIE_SEZIONE = 0, SUPERFICIE_ALA = 1, SUPERFICIE_MAPPA = 2 };

// One lifting or dragging piece of an element. Owned by its element's surface list.
class superficie_aerodinamica_dy : public oggetto {
public:
    int32_t tipo;                // tipo_superficie_dy
    int32_t indice_regolazione;  // entry of the element's adjustment table that moves it; -1 none
    float fattore_boost;         // read and checksummed; no force reads it

    explicit superficie_aerodinamica_dy(int32_t tipo);

    // Reads the surface's lines; the base reads the optional INDICEREGOLAZ and AEROBOOST lines.
    virtual void carica(file& f);
    virtual uint32_t calcola_checksum(uint32_t somma);
    // Working values from the element's adjustments.
    virtual void applica_regolazione(const regolazione_dy* tabella, int numero);
    // Per-step ground update before the force (the map's ride heights).
    virtual void aggiorna_terreno(terreno_dy* terreno, const ambiente_dy& ambiente, const cinematica_dy* cinematica);
    // Adds the force for the unit airflow direction d and its moment about the element origin.
    virtual void calcola_forza(const float d[3], float forza[3], float coppia[3], float fattore_drag,
                               float fattore_lift) = 0;
    // Vertical force for a straight airflow d = (0, 0, 1).
    virtual float forza_verticale(float fattore_lift) = 0;
};

// A flat section with a fixed force vector, moved between two ends by one adjustment.
class sezione_aerodinamica_dy : public superficie_aerodinamica_dy {
public:
    parametro_vettore_dy normale;        // NORMALE, unit after loading
    parametro_vettore_dy centro_p;       // CENTRO_P, m
    parametro_vettore_dy forza_min_reg;  // F_AEROMINREG(KGP)
    parametro_vettore_dy forza_max_reg;  // F_AEROMAXREG(KGP); read only with an adjustment index
    float forza_lavoro[3];               // working force F

    sezione_aerodinamica_dy();
    void carica(file& f) override;
    uint32_t calcola_checksum(uint32_t somma) override;
    void applica_regolazione(const regolazione_dy* tabella, int numero) override;
    void calcola_forza(const float d[3], float forza[3], float coppia[3], float fattore_drag,
                       float fattore_lift) override;
    float forza_verticale(float fattore_lift) override;
};

// A wing profile: lift follows the angle of attack and fades out through a stall.
class superficie_alare_dy : public superficie_aerodinamica_dy {
public:
    parametro_vettore_dy normale_min_reg;  // NORMALEMINREG
    parametro_vettore_dy normale_max_reg;  // NORMALEMAXREG; read only with an adjustment index
    parametro_vettore_dy centro_p;         // CENTRO_P, m
    parametro_dy min_drag;                 // MINDRAG(KGP)
    parametro_dy min_lift;                 // MINLIFT(KGP)
    parametro_dy forza_statica;            // F_STATICA(KGP): lift per unit normal flow once stalled
    parametro_dy coeff_max_lift;           // COEFFMAXLIFT: attached-flow gain, multiple of the static
    parametro_dy angolo_stallo;            // ANGOLOSTALLO, compared with the dot product itself
    parametro_dy larghezza_stallo;         // ANGLARGSTALLO
    parametro_dy coeff_laterale;           // COEFFLATERALE: lift lost to sideways flow
    float normale[3];                      // working unit normal n
    float apertura[3];                     // working span axis l
    float guadagno;                        // K = COEFFMAXLIFT x F_STATICA

    superficie_alare_dy();
    void carica(file& f) override;
    uint32_t calcola_checksum(uint32_t somma) override;
    void applica_regolazione(const regolazione_dy* tabella, int numero) override;
    void calcola_forza(const float d[3], float forza[3], float coppia[3], float fattore_drag,
                       float fattore_lift) override;
    float forza_verticale(float fattore_lift) override;

    // Lift gain s for the dot product r of the flow with the normal.
    float guadagno_portanza(float r) const;

private:
    void costruisci_assi(const float n[3]);
};

// ---------------------------------------------------------------------------------------------
// N-dimensional table with multilinear interpolation.

constexpr int MAX_VALORI_TABELLA_DY = 6;
// Deepest table the loaders accept: the interpolation visits 2^D corners.
constexpr int MAX_DIMENSIONI_TABELLA_DY = 12;

struct tabella_dy {
    int32_t dimensioni = 0;                          // D
    float* valori[MAX_VALORI_TABELLA_DY] = {};       // K arrays of totale() entries, dimension 0 fastest
    int32_t* dimensione = nullptr;                   // nodes per dimension
    int32_t* passo = nullptr;                        // stride per dimension
    int32_t* base = nullptr;                         // lower node x stride, prepared before interpolating
    float* peso_alto = nullptr;                      // fraction towards the upper node
    float* peso_basso = nullptr;                     // 1 - peso_alto

    tabella_dy() = default;
    ~tabella_dy();
    tabella_dy(const tabella_dy&) = delete;
    tabella_dy& operator=(const tabella_dy&) = delete;

    // Allocates D dimensions with their sizes and k zeroed value arrays; strides from the sizes.
    // Returns false (allocating nothing) for a size below 1 or more entries than fit in 2^24.
    bool crea(int32_t d, const int32_t* dimensioni_assi, int k);
    int32_t totale() const { return dimensioni > 0 ? dimensione[dimensioni - 1] * passo[dimensioni - 1] : 0; }

    // Interpolated values of the first k arrays from index j over dimensions 0..d-1, with the offsets
    // and weights already prepared.
    void interpola(int32_t j, int d, float* out, int k) const;
};

// One axis of an aero map.
struct asse_mappa_dy {
    int32_t indice = 0;           // cached search index
    int32_t numero = 0;           // breakpoints
    float* punti = nullptr;       // ascending; owned by the map
    const char* etichetta = "X";
};

// A tabulated surface: centre of pressure and force looked up by ride heights and adjustments.
class mappa_aero_dy : public superficie_aerodinamica_dy {
public:
    parametro_vettore_dy normale;   // NORMALE, not normalised
    float vettore[6];               // centre x, y, z, then force z, y, x (unit factors)
    parametro_dy coeff_drag_lat;    // COEFFDRAGLAT
    parametro_dy coeff_lift_lat;    // COEFFLIFTLAT
    parametro_intero_dy tipo_mappa; // TIPOMAPPA 2..6: number of tables
    int32_t dim_dichiarate;         // NUMDIMENSMAPPA: declared count (checksum only)
    int32_t num_curve;              // C adjustment curves
    int32_t num_punti;              // G ground points
    float (*punti_terra)[3];        // G points, element axes
    triangolo_terreno_dy** suggerimenti;  // G terrain hints
    asse_mappa_dy* assi;            // G ride-height axes, then C adjustment axes
    tabella_dy tabella;             // six value arrays
    float* coordinate;              // current ride heights, then adjustment values
    float apertura[3];              // span axis l

    mappa_aero_dy();
    ~mappa_aero_dy() override;

    void carica(file& f) override;
    uint32_t calcola_checksum(uint32_t somma) override;
    void applica_regolazione(const regolazione_dy* tabella, int numero) override;
    void aggiorna_terreno(terreno_dy* terreno, const ambiente_dy& ambiente, const cinematica_dy* cinematica) override;
    void calcola_forza(const float d[3], float forza[3], float coppia[3], float fattore_drag,
                       float fattore_lift) override;
    float forza_verticale(float fattore_lift) override;

    // First element of vettore that the tables replace.
    int inizio_tabelle() const;
};

// A new surface by the first character of the type word: 'S' section, 'A' wing, 'M' map.
// Anything else logs and throws "Superficie Aerodinamica sconosciuta".
superficie_aerodinamica_dy* crea_superficie_aerodinamica(const char* parola);

// ---------------------------------------------------------------------------------------------
// Aerodynamic elements.

// A damageable body part that carries surfaces: drag and lift speed curves, damage, density and
// boost factors, angular damping, and the setup adjustments of the surfaces.
class elemento_aerodinamico_dy : public elemento_collassabile_dy {
public:
    parametro_intero_dy num_regolazioni;   // REGOLAZIONI
    regolazione_dy* regolazioni;           // num_regolazioni.valore entries; owned; may be null
    parametro_vettore_dy smorzamento;      // M_ANGOLARE_AERO(KGM), per element axis
    int32_t num_velocita;                  // speed breakpoints n
    float* velocita;                       // n speeds, m/step; owned
    const char* etichetta_velocita;        // VELOCITA(KPH)
    tabella_dy curve;                      // array 0 drag, 1 lift: polynomial coefficients c0..c(n-1)
    parametro_intero_dy tipo_boost;        // TIPOAEROBOOST
    parametro_dy drag_molt_boost;          // DRAGMOLTBOOST
    parametro_dy lift_molt_boost;          // LIFTMOLTBOOST
    parametro_dy drag_danno;               // DRAGMDANN
    parametro_dy lift_danno;               // LIFTMDANN
    parametro_dy drag_distrutto;           // DRAGMDISTR
    parametro_dy lift_distrutto;           // LIFTMDISTR
    parametro_dy drag_scia;                // DRAGEFFETTOSCIA (loaded and checksummed only)
    parametro_dy lift_scia;                // LIFTEFFETTOSCIA (loaded and checksummed only)
    elenco<superficie_aerodinamica_dy> superfici;  // the only reference to each surface

    elemento_aerodinamico_dy(const char* nome, cinematica_dy* genitore, float x, float y, float z);
    ~elemento_aerodinamico_dy() override;

    void carica(file& f) override;
    uint32_t calcola_checksum(uint32_t seme) override;
    void scrivi_setup(file& f) override;
    void leggi_setup(file& f) override;
    void applica_setup() override;
    void azzera() override;
    void calcola_forze(terreno_dy* terreno, const ambiente_dy& ambiente, float forza_out[3],
                       float coppia_out[3]) override;

    // Vertical force at a straight speed (m/step), without damage, density or boost.
    float forza_verticale(float velocita_aria);
    // The speed polynomials.
    float drag(float s) const { return polinomio(curve.valori[0], s); }
    float lift(float s) const { return polinomio(curve.valori[1], s); }

protected:
    // Opens the file and checks its header; the caller reads the rest.
    void leggi_file(const char* tipo, const char* messaggio, int token_ignorati);
    virtual void carica_coda(file& f);

private:
    float polinomio(const float* c, float s) const;
    bool adatta_curva(float* y);
};

// The bodywork: also the factors of the wake the vehicle leaves.
class carenatura_dy : public elemento_aerodinamico_dy {
public:
    parametro_dy fattore_scia;      // FATTORESCIA: share of the air-relative velocity the wake carries
    parametro_dy dispersione_scia;  // DISPERSIONESCIA: how fast the wake narrows sideways

    // Frame at the parent's origin; reads "<models directory><name>.dyxm".
    carenatura_dy(const char* nome, cinematica_dy* genitore);
    uint32_t calcola_checksum(uint32_t seme) override;

protected:
    void carica_coda(file& f) override;
};

// A wing, placed at (x, y, z) in the parent's axes.
class alettone_dy : public elemento_aerodinamico_dy {
public:
    alettone_dy(const char* nome, cinematica_dy* genitore, float x, float y, float z);
};

// ---------------------------------------------------------------------------------------------
// Slipstream.

struct campione_scia_dy {
    int32_t tempo;        // world time laid, ms
    float scia[3];        // wake velocity, world axes, m/step
    float laterale;       // lateral position where it was laid, m
    float dispersione;
};

// Six wake samples of one track segment, in a ring. A plain record embedded in the segment.
struct scia_dy {
    int32_t tempo_ultimo;  // time of the newest sample
    int32_t indice;        // ring slot of the next sample, 0..5
    campione_scia_dy campioni[6];

    void inizializza();
    void aggiungi_campione(int32_t tempo, const float scia[3], float laterale, float dispersione);
    // Strongest wake felt at lateral position y at time t (zero before the newest sample).
    void trova_massima(int32_t tempo, float out[3], float laterale) const;
    static void calcola_contributo(int32_t eta, const campione_scia_dy& c, float scarto, float dispersione,
                                   float out[3]);
};

// ---------------------------------------------------------------------------------------------
// Simple aerodynamics of obstacle pieces.

// Six coefficient vectors, one per airflow direction (+z, -z, +y, -y, +x, -x), each with its point.
struct aero_semplice_dy {
    float coefficienti[6][3];  // internal force units
    float punti[6][3];         // m, own axes

    void leggi(file& f);
    uint32_t calcola_checksum(uint32_t somma) const;
    // Force and torque for the airflow a (own axes); p scales the own-axis component, q the others.
    void calcola_forza(const float a[3], float forza[3], float coppia[3], float p, float q) const;
};

// A key word and three kgf numbers, stored x 3.92e-5.
void leggi_vettore_forza(float v[3], file& f);
// coppia += (c.x w.x s, c.y w.y s, c.z w.z s); the force is left alone.
void calcola_smorzamento_angolare(const float c[3], const float w[3], float forza[3], float coppia[3], float s);
uint32_t somma_checksum_vettore(const float v[3], uint32_t somma);
