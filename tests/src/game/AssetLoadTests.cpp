// Every asset that the game's data names loads. Each string of a data file that is an asset path
// ("Templates/Bot", "Trees/Survivor", "Sounds/Kill") must be a file of a loadable kind that loads
// without an error, and every scene of the build list loads: a misspelt name fails here rather
// than as a bot standing still in a match.

#include "app/chase/ChaseTypes.h"
#include "support/RuntimeFixture.h"

#include "engine/assets/Assets.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/behavior/BehaviorTreeAsset.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace chase::testing {
namespace {

using engine::Json;
using engine::LogLevel;

// A path under one of the folders whose files data refers to by path ("Templates/Bot").
bool IsAssetPath(std::string_view text)
{
    constexpr std::string_view Folders[] = {"Maps/", "Modes/", "Scenes/", "Skins/", "Sounds/", "Templates/", "Trees/"};
    const bool inFolder = std::any_of(std::begin(Folders), std::end(Folders), [text](std::string_view folder) {
        return text.starts_with(folder) && text.size() > folder.size();
    });
    return inFolder && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '/';
    });
}

void CollectNames(const Json& value, const std::string& file, std::map<std::string, std::string>& names)
{
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (IsAssetPath(text)) {
            names.emplace(text, file);
        }
    } else if (value.is_structured()) {
        for (const Json& element : value) {
            CollectNames(element, file, names);
        }
    }
}

class AssetLoadTest : public RuntimeTest {
protected:
    AssetLoadTest() { RegisterChaseTypes(); }
    ~AssetLoadTest() override { m_Runtime.GetWorld().DestroyAll(); }

    // Loads the asset by its kind; the reason when it is none or does not load.
    std::string Load(const std::string& path)
    {
        Json document;
        if (!std::filesystem::exists(engine::Assets::FilePath(path))) {
            const std::filesystem::path clip = engine::Assets::Root() / (path + ".wav");
            if (std::filesystem::exists(clip)) {
                return engine::AudioClipLibrary::Load(path) != nullptr ? "" : "the sound does not load";
            }
            return "no such asset";
        }
        if (!engine::Assets::ReadJson(path, document)) {
            return "unreadable";
        }
        if (path.starts_with("Trees/")) {
            return engine::BehaviorTreeAsset::Load(path) != nullptr ? "" : "the tree does not load";
        }
        if (document.contains("root")) {
            return engine::Assets::LoadTemplate(path) != nullptr ? "" : "the template does not load";
        }
        if (document.contains("objects")) {
            Json buildList;
            if (engine::Assets::ReadJson("Scenes/BuildList", buildList) && buildList.contains("scenes")) {
                const Json& scenes = buildList["scenes"];
                for (std::size_t index = 0; index < scenes.size(); ++index) {
                    if (scenes[index] == path) {
                        return engine::SceneManager::LoadScene(static_cast<int>(index)) ? ""
                                                                                         : "the scene does not load";
                    }
                }
            }
            return "a scene that the build list does not name";
        }
        const auto type = document.find("type");
        const engine::TypeInfo* info =
            type != document.end() && type->is_string() ? engine::TypeRegistry::Find(type->get<std::string>()) : nullptr;
        if (info == nullptr) {
            return "no registered type";
        }
        return engine::Assets::LoadObject(path, info->Type, false) != nullptr ? "" : "the data asset does not load";
    }

    engine::SceneManager m_Scenes{m_Runtime};
};

TEST_F(AssetLoadTest, EveryAssetThatTheDataNamesLoadsWithoutAnError)
{
    std::map<std::string, std::string> names;
    for (const std::string& file : engine::Assets::List("")) {
        Json document;
        ASSERT_TRUE(engine::Assets::ReadJson(file, document)) << file;
        CollectNames(document, file, names);
    }
    // The data names the game's own assets of every kind.
    for (const char* expected : {"Scenes/Menu", "Templates/Bot", "Trees/Survivor", "Maps/Arena", "Sounds/Sets/Kill"}) {
        EXPECT_TRUE(names.contains(expected)) << expected;
    }

    for (const auto& [path, namedBy] : names) {
        engine::LogCapture log;
        EXPECT_EQ(Load(path), "") << path << ", named by " << namedBy;
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << path << ", named by " << namedBy;
    }
}

TEST_F(AssetLoadTest, EverySceneOfTheBuildListLoads)
{
    ASSERT_GT(engine::SceneManager::SceneCount(), 0);
    for (int index = 0; index < engine::SceneManager::SceneCount(); ++index) {
        engine::LogCapture log;
        EXPECT_TRUE(engine::SceneManager::LoadScene(index)) << index;
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << index;
    }
}

} // namespace
} // namespace chase::testing
