/*
 * Turns build indices into scene files and swaps the loaded scene into the runtime's world.
 * LoadScene reads, parses and activates within one call, while LoadSceneAsync only queues an
 * operation that EndOfFrame advances stage by stage. Both paths share ScenePath, ParseScene and
 * Activate, and both parse the whole scene before Activate unloads the old one, so a scene that
 * fails to read or parse leaves the world untouched. The static entry points find their manager
 * through a list that constructors and destructors keep up to date.
 */
#include "engine/assets/SceneManager.h"

#include "engine/assets/Assets.h"
#include "engine/assets/FieldValue.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectDocument.h"
#include "engine/assets/SceneLoadOperation.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

constexpr std::string_view BuildListPath = "Scenes/BuildList";
constexpr float ReadProgress = 0.5f;
constexpr float ReadyProgress = 0.9f;

// A function-local static, so the list exists as soon as the first manager registers, whatever the
// order of static initialization.
std::vector<SceneManager*>& Managers()
{
    static std::vector<SceneManager*> managers;
    return managers;
}

// The scene paths of the build list, by index; empty (error logged) when it cannot be read.
std::vector<std::string> ReadBuildList()
{
    std::vector<std::string> scenes;
    Json document;
    if (!Assets::ReadJson(BuildListPath, document)) {
        return scenes;
    }
    LoadContext context(std::string(BuildListPath) + ".json");
    // The test below short-circuits, so list is dereferenced only when it points at a real
    // element.
    const auto list = document.is_object() ? document.find("scenes") : document.end();
    if (!document.is_object() || list == document.end() || !list->is_array()) {
        // The doubled braces are format escapes; the message shows single ones.
        context.Error("expected {{\"scenes\": [scene paths by build index]}}");
        return scenes;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        const LoadContext::FieldScope scope(context, i);
        if (!(*list)[i].is_string()) {
            context.Error("expected a scene path, got {}", detail::Describe((*list)[i]));
            // One bad entry rejects the whole list, because skipping it would shift the later
            // indices: in ["A", 5, "B"], "B" would move from index 2 to 1.
            return {};
        }
        scenes.push_back((*list)[i].get<std::string>());
    }
    return scenes;
}

} // namespace

SceneManager::SceneManager(Runtime& runtime) : m_Runtime(runtime)
{
    m_Runtime.AddSystem(*this);
    Managers().push_back(this);
}

// Uses m_Runtime, a plain reference, so the runtime must outlive its manager.
SceneManager::~SceneManager()
{
    m_Runtime.RemoveSystem(*this);
    std::erase(Managers(), this);
}

SceneManager* SceneManager::Current()
{
    // Managers are matched by the address of their runtime. With no current runtime the pointer is
    // null and matches none; if two managers share a runtime, the one made first is returned.
    const Runtime* runtime = Runtime::Current();
    for (SceneManager* manager : Managers()) {
        if (&manager->m_Runtime == runtime) {
            return manager;
        }
    }
    return nullptr;
}

SceneManager* SceneManager::Find(std::string_view caller)
{
    SceneManager* manager = Current();
    if (manager == nullptr) {
        Log::Error("SceneManager.{}: the running engine has no scene manager", caller);
    }
    return manager;
}

// The build list is read again on each call. With two scenes, indices 0 and 1 are accepted, while
// -1 and 2 are logged and give an empty path. An unreadable list counts as zero scenes, so every
// index is refused.
std::string SceneManager::ScenePath(int buildIndex, std::string_view caller)
{
    const std::vector<std::string> scenes = ReadBuildList();
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= scenes.size()) {
        Log::Error("SceneManager.{}: build index {} is not in {}.json ({} scenes)", caller, buildIndex, BuildListPath,
                   scenes.size());
        return {};
    }
    return scenes[static_cast<std::size_t>(buildIndex)];
}

std::unique_ptr<ObjectDocument> SceneManager::ParseScene(const std::string& path, const Json& json)
{
    auto scene = std::make_unique<ObjectDocument>(path + ".json");
    LoadContext context(scene->File());
    const auto objects = json.is_object() ? json.find("objects") : json.end();
    if (!json.is_object() || objects == json.end() || !objects->is_array()) {
        context.Error("a scene is a JSON object with an \"objects\" array");
        return nullptr;
    }
    // Unknown keys only warn; the scene still loads.
    for (const auto& [key, value] : json.items()) {
        if (key != "objects") {
            context.Warning("unknown key '{}'", key);
        }
    }
    // The first broken object abandons the whole document. Nothing has been built in the world
    // yet, so there is nothing to undo.
    for (const Json& node : *objects) {
        if (!scene->AddRoot(node)) {
            return nullptr;
        }
    }
    return scene;
}

bool SceneManager::LoadScene(int buildIndex)
{
    SceneManager* manager = Find("LoadScene");
    if (manager == nullptr) {
        return false;
    }
    const std::string path = ScenePath(buildIndex, "LoadScene");
    Json json;
    if (path.empty() || !Assets::ReadJson(path, json)) {
        return false;
    }
    const std::unique_ptr<ObjectDocument> scene = ParseScene(path, json);
    if (scene == nullptr) {
        return false;
    }
    manager->Activate(*scene, buildIndex);
    return true;
}

// Only the index is checked here; the scene file is first read in EndOfFrame. A bad index
// therefore gives null, while a broken file shows up later through Failed(). The queue shares
// ownership, so the caller may drop the result and the load still goes on.
std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex)
{
    SceneManager* manager = Find("LoadSceneAsync");
    if (manager == nullptr) {
        return nullptr;
    }
    std::string path = ScenePath(buildIndex, "LoadSceneAsync");
    if (path.empty()) {
        return nullptr;
    }
    auto operation = std::make_shared<SceneLoadOperation>(buildIndex, std::move(path));
    manager->m_Loads.push_back(operation);
    return operation;
}

int SceneManager::ActiveSceneBuildIndex()
{
    const SceneManager* manager = Current();
    return manager != nullptr ? manager->m_ActiveBuildIndex : -1;
}

int SceneManager::SceneCount() { return static_cast<int>(ReadBuildList().size()); }

// Unloading comes first so that the new objects are not destroyed with the old ones. The index is
// set before SceneLoaded is raised, so handlers that ask for the active scene get the new one;
// while Instantiate runs it is still the previous index.
void SceneManager::Activate(const ObjectDocument& scene, int buildIndex)
{
    m_Runtime.GetWorld().UnloadScene();
    scene.Instantiate(nullptr);
    m_ActiveBuildIndex = buildIndex;
    Log::Info("Scene {} ({}) loaded", buildIndex, scene.File());
    SceneLoaded.Invoke(buildIndex);
}

// Only the front operation advances, so a load whose activation is held back also holds up those
// queued behind it.
void SceneManager::EndOfFrame()
{
    if (m_Loads.empty()) {
        return;
    }
    // Kept alive here: activation may destroy the last other holder of the operation.
    const std::shared_ptr<SceneLoadOperation> operation = m_Loads.front();
    Advance(*operation);
    // Loads requested during Advance are appended at the back, so the front is still this
    // operation. Failed loads are Done too and leave the queue here.
    if (operation->IsDone()) {
        m_Loads.pop_front();
    }
}

// One step per frame: read the file, then check the scene; activate once ready and allowed.
void SceneManager::Advance(SceneLoadOperation& operation)
{
    // Progress stays where it was: 0 after a failed read, 0.5 after a failed parse.
    auto fail = [&] {
        operation.m_Failed = true;
        operation.m_Stage = SceneLoadOperation::Stage::Done;
        operation.m_Json.reset();
    };
    switch (operation.m_Stage) {
    case SceneLoadOperation::Stage::Queued:
        operation.m_Json = std::make_unique<Json>();
        if (!Assets::ReadJson(operation.m_Path, *operation.m_Json)) {
            fail();
            return;
        }
        operation.m_Stage = SceneLoadOperation::Stage::Read;
        operation.m_Progress = ReadProgress;
        return;
    case SceneLoadOperation::Stage::Read:
        operation.m_Document = ParseScene(operation.m_Path, *operation.m_Json);
        operation.m_Json.reset();
        if (operation.m_Document == nullptr) {
            fail();
            return;
        }
        operation.m_Stage = SceneLoadOperation::Stage::Ready;
        operation.m_Progress = ReadyProgress;
        // Lets an allowed load activate in the same frame it is parsed: the first step ends at
        // 0.5, the second passes 0.9 and ends at 1. A held-back load stays in Ready and tests the
        // flag again each frame.
        [[fallthrough]];
    case SceneLoadOperation::Stage::Ready:
        if (operation.m_AllowSceneActivation) {
            // Done and the final progress are set after this returns, so a SceneLoaded handler
            // still sees 0.9.
            Activate(*operation.m_Document, operation.m_BuildIndex);
            operation.m_Document.reset();
            operation.m_Stage = SceneLoadOperation::Stage::Done;
            operation.m_Progress = 1.0f;
        }
        return;
    case SceneLoadOperation::Stage::Done:
        return;
    }
}

} // namespace engine
