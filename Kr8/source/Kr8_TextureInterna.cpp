/*
 * Creates and deletes GL texture names, clamps sizes to the limit of each target and keeps the
 * registry that lets loaders share textures by name and target. Construction makes only the name;
 * storage comes later, from a derived class's upload or from alloca_superficie, which sets up an
 * empty depth, colour or stencil surface. Registration is a separate call, while destruction also
 * takes the object off the registry.
 */
#include "Kr8_Cache.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_Lettore.h"
#include "Kr8_Texture2d.h"

#include "KQ_File.h"
#include "KQ_Log.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <cstring>

namespace {

// Bounds from above only; zero and negative values pass through.
int limita(int valore, int massimo)
{
    return valore > massimo ? massimo : valore;
}

}  // namespace

texture_interna3d::texture_interna3d(const char* nome_texture, int bersaglio_gl, int larghezza_richiesta,
                                     int altezza_richiesta, int profondita_richiesta)
    : oggetto(crea_etichetta("Kr8T")), larghezza(0), altezza(0), profondita(1), bersaglio(bersaglio_gl), id_gl(0),
      mipmap(false), compressa(false), srgb(false), bersaglio_colore(false), bersaglio_profondita(false),
      bersaglio_stencil(false)
{
    if (std::strlen(nome_texture) > static_cast<size_t>(lunghezza_nome))
        ERRORE_FATALE(nome_texture, 0);
    std::strcpy(nome, nome_texture);
    // profondita stays 1 unless the target is 3D. An unknown target fails before glGenTextures, so
    // no GL name is left behind.
    switch (bersaglio_gl) {
    case GL_TEXTURE_2D:
        larghezza = limita(larghezza_richiesta, dimensione_max_texture());
        altezza = limita(altezza_richiesta, dimensione_max_texture());
        break;
    case GL_TEXTURE_RECTANGLE_ARB:
        larghezza = limita(larghezza_richiesta, dimensione_max_rettangolo());
        altezza = limita(altezza_richiesta, dimensione_max_rettangolo());
        break;
    case GL_TEXTURE_3D:
        larghezza = limita(larghezza_richiesta, dimensione_max_texture3d());
        altezza = limita(altezza_richiesta, dimensione_max_texture3d());
        profondita = limita(profondita_richiesta, dimensione_max_texture3d());
        break;
    default:
        fallisci_kr8(testo_da_lanciare(nome_texture), bersaglio_gl, __FILE__, __LINE__);
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    id_gl = id;
}

texture_interna3d::~texture_interna3d()
{
    if (id_gl != 0) {
        GLuint id = id_gl;
        glDeleteTextures(1, &id);
    }
    // An unregistered texture just finds no match. The loop stops after the removal, so it does
    // not go on over a list that has changed.
    for (int i = 0; i < registro_texture.numero; ++i) {
        if (registro_texture.elemento(i) == this) {
            registro_texture.rimuovi(i);
            break;
        }
    }
}

void texture_interna3d::registra(texture_interna3d* t)
{
    registro_texture.aggiungi(t);
}

// Returns the first match without taking a reference, so the caller retains it, as
// texture2d::carica does. The target is part of the key: the same name may exist as 2D and as 3D.
texture_interna3d* texture_interna3d::trova(const char* nome_cercato, int bersaglio_cercato)
{
    for (int i = 0; i < registro_texture.numero; ++i) {
        texture_interna3d* t = registro_texture.elemento(i);
        if (t->bersaglio == bersaglio_cercato && std::strcmp(t->nome, nome_cercato) == 0)
            return t;
    }
    return nullptr;
}

// Gives the texture new storage with undefined content. A positive tipo_profondita asks for depth
// and wins over the rest; otherwise a zero stencil means colour and a non-zero one stencil.
// Targets other than 2D and rectangle return with nothing changed.
void texture_interna3d::alloca_superficie(int larghezza_richiesta, int altezza_richiesta, int byte_a, int byte_b,
                                          int tipo_profondita, int stencil)
{
    int massimo;
    if (bersaglio == GL_TEXTURE_2D)
        massimo = dimensione_max_texture();
    else if (bersaglio == GL_TEXTURE_RECTANGLE_ARB)
        massimo = dimensione_max_rettangolo();
    else
        return;
    const int w = limita(larghezza_richiesta, massimo);
    const int h = limita(altezza_richiesta, massimo);

    if (id_gl != 0) {
        GLuint vecchio = id_gl;
        // The name is replaced even when the size stays the same, so holders of the old one must
        // take id_gl again afterwards.
        glDeleteTextures(1, &vecchio);
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    id_gl = id;
    bersaglio_colore = false;
    bersaglio_stencil = false;

    // Rectangle textures do not accept GL_REPEAT.
    const GLenum avvolgimento = bersaglio == GL_TEXTURE_2D ? GL_REPEAT : GL_CLAMP;
    glBindTexture(bersaglio, id_gl);
    if (tipo_profondita > 0) {
        glTexParameteri(bersaglio, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(bersaglio, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(bersaglio, GL_TEXTURE_WRAP_S, avvolgimento);
        glTexParameteri(bersaglio, GL_TEXTURE_WRAP_T, avvolgimento);
        GLenum interno = GL_DEPTH_COMPONENT32F;
        GLenum tipo = GL_FLOAT;
        // 2 asks for 16 bits and 3 for 24; 1 and other positive values keep the 32-bit float set
        // above.
        if (tipo_profondita == 2) {
            interno = GL_DEPTH_COMPONENT16;
            tipo = GL_UNSIGNED_INT;
        } else if (tipo_profondita == 3) {
            interno = GL_DEPTH_COMPONENT24;
            tipo = GL_UNSIGNED_INT;
        }
        glTexImage2D(bersaglio, 0, interno, w, h, 0, GL_DEPTH_COMPONENT, tipo, nullptr);
        // Lookups return the result of comparing the reference depth with the stored one, passing
        // when it is less or equal, instead of the depth itself.
        glTexParameteri(bersaglio, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
        glTexParameteri(bersaglio, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        // In every channel: programs read the comparison from alpha, which Mesa does not give for GL_ALPHA.
        glTexParameteri(bersaglio, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
        bersaglio_profondita = true;
    } else if (!stencil) {
        glTexParameteri(bersaglio, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(bersaglio, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(bersaglio, GL_TEXTURE_WRAP_S, avvolgimento);
        glTexParameteri(bersaglio, GL_TEXTURE_WRAP_T, avvolgimento);
        GLenum interno = GL_RGB, formato = GL_RGB, tipo = GL_UNSIGNED_BYTE;
        // The two sizes add up to the bytes per pixel, which pick the format: 6 and 2 make 8, four
        // 16-bit floats. A sum not listed keeps plain GL_RGB with byte data.
        switch (byte_a + byte_b) {
        case 3: interno = GL_RGB8; break;
        case 4: interno = GL_RGBA8; formato = GL_RGBA; break;
        case 6: interno = GL_RGB16F_ARB; tipo = GL_FLOAT; break;
        case 8: interno = GL_RGBA16F_ARB; formato = GL_RGBA; tipo = GL_FLOAT; break;
        case 12: interno = GL_RGB32F_ARB; tipo = GL_FLOAT; break;
        case 16: interno = GL_RGBA32F_ARB; formato = GL_RGBA; tipo = GL_FLOAT; break;
        default: break;
        }
        glTexImage2D(bersaglio, 0, interno, w, h, 0, formato, tipo, nullptr);
        glTexParameteri(bersaglio, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        bersaglio_colore = true;
    } else {
        // Stencil values are whole indices, so they must not be blended between neighbours.
        glTexParameteri(bersaglio, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(bersaglio, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(bersaglio, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(bersaglio, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexImage2D(bersaglio, 0, GL_STENCIL_INDEX, w, h, 0, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(bersaglio, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        bersaglio_stencil = true;
    }
    larghezza = w;
    altezza = h;
    glBindTexture(bersaglio, 0);
}
