/*
 * Common ground for the behavior tree tests: tasks that record what happens to them, helpers that
 * write trees as JSON, and a fixture that registers the tasks and owns a temporary assets folder.
 * A test builds a document with the helpers, turns it into an asset with Parse, gives that to a
 * bot's tree and runs frames. The tasks append to two global lists, which the test then compares
 * as text. The fixture empties both lists on construction, so one test's entries don't reach the
 * next.
 */
#pragma once

#include "engine/behavior/Action.h"
#include "engine/behavior/BehaviorTree.h"
#include "engine/behavior/BehaviorTreeAsset.h"
#include "engine/behavior/FieldBinder.h"
#include "engine/behavior/SharedVariable.h"
#include "engine/behavior/TaskRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "support/RuntimeFixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace chase::testing {

using Json = nlohmann::json;

// What the test tasks did, in order: "a+" started, "a-" ended, and, kept apart because most
// tests only follow runs, "a!" awoke and "a." heard that the tree ended.
inline std::vector<std::string> g_Runs;
inline std::vector<std::string> g_Lifecycle;

// Puts one space between entries: "a+" and "a-" give "a+ a-", and an empty list gives an empty
// string.
inline std::string Joined(const std::vector<std::string>& entries)
{
    std::string text;
    for (const std::string& entry : entries) {
        text += text.empty() ? entry : " " + entry;
    }
    return text;
}

// "Script": running for m_Ticks ticks, then the result its run number picks from m_Results
// ("SSF": success, success, then failure from the third run on).
class ScriptTask : public engine::Action {
public:
    void BindFields(engine::FieldBinder& fields) override
    {
        fields.Bind("m_Label", m_Label);
        fields.Bind("m_Ticks", m_Ticks);
        fields.Bind("m_Results", m_Results);
        // OnUpdate indexes m_Results with size() - 1, which would wrap around for an empty string,
        // and reads anything but S as failure, so other input is reported at binding.
        if (m_Results.empty() || m_Results.find_first_not_of("SF") != std::string::npos) {
            fields.Fail("m_Results is a list of S and F");
        }
    }

protected:
    void OnAwake() override { g_Lifecycle.push_back(m_Label + "!"); }
    void OnStart() override
    {
        // Only the tick count starts afresh; m_Run carries on, which lets a repeated task give a
        // different result in each run.
        m_Tick = 0;
        g_Runs.push_back(m_Label + "+");
    }
    engine::TaskStatus OnUpdate() override
    {
        // With m_Ticks 1 the first tick compares 0 < 1 and keeps running, and the second gives the
        // result. With 0 the task finishes in the tick it starts.
        if (m_Tick++ < m_Ticks) {
            return engine::TaskStatus::Running;
        }
        // The index stops at the last letter: "SF" gives S, then F for each later run. m_Run moves
        // only when a result is given, so an aborted run uses up no letter.
        const char result = m_Results[std::min(m_Run++, m_Results.size() - 1)];
        return result == 'S' ? engine::TaskStatus::Success : engine::TaskStatus::Failure;
    }
    void OnEnd() override { g_Runs.push_back(m_Label + "-"); }
    void OnTreeEnd() override { g_Lifecycle.push_back(m_Label + "."); }

private:
    std::string m_Label = "?";
    int m_Ticks = 0;
    std::string m_Results = "S";
    int m_Tick = 0;
    std::size_t m_Run = 0;
};

// "Add": m_Result = m_Value + m_Add, every tick, then success.
class AddTask : public engine::Action {
public:
    void BindFields(engine::FieldBinder& fields) override
    {
        fields.Bind("m_Value", m_Value);
        fields.Bind("m_Add", m_Add);
        fields.Bind("m_Result", m_Result);
    }

protected:
    engine::TaskStatus OnUpdate() override
    {
        m_Result.Set(m_Value.Get() + m_Add);
        return engine::TaskStatus::Success;
    }

private:
    engine::SharedInt m_Value;
    int m_Add = 0;
    engine::SharedInt m_Result;
};

// Nodes as JSON, so that tests read as trees.
inline Json Script(const std::string& label, int ticks = 0, const std::string& results = "S")
{
    return {{"type", "Script"}, {"m_Label", label}, {"m_Ticks", ticks}, {"m_Results", results}};
}

// An empty list of children still becomes a JSON array, which the tests of empty composites rely
// on.
inline Json Composite(const std::string& type, std::vector<Json> children)
{
    return {{"type", type}, {"children", std::move(children)}};
}

// The extra fields share one object with "type" and "child", and those two keys are overwritten if
// the caller passes them.
inline Json Decorator(const std::string& type, Json child, Json fields = Json::object())
{
    fields["type"] = type;
    fields["child"] = std::move(child);
    return fields;
}

inline Json Tree(Json root, Json variables = Json::object())
{
    return {{"variables", std::move(variables)}, {"root", std::move(root)}};
}

// A runtime at 1/60 s frames, the test tasks registered, and a private assets folder for files.
class BehaviorTest : public RuntimeTest {
protected:
    BehaviorTest()
    {
        engine::TaskRegistry::Register<ScriptTask>("Script");
        engine::TaskRegistry::Register<AddTask>("Add");
        g_Runs.clear();
        g_Lifecycle.clear();
        static int s_Folder = 0;
        // The process id separates test programs running at the same time, the counter separates
        // fixtures within one process.
        m_Root = std::filesystem::temp_directory_path()
            / ("chase-behavior-tests-" + std::to_string(::getpid()) + "-" + std::to_string(++s_Folder));
        std::filesystem::create_directories(m_Root / "Trees");
        engine::BehaviorTreeAsset::SetAssetsRoot(m_Root);
    }

    ~BehaviorTest() override
    {
        // The overload with an error code reports a failed removal instead of throwing, which
        // would end the program from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }

    // Takes the path without its extension, as SetExternalTree does. Only the "Trees" folder
    // exists beforehand. The temporary stream closes at the end of the statement, so the file is
    // complete when a test loads it.
    void WriteFile(const std::string& path, const std::string& text)
    {
        std::ofstream(m_Root / (path + ".json")) << text;
    }

    static std::shared_ptr<const engine::BehaviorTreeAsset> Parse(const Json& document)
    {
        return engine::BehaviorTreeAsset::Parse(document, "test tree");
    }

    static engine::BehaviorTree& MakeBot(const std::string& name = "Bot")
    {
        return *engine::SceneObject::Create(name)->AddComponent<engine::BehaviorTree>();
    }

    std::filesystem::path m_Root;
};

} // namespace chase::testing
