#pragma once

#include "engine/core/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace chase::testing {

// A component that writes every hook it receives into a shared journal ("name:Hook"), and can be
// given an action to run inside one of its hooks.
class Recorder : public engine::Component {
public:
    using Action = std::function<void(Recorder&)>;

    Recorder(std::vector<std::string>& journal, std::string name) : m_Journal(&journal), m_Name(std::move(name)) {}

    Action OnCreateAction;
    Action OnEnableAction;
    Action OnUpdateAction;

    const std::string& Name() const { return m_Name; }

protected:
    void OnCreate() override { Write("Create", OnCreateAction); }
    void OnEnable() override { Write("Enable", OnEnableAction); }
    void OnStart() override { Write("Start", {}); }
    void OnStep() override { Write("Step", {}); }
    void OnUpdate() override { Write("Update", OnUpdateAction); }
    void OnLateUpdate() override { Write("LateUpdate", {}); }
    void OnDisable() override { Write("Disable", {}); }
    void OnDestroy() override { Write("Destroy", {}); }

private:
    void Write(const char* hook, const Action& action)
    {
        m_Journal->push_back(m_Name + ":" + hook);
        if (action) {
            action(*this);
        }
    }

    std::vector<std::string>* m_Journal;
    std::string m_Name;
};

class DerivedRecorder : public Recorder {
public:
    using Recorder::Recorder;
};

} // namespace chase::testing
