#pragma once

#include <string>
#include <string_view>

namespace engine {

// The stage bodies of one program in the common dialect: no #version line and no default
// precision, which ShaderProgram::Header puts in front for the context at hand.
struct ShaderSource {
    std::string Name;
    std::string Vertex;
    std::string Fragment;
};

// A linked GLSL program made of one vertex and one fragment stage. The stage sources are written
// once, in the subset shared by GLSL 3.30 core and GLSL ES 3.00, and get the dialect's header
// (the #version line and a default precision) put in front when built. Needs a current GL
// context for Build and Destroy.
class ShaderProgram {
public:
    ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // The header of the dialect: "#version 330 core" on desktop OpenGL, "#version 300 es" on
    // OpenGL ES, each followed by the default precisions (which GLSL ES requires and desktop GLSL
    // accepts and ignores).
    static std::string_view Header(bool gles);
    // A stage as the GL compiler is given it: the header, then the body.
    static std::string StageText(bool gles, std::string_view body);

    // Compiles and links; on failure logs the compiler's message under name and returns false.
    bool Build(std::string_view name, bool gles, std::string_view vertexSource, std::string_view fragmentSource);
    bool Build(const ShaderSource& source, bool gles) { return Build(source.Name, gles, source.Vertex, source.Fragment); }
    void Destroy();

    unsigned Id() const { return m_Id; }
    bool IsBuilt() const { return m_Id != 0; }
    // The location of a uniform; -1 (which GL ignores) when the program has none by that name.
    int Uniform(const char* name) const;

private:
    unsigned m_Id = 0;
    std::string m_Name;
};

} // namespace engine
