// Materials: everything the engine sets in OpenGL before it draws a group of primitives (lighting
// coefficients, up to 16 texture units, blending, the colour-pass and shadow-pass programs), the begin
// and end operations of the render passes, and the material file (.kr8m) in its three layouts.
// Main (GL) thread only.
#pragma once

#include "KQ_Oggetti.h"
#include "Kr8_ArrayVertici.h"

#include <cstdint>
#include <cstdio>

class shader3d;
class texture2d;

// Scales every light intensity pushed to OpenGL and the material emission; the racing game writes it.
extern float esposizione_luci;

// flag_materiale bits (current layout; 0 means an older-layout material).
enum : uint32_t {
    MAT_RIFLETTENTE = 0x1,
    MAT_TRASPARENTE = 0x2,
    MAT_ENVMAP = 0x4,
    MAT_ALFABLENDING = 0x8,
    MAT_ALFAOPACITA = 0x10,
    MAT_NONLAMBERTIANO = 0x20,
    MAT_EMISSIVO = 0x40,
    MAT_SOMMAEMISSIONE = 0x80,
    MAT_STENCIL = 0x100,
    MAT_SOVRAIMPRESSO = 0x200,
    MAT_PREMOLTALFA = 0x400,
    MAT_OMBREGGIANTE = 0x1000,
    MAT_OMBREGGIATO = 0x2000,
    MAT_TANGENTE_EXTRA1 = 0x10000,
    MAT_TANGENTE_DANORMALE = 0x20000,
    MAT_BILLBOARD = 0x100000,
    MAT_ALTLUCEDIFFUSA = 0x400000,
    MAT_VERSIONE_7 = 0x1000000,   // set by the reader for every current-layout material
};

// flag_unita bits (current layout). Bits 28-30 hold a parameter mode (1 MOLTBUMP, 2 CLAMPTCOLORHI,
// 3 MOLTEMISSIONE).
enum : uint32_t {
    UNITA_COORDTEX_STANDARD = 0x1,
    UNITA_COORDTEX_OBJPLANE = 0x2,
    UNITA_COORDTEX_MOLTOBJPLANE = 0x4,
    UNITA_COORDTEX_EXTRA1 = 0x8,
    UNITA_COORDTEX_SPHEREMAP = 0x10,
    UNITA_COORDTEX_SHADOWMAP = 0x20,
    UNITA_TANGENTE_OBJPLANE = 0x40,
    UNITA_ANIMAZIONE_ACQUA = 0x80,
    UNITA_RGB_COLORE = 0x100,
    UNITA_RGB_SOMMACOLORE = 0x200,
    UNITA_RGB_NORMALE = 0x400,
    UNITA_RGB_MIXMAP = 0x800,
    UNITA_ALFA_OPACITA = 0x1000,
    UNITA_ALFA_SPECULARITA = 0x2000,
    UNITA_ALFA_OCCLUSION = 0x4000,
    UNITA_ALFA_COLORE = 0x8000,
    UNITA_ALFA_BUMPMAP = 0x10000,
    UNITA_ALFA_SPLATMAP = 0x20000,
    UNITA_ALFA_EMISSIONE = 0x40000,
    UNITA_RGBA_PARALLAXGLOBALE = 0x100000,
    UNITA_RGBA_ENVMAP = 0x200000,
    UNITA_RGBA_BLENDING = 0x400000,
    UNITA_TEXTURE_COMPRESSA = 0x1000000,
    UNITA_TEXTURE_NOMIPMAP = 0x2000000,
    UNITA_TEXTURE_SRGB = 0x4000000,
    UNITA_MODO_PARAMETRI = 0x70000000,
};

// flag_unita_v5 bits (older layouts).
enum : uint32_t {
    UNITA5_MODULA = 0x1,        // mode "*"
    UNITA5_STENCIL = 0x4,       // mode "S": not drawn by the fixed pipeline
    UNITA5_TEXTURE_2D = 0x10,
    UNITA5_SHADOWMAP = 0x80,
    UNITA5_UVSFERA = 0x100,
    UNITA5_UVEXTRA = 0x400,
    UNITA5_UVSPACE = 0x800,
    UNITA5_UVEYE = 0x1000,
    UNITA5_UVOBJ = 0x2000,
    UNITA5_UVALT = 0x4000,
    UNITA5_COMPRESSA = 0x10000,
    UNITA5_NOMIPMAP = 0x20000,
    UNITA5_SRGB = 0x40000,
};

class materiale3d : public oggetto {
public:
    static constexpr int lunghezza_nome = 127;
    static constexpr int massimo_unita = 16;

    explicit materiale3d(const char* nome);   // a name of 128 characters or more is fatal
    ~materiale3d() override;                  // releases textures and programs, leaves the cache

    static void imposta_directory(const char* testo);
    // The cached material, else <dir><name>.kr8m; throws the name on failure.
    static materiale3d* carica(const char* nome);
    // Reads a material body from an open file after the magic (also inside composition and node files).
    static materiale3d* leggi(std::FILE* f, const char* nome);
    void scrivi_corpo(std::FILE* f);      // the current layout, or the older one for older materials
    void scrivi_corpo_v5(std::FILE* f);
    void salva(const char* directory = nullptr, const char* nome = nullptr);

    // Retains the texture into unit 0 .. numero_unita - 1; a null texture or another unit is a level-2
    // failure (the texture's name, or the material's, is thrown).
    void imposta_texture(int unita, texture2d* t);

    bool riflettente() const;
    bool con_envmap() const;
    bool trasparente() const;
    bool alfablending() const;
    bool stencil() const;
    bool ombreggiato() const;
    bool ombreggiante() const;
    // On an older material they write the switch; on a current one they can only add the bit
    // (imposta_ombreggiato writes only the switch).
    void imposta_trasparente(bool si);
    void imposta_alfablending(bool si);
    void imposta_ombreggiato(bool si);
    void imposta_ombreggiante(bool si);

    // Render passes: pair each begin with its end on the same material.
    void inizia_passata();
    void termina_passata();
    void inizia_passata_ombra();
    void termina_passata_ombra();
    void cambia(materiale3d* precedente);   // ends the previous material's colour pass, begins this one's

    // Per-object values for the next draw, on the active texture unit.
    void imposta_parametri_oggetto(float a, float b, float c, float d);

    // Engine-wide values shared by all materials.
    static void imposta_ombre(bool si);                                // shadow weight 0 while shadows are received
    static void imposta_proiezione_ombre(int unita, const float* m);   // column-major 4 x 4
    static void sposta_profondita_ombre(float x);
    static void inclina_profondita_ombre(float x);
    static void imposta_parametro_camera(float x);
    static void imposta_posizione_osservatore(float x, float y, float z);
    static void ripristina_stato_gl();

    static float posizione_osservatore[3];   // observer in the object coordinates of the next draw
    static float parametro_camera;           // 0.005 at start
    static float peso_ombra;                 // 1.0, or 0.0 while shadows are received
    static float piani_ombra[4][4];          // S, T, R, Q of the shadow-map projection
    static float piano_r_base[4];            // R as the projection gave it

    char nome[lunghezza_nome + 1];
    float riflessione[4];          // diffuse; current layout: alpha = Fresnel factor
    float ambiente[4];             // current layout: alpha = opacity (or Lambert factor)
    float coeff_lambert[4];        // older layouts: kept and written back, never drawn
    float speculare[4];            // alpha = specular strength
    float emissione[4];
    float speculare_fisso[4];      // older layouts: specular for fixed-function drawing
    float emissione_corrente[4];   // emission x esposizione_luci, alpha = shadow weight or 1 (each colour pass)
    int32_t esponente_speculare;
    float fattore_fresnel;         // older layouts
    int32_t unita_fisse;           // older layouts: units drawn by the fixed pipeline
    int32_t unita_lette;           // older layouts: units read
    int32_t unita_stencil;         // older layouts: "*" units of a stencil material
    int32_t indice_shader;         // older layouts: colour program index, -1 = fixed pipeline
    int32_t indice_shader_ombra;   // older layouts: shadow program index, -1 = none
    int32_t maschera_passate;      // 1 reflection, 2 opaque, 4 transparent, 8 shadow casting
    int32_t array_richiesti;       // ARRAY_ bits of the vertex arrays the current pass reads
    int32_t numero_unita;
    texture2d* texture[massimo_unita];        // retained, may be null
    uint32_t flag_unita[massimo_unita];
    uint32_t flag_unita_v5[massimo_unita];
    float parametri[massimo_unita][4];
    float piano_s[massimo_unita][4];
    float piano_t[massimo_unita][4];
    int32_t numero_shader;
    int32_t numero_shader_ombra;              // older layouts: how many of the last programs are shadow ones
    shader3d* shader[massimo_unita];          // retained; current layout: [0] colour, [1] shadow
    uint32_t flag_materiale;                  // 0 = older layout
    // Older-layout switches (the queries above share their names, hence the suffix).
    int32_t brillante;              // mirrored in the planar reflection pass
    int32_t trasparente_v5;         // drawn in the transparent pass
    int32_t alfablending_v5;        // blending with the source alpha (1 at start)
    int32_t stencil_v5;             // alpha-tested cut-out
    int32_t additivo;
    int32_t premoltiplicato;
    int32_t ombreggiato_v5;         // receives shadows
    int32_t ombreggiante_v5;        // casts shadows
    int32_t colore_spec_separato;

private:
    void inizia_passata_v5();
    void termina_passata_v5();
    void inizia_passata_ombra_v5();
    void termina_passata_ombra_v5();
    int campionatori_colore() const;   // samplers of the program that drives the colour pass
    int campionatori_ombra() const;    // samplers of the current layout's shadow program
    int unita_ombra_v5() const;        // units the older shadow program binds
};

// Loads a texture-coordinate plane into GL, its constant term lowered near the observer (large objects
// keep small coordinates); the stored plane is unchanged.
void carica_piano_ricentrato(unsigned coordinata, const float* piano);
