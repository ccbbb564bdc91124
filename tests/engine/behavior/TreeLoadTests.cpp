#include "BehaviorTestSupport.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace chase::testing {
namespace {

using engine::LogCapture;
using engine::LogLevel;

struct BadTree {
    const char* Name;
    // The file's text; none for a file that does not exist.
    std::optional<std::string> Text;
    // Every fragment must appear in one logged error (besides the file, which always must).
    std::vector<std::string> Expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const BadTree& value, std::ostream* out) { *out << value.Name; }

class BadTreeFiles : public BehaviorTest, public ::testing::WithParamInterface<BadTree> {};

bool OneLineHasAll(const LogCapture& log, const std::vector<std::string>& fragments)
{
    for (const engine::LogLine& line : log.Lines()) {
        bool all = line.Level == LogLevel::Error;
        for (const std::string& fragment : fragments) {
            all = all && line.Message.find(fragment) != std::string::npos;
        }
        if (all) {
            return true;
        }
    }
    return false;
}

TEST_P(BadTreeFiles, AreLoggedWithTheFileAndNodeAndTheBotStandsStill)
{
    const BadTree& bad = GetParam();
    const std::string path = std::string("Trees/") + bad.Name;
    if (bad.Text) {
        WriteFile(path, *bad.Text);
    }
    engine::BehaviorTree& tree = MakeBot();
    // A tree that was running before is stopped: the bot stands still.
    tree.SetExternalTree(Parse(Tree(Script("old", 100))));
    m_Runtime.RunFrame();

    LogCapture log;
    EXPECT_FALSE(tree.SetExternalTree(path));
    std::vector<std::string> expected = bad.Expected;
    expected.push_back((m_Root / (path + ".json")).string());
    EXPECT_TRUE(OneLineHasAll(log, expected)) << Joined(expected);
    EXPECT_FALSE(tree.HasTree());
    EXPECT_EQ(Joined(g_Runs), "old+ old-");

    // The game goes on; a second bot given the same file adds no error.
    m_Runtime.RunFrames(2);
    const std::size_t errors = log.Count(LogLevel::Error);
    EXPECT_FALSE(MakeBot("Other").SetExternalTree(path));
    EXPECT_EQ(log.Count(LogLevel::Error), errors);
}

// Trees are read from the asset layer's root, so a game started with another data folder reads
// (and names, when one is missing) the trees of that folder.
TEST_F(BehaviorTest, TreesAreReadFromTheAssetLayersRoot)
{
    struct RestoreRoot {
        ~RestoreRoot() { engine::Assets::SetRoot(CHASE_SOURCE_DIR "/assets"); }
    } restore;
    engine::BehaviorTreeAsset::SetAssetsRoot({});
    engine::Assets::SetRoot(m_Root);
    WriteFile("Trees/Here", Json{{"root", Script("here")}}.dump());

    EXPECT_NE(engine::BehaviorTreeAsset::Load("Trees/Here"), nullptr);
    LogCapture log;
    EXPECT_EQ(engine::BehaviorTreeAsset::Load("Trees/Gone"), nullptr);
    EXPECT_TRUE(OneLineHasAll(log, {"\"Trees/Gone\"", (m_Root / "Trees/Gone.json").string()}));

    // Another root reads that root's files, not what the first one cached.
    engine::Assets::SetRoot(m_Root / "Trees");
    EXPECT_EQ(engine::BehaviorTreeAsset::Load("Trees/Here"), nullptr);
}

const std::string SequenceOf = R"({"root": {"type": "Sequence", "children": [{"type": "Script"}, )";

const BadTree BadTrees[] = {
    {"Missing", std::nullopt, {"\"Trees/Missing\"", "cannot be read"}},
    {"Malformed", R"({"root": {"type": "Sequence",, }})", {"malformed JSON", "line 1"}},
    {"UnknownTask", SequenceOf + R"({"type": "Nonexistent"}]}})", {"root.children[1]", "\"Nonexistent\""}},
    {"WrongFieldType", R"({"root": {"type": "Invert", "child": {"type": "Script", "m_Ticks": "three"}}})",
     {"root.child (Script)", "\"m_Ticks\"", "whole number"}},
    {"UnknownField", R"({"root": {"type": "Script", "name": "idle", "m_Tiks": 1}})",
     {"root (Script \"idle\")", "unknown field \"m_Tiks\""}},
    {"UndeclaredVariable", SequenceOf + R"({"type": "Add", "m_Result": {"shared": "Count"}}]}})",
     {"root.children[1] (Add)", "\"m_Result\"", "does not declare"}},
    {"VariableOfAnotherKind",
     R"({"variables": {"Count": {"type": "Float"}}, "root": {"type": "Add", "m_Result": {"shared": "Count"}}})",
     {"root (Add)", "\"m_Result\"", "declared Float"}},
    {"DecoratorWithoutChild", R"({"root": {"type": "Repeat", "m_Count": 2}})", {"root (Repeat)", "\"child\""}},
    {"RuleOfTheNode", R"({"root": {"type": "Repeat", "m_Count": 0, "child": {"type": "Script"}}})",
     {"root (Repeat)", "m_Count must be at least 1"}},
    {"BadVariableDeclaration", R"({"variables": {"Spot": {"type": "Quaternion"}}, "root": {"type": "Script"}})",
     {"variables.Spot", "\"type\""}},
};

INSTANTIATE_TEST_SUITE_P(Behavior, BadTreeFiles, ::testing::ValuesIn(BadTrees),
                         [](const ::testing::TestParamInfo<BadTree>& info) { return info.param.Name; });

} // namespace
} // namespace chase::testing
