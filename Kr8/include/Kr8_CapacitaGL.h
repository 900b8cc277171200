// What the OpenGL driver can do, what the user allows, and the low-level creation of 2D textures.
// Main thread only (the thread of the GL context). Nothing here logs or throws.
#pragma once

// Version and extensions ------------------------------------------------------------------------

// Major version from a GL_VERSION text: the digit just before the first '.' found from the second
// character on; 1 when there is no '.' (or no text).
int versione_maggiore_da_testo(const char* versione);
// Minor version: the digit just after that '.'; 0 when there is none.
int versione_minore_da_testo(const char* versione);
// Plain substring search: a name that begins a longer extension name also matches.
bool estensione_in_testo(const char* estensioni, const char* nome);

int versione_gl_maggiore();
int versione_gl_minore();
bool estensione_gl_presente(const char* nome);
// Mesa's software rasterisers (llvmpipe, softpipe), by the renderer's name.
bool rasteriser_software();

// Cached capabilities: asked the first time, remembered afterwards --------------------------------

bool specular_separato_supportato();
bool anisotropia_supportata();
bool capacita_sempre_presente();
bool srgb_supportato();
bool shader_supportati();
bool vbo_supportati();   // false until imposta_uso_vbo(true)
bool fbo_supportati();   // false until imposta_uso_fbo(true)

// User settings: "on" forgets the cached answer (asked again), "off" forces the capability off.
void imposta_uso_shader(bool si);
void imposta_uso_vbo(bool si);
void imposta_uso_fbo(bool si);
bool uso_shader();
bool uso_vbo();
bool uso_fbo();

// Size limits -----------------------------------------------------------------------------------

int dimensione_max_texture();                 // GL_MAX_TEXTURE_SIZE, 256 when unanswered
void limita_dimensione_texture(int limite);   // limite <= 0: no cap
int dimensione_max_rettangolo();              // GL_MAX_RECTANGLE_TEXTURE_SIZE
void limita_dimensione_rettangolo(int limite);
int dimensione_max_texture3d();               // GL_MAX_3D_TEXTURE_SIZE
int numero_unita_texture();                   // GL_MAX_TEXTURE_UNITS, 2 when unanswered

// Filtering and compression ---------------------------------------------------------------------

void imposta_anisotropia(float livello);
float livello_anisotropia();                  // 2.0 at start
void imposta_compressione_texture(bool si);
bool compressione_texture();                  // off at start

// Values every engine shader receives as uniforms --------------------------------------------------

void imposta_tempo_shader(int ms);            // sent as Kr8_Tempo32k (low 15 bits)
int tempo_shader();
void imposta_rotazione_billboard(float seno, float coseno);
float seno_billboard();                       // 0.0 at start
float coseno_billboard();                     // 1.0 at start

// Textures from pixels --------------------------------------------------------------------------

// Format codes: 1 one channel, 2 luminance + alpha, 3 RGB, 12 RGB float, 16 RGBA float, any other
// RGBA; for depth textures the code picks the depth size (2: 16 bits, 3: 24 bits, else 32 float).
enum : int {
    TEXTURE_PROFONDITA = 0x10,
    TEXTURE_STENCIL = 0x20,
    TEXTURE_MIPMAP = 0x200,
    TEXTURE_MIPMAP_ANISOTROPA = 0x700,  // all three bits
    TEXTURE_CLAMP = 0x800,
    TEXTURE_COMPRESSA = 0x1000,
};

// A new GL texture uploaded at level -1 (all mipmap levels when mipmapped); pixels may be null
// (storage only). Returns the GL texture name.
unsigned int crea_texture_da_pixel(int larghezza, int altezza, int formato, int flag, const void* pixel);
// Level -1 with pixels and the mipmap flag builds every level; otherwise one level (-1 counts as 0).
void invia_livello_texture(unsigned int texture, int larghezza, int altezza, int formato, int flag, int livello,
                           const void* pixel);
// Halves an image by averaging 2 x 2 blocks (an odd last row or column is dropped; a side of 1 stays
// 1). Byte channels average as (a + b) >> 1, more than 4 bytes per pixel means float channels.
// Source and destination may be the same buffer.
void dimezza_immagine(int larghezza, int altezza, int byte_pixel, int flag, const void* sorgente, void* destinazione);
void elimina_texture_gl(unsigned int texture);   // 0 is ignored

// Test seam -------------------------------------------------------------------------------------

// Where the capability functions read the driver's answers. The default asks the current context.
class sorgente_capacita_gl {
public:
    virtual ~sorgente_capacita_gl() = default;
    virtual const char* testo(unsigned int nome);   // glGetString; may be null
    virtual int intero(unsigned int nome);          // glGetIntegerv; 0 when unanswered
};
// null restores the driver's own answers.
void imposta_sorgente_capacita_gl(sorgente_capacita_gl* sorgente);
// Every cached answer, user setting and limit back to its value at start (a new context, a test).
void ripristina_capacita_gl();
