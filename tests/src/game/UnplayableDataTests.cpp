// Data that cannot make a playable match: the game says what is wrong and where, and refuses to
// start, instead of running a match without a timer or a player that never ends. Each case
// breaks one file of a copy of the game fixture.
#include "app/chase/ChaseTypes.h"
#include "src/core/EventHandler.h"
#include "src/game/Events.h"
#include "src/game/GameManager.h"

#include "engine/assets/Assets.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using chase::GameManager;
using engine::LogCapture;
using engine::LogLevel;

// Each row of a table names one fixture file, the damage done to it and the error expected for it.
// For every row the fixture class copies the game fixture into a temporary directory and makes
// that the asset root, and Break damages the copy. The test then loads the first scene, asks for a
// match and checks that none exists, that none was announced and that the reason was logged. The
// damage has to come before the scene loads, and the log capture too, so that errors from loading
// count as well.
struct UnplayableCase {
    // Becomes the last part of the test's name, so it must be unique and hold only characters
    // GoogleTest accepts there.
    const char* Name;
    const char* File;
    // The file's new text; null removes the file.
    const char* Text;
    // Where the text replaces only this part of the file (else the whole file).
    const char* Replacing;
    // A fragment of the error that says why.
    const char* Message;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the struct's namespace;
// without it a failure would dump the row's raw bytes.
void PrintTo(const UnplayableCase& bad, std::ostream* out) { *out << bad.Name; }

constexpr const char* ModeData = "Modes/Default.json";
constexpr const char* NoMode = "the mode data \"Modes/Default\" could not be loaded";

// A row with a Replacing text relies on that exact text, spacing included, being in the fixture:
// if it is not found, the file is written back unchanged and the expected error has no cause.
const UnplayableCase Cases[] = {
    {"ModeDataMissing", ModeData, nullptr, nullptr, NoMode},
    {"ModeDataEmpty", ModeData, "", nullptr, NoMode},
    {"ModeDataTruncated", ModeData, "{\"type\": \"BaseModeData\", \"m_Ind", nullptr, NoMode},
    {"ModeDataNull", ModeData, "null", nullptr, NoMode},
    {"ModeDataOfAnUnknownType", ModeData, "{\"type\": \"ModeDatta\"}", nullptr, NoMode},
    {"EnemyCountFarTooLarge", ModeData, "\"m_EnemyCount\": 2000000000", "\"m_EnemyCount\": 2",
     "m_EnemyCount 2000000000 is outside 1 to 64"},
    {"PlayerCountNegative", ModeData, "\"m_PlayerCount\": -3", "\"m_PlayerCount\": 2",
     "m_PlayerCount -3 is outside 1 to 64"},
    {"ModeTemplateMissing", "Templates/Mode.json", nullptr, nullptr,
     "the mode data's m_ModeTemplate is not set or could not be loaded"},
    {"ModeTemplateWithAnUnknownComponent", "Templates/Mode.json", "\"UITimerr\"", "\"UITimer\"",
     "the mode data's m_ModeTemplate is not set or could not be loaded"},
    {"ModeTemplateWithoutAMode", "Templates/Mode.json", "\"UITimer\"", "\"DefaultMode\"",
     "m_ModeTemplate 'Templates/Mode' has no mode component"},
    {"ModeWithoutItsTimer", "Templates/Mode.json", "\"m_Timer\": \"Timr\"", "\"m_Timer\": \"Timer\"",
     "the match cannot be played: its mode is incomplete"},
    {"PlayerTemplateNull", "Templates/TestPlayer.json", "null", nullptr,
     "the player template (playerCharacterTemplate) is not set or could not be loaded"},
    {"PlayerTemplateWithAnUnknownComponent", "Templates/TestPlayer.json", "\"PlayerInputt\"", "\"PlayerInput\"",
     "the player template (playerCharacterTemplate) is not set or could not be loaded"},
    {"BotTemplateWithAnUnknownComponent", "Templates/TestBot.json", "\"CharacterHealthh\"", "\"CharacterHealth\"",
     "the bot template (botCharacterTemplate) is not set or could not be loaded"},
    {"BotTreeThatDoesNotLoad", "Templates/TestBot.json", "{\"type\": \"NpcCharacter\", \"m_EnemyTree\": \"Trees/Nope\"}",
     "{\"type\": \"NpcCharacter\"}", "the bot's tree \"Trees/Nope\" (m_EnemyTree) could not be loaded"},
    {"MapWithoutSpawnPoints", "Scenes/Game.json", "\"Waypoint\"", "\"SpawnPoint\"",
     "the map 'Map' has no spawn points"},
};

std::string ReadText(const fs::path& file)
{
    std::ifstream stream(file);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

class UnplayableDataTest : public chase::testing::RuntimeTest, public ::testing::WithParamInterface<UnplayableCase> {
protected:
    // The process id keeps test processes that run at the same time out of each other's copies.
    UnplayableDataTest() : m_Root(fs::temp_directory_path() / ("chase-unplayable-" + std::to_string(getpid())))
    {
        chase::RegisterChaseTypes();
        // Copying onto existing files would throw, so leftovers under the same name go first.
        fs::remove_all(m_Root);
        fs::copy(CHASE_SOURCE_DIR "/tests/fixtures/game", m_Root, fs::copy_options::recursive);
        engine::Assets::SetRoot(m_Root);
    }
    ~UnplayableDataTest() override
    {
        // The objects go while their asset root still exists; the root is then put back for later
        // tests in this process.
        m_Runtime.GetWorld().DestroyAll();
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/assets");
        fs::remove_all(m_Root);
    }

    void Break(const UnplayableCase& bad) const
    {
        const fs::path file = m_Root / bad.File;
        // Null and "" differ: null deletes the file, while "" leaves it in place with no content.
        if (bad.Text == nullptr) {
            fs::remove(file);
            return;
        }
        std::string text = bad.Text;
        if (bad.Replacing != nullptr) {
            text = ReadText(file);
            // Every occurrence is replaced, and the search resumes behind the inserted text. That
            // matters where the new text contains the old: "m_EnemyCount": 2000000000 starts with
            // "m_EnemyCount": 2, so searching again from the same position would match forever.
            for (std::size_t at = text.find(bad.Replacing); at != std::string::npos;
                 at = text.find(bad.Replacing, at + std::string_view(bad.Text).size())) {
                text.replace(at, std::string_view(bad.Replacing).size(), bad.Text);
            }
        }
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // anything loads it.
        std::ofstream(file, std::ios::trunc) << text;
    }

public:
    // Public because the test body is a derived class, which may not take the address of a
    // protected member through the base's name.
    void OnMatchStarted() { ++m_Started; }

protected:

    engine::SceneManager m_Scenes{m_Runtime};
    fs::path m_Root;
    int m_Started = 0;
};

TEST_P(UnplayableDataTest, TheGameSaysWhyAndDoesNotStart)
{
    const UnplayableCase& bad = GetParam();
    Break(bad);
    const LogCapture log;
    ASSERT_TRUE(engine::SceneManager::LoadScene(0)) << (log.Lines().empty() ? "" : log.Lines().front().Message);
    chase::EventHandler::Subscribe(chase::Events::OnMatchStarted,
                                   engine::Callback<void()>::Bind<&UnplayableDataTest::OnMatchStarted>(this));
    m_Runtime.RunFrame();
    GameManager* manager = GameManager::Instance();
    ASSERT_NE(manager, nullptr);

    manager->StartGame(false);
    // Several frames, so that a match starting late would be caught too.
    m_Runtime.RunFrames(10);

    EXPECT_EQ(manager->CurrentMatch(), nullptr);
    EXPECT_EQ(m_Started, 0);
    // What the menu shows the player.
    EXPECT_NE(manager->StartProblem().find("The game cannot start: "), std::string::npos);
    std::string lines;
    for (const engine::LogLine& line : log.Lines()) {
        lines += "\n  " + line.Message;
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, bad.Message))
        << "expected an error containing: " << bad.Message << "\nlogged:" << lines;
    // The callback points at this test object, so it must be gone before the object is.
    chase::EventHandler::Unsubscribe(chase::Events::OnMatchStarted,
                                     engine::Callback<void()>::Bind<&UnplayableDataTest::OnMatchStarted>(this));
}

// Yields names such as Cases/UnplayableDataTest.TheGameSaysWhyAndDoesNotStart/ModeDataMissing, so
// one row can be run alone with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, UnplayableDataTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<UnplayableCase>& info) { return info.param.Name; });

} // namespace
