#pragma once

#include "engine/assets/Json.h"
#include "engine/math/Pose.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class LoadContext;
class SceneObject;
class Template;
class Transform;
struct FieldInfo;
struct ReferenceScope;
struct TypeInfo;

// A hierarchy of scene objects as data: what templates and scenes are made of. Parsing checks
// the whole hierarchy once (types, field names and values, nested templates), so that building
// copies only repeats what is known to fit. docs/assets.md describes the JSON.
class ObjectDocument {
public:
    // file: the document's file relative to the assets root, for messages.
    explicit ObjectDocument(std::string file);
    ObjectDocument(const ObjectDocument&) = delete;
    ObjectDocument& operator=(const ObjectDocument&) = delete;
    ~ObjectDocument();

    const std::string& File() const { return m_File; }

    // Levels of objects inside one another in one document, at most (a top-level object is 1).
    static constexpr int MaxObjectDepth = 64;

    // Adds one top-level object. False, with errors logged, when the hierarchy itself is broken
    // (not an object, an unknown component type, a nested template that cannot be loaded): the
    // document must then not be built. Bad values only drop the field they were meant for.
    bool AddRoot(const Json& node);

    std::size_t RootCount() const { return m_Roots.size(); }
    // The top-level object's name, active flag and local pose as the document gives them.
    const std::string& RootName(std::size_t index) const;
    bool RootActive(std::size_t index) const;
    Pose RootLocalPose(std::size_t index) const;
    // Whether copies of the top-level object have a component of type (or derived from it).
    bool RootHasComponent(std::size_t index, std::type_index type) const;

    // Makes every top-level object under parent (null: as roots of the world). All hooks wait
    // until the whole document is built, configured and its references resolved; the first
    // top-level object is then placed at firstRootPose (world) when one is given.
    std::vector<SceneObject*> Instantiate(Transform* parent, const Pose* firstRootPose = nullptr) const;

private:
    struct FieldEntry {
        const FieldInfo* Field;
        Json Value;
    };
    struct ComponentEntry {
        const TypeInfo* Type = nullptr;
        bool Enabled = true;
        std::vector<FieldEntry> Fields;
    };
    // Only what the data gives is set, so that nested templates keep the rest.
    struct Properties {
        std::optional<std::string> Name;
        std::optional<bool> Active;
        std::optional<int> Layer;
        std::optional<Vector3> Position;
        std::optional<Quaternion> Rotation;
        std::optional<Vector3> Scale;
    };
    struct Override {
        std::string Path;
        Properties Set;
        std::vector<ComponentEntry> Components;
    };
    struct Node {
        // As the document calls it: its own name, else the nested template's root name.
        std::string Name;
        Properties Set;
        std::shared_ptr<Template> Nested;
        std::vector<ComponentEntry> Components;
        std::vector<Override> Overrides;
        std::vector<Node> Children;
    };
    struct PendingReference;
    struct Build;

    // depth: 1 for a top-level object.
    bool ParseNode(const Json& json, Node& node, const std::string& parentPath, int depth);
    bool CheckNodeShape(const Json& json, int depth, LoadContext& context) const;
    bool ParseIdentity(const Json& json, Node& node, LoadContext& context) const;
    bool ParseNestedTemplate(const Json& json, Node& node, LoadContext& context) const;
    bool ParseContents(const Json& json, Node& node, const std::string& path, int depth, LoadContext& context);
    bool ParseComponents(const Json& json, Node& node, const std::string& path, LoadContext& context) const;
    bool ParseChildren(const Json& json, Node& node, const std::string& path, int depth, LoadContext& context);
    bool ParseOverrides(const Json& json, Node& node, const std::string& path, LoadContext& context) const;
    bool ParseProperty(const std::string& key, const Json& value, Properties& set, LoadContext& context) const;
    bool ParseComponent(const Json& json, ComponentEntry& entry, const std::string& path) const;
    void ParseFields(const Json& json, ComponentEntry& entry, LoadContext& context) const;
    bool ParseOverride(const std::string& overridePath, const Json& json, Override& entry,
                       const std::string& nodePath) const;

    void BuildTopLevel(Transform* parent, Build& build, std::vector<SceneObject*>& out) const;
    SceneObject* BuildNode(const Node& node, Transform* parent, const ReferenceScope& scope, const std::string& path,
                           Build& build) const;
    void AddComponent(const ComponentEntry& entry, SceneObject& object, const ReferenceScope& scope,
                      const std::string& path, Build& build) const;
    void Configure(const ComponentEntry& entry, void* component, SceneObject& object, const ReferenceScope& scope,
                   const std::string& path, Build& build) const;
    void ApplyOverride(const Override& entry, const Node& node, SceneObject& nestedRoot, const ReferenceScope& scope,
                       const std::string& path, Build& build) const;
    static void Apply(const Properties& set, SceneObject& object);
    static void ResolveReferences(const Build& build);

    std::string m_File;
    std::vector<Node> m_Roots;
};

} // namespace engine
