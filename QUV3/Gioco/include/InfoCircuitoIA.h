// What the computer drivers know of one circuit with one vehicle: the driver parameters of the vehicle
// (veicoli/<v>/config/ia.config), the racing line as a lateral offset per section of the circuit's AI path,
// the limits and curvatures along it, the braking points found on it and the values learned lap after lap
// (circuiti/<c>/config/ia_<v>.config). Every computer driver of the pair shares one object, found by name.
#pragma once
#include "KQ_Liste.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class circuito_modello;
class veicolo_modello;

// The 65 driver parameters in file order, in internal units (speeds in metres per step, accelerations in
// metres per step squared, angular speeds in radians per step, lengths in metres).
struct parametri_ia {
    uint32_t danni_rientro_box;        // damage bits that send the car to its box
    uint32_t danni_ritiro;             // damage bits that retire it
    float riduz_staccata;              // learning step of the braking distance factor
    float toll_staccata;
    float f_dist_base;                 // braking distance factor of a new point
    float riduz_velocita;              // learning step of the cornering acceleration
    float f_vel_base;                  // cornering acceleration of a new point
    float limite_grip;
    float sbandata_max;
    float rapporto_min;                // overall top-gear ratio to start learning from
    float giri_motore_max;             // engine speed in top gear above which the top gear lengthens
    float filtro_sbandata;
    float filtro_giri_mot;
    float vel_minima;                  // negative: u below it is faster than it forward
    float vel_spostamento;             // lateral moving rate of the target
    float anticipo_base_tra;           // look-ahead, m
    float anticipo_vel_tra;            // look-ahead per unit of speed
    float sterzo_mult_fact;
    float sterzo_vel_imbard;
    float sterzo_smorz_imbard;
    float anticipo_curv_box;           // pit-lane curve look-ahead per unit of speed, sections
    float fatt_curv_box;
    float vel_min_uso_boost;           // negative like vel_minima
    float grip_min_uso_boost;          // optional line
    float min_dist_uso_boost;
    float liv_max_uso_boost;
    float riserva_boost_base;
    float riserva_boost_sorp;
    int32_t rif_mescola_usura[2];      // optional pair of lines with fatt_molt_usura
    float fatt_molt_usura[2];
    int32_t mescola_base[2];           // compound index, dry and wet
    float min_curv_alettoni[2];        // mean line curvature for wing level 0, dry and wet
    float max_curv_alettoni[2];        // for wing level 1
    float min_carburante_g;            // fractions of the tank capacity
    float max_carburante_g;
    int32_t toller_v_curv;             // sections
    int32_t toller_p_stac;             // sections
    float dist_rientro;
    float inv_curva_lenta;             // curvature (1/m) of a slow corner
    float inv_curva_veloce;            // of a fast corner
    float lato_pista_lenta;            // margins from the edge, m
    float lato_pista_veloce;
    float lato_pista_esterno;
    float lato_pista_muro;
    float riduz_lato_usabile;
    int32_t giri_ricerca;              // laps of learning
    int32_t forza_ricerca;             // search steps per driver step while searching
    int32_t livello_ricerca;           // first search level (section spacing)
    int32_t livello_rilass;            // passes per level
    float termine_ricerc;              // change that ends a level
    float fatt_cambio_curv;
    float fatt_prec_curv;
    float fatt_succ_curv;
    float fatt_relax_base;
    float fatt_relax_molt;
    float fatt_relax_parab;
    float min_dist_oggetto_prec;       // m
    float min_dist_oggetto_succ;
    float min_dist_oggetto_lato;
    float max_dist_oggetto_lato;
    float dist_oggetto_ignorabile;
    float succ_mult_fact;              // headway: -500 times a time in seconds
    float succ_mult_precauz;
    float max_dist_cambio_tra;
    float max_massa_ignorabile;        // kg

    static constexpr int numero = 65;

    // Every value at its default, converted.
    void imposta_predefiniti();
    // Reads the file body after its magic and four header tokens; throws a constant text on a short or
    // malformed file, leaving the values read so far.
    void leggi(std::FILE* f);
    // Writes the whole file with the default values.
    static void scrivi_predefiniti(std::FILE* f);
};

class info_circuito_ia : public nodo {
public:
    static constexpr int massimo_staccate = 1024;

    uint32_t checksum_veicolo;  // the vehicle's checksum with seed 0
    uint32_t checksum_pista;    // the circuit's content checksum with seed 0
    parametri_ia parametri;

    // Learned values
    float consumo_giro;           // fuel per lap
    float usura_giro;             // tyre wear per lap, fraction
    float inclinazione_alettoni;  // wing level 0..1
    float rapporto_massimo;       // overall top-gear ratio
    int32_t mescola;              // tyre compound index
    int32_t bandiera;             // kept and written as FLAG
    int32_t giri_effettuati;      // practice laps counted while learning
    int32_t numero_sezioni;       // the circuit's section count; every array below has this many entries

    // Per-section arrays, sized at construction; nothing is allocated afterwards.
    std::vector<float> banda_min, banda_max;          // band usable for passing and avoiding (offsets)
    std::vector<float> corridoio_min, corridoio_max;  // band limited by the lateral moving rate
    std::vector<float> limite_min, limite_max;        // bounds of the racing line
    std::vector<float> distanza;             // horizontal distance to the next line point, at least 0.01 m
    std::vector<float> distanza_incrocio;    // 2 per section to where the line next crosses the centre
    std::vector<float> offset;               // the racing line: lateral offset from the section's centre
    std::vector<float> curvatura;            // effective curvature of the line
    std::vector<float> curvatura_verticale;  // of the ground along the line, crest positive
    std::vector<float> inclinazione;         // bank of the ground across the line
    std::vector<uint32_t> marcatori;         // marcatore_zona_frenata

    // Braking points in descending section order.
    int32_t sezione_staccata[massimo_staccate];
    float curvatura_staccata[massimo_staccate];      // effective curvature when found
    float distanza_staccata[massimo_staccate];       // braking metres per unit of speed squared
    float accelerazione_staccata[massimo_staccate];  // cornering acceleration, m/step^2
    int32_t numero_staccate;

    float inizio_lato_box;  // lap distance from which the line is on the pit side, -1 until found
    float riservato;        // 0

    // Search state
    float variazione_ultima_passata;
    float variazione_passata;
    float offset_precedente;
    float ultima_variazione;
    int32_t livello;  // section spacing of the search; 1 at the finest
    int32_t forza;    // search steps each computer driver's step makes; 1 once the line is complete
    int32_t passate;
    int32_t indice;   // window position
    int32_t fine_zona;
    int32_t inizio_zona;
    int32_t cursore_staccate;

    static constexpr uint32_t marcatore_zona_frenata = 0x10000;

    // Reads or writes the parameter file, reads the learned file or starts a new search. Never throws.
    info_circuito_ia(veicolo_modello* veicolo, circuito_modello* circuito);
    // Writes the learned file when the line has reached level 1.
    ~info_circuito_ia() override;

    // The name that identifies the knowledge of this circuit and vehicle: "circuiti/<c>/config/ia_<v>",
    // with "_b" on a wet track. Into testo (at least nodo::lunghezza_nome + 1 characters).
    static void componi_nome(char* testo, const circuito_modello* circuito, const veicolo_modello* veicolo);

    bool completa() const { return livello == 1 && forza == 1; }

    // One step of the racing-line search. Allocates nothing.
    void passo_ricerca(circuito_modello* circuito);
    // Vertical curvature and bank of the ground along the current line.
    void calcola_curvature(circuito_modello* circuito);

    // The effective curvature of a geometric curvature k at a section of this bank and vertical curvature.
    static float curvatura_effettiva(float k, float banco, float verticale);

    // The braking-point list rule of the search: records a point at section s with curvature x at the
    // cursor, updating a point within toller_p_stac sections, dropping stale ones; a full list drops its
    // last point to make room.
    void registra_staccata(int32_t s, float x);

    // The learned file on any stream, for the destructor and the tests.
    void scrivi_appreso(std::FILE* f) const;

    // The offset of section i as the circuit may take it: finite and between the section's walls. The
    // search keeps offsets within the line's limits, so this changes only what absurd parameters made.
    float offset_tra_i_muri(const circuito_modello* circuito, int i) const;

private:
    void linea_iniziale(circuito_modello* circuito);
    void leggi_parametri(const char* nome_veicolo);
    void leggi_appreso(std::FILE* f, circuito_modello* circuito);
    void carica_appreso(circuito_modello* circuito, const char* nome_veicolo);
    void nuova_ricerca(circuito_modello* circuito);
    void consegna_traiettoria(circuito_modello* circuito);
    void rilassa(circuito_modello* circuito, int b, int d, int c, int l, int m);
    void scansiona_staccate(circuito_modello* circuito);
};
