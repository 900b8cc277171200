// Suspensions: the spring-damper unit, the suspension that carries one wheel, the anti-roll bar,
// the central (heave) suspension and the hinge of a collapsible body part.
//
// A suspension's travel x is in metres and grows with compression; its rate is in metres per step.
// Forces on the travel are per-step impulses (kgf x 3.92e-5).
#pragma once

#include <cstdint>

#include "ComponenteDYX.h"
#include "MeccanicaRuotaDYX.h"

// Spring, auxiliary spring, bump stop and bilinear dampers, all adjustable in the setup. Shared by
// the suspension and the central suspension.
struct gruppo_molla_ammortizzatore_dy {
    // Spring flag bits.
    static constexpr int32_t TAMPONE_LIMITA = 0x1;     // the bump stop limits the travel
    static constexpr int32_t MOLLA_TAMPONE = 0x2;      // KTAMPONE line: bump-stop spring
    static constexpr int32_t MOLLA_PROGRESSIVA = 0x4;  // COEFFQUADR line
    static constexpr int32_t MOLLA_AUSILIARIA = 0x8;   // KAUSILIARIA and CORSAAUSILIARIA lines
    // Damper flag bits.
    static constexpr int32_t SMORZ_ALTA_VELOCITA = 0x1;  // AMMOHI, RIMBHI, SOGLIA lines
    static constexpr int32_t SOGLIA_RIMBALZO = 0x2;      // SOGLIARIMBALZO line

    int32_t flag_molla = 0;
    int32_t flag_smorzatore = 0;
    regolazione_dy k_lineare;        // KLINEARE: spring rate per metre
    parametro_dy coeff_quadratico;   // COEFFQUADR: progression
    regolazione_dy corsa;            // CORSA: maximum = full travel L, value = static travel c
    regolazione_dy precarica;        // PRECARICA: preload, m
    regolazione_dy tampone;          // TAMPONE: bump-stop length, m
    parametro_dy k_tampone;          // KTAMPONE: bump-stop rate
    regolazione_dy k_ausiliaria;     // KAUSILIARIA
    regolazione_dy corsa_ausiliaria; // CORSAAUSILIARIA, m
    regolazione_dy ammo_lo;          // AMMOLO: low-speed bump damping
    regolazione_dy rimb_lo;          // RIMBLO: low-speed rebound damping
    regolazione_dy ammo_hi;          // AMMOHI
    regolazione_dy rimb_hi;          // RIMBHI
    regolazione_dy soglia;           // SOGLIA: knee speed, m/step
    regolazione_dy soglia_rimbalzo;  // SOGLIARIMBALZO

    // Reads the unit's lines (values at midpoints, preload and bump stop at their minimums).
    void carica(lettore_dyx& l);
    // Minus the spring force at travel x.
    float forza_molla(float x) const;
    // Damping coefficient at travel rate v (positive in bump).
    float coefficiente_smorzamento(float v) const;
    void azzera();
    uint32_t calcola_checksum(uint32_t seme) const;
    void scrivi_setup(file& f) const;
    void leggi_setup(lettore_dyx& l);
};

struct curve_sospensione_dy;

// The travel and the six kinematic channels of a suspension, each a polynomial in the travel.
struct cinematica_sospensione_dy {
    static constexpr int MAX_PUNTI = 16;
    enum canale { MOZZO_X, MOZZO_Y, MOZZO_Z, INCIDENZA, CONVERGENZA, CAMPANATURA, NUM_CANALI };

    float corsa = 0.0f;          // x, m, growing with compression
    float velocita = 0.0f;       // v, m/step
    float valore[NUM_CANALI] = {};   // hub x, y, z (vehicle frame, m); caster, toe, camber (rad)
    float derivata[NUM_CANALI] = {}; // d/dx of each
    float impulso = 0.0f;        // J: impulse on the travel gathered this step
    const curve_sospensione_dy* curve = nullptr;  // the file's polynomials, shared; held by the suspension

    void valuta(float x);
    void aggiungi_impulso(const float forza[3], const float coppia[3]);
};

// The travel points of a suspension file and its six channels as polynomials in the travel, with the
// coefficients of their derivatives: worked out once at load and never written again, shared by every
// suspension whose file and mounting give the same curves.
struct curve_sospensione_dy : public oggetto {
    static constexpr int MAX_PUNTI = cinematica_sospensione_dy::MAX_PUNTI;
    static constexpr int NUM_CANALI = cinematica_sospensione_dy::NUM_CANALI;

    int32_t punti = 0;                                 // number of points P
    float corse[MAX_PUNTI] = {};                       // travel at each point
    float coefficienti[NUM_CANALI][MAX_PUNTI] = {};    // lowest power first
    float derivate[NUM_CANALI][MAX_PUNTI] = {};        // of the derivative: (i + 1) x coefficient i + 1

    curve_sospensione_dy();
    ~curve_sospensione_dy() override;
    bool uguale(const curve_sospensione_dy& altra) const;
};

// One wheel on the body: one degree of freedom, the travel.
class sospensione_dy : public componente_dinamico_dy {
public:
    ruota_dy* ruota;                  // retained
    float numeri_costruzione[3];      // stored and checksummed only
    float mozzo_costruzione[3];       // the wheel frame's local position at construction
    parametro_dy massa_non_sospesa;   // MASSANONSOSP
    gruppo_molla_ammortizzatore_dy unita;
    regolazione_dy convergenza;       // CONVERGENZA: toe
    regolazione_dy campanatura;       // CAMPANATURA: camber
    regolazione_dy incidenza;         // INCIDENZA: caster
    parametro_dy perno_fuso;          // PERNOFUSO: kingpin inclination
    float braccio[3];                 // BRACCIO: arm from the steering axis to the hub, m
    cinematica_sospensione_dy cinematica_sosp;
    parametro_dy max_vel_sverg, max_vel_lat, max_vel_long, max_vel_vert;

    float massa;                      // m: MASSANONSOSP + the wheel's MASSA (brakes add their disc)
    float smorzamento;                // cd of this step
    float massa_efficace;             // me of this step
    bool collegata;                   // a central suspension integrates the travel rate
    float asse_sterzo[3];             // unit steering axis, vehicle frame
    float rotazione_sterzo[3][3];     // rotation about it by steering angle and toe
    float mozzo_precedente[3];        // hub position of the step before the last, less its steering swing
    float oscillazione_precedente[3]; // the last step's swing of the hub about the steering axis

    // Reads models directory + name + ".dyxm"; the wheel is retained.
    sospensione_dy(const char* nome, ruota_dy* ruota, float x, float y, float z);
    ~sospensione_dy() override;

    uint32_t calcola_checksum(uint32_t seme) override;
    void scrivi_setup(file& f) override;
    void leggi_setup(file& f) override;
    void applica_setup() override;
    void azzera() override;
    void calcola_dinamica(float forza_out[3], float coppia_out[3]) override;

    // Gathers this step's impulse on the travel: the wheel's forces, the weight of the unsprung
    // mass and the spring; sets smorzamento and massa_efficace.
    void calcola_impulso();

private:
    void carica(file& f, curve_sospensione_dy& curve);
};

// Torsion spring between the travels of two suspensions.
class barra_rollio_dy : public componente_dinamico_dy {
public:
    regolazione_dy durezza;   // DUREZZA: bar stiffness per metre of travel difference
    sospensione_dy* prima;    // retained
    sospensione_dy* seconda;  // retained

    barra_rollio_dy(const char* nome, sospensione_dy* prima, sospensione_dy* seconda);
    ~barra_rollio_dy() override;

    uint32_t calcola_checksum(uint32_t seme) override;
    void scrivi_setup(file& f) override;
    void leggi_setup(file& f) override;
    void azzera() override;
    void calcola_dinamica(float forza_out[3], float coppia_out[3]) override;
};

// A spring-damper unit and an inerter acting on the mean travel of two suspensions, whose travel
// rates it solves together.
class sospensione_centrale_dy : public componente_dinamico_dy {
public:
    regolazione_dy massa_inerter;   // MASSAJDAMPER
    gruppo_molla_ammortizzatore_dy unita;
    sospensione_dy* prima;          // retained
    sospensione_dy* seconda;        // retained

    // Reads models directory + name + ".quvm".
    sospensione_centrale_dy(const char* nome, sospensione_dy* prima, sospensione_dy* seconda);
    ~sospensione_centrale_dy() override;

    uint32_t calcola_checksum(uint32_t seme) override;
    void scrivi_setup(file& f) override;
    void leggi_setup(file& f) override;
    void azzera() override;
    void calcola_dinamica(float forza_out[3], float coppia_out[3]) override;
};

// Lets a collapsible body part swing about an axis under the body's accelerations.
class cerniera_dy : public componente_dinamico_dy {
public:
    float asse[3];                     // unit axis in the element's parent frame
    float velocita_precedente[3];      // world velocity of the element's origin last step
    float angolare_precedente[3];      // parent's relative angular velocity last step
    float angolo;                      // rad, within [-0.5, 0.5]
    float velocita_angolo;             // rad/step
    elemento_collassabile_dy* elemento;  // retained

    cerniera_dy(const char* nome, elemento_collassabile_dy* elemento, float ax, float ay, float az);
    ~cerniera_dy() override;

    void azzera() override;
    void aggiorna(int tempo) override;
};
