/*
 * Wraps OpenGL entry points in ordinary functions that find their driver address when first
 * called, so callers need no loading step. Each wrapper, stamped out by one of two macros, keeps
 * its own stored address and asks a shared lookup to fill it, through SDL or through a resolver
 * set by the caller. When the driver has none of the names, the call does nothing or returns a
 * fixed value. A shared generation counter makes all stored addresses stale when the resolver
 * changes. With SDL's lookup, a GL context should exist before a wrapper is used.
 */
#include "Kr8_GL.h"

#include <SDL.h>

namespace kr8gl {
namespace {

// Null means that risolvi_sdl is used.
risolutore risolutore_corrente = nullptr;
unsigned generazione = 1;   // bumped when the resolver changes, so every stored address is forgotten

// Gives SDL's lookup the plain signature of a resolver, so both kinds are called the same way.
void* risolvi_sdl(const char* nome)
{
    return SDL_GL_GetProcAddress(nome);
}

// One stored address per wrapper.
struct voce {
    void* indirizzo = nullptr;
    // The generation in which the address was stored. It starts at 0 while the shared counter
    // starts at 1, so a fresh entry counts as stale on its first use.
    unsigned generazione = 0;
};

// Returns the stored address, or searches for it under the names in nomi, a list that must end
// with null. The result is null when no name is known to the resolver.
void* indirizzo(voce& v, const char* const* nomi)
{
    // An address from an earlier resolver is dropped here, at the next call of its wrapper, and
    // not at the moment of the change.
    if (v.generazione != generazione) {
        v.indirizzo = nullptr;
        v.generazione = generazione;
    }
    // A failed search is not remembered: while the address is null, each call tries the names
    // again. A function that becomes available later is therefore found, at the price of repeated
    // lookups for one that stays absent.
    if (!v.indirizzo) {
        risolutore r = risolutore_corrente ? risolutore_corrente : risolvi_sdl;
        // Names are tried in order and the first with an address wins, so the preferred spelling
        // goes first in each list.
        for (; *nomi && !v.indirizzo; ++nomi)
            v.indirizzo = r(*nomi);
    }
    return v.indirizzo;
}

}  // namespace

// Does not touch the stored addresses, which are private to the wrappers; raising the counter is
// enough for each to notice. Null goes back to SDL's lookup.
void imposta_risolutore(risolutore r)
{
    risolutore_corrente = r;
    ++generazione;
}

// Defines a wrapper without a result. The parameter and argument lists come in with their own
// parentheses, which lets their commas pass through the preprocessor as one macro argument and
// lets "p argomenti" expand into a complete call. The static entry and name list belong to that
// one function. Without an address the call is dropped silently, so output parameters keep what
// the caller put there: crea_renderbuffer sets its name to 0 beforehand for this reason.
#define KR8GL_SENZA_RISULTATO(funzione, pfn, parametri, argomenti, ...)             \
    void funzione parametri                                                          \
    {                                                                                \
        static voce indirizzo_fn;                                                              \
        static const char* const nomi[] = {__VA_ARGS__, nullptr};                   \
        if (auto p = reinterpret_cast<pfn>(indirizzo(indirizzo_fn, nomi)))                      \
            p argomenti;                                                             \
    }

// As above, for functions with a result; mancante is returned when there is no address. It should
// be a value that callers already treat as failure: CreateProgram gives 0, MapBuffer gives null,
// and CheckFramebufferStatusEXT gives the unsupported status, so a driver without the extension
// reports every framebuffer as incomplete.
#define KR8GL_CON_RISULTATO(tipo, funzione, pfn, mancante, parametri, argomenti, ...) \
    tipo funzione parametri                                                          \
    {                                                                                \
        static voce indirizzo_fn;                                                              \
        static const char* const nomi[] = {__VA_ARGS__, nullptr};                   \
        if (auto p = reinterpret_cast<pfn>(indirizzo(indirizzo_fn, nomi)))                      \
            return p argomenti;                                                      \
        return mancante;                                                             \
    }

// In the wrappers below the core name comes first, followed by the ARB and EXT spellings where
// given; the renderbuffer and framebuffer group has the EXT name alone. All names in a list are
// called through the same pointer type, so an added alternative must take the same parameters.
// Several shader and program functions share one ARB name, as glGetInfoLogARB or
// glDeleteObjectARB, because that extension handles both kinds of object with the same call.
KR8GL_SENZA_RISULTATO(TexImage3D, PFNGLTEXIMAGE3DPROC,
    (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLsizei depth, GLint border,
     GLenum format, GLenum type, const void* pixels),
    (target, level, internalformat, width, height, depth, border, format, type, pixels),
    "glTexImage3D", "glTexImage3DARB", "glTexImage3DEXT")
KR8GL_SENZA_RISULTATO(CopyTexSubImage3D, PFNGLCOPYTEXSUBIMAGE3DPROC,
    (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLint x, GLint y, GLsizei width,
     GLsizei height),
    (target, level, xoffset, yoffset, zoffset, x, y, width, height),
    "glCopyTexSubImage3D", "glCopyTexSubImage3DARB", "glCopyTexSubImage3DEXT")
KR8GL_SENZA_RISULTATO(ActiveTexture, PFNGLACTIVETEXTUREPROC, (GLenum texture), (texture),
    "glActiveTexture", "glActiveTextureARB", "glActiveTextureEXT")
KR8GL_SENZA_RISULTATO(ClientActiveTexture, PFNGLCLIENTACTIVETEXTUREARBPROC, (GLenum texture), (texture),
    "glClientActiveTexture", "glClientActiveTextureARB", "glClientActiveTextureEXT")
KR8GL_SENZA_RISULTATO(MultiTexCoord2f, PFNGLMULTITEXCOORD2FARBPROC, (GLenum target, GLfloat s, GLfloat t),
    (target, s, t), "glMultiTexCoord2f", "glMultiTexCoord2fARB")
KR8GL_SENZA_RISULTATO(MultiTexCoord2fv, PFNGLMULTITEXCOORD2FVARBPROC, (GLenum target, const GLfloat* v), (target, v),
    "glMultiTexCoord2fv", "glMultiTexCoord2fvARB")
KR8GL_SENZA_RISULTATO(MultiTexCoord3f, PFNGLMULTITEXCOORD3FARBPROC, (GLenum target, GLfloat s, GLfloat t, GLfloat r),
    (target, s, t, r), "glMultiTexCoord3f", "glMultiTexCoord3fARB")
KR8GL_SENZA_RISULTATO(MultiTexCoord3fv, PFNGLMULTITEXCOORD3FVARBPROC, (GLenum target, const GLfloat* v), (target, v),
    "glMultiTexCoord3fv", "glMultiTexCoord3fvARB")

KR8GL_CON_RISULTATO(GLuint, CreateProgram, PFNGLCREATEPROGRAMPROC, 0u, (), (),
    "glCreateProgram", "glCreateProgramObjectARB")
KR8GL_CON_RISULTATO(GLuint, CreateShader, PFNGLCREATESHADERPROC, 0u, (GLenum type), (type),
    "glCreateShader", "glCreateShaderObjectARB")
KR8GL_SENZA_RISULTATO(ShaderSource, PFNGLSHADERSOURCEPROC,
    (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length),
    (shader, count, string, length), "glShaderSource", "glShaderSourceARB")
KR8GL_SENZA_RISULTATO(CompileShader, PFNGLCOMPILESHADERPROC, (GLuint shader), (shader),
    "glCompileShader", "glCompileShaderARB")
KR8GL_SENZA_RISULTATO(LinkProgram, PFNGLLINKPROGRAMPROC, (GLuint program), (program),
    "glLinkProgram", "glLinkProgramARB")
KR8GL_SENZA_RISULTATO(ValidateProgram, PFNGLVALIDATEPROGRAMPROC, (GLuint program), (program),
    "glValidateProgram", "glValidateProgramARB")
KR8GL_SENZA_RISULTATO(GetShaderiv, PFNGLGETSHADERIVPROC, (GLuint shader, GLenum pname, GLint* params),
    (shader, pname, params), "glGetShaderiv", "glGetObjectParameterivARB")
KR8GL_SENZA_RISULTATO(GetProgramiv, PFNGLGETPROGRAMIVPROC, (GLuint program, GLenum pname, GLint* params),
    (program, pname, params), "glGetProgramiv", "glGetObjectParameterivARB")
KR8GL_SENZA_RISULTATO(GetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC,
    (GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog), (shader, bufSize, length, infoLog),
    "glGetShaderInfoLog", "glGetInfoLogARB")
KR8GL_SENZA_RISULTATO(GetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC,
    (GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog), (program, bufSize, length, infoLog),
    "glGetProgramInfoLog", "glGetInfoLogARB")
KR8GL_SENZA_RISULTATO(AttachShader, PFNGLATTACHSHADERPROC, (GLuint program, GLuint shader), (program, shader),
    "glAttachShader", "glAttachObjectARB")
KR8GL_SENZA_RISULTATO(DetachShader, PFNGLDETACHSHADERPROC, (GLuint program, GLuint shader), (program, shader),
    "glDetachShader", "glDetachObjectARB")
KR8GL_SENZA_RISULTATO(DeleteShader, PFNGLDELETESHADERPROC, (GLuint shader), (shader),
    "glDeleteShader", "glDeleteObjectARB")
KR8GL_SENZA_RISULTATO(DeleteProgram, PFNGLDELETEPROGRAMPROC, (GLuint program), (program),
    "glDeleteProgram", "glDeleteObjectARB")
KR8GL_SENZA_RISULTATO(UseProgram, PFNGLUSEPROGRAMPROC, (GLuint program), (program),
    "glUseProgram", "glUseProgramObjectARB")
KR8GL_CON_RISULTATO(GLint, GetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC, 0, (GLuint program, const GLchar* name),
    (program, name), "glGetUniformLocation", "glGetUniformLocationARB")
KR8GL_SENZA_RISULTATO(Uniform1i, PFNGLUNIFORM1IPROC, (GLint location, GLint v0), (location, v0),
    "glUniform1i", "glUniform1iARB")
KR8GL_SENZA_RISULTATO(Uniform1f, PFNGLUNIFORM1FPROC, (GLint location, GLfloat v0), (location, v0),
    "glUniform1f", "glUniform1fARB")

KR8GL_SENZA_RISULTATO(BindBuffer, PFNGLBINDBUFFERPROC, (GLenum target, GLuint buffer), (target, buffer),
    "glBindBuffer", "glBindBufferARB")
KR8GL_SENZA_RISULTATO(DeleteBuffers, PFNGLDELETEBUFFERSPROC, (GLsizei n, const GLuint* buffers), (n, buffers),
    "glDeleteBuffers", "glDeleteBuffersARB")
KR8GL_SENZA_RISULTATO(GenBuffers, PFNGLGENBUFFERSPROC, (GLsizei n, GLuint* buffers), (n, buffers),
    "glGenBuffers", "glGenBuffersARB")
KR8GL_SENZA_RISULTATO(BufferData, PFNGLBUFFERDATAPROC,
    (GLenum target, GLsizeiptr size, const void* data, GLenum usage), (target, size, data, usage),
    "glBufferData", "glBufferDataARB")
KR8GL_SENZA_RISULTATO(BufferSubData, PFNGLBUFFERSUBDATAPROC,
    (GLenum target, GLintptr offset, GLsizeiptr size, const void* data), (target, offset, size, data),
    "glBufferSubData", "glBufferSubDataARB")
KR8GL_SENZA_RISULTATO(GetBufferSubData, PFNGLGETBUFFERSUBDATAPROC,
    (GLenum target, GLintptr offset, GLsizeiptr size, void* data), (target, offset, size, data),
    "glGetBufferSubData", "glGetBufferSubDataARB")
KR8GL_CON_RISULTATO(void*, MapBuffer, PFNGLMAPBUFFERPROC, nullptr, (GLenum target, GLenum access),
    (target, access), "glMapBuffer", "glMapBufferARB")
KR8GL_CON_RISULTATO(GLboolean, UnmapBuffer, PFNGLUNMAPBUFFERPROC, GLboolean(0), (GLenum target), (target),
    "glUnmapBuffer", "glUnmapBufferARB")

KR8GL_SENZA_RISULTATO(BindRenderbufferEXT, PFNGLBINDRENDERBUFFEREXTPROC, (GLenum target, GLuint renderbuffer),
    (target, renderbuffer), "glBindRenderbufferEXT")
KR8GL_SENZA_RISULTATO(DeleteRenderbuffersEXT, PFNGLDELETERENDERBUFFERSEXTPROC,
    (GLsizei n, const GLuint* renderbuffers), (n, renderbuffers), "glDeleteRenderbuffersEXT")
KR8GL_SENZA_RISULTATO(GenRenderbuffersEXT, PFNGLGENRENDERBUFFERSEXTPROC, (GLsizei n, GLuint* renderbuffers),
    (n, renderbuffers), "glGenRenderbuffersEXT")
KR8GL_SENZA_RISULTATO(RenderbufferStorageEXT, PFNGLRENDERBUFFERSTORAGEEXTPROC,
    (GLenum target, GLenum internalformat, GLsizei width, GLsizei height), (target, internalformat, width, height),
    "glRenderbufferStorageEXT")
KR8GL_SENZA_RISULTATO(BindFramebufferEXT, PFNGLBINDFRAMEBUFFEREXTPROC, (GLenum target, GLuint framebuffer),
    (target, framebuffer), "glBindFramebufferEXT")
KR8GL_SENZA_RISULTATO(DeleteFramebuffersEXT, PFNGLDELETEFRAMEBUFFERSEXTPROC,
    (GLsizei n, const GLuint* framebuffers), (n, framebuffers), "glDeleteFramebuffersEXT")
KR8GL_SENZA_RISULTATO(GenFramebuffersEXT, PFNGLGENFRAMEBUFFERSEXTPROC, (GLsizei n, GLuint* framebuffers),
    (n, framebuffers), "glGenFramebuffersEXT")
KR8GL_CON_RISULTATO(GLenum, CheckFramebufferStatusEXT, PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC,
    GLenum(GL_FRAMEBUFFER_UNSUPPORTED_EXT), (GLenum target), (target), "glCheckFramebufferStatusEXT")
KR8GL_SENZA_RISULTATO(FramebufferTexture2DEXT, PFNGLFRAMEBUFFERTEXTURE2DEXTPROC,
    (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),
    (target, attachment, textarget, texture, level), "glFramebufferTexture2DEXT")
KR8GL_SENZA_RISULTATO(FramebufferRenderbufferEXT, PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC,
    (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer),
    (target, attachment, renderbuffertarget, renderbuffer), "glFramebufferRenderbufferEXT")

}  // namespace kr8gl

// Called before an operation whose own error is to be read, as in crea_renderbuffer and
// texture_per; without it an older error would be blamed on that operation.
void svuota_errori_gl()
{
    // glGetError returns one recorded error and clears it, so it is repeated until none is left;
    // the condition does the work and the body stays empty. The limit of 64 ends the loop even if
    // the driver keeps reporting an error, as can happen without a current context.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}
