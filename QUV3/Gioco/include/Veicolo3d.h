// A vehicle's presentation: its models, material batches, animated materials, shadow, sounds, cameras,
// dashboard instruments, previews and debris, read from veicoli/<v>/oggetti/veicolo.y3dv. One per
// vehicle model, built by veicolo_modello::ottieni_veicolo3d and shared by the world's view and the
// selection and setup screens. Main (GL) thread only.
#pragma once

#include "Circuito3d.h"
#include "KQ_Elenchi.h"
#include "Oggetto3d.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class composizione3d;
class materiale3d;
class suono;
class texture2d;
class texture_font2d;
class veicolo_modello;

constexpr int massimo_campioni_veicolo = 12;
constexpr int massimo_suoni_superficie = 16;
constexpr int massimo_telecamere_veicolo = 64;
constexpr int massimo_strumenti_veicolo = 64;
constexpr int massimo_anteprime_veicolo = 64;
constexpr int numero_frammenti_veicolo = 64;
constexpr int lunghezza_testo_strumento = 80;

// A sound of the vehicle (or a circuit surface sound bound to it) with the parameters that drive it.
struct campione_veicolo {
    suono* sorgente = nullptr;  // retained; null in an empty slot
    float guadagno = 0.0f;      // 0..1, given to the source
    float soglia = 0.0f;        // level above which it plays; the one-shot samples' volume
    float volume_max = 0.0f;
    float fattore = 0.0f;       // driving quantity to level
    float frequenza = 11025.0f;  // Hz, or the base of a frequency law
    float frequenza_max = 44100.0f;
    float pendenza_frequenza = 0.1f;
    float doppio_base = 0.0f, doppio_pendenza = 0.0f, doppio_ritardo = 0.1f;  // engine double tap; delay in s
    // Idle fraction, tremolo depth factor, unused, tremolo period (s), flutter depth factor, flutter
    // interval (s).
    float motore[6] = {0.1f, 0.0f, 0.5f, 0.1f, 0.0f, 0.1f};
    int32_t mappa_motore = 0;   // 1 when the source is an engine-noise generator
};

// Camera modes.
enum modo_telecamera : int32_t {
    telecamera_fissa = 0,
    telecamera_sterzo = 1,      // turns with the steering
    telecamera_fissa_2 = 2,
    telecamera_oscillante = 3,  // swings with the direction of travel
};

// One camera: 31 words in this order.
struct telecamera_veicolo {
    int32_t modo;
    float posizione[3];         // m, car frame
    float angoli[3];            // about x, y, z; degrees
    float vicino;               // near plane, m
    float lontano;              // far plane, m
    float non_usati[2];
    float semialtezza;          // view-window half-height at the near plane
    float guadagno;             // camera 0: near-plane growth per metre of distance; others: swing or steering gain
    float limite_ombre, intervallo_ombre;
    float parametro_materiali;
    float scala_ambiente[2];    // ambient speed scale, dry and wet; m per step
    float distanza_riferimento; // 3D reference distance, m; applied when above 0
    float livello_filtro, livello_secco, taglio;  // the cutoff in Hz
    float guadagni_eco[3];
    float ritardi_eco[3];       // s
    int32_t retroazione_eco[3];
};
static_assert(sizeof(telecamera_veicolo) == 31 * 4, "the camera record is 31 words");

enum tipo_strumento : int32_t {
    strumento_legenda = 0,
    strumento_contagiri = 1,
    strumento_tachimetro = 2,
    strumento_tachimetro_mph = 3,
    strumento_nmarcia = 4,
    strumento_carburante = 5,
    strumento_abs = 6,
    strumento_asr = 7,
    strumento_kers = 8,
    strumento_caricakers = 9,
    strumento_fduct = 10,
    strumento_multiinfo = 11,
    strumento_info = 12,
};

enum stile_strumento : int32_t {
    stile_lancetta = 0,
    stile_digitale = 1,
    stile_barra = 2,
    stile_spia = 3,
};

struct strumento_veicolo {
    int32_t tipo;
    int32_t stile;
    int32_t montaggio;               // 1 on the steering wheel
    materiale3d* materiale;          // retained
    float posizione[3];              // car frame
    float inclinazione;              // degrees about x
    float dimensione;
    int32_t param1, param2;
    char testo[lunghezza_testo_strumento];
    float altezza, base, soglia, scala;
    bool testo_letterale;            // a digital text that is not a safe number format: drawn as it stands
};

// One preview view.
struct anteprima_veicolo {
    float finestra[4];   // left, right, bottom, top
    float angoli[3];     // about x, y, z; degrees
    float colore[4];
};

// One debris triangle.
struct frammento_veicolo {
    float offset[3];
    float lato1[3];
    float lato2[3];
    float normale[3];    // unit
    float coordinate[2];
};

// What veicolo.y3dv says, before any resource is loaded (the parsing half of the loader).
struct descrizione_veicolo3d {
    float posizione_volante[3] = {0, 0, 0};
    float inclinazione_volante = 0.0f;
    float volante_non_usati[2] = {0, 0};
    float posizione_pilota[3] = {0, 0, 0};
    bool mozzi = false, sospensioni = false, alettoni = false;  // the sections' switches
    std::vector<std::string> materiali;
    int32_t tipo_ombra = 1;
    float ombra[5] = {0, 0, 0, 0, 0};  // darkness, x min, x max, z min, z max
    int32_t numero_campioni = 0;
    campione_veicolo campioni[massimo_campioni_veicolo];
    std::string file_campioni[massimo_campioni_veicolo];
    std::string database_campioni[massimo_campioni_veicolo];  // engine-noise cycle databases; "" otherwise
    bool non_ripete[massimo_campioni_veicolo] = {};            // one-shot slots
    int32_t numero_telecamere = 0;
    telecamera_veicolo telecamere[massimo_telecamere_veicolo] = {};
    int32_t numero_strumenti = 0;
    strumento_veicolo strumenti[massimo_strumenti_veicolo] = {};
    std::string materiali_strumenti[massimo_strumenti_veicolo];
    int32_t numero_anteprime = 0;
    anteprima_veicolo anteprime[massimo_anteprime_veicolo] = {};
};

// Reads the file's tokens into d (every section, in the format's order) and applies the per-slot sample
// conversions. Each failure logs its level-2 line and throws its text.
void leggi_descrizione_veicolo3d(std::FILE* f, descrizione_veicolo3d& d);

// True when a digital instrument text may be given to printf with one float: at most one f, e or g
// conversion with width and precision of at most two digits, "%%" allowed, nothing else after a '%'.
bool formato_strumento_sicuro(const char* testo);

// A debris record from the C library's generator.
void inizializza_frammento(frammento_veicolo& f);
// The unit normal of a debris triangle's two edges; (0, 1, 0) when they are parallel.
void normale_frammento(const float lato1[3], const float lato2[3], float normale[3]);

class elemento_collassabile_dy;

// Stops the record's source and lets it go.
void rilascia_campione(campione_veicolo& c);

// Pure pieces of the drawing and the cameras, column-major 4 x 4 matrices.
// The arm's stretch: first column (1 + (W.x - R.x) k, (W.y - R.y) k, (W.z - R.z) k), k = 1 / (R.x - M.x);
// the identity when R.x = M.x.
void matrice_stiramento(const float montaggio[3], const float riposo[3], const float ruota[3], float out[16]);
// The planar projection (P . L) I - L P^T onto the plane P from the light L.
void matrice_ombra(const float piano[4], const float luce[4], float out[16]);
// A wing vertex moved by an impact at centro with vector vettore (element frame).
void deforma_punto(const float p[3], const float centro[3], const float vettore[3], float out[3]);
// Debris shows for 2000 ms after the impact (unsigned age).
bool frammenti_visibili(int32_t tempo, int32_t impatto);
// The preview view drawn for a request: clamped into the views; -1 when there is none.
int32_t indice_anteprima(int32_t n, int32_t numero);
// The deformation slot of a wing.
int32_t slot_urto(int32_t ala);
// The camera used for a request; -1 when the car has none.
int32_t indice_telecamera(int32_t k, int32_t numero);
// The standard axis-angle rotation (radians, unit axis), column order.
void matrice_rotazione(float out[16], float angolo, float x, float y, float z);
void inverti_rigida(const float m[16], float out[16]);
// A pop-up value shows while the model's pop-up is of kind param1 and 0 < now - start < duration.
bool mostra_info(int32_t tipo_info, int32_t inizio, int32_t param1, int32_t durata, int32_t adesso);
// Lit segments of a bar gauge at a value.
int32_t segmenti_barra(float soglia, float scala, int32_t segmenti, float valore);
// The text a digital instrument shows at a world time, into out of n characters ("" for nothing): a
// number formatted by the instrument's text only when the reader found that text a safe format.
void testo_strumento(veicolo_modello* v, const strumento_veicolo& s, int32_t tempo, char* out, size_t n);
// The value a needle of that kind reads (0 for the kinds needles do not show).
float lettura_lancetta(int32_t tipo, const veicolo_modello* v);

class veicolo3d : public oggetto3d {
public:
    // Built only by veicolo_modello::ottieni_veicolo3d, which then calls carica.
    veicolo3d(veicolo_modello* modello, veicolo3d** collegamento);
    ~veicolo3d() override;

    // Reads veicoli/<v>/oggetti/veicolo.y3dv and loads everything it names; throws its failure's text.
    void carica();

    corpo_rigido_dy* modello() override;
    void prepara_frame() override;
    void imposta_suoni_circuito(circuito3d* circuito) override;
    int32_t numero_telecamere() override;
    void imposta_telecamera(mondoQUV3d* vista, circuito3d* circuito, int32_t indice, int32_t tempo) override;
    void azzera_stato_vista() override;
    void aggiorna_suoni(int32_t tempo) override;
    void disegna(mondo3d* mondo, maschera_passate maschera, int tempo) override;

    veicolo_modello* modello_veicolo;  // retained
    veicolo3d** collegamento;          // the model's presentation slot, emptied by the destructor
    texture_font2d* carattere;         // the digital instruments' font; glyphs from their materials
    composizione3d* telaio;            // own copy
    composizione3d* abitacolo;
    composizione3d* volante;
    float posizione_volante[3];
    float inclinazione_volante;        // degrees about x
    float volante_non_usati[2];
    composizione3d* pilota3d;
    float posizione_pilota[3];
    elenco<composizione3d> ruote;        // 8 per wheel: a model per compound slot
    elenco<composizione3d> mozzi;        // one per suspension
    elenco<composizione3d> sospensioni3d;
    elenco<composizione3d> alettoni3d;   // own copies, each with a second (deformed) geometry
    elenco<composizione3d> modelli;      // drawing order: driver, steering wheel, chassis, cockpit, wheels, hubs, suspensions, wings
    std::vector<lotto_materiale> lotti;
    int32_t numero_lotti;
    int32_t inizio_telaio, inizio_ruote, inizio_mozzi, inizio_sospensioni, inizio_alettoni;
    int32_t urti_applicati[16];
    elenco<materiale3d> materiali;     // the first is the brake lights'
    frammento_veicolo frammenti[numero_frammenti_veicolo];
    int32_t tipo_ombra;
    texture2d* mappa_occlusione;
    float ombra[5];                    // darkness, x min, x max, z min, z max (car frame)
    float matrice_vista[16];
    float punto_telecamera[3];
    campione_veicolo campioni[massimo_campioni_veicolo];
    int32_t numero_campioni;
    campione_veicolo suoni_superficie[massimo_suoni_superficie];
    int32_t numero_suoni_superficie;
    float picco_urto;
    float velocita_motore_prec;
    int32_t tempo_motore_prec;
    int32_t guasto_motore_prec, marcia_prec;
    telecamera_veicolo telecamere[massimo_telecamere_veicolo];
    int32_t conteggio_telecamere;      // the cameras read (numero_telecamere gives it)
    strumento_veicolo strumenti[massimo_strumenti_veicolo];
    int32_t numero_strumenti;
    anteprima_veicolo anteprime[massimo_anteprime_veicolo];
    int32_t numero_anteprime;
    bool a_bordo;                      // an on-board camera of this car is in use

    void disegna_anteprima(int n);
    void deforma(composizione3d* c, elemento_collassabile_dy* elemento, int indice);
    void disegna_frammenti(mondo3d* mondo, maschera_passate maschera, int elemento, int tempo);
    void disegna_ombra(mondo3d* mondo, maschera_passate maschera);
    void disegna_strumenti(mondo3d* mondo, int tempo);
    // The world transform of car camera k (1 and up) for an eye, with its near plane and half-height.
    void trasformazione_telecamera(int32_t k, float occhio, float vicino, float semialtezza, float out[16]);

    float ultima_imbardata;            // degrees: the yaw of the last car camera set up

private:
    void carica_modelli(const descrizione_veicolo3d& d);
    void carica_suoni(const descrizione_veicolo3d& d, const char* cartella);
    bool posiziona_modello(mondo3d* mondo, int i, maschera_passate m, bool a_bordo_disegno, int tempo);
    void disegna_lotti(mondo3d* mondo, maschera_passate m, float lod, bool a_bordo_disegno, int tempo);
    void applica_acustica(const telecamera_veicolo& t, bool bagnato);
    void suona_campione(campione_veicolo& c, float frequenza, float livello);
    void ferma_campione(campione_veicolo& c);
    void guida_campione(campione_veicolo& c, float frequenza, float livello);
    void avvia_colpo(campione_veicolo& c);
};
