// Every key the game keeps in the settings file ("IsFirstPerson", "CONSENT", "ab", "isAppRated"),
// written and read by the game's own code and looked at with the sqlite3 command-line client, as
// a user inspecting the file would.
#include "app/chase/ChaseTypes.h"
#include "src/camera/SaveManager.h"
#include "src/monetization/MonetizationManager.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Browser.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/UIButton.h"
#include "support/RuntimeFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace chase {
namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;

// Runs the sqlite3 client on `file` with one statement; returns what it printed (without the
// last line break), or "<failed>".
std::string Sqlite3(const fs::path& file, const std::string& sql)
{
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) {
        return "<failed>";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    std::vector<std::string> arguments{"sqlite3", "-batch", "-noheader", file.string(), sql};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "sqlite3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n = 0; spawned == 0 && (n = read(pipe[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipe[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "<failed>";
    }
    if (!output.empty() && output.back() == '\n') {
        output.pop_back();
    }
    return output;
}

class StoredKeysTest : public testing::RuntimeTest {
protected:
    StoredKeysTest()
    {
        RegisterChaseTypes();
        EXPECT_TRUE(SettingsStore::Open(m_Folder.Path()));
        // The store page is not opened for real.
        engine::Browser::SetHandler(engine::Callback<void(std::string_view)>::Bind<&StoredKeysTest::Opened>(this));
    }
    ~StoredKeysTest() override
    {
        m_Runtime.GetWorld().DestroyAll();
        engine::Browser::SetHandler({});
        SettingsStore::Close();
    }
    void Opened(std::string_view url) { m_Opened.emplace_back(url); }

    fs::path File() const { return m_Folder.Path() / "settings.db"; }
    // What the sqlite3 client reads under the key.
    std::string Stored(const char* key) const
    {
        return Sqlite3(File(), std::string("SELECT value FROM settings WHERE key = '") + key + "'");
    }
    // Stores a value with the sqlite3 client, as a user editing the file would.
    void Store(const char* key, int value) const
    {
        ASSERT_EQ(Sqlite3(File(), std::string("INSERT OR REPLACE INTO settings (key, value) VALUES ('") + key + "', " +
                                      std::to_string(value) + ")"),
                  "");
    }

    // The game's advert layer, made from its own template (a second one replaces the first).
    MonetizationManager& AdvertLayer()
    {
        if (MonetizationManager* old = MonetizationManager::Instance()) {
            engine::SceneObject::DestroyImmediate(&old->GetSceneObject());
        }
        const auto layer = engine::Assets::LoadTemplate("Templates/Monetization/AdvertLayer");
        EXPECT_TRUE(layer != nullptr && layer->IsValid());
        layer->Instantiate();
        m_Runtime.RunFrame();
        MonetizationManager* manager = MonetizationManager::Instance();
        EXPECT_NE(manager, nullptr);
        return *manager;
    }

    testing::TempFolder m_Folder{"chase-stored-keys"};
    std::vector<std::string> m_Opened;
};

TEST_F(StoredKeysTest, IsFirstPersonIsTheStoredPerspectiveChoice)
{
    EXPECT_EQ(Stored("IsFirstPerson"), "") << "nothing stored before the first choice";
    SaveManager::SetIsFirstPerson(true);
    EXPECT_EQ(Stored("IsFirstPerson"), "1");
    SaveManager::SetIsFirstPerson(false);
    EXPECT_EQ(Stored("IsFirstPerson"), "0");
    Store("IsFirstPerson", 1);
    EXPECT_TRUE(SaveManager::IsFirstPerson());
    Store("IsFirstPerson", 0);
    EXPECT_FALSE(SaveManager::IsFirstPerson());
}

TEST_F(StoredKeysTest, ConsentIsTheAnswerToTheConsentQuestion)
{
    // Nothing stored and a region that cannot be placed: the question is asked; accepting stores 2.
    MonetizationManager& first = AdvertLayer();
    ASSERT_TRUE(first.ConsentPopup()->ActiveSelf());
    first.AcceptButton()->Click();
    m_Runtime.RunFrame();
    EXPECT_EQ(Stored("CONSENT"), "2");

    // A declined answer in the file: a new start does not ask again and keeps it.
    Store("CONSENT", 1);
    MonetizationManager& second = AdvertLayer();
    EXPECT_FALSE(second.ConsentPopup()->ActiveSelf());
    m_Runtime.RunFrames(3);
    EXPECT_EQ(Stored("CONSENT"), "1");
}

TEST_F(StoredKeysTest, AbIsTheTestGroupDrawnOnce)
{
    MonetizationManager& manager = AdvertLayer();
    manager.ABTestInitialization();
    const std::string drawn = Stored("ab");
    EXPECT_TRUE(drawn == "1" || drawn == "2") << drawn;
    // A group already in the file is kept: the game reads it instead of drawing again.
    const int other = drawn == "1" ? 2 : 1;
    Store("ab", other);
    manager.ABTestInitialization();
    EXPECT_EQ(Stored("ab"), std::to_string(other));
}

TEST_F(StoredKeysTest, IsAppRatedMarksAnAppRatedOnce)
{
    MonetizationManager& manager = AdvertLayer();
    manager.RateInitialization();
    ASSERT_TRUE(manager.RatePopup()->ActiveSelf()) << "not rated yet: the popup is offered";
    EXPECT_EQ(Stored("isAppRated"), "");
    manager.StarButton(4)->Click();
    EXPECT_EQ(m_Opened.size(), 1u) << "the store page";
    EXPECT_EQ(Stored("isAppRated"), "1");

    // What the file says decides whether the popup is offered.
    Store("isAppRated", 0);
    manager.RateInitialization();
    EXPECT_TRUE(manager.RatePopup()->ActiveSelf());
    Store("isAppRated", 1);
    manager.RateInitialization();
    EXPECT_FALSE(manager.RatePopup()->ActiveSelf());
}

} // namespace
} // namespace chase
