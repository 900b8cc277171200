// Wheels: the wheel interface that ends the transmission chain, and the thermo-mechanical tyre.
//
// Spin convention: a wheel's spin (velocita_rotazione) is positive when it rolls forwards, and the
// car's forward axis is the body frame's -z axis. The tyre keeps the spin momentum M = -inertia x spin,
// which is the wheel's angular momentum about its own +x axis; the frame's angular velocity about x
// is reduced by the spin, so every contact, torque and replay formula below agrees with that sign.
#pragma once

#include <cmath>
#include <cstdint>

#include "ComponenteDYX.h"

// Adjustable parameter whose value, limits and scale are integers (the tyre compound index).
struct regolazione_intera_dy {
    int32_t valore = 0;
    int32_t minimo = 0;
    int32_t massimo = 0;
    int32_t passi = 1;
    const char* etichetta = "X";
    int32_t scala = 1;
};

// The abstract wheel: the last element of the transmission chain and the holder of what the other
// components and the game read about one wheel. The only concrete wheel is ruota_ttm_dy; tests use a
// small one of their own.
class ruota_dy : public componente_rotante_dy {
public:
    float angolo_sterzata;        // rad, written by the steering box
    float inclinazione_perno;     // kingpin inclination, rad, from the suspension setup
    float incidenza;              // caster, rad, written by the suspension every step
    float convergenza;            // toe, rad (the tyre overwrites it while damaged)
    float campanatura;            // camber, rad (likewise)
    float posizione_mozzo[3];     // hub position, m, vehicle body frame
    float spostamento_sterzo[3];  // this step's move of the hub by its swing about the steering axis
    float braccio_sterzo[3];      // arm from the steering axis to the hub, m

    parametro_dy massa;           // MASSA
    parametro_dy inerzia_file;    // INERZIA: the wheel's inertia, kg m^2
    parametro_dy relax_inerzia;   // RELAXINERZIA: stored and checksummed only
    parametro_dy raggio_cerchio;  // rim radius, m
    parametro_dy k_cerchio;       // KCERC: rim contact stiffness
    parametro_dy l_cerchio;       // LCERC: rim contact damping
    parametro_dy larghezza;       // tyre width, m
    parametro_dy raggio;          // RAGGIO: rolling radius, m
    parametro_dy bombatura;       // BOMBATURA: crown of the wheel shape
    parametro_dy max_vel_sverg;   // MAXVELSVERG: stored and checksummed only
    parametro_dy max_vel_lat;     // MAXVELLAT: lateral impact speed that damages the wheel, m/step
    parametro_dy max_vel_long;    // MAXVELLONG
    parametro_dy max_vel_vert;    // MAXVELVERT

    regolazione_dy pressione_setup;   // PRESSIONE: cold inflation pressure
    regolazione_intera_dy mescola;    // MESCOLA: compound index
    parametro_intero_dy modello_attrito;  // 1 for the thermo-mechanical tyre

    // Outputs of the last contact and step, read by brakes, driver aids, steering and the game.
    float slittamento_longitudinale;  // longitudinal slip speed of the last contact, m/step
    float angolo_rotolamento;         // roll angle, rad in [-3.1416, 3.1416]
    float carico_normale;             // normal load of the last contact
    float misura_strisciamento;       // 100 x sliding speed
    float potenza_attrito;            // friction limit x sliding speed
    float livello_superficie;         // surface effect level (rubber heat, dust, spray)
    float max_vel_avvicinamento;      // largest approach speed, decays by 0.95 per step
    uint32_t flag_ultimo_contatto;    // surface flags of the last contact
    float direzione_urto[3];          // normal of the last damaging impact, own axes
    float punto_contatto[3];          // world position of the last contact point
    float momento_asse_sterzo;        // moment about the steering axis (force feedback)
    float momento_aderenza;           // grip moment

    int32_t numero_serie;   // value of the process-wide wheel counter at construction

    static int32_t contatore_ruote;

    // The wheel ends the chain: the power unit's flag goes no further, and its overall ratio is 1
    // whatever the target.
    void collega_motore(int flag) override {}
    float rapporto_totale(float obiettivo) override { return 1.0f; }

    // Shares the pending road impulse with a rigidly joined shaft of inertia J above; returns the
    // speed correction the caller applies on its side.
    float risolvi_accoppiamento(float inerzia_sopra) override = 0;
    // Drive input: a speed change of the wheel in rad/step.
    void applica_coppia(float delta_velocita) override = 0;

    virtual float temperatura(int zona) = 0;     // degrees Celsius
    virtual float degrado() = 0;                 // thermal degradation, 0 new
    virtual float usura() = 0;                   // worn depth / total rubber thickness
    virtual float pressione() = 0;               // current hot pressure
    virtual float velocita_secondaria() = 0;     // reaction impulse left for the suspension
    virtual void monta_gomme_nuove() = 0;
    virtual void imposta_sterzata(float angolo) { angolo_sterzata = angolo; }
    // Adds an impulse in momentum units to the pending one (brakes); with anche_secondaria the
    // secondary value takes it too.
    virtual void aggiungi_velocita(bool anche_secondaria, float valore) = 0;
    // The wheel's spin momentum at the end of the step if nothing else acts (A + M - P).
    virtual float velocita_relativa() = 0;
    virtual float uniforma_temperature() = 0;
    virtual void azzera_degrado() = 0;
    virtual void imposta_usura(float frazione) = 0;

protected:
    explicit ruota_dy(const char* nome);
};

// Tyre contact helpers.

// A demand F limited by L: linear up to u L, then joining with slope 1 and reaching L with zero
// slope after n (1 - u) L more of demand.
float satura_forza(float forza, float limite, float frazione, float esponente);

// Steering curvature of one wheel for the AI record: words 0 and 1 are the two axle positions;
// the larger curvature seen since the last reset stays in word 2 (rear) or 3 (front).
float registra_sterzata_ia(dati_guida_ia_dy& d, float angolo, float z);

// The vehicle's aerodynamic grip factor sqrt((c + b) k a / ((a + c) b)).
float fattore_aderenza_aero(float a, float b, float c, float k);

// A compound parameter that depends on the inflation pressure: the working value is interpolated
// between the values at the minimum and at the maximum of the pressure range.
struct parametro_pressione_dy {
    float valore = 0.0f;     // working value
    float valore_min = 0.0f; // at the minimum pressure
    float escursione = 0.0f; // value at the maximum minus value at the minimum
    const char* etichetta = "X";
    float scala = 1.0f;

    void interpola(float g) { valore = valore_min + escursione * g; }
};

// One rubber compound: the 33 parameters of the tyre file in file order, then the laws the reset
// derives from them.
struct mescola_dy {
    parametro_dy g0;                    // G0PICCORISPFREQ: load term of the friction limit
    parametro_dy p0;                    // P0PICCORISPFREQ: contact-area term
    parametro_dy log_fa;                // LOGFAPICCO0GRADI: log10 peak sliding speed at 0 C
    parametro_dy delta_log_fa;          // DELTALOGFADIMEZZAM: log10 distance of the half limit
    parametro_dy spessore_tot;          // SPESSORETOT: total rubber thickness, m
    parametro_dy spessore_contatto;     // SPESSORECONTATTO: surface layer, m
    parametro_dy capac_termica;         // CAPACTERMICA(PERMC): heat capacity per volume
    parametro_dy conduc_termica;        // CONDUCTERMICA
    parametro_dy temp_sgumma;           // TEMPSGUMMA: tread relaxes above it, C
    parametro_dy max_degrado;           // MAXDEGRADO(GRADI)
    parametro_dy max_usura;             // MAXUSURA(MJ/CM): friction work per metre worn
    parametro_pressione_dy peso_ottimale;      // PESOOTTIMALEP1(KG)
    parametro_pressione_dy fatt_forma;         // FATTFORMAIMPRP1(KG): saturation exponent scale
    parametro_pressione_dy press_impronta;     // PRESSIMPROTTIMAP1: optimal contact pressure
    parametro_dy sovrap_delta_pres;     // FATTSOVRAPDELTAPRES
    parametro_dy sovrap_campanatura;    // FATTSOVRAPCAMPANATURA
    parametro_dy vel_dimezz_impronta;   // VELOCITDIMEZZIMPRONTA, m/step
    parametro_pressione_dy fatt_intaglio;      // FATTINTAGLIOP1: loose ground
    parametro_pressione_dy fatt_drenaggio;     // FATTDRENAGGIOP1: wet ground
    parametro_dy perc_pieni;            // PERCPIENIVUOTI: rubber fraction of the patch
    parametro_dy raffred_aria;          // ARAFFREDARIA: air cooling
    parametro_dy drag_rotazione;        // DRAGROTAZ(KGM360KPH)
    parametro_pressione_dy ky;                 // KYEQUIVP1: radial stiffness
    parametro_dy rapp_afflosciata;      // RAPPAFFLOSCIATA: stored and checksummed only
    parametro_dy smorzamento;           // FSMORZAMENTO: radial damping at zero lateral force
    parametro_pressione_dy radd_smorzamento;   // RADDFSMORZLATP1(KGP)
    parametro_pressione_dy kz_carcassa;        // KZEQUIVP1
    parametro_pressione_dy kz_battistrada;     // KZBATTISTRADAP1
    parametro_pressione_dy kx_carcassa;        // KXEQUIVP1
    parametro_pressione_dy kx_battistrada;     // KXBATTISTRADAP1
    parametro_pressione_dy campanatura_lat;    // CAMPANLATP1(KG/GRADO)
    parametro_dy fatt_coppia;           // FATTCOPPIA: pneumatic trail
    parametro_dy limite_ottimo_ia;      // LIMITEOTTIMOIA (two numbers)

    // Derived by the reset.
    float t0 = 0.0f;   // reference temperature, C
    float c1 = 0.0f;   // optimal inflation pressure for a load N: c1 N^e1
    float e1 = 0.0f;
    float c2 = 0.0f;   // optimal contact pressure c2 N^e2; contact area N^(1 - e2) / c2
    float e2 = 0.0f;
    float conduzione = 0.0f;  // CONDUCTERMICA / SPESSORECONTATTO: tread-to-carcass conduction
};

// The twelve pressure-dependent values of one compound at one wheel's pressure (the .valore of the
// compound's two-number lines): all a wheel holds of its own of the compound in use.
struct valori_pressione_dy {
    float peso_ottimale, fatt_forma, press_impronta, fatt_intaglio, fatt_drenaggio, ky, radd_smorzamento,
        kz_carcassa, kz_battistrada, kx_carcassa, kx_battistrada, campanatura_lat;

    // The values as read (the middle of the pressure range).
    void copia(const mescola_dy& m);
    // At the fraction g of the pressure range (each one as parametro_pressione_dy::interpola).
    void interpola(const mescola_dy& m, float g);
};

constexpr int MAX_MESCOLE_DY = 8;

// Weights of the pressure distribution over the three tread zones.
struct distribuzione_pressione_dy {
    float w[4];      // w0 -> zone 0, w1 and w2 -> zone 1, w3 -> zone 2 (each 0..2)
    float area;      // contact area, m^2
    float spread;    // f^2 + 1 + b^2
};

// The compounds of one tyre file with the laws derived from them. Read once and never written again:
// every wheel built from the same file (same path, same compound lines, same pressure range) shares
// one table; a wheel keeps its own working copy of the compound in use only.
class tabella_mescole_dy : public oggetto {
public:
    mescola_dy mescole[MAX_MESCOLE_DY];
    int32_t numero = 0;
    float pressione_minima = 0.0f;  // the PRESSIONE range the laws were derived for
    float pressione_massima = 0.0f;

    tabella_mescole_dy();
    ~tabella_mescole_dy() override;

    // Derives t0, conduction and the two pressure laws of every compound.
    void deriva_leggi();
    // Every number of every compound the same (the derived ones follow from them).
    bool uguale(const tabella_mescole_dy& altra) const;
    // Registered tables alive (for tests).
    static int32_t condivise();
};

// The thermo-mechanical tyre and wheel, read from a RUOTA file.
class ruota_ttm_dy : public ruota_dy {
public:
    // Spin state.
    double momento;               // M = -inertia x spin
    float impulso;                // P: pending impulse of chain and brakes this step
    float secondaria;             // reaction impulse left for the suspension this step
    float vel_rotolamento;        // |spin| x RAGGIO, at most 1000 km/h

    // Contact state.
    float affondamento;           // sinking depth into soft ground, m
    double stato_laterale;        // relaxed lateral force
    double stato_longitudinale;   // relaxed longitudinal force
    double campanatura_dinamica;  // camber from the lateral carcass deflection, rad
    float scala_x1;               // lateral saturation scale (trail)
    float scala_x2;               // longitudinal saturation scale
    float smorzamento_radiale;    // current radial damping
    float momento_allineante;     // aligning moment of the last contact

    // Thermal state.
    float temperature[9];         // 0-2 tread inner/middle/outer, 3-5 carcass, 6-8 unused
    float calore[3];              // heat of this step for the three tread zones
    float pressione_calda;        // hot inflation pressure
    double degrado_termico;       // fraction
    double usura_spessore;        // worn depth, m

    float orientamento[4];        // hub orientation written last step (w, x, y, z)

    // Playback.
    float momento_salvato;
    float chiave_slittamento;     // recorded slip speed at the last key
    float pendenza_slittamento;   // per ms
    int32_t tempo_chiave_slittamento;

    // The file's compounds, shared with every wheel of the same file; read only.
    const mescola_dy* mescole;

    // Reads models directory + name + ".dyxm" and places the wheel at (x, y, z) on the parent frame.
    ruota_ttm_dy(const char* nome, cinematica_dy* genitore, float x, float y, float z);

    ~ruota_ttm_dy() override;

    int32_t numero_mescole() const { return tabella_->numero; }
    // Index of the compound in use: MESCOLA, an index outside the loaded ones taken to the nearest one.
    int32_t indice_mescola() const;
    // The compound in use, in the shared table: its pressure-dependent values as read. MESCOLA is
    // checked against the value the compound was taken for; the clamp runs only when it moved.
    const mescola_dy& mescola_attuale()
    {
        if (mescola.valore != valore_in_uso_)
            prendi_mescola();
        return *in_uso_;
    }
    // The pressure-dependent values of the compound in use at this wheel's current pressure.
    const valori_pressione_dy& pressioni_attuali()
    {
        if (mescola.valore != valore_in_uso_)
            prendi_mescola();
        return pressioni_;
    }

    uint32_t calcola_checksum(uint32_t seme) override;
    void scrivi_setup(file& f) override;
    void leggi_setup(file& f) override;
    void applica_setup() override;
    void azzera() override;
    void fornisci_parametri_contatto(contatto_dy& c) override;
    void calcola_contatto(contatto_dy& c, float forza_out[3], float coppia_out[3]) override;
    void calcola_forze(terreno_dy* terreno, const ambiente_dy& ambiente, float forza_out[3],
                       float coppia_out[3]) override;
    void aggiorna(int tempo) override;
    void registra_stato(registratore& r, uint32_t& parola, int32_t& bit) override;
    void inizia_riproduzione(registratore& r) override;
    void leggi_stato_registrato(registratore& r, uint32_t& parola, int32_t& bit, int tempo_chiave,
                                int tempo_attuale) override;
    void termina_riproduzione() override;
    void calcola_dinamica(float forza_out[3], float coppia_out[3]) override;

    float risolvi_accoppiamento(float inerzia_sopra) override;
    void applica_coppia(float delta_velocita) override;
    float temperatura(int zona) override;
    float degrado() override { return static_cast<float>(degrado_termico); }
    float usura() override;
    float pressione() override { return pressione_calda; }
    float velocita_secondaria() override { return secondaria; }
    void monta_gomme_nuove() override;
    void aggiungi_velocita(bool anche_secondaria, float valore) override;
    float velocita_relativa() override;
    float uniforma_temperature() override;
    void azzera_degrado() override { degrado_termico = 0.0; }
    void imposta_usura(float frazione) override;

    // Contact helpers of the current compound.
    void distribuisci_pressione(const mescola_dy& m, float carico, float k, distribuzione_pressione_dy& out) const;
    static float calcola_aderenza_picco(const contatto_dy& c, const mescola_dy& m, float carico, float area,
                                        float vel_strisciamento, float temperatura);

private:
    tabella_mescole_dy* tabella_;  // retained
    const mescola_dy* in_uso_ = nullptr;  // the compound in use, in the table
    valori_pressione_dy pressioni_{};     // its pressure-dependent values at this wheel's pressure
    int32_t valore_in_uso_ = INT32_MIN;  // the MESCOLA value in_uso_ was taken for (none yet)
    float interpolazione_setup_ = NAN;  // the pressure fraction of the last setup (NaN: none yet)
    // The unit steering turn of the hub orientation, for the half angle and kingpin it was worked
    // out from (NaN until the first step).
    float sterzo_q1_[2] = {NAN, NAN};
    float rotazione_sterzo_[4] = {1.0f, 0.0f, 0.0f, 0.0f};

    void carica(file& f, tabella_mescole_dy& tabella);
    bool guida_ia() const { return dati_guida_ia != nullptr; }
    // Takes the compound in use from the table, its values at the pressure of the last setup.
    void prendi_mescola();
    void interpola_pressione(float pressione_attuale);
};
