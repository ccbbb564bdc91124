// The credentials file: accepted only in the forms the services give, never echoed.
#include "src/monetization/keys.h"

#include "engine/core/Log.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using chase::keys;

// Every file a test writes is remembered and removed in the destructor, which also runs when an
// assertion has ended the test early.
class KeysTest : public chase::testing::RuntimeTest {
protected:
    std::filesystem::path Write(const std::string& text)
    {
        const auto path = std::filesystem::temp_directory_path() /
                          ("chase-keys-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path reaches Load. Within one test the path stays the same, and each call
        // overwrites the last file.
        std::ofstream(path) << text;
        m_Files.push_back(path);
        return path;
    }
    ~KeysTest() override
    {
        // The same path can be listed several times; removing a file that is already gone is no
        // error.
        for (const auto& file : m_Files) {
            std::filesystem::remove(file);
        }
    }
    std::vector<std::filesystem::path> m_Files;
};

// Values go in without escaping, so they must not contain quotes or backslashes.
std::string KeysJson(const std::string& mediation, const std::string& unit, const std::string& attribution)
{
    return "{\"MediationSdkKey\": \"" + mediation + "\", \"AndroidInterstitialUnitId\": \"" + unit +
           "\", \"AttributionApiKey\": \"" + attribution + "\"}";
}

TEST_F(KeysTest, TheExampleFileHasTheRightForms)
{
    EXPECT_TRUE(keys::Load(CHASE_SOURCE_DIR "/config/keys.example.json"));
    EXPECT_TRUE(keys::FromFile());
    EXPECT_EQ(keys::MediationSdkKey.size(), 86u);
    EXPECT_TRUE(keys::AndroidRewardedUnitId.empty());
}

TEST_F(KeysTest, AnyWrongFormLeavesEveryStandInWithOneWarningThatShowsNoValue)
{
    const std::string mediation(86, 'a');
    const std::string unit = "0123456789abcdef";
    const std::string attribution(32, 'Q');
    struct Case {
        std::string Text;
        std::string Field;
    };
    // Each case breaks one thing: a key of 87 characters, a key of the right 86 with a dash at the
    // end, upper-case hex, lower-case attribution, a missing unit, and broken JSON.
    const Case cases[] = {
        {KeysJson(mediation + "b", unit, attribution), "MediationSdkKey"},
        {KeysJson(std::string(85, 'a') + "-", unit, attribution), "MediationSdkKey"},
        {KeysJson(mediation, "0123456789ABCDEF", attribution), "AndroidInterstitialUnitId"},
        {KeysJson(mediation, unit, std::string(32, 'q')), "AttributionApiKey"},
        {"{\"MediationSdkKey\": \"" + mediation + "\"}", "AndroidInterstitialUnitId"},
        {"[1, 2", "not a JSON object"},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        EXPECT_FALSE(keys::Load(Write(c.Text))) << c.Text;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.Field)) << c.Text;
        for (const engine::LogLine& line : log.Lines()) {
            // Searching for a piece of the value also catches a warning that prints it shortened.
            EXPECT_EQ(line.Message.find(mediation.substr(0, 20)), std::string::npos) << line.Message;
            EXPECT_EQ(line.Message.find("QQQQQQQQ"), std::string::npos) << line.Message;
        }
        EXPECT_EQ(keys::MediationSdkKey, "desktop-stand-in");
        EXPECT_FALSE(keys::FromFile());
    }

    engine::LogCapture log;
    EXPECT_TRUE(keys::Load(Write(KeysJson(mediation, unit, attribution))));
    EXPECT_EQ(keys::AndroidInterstitialUnitId, unit);
    EXPECT_TRUE(log.Lines().empty());
    // A failed load also discards the good values loaded just before; it does not keep them.
    EXPECT_FALSE(keys::Load("/nonexistent/keys.json"));
    EXPECT_EQ(keys::AttributionApiKey, "desktop-stand-in");
}

} // namespace
