#pragma once

#include "engine/assets/JsonFwd.h"

#include <memory>
#include <string>

namespace engine {

class ObjectDocument;

// A scene being loaded in the background by SceneManager::LoadSceneAsync. The load advances at
// the end of each frame: the file is read (Progress 0.5), then the scene is checked and ready
// (0.9). It then replaces the current scene at the end of that frame or, while activation is
// held back, of the first frame after activation is allowed (Progress 1, IsDone).
class SceneLoadOperation {
public:
    SceneLoadOperation(int buildIndex, std::string path);
    SceneLoadOperation(const SceneLoadOperation&) = delete;
    SceneLoadOperation& operator=(const SceneLoadOperation&) = delete;
    ~SceneLoadOperation();

    int BuildIndex() const { return m_BuildIndex; }
    // The scene's asset path ("Scenes/Menu").
    const std::string& Path() const { return m_Path; }

    // 0 to 1; stays at 0.9 while activation is held back.
    float Progress() const { return m_Progress; }
    // True once the scene has replaced the previous one, or once the load failed.
    bool IsDone() const { return m_Stage == Stage::Done; }
    // The scene file could not be loaded (logged); the current scene stays.
    bool Failed() const { return m_Failed; }

    // True unless held back: the loaded scene replaces the current one as soon as it is ready.
    bool AllowSceneActivation() const { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) { m_AllowSceneActivation = allow; }

private:
    friend class SceneManager;

    enum class Stage { Queued, Read, Ready, Done };

    int m_BuildIndex;
    std::string m_Path;
    Stage m_Stage = Stage::Queued;
    // The file as read, until it is parsed into m_Document.
    std::unique_ptr<Json> m_Json;
    std::unique_ptr<ObjectDocument> m_Document;
    float m_Progress = 0.0f;
    bool m_AllowSceneActivation = true;
    bool m_Failed = false;
};

} // namespace engine
