// Frame-buffer objects (shadow-map and post-processing targets) and the post-processing pipeline read
// from .kr8f files: the scene rendered into a rectangle texture, then full-screen passes with their own
// programs, the last one into the window. Main (GL) thread only, except the .kr8f reader, which needs no
// context.
#pragma once

#include "KQ_Oggetti.h"

#include <cstdint>
#include <cstdio>

class texture_interna3d;
class shader3d;

// One EXT frame-buffer object with the renderbuffers its constructor asked for and the textures attached
// to it. Shared by name through cache_framebuffer.
class framebuffer2d : public oggetto {
public:
    static constexpr int lunghezza_nome = 127;

    // Colour code a + b: 3 RGB8, 4 RGBA8, 6 RGB16F, 8 RGBA16F, 12 RGB32F, 16 RGBA32F, other positive RGBA,
    // 0 or less no colour renderbuffer. Depth type: 2 16 bits, 3 24 bits, other positive plain depth,
    // 0 or less none. Stencil mode: -1 packed depth-stencil (depth type only for the fall-back),
    // positive a separate stencil renderbuffer, 0 none. A renderbuffer that cannot be allocated logs its
    // line and the name at level 2, deletes what was made and throws the name; an incomplete result is
    // only stored (completo()). A name of 128 characters or more is fatal.
    framebuffer2d(const char* nome, int larghezza, int altezza, int colore_a, int colore_b, int tipo_profondita,
                  int modo_stencil);
    ~framebuffer2d() override;   // deletes the GL objects, releases the textures, leaves the cache

    // The registered frame buffer of that name (retained, whatever sizes are given), else a new one,
    // registered while the cache has room.
    static framebuffer2d* trova_o_crea(const char* nome, int larghezza, int altezza, int colore_a, int colore_b,
                                       int tipo_profondita, int modo_stencil);
    static bool esiste(const char* nome);

    // Attach the texture (retained) or detach (null); the previous one is released and the status
    // checked again. A point that has a renderbuffer throws "framebuffer ha gia renderbuffer ..." and
    // changes nothing.
    void collega_colore(texture_interna3d* t);
    void collega_profondita(texture_interna3d* t);
    void collega_stencil(texture_interna3d* t);

    bool completo() const;

    char nome[lunghezza_nome + 1];
    int32_t larghezza, altezza;            // size of every renderbuffer
    uint32_t id_gl;                        // the frame-buffer object
    uint32_t renderbuffer_colore;          // 0 when none
    uint32_t renderbuffer_profondita;      // depth or packed depth-stencil, 0 when none
    uint32_t renderbuffer_stencil;         // separate stencil, 0 when none
    texture_interna3d* texture_colore;     // retained, may be null
    texture_interna3d* texture_profondita; // retained, may be null
    texture_interna3d* texture_stencil;    // retained, may be null
    uint32_t stato;                        // last glCheckFramebufferStatus; GL_FRAMEBUFFER_UNSUPPORTED at first

private:
    void collega(texture_interna3d* t, texture_interna3d*& campo, uint32_t renderbuffer, unsigned attacco,
                 const char* errore);
    void elimina_oggetti_gl();
};

// Binds the default frame buffer.
void scollega_framebuffer();

// Test seam: reads the GL error after each renderbuffer allocation ("colore", "depth_stencil",
// "profondita", "stencil"). The default returns glGetError; null restores it.
using lettore_errore_framebuffer = unsigned (*)(const char* allocazione);
void imposta_lettore_errore_framebuffer(lettore_errore_framebuffer f);

// The .kr8f file without GL --------------------------------------------------------------------------

// Parameter sources of a pass.
enum : int {
    PARAMETRO_COSTANTE = 0,
    PARAMETRO_TEMPO_FRAME = 1,
    PARAMETRO_LARGHEZZA = 2,
    PARAMETRO_ALTEZZA = 3,
    PARAMETRO_OCCHIO = 8,
};

struct buffer_kr8f {
    int cifra;      // buffer digit: last character of the buffer word minus '0'; -1 when none
    int filtro;     // GL_LINEAR for "LINEARE", else GL_NEAREST
    int formato;    // format code: 3 RGB8, 4 RGBA8, 6 RGB16F, 8 RGBA16F, 12 RGB32F, 16 RGBA32F, other RGB8
};

struct passata_kr8f {
    int numero_ingressi;          // 0 .. 4
    buffer_kr8f ingressi[4];
    bool con_uscita;
    buffer_kr8f uscita;
    int sorgenti[4];              // PARAMETRO_*
    float valori[4];              // constants (source 0)
    char shader[128];             // "" for "NULL"
};

struct descrizione_kr8f {
    static constexpr int massimo_passate = 16;
    int larghezza, altezza, tipo_profondita, modo_stencil;
    float esposizione;            // 1.0 without the optional line
    int numero_passate;           // clamped to 16
    passata_kr8f passate[massimo_passate];
};

// Reads a pipeline file after its magic; the caller's size, depth type and stencil mode scale the "nX"
// forms. A word or number that cannot be read throws testo_lettura_fallita.
void leggi_kr8f(std::FILE* f, int larghezza, int altezza, int tipo_profondita, int modo_stencil,
                descrizione_kr8f& d);

// The pipeline --------------------------------------------------------------------------------------

class postprocessor2d : public oggetto {
public:
    static constexpr int lunghezza_nome = 127;
    static constexpr int massimo_passate = 16;

    struct passata {
        int32_t numero_ingressi;       // 0 .. 4
        int32_t buffer_ingressi[4];    // buffer digits, -1 when none
        uint32_t texture_ingressi[4];  // rectangle textures, 0 when none
        int32_t buffer_uscita;         // -1 when none
        uint32_t texture_uscita;       // 0 when none
        int32_t sorgenti[4];           // PARAMETRO_*
        float parametri[4];            // sent as the texture-environment colour
        shader3d* shader;              // retained; may be null on pass 0 only
    };

    // Builds the frame buffer "FramebufferPP" without colour storage; when it cannot, logs level 2
    // "Niente postprocessor!" and throws that text. A name of 128 characters or more is fatal.
    postprocessor2d(const char* nome, int larghezza, int altezza, int tipo_profondita, int modo_stencil);
    ~postprocessor2d() override;   // deletes the pass textures once each, releases shaders and frame buffer

    static void imposta_directory(const char* testo);
    // A new pipeline from <dir><name>.kr8f (the cache is not consulted), registered while there is
    // room. Any failure logs the pipeline's name at level 2 and throws it.
    static postprocessor2d* carica(const char* nome, int larghezza, int altezza, int tipo_profondita,
                                   int modo_stencil);
    // The registered pipeline (retained), else a new empty one, registered.
    static postprocessor2d* trova_o_crea(const char* nome, int larghezza, int altezza, int tipo_profondita,
                                         int modo_stencil);
    static bool esiste(const char* nome);

    bool completo() const;
    // Binds the frame buffer with pass 0's output as colour target; the caller then sets the viewport
    // to the pipeline size and draws the scene. Fewer than 2 passes throws "pipeline di postprocessing < 2".
    void inizia();
    // Runs passes 1 .. n-1, the last one into the viewport (x, y, w, h). The caller has loaded identity
    // projection and modelview matrices.
    void esegui(int x, int y, int w, int h);

    char nome[lunghezza_nome + 1];
    int32_t larghezza, altezza;     // of the frame buffer and of every pass texture
    float tempo_frame;              // seconds, written by the caller before esegui
    float fattore_esposizione;      // 1.0 unless the file says otherwise; read by the caller
    int32_t occhio;                 // stereo eye, written by the caller
    framebuffer2d* framebuffer;     // owned
    int32_t numero_passate;         // 0 .. 16
    passata passate[massimo_passate];
    uint32_t stato;                 // completeness found by the loader

private:
    void costruisci_passate(const descrizione_kr8f& d);
    uint32_t texture_per(int passata, int cifra, const buffer_kr8f& b);
};
