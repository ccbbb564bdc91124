#pragma once

#include "engine/assets/JsonFwd.h"
#include "engine/core/Notification.h"
#include "engine/core/Runtime.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class ObjectDocument;
class SceneLoadOperation;

// Scenes by build index. The build list, Scenes/BuildList.json under the assets root
// ({"scenes": ["Scenes/Launch", "Scenes/Menu"]}), maps each index to a scene file; a scene file
// is {"objects": [...]}, its top-level objects written as in templates.
//
// Loading a scene replaces the current one: every root object not marked to survive scene loads
// is destroyed, World::SceneUnloaded is raised, then the new scene's objects are built (hooks
// held until all of them exist, as for a template copy).
//
// One SceneManager serves one runtime; the application (or a test) makes it after the runtime:
//
//     engine::Runtime runtime(settings);
//     engine::SceneManager scenes(runtime);
//     engine::SceneManager::LoadScene(0);
class SceneManager final : public RuntimeSystem {
public:
    explicit SceneManager(Runtime& runtime);
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    ~SceneManager() override;

    // The current runtime's scene manager; null when it has none.
    static SceneManager* Current();

    // Replaces the current scene now. False (error logged, current scene kept) when the index is
    // not in the build list or the scene file is broken.
    static bool LoadScene(int buildIndex);
    // Starts a background load (see SceneLoadOperation); null, with an error logged, when the
    // index is not in the build list. Loads run one after another in the order asked for.
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);

    // The build index of the scene loaded last; -1 before the first load.
    static int ActiveSceneBuildIndex();
    // Entries of the build list (0 when it cannot be read).
    static int SceneCount();

    void EndOfFrame() override;

    // Raised with the build index once a scene has replaced the previous one and its objects
    // have been created (by LoadScene, or at the end of the frame an asynchronous load activates).
    Notification<int> SceneLoaded;

private:
    static SceneManager* Find(std::string_view caller);
    // The scene path of buildIndex in the build list; empty (error logged) when there is none.
    static std::string ScenePath(int buildIndex, std::string_view caller);
    static std::unique_ptr<ObjectDocument> ParseScene(const std::string& path, const Json& json);
    void Activate(const ObjectDocument& scene, int buildIndex);
    void Advance(SceneLoadOperation& operation);

    Runtime& m_Runtime;
    std::deque<std::shared_ptr<SceneLoadOperation>> m_Loads;
    int m_ActiveBuildIndex = -1;
};

} // namespace engine
