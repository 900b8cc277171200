// The render world: drawable entities ordered by priority, the pass sequence that draws them, the
// scene's lights, the view-frustum planes with the sphere visibility test and level-of-detail distances,
// and the shadow map fitted around the visible part of the view. Main (GL) thread only.
#pragma once

#include "KQ_Liste.h"
#include "Kr8_Matrici.h"
#include "Kr8_NodoScena.h"

class mondo3d;

// Passes handed to entita3d::disegna. Shadows alone is the shadow-map depth pass; shadows with opaque or
// transparent means shadows are received this frame; reflection with opaque or transparent means the
// entity is drawn inside another entity's reflection.
using maschera_passate = unsigned;
enum : unsigned {
    PASSATA_RIFLESSO = 1,
    PASSATA_OPACA = 2,
    PASSATA_TRASPARENTE = 4,   // drawn with depth writes off
    PASSATA_OMBRE = 8,
};

// One fixed-function OpenGL light. The owner writes position and colours directly; they reach OpenGL
// through imposta_intensita and the world's draw.
class luce3d : public nodo_posizione3d {
public:
    luce3d(const char* nome, int id_luce);   // id_luce: GL_LIGHT0 + n
    ~luce3d() override;                      // releases the attached object

    // Pushes the colours scaled by x * esposizione_luci, only when that product changed.
    void imposta_intensita(float x);
    void imposta_oggetto_associato(oggetto* o);   // retains o (may be null), releases the previous one

    float posizione[4];     // GL position; w = 0 for a directional light. 0, 0, 0, 1 at first
    float ambiente[4];      // base colours, RGBA; 0 at first
    float diffusa[4];
    float speculare[4];
    oggetto* oggetto_associato;   // retained, may be null
    float colore_scalato[4];      // scratch: the colour handed to OpenGL
    float intensita;              // last requested intensity (before exposure); -1 at first
    float intensita_applicata;    // last intensity pushed (after exposure); -1 at first
    int id_luce;
};

// The sun's direction (out x, y, z) for a latitude, an orientation about y, an hour angle and a
// day-of-year angle, all in radians, with the axial tilt of 23 degrees.
void calcola_direzione_sole(float* out, float latitudine, float orientamento, float angolo_orario,
                            float angolo_giorno);

// Abstract drawable entity: a named list node with a priority that draws itself for a set of passes.
class entita3d : public nodo {
public:
    explicit entita3d(const char* nome) : nodo(nome) {}
    ~entita3d() override = default;

    // tempo: the world time in milliseconds.
    virtual void disegna(mondo3d* mondo, maschera_passate maschera, int tempo) = 0;
};

// a x + b y + c z + d >= 0 inside; (a, b, c) of unit length once set by the world.
struct piano_frustum {
    float a, b, c, d;
};

// Frustum plane order.
enum : int {
    PIANO_DESTRO = 0,
    PIANO_SINISTRO = 1,
    PIANO_BASSO = 2,
    PIANO_ALTO = 3,
    PIANO_LONTANO = 4,
    PIANO_VICINO = 5,
};

// Inputs of the shadow-map fitting, in eye space unless said otherwise.
struct ingresso_ombre {
    matrice4 vista;            // camera matrix: world to eye
    float luce[3];             // the light's position vector (its direction for a directional light)
    piano_frustum piani[6];    // view frustum planes (moved in place by the fitting)
    float angoli[8][4];        // view frustum corners (moved in place by the fitting)
    float limite;              // bounds the light frustum's near distance
    float lontano;             // farthest shadowed distance
};

// What the fitting gives: the light projection and the frustum it was built from.
struct risultato_ombre {
    matrice4 proiezione_luce;   // world to the shadow map's clip space
    float sinistra, destra, basso, alto, vicino, lontano;
    float fuoco[3];             // world point the light frame is centred on
};

// Fits a light projection around the visible part of the view: a pure function of its inputs.
void adatta_proiezione_ombre(ingresso_ombre& ingresso, risultato_ombre& risultato);

// The render world: entities, lights, matrix stacks, visibility and shadows.
class mondo3d : public pile_matrici3d {
public:
    mondo3d();
    ~mondo3d() override;

    // Entities and lights.
    void aggiungi_entita(entita3d* e);   // retained; before the first entity of lower priority
    void rimuovi_entita(entita3d* e);    // unlinks (when linked) and releases
    nodo* prima_entita() const { return entita.primo(); }    // the list head itself when empty
    nodo* ultima_entita() const { return entita.ultimo(); }
    void aggiungi_luce(luce3d* l);       // retained; a light without parent becomes a child of the root
    void rimuovi_luce(luce3d* l);        // only a child of the root light node; released
    luce3d* prima_luce() const;          // null when none
    luce3d* ultima_luce() const;
    static luce3d* luce_successiva(luce3d* l);   // next sibling, null after the last
    void imposta_luce_principale(luce3d* l);

    // Settings.
    void imposta_passate(maschera_passate m) { maschera = m | PASSATA_OPACA; }
    void imposta_fattore_lod(float f) { fattore_lod = f; }
    void imposta_tempo(int ms);
    void imposta_limite_ombre(float x) { limite_ombre = x; }
    void imposta_intervallo_ombre(float vicino, float lontano)
    {
        vicino_ombre = vicino;
        lontano_ombre = lontano;
    }
    void imposta_offset_ombre(float x) { offset_ombre = x; }
    void imposta_offset_ombre_z(float x) { pendenza_ombre = x; }
    void imposta_orientamento_billboard(float x, float y, float z);
    void inverti_orientamento_billboard();

    // Drawing.
    void disegna();                       // the whole world for the camera on the modelview stack
    void disegna_scena();                 // the pass sequence; a reflection pass may call it again
    void disegna_entita(entita3d* e);     // the same passes for one entity
    void disegna_mappa_ombre(int indice_luce);
    void prepara_proiezione_ombre(int unita);

    // Visibility.
    void calcola_piani_frustum();
    void imposta_piano_frustum(int i, float a, float b, float c, float d);
    piano_frustum* ottieni_piano_frustum(int i) { return &piani[i]; }
    // Sphere in eye space: 0 culled (lod untouched) or too small, 1 partly inside, 2 wholly inside.
    int calcola_visibilita(float* lod, float x, float y, float z, float raggio, float distanza_minima);
    float calcola_distanza_lod(float x, float y, float z, const matrice4& m) const;
    float calcola_distanza_lod(float x, float y, float z, const float* m) const;

    luce3d* luce_principale;        // retained, may be null
    luce3d radice_luci;             // "luci"; attached lights are its children, ascending by priority
    lista<entita3d> entita;         // "entita"; descending by priority, one reference per entity
    matrice4 copia_proiezione;      // projection top copied by calcola_piani_frustum
    matrice4 vista;                 // camera matrix: modelview top at the start of a draw
    piano_frustum piani[6];         // eye space, order right, left, bottom, top, far, near
    float angoli_vista[8][4];       // frustum corners in eye space: LBN, RBN, LTN, RTN, then far
    float angoli_luce[8][4];        // scratch of the shadow fitting
    matrice4 matrice_texture_ombre; // world to shadow-map texture coordinates
    float scala_proiezione;         // 2 tan(fovy / 2) for a symmetric perspective; 1 at first
    float fattore_lod;              // multiplies every LOD distance; 1 at first
    int tempo;                      // world time, ms
    entita3d* entita_riflettente;   // whose reflection pass runs; not owned, null outside it
    entita3d* entita_singola;       // drawn alone by disegna_entita; not owned, null outside it
    float limite_ombre;             // 8
    float vicino_ombre;             // stored only
    float lontano_ombre;            // 1 000 000
    float offset_ombre;             // depth offset handed to the materials
    float pendenza_ombre;           // depth slope handed to the materials
    float coseno_billboard;         // 1
    float seno_billboard;           // 0
    maschera_passate maschera;      // passes drawn by disegna; 2 at first
    matrice4 occhio_ombre;          // eye to shadow-map texture coordinates

private:
    void posiziona_luci();
};

// True when a world is given: primitives and the terrain draw without culling otherwise.
inline bool mondo_valido(const mondo3d* m)
{
    return m != nullptr;
}
