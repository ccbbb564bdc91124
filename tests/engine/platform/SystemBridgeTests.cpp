// The desktop side of the platform bridge: the build's identity, sharing through the clipboard
// and opening addresses with the system's opener (a stand-in xdg-open on PATH).
#include "engine/core/Log.h"
#include "engine/platform/AppInfo.h"
#include "engine/platform/Browser.h"
#include "engine/platform/Share.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

TEST(AppInfo, ReportsTheBuildsIdentifierAndStore)
{
    EXPECT_EQ(engine::AppInfo::Identifier(), CHASE_EXPECTED_APP_ID);
    EXPECT_EQ(engine::AppInfo::StoreHost(), CHASE_EXPECTED_STORE_HOST);
}

// The two halves depend on order: sharing must first be tried while SDL's video is not running,
// and only then is the video started for the successful copy.
TEST(Share, OnTheDesktopTheTextGoesToTheClipboard)
{
    engine::LogCapture log;
    const engine::Share::Request request{"Invite", "Come and play https://store.example/x?id=a.b", "Share"};
    EXPECT_EQ(engine::Share::Text(request), engine::ShareOutcome::Failed) << "no clipboard before SDL's video starts";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no clipboard"));

    // The final 0 keeps a driver the environment already names; offscreen is only the fallback.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_EQ(engine::Share::Text(request), engine::ShareOutcome::CopiedToClipboard);
    // SDL hands over an allocated copy, so it is compared first and then released with SDL_free.
    char* clipboard = SDL_GetClipboardText();
    EXPECT_STREQ(clipboard, "Come and play https://store.example/x?id=a.b") << "the text alone, not the subject";
    SDL_free(clipboard);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// PATH belongs to the whole process, so it is saved before each test and put back afterwards; the
// process id in the folder's name keeps simultaneous runs apart.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder = fs::temp_directory_path() / ("chase-browser-" + std::to_string(::getpid()));
        fs::create_directories(m_Folder / "bin");
        const char* path = std::getenv("PATH");
        m_OldPath = path != nullptr ? path : "";
    }
    void TearDown() override
    {
        setenv("PATH", m_OldPath.c_str(), 1);
        fs::remove_all(m_Folder);
    }

    fs::path m_Folder;
    std::string m_OldPath;
    engine::LogCapture m_Log;
};

TEST_F(BrowserTest, AnAddressGoesToTheSystemsOpenerOrIsLoggedWhereThereIsNone)
{
    const std::string url = "https://store.example/store/apps/details?id=org.chase.game";

    // PATH holds only the still empty bin folder, so an xdg-open installed on the machine cannot
    // be found.
    setenv("PATH", (m_Folder / "bin").c_str(), 1);
    EXPECT_FALSE(engine::Browser::Open(url));
    EXPECT_TRUE(m_Log.Contains(LogLevel::Warning, "xdg-open is not installed")) << "the player is told why";
    EXPECT_TRUE(m_Log.Contains(LogLevel::Warning, url));

    // An opener that writes down what it was given (SDL starts it without waiting).
    const fs::path opened = m_Folder / "opened.txt";
    {
        std::ofstream script(m_Folder / "bin/xdg-open");
        // The address is written to a .part file and then renamed within the same folder, so once
        // opened.txt exists it is complete. The wait below can therefore test for existence alone.
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << ".part' && mv '" << opened.string()
               << ".part' '" << opened.string() << "'\n";
    }
    fs::permissions(m_Folder / "bin/xdg-open", fs::perms::owner_all);
    setenv("PATH", ((m_Folder / "bin").string() + ":" + m_OldPath).c_str(), 1);
    EXPECT_TRUE(engine::Browser::Open(url));
    // Waits at most 500 times 10 ms, about five seconds. If the file never appears, the line read
    // is empty and the comparison fails instead of the test hanging.
    for (int wait = 0; wait < 500 && !fs::exists(opened); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream result(opened);
    std::string given;
    std::getline(result, given);
    EXPECT_EQ(given, url);

    EXPECT_FALSE(engine::Browser::Open("file:///etc/passwd")) << "only web addresses are handed on";
}

} // namespace
