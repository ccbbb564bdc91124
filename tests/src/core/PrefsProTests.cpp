/*
 * Tests how PrefsPro keeps booleans in the integer settings store: written as 1 or 0, read back as
 * true only for 1, and replaced by the caller's default when the key is absent.
 */
#include "src/core/PrefsPro.h"

#include "engine/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using chase::PrefsPro;
using engine::SettingsStore;

// A settings file in a fresh temporary folder for each test, removed afterwards.
class PrefsProTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's folder.
        m_Folder = fs::temp_directory_path() / ("chase-prefs-" + std::to_string(getpid()));
        fs::remove_all(m_Folder);
        ASSERT_TRUE(SettingsStore::Open(m_Folder));
    }
    void TearDown() override
    {
        // The store is closed first, so it is done with the folder before the folder is deleted.
        SettingsStore::Close();
        fs::remove_all(m_Folder);
    }

    fs::path m_Folder;
};

TEST_F(PrefsProTest, AnAbsentKeyReadsAsTheDefault)
{
    // Both defaults are tried, since a fixed answer would pass with one of them.
    EXPECT_TRUE(PrefsPro::GetBool("IsFirstPerson", true));
    EXPECT_FALSE(PrefsPro::GetBool("IsFirstPerson", false));
    EXPECT_FALSE(SettingsStore::HasKey("IsFirstPerson")) << "reading stores nothing";
}

TEST_F(PrefsProTest, BooleansAreStoredAsOneAndZero)
{
    struct Case {
        bool Value;
        int Stored;
    };
    for (const Case test : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(test.Value);
        PrefsPro::SetBool("IsFirstPerson", test.Value);
        // The fallback of -1 is neither 0 nor 1, so a missing key cannot pass for a stored value.
        EXPECT_EQ(SettingsStore::GetInt("IsFirstPerson", -1), test.Stored);
        EXPECT_EQ(PrefsPro::GetBool("IsFirstPerson", !test.Value), test.Value) << "whatever the default";
    }
}

TEST_F(PrefsProTest, AnyOtherStoredIntegerReadsAsFalse)
{
    for (const int stored : {2, -1}) {
        SettingsStore::SetInt("IsFirstPerson", stored);
        // The default is true, so false shows that the key was found and that nonzero alone does
        // not count as true.
        EXPECT_FALSE(PrefsPro::GetBool("IsFirstPerson", true)) << stored;
    }
}

} // namespace
