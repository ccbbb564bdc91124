/*
 * Wraps an ObjectDocument holding a single root object and hands out copies of it. Load must
 * succeed before copies can be made: it parses the root into the document and moves the state to
 * Ready or Failed. Both Instantiate overloads go through Copy, which checks that state.
 */
#include "engine/assets/Template.h"

#include "engine/assets/Json.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectDocument.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

Template::Template(std::string path)
    : m_Path(std::move(path)), m_Document(std::make_unique<ObjectDocument>(m_Path + ".json"))
{
}

Template::~Template() = default;

bool Template::Load(const Json& document)
{
    LoadContext context(m_Document->File());
    // Marked failed up front so that each early return below leaves the template refusing copies;
    // only the last step sets Ready.
    m_State = State::Failed;
    if (!document.is_object()) {
        context.Error("a template is a JSON object with a \"root\" object");
        return false;
    }
    const auto root = document.find("root");
    if (root == document.end()) {
        context.Error("a template needs a \"root\" object");
        return false;
    }
    for (const auto& [key, value] : document.items()) {
        if (key != "root") {
            context.Warning("unknown key '{}'", key);
        }
    }
    if (!m_Document->AddRoot(*root)) {
        return false;
    }
    m_State = State::Ready;
    return true;
}

const std::string& Template::Name() const
{
    // Returned by reference, so the fallback for a document without a root has to outlive the
    // call.
    static const std::string none;
    return m_Document->RootCount() > 0 ? m_Document->RootName(0) : none;
}

bool Template::ActiveSelf() const { return m_Document->RootCount() > 0 && m_Document->RootActive(0); }

Pose Template::LocalPose() const { return m_Document->RootCount() > 0 ? m_Document->RootLocalPose(0) : Pose{}; }

bool Template::RootHasComponent(std::type_index type) const
{
    // Requires the Ready state as well as a root, unlike the name, active flag and pose.
    return IsValid() && m_Document->RootCount() > 0 && m_Document->RootHasComponent(0, type);
}

SceneObject* Template::Instantiate(Transform* parent) const { return Copy(parent, nullptr); }

SceneObject* Template::Instantiate(const Pose& worldPose, Transform* parent) const
{
    return Copy(parent, &worldPose);
}

// A null worldPose leaves the copy at the root's own local pose.
SceneObject* Template::Copy(Transform* parent, const Pose* worldPose) const
{
    if (m_State != State::Ready) {
        Log::Error("Template.Instantiate: '{}' {}", m_Path,
                   m_State == State::Loading ? "is still loading (a template cannot copy itself while it loads)"
                                             : "failed to load");
        return nullptr;
    }
    // Load adds one root, so the first entry is the whole copy; an empty result becomes null.
    const std::vector<SceneObject*> roots = m_Document->Instantiate(parent, worldPose);
    return roots.empty() ? nullptr : roots.front();
}

} // namespace engine
