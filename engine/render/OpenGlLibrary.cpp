// OpenGL on the desktop, opened the first time the game calls it (engine/platform/LibraryOnDemand.h):
// a headless run draws nothing and never loads it. These are the functions the renderer and Dear
// ImGui's OpenGL backend call, looked up in the same library the build used to link (GLVND's
// libOpenGL, whose entry points dispatch to whichever context is current, desktop GL or ES).
// Android links its GLES library and does not compile this.
#include "engine/platform/LibraryOnDemand.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// One handle shared by every forwarder below, so they all resolve their functions through the same
// library. constinit makes the compiler reject any initialisation that would have to run at
// start-up; the handle is therefore ready even if a static constructor in another source file
// makes a GL call before main. It is not const, so it can still change state later. The unnamed
// namespace keeps it private to this source file.
constinit engine::LibraryOnDemand g_OpenGl("libOpenGL.so.0", "OpenGL");

} // namespace

// Each line gives the handle, return type, function name, parameter list and the argument names to
// pass on. The two lists are in parentheses so that their commas do not split the macro's
// arguments; a function without parameters uses (void) and (). Types must agree with the GL
// headers, though GLvoid and GLclampf are only typedefs of void and float. Keep the argument names
// in parameter order: swapping two of the same type, such as width and height in glViewport, would
// still compile. Code that starts using another GL function needs a line for it here.
CHASE_FORWARD(g_OpenGl, void, glActiveTexture, (GLenum texture), (texture))
CHASE_FORWARD(g_OpenGl, void, glAttachShader, (GLuint program, GLuint shader), (program, shader))
CHASE_FORWARD(g_OpenGl, void, glBindBuffer, (GLenum target, GLuint buffer), (target, buffer))
CHASE_FORWARD(g_OpenGl, void, glBindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))
CHASE_FORWARD(g_OpenGl, void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
CHASE_FORWARD(g_OpenGl, void, glBindVertexArray, (GLuint array), (array))
CHASE_FORWARD(g_OpenGl, void, glBlendEquation, (GLenum mode), (mode))
CHASE_FORWARD(g_OpenGl, void, glBlendEquationSeparate, (GLenum modeRGB, GLenum modeAlpha), (modeRGB, modeAlpha))
CHASE_FORWARD(g_OpenGl, void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))
CHASE_FORWARD(g_OpenGl, void, glBlendFuncSeparate, (GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha, GLenum dfactorAlpha), (sfactorRGB, dfactorRGB, sfactorAlpha, dfactorAlpha))
CHASE_FORWARD(g_OpenGl, void, glBufferData, (GLenum target, GLsizeiptr size, const void *data, GLenum usage), (target, size, data, usage))
CHASE_FORWARD(g_OpenGl, void, glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void *data), (target, offset, size, data))
CHASE_FORWARD(g_OpenGl, void, glClear, (GLbitfield mask), (mask))
CHASE_FORWARD(g_OpenGl, void, glClearColor, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha), (red, green, blue, alpha))
CHASE_FORWARD(g_OpenGl, void, glCompileShader, (GLuint shader), (shader))
CHASE_FORWARD(g_OpenGl, GLuint, glCreateProgram, (void), ())
CHASE_FORWARD(g_OpenGl, GLuint, glCreateShader, (GLenum type), (type))
CHASE_FORWARD(g_OpenGl, void, glDeleteBuffers, (GLsizei n, const GLuint *buffers), (n, buffers))
CHASE_FORWARD(g_OpenGl, void, glDeleteProgram, (GLuint program), (program))
CHASE_FORWARD(g_OpenGl, void, glDeleteShader, (GLuint shader), (shader))
CHASE_FORWARD(g_OpenGl, void, glDeleteTextures, (GLsizei n, const GLuint *textures), (n, textures))
CHASE_FORWARD(g_OpenGl, void, glDeleteVertexArrays, (GLsizei n, const GLuint *arrays), (n, arrays))
CHASE_FORWARD(g_OpenGl, void, glDepthFunc, (GLenum func), (func))
CHASE_FORWARD(g_OpenGl, void, glDepthMask, (GLboolean flag), (flag))
CHASE_FORWARD(g_OpenGl, void, glDetachShader, (GLuint program, GLuint shader), (program, shader))
CHASE_FORWARD(g_OpenGl, void, glDisable, (GLenum cap), (cap))
CHASE_FORWARD(g_OpenGl, void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
CHASE_FORWARD(g_OpenGl, void, glDrawArraysInstanced, (GLenum mode, GLint first, GLsizei count, GLsizei instancecount), (mode, first, count, instancecount))
CHASE_FORWARD(g_OpenGl, void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid *indices), (mode, count, type, indices))
CHASE_FORWARD(g_OpenGl, void, glDrawElementsInstanced, (GLenum mode, GLsizei count, GLenum type, const void *indices, GLsizei instancecount), (mode, count, type, indices, instancecount))
CHASE_FORWARD(g_OpenGl, void, glEnable, (GLenum cap), (cap))
CHASE_FORWARD(g_OpenGl, void, glEnableVertexAttribArray, (GLuint index), (index))
CHASE_FORWARD(g_OpenGl, void, glGenBuffers, (GLsizei n, GLuint *buffers), (n, buffers))
CHASE_FORWARD(g_OpenGl, void, glGenTextures, (GLsizei n, GLuint *textures), (n, textures))
CHASE_FORWARD(g_OpenGl, void, glGenVertexArrays, (GLsizei n, GLuint *arrays), (n, arrays))
CHASE_FORWARD(g_OpenGl, GLint, glGetAttribLocation, (GLuint program, const GLchar *name), (program, name))
CHASE_FORWARD(g_OpenGl, void, glGetIntegerv, (GLenum pname, GLint *params), (pname, params))
CHASE_FORWARD(g_OpenGl, void, glGetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei *length, GLchar *infoLog), (program, bufSize, length, infoLog))
CHASE_FORWARD(g_OpenGl, void, glGetProgramiv, (GLuint program, GLenum pname, GLint *params), (program, pname, params))
CHASE_FORWARD(g_OpenGl, void, glGetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei *length, GLchar *infoLog), (shader, bufSize, length, infoLog))
CHASE_FORWARD(g_OpenGl, void, glGetShaderiv, (GLuint shader, GLenum pname, GLint *params), (shader, pname, params))
CHASE_FORWARD(g_OpenGl, const GLubyte *, glGetString, (GLenum name), (name))
CHASE_FORWARD(g_OpenGl, GLint, glGetUniformLocation, (GLuint program, const GLchar *name), (program, name))
CHASE_FORWARD(g_OpenGl, GLboolean, glIsEnabled, (GLenum cap), (cap))
CHASE_FORWARD(g_OpenGl, void, glLinkProgram, (GLuint program), (program))
CHASE_FORWARD(g_OpenGl, void, glPixelStorei, (GLenum pname, GLint param), (pname, param))
CHASE_FORWARD(g_OpenGl, void, glPolygonOffset, (GLfloat factor, GLfloat units), (factor, units))
CHASE_FORWARD(g_OpenGl, void, glReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid *pixels), (x, y, width, height, format, type, pixels))
CHASE_FORWARD(g_OpenGl, void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
CHASE_FORWARD(g_OpenGl, void, glShaderSource, (GLuint shader, GLsizei count, const GLchar *const*string, const GLint *length), (shader, count, string, length))
CHASE_FORWARD(g_OpenGl, void, glTexImage2D, (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const GLvoid *pixels), (target, level, internalFormat, width, height, border, format, type, pixels))
CHASE_FORWARD(g_OpenGl, void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))
CHASE_FORWARD(g_OpenGl, void, glUniform1f, (GLint location, GLfloat v0), (location, v0))
CHASE_FORWARD(g_OpenGl, void, glUniform1i, (GLint location, GLint v0), (location, v0))
CHASE_FORWARD(g_OpenGl, void, glUniform2f, (GLint location, GLfloat v0, GLfloat v1), (location, v0, v1))
CHASE_FORWARD(g_OpenGl, void, glUniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2), (location, v0, v1, v2))
CHASE_FORWARD(g_OpenGl, void, glUniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3), (location, v0, v1, v2, v3))
CHASE_FORWARD(g_OpenGl, void, glUniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value), (location, count, transpose, value))
CHASE_FORWARD(g_OpenGl, void, glUseProgram, (GLuint program), (program))
CHASE_FORWARD(g_OpenGl, void, glVertexAttrib1f, (GLuint index, GLfloat x), (index, x))
CHASE_FORWARD(g_OpenGl, void, glVertexAttrib4fv, (GLuint index, const GLfloat *v), (index, v))
CHASE_FORWARD(g_OpenGl, void, glVertexAttribDivisor, (GLuint index, GLuint divisor), (index, divisor))
CHASE_FORWARD(g_OpenGl, void, glVertexAttribPointer, (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void *pointer), (index, size, type, normalized, stride, pointer))
CHASE_FORWARD(g_OpenGl, void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
