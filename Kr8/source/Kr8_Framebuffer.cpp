// Frame-buffer objects and the post-processing pipeline.
#include "Kr8_Framebuffer.h"

#include "KQ_File.h"
#include "KQ_Log.h"
#include "Kr8_Cache.h"
#include "Kr8_GL.h"
#include "Kr8_Lettore.h"
#include "Kr8_Shader.h"
#include "Kr8_Texture2d.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Default for lettore_errore: takes the next pending GL error and ignores the allocation label it
// is given.
unsigned errore_gl_predefinito(const char*)
{
    return glGetError();
}

// Asked by crea_renderbuffer after each storage request, with a label such as "colore" or
// "stencil", so a replacement can answer for one chosen allocation. Never null, because
// imposta_lettore_errore_framebuffer puts the default back in place of null.
lettore_errore_framebuffer lettore_errore = errore_gl_predefinito;

// The code equals the bytes of one pixel in the chosen format: 8 is four channels of 16-bit float,
// 12 is three of 32-bit float. The constructor passes the sum of its two colour arguments, so 4
// and 4 give GL_RGBA16F_ARB. An unlisted sum falls to GL_RGBA, where the driver picks the
// precision.
GLenum formato_colore_renderbuffer(int codice)
{
    switch (codice) {
    case 3: return GL_RGB8;
    case 4: return GL_RGBA8;
    case 6: return GL_RGB16F_ARB;
    case 8: return GL_RGBA16F_ARB;
    case 12: return GL_RGB32F_ARB;
    case 16: return GL_RGBA32F_ARB;
    default: return GL_RGBA;
    }
}

// Here tipo counts bytes per depth value. Without con_32 a tipo of 4 drops to the unsized
// GL_DEPTH_COMPONENT and the driver chooses the depth; the constructor sets con_32 just for the
// retry after a refused packed buffer.
GLenum formato_profondita(int tipo, bool con_32)
{
    if (tipo == 2)
        return GL_DEPTH_COMPONENT16;
    if (tipo == 3)
        return GL_DEPTH_COMPONENT24;
    if (tipo == 4 && con_32)
        return GL_DEPTH_COMPONENT32;
    return GL_DEPTH_COMPONENT;
}

// A new renderbuffer with storage; 0 (and nothing left behind) when the driver refuses it.
GLuint crea_renderbuffer(GLenum formato, int w, int h, const char* allocazione)
{
    // Starts at 0 because the generating wrapper does nothing when the driver lacks the entry
    // point; the 0 then returned reads as a refusal to the caller.
    GLuint rb = 0;
    kr8gl::GenRenderbuffersEXT(1, &rb);
    kr8gl::BindRenderbufferEXT(GL_RENDERBUFFER_EXT, rb);
    // Errors left by earlier calls are drained first, so the one read after the storage request
    // belongs to that request.
    svuota_errori_gl();
    kr8gl::RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, formato, w, h);
    if (lettore_errore(allocazione) != GL_NO_ERROR) {
        kr8gl::BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
        kr8gl::DeleteRenderbuffersEXT(1, &rb);
        return 0;
    }
    // The new renderbuffer is still bound on success; the constructor unbinds it once all
    // attachments are made.
    return rb;
}

// Zeroes the caller's field after deleting, so a second call on the same field does nothing.
void elimina_renderbuffer(uint32_t& rb)
{
    if (rb != 0) {
        GLuint id = rb;
        kr8gl::DeleteRenderbuffersEXT(1, &id);
        rb = 0;
    }
}

}  // namespace

// Null restores the plain glGetError reader.
void imposta_lettore_errore_framebuffer(lettore_errore_framebuffer f)
{
    lettore_errore = f != nullptr ? f : errore_gl_predefinito;
}

// Name 0 is the window's own framebuffer, so later drawing goes to the screen again.
void scollega_framebuffer()
{
    kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

// Frame buffers ------------------------------------------------------------------------------------

framebuffer2d::framebuffer2d(const char* nome_fb, int w, int h, int colore_a, int colore_b, int tipo_profondita,
                             int modo_stencil)
    : oggetto(crea_etichetta("Kr8F")), larghezza(w), altezza(h), id_gl(0), renderbuffer_colore(0),
      renderbuffer_profondita(0), renderbuffer_stencil(0), texture_colore(nullptr), texture_profondita(nullptr),
      texture_stencil(nullptr), stato(GL_FRAMEBUFFER_UNSUPPORTED_EXT)
{
    // The length is tested before the copy because strcpy has no bound of its own.
    if (std::strlen(nome_fb) > static_cast<size_t>(lunghezza_nome))
        ERRORE_FATALE(nome_fb, 0);
    std::strcpy(nome, nome_fb);

    GLuint fb = 0;
    kr8gl::GenFramebuffersEXT(1, &fb);
    id_gl = fb;
    kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, id_gl);

    const char* errore = nullptr;
    // A sum of 0 makes no colour buffer and leaves the attachment free for a texture:
    // collega_colore uses it that way, and so does the pipeline, which builds its framebuffer with
    // 0 and 0.
    if (colore_a + colore_b > 0) {
        renderbuffer_colore = crea_renderbuffer(formato_colore_renderbuffer(colore_a + colore_b), w, h, "colore");
        if (renderbuffer_colore == 0)
            errore = "niente colorbuffer per FBO!";
        else
            kr8gl::FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                              renderbuffer_colore);
    }
    // Mode -1 asks for depth and stencil packed in one renderbuffer, 24 bits and 8 bits;
    // tipo_profondita matters in this branch just when the driver refuses that format.
    if (errore == nullptr && modo_stencil == -1) {
        renderbuffer_profondita = crea_renderbuffer(GL_DEPTH24_STENCIL8_EXT, w, h, "depth_stencil");
        if (renderbuffer_profondita == 0) {
            LOG_QUV(1, "GL_DEPTH_STENCIL_EXT non supportato", 0);
            renderbuffer_profondita = crea_renderbuffer(formato_profondita(tipo_profondita, true), w, h, "profondita");
        }
        if (renderbuffer_profondita == 0) {
            errore = "niente zbuffer per FBO!";
        } else {
            // One renderbuffer serves both attachments. Its name is kept in
            // renderbuffer_profondita alone, so elimina_oggetti_gl deletes it once.
            kr8gl::FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                              renderbuffer_profondita);
            kr8gl::FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                              renderbuffer_profondita);
        }
    } else if (errore == nullptr) {
        // With a type of 0 there is no depth buffer, and collega_profondita may supply a texture
        // later.
        if (tipo_profondita > 0) {
            renderbuffer_profondita =
                crea_renderbuffer(formato_profondita(tipo_profondita, false), w, h, "profondita");
            if (renderbuffer_profondita == 0)
                errore = "niente zbuffer per FBO!";
            else
                kr8gl::FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                                  renderbuffer_profondita);
        }
        // A mode of 0 means no stencil. A positive mode asks for a separate buffer, and its value
        // beyond that is not used.
        if (errore == nullptr && modo_stencil > 0) {
            renderbuffer_stencil = crea_renderbuffer(GL_STENCIL_INDEX, w, h, "stencil");
            if (renderbuffer_stencil == 0)
                errore = "niente stencil buffer per FBO!";
            else
                kr8gl::FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                                  renderbuffer_stencil);
        }
    }

    // A constructor that throws gets no destructor call, so the GL objects made so far are deleted
    // here, after both bindings are cleared. The name goes through testo_da_lanciare because nome
    // is a member and ends with this object.
    if (errore != nullptr) {
        kr8gl::BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
        kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        elimina_oggetti_gl();
        LOG_QUV(2, errore, 0);
        LOG_QUV(2, nome, 0);
        throw testo_da_lanciare(nome);
    }
    // Must be read while the framebuffer is still bound. An incomplete result is not an error
    // here: a framebuffer built without colour may become complete when collega attaches a texture
    // and asks again.
    stato = kr8gl::CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    kr8gl::BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

// Called by the failing constructor and by the destructor. Fields still at 0 are passed over and
// deleted ones return to 0, so it works on a half-built object and may run twice.
void framebuffer2d::elimina_oggetti_gl()
{
    if (id_gl != 0) {
        GLuint fb = id_gl;
        kr8gl::DeleteFramebuffersEXT(1, &fb);
        id_gl = 0;
    }
    elimina_renderbuffer(renderbuffer_stencil);
    elimina_renderbuffer(renderbuffer_profondita);
    elimina_renderbuffer(renderbuffer_colore);
}

// The framebuffer goes first, then the references to the textures that were attached to it. The
// removal from the cache also runs for framebuffers that were never registered, such as the
// pipeline's "FramebufferPP".
framebuffer2d::~framebuffer2d()
{
    elimina_oggetti_gl();
    rilascia(texture_stencil);
    rilascia(texture_profondita);
    rilascia(texture_colore);
    cache_framebuffer.rimuovi(this);
}

// A hit is returned as it is, and the sizes and formats passed are ignored, so a name stands for
// one configuration. A new framebuffer is registered after its constructor succeeds, so a throw
// leaves no entry behind.
framebuffer2d* framebuffer2d::trova_o_crea(const char* nome_fb, int w, int h, int colore_a, int colore_b,
                                           int tipo_profondita, int modo_stencil)
{
    if (framebuffer2d* f = cache_framebuffer.trova(nome_fb))
        return f;
    framebuffer2d* f = new framebuffer2d(nome_fb, w, h, colore_a, colore_b, tipo_profondita, modo_stencil);
    cache_framebuffer.registra(nome_fb, f);
    return f;
}

bool framebuffer2d::esiste(const char* nome_fb)
{
    framebuffer2d* f = cache_framebuffer.trova(nome_fb);
    rilascia(f);   // the cache's own entry keeps it alive: only the reference just taken goes
    // After the release the pointer is compared with null and not followed.
    return f != nullptr;
}

// Common path of the three attach methods: puts level 0 of a 2D texture on one attachment, keeps a
// reference to it in campo and refreshes stato. A null t detaches what was there. An attachment
// already held by a renderbuffer is refused.
void framebuffer2d::collega(texture_interna3d* t, texture_interna3d*& campo, uint32_t renderbuffer, unsigned attacco,
                            const char* errore)
{
    if (renderbuffer != 0)
        FALLISCI(errore);
    kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, id_gl);
    // The new reference is taken before the old one is released below. Attaching the texture that
    // campo already holds would otherwise risk destroying it in between.
    if (t != nullptr)
        oggetto::trattieni(t);
    kr8gl::FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, attacco, GL_TEXTURE_2D, t != nullptr ? t->id_gl : 0, 0);
    rilascia(campo);
    campo = t;
    stato = kr8gl::CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

// Usable when the framebuffer was built with colour arguments summing to 0.
void framebuffer2d::collega_colore(texture_interna3d* t)
{
    collega(t, texture_colore, renderbuffer_colore, GL_COLOR_ATTACHMENT0_EXT, "framebuffer ha gia renderbuffer colore");
}

// Usable when the framebuffer was built with depth type 0 and a stencil mode other than -1, as
// mode -1 also fills renderbuffer_profondita.
void framebuffer2d::collega_profondita(texture_interna3d* t)
{
    collega(t, texture_profondita, renderbuffer_profondita, GL_DEPTH_ATTACHMENT_EXT,
            "framebuffer ha gia renderbuffer z");
}

void framebuffer2d::collega_stencil(texture_interna3d* t)
{
    collega(t, texture_stencil, renderbuffer_stencil, GL_STENCIL_ATTACHMENT_EXT,
            "framebuffer ha gia renderbuffer stencil");
}

// Answers from the status stored by the constructor or the last collega, without a GL call.
bool framebuffer2d::completo() const
{
    return stato == GL_FRAMEBUFFER_COMPLETE_EXT;
}

// The .kr8f reader -----------------------------------------------------------------------------------

namespace {

// A whole decimal integer, or a throw.
int intero_da_parola(const char* parola)
{
    // strtol sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    char* fine = nullptr;
    const long v = std::strtol(parola, &fine, 10);
    // Refuses a word with no digits, trailing characters as in "12px", and overflow. The limit of
    // a thousand million either way keeps the cast to int exact.
    if (fine == parola || *fine != '\0' || errno != 0 || v < -1000000000L || v > 1000000000L)
        throw testo_lettura_fallita;
    return static_cast<int>(v);
}

// "nX" (a digit and X): n times the caller's value; otherwise a decimal integer.
int dimensione_da_parola(const char* parola, int base)
{
    // With base 640, "2X" gives 1280 and "0X" gives 0. Just one digit is allowed: "12X" is three
    // characters long, goes on to intero_da_parola and is refused at the X.
    if (std::strlen(parola) == 2 && parola[0] >= '0' && parola[0] <= '9' && parola[1] == 'X')
        return (parola[0] - '0') * base;
    return intero_da_parola(parola);
}

// Takes three words from the stream: a buffer name, a filter and a format code. Of the name just
// the last character is kept, so a word ending in 3 gives cifra 3.
void leggi_buffer(std::FILE* f, buffer_kr8f& b)
{
    char parola[lunghezza_parola];
    leggi_parola(f, parola);
    // A word can be empty: one that starts with a NUL byte.
    const size_t n = std::strlen(parola);
    // The number serves as a key compared for equality in texture_per; an empty word gives -1.
    b.cifra = n > 0 ? parola[n - 1] - '0' : -1;
    leggi_parola(f, parola);
    // Any word other than LINEARE means nearest filtering.
    b.filtro = std::strcmp(parola, "LINEARE") == 0 ? GL_LINEAR : GL_NEAREST;
    b.formato = leggi_intero(f);
}

// The four keywords give a code that esegui looks up at each draw, and valore is left alone, so
// the caller sets it beforehand. Any other word must be a complete number, stored once as a
// constant.
int sorgente_parametro(const char* parola, float& valore)
{
    if (std::strcmp(parola, "TEMPOFRAME") == 0)
        return PARAMETRO_TEMPO_FRAME;
    if (std::strcmp(parola, "L_BUFFER") == 0)
        return PARAMETRO_LARGHEZZA;
    if (std::strcmp(parola, "H_BUFFER") == 0)
        return PARAMETRO_ALTEZZA;
    if (std::strcmp(parola, "QUALEOCCHIO") == 0)
        return PARAMETRO_OCCHIO;
    char* fine = nullptr;
    valore = std::strtof(parola, &fine);
    if (fine == parola || *fine != '\0')
        throw testo_lettura_fallita;
    return PARAMETRO_COSTANTE;
}

}  // namespace

// Reads by position: labels are skipped without being compared, so the word order of the file is
// fixed. The leading Kr8F word must already have been consumed, as carica does. The w, h, depth
// and stencil arguments are the bases for the "nX" words.
void leggi_kr8f(std::FILE* f, int w, int h, int tipo_profondita, int modo_stencil, descrizione_kr8f& d)
{
    char parola[lunghezza_parola];
    salta_parole(f, 3);
    leggi_parola(f, parola);
    d.larghezza = dimensione_da_parola(parola, w);
    leggi_parola(f, parola);
    d.altezza = dimensione_da_parola(parola, h);
    salta_parole(f, 1);
    leggi_parola(f, parola);
    d.tipo_profondita = dimensione_da_parola(parola, tipo_profondita);
    salta_parole(f, 1);
    leggi_parola(f, parola);
    // With a caller's mode of -1 the word can just switch the stencil off: a lone "0" gives 0,
    // while "8" or "1X" keeps -1. Reading "2X" the usual way would multiply the -1 into -2.
    if (modo_stencil == -1) {
        d.modo_stencil = -1;
        if (std::strlen(parola) == 1)
            d.modo_stencil = parola[0] != '0' ? -1 : 0;
    } else {
        d.modo_stencil = dimensione_da_parola(parola, modo_stencil);
    }
    salta_parole(f, 2);

    d.esposizione = 1.0f;
    leggi_parola(f, parola);
    // The exposure is optional. When present, its value and the next label are consumed too; when
    // absent, the word just read was that label. Both ways the stream now stands at the pass
    // count.
    if (inizia_con(parola, "ES")) {
        d.esposizione = leggi_reale(f);
        salta_parole(f, 1);
    }
    int n = leggi_intero(f);
    // Clamped so that the loop stays inside d.passate; a negative count gives no passes.
    d.numero_passate = n < 0 ? 0 : n > descrizione_kr8f::massimo_passate ? descrizione_kr8f::massimo_passate : n;

    for (int i = 0; i < d.numero_passate; ++i) {
        passata_kr8f& p = d.passate[i];
        salta_parole(f, 3);
        n = leggi_intero(f);
        p.numero_ingressi = n < 0 ? 0 : n > 4 ? 4 : n;
        for (int k = 0; k < p.numero_ingressi; ++k) {
            salta_parole(f, 1);
            leggi_buffer(f, p.ingressi[k]);
        }
        salta_parole(f, 1);
        p.con_uscita = leggi_intero(f) == 1;
        // Gives the output defined values even when the pass has none.
        p.uscita = buffer_kr8f{-1, GL_NEAREST, 0};
        if (p.con_uscita) {
            salta_parole(f, 1);
            leggi_buffer(f, p.uscita);
        }
        salta_parole(f, 1);
        for (int k = 0; k < 4; ++k) {
            leggi_parola(f, parola);
            // Set first because sorgente_parametro writes a value for numeric words alone.
            p.valori[k] = 0.0f;
            p.sorgenti[k] = sorgente_parametro(parola, p.valori[k]);
        }
        salta_parole(f, 1);
        leggi_parola(f, parola);
        // "NULL" is stored as an empty name, which costruisci_passate takes as no shader.
        std::strcpy(p.shader, std::strcmp(parola, "NULL") == 0 ? "" : parola);
        salta_parole(f, 1);
    }
}

// The pipeline ---------------------------------------------------------------------------------------

postprocessor2d::postprocessor2d(const char* nome_pp, int w, int h, int tipo_profondita, int modo_stencil)
    : oggetto(crea_etichetta("Kr8F")), larghezza(w), altezza(h), tempo_frame(0.0f), fattore_esposizione(1.0f),
      occhio(0), framebuffer(nullptr), numero_passate(0), stato(GL_FRAMEBUFFER_COMPLETE_EXT)
{
    if (std::strlen(nome_pp) > static_cast<size_t>(lunghezza_nome))
        ERRORE_FATALE(nome_pp, 0);
    std::strcpy(nome, nome_pp);
    // Every slot gets a neutral value, since the destructor walks the whole array even when
    // loading stops halfway.
    for (passata& p : passate) {
        p.numero_ingressi = 0;
        for (int k = 0; k < 4; ++k) {
            p.buffer_ingressi[k] = -1;
            p.texture_ingressi[k] = 0;
            p.sorgenti[k] = PARAMETRO_COSTANTE;
            p.parametri[k] = 0.0f;
        }
        p.buffer_uscita = -1;
        p.texture_uscita = 0;
        p.shader = nullptr;
    }
    try {
        // Built without colour storage, as the passes attach their own textures in turn. It is
        // made directly and not through trova_o_crea, so pipelines of different sizes don't share
        // one by name.
        framebuffer = new framebuffer2d("FramebufferPP", w, h, 0, 0, tipo_profondita, modo_stencil);
    } catch (...) {
        LOG_QUV(2, "Niente postprocessor!", 0);
        throw "Niente postprocessor!";
    }
}

postprocessor2d::~postprocessor2d()
{
    // Shared textures appear in several slots: each GL name is deleted once.
    uint32_t eliminate[massimo_passate * 5];
    // A pass has four inputs and one output, so five entries per pass can hold every distinct
    // name.
    int numero = 0;
    auto elimina = [&](uint32_t t) {
        if (t == 0)
            return;
        for (int i = 0; i < numero; ++i)
            if (eliminate[i] == t)
                return;
        eliminate[numero++] = t;
        GLuint id = t;
        glDeleteTextures(1, &id);
    };
    // Covers all slots whatever numero_passate says; those not filled hold 0 and null from the
    // constructor.
    for (passata& p : passate) {
        for (uint32_t t : p.texture_ingressi)
            elimina(t);
        elimina(p.texture_uscita);
        rilascia(p.shader);
        p.shader = nullptr;
    }
    rilascia(framebuffer);
    cache_postprocessori.rimuovi(this);
}

void postprocessor2d::imposta_directory(const char* testo)
{
    cache_postprocessori.imposta_directory(testo);   // kept to 127 characters
}

bool postprocessor2d::esiste(const char* nome_pp)
{
    postprocessor2d* p = cache_postprocessori.trova(nome_pp);
    rilascia(p);   // only the reference just taken
    return p != nullptr;
}

// A pipeline created here has no passes yet, so inizia and esegui refuse it until
// costruisci_passate has run. On a hit the size arguments are ignored.
postprocessor2d* postprocessor2d::trova_o_crea(const char* nome_pp, int w, int h, int tipo_profondita,
                                               int modo_stencil)
{
    if (postprocessor2d* p = cache_postprocessori.trova(nome_pp))
        return p;
    postprocessor2d* p = new postprocessor2d(nome_pp, w, h, tipo_profondita, modo_stencil);
    cache_postprocessori.registra(nome_pp, p);
    return p;
}

// The status starts as complete and changes when costruisci_passate tests the passes, so a
// pipeline without passes also answers true.
bool postprocessor2d::completo() const
{
    return stato == GL_FRAMEBUFFER_COMPLETE_EXT;
}

namespace {

// The format arguments of one glTexImage2D call: interno is how the driver stores the texels, dati
// and tipo describe client data. texture_per uploads none, but the pair must still be valid.
struct formato_rettangolo {
    GLint interno;
    GLenum dati, tipo;
};

// Same codes as formato_colore_renderbuffer, so 6 is three 16-bit floats, but an unlisted code
// gives GL_RGB here and not GL_RGBA.
formato_rettangolo formato_texture_rettangolo(int codice)
{
    switch (codice) {
    case 3: return {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE};
    case 4: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case 6: return {GL_RGB16F_ARB, GL_RGB, GL_FLOAT};
    case 8: return {GL_RGBA16F_ARB, GL_RGBA, GL_FLOAT};
    case 12: return {GL_RGB32F_ARB, GL_RGB, GL_FLOAT};
    case 16: return {GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT};
    default: return {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE};
    }
}

}  // namespace

// The texture of a buffer of pass i: the last earlier slot with the same digit, else a new one.
uint32_t postprocessor2d::texture_per(int i, int cifra, const buffer_kr8f& b)
{
    // Later matches overwrite earlier ones, which makes the last one win. Slots of pass i itself
    // are not searched: if its input and output both carry a digit unseen before, they get two
    // textures. For a reused texture the filter and format in b are ignored.
    uint32_t trovata = 0;
    for (int j = 0; j < i; ++j) {
        const passata& q = passate[j];
        for (int k = 0; k < q.numero_ingressi; ++k)
            if (q.buffer_ingressi[k] == cifra && q.texture_ingressi[k] != 0)
                trovata = q.texture_ingressi[k];
        // Tested after the inputs, so within one pass the output is preferred and a later pass
        // reads what was written last.
        if (q.buffer_uscita == cifra && q.texture_uscita != 0)
            trovata = q.texture_uscita;
    }
    if (trovata != 0)
        return trovata;

    // Cleared so that the single glGetError below speaks for the whole creation.
    svuota_errori_gl();
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, t);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, b.filtro);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, b.filtro);
    // Rectangle textures accept the clamping wrap modes but not repeat.
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_T, GL_CLAMP);
    const formato_rettangolo f = formato_texture_rettangolo(b.formato);
    // Each texture has the size of the pipeline, and its contents are undefined until a pass draws
    // into it.
    glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, f.interno, larghezza, altezza, 0, f.dati, f.tipo, nullptr);
    const GLenum errore = glGetError();
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
    if (t == 0 || errore != GL_NO_ERROR) {
        if (t != 0)
            glDeleteTextures(1, &t);
        FALLISCI("texture rect");
    }
    return t;
}

// Copies the description into the passes, getting textures and shaders on the way, then checks the
// result. Passes must be filled in ascending order because texture_per looks back at earlier ones.
// A failure leaves the object partly built, and carica then releases it.
void postprocessor2d::costruisci_passate(const descrizione_kr8f& d)
{
    fattore_esposizione = d.esposizione;
    for (int i = 0; i < d.numero_passate; ++i) {
        const passata_kr8f& sorgente = d.passate[i];
        passata& p = passate[i];
        numero_passate = i + 1;   // the destructor frees what this pass gets
        p.numero_ingressi = sorgente.numero_ingressi;
        for (int k = 0; k < sorgente.numero_ingressi; ++k) {
            p.buffer_ingressi[k] = sorgente.ingressi[k].cifra;
            p.texture_ingressi[k] = texture_per(i, sorgente.ingressi[k].cifra, sorgente.ingressi[k]);
        }
        if (sorgente.con_uscita) {
            p.buffer_uscita = sorgente.uscita.cifra;
            p.texture_uscita = texture_per(i, sorgente.uscita.cifra, sorgente.uscita);
        }
        for (int k = 0; k < 4; ++k) {
            p.sorgenti[k] = sorgente.sorgenti[k];
            p.parametri[k] = sorgente.valori[k];
        }
        if (sorgente.shader[0] != '\0')
            p.shader = shader3d::carica(sorgente.shader);
    }
    // Pass 0 receives the scene and the last pass draws to the window, so fewer than two make no
    // pipeline.
    if (numero_passate < 2)
        FALLISCI("almeno 2 passate richieste");

    kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer->id_gl);
    // Each output texture is attached once as a trial. The last pass is left out because it draws
    // to the window.
    for (int i = 0; i < numero_passate - 1; ++i) {
        kr8gl::FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_RECTANGLE_ARB,
                                       passate[i].texture_uscita, 0);
        stato = kr8gl::CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
        if (stato != GL_FRAMEBUFFER_COMPLETE_EXT) {
            kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
            FALLISCI_VALORE("Passata i-esima non completa", i);
        }
    }
    kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

    // Pass 0 is exempt: the caller's own drawing fills it, and esegui starts at pass 1.
    for (int i = 1; i < numero_passate; ++i) {
        if (passate[i].shader == nullptr)
            FALLISCI_VALORE("shader i-esimo nullo", i);
        if (passate[i].shader->stato < 1 || passate[i].shader->id_programma == 0)
            FALLISCI(passate[i].shader->nome);
    }
}

// Builds from the file without looking in the cache first, unlike trova_o_crea. The final size,
// depth and stencil come from the file, with the arguments as bases: "1X" keeps the caller's
// value.
postprocessor2d* postprocessor2d::carica(const char* nome_pp, int w, int h, int tipo_profondita, int modo_stencil)
{
    const char* percorso = cache_postprocessori.percorso(nome_pp, ".kr8f");
    if (std::strlen(percorso) > 126)
        ERRORE_FATALE(nome_pp, 0);
    postprocessor2d* p = nullptr;
    try {
        file f(percorso, file_lettura_binaria);
        char parola[lunghezza_parola];
        leggi_parola(f.flusso, parola);
        if (std::strncmp(parola, "Kr8F", 4) != 0)
            FALLISCI(parola);
        descrizione_kr8f d;
        leggi_kr8f(f.flusso, w, h, tipo_profondita, modo_stencil, d);
        p = new postprocessor2d(nome_pp, d.larghezza, d.altezza, d.tipo_profondita, d.modo_stencil);
        p->costruisci_passate(d);
    } catch (...) {
        // Still null when the file or its header failed; otherwise this frees the textures and
        // shaders obtained so far. The error then raised carries the pipeline's name in place of
        // the inner cause.
        rilascia(p);
        FALLISCI(nome_pp);
    }
    // Reached just after every check passed, so a broken pipeline is not registered.
    cache_postprocessori.registra(nome_pp, p);
    return p;
}

// Redirects drawing into the output of pass 0. The scene is drawn after this and before esegui;
// the viewport is left to the caller.
void postprocessor2d::inizia()
{
    if (numero_passate < 2)
        FALLISCI("pipeline di postprocessing < 2");
    kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer->id_gl);
    // The output may still be bound for reading, and sampling a texture while drawing into it is
    // undefined.
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
    kr8gl::FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_RECTANGLE_ARB,
                                   passate[0].texture_uscita, 0);
}

// Runs passes 1 onward, each drawing one quad. The last goes to the window in the rectangle x, y,
// w, h, the others to their own texture at full pipeline size. tempo_frame and occhio must be set
// beforehand if a pass uses them.
void postprocessor2d::esegui(int x, int y, int w, int h)
{
    if (numero_passate < 2)
        FALLISCI("pipeline di postprocessing < 2");
    const float lw = static_cast<float>(larghezza), lh = static_cast<float>(altezza);
    for (int j = 1; j < numero_passate; ++j) {
        passata& p = passate[j];
        kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        if (j == numero_passate - 1) {
            glViewport(x, y, w, h);
        } else {
            kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer->id_gl);
            kr8gl::FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_RECTANGLE_ARB,
                                           p.texture_uscita, 0);
            glViewport(0, 0, larghezza, altezza);
        }
        if (p.texture_ingressi[0] != 0)
            glBindTexture(GL_TEXTURE_RECTANGLE_ARB, p.texture_ingressi[0]);
        // Keyword parameters are refreshed at every run, while constants keep the value from
        // costruisci_passate. Width and height are those of the pipeline, even in the last pass,
        // where the viewport may differ.
        for (int k = 0; k < 4; ++k) {
            switch (p.sorgenti[k]) {
            case PARAMETRO_TEMPO_FRAME: p.parametri[k] = tempo_frame; break;
            case PARAMETRO_LARGHEZZA: p.parametri[k] = lw; break;
            case PARAMETRO_ALTEZZA: p.parametri[k] = lh; break;
            case PARAMETRO_OCCHIO: p.parametri[k] = static_cast<float>(occhio); break;
            default: break;
            }
        }
        // The four parameters travel as the texture environment colour, which a shader can read as
        // built-in state, so no uniform locations are needed.
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, p.parametri);
        if (p.shader != nullptr)
            p.shader->attiva();
        // Rectangle textures are addressed in texels, not 0 to 1: for a 640 by 480 pipeline the
        // corner (1, 1) takes coordinate (640, 480).
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-1.0f, -1.0f);
        glTexCoord2f(0.0f, lh);
        glVertex2f(-1.0f, 1.0f);
        glTexCoord2f(lw, lh);
        glVertex2f(1.0f, 1.0f);
        glTexCoord2f(lw, 0.0f);
        glVertex2f(1.0f, -1.0f);
        glEnd();
        if (p.shader != nullptr)
            kr8gl::UseProgram(0);
        // Unbound because this texture may be the drawing target of the next pass.
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
    }
}
