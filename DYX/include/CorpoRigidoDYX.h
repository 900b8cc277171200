// The rigid body: moves under gravity and its components' forces in fixed steps of 2 ms, touches
// the terrain, collides with other bodies, comes to rest, and records and plays back its state.
// Units: metres, steps of 2 ms, speeds per step, forces as per-step impulses (g = 3.92e-5).
//
// The world steps its bodies in this order every 2 ms:
//   1. controlla_collisione (other body, t) for every pair of bodies;
//   2. for every body: calcola_contatto_terreno (terrain, t), calcola_scia (air, out wake), then
//      set or clear CORPO_IN_SCIA, calcola_forze (terrain, air record, t), integra (t).
// A body with CORPO_FERMO is not integrated; one with CORPO_FERMO or CORPO_A_RIPOSO takes no part
// in the contact passes (nor is it integrated while at rest). The air record (ambiente_dy) is built
// by the world for each body and step. Replays record every 100 ms into a recorder of kind 0; the
// network device is a recorder of kind 2.
#pragma once

#include <cstdint>

#include "CinematicaDYX.h"
#include "ComponenteDYX.h"
#include "ContattoDYX.h"
#include "KQ_Elenchi.h"
#include "KQ_File.h"
#include "KQ_Oggetti.h"
#include "KQ_Registratore.h"
#include "SagomaDYX.h"

class terreno_dy;
struct triangolo_terreno_dy;

// State word of a body (the low 16 bits are running state, cleared by reset).
constexpr uint32_t CORPO_FERMO = 0x1;            // not stepped by the world
constexpr uint32_t CORPO_GIOCO = 0x2;            // reserved for the game
constexpr uint32_t CORPO_SOLO_RUOTE = 0x4;       // terrain contact asks wheel shapes only
constexpr uint32_t CORPO_A_RIPOSO = 0x8;
constexpr uint32_t CORPO_IN_SCIA = 0x40;         // in a slipstream, set by the world
constexpr uint32_t CORPO_GUIDA_IA = 0x10000;     // driven by the computer driver
constexpr uint32_t CORPO_RILEVA_RIPOSO = 0x20000; // movable obstacle: rest detection on
constexpr uint32_t CORPO_CONGELATO = 0x40000;    // fixed obstacle: never moves, records nothing

// Gravity per step squared; replays and network checks depend on this exact value.
constexpr float GRAVITA_DY = 3.92e-5f;

// The game world's circuit-tracking block of each body; the body itself touches only the
// last-lookup position and saves the segment across playback.
struct tracciamento_pista_dy {
    void* triangolo_pista;          // segment-search hint (two words in the recorded layout)
    int32_t codice_pista;           // segment index
    float frazione_pista;           // distance along the segment
    int32_t codice_precedente;      // previous segment index
    float posizione_ultimo_aggiornamento[2];  // x and z at the last lookup
    float laterale_pista;           // lateral offset
    float distanza_pista;
    float distacco;                 // 1000 at reset
    float fattore_pista;            // 1 at reset

    void azzera();
};

// Playback state: the last three keys and the blend of the jump each new key causes.
struct riproduzione_corpo_dy {
    uint32_t flag_salvati;
    double quantita_moto[3];
    double momento_angolare[3];
    double posizione[3];
    float quaternione[4];
    float massa;
    float inerzia[4];
    int32_t codice_pista;
    float campione[7];        // quaternion w, x, y, z, then position x, y, z
    float scarto[7];          // live pose minus the interpolated one at the last key; decays 0.99
    float chiavi[3][7];       // ring indexed by key count mod 3
    float pesi[3];            // Lagrange weights of the three key times
    int32_t tempi[3];         // ms
    uint32_t numero_chiavi;
};

class corpo_rigido_dy : public nodo {
public:
    tracciamento_pista_dy tracciamento;
    uint32_t flag;
    float somma_forze[3];       // components' forces of this step, body axes
    float somma_coppie[3];      // their torques about the body origin, body axes
    double quantita_moto[3];    // linear momentum, body axes
    double momento_angolare[3]; // about the centre of mass, body axes
    double posizione[3];        // world position of the body origin
    float quaternione[4];       // w, x, y, z: body to world
    float massa;                // default 1000
    float inerzia[4];           // Ix, Iy, Iz, Iyz about the centre of mass
    float baricentro[3];        // centre of mass, body axes
    cinematica_dy* cinematica;  // owned: the pose and the origin's velocities
    sagoma_dy* sagoma;          // owned bounding shape (empty, radius 0 at construction)
    float accelerazione_lineare[3];  // change of the origin velocity over the last step, body axes
    float accelerazione_angolare[3];
    elenco<componente_dy> componenti_dinamici;    // those with a frame
    elenco<componente_dy> componenti_collidibili; // those with a frame and a shape
    elenco<componente_dy> componenti;             // all; keeps them alive
    double posizione_riposo[3]; // pose at the last movement; also a received obstacle pose
    float quaternione_riposo[4];
    int32_t contatore_riposo;   // ms within the rest tolerance
    riproduzione_corpo_dy riproduzione;
    triangolo_terreno_dy* suggerimento_terreno;  // the game's terrain search hint; may be null

    explicit corpo_rigido_dy(const char* nome);
    ~corpo_rigido_dy() override;
    corpo_rigido_dy(const corpo_rigido_dy&) = delete;
    corpo_rigido_dy& operator=(const corpo_rigido_dy&) = delete;

    // Entry i of all components; out of range is fatal "n fuori range".
    componente_dy* componente(int i);
    // Appends to the lists the component belongs to (each retains it; the caller keeps its own).
    void aggiungi_componente(componente_dy* c);

    virtual void applica_setup();
    virtual void azzera();
    // Position (x, y, z); orientation from an angle and an axis (not normalised).
    virtual void imposta_posa(float x, float y, float z, float angolo, float ax, float ay, float az);
    virtual void trasla(float dx, float dy, float dz);
    virtual void applica_rotazione(float angolo, float ax, float ay, float az);
    virtual void controlla_collisione(corpo_rigido_dy* altro, int tempo);
    virtual void calcola_contatto_terreno(terreno_dy* terreno, int tempo);
    virtual void calcola_forze(terreno_dy* terreno, const ambiente_dy& ambiente, int tempo);
    // One step of 2 ms; t is the world time in ms.
    virtual void integra(int tempo);
    virtual void registra_stato(registratore& r);
    virtual void inizia_riproduzione(registratore& r);
    // Reads one recorded block as the key of tempo_chiave. tempo_attuale is the time of the pose the
    // body holds: the step integrated last.
    // A key not later than the newest one is read and dropped whole, components included.
    virtual void leggi_stato_registrato(registratore& r, int tempo_chiave, int tempo_attuale);
    // Words of one block of registra_stato at the detail of r (0 for a fixed body).
    int parole_stato_registrato(const registratore& r);
    virtual void termina_riproduzione();
    // Obstacle pose: seven words, position x, y, z and quaternion w, x, y, z.
    virtual void scrivi_stato(registratore& r);
    virtual void leggi_stato(registratore& r);
    virtual void scrivi_setup(file& f);
    virtual void leggi_setup(file& f);
    virtual uint32_t calcola_checksum(uint32_t seme);
    // The wake left for slipstream: the base leaves none and returns 1.
    virtual float calcola_scia(const ambiente_dy& ambiente, float scia[3]);

    bool congelato() const { return (flag & CORPO_CONGELATO) != 0; }
    // Speed along the body's forward axis (-z), m/step; negative when it rolls backwards.
    float velocita_avanti() const { return -cinematica->vel_lineare_ass[2]; }

protected:
    // Rotation rows of the frame from the quaternion, origin from the position.
    void aggiorna_cinematica_da_posa();

private:
    // Force sums, momenta, accelerations, pose and rest pose as at reset: at the origin, unrotated.
    void azzera_moto();
    void integra_riproduzione(int tempo);
    void salta_stato_registrato(registratore& r);
    void velocita_angolare(const double L[3], double w[3]) const;
    void interpola_chiavi(float tempo, float out[7]) const;
    void azzera_chiavi();
};
