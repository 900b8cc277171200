// Textures: GL texture objects shared by name and target through the texture registry, 2D textures with
// their pixels, and the engine's texture file (.kr8t, plain "Kr8T" or scrambled "Kr8B") with a .bmp
// fall-back. Main (GL) thread only, except the file helpers at the end, which need no context.
#pragma once

#include "KQ_Oggetti.h"

#include <cstdint>
#include <cstdio>

// One OpenGL texture object (2D, rectangle or 3D), entered in the registry by name and target.
class texture_interna3d : public oggetto {
public:
    static constexpr int lunghezza_nome = 127;

    // A name of 128 characters or more is fatal. The size is clamped to the target's maximum; an
    // unsupported target is a level-2 failure (the name is thrown). Generates the GL texture name.
    texture_interna3d(const char* nome, int bersaglio, int larghezza, int altezza, int profondita);
    ~texture_interna3d() override;   // deletes the GL texture, leaves the registry

    static void registra(texture_interna3d* t);
    static texture_interna3d* trova(const char* nome, int bersaglio);   // not retained; null when none

    // Recreates the storage of a render target (2D and rectangle only): depth kind > 0 a depth surface
    // (2: 16 bits, 3: 24 bits, else 32-bit float), else a stencil surface when stencil is set, else a
    // colour surface of a + b bytes per pixel.
    void alloca_superficie(int larghezza, int altezza, int byte_a, int byte_b, int tipo_profondita, int stencil);

    char nome[lunghezza_nome + 1];   // registry key: no directory, no extension
    int32_t larghezza, altezza, profondita;   // GL storage size (depth 1 for 2D and rectangle)
    int32_t bersaglio;               // GL_TEXTURE_2D, GL_TEXTURE_RECTANGLE or GL_TEXTURE_3D
    uint32_t id_gl;                  // GL texture name, 0 when none
    bool mipmap;
    bool compressa;
    bool srgb;                       // marked only; the upload does not use it
    bool bersaglio_colore, bersaglio_profondita, bersaglio_stencil;   // what the storage was last allocated as
};

// A 2D texture with its own pixel buffer: loaded from files, built in code, or a screen-copy target.
class texture2d : public texture_interna3d {
public:
    // A 2D texture with an allocated (undefined) pixel buffer; the used size is the clamped GL size.
    texture2d(const char* nome, int larghezza, int altezza, int componenti);
    ~texture2d() override;

    // Directory prefix of texture files; 128 characters or more is fatal. The flag is accepted and
    // ignored (texture keys never include the directory).
    static void imposta_directory(const char* testo, int usa_directory = 0);
    static const char* directory();
    // The scramble switch (on): files are written scrambled, and scrambled files are accepted.
    static void imposta_modo_file(bool scramblato);

    // The registered 2D texture of that name (retained), else loaded from <dir><name>.kr8t or .bmp,
    // uploaded and registered. Throws the name on failure.
    static texture2d* carica(const char* nome, int senza_mipmap = 0, int comprimi = 0, int srgb = 0);
    // The registered 2D texture of that name (retained), else a new empty registered one (not uploaded).
    static texture2d* trova_o_crea(const char* nome, int larghezza, int altezza, int componenti);
    // Writes <dir or texture dir><name or own name>.kr8t.
    static void salva(texture2d* t, const char* directory = nullptr, const char* nome = nullptr);

    void invia_pixel();   // uploads the used part of the pixels
    int ridimensiona(int larghezza, int altezza, int componenti);   // 1 when it fits the allocation
    void imposta_bersaglio_colore(bool si);
    void imposta_bersaglio_profondita(bool si);
    int copia_da_schermo(int x, int y, int larghezza, int altezza);   // always 0

    int32_t larghezza_usata, altezza_usata;         // size of the pixel data in use
    int32_t larghezza_allocata, altezza_allocata;   // size of the pixel buffer
    int32_t componenti;                             // bytes per pixel, 1-4
    unsigned char* pixel;                           // owned; rows top-down
};

// Texture file helpers (no GL) -----------------------------------------------------------------------

constexpr int dimensione_intestazione_kr8t = 17;

// Scrambles or unscrambles n pixel bytes in place (the "Kr8B" variant).
void scrambla_pixel(unsigned char* pixel, long n);
void sscrambla_pixel(unsigned char* pixel, long n);
// Writes the 17-byte header of either variant.
void scrivi_intestazione_kr8t(unsigned char* intestazione, bool scramblata, int larghezza, int altezza,
                              int componenti);
// Reads a header: true for a well-formed "Kr8T" or "Kr8B" header with a size of 1 .. 65535 per side and
// 1 .. 4 components. variante receives 'T' or 'B'.
bool leggi_intestazione_kr8t(const unsigned char* intestazione, int& larghezza, int& altezza, int& componenti,
                             char& variante);
