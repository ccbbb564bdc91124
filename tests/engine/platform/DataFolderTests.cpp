#include "engine/platform/DataFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

std::optional<std::string> Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void SetEnvironment(const char* name, const std::optional<std::string>& value)
{
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

// The folder follows the XDG rules through SDL, with the build's default names (no organisation,
// application "chase"): the folder earlier builds kept their settings in.
TEST(DataFolder, IsTheAppsPreferenceFolderUnderTheUsersDataHome)
{
    const fs::path temporary = fs::temp_directory_path() / ("chase-data-folder-" + std::to_string(getpid()));
    fs::remove_all(temporary);
    fs::create_directories(temporary / "home");
    const std::optional<std::string> home = Environment("HOME");
    const std::optional<std::string> dataHome = Environment("XDG_DATA_HOME");
    setenv("HOME", (temporary / "home").c_str(), 1);

    struct Case {
        std::optional<std::string> DataHome;
        fs::path Expected;
    };
    const Case cases[] = {
        {std::nullopt, temporary / "home/.local/share/chase"},
        {(temporary / "xdg").string(), temporary / "xdg/chase"},
        // Empty and relative values are not data homes: the home folder's is used.
        {"", temporary / "home/.local/share/chase"},
        {"relative/data", temporary / "home/.local/share/chase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.DataHome.value_or("(unset)"));
        SetEnvironment("XDG_DATA_HOME", c.DataHome);
        EXPECT_EQ(engine::DefaultDataFolder(), c.Expected);
    }
    EXPECT_TRUE(fs::is_directory(temporary / "xdg/chase")) << "SDL makes the folder";
    EXPECT_FALSE(fs::exists("relative")) << "nothing is made relative to the working folder";

    SetEnvironment("HOME", home);
    SetEnvironment("XDG_DATA_HOME", dataHome);
    fs::remove_all(temporary);
}

} // namespace
