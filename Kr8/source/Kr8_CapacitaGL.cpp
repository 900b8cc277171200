// GL capabilities, render settings and texture upload.
#define GL_GLEXT_PROTOTYPES 1
#include "Kr8_CapacitaGL.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cstring>

namespace {

// Cached answers: -1 not yet asked, 0 no, 1 yes.
struct capacita {
    int specular_separato = -1;
    int anisotropia = -1;
    int sempre = -1;
    int srgb = -1;
    int shader = -1;
    int vbo = 0;   // unusable until imposta_uso_vbo(true)
    int fbo = 0;   // unusable until imposta_uso_fbo(true)

    // What the application wants, as opposed to what the driver offers. imposta_uso() changes a
    // wish together with its cached answer, so at the start vbo and fbo are wanted here and still
    // answered no above.
    bool uso_shader = true;
    bool uso_vbo = true;
    bool uso_fbo = true;

    // Zero means not asked yet. dimensione() fills a size on first use, and limita() may store a
    // smaller one in its place.
    int max_texture = 0;
    int max_rettangolo = 0;
    int max_texture3d = 0;
    int unita_texture = -1;

    float anisotropia_livello = 2.0f;
    bool compressione = false;

    int tempo_shader = 0;
    float seno_billboard = 0.0f;
    float coseno_billboard = 1.0f;
};

capacita stato;
sorgente_capacita_gl sorgente_driver;
sorgente_capacita_gl* sorgente = &sorgente_driver;

// glGetString gives null without a current context; the empty text lets the parsing and searching
// functions run on a valid string.
const char* testo_gl(unsigned int nome)
{
    const char* t = sorgente->testo(nome);
    return t ? t : "";
}

// 256 stands in for a size the driver does not answer.
int dimensione_gl(unsigned int nome)
{
    int v = sorgente->intero(nome);
    return v > 0 ? v : 256;
}

// Any 2.x or later version, a minor number of at least minore, or the extension named.
bool versione_o_estensione(int minore, const char* estensione)
{
    return versione_gl_maggiore() >= 2 || versione_gl_minore() >= minore || estensione_gl_presente(estensione);
}

bool chiedi_specular() { return versione_o_estensione(2, "GL_EXT_separate_specular_color"); }
bool chiedi_anisotropia() { return versione_o_estensione(4, "GL_EXT_texture_filter_anisotropic"); }
bool chiedi_srgb() { return versione_gl_maggiore() * 10 + versione_gl_minore() >= 22 || estensione_gl_presente("GL_EXT_texture_sRGB"); }
// Version 1.5 passes by its minor number and any 2.x by its major one; 1.4 needs the extension in
// the list.
bool chiedi_vbo() { return versione_o_estensione(5, "GL_ARB_vertex_buffer_object"); }
bool chiedi_fbo() { return estensione_gl_presente("GL_EXT_framebuffer_object"); }
bool chiedi_shader()
{
    if (versione_gl_maggiore() >= 2)
        return true;
    return estensione_gl_presente("GL_ARB_vertex_shader") && estensione_gl_presente("GL_ARB_fragment_shader") &&
           estensione_gl_presente("GL_ARB_shader_objects") && estensione_gl_presente("GL_ARB_shading_language");
}

bool risposta(int& cache, bool (*chiedi)())
{
    // A negative memo is the one state that leads to a question. Storing 0 therefore forces the
    // answer no without asking, which imposta_uso() relies on.
    if (cache < 0)
        cache = chiedi() ? 1 : 0;
    return cache == 1;
}

// Index of the first '.' from the second character on, -1 when none.
int posizione_punto(const char* v)
{
    // The empty check keeps v + 1 from pointing past the terminator. Searching from the second
    // character guarantees that a found dot has a character before it, which
    // versione_maggiore_da_testo() reads.
    if (!v || !v[0])
        return -1;
    const char* p = std::strchr(v + 1, '.');
    return p ? int(p - v) : -1;
}

int cifra(char c) { return (c >= '0' && c <= '9') ? c - '0' : 0; }

}  // namespace

const char* sorgente_capacita_gl::testo(unsigned int nome)
{
    return reinterpret_cast<const char*>(glGetString(nome));
}

int sorgente_capacita_gl::intero(unsigned int nome)
{
    // glGetIntegerv leaves the variable untouched when the driver rejects the name, so the preset
    // 0 becomes "no answer" and the callers put their fall-back in its place.
    GLint v = 0;
    glGetIntegerv(nome, &v);
    return v;
}

// The pointer is kept and not owned, so the source must outlive its use. Answers already cached
// stay; call ripristina_capacita_gl() as well to have the new source asked.
void imposta_sorgente_capacita_gl(sorgente_capacita_gl* s) { sorgente = s ? s : &sorgente_driver; }
// Besides the cached answers this resets the settings: size limits go, and vbo and fbo answer no
// again until they are switched on.
void ripristina_capacita_gl() { stato = capacita(); }

int versione_maggiore_da_testo(const char* v)
{
    // Takes the one digit before the first dot: "2.1 Mesa" has its dot at index 1 and gives 2.
    // Null, empty or dotless text counts as version 1.0 here and in the minor number.
    int i = posizione_punto(v);
    return i < 0 ? 1 : cifra(v[i - 1]);
}

int versione_minore_da_testo(const char* v)
{
    int i = posizione_punto(v);
    return i < 0 ? 0 : cifra(v[i + 1]);
}

bool estensione_in_testo(const char* estensioni, const char* nome)
{
    if (!estensioni || !nome)
        return false;
    return std::strstr(estensioni, nome) != nullptr;
}

int versione_gl_maggiore() { return versione_maggiore_da_testo(testo_gl(GL_VERSION)); }
int versione_gl_minore() { return versione_minore_da_testo(testo_gl(GL_VERSION)); }
bool estensione_gl_presente(const char* nome) { return estensione_in_testo(testo_gl(GL_EXTENSIONS), nome); }
bool rasteriser_software()
{
    const char* r = testo_gl(GL_RENDERER);
    return std::strstr(r, "llvmpipe") != nullptr || std::strstr(r, "softpipe") != nullptr;
}

bool specular_separato_supportato() { return risposta(stato.specular_separato, chiedi_specular); }
bool anisotropia_supportata() { return risposta(stato.anisotropia, chiedi_anisotropia); }
bool capacita_sempre_presente() { return risposta(stato.sempre, [] { return true; }); }
bool srgb_supportato() { return risposta(stato.srgb, chiedi_srgb); }
bool shader_supportati() { return risposta(stato.shader, chiedi_shader); }
bool vbo_supportati() { return risposta(stato.vbo, chiedi_vbo); }
bool fbo_supportati() { return risposta(stato.fbo, chiedi_fbo); }

static void imposta_uso(bool si, bool& uso, int& cache)
{
    // Switching on stores -1, so the next query asks the driver and may still answer no. Switching
    // off stores 0, which is returned without a question.
    uso = si;
    cache = si ? -1 : 0;
}

void imposta_uso_shader(bool si) { imposta_uso(si, stato.uso_shader, stato.shader); }
void imposta_uso_vbo(bool si) { imposta_uso(si, stato.uso_vbo, stato.vbo); }
void imposta_uso_fbo(bool si) { imposta_uso(si, stato.uso_fbo, stato.fbo); }
bool uso_shader() { return stato.uso_shader; }
bool uso_vbo() { return stato.uso_vbo; }
bool uso_fbo() { return stato.uso_fbo; }

static int dimensione(int& memo, unsigned int nome)
{
    if (memo <= 0)
        memo = dimensione_gl(nome);
    return memo;
}

static void limita(int& memo, unsigned int nome, int limite)
{
    // The driver is asked afresh, not the memo, so a later call can raise an earlier limit. With a
    // maximum of 4096, a limit of 1024 stores 1024, while 8192 or 0 stores 4096.
    int massimo = dimensione_gl(nome);
    memo = (limite > 0 && limite < massimo) ? limite : massimo;
}

int dimensione_max_texture() { return dimensione(stato.max_texture, GL_MAX_TEXTURE_SIZE); }
void limita_dimensione_texture(int limite) { limita(stato.max_texture, GL_MAX_TEXTURE_SIZE, limite); }
int dimensione_max_rettangolo() { return dimensione(stato.max_rettangolo, GL_MAX_RECTANGLE_TEXTURE_SIZE); }
void limita_dimensione_rettangolo(int limite) { limita(stato.max_rettangolo, GL_MAX_RECTANGLE_TEXTURE_SIZE, limite); }
int dimensione_max_texture3d() { return dimensione(stato.max_texture3d, GL_MAX_3D_TEXTURE_SIZE); }

int numero_unita_texture()
{
    if (stato.unita_texture < 0) {
        int v = sorgente->intero(GL_MAX_TEXTURE_UNITS);
        stato.unita_texture = v > 0 ? v : 2;
    }
    return stato.unita_texture;
}

// Takes effect at the next upload with the anisotropic flags; textures already uploaded keep their
// level.
void imposta_anisotropia(float livello) { stato.anisotropia_livello = livello; }
float livello_anisotropia() { return stato.anisotropia_livello; }
void imposta_compressione_texture(bool si) { stato.compressione = si; }
bool compressione_texture() { return stato.compressione; }

void imposta_tempo_shader(int ms) { stato.tempo_shader = ms; }
int tempo_shader() { return stato.tempo_shader; }
void imposta_rotazione_billboard(float seno, float coseno)
{
    stato.seno_billboard = seno;
    stato.coseno_billboard = coseno;
}
float seno_billboard() { return stato.seno_billboard; }
float coseno_billboard() { return stato.coseno_billboard; }

// Textures ------------------------------------------------------------------------------------

namespace {

struct formato_gl {
    GLint interno;
    GLenum dati;
    GLenum tipo;
};

formato_gl formato_colore(int codice, bool compressa)
{
    // Codes 1 to 4 are channels of one byte, 12 and 16 are three and four floats of 4 bytes, for
    // which the compression request is ignored. Any other code is read as four bytes per pixel, so
    // the buffer must be that large.
    switch (codice) {
    case 1: return {compressa ? GL_COMPRESSED_INTENSITY : GL_INTENSITY, GL_LUMINANCE, GL_UNSIGNED_BYTE};
    case 2: return {compressa ? GL_COMPRESSED_LUMINANCE_ALPHA : GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
    case 3: return {compressa ? GL_COMPRESSED_RGB : GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE};
    case 12: return {GL_RGB32F, GL_RGB, GL_FLOAT};
    case 16: return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
    default: return {compressa ? GL_COMPRESSED_RGBA : GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    }
}

void parametri(GLint filtro_min, GLint filtro_mag, GLint avvolgimento)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filtro_min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filtro_mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, avvolgimento);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, avvolgimento);
}

}  // namespace

unsigned int crea_texture_da_pixel(int larghezza, int altezza, int formato, int flag, const void* pixel)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    invia_livello_texture(texture, larghezza, altezza, formato, flag, -1, pixel);
    return texture;
}

void invia_livello_texture(unsigned int texture, int larghezza, int altezza, int formato, int flag, int livello,
                           const void* pixel)
{
    // The texture is bound for the whole call and binding 0 is left at the end, so a caller's
    // earlier 2D binding on the active unit is lost.
    glBindTexture(GL_TEXTURE_2D, texture);
    // Depth is tested first and wins when both flags are set. In this branch formato selects the
    // depth precision, not a colour layout.
    if (flag & TEXTURE_PROFONDITA) {
        parametri(GL_LINEAR, GL_LINEAR, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        GLint interno = formato == 2 ? GL_DEPTH_COMPONENT16 : formato == 3 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT32F;
        GLenum tipo = (formato == 2 || formato == 3) ? GL_UNSIGNED_BYTE : GL_FLOAT;
        glTexImage2D(GL_TEXTURE_2D, 0, interno, larghezza, altezza, 0, GL_DEPTH_COMPONENT, tipo, pixel);
        // After the image, and in every channel: programs read the comparison from alpha, which Mesa gives
        // neither for GL_ALPHA nor for a mode set before the image.
        glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
    } else if (flag & TEXTURE_STENCIL) {
        parametri(GL_NEAREST, GL_NEAREST, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_STENCIL_INDEX, larghezza, altezza, 0, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE,
                     pixel);
    } else {
        bool mipmap = (flag & TEXTURE_MIPMAP) != 0;
        GLint filtro_min = GL_LINEAR;
        // Comparing with the whole mask demands all its bits; a plain non-zero test would also
        // accept a texture that has just some of them.
        if ((flag & TEXTURE_MIPMAP_ANISOTROPA) == TEXTURE_MIPMAP_ANISOTROPA)
            filtro_min = GL_LINEAR_MIPMAP_LINEAR;
        else if (mipmap)
            filtro_min = GL_LINEAR_MIPMAP_NEAREST;
        parametri(filtro_min, GL_LINEAR, (flag & TEXTURE_CLAMP) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        if ((flag & TEXTURE_MIPMAP_ANISOTROPA) == TEXTURE_MIPMAP_ANISOTROPA)
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, stato.anisotropia_livello);
        // A name used earlier as a depth texture may still have comparison on; switching it off
        // makes sampling return the stored values again.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);

        formato_gl f = formato_colore(formato, (flag & TEXTURE_COMPRESSA) != 0);
        // GLU asks the driver for its version first, which without a current context (the fuzz targets)
        // gives no text to read.
        if (mipmap && livello == -1 && pixel && glGetString(GL_VERSION) != nullptr)
            gluBuild2DMipmaps(GL_TEXTURE_2D, f.interno, larghezza, altezza, f.dati, f.tipo, pixel);
        else
            glTexImage2D(GL_TEXTURE_2D, livello < 0 ? 0 : livello, f.interno, larghezza, altezza, 0, f.dati, f.tipo,
                         pixel);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void elimina_texture_gl(unsigned int texture)
{
    // Zero is GL's "no texture", so an object without a GL name can be dropped without a GL call.
    if (texture == 0)
        return;
    GLuint t = texture;
    glDeleteTextures(1, &t);
}

namespace {

// Averages of one 2 x 2 block (or 2 x 1, 1 x 2, 1 x 1 at the thin edges), channel type C.
template <typename C, typename Media>
void dimezza(int larghezza, int altezza, int canali, const C* s, C* d, Media media)
{
    // Halves each side but keeps a side of 1. An odd last column or row is left out: 5 x 1 becomes
    // 2 x 1, from columns 0-1 and 2-3.
    const int nl = larghezza >= 2 ? larghezza / 2 : larghezza;
    const int na = altezza >= 2 ? altezza / 2 : altezza;
    const int dx = larghezza >= 2 ? 1 : 0;
    const int dy = altezza >= 2 ? 1 : 0;
    // Holds one pixel of up to 16 channels; dimezza_immagine() refuses more before calling.
    C pixel[16];
    for (int y = 0; y < na; ++y) {
        for (int x = 0; x < nl; ++x) {
            // Read every source value first: the destination may overlap the source behind it.
            const C* r0 = s + (size_t(y * (dy + 1)) * larghezza + size_t(x * (dx + 1))) * canali;
            // With a single source row dy is 0, so r1 equals r0 and nothing past the image is
            // read.
            const C* r1 = r0 + size_t(dy) * larghezza * canali;
            for (int c = 0; c < canali; ++c) {
                // Pairs are averaged across first, then down. Bytes round down at both steps: rows
                // 0 1 and 1 1 give 0 and 1, then 0.
                C a = dx ? media(r0[c], r0[canali + c]) : r0[c];
                C b = dx ? media(r1[c], r1[canali + c]) : r1[c];
                pixel[c] = dy ? media(a, b) : a;
            }
            // Output stays at or behind its source block, so halving in place works. In a 4 x 4
            // image, output pixel (1,1) has index 1 * 2 + 1 = 3, while its block starts at 2 * 4 +
            // 2 = 10.
            C* o = d + (size_t(y) * nl + x) * canali;
            for (int c = 0; c < canali; ++c)
                o[c] = pixel[c];
        }
    }
}

}  // namespace

void dimezza_immagine(int larghezza, int altezza, int byte_pixel, int /*flag*/, const void* sorgente_pixel,
                      void* destinazione)
{
    if (larghezza <= 0 || altezza <= 0 || byte_pixel <= 0)
        return;
    // More than 4 bytes means float channels: 12 bytes are 3 floats, 16 bytes are 4.
    if (byte_pixel > 4) {
        int canali = byte_pixel / 4;
        if (canali > 16)
            return;
        dimezza(larghezza, altezza, canali, static_cast<const float*>(sorgente_pixel),
                static_cast<float*>(destinazione), [](float a, float b) { return (a + b) * 0.5f; });
    } else {
        // The sum is made in int, so 255 + 255 = 510 does not wrap and halves back to 255.
        dimezza(larghezza, altezza, byte_pixel, static_cast<const unsigned char*>(sorgente_pixel),
                static_cast<unsigned char*>(destinazione),
                [](unsigned char a, unsigned char b) { return static_cast<unsigned char>((a + b) >> 1); });
    }
}
