/*
 * Turns a vertex and a fragment stage body into one linked GL program. Build drops the program
 * held before, puts the dialect's header in front of both bodies, compiles them in turn, links
 * them and stores the id last. A step that fails logs GL's message and deletes the shaders or
 * program made so far, so the id stays 0, which Uniform and Destroy take as "no program".
 */
#include "engine/render/ShaderProgram.h"

#include "engine/core/Log.h"
#include "engine/render/GL.h"

#include <array>

namespace engine {

namespace {

std::string InfoLog(GLuint object, bool isProgram)
{
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // GL's length counts the terminating null and is 0 when there is no log; at least one
    // character keeps the buffer non-empty.
    std::string log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    if (isProgram) {
        glGetProgramInfoLog(object, length, nullptr, log.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, log.data());
    }
    return log;
}

GLuint CompileStage(std::string_view name, GLenum stage, std::string_view header, std::string_view source)
{
    const GLuint shader = glCreateShader(stage);
    // Header and body go in as two strings with explicit lengths, so GL joins them without a copy
    // and neither view has to end in a null.
    const std::array<const GLchar*, 2> parts{header.data(), source.data()};
    const std::array<GLint, 2> lengths{static_cast<GLint>(header.size()), static_cast<GLint>(source.size())};
    glShaderSource(shader, 2, parts.data(), lengths.data());
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        Log::Error("Shader \"{}\": the {} stage does not compile: {}", name,
                   stage == GL_VERTEX_SHADER ? "vertex" : "fragment", InfoLog(shader, false));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

std::string_view ShaderProgram::Header(bool gles)
{
    // GLSL ES has no default precision for floats in fragment stages nor for shadow samplers in
    // any stage; high precision everywhere keeps the two dialects computing the same.
    return gles ? std::string_view("#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                   "precision highp sampler2DShadow;\n")
                : std::string_view("#version 330 core\nprecision highp float;\nprecision highp int;\n"
                                   "precision highp sampler2DShadow;\n");
}

std::string ShaderProgram::StageText(bool gles, std::string_view body)
{
    std::string text(Header(gles));
    text += body;
    return text;
}

bool ShaderProgram::Build(std::string_view name, bool gles, std::string_view vertexSource,
                          std::string_view fragmentSource)
{
    // The old program goes first, so after a failed rebuild the object is unbuilt rather than
    // still holding the earlier program.
    Destroy();
    m_Name = std::string(name);
    const std::string_view header = Header(gles);
    const GLuint vertex = CompileStage(name, GL_VERTEX_SHADER, header, vertexSource);
    // The fragment stage is compiled only if the vertex stage did, so fragment == 0 covers a
    // failure of either.
    const GLuint fragment = vertex != 0 ? CompileStage(name, GL_FRAGMENT_SHADER, header, fragmentSource) : 0;
    if (fragment == 0) {
        if (vertex != 0) {
            glDeleteShader(vertex);
        }
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them when the program itself is
    // deleted, on the failure path below or in Destroy.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        Log::Error("Shader \"{}\" does not link: {}", name, InfoLog(program, true));
        glDeleteProgram(program);
        return false;
    }
    m_Id = program;
    return true;
}

void ShaderProgram::Destroy()
{
    if (m_Id != 0) {
        glDeleteProgram(m_Id);
        m_Id = 0;
    }
}

int ShaderProgram::Uniform(const char* name) const { return m_Id != 0 ? glGetUniformLocation(m_Id, name) : -1; }

} // namespace engine
