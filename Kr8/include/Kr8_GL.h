// OpenGL entry points beyond 1.1 (3D textures, multitexturing, GLSL, buffer and frame-buffer objects),
// reached through the driver's address lookup rather than through the link.
//
// Platform layer: each wrapper looks its function up on first use under the core name, then the ARB and
// EXT names where they exist, and keeps the address. A function the driver does not offer does nothing and
// returns 0 (null for MapBuffer, GL_FRAMEBUFFER_UNSUPPORTED_EXT for CheckFramebufferStatusEXT); the lookup
// is tried again at the next call. The wrappers live in their own namespace and never take GL's own global
// names, so they cannot interpose the system library's symbols.
// Main (GL) thread only.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace kr8gl {

// Address lookup: the default is SDL_GL_GetProcAddress. Setting another one (tests do) forgets every
// address found so far; null restores the default.
using risolutore = void* (*)(const char* nome);
void imposta_risolutore(risolutore r);

void TexImage3D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLsizei depth,
                GLint border, GLenum format, GLenum type, const void* pixels);
void CopyTexSubImage3D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLint x, GLint y,
                       GLsizei width, GLsizei height);
void ActiveTexture(GLenum texture);
void ClientActiveTexture(GLenum texture);
void MultiTexCoord2f(GLenum target, GLfloat s, GLfloat t);
void MultiTexCoord2fv(GLenum target, const GLfloat* v);
void MultiTexCoord3f(GLenum target, GLfloat s, GLfloat t, GLfloat r);
void MultiTexCoord3fv(GLenum target, const GLfloat* v);

GLuint CreateProgram();
GLuint CreateShader(GLenum type);
void ShaderSource(GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length);
void CompileShader(GLuint shader);
void LinkProgram(GLuint program);
void ValidateProgram(GLuint program);
void GetShaderiv(GLuint shader, GLenum pname, GLint* params);
void GetProgramiv(GLuint program, GLenum pname, GLint* params);
void GetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog);
void GetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog);
void AttachShader(GLuint program, GLuint shader);
void DetachShader(GLuint program, GLuint shader);
void DeleteShader(GLuint shader);
void DeleteProgram(GLuint program);
void UseProgram(GLuint program);
GLint GetUniformLocation(GLuint program, const GLchar* name);
void Uniform1i(GLint location, GLint v0);
void Uniform1f(GLint location, GLfloat v0);

void BindBuffer(GLenum target, GLuint buffer);
void DeleteBuffers(GLsizei n, const GLuint* buffers);
void GenBuffers(GLsizei n, GLuint* buffers);
void BufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
void BufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data);
void GetBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void* data);
void* MapBuffer(GLenum target, GLenum access);
GLboolean UnmapBuffer(GLenum target);

void BindRenderbufferEXT(GLenum target, GLuint renderbuffer);
void DeleteRenderbuffersEXT(GLsizei n, const GLuint* renderbuffers);
void GenRenderbuffersEXT(GLsizei n, GLuint* renderbuffers);
void RenderbufferStorageEXT(GLenum target, GLenum internalformat, GLsizei width, GLsizei height);
void BindFramebufferEXT(GLenum target, GLuint framebuffer);
void DeleteFramebuffersEXT(GLsizei n, const GLuint* framebuffers);
void GenFramebuffersEXT(GLsizei n, GLuint* framebuffers);
GLenum CheckFramebufferStatusEXT(GLenum target);
void FramebufferTexture2DEXT(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level);
void FramebufferRenderbufferEXT(GLenum target, GLenum attachment, GLenum renderbuffertarget,
                                GLuint renderbuffer);

}  // namespace kr8gl

// Reads and drops the errors earlier unchecked calls left, so that the next check sees only its own; at
// most 64, since a driver without a current context may never report GL_NO_ERROR.
void svuota_errori_gl();
