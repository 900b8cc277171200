/*
 * Loads, reuses, uploads, resizes and saves two-dimensional GL textures that keep a pixel copy in
 * main memory. carica asks the base class's registry first, then reads a .kr8t or else a .bmp
 * file, shrinks the image to what GL accepts, uploads it and registers it. The directory and the
 * scrambling mode are shared by all textures and must be set before loading or saving. Textures
 * filled from the screen take another path: a target flag is switched on first, then
 * copia_da_schermo supplies the image without touching the pixel copy.
 */
#include "Kr8_Cache.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_Lettore.h"
#include "Kr8_Texture2d.h"

#include "KQ_CaricatoreBMP.h"
#include "KQ_File.h"
#include "KQ_Log.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <cstring>
#include <memory>

namespace {

// Joined to the names as it stands, so a folder must end with its separator.
char directory_texture[texture_interna3d::lunghezza_nome + 1] = "";
// Selects the variant that salva writes and decides whether 'B' files are accepted on loading.
bool modo_scramblato = true;

struct chiudi_flusso {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using flusso_unico = std::unique_ptr<std::FILE, chiudi_flusso>;

// Reads a .kr8t file (either variant) into a new texture.
texture2d* leggi_kr8t(std::FILE* f, const char* nome)
{
    unsigned char intestazione[dimensione_intestazione_kr8t];
    int w = 0, h = 0, c = 0;
    char variante = 0;
    if (std::fread(intestazione, 1, sizeof intestazione, f) != sizeof intestazione ||
        !leggi_intestazione_kr8t(intestazione, w, h, c, variante))
        FALLISCI(nome);
    // A file's textures are uploaded with 2 to 4 components; others would never reach GL.
    if (c < 2 || (variante == 'B' && !modo_scramblato))
        FALLISCI(nome);
    const long n = static_cast<long>(w) * h * c;
    if (!conteggio_plausibile(f, n, 1))
        FALLISCI(nome);
    texture2d* t = new texture2d(nome, w, h, c);
    if (std::fread(t->pixel, 1, n, f) != static_cast<size_t>(n)) {
        rilascia(t);
        FALLISCI(nome);
    }
    if (variante == 'B')
        sscrambla_pixel(t->pixel, n);
    return t;
}

// Reads a 24 or 32-bit BMP into a new texture, rows top-down, red-green-blue.
texture2d* leggi_bmp(const char* percorso, const char* nome)
{
    int w = 0, h = 0, c = 0;
    std::unique_ptr<unsigned char[]> pixel(carica_bmp(percorso, nullptr, w, h, c));
    // 8-bit images would never reach GL.
    if (c < 3)
        FALLISCI(percorso);
    texture2d* t = new texture2d(nome, w, h, c);
    std::memcpy(t->pixel, pixel.get(), static_cast<size_t>(w) * h * c);
    return t;
}

// Drops every second column, then every second row, until the image fits the used (clamped) size.
void dimezza_senza_media(texture2d* t, int& w, int& h)
{
    const int c = t->componenti;
    // Pixels are packed forwards in the same buffer: each target lies at or before its source, so
    // nothing unread is overwritten. A width of 300 with a limit of 128 goes to 150, then 75.
    while (w > t->larghezza_usata && w > 1) {
        const int nw = w / 2;
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < nw; ++x)
                std::memmove(t->pixel + (static_cast<long>(r) * nw + x) * c,
                             t->pixel + (static_cast<long>(r) * w + 2 * x) * c, c);
        w = nw;
    }
    // Rows come second because their offsets use the already reduced w.
    while (h > t->altezza_usata && h > 1) {
        const int nh = h / 2;
        for (int r = 0; r < nh; ++r)
            std::memmove(t->pixel + static_cast<long>(r) * w * c, t->pixel + static_cast<long>(2 * r) * w * c,
                         static_cast<size_t>(w) * c);
        h = nh;
    }
    // larghezza_allocata and altezza_allocata keep the original size, which still bounds
    // ridimensiona.
    t->larghezza_usata = t->larghezza = w;
    t->altezza_usata = t->altezza = h;
}

}  // namespace

// The base class clamps larghezza and altezza to the GL limits, while the allocated size stays as
// requested; the difference tells dimezza_senza_media whether to shrink. The pixels start
// uninitialised.
texture2d::texture2d(const char* nome_texture, int w, int h, int c)
    : texture_interna3d(nome_texture, GL_TEXTURE_2D, w, h, 1), larghezza_usata(larghezza), altezza_usata(altezza),
      larghezza_allocata(w), altezza_allocata(h), componenti(c), pixel(nullptr)
{
    // The base destructor gives the GL name back when this throws.
    if (w < 1 || h < 1 || c < 1 || c > 4)
        FALLISCI(nome);
    pixel = new unsigned char[static_cast<size_t>(w) * h * c];
}

texture2d::~texture2d()
{
    delete[] pixel;
}

void texture2d::imposta_directory(const char* testo, int)
{
    if (std::strlen(testo) > static_cast<size_t>(lunghezza_nome))
        ERRORE_FATALE(testo, 0);
    std::strcpy(directory_texture, testo);
}

const char* texture2d::directory()
{
    return directory_texture;
}

void texture2d::imposta_modo_file(bool scramblato)
{
    modo_scramblato = scramblato;
}

// The caller receives a reference whether the texture is found or new. When it is found, the
// mipmap, compression and sRGB arguments are ignored, and it keeps the settings it has.
texture2d* texture2d::carica(const char* nome, int senza_mipmap, int comprimi, int con_srgb)
{
    if (texture2d* t = dynamic_cast<texture2d*>(trova(nome, GL_TEXTURE_2D))) {
        oggetto::trattieni(t);
        return t;
    }
    // The 5 is the length of ".kr8t", the longer extension.
    if (std::strlen(directory_texture) + std::strlen(nome) + 5 > static_cast<size_t>(lunghezza_nome))
        ERRORE_FATALE(nome, 0);
    char percorso[4 * (lunghezza_nome + 1)];   // the length is checked above

    texture2d* t = nullptr;
    try {
        std::snprintf(percorso, sizeof percorso, "%s%s.kr8t", directory_texture, nome);
        // Only a .kr8t file that cannot be opened leads to the BMP; one that opens but is
        // malformed fails the load.
        if (flusso_unico f{std::fopen(percorso, "rb")}) {
            t = leggi_kr8t(f.get(), nome);
        } else {
            std::snprintf(percorso, sizeof percorso, "%s%s.bmp", directory_texture, nome);
            t = leggi_bmp(percorso, nome);
        }
        int w = t->larghezza_allocata, h = t->altezza_allocata;
        dimezza_senza_media(t, w, h);
    } catch (...) {
        rilascia(t);
        FALLISCI(nome);
    }
    t->mipmap = anisotropia_supportata() && !senza_mipmap;
    t->compressa = compressione_texture() && comprimi;
    t->srgb = srgb_supportato() && con_srgb;
    t->invia_pixel();
    // Registered last, so trova cannot return a texture whose load failed.
    registra(t);
    return t;
}

// A registered texture is returned with its own size, whatever w, h and c say. A new one is
// neither filled nor uploaded: that is left to the caller, through pixel and invia_pixel.
texture2d* texture2d::trova_o_crea(const char* nome, int w, int h, int c)
{
    if (texture2d* t = dynamic_cast<texture2d*>(trova(nome, GL_TEXTURE_2D))) {
        oggetto::trattieni(t);
        return t;
    }
    texture2d* t = new texture2d(nome, w, h, c);
    registra(t);
    return t;
}

void texture2d::invia_pixel()
{
    // Textures of one component never reach GL.
    if (componenti < 2)
        return;
    const int flag = (mipmap ? TEXTURE_MIPMAP_ANISOTROPA : 0) | (compressa ? TEXTURE_COMPRESSA : 0);
    // Rows of 3-component pixels are not 4-byte aligned.
    GLint allineamento = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &allineamento);
    // With an alignment of 4, a row of 5 pixels of 3 bytes would be read as 16 bytes instead of
    // 15. The old value is put back afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    invia_livello_texture(id_gl, larghezza_usata, altezza_usata, componenti, flag, -1, pixel);
    glPixelStorei(GL_UNPACK_ALIGNMENT, allineamento);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // These record the size GL now holds, for instance after ridimensiona; copia_da_schermo
    // compares against it.
    larghezza = larghezza_usata;
    altezza = altezza_usata;
}

// Reuses the buffer without moving pixels or uploading, so new pixels and invia_pixel must follow.
// A 64 by 64 buffer of 3 components holds 12288 bytes: 48 by 64 with 4 components just fits, while
// 64 by 64 with 4 returns 0 and changes nothing.
int texture2d::ridimensiona(int w, int h, int c)
{
    if (static_cast<long>(w) * h * c > static_cast<long>(larghezza_allocata) * altezza_allocata * componenti ||
        w > larghezza_allocata || h > altezza_allocata || w < 1 || h < 1 || c < 1 || c > 4)
        return 0;
    larghezza_usata = w;
    altezza_usata = h;
    componenti = c;
    return 1;
}

void texture2d::imposta_bersaglio_colore(bool si)
{
    if (si) {
        if (!bersaglio_colore) {
            bersaglio_colore = true;
            // Zero matches no real width, so the next copia_da_schermo defines the image and its
            // parameters anew. Switching on an active flag skips this and keeps the image.
            larghezza = 0;
        }
    } else {
        bersaglio_colore = false;
    }
}

void texture2d::imposta_bersaglio_profondita(bool si)
{
    if (si) {
        if (!bersaglio_profondita) {
            // Cleared because copia_da_schermo tests the colour flag first and would otherwise
            // copy colour.
            bersaglio_colore = false;
            larghezza = 0;
            bersaglio_profondita = true;
        }
    } else {
        bersaglio_profondita = false;
    }
}

int texture2d::copia_da_schermo(int x, int y, int w, int h)
{
    if (!bersaglio_colore && !bersaglio_profondita)
        return 0;
    const int massimo = dimensione_max_texture();
    if (w > massimo)
        w = massimo;
    if (h > massimo)
        h = massimo;
    // A depth copy of a new size goes into a new texture object: Mesa keeps sampling a reused one (the
    // shadow frame buffer's sized depth texture, say) as it was, and the shadows would not show.
    if (bersaglio_profondita && !(w == larghezza && h == altezza) && id_gl != 0) {
        GLuint vecchio = id_gl, nuovo = 0;
        // Code that kept the old id_gl must read it again after this call.
        glDeleteTextures(1, &vecchio);
        glGenTextures(1, &nuovo);
        id_gl = nuovo;
    }
    glBindTexture(GL_TEXTURE_2D, id_gl);
    if (w == larghezza && h == altezza) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, w, h);
    } else {
        larghezza = w;
        altezza = h;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        if (bersaglio_colore) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
            glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, x, y, w, h, 0);
        } else {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, x, y, w, h, 0);
            // After the image, and in every channel: programs read the comparison from alpha, which Mesa
            // gives neither for GL_ALPHA nor for a mode set before the image.
            glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return 0;
}

void texture2d::salva(texture2d* t, const char* cartella, const char* nome_file)
{
    const char* n = nome_file ? nome_file : t->nome;
    const char* d = cartella ? cartella : directory_texture;
    if (std::strlen(d) + std::strlen(n) + 5 > static_cast<size_t>(lunghezza_nome))
        ERRORE_FATALE(n, 0);
    char percorso[4 * (lunghezza_nome + 1)];   // the length is checked above
    std::snprintf(percorso, sizeof percorso, "%s%s.kr8t", d, n);
    const char* errore = "Impossibile salvare Texture";
    // Sizes the header of the variant cannot hold are refused rather than written wrong.
    const int massimo = modo_scramblato ? 65535 : 9999;
    // Checked before the file is opened, because opening for writing empties an existing one.
    if (t->larghezza_usata > massimo || t->altezza_usata > massimo)
        FALLISCI(errore);
    flusso_unico f(std::fopen(percorso, "wb"));
    if (!f)
        FALLISCI(errore);
    const long byte = static_cast<long>(t->larghezza_usata) * t->altezza_usata * t->componenti;
    unsigned char intestazione[dimensione_intestazione_kr8t];
    scrivi_intestazione_kr8t(intestazione, modo_scramblato, t->larghezza_usata, t->altezza_usata, t->componenti);
    bool scritto = std::fwrite(intestazione, 1, sizeof intestazione, f.get()) == sizeof intestazione;
    // The texture's own pixels are scrambled for the write and put back afterwards, so nothing
    // between the two steps may leave the function; failures are gathered in scritto.
    if (modo_scramblato)
        scrambla_pixel(t->pixel, byte);
    scritto = scritto && std::fwrite(t->pixel, 1, byte, f.get()) == static_cast<size_t>(byte);
    if (modo_scramblato)
        sscrambla_pixel(t->pixel, byte);
    // Closing flushes buffered bytes and can fail too, so its result counts. release keeps the
    // deleter from closing the stream twice, and fclose stands first so that it runs even after a
    // failed write.
    scritto = std::fclose(f.release()) == 0 && scritto;
    if (!scritto)
        FALLISCI(errore);
}
