// Every program of the renderer, exactly as the GL compiler is given it, checked offline by the
// Khronos reference compiler as GLSL ES 3.00 (phones) and as GLSL 3.30 core (desktops). A driver
// is lenient in its own ways (Mesa accepts things a phone's compiler refuses); the reference
// compiler holds each stage to the letter of its dialect. No GL context is needed.
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using engine::ShaderProgram;
using engine::ShaderSource;

struct Verdict {
    bool Accepted = false;
    std::string Messages;
};

class ShaderDialectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Directory = std::filesystem::temp_directory_path() / ("chase-shaders-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_Directory);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Directory, ignored);
    }

    // Writes one stage (the extension tells the validator which) and runs the validator on it.
    Verdict Validate(const std::string& fileName, const std::string& text) const
    {
        const std::filesystem::path path = m_Directory / fileName;
        std::ofstream(path) << text;
        const std::string command = std::string(CHASE_GLSLANG_VALIDATOR) + " " + path.string() + " 2>&1";
        Verdict verdict;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) {
            verdict.Messages = "cannot run " + command;
            return verdict;
        }
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            verdict.Messages += buffer;
        }
        verdict.Accepted = pclose(pipe) == 0;
        return verdict;
    }

    static std::string FileStem(const ShaderSource& source, bool gles)
    {
        std::string stem = source.Name;
        for (char& c : stem) {
            c = c == ' ' ? '-' : c;
        }
        return stem + (gles ? "-es300" : "-core330");
    }

    std::filesystem::path m_Directory;
};

TEST_F(ShaderDialectTest, EveryRendererProgramIsValidGlslEs300AndGlsl330)
{
    ASSERT_TRUE(std::filesystem::exists(CHASE_GLSLANG_VALIDATOR))
        << "glslangValidator (Debian's glslang-tools) is missing: run scripts/setup";
    const std::vector<ShaderSource> sources = engine::Renderer::ShaderSources();
    ASSERT_FALSE(sources.empty());
    for (const ShaderSource& source : sources) {
        for (const bool gles : {true, false}) {
            const std::string stem = FileStem(source, gles);
            const Verdict vertex = Validate(stem + ".vert", ShaderProgram::StageText(gles, source.Vertex));
            EXPECT_TRUE(vertex.Accepted) << stem << ".vert:\n" << vertex.Messages;
            const Verdict fragment = Validate(stem + ".frag", ShaderProgram::StageText(gles, source.Fragment));
            EXPECT_TRUE(fragment.Accepted) << stem << ".frag:\n" << fragment.Messages;
        }
    }
}

// The check is only worth having if it refuses what a phone refuses: desktop-only or removed
// features under the ES header.
TEST_F(ShaderDialectTest, TheEsDialectRefusesWhatPhonesRefuse)
{
    ASSERT_TRUE(std::filesystem::exists(CHASE_GLSLANG_VALIDATOR))
        << "glslangValidator (Debian's glslang-tools) is missing: run scripts/setup";
    struct Case {
        const char* What;
        const char* Fragment;
    };
    const Case cases[] = {
        {"the removed fragment output", "void main() { gl_FragColor = vec4(1.0); }\n"},
        {"an implicit int to float conversion", "out vec4 o; void main() { float x = 1; o = vec4(x); }\n"},
        {"a double", "out vec4 o; void main() { double x = 1.0; o = vec4(float(x)); }\n"},
    };
    for (const Case& c : cases) {
        const Verdict es = Validate("refused.frag", ShaderProgram::StageText(true, c.Fragment));
        EXPECT_FALSE(es.Accepted) << c.What << " passed as GLSL ES 3.00";
    }
    const Verdict fine = Validate("fine.frag", ShaderProgram::StageText(true, "out vec4 o; void main() { o = vec4(1.0); }\n"));
    EXPECT_TRUE(fine.Accepted) << fine.Messages;
}

} // namespace
