/*
 * Keeps a readable position inside an asset file and turns reference paths into scene objects. The
 * setters and the nested field scopes maintain the parts of that position, Location joins
 * whichever of them are filled in, and Report puts the result in front of a message. FindObject
 * depends on SetAnchor having been called first: it walks the built hierarchy from the anchor or
 * from a top-level object, and reports a failed walk through the same error path.
 */
#include "engine/assets/LoadContext.h"

#include "engine/core/SceneObject.h"

#include <algorithm>

namespace engine {

namespace {

// The next '/'-separated segment of path, removed from it.
std::string_view TakeSegment(std::string_view& path)
{
    // With "Body/Head" this returns "Body" and leaves "Head"; with "Head" there is no slash, so
    // the whole text is returned and path becomes empty. "Body/" also leaves nothing behind, so a
    // trailing slash adds no empty segment.
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    return segment;
}

// Looks at direct children only. When siblings share a name, the first in child order is returned.
SceneObject* FindChild(const SceneObject& object, std::string_view name)
{
    const Transform& transform = object.GetTransform();
    for (int i = 0; i < transform.ChildCount(); ++i) {
        SceneObject& child = transform.GetChild(i)->GetSceneObject();
        if (child.Name() == name) {
            return &child;
        }
    }
    return nullptr;
}

} // namespace

LoadContext::LoadContext(std::string file) : m_File(std::move(file)) {}

// Shares m_Owner with SetAssetType, so the later call of the two decides what messages show.
void LoadContext::SetComponent(std::string_view typeName) { m_Owner = fmt::format("component '{}'", typeName); }

void LoadContext::SetAssetType(std::string_view typeName) { m_Owner = fmt::format("type '{}'", typeName); }

// m_Length is taken before anything is appended. With "m_Abilities[1]" already there it stores 14,
// and adding "m_Force" makes the path "m_Abilities[1].m_Force".
LoadContext::FieldScope::FieldScope(LoadContext& context, std::string_view name)
    : m_Context(context), m_Length(context.m_Field.size())
{
    if (!m_Context.m_Field.empty()) {
        m_Context.m_Field += '.';
    }
    m_Context.m_Field += name;
}

LoadContext::FieldScope::FieldScope(LoadContext& context, std::size_t index)
    : m_Context(context), m_Length(context.m_Field.size())
{
    m_Context.m_Field += fmt::format("[{}]", index);
}

// Cuts the path back to its stored length, so scopes on one context must end in the reverse order
// of their creation.
LoadContext::FieldScope::~FieldScope() { m_Context.m_Field.resize(m_Length); }

std::string LoadContext::Location() const
{
    std::string location = m_File;
    const char* separator = ": ";
    auto append = [&](std::string_view part) {
        location += separator;
        location += part;
        separator = ", ";
    };
    if (!m_Object.empty()) {
        append(fmt::format("object '{}'", m_Object));
    }
    if (!m_Owner.empty()) {
        append(m_Owner);
    }
    if (!m_Field.empty()) {
        append(fmt::format("field '{}'", m_Field));
    }
    return location;
}

void LoadContext::Report(LogLevel level, const std::string& message)
{
    if (level == LogLevel::Error) {
        // Counted before the quiet check, so callers can still see that a silent read failed.
        // Warnings do not change the count.
        ++m_ErrorCount;
    }
    if (!m_Quiet) {
        Log::Write(level, fmt::format("{}: {}", Location(), message));
    }
}

void LoadContext::SetAnchor(SceneObject* anchor, const ReferenceScope* scope)
{
    // Both pointers are kept without ownership and must outlive the FindObject calls that use
    // them.
    m_Anchor = anchor;
    m_Scope = scope;
}

SceneObject* LoadContext::FindObject(std::string_view path)
{
    if (m_Anchor == nullptr || m_Scope == nullptr) {
        Error("reference '{}' has no hierarchy to resolve in", path);
        return nullptr;
    }
    auto isScopeRoot = [&](const SceneObject* object) {
        return std::any_of(m_Scope->Roots.begin(), m_Scope->Roots.end(),
                           [&](const ReferenceScope::Root& root) { return root.Object == object; });
    };

    std::string_view rest = path;
    SceneObject* at = m_Anchor;
    if (rest.starts_with('/')) {
        rest.remove_prefix(1);
        const std::string_view top = TakeSegment(rest);
        auto root = std::find_if(m_Scope->Roots.begin(), m_Scope->Roots.end(),
                                 [&](const ReferenceScope::Root& entry) { return entry.Name == top; });
        // A top-level object whose build failed is listed with a null Object, and is reported like
        // a name that does not exist.
        if (root == m_Scope->Roots.end() || root->Object == nullptr) {
            Error("reference '{}' does not resolve: the document has no top-level object '{}'", path, top);
            return nullptr;
        }
        at = root->Object;
    }
    while (!rest.empty()) {
        const std::string_view segment = TakeSegment(rest);
        if (segment.empty()) {
            Error("reference '{}' has an empty path segment", path);
            return nullptr;
        }
        if (segment == ".") {
            continue;
        }
        if (segment == "..") {
            Transform* parent = at->GetTransform().Parent();
            // A top-level object can have a parent in the world that belongs to another document,
            // so a null parent alone would not stop the climb at the document's edge.
            if (isScopeRoot(at) || parent == nullptr) {
                Error("reference '{}' climbs above the document's top level", path);
                return nullptr;
            }
            at = &parent->GetSceneObject();
            continue;
        }
        SceneObject* child = FindChild(*at, segment);
        if (child == nullptr) {
            Error("reference '{}' does not resolve: '{}' has no child '{}'", path, at->Name(), segment);
            return nullptr;
        }
        at = child;
    }
    return at;
}

} // namespace engine
