// Bitmap fonts: one texture holding an 8 x 8 grid of glyph cells for the characters 32-95, loaded from a
// BMP image (with optional pre-made mipmap images), and a quad mesh that a string is laid out into and
// drawn from. Shared through cache_font. Main (GL) thread only.
#pragma once

#include "KQ_Oggetti.h"

#include <cstdint>

class mesh_poligoni3d;

class texture_font2d : public oggetto {
public:
    static constexpr int massimo_caratteri = 250;

    // A font on a GL texture (0: none), which it then owns.
    explicit texture_font2d(unsigned int texture);
    ~texture_font2d() override;   // releases the mesh, deletes the texture, leaves the cache

    // Folder of the font images (127 characters); with the flag set the folder is part of the cache key.
    static void imposta_directory(const char* testo, int usa_directory);
    // The cached font, else <dir><name>.bmp with mip images <dir><name><width/2>.bmp while they exist.
    // Retained. Throws "Niente TextureFont2d" (logged at level 2) when the image cannot be had.
    static texture_font2d* carica(const char* nome);

    // Binds the atlas and switches the mesh's client arrays on (0x200 texture, 0x400 normals).
    void inizia_disegno(uint32_t array);
    // Sets the cursor to (x, y) and draws up to 250 characters; the cursor is left after the last one.
    void disegna_testo(const char* testo, float x, float y);
    void termina_disegno();

    unsigned int texture;          // GL texture name of the atlas, 0 when none; owned
    mesh_poligoni3d* mesh;         // owned: 1000 vertices, 250 quads
    int32_t caratteri_disposti;    // quads laid out by the last disegna_testo
    float cursore[2];              // where the next character goes
    float larghezza_carattere;     // advance per character, 1 at construction
    float altezza_carattere;       // 1 at construction
    float inclinazione;            // top edge shifted right by height x slant, 0 at construction
};

// The glyph cell of a character: column c mod 8 and row (c - 32) / 8 up to 96, (c - 64) / 8 above;
// characters below 32 and above 127 use cell 0 (the space).
void cella_carattere(unsigned char c, int& colonna, int& riga);
