// The physical and logical model of one circuit: it fills the dynamics' terrain with the circuit's
// triangles, walls, surfaces and height grid, and holds the track on top of it (segment ring, pit lane and
// boxes, grid, sectors, racing line, slipstream trails) and the marks cars leave (rubber, tyre marks, smoke).
// Reads circuiti/<c>/modelli/circuito.quvm; reads and writes circuiti/<c>/config/gommatura.config.
#pragma once

#include <cstdint>

#include "AerodinamicaDYX.h"
#include "ContattoDYX.h"
#include "KQ_Registratore.h"
#include "TerrenoDYX.h"

class circuito3d;
class lettore_quvm;

// Track position: bits 0-15 the segment index, bits 24-27 the zone.
using codice_posizione = uint32_t;

enum zona_pista : uint32_t {
    zona_tracciato = 0,    // the track
    zona_corsia_box = 1,   // pit lane
    zona_area_box = 2,     // box area
    zona_fuori_pista = 3,  // no triangle under the point
    zona_muro = 4,         // a cross-section cell with walls at its borders
};

constexpr uint32_t segmento_di(codice_posizione c) { return c & 0xFFFFu; }
constexpr zona_pista zona_di(codice_posizione c) { return static_cast<zona_pista>((c >> 24) & 0xFu); }
constexpr codice_posizione crea_codice_posizione(uint32_t zona, uint32_t segmento)
{
    return (zona & 0xFu) << 24 | (segmento & 0xFFFFu);
}

// Segment flags.
constexpr uint32_t flag_segmento_corsia_box = 0x10000000u;   // pit lane
constexpr uint32_t flag_segmento_area_box = 0x20000000u;     // box area (always with box_presente)
constexpr uint32_t flag_segmento_box_presente = 0x1000000u;  // pit rules apply (speed limit)
constexpr uint32_t flag_segmento_spinta_aero = 0x2000000u;   // aero boost allowed (mesh format only)

// State word.
constexpr uint32_t stato_circuito_luci = 0xFFu;               // start-lights state, written by the standings
constexpr uint32_t stato_circuito_replay = 0x100u;            // a replay plays
constexpr uint32_t stato_circuito_gommatura = 0x100000u;      // rubber laid since loading

constexpr int ruote_segni_circuito = 128;    // tyre-mark wheel slots
constexpr int punti_segno_circuito = 1000;   // points in each slot's ring
constexpr int sbuffi_fumo_circuito = 2000;   // smoke ring

// One track segment: from its centre to the next segment's centre. Floats in metres unless noted.
struct segmento_circuito {
    scia_dy scia;                // wakes of the last six passages
    float centro[3];
    float punto_corsia[3];       // point on the pit-lane line (zone 1); the centre when none
    float punto_box[3];          // point in the box area (zone 2); the centre when none
    float direzione[3];          // unit horizontal vector to the next centre; (0, 1, 0) when they coincide
    float offset_piano;          // direzione . p + offset_piano = 0 at the midpoint of the two centres
    float direzione_corsia[3];   // the same between the pit points
    float offset_piano_corsia;
    float angolo;                // heading θ, rad: forward (sin θ, cos θ) in (x, z), lateral (cos θ, −sin θ)
    float coseno, seno;          // of θ
    float raggio;                // the file's spare value: signed corner radius (|v| >= 1000 on straights)
    float traiettoria;           // racing line, lateral offset
    float linea_corsia;          // pit-lane line, lateral offset (reshaped near the pit entry and exit)
    float laterale_box;          // lateral of the box point
    float longitudinale_corsia;  // longitudinal of the pit point
    float longitudinale_box;     // longitudinal of the box point
    float lunghezza;             // 3D distance to the next centre
    float distanza_inizio;       // lap distance of the centre
    float limite_basso;          // drivable edge, negative side
    float muro_basso;            // first wall, negative side
    float limite_alto;           // drivable edge, positive side
    float muro_alto;             // first wall, positive side
    uint32_t flag;               // flag_segmento_*
};

// A surface record goes unchanged to the tyre contact.
using superficie_pista = superficie_dy;

struct ostacolo_circuito {
    char nome[64];        // model name, at most 63 characters
    float posizione[3];
    float rotazione[3];   // as the file gives them; the obstacle uses the first as its heading
};

// Rubber over segments 4k .. 4k + 3.
struct punto_gommatura {
    float punto1[3];  // ground point at racing line - 1.5 m
    float punto2[3];  // ground point at racing line + 1.5 m
    float livello;    // 0 .. 0.5
    float livello2;   // kept through the rubber file only
};

struct segno_pneumatico {
    int32_t tempo;            // world time laid, ms; 0 after a reset
    float posizione[3];       // 0.05 m above the given height
    float opacita;            // at most 0.5
    float semi_larghezza[2];  // x, z: along the mark, half the mark width long
};

struct sbuffo_fumo {
    int32_t inizio, fine, riferimento;  // ms
    int32_t tipo;                       // 0-15
    float posizione[3];
};

class circuito_modello : public terreno_dy {
public:
    circuito3d* scena;               // built by ottieni_circuito3d; not retained (the scene empties it)
    uint32_t stato;                  // stato_circuito_*
    uint32_t checksum_contenuto;     // wrap-around sum of the listed file values

    int32_t num_ostacoli;
    ostacolo_circuito* ostacoli;
    int32_t num_superfici;
    superficie_pista* superfici;
    int32_t num_vertici;
    float* vertici;                  // x, y, z each
    int32_t num_normali;
    float* normali;                  // slope form (x/y, 1, z/y)
    int32_t num_segmenti;
    segmento_circuito* segmenti;
    int32_t num_gommatura;           // num_segmenti / 4
    punto_gommatura* gommatura;

    int32_t posizione_segni[ruote_segni_circuito];  // next write index of each wheel slot
    int32_t massimo_segni[ruote_segni_circuito];    // high-water count of each slot
    segno_pneumatico* segni;         // ruote_segni_circuito rings of punti_segno_circuito; see segni_ruota
    int32_t posizione_fumo;
    sbuffo_fumo* fumo;               // sbuffi_fumo_circuito puffs

    int32_t anticipo_griglia;        // segments before the lap end where grid slot 0 lies
    int32_t anticipo_box;            // segments before the lap end where box 0 lies
    int32_t settore1, settore2;      // sector end segments: sector 0 below settore1, 1 below settore2, then 2
    float lunghezza_totale;          // lap length, m
    int32_t lato_partenza;           // pole side
    int32_t spazio_partenza;         // grid slot spacing, segments
    int32_t spazio_box;              // box spacing, segments
    float traiettoria_partenza;      // STARTTRAIET

    float laterale_ingresso_box;     // pit-line lateral at the pit entry
    float distanza_inizio_raccordo;  // lap distance where the pit-line blend begins
    float distanza_ingresso_box;     // lap distance of the pit entry
    float distanza_area_box;         // lap distance where the box area begins

    int32_t pista_bagnata;           // always 0
    uint32_t stato_salvato;          // state word kept while a replay plays
    int32_t tipo_geometria;          // as the file gives it

    // Loads the circuit of that folder; any failure logs "ERRORE FATALE: impossibile caricare ctp" at
    // level 2 and throws that text (the specific cause is logged before it).
    explicit circuito_modello(const char* nome);
    // Writes the rubber file when rubber was laid since loading.
    ~circuito_modello() override;

    // The scene of this circuit (built on the first call); the caller owns one reference.
    circuito3d* ottieni_circuito3d();

    // Segment of a code's low 16 bits; an index not below the count is the fatal error "Ctp errato".
    segmento_circuito& segmento(codice_posizione c);
    const segmento_circuito& segmento(codice_posizione c) const;
    // The ring of one wheel slot (0 .. ruote_segni_circuito - 1).
    segno_pneumatico* segni_ruota(int slot) { return segni + slot * punti_segno_circuito; }
    const segno_pneumatico* segni_ruota(int slot) const { return segni + slot * punti_segno_circuito; }

    // Segment whose centre is nearest in 3D (first of equal ones); 0 when none is within 1000 m.
    int segmento_piu_vicino(const float p[3]) const;
    // Track position of the point, searched from the previous code; updates the triangle hint. Checked.
    // 0 when no segment claims the point.
    codice_posizione localizza(const float p[3], codice_posizione precedente, triangolo_terreno_dy** suggerimento);
    // How far the point is through the segment, 0 .. 1 (the index is not checked).
    float frazione_segmento(const float p[3], codice_posizione c) const;
    float coordinata_laterale(const float p[3], codice_posizione c) const;  // checked
    float fattore_posizione(codice_posizione c, float frazione) const;     // always 1
    // out x, z = (point at lateral la of segment a) - (point at lateral lb of segment b); y untouched.
    // Indexes wrap.
    void vettore_tra_punti(codice_posizione a, codice_posizione b, float out[3], float la, float lb) const;
    // Point at the lateral, interpolated by the fraction towards the next segment; y = centre y + 0.3.
    void punto_laterale(codice_posizione c, float out[3], float laterale, float frazione) const;
    void punto_locale(codice_posizione c, float out[3], float laterale, float longitudinale, float frazione) const;
    // Pit line, pit longitudinal, box lateral, box longitudinal, interpolated towards the next segment.
    float laterale_corsia_box(codice_posizione c, float frazione) const;
    float longitudinale_corsia_box(codice_posizione c, float frazione) const;
    float laterale_box(codice_posizione c, float frazione) const;
    float longitudinale_box(codice_posizione c, float frazione) const;

    void imposta_traiettoria(codice_posizione c, float offset);  // index wraps
    void costruisci_gommatura();
    void aggiungi_scia(codice_posizione c, const float scia[3], int32_t tempo, float laterale, float forza);
    void scia_massima(codice_posizione c, int32_t tempo, float out[3], float laterale) const;
    void deposita_gomma(codice_posizione c, float laterale, float tasso, float ingresso);
    void aggiungi_segno(int ruota, int32_t tempo, float x, float y, float z, float opacita, float larghezza);
    void aggiungi_fumo(int tipo, int32_t tempo, float x, float y, float z, float intensita, float velocita);

    // Replay keyframes: the state word as one word.
    void registra_stato(registratore& r) const;
    void leggi_stato(registratore& r);
    void inizia_replay();
    void termina_replay();
    // Reset at load and at every world reset: lights, trails, marks (kept, laid time 0), smoke, rubber strips.
    void azzera();

    int numero_box() const;
    float distanza_box(int box) const;                                 // "Box errato" below segment 0
    float posizione_box(int box, float out[3]) const;                  // returns the heading
    float posizione_lecca_lecca(int box, float out[3], float indietro) const;  // returns the board's facing
    float posizione_griglia(int posto, float out[3]) const;            // returns the heading; "Griglia errata"

    int32_t checksum(int32_t seme) const { return static_cast<int32_t>(static_cast<uint32_t>(seme) + checksum_contenuto); }

    // "Ostacolo errato" outside 0 .. num_ostacoli - 1.
    const ostacolo_circuito& ostacolo(int i) const;
    void posizione_ostacolo(int i, float out[3]) const;
    void rotazione_ostacolo(int i, float out[3]) const;

private:
    struct costruzione;
    void carica();
    void leggi_formato_sezioni(lettore_quvm& l);
    void leggi_formato_mesh(lettore_quvm& l);
    void passata_segmenti();
    void ingressi_corsia_box();
    void uscite_corsia_e_box();
    void leggi_gommatura();
    void scrivi_gommatura();
    void libera();
};
