/*
 * Loads data assets by path and by folder and checks their values, their order and which object
 * comes back. Loads of the same path share one cached object until ClearCache, also when the class
 * asked for is a registered base. Folder loads take the sorted listing and keep the entries of the
 * wanted class. The last test covers the type registry, which ties each name to one class.
 */
#include "AssetsFixture.h"

#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using chase::testing::Probe;
using chase::testing::Sensor;
using chase::testing::TestEventModeData;
using chase::testing::TestModeData;
using engine::Assets;
using engine::LogCapture;
using engine::LogLevel;
using engine::TypeRegistry;
using ::testing::ElementsAre;

class DataAssetTest : public chase::testing::AssetsTest {};

TEST_F(DataAssetTest, FieldsTheAssetSetsReplaceDefaultsAndEveryCallerSharesIt)
{
    const auto mode = Assets::Load<TestModeData>("Modes/Default");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->m_Index, 0);
    EXPECT_EQ(mode->m_PlayerCount, 5);
    EXPECT_THAT(mode->m_Tags, ElementsAre("casual"));
    // A template referred to by an asset is the same cached object a direct load gives.
    EXPECT_EQ(mode->m_ModeTemplate, Assets::LoadTemplate("Templates/Character"));
    // The path with and without .json names the same cache entry.
    EXPECT_EQ(Assets::Load<TestModeData>("Modes/Default.json"), mode);

    const auto alpha = Assets::Load<TestModeData>("Modes/Alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->m_PlayerCount, 4) << "not in the file: the constructor's value";
    // References between assets go through the cache as well, so Night points at the very object
    // loaded above.
    EXPECT_EQ(Assets::Load<TestModeData>("Modes/events/Night")->m_Next, alpha);

    // A derived class is found as its registered base too, and it is the same object.
    const auto asBase = Assets::Load<TestModeData>("Modes/Zed");
    const auto asDerived = Assets::Load<TestEventModeData>("Modes/Zed");
    ASSERT_NE(asDerived, nullptr);
    EXPECT_EQ(asDerived->m_EventLength, 12.0f);
    // The cast turns the derived pointer into its base part first, so the two addresses can be
    // compared.
    EXPECT_EQ(asBase.get(), static_cast<TestModeData*>(asDerived.get()));

    Assets::ClearCache();
    // The test still holds the old object, so the new one cannot have the same address by chance.
    EXPECT_NE(Assets::Load<TestModeData>("Modes/Default"), mode) << "read again after the cache is cleared";
}

TEST_F(DataAssetTest, FolderLoadsAreSortedByPathAndKeepToTheClassAskedFor)
{
    const LogCapture log;
    // Capitals sort before small letters, which puts the events folder after Zed.
    EXPECT_THAT(Assets::List("Modes/"), ElementsAre("Modes/Alpha", "Modes/Default", "Modes/Lobby", "Modes/Skin",
                                                    "Modes/Zed", "Modes/events/Night"));

    std::vector<int> indices;
    for (const auto& mode : Assets::LoadAll<TestModeData>("Modes/")) {
        indices.push_back(mode->m_Index);
    }
    // Lobby is a template and Skin another class: both are left out, without complaint.
    EXPECT_THAT(indices, ElementsAre(2, 0, 3, 4));
    // The folder may be given without its slash. Zed is the one asset of the derived class.
    const auto events = Assets::LoadAll<TestEventModeData>("Modes");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->m_Index, 3);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// A modder links a file in from elsewhere: it is listed, and loads, under the link's own path.
TEST_F(DataAssetTest, FolderListingsNameLinkedFilesByTheirLinkAndSkipDanglingLinks)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side apart.
    const fs::path root = fs::temp_directory_path() / ("chase-linked-assets-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Modes");
    fs::create_directories(root / "Elsewhere");
    // Both copies come from Alpha, whose m_Index is 2, so a correct load of the file and of the
    // link gives 2 twice.
    fs::copy_file(FixtureRoot() / "Modes/Alpha.json", root / "Modes/Default.json");
    fs::copy_file(FixtureRoot() / "Modes/Alpha.json", root / "Elsewhere/Alpha.json");
    fs::create_symlink("../Elsewhere/Alpha.json", root / "Modes/Linked.json");
    // The target does not exist. The link must be left out without an error in the log.
    fs::create_symlink("../Elsewhere/Gone.json", root / "Modes/Dangling.json");
    Assets::SetRoot(root);

    const LogCapture log;
    EXPECT_THAT(Assets::List("Modes/"), ElementsAre("Modes/Default", "Modes/Linked"));
    std::vector<int> indices;
    for (const auto& mode : Assets::LoadAll<TestModeData>("Modes/")) {
        indices.push_back(mode->m_Index);
    }
    EXPECT_THAT(indices, ElementsAre(2, 2));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    fs::remove_all(root);
}

TEST_F(DataAssetTest, RegistryKeepsOneClassPerName)
{
    const LogCapture log;
    // Registering the same class again under its name returns the existing entry.
    EXPECT_EQ(TypeRegistry::RegisterComponent<Probe>("Probe"), TypeRegistry::Find("Probe")) << "again: no change";
    EXPECT_EQ(TypeRegistry::RegisterComponent<Sensor>("Probe"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'Probe' is already the name of another class"));
    // The refused attempt must leave the first entry in place, and Sensor keeps its own name.
    EXPECT_EQ(TypeRegistry::Find("Probe")->Type, std::type_index(typeid(Probe)));
    EXPECT_EQ(TypeRegistry::Find<Sensor>()->Name, "Sensor");
}

} // namespace
