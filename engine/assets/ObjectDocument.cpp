/*
 * Reads a JSON description of scene objects into a tree of nodes once, then builds any number of
 * live copies from it. Parsing checks shapes, types and field values and reports problems; a
 * broken node, component or override fails the root that contains it, while a bad field value is
 * just left out. Instantiate walks the stored nodes, creating objects, adding components and
 * applying nested templates with their overrides. References between objects are queued during
 * that walk and resolved at the end, when their targets exist. Hooks are held back for the whole
 * of it, so they meet finished objects.
 */
#include "engine/assets/ObjectDocument.h"

#include "engine/assets/Assets.h"
#include "engine/assets/FieldValue.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <deque>
#include <typeindex>
#include <typeinfo>

namespace engine {

namespace {

constexpr const char* DefaultObjectName = "SceneObject";

// An empty parent path gives the bare name, so top-level paths carry no leading slash: "" and
// "Player" give "Player", "Player" and "Body" give "Player/Body".
std::string ChildPath(const std::string& parentPath, std::string_view name)
{
    return parentPath.empty() ? std::string(name) : parentPath + "/" + std::string(name);
}

// Both spellings mean the node itself, which matches how LoadContext::FindObject treats an empty
// path and ".".
bool IsSelfPath(std::string_view path) { return path.empty() || path == "."; }

// The hierarchy's lists (components, children): without them the object cannot be built, so a
// wrong type is an error here rather than a field's warning.
bool ExpectList(const Json& json, LoadContext& context)
{
    if (!json.is_array()) {
        context.Error("expected an array, got {}", detail::Describe(json));
        return false;
    }
    return true;
}

// Takes the result of a registry lookup as it is, null included, so callers can pass it on
// unchecked and use the type once this returns true.
bool IsComponentType(const TypeInfo* type, std::string_view name, LoadContext& context)
{
    if (type == nullptr) {
        context.Error("unknown component type '{}'", name);
        return false;
    }
    if (type->Kind != TypeKind::Component) {
        context.Error("'{}' is not a component", name);
        return false;
    }
    return true;
}

} // namespace

// A field whose references wait until the whole build exists.
struct ObjectDocument::PendingReference {
    // The address of the concrete component as its type's Create or Downcast returned it, which is
    // what the field functions take; it can differ from the Component pointer to the same object.
    void* Object;
    const FieldInfo* Field;
    // Points into the parsed document, as File does. Both stay usable because the queue is emptied
    // within the same Instantiate call.
    const Json* Value;
    SceneObject* Anchor;
    const ReferenceScope* Scope;
    // The file that wrote the field. For a field set inside a nested template this is the
    // template's file, not the outer document's.
    const std::string* File;
    std::string ObjectPath;
    std::string Owner;
};

// One Instantiate: the reference scopes of the documents it builds (one per document copy; a
// deque, so that pending references can point at them) and the references to resolve.
struct ObjectDocument::Build {
    std::deque<ReferenceScope> Scopes;
    std::vector<PendingReference> References;
};

ObjectDocument::ObjectDocument(std::string file) : m_File(std::move(file)) {}

ObjectDocument::~ObjectDocument() = default;

const std::string& ObjectDocument::RootName(std::size_t index) const { return m_Roots.at(index).Name; }

// The node's own value wins, then the nested template's, and a plain node with no value counts as
// active. An index out of range throws from at().
bool ObjectDocument::RootActive(std::size_t index) const
{
    const Node& node = m_Roots.at(index);
    if (node.Set.Active) {
        return *node.Set.Active;
    }
    return node.Nested != nullptr ? node.Nested->ActiveSelf() : true;
}

Pose ObjectDocument::RootLocalPose(std::size_t index) const
{
    const Node& node = m_Roots.at(index);
    const Pose nested = node.Nested != nullptr ? node.Nested->LocalPose() : Pose{};
    // Position and rotation fall back separately: a node that sets only its position over a nested
    // template keeps the template's rotation.
    return {node.Set.Position.value_or(nested.Position), node.Set.Rotation.value_or(nested.Rotation)};
}

bool ObjectDocument::RootHasComponent(std::size_t index, std::type_index type) const
{
    const Node& node = m_Roots.at(index);
    for (const ComponentEntry& entry : node.Components) {
        // IsA also accepts a component derived from the requested type, unlike the exact match
        // that overrides use. Components that come with the nested template are searched
        // afterwards.
        if (entry.Type->IsA(type)) {
            return true;
        }
    }
    return node.Nested != nullptr && node.Nested->RootHasComponent(type);
}

// ---- Parsing ------------------------------------------------------------------------------

bool ObjectDocument::AddRoot(const Json& node)
{
    // Parsed into a local first, so a root that fails leaves m_Roots as it was. Roots count as
    // depth 1.
    Node parsed;
    if (!ParseNode(node, parsed, {}, 1)) {
        return false;
    }
    m_Roots.push_back(std::move(parsed));
    return true;
}

// A node is read in three steps: its shape, what it is called (its own name or its nested
// template's), then its contents under that name. The first failure ends the node.
bool ObjectDocument::ParseNode(const Json& json, Node& node, const std::string& parentPath, int depth)
{
    // The node's name is not known yet, so problems with its shape or identity are reported under
    // the parent's path; the path is extended once ParseIdentity has succeeded.
    LoadContext context(m_File);
    context.SetObject(parentPath);
    if (!CheckNodeShape(json, depth, context) || !ParseIdentity(json, node, context)) {
        return false;
    }
    const std::string path = ChildPath(parentPath, node.Name);
    context.SetObject(path);
    return ParseContents(json, node, path, depth, context);
}

bool ObjectDocument::CheckNodeShape(const Json& json, int depth, LoadContext& context) const
{
    if (!json.is_object()) {
        context.Error("expected a scene object (a JSON object), got {}", detail::Describe(json));
        return false;
    }
    // A node at exactly MaxObjectDepth is still accepted. The test comes before the children are
    // read, which bounds the recursion through ParseNode and ParseChildren.
    if (depth > MaxObjectDepth) {
        // Said once for the whole file, without the (very long) object path.
        LoadContext(m_File).Error("objects nested deeper than {} levels", MaxObjectDepth);
        return false;
    }
    return true;
}

// The name and the nested template. A bad name is dropped (the default name stays); a nested
// template that cannot be loaded breaks the node.
bool ObjectDocument::ParseIdentity(const Json& json, Node& node, LoadContext& context) const
{
    node.Name = DefaultObjectName;
    if (auto name = json.find("name"); name != json.end()) {
        std::string value;
        const LoadContext::FieldScope scope(context, "name");
        if (detail::ReadString(*name, value, context)) {
            // Set.Name records that the file itself gave a name, while node.Name holds the
            // effective one. Apply renames the built object from Set.Name alone, so a nested
            // template without a new name keeps its own.
            node.Set.Name = value;
        }
    }
    if (auto nested = json.find("template"); nested != json.end()) {
        const LoadContext::FieldScope scope(context, "template");
        if (!ParseNestedTemplate(*nested, node, context)) {
            return false;
        }
        // Later assignments win: the default, then the template's name, then the file's. A
        // template called "Lamp" used with the name "DeskLamp" becomes "DeskLamp", and without a
        // name it stays "Lamp".
        node.Name = node.Nested->Name();
    }
    if (node.Set.Name) {
        node.Name = *node.Set.Name;
    }
    return true;
}

bool ObjectDocument::ParseNestedTemplate(const Json& json, Node& node, LoadContext& context) const
{
    if (!json.is_string()) {
        context.Error("expected the path of a template, got {}", detail::Describe(json));
        return false;
    }
    const std::string& path = json.get_ref<const std::string&>();
    node.Nested = Assets::LoadTemplate(path);
    if (node.Nested == nullptr) {
        context.Error("nested template '{}' could not be loaded", path);
        return false;
    }
    // A template can be returned and still not be valid, which is taken here as the sign of a
    // template that reaches itself. The node lets go of it before failing.
    if (!node.Nested->IsValid()) {
        context.Error("nested template '{}' contains itself", path);
        node.Nested.reset();
        return false;
    }
    return true;
}

// Properties, components, children and overrides, in the file's order; unknown keys are warned
// about and skipped.
bool ObjectDocument::ParseContents(const Json& json, Node& node, const std::string& path, int depth,
                                   LoadContext& context)
{
    for (const auto& [key, value] : json.items()) {
        // ParseProperty opens its own field scope, so it has to run before the one below; inside
        // that scope a bad position would be reported as "position.position". The two identity
        // keys were read earlier, which is also why "overrides" can rely on node.Nested wherever
        // "template" stands in the file.
        if (key == "name" || key == "template" || ParseProperty(key, value, node.Set, context)) {
            continue;
        }
        const LoadContext::FieldScope scope(context, key);
        bool valid = true;
        if (key == "components") {
            valid = ParseComponents(value, node, path, context);
        } else if (key == "children") {
            valid = ParseChildren(value, node, path, depth, context);
        } else if (key == "overrides") {
            valid = ParseOverrides(value, node, path, context);
        } else {
            context.Warning("unknown key '{}'", key);
        }
        if (!valid) {
            return false;
        }
    }
    return true;
}

bool ObjectDocument::ParseComponents(const Json& json, Node& node, const std::string& path, LoadContext& context) const
{
    if (!ExpectList(json, context)) {
        return false;
    }
    for (const Json& component : json) {
        // The entry is added before it is parsed. A failure leaves it half filled, but the false
        // result travels up to AddRoot, which drops the whole root.
        ComponentEntry& entry = node.Components.emplace_back();
        if (!ParseComponent(component, entry, path)) {
            return false;
        }
    }
    return true;
}

bool ObjectDocument::ParseChildren(const Json& json, Node& node, const std::string& path, int depth,
                                   LoadContext& context)
{
    if (!ExpectList(json, context)) {
        return false;
    }
    for (const Json& child : json) {
        // The new child's reference stays valid through the recursion, because deeper calls add to
        // that child's own list and not to this one. One broken child fails its parent, and so the
        // root.
        if (!ParseNode(child, node.Children.emplace_back(), path, depth + 1)) {
            return false;
        }
    }
    return true;
}

bool ObjectDocument::ParseOverrides(const Json& json, Node& node, const std::string& path, LoadContext& context) const
{
    // The node is still usable without them, so this is a warning and parsing goes on.
    if (node.Nested == nullptr) {
        context.Warning("overrides apply to nested templates only; ignored");
        return true;
    }
    if (!json.is_object()) {
        context.Error("expected an object of override paths, got {}", detail::Describe(json));
        return false;
    }
    bool valid = true;
    for (const auto& [overridePath, overrideJson] : json.items()) {
        // The call stands to the left of && so that it runs even after an earlier failure; one
        // load then reports the problems of several overrides together.
        valid = ParseOverride(overridePath, overrideJson, node.Overrides.emplace_back(), path) && valid;
    }
    return valid;
}

// Object properties shared by nodes and overrides; false when key is not one of them. A bad
// value leaves the property unset.
bool ObjectDocument::ParseProperty(const std::string& key, const Json& value, Properties& set,
                                   LoadContext& context) const
{
    // Opened before the key is recognised. For a key that is not a property, it is removed again
    // on return and the caller opens its own.
    const LoadContext::FieldScope scope(context, key);
    if (key == "active") {
        bool active = true;
        if (detail::ReadBool(value, active, context)) {
            set.Active = active;
        }
    } else if (key == "layer") {
        std::int64_t layer = 0;
        // The range check is done on the 64-bit value, so the cast to int below cannot lose
        // anything.
        if (detail::ReadInteger(value, 0, SceneObject::LayerCount - 1, layer, context)) {
            set.Layer = static_cast<int>(layer);
        }
    } else if (key == "position" || key == "scale") {
        // Both keys take the same kind of value; the key picks the target once the read has
        // succeeded.
        Vector3 vector;
        if (detail::ReadVector3(value, vector, context)) {
            (key == "position" ? set.Position : set.Scale) = vector;
        }
    } else if (key == "rotation") {
        Quaternion rotation;
        if (detail::ReadQuaternion(value, rotation, context)) {
            set.Rotation = rotation;
        }
    } else {
        return false;
    }
    return true;
}

bool ObjectDocument::ParseComponent(const Json& json, ComponentEntry& entry, const std::string& path) const
{
    // Starts a context of its own, so messages name the object and the component without the
    // "components" field path that the caller has open.
    LoadContext context(m_File);
    context.SetObject(path);
    if (!json.is_object()) {
        context.Error("expected a component ({{\"type\": ...}}), got {}", detail::Describe(json));
        return false;
    }
    auto typeName = json.find("type");
    if (typeName == json.end() || !typeName->is_string()) {
        context.Error("a component needs \"type\", a registered component name");
        return false;
    }
    entry.Type = TypeRegistry::Find(typeName->get<std::string>());
    if (!IsComponentType(entry.Type, typeName->get<std::string>(), context)) {
        return false;
    }
    context.SetComponent(entry.Type->Name);
    if (auto enabled = json.find("enabled"); enabled != json.end()) {
        const LoadContext::FieldScope scope(context, "enabled");
        detail::ReadBool(*enabled, entry.Enabled, context);
    }
    ParseFields(json, entry, context);
    return true;
}

// Keeps the fields whose values fit; the others are reported and left out, so that copies keep
// the constructor's values for them.
void ObjectDocument::ParseFields(const Json& json, ComponentEntry& entry, LoadContext& context) const
{
    for (const auto& [key, value] : json.items()) {
        if (key == "type" || key == "enabled") {
            continue;
        }
        // Fields are looked up by name in the component's registered type. An unknown one costs a
        // warning and the component is kept.
        const FieldInfo* field = entry.Type->FindField(key);
        if (field == nullptr) {
            context.Warning("unknown field '{}'", key);
            continue;
        }
        const LoadContext::FieldScope scope(context, key);
        if (field->Check(value, context)) {
            // Stored as JSON next to its field description, not as a converted value. Configure
            // reads it into the component of each copy, which is why Check has to accept it here
            // first.
            entry.Fields.push_back({field, value});
        }
    }
}

bool ObjectDocument::ParseOverride(const std::string& overridePath, const Json& json, Override& entry,
                                   const std::string& nodePath) const
{
    entry.Path = overridePath;
    // Used for messages only; the lookup uses entry.Path. For a node "Room", the override path
    // "Table/Leg" is reported as "Room/Table/Leg" and "." as "Room".
    const std::string path = IsSelfPath(overridePath) ? nodePath : ChildPath(nodePath, overridePath);
    LoadContext context(m_File);
    context.SetObject(path);
    if (!json.is_object()) {
        context.Error("expected an override object, got {}", detail::Describe(json));
        return false;
    }
    for (const auto& [key, value] : json.items()) {
        if (ParseProperty(key, value, entry.Set, context)) {
            continue;
        }
        // Nodes get their name from ParseIdentity, so ParseProperty does not know this key and
        // overrides handle it here.
        if (key == "name") {
            const LoadContext::FieldScope scope(context, key);
            std::string name;
            if (detail::ReadString(value, name, context)) {
                entry.Set.Name = name;
            }
        } else if (key == "components" && value.is_object()) {
            for (const auto& [typeName, fields] : value.items()) {
                ComponentEntry component;
                component.Type = TypeRegistry::Find(typeName);
                // An unknown or non-component type fails the whole override, and with it the node.
                // A known type whose fields are not an object is reported and skipped, and the
                // types after it are still read.
                if (!IsComponentType(component.Type, typeName, context)) {
                    return false;
                }
                LoadContext componentContext(m_File);
                componentContext.SetObject(path);
                componentContext.SetComponent(typeName);
                if (!fields.is_object()) {
                    componentContext.Error("expected an object of fields, got {}", detail::Describe(fields));
                    continue;
                }
                ParseFields(fields, component, componentContext);
                entry.Components.push_back(std::move(component));
            }
        } else if (key == "components") {
            context.Error("override \"components\" is an object of component type names, got {}",
                          detail::Describe(value));
            return false;
        } else {
            context.Warning("unknown key '{}'", key);
        }
    }
    return true;
}

// ---- Building -----------------------------------------------------------------------------

std::vector<SceneObject*> ObjectDocument::Instantiate(Transform* parent, const Pose* firstRootPose) const
{
    std::vector<SceneObject*> roots;
    // Must exist before the first object is created. Otherwise creation and enable hooks could run
    // on components whose fields are not read yet or whose references are still unresolved.
    const World::HookHold hold(World::Current());
    Build build;
    BuildTopLevel(parent, build, roots);
    // Applied after the build, so it replaces the position and rotation the file gave the first
    // root. The other roots keep theirs.
    if (firstRootPose != nullptr && !roots.empty() && roots.front() != nullptr) {
        roots.front()->GetTransform().SetPositionAndRotation(firstRootPose->Position, firstRootPose->Rotation);
    }
    ResolveReferences(build);
    // Failed roots stay in the list as nulls until here, so that front() above really is the
    // document's first root and not the first one that happened to succeed.
    std::erase(roots, nullptr);
    return roots; // the hold ends after this: creation and enable hooks run now
}

void ObjectDocument::BuildTopLevel(Transform* parent, Build& build, std::vector<SceneObject*>& out) const
{
    // The reference is used through the whole loop while nested documents append their own scopes
    // to the same deque; appending to a deque leaves references to its elements valid.
    ReferenceScope& scope = build.Scopes.emplace_back();
    for (const Node& node : m_Roots) {
        SceneObject* object = BuildNode(node, parent, scope, node.Name, build);
        // Recorded even when null, so that a "/Name" reference to it ends in a reported error.
        scope.Roots.push_back({node.Name, object});
        out.push_back(object);
    }
}

SceneObject* ObjectDocument::BuildNode(const Node& node, Transform* parent, const ReferenceScope& scope,
                                       const std::string& path, Build& build) const
{
    SceneObject* object = nullptr;
    if (node.Nested != nullptr) {
        std::vector<SceneObject*> nested;
        // The nested document opens its own scope, so "/Name" paths written in it start at its own
        // roots, and ".." stops there. Its references go into the shared queue and are resolved in
        // the same final pass.
        node.Nested->m_Document->BuildTopLevel(parent, build, nested);
        // A nested template stands for a single object, so its first root becomes this node's
        // object.
        object = nested.empty() ? nullptr : nested.front();
    } else {
        object = SceneObject::Create(node.Name, parent, node.Set.Active.value_or(true));
    }
    if (object == nullptr) {
        return nullptr;
    }
    // Comes after the nested build, so values written on this node replace the template's. An
    // outer template does the same to an inner one, level by level.
    Apply(node.Set, *object);
    for (const ComponentEntry& entry : node.Components) {
        AddComponent(entry, *object, scope, path, build);
    }
    // Runs before this node's children are created, so an override path is searched among the
    // template's objects and cannot match a child added here. Components added just above can be
    // matched when the path is the node itself.
    for (const Override& entry : node.Overrides) {
        ApplyOverride(entry, node, *object, scope, path, build);
    }
    for (const Node& child : node.Children) {
        // The result is not needed, since the parent transform links the child in. A child that
        // could not be built is missing from the copy while its siblings are still created.
        BuildNode(child, &object->GetTransform(), scope, ChildPath(path, child.Name), build);
    }
    return object;
}

// Unset properties are left alone, which lets the same function complete a new object and adjust
// one that came from a template.
void ObjectDocument::Apply(const Properties& set, SceneObject& object)
{
    Transform& transform = object.GetTransform();
    if (set.Name) {
        object.SetName(*set.Name);
    }
    if (set.Active) {
        object.SetActive(*set.Active);
    }
    if (set.Layer) {
        object.SetLayer(*set.Layer);
    }
    if (set.Position) {
        transform.SetLocalPosition(*set.Position);
    }
    if (set.Rotation) {
        transform.SetLocalRotation(*set.Rotation);
    }
    if (set.Scale) {
        transform.SetLocalScale(*set.Scale);
    }
}

void ObjectDocument::AddComponent(const ComponentEntry& entry, SceneObject& object, const ReferenceScope& scope,
                                  const std::string& path, Build& build) const
{
    void* created = entry.Type->Create();
    // Two pointers to one object are kept: the Component pointer for ownership and attaching, and
    // the original from Create for the field functions. Mixing them up would write to wrong
    // addresses when the base is not at the start of the object.
    auto* component = static_cast<Component*>(entry.Type->Upcast(created, typeid(Component)));
    // Ownership moves into the call, so after a refusal neither pointer is used again and no
    // fields are queued for it.
    if (!object.AttachComponent(std::unique_ptr<Component>(component))) {
        return;
    }
    if (!entry.Enabled) {
        component->SetEnabled(false);
    }
    Configure(entry, created, object, scope, path, build);
}

void ObjectDocument::Configure(const ComponentEntry& entry, void* component, SceneObject& object,
                               const ReferenceScope& scope, const std::string& path, Build& build) const
{
    // Checked and reported when the file was loaded; read again quietly for this copy.
    LoadContext context(m_File);
    context.SetObject(path);
    context.SetComponent(entry.Type->Name);
    context.SetQuiet(true);
    for (const FieldEntry& field : entry.Fields) {
        const LoadContext::FieldScope fieldScope(context, field.Field->Name);
        // Read stores what it can in the component now. A field whose type has a Resolve step is
        // queued as well, because its target may be an object that is built later.
        if (field.Field->Read(component, field.Value, context) && field.Field->Resolve) {
            // The scope is the one of the document that wrote the value. A reference set by an
            // override therefore sees the outer document's top-level objects, though its relative
            // path starts at the overridden object.
            build.References.push_back(
                {component, field.Field, &field.Value, &object, &scope, &m_File, path, entry.Type->Name});
        }
    }
}

void ObjectDocument::ApplyOverride(const Override& entry, const Node& node, SceneObject& nestedRoot,
                                   const ReferenceScope& scope, const std::string& path, Build& build) const
{
    const std::string targetPath = IsSelfPath(entry.Path) ? path : ChildPath(path, entry.Path);
    Transform* found = IsSelfPath(entry.Path) ? &nestedRoot.GetTransform() : nestedRoot.GetTransform().Find(entry.Path);
    // The template may have changed since the override was written. The error is logged for this
    // copy, the override is dropped and the build goes on.
    if (found == nullptr) {
        LoadContext context(m_File);
        context.SetObject(path);
        context.Error("override path '{}' names no object of template '{}'", entry.Path, node.Nested->Path());
        return;
    }
    SceneObject& target = found->GetSceneObject();
    Apply(entry.Set, target);
    for (const ComponentEntry& component : entry.Components) {
        Component* match = nullptr;
        for (Component* candidate : target.Components()) {
            // Compares the exact dynamic type, so an override for a base type does not touch a
            // derived component. With several components of the same type, the first one is
            // changed.
            if (std::type_index(typeid(*candidate)) == component.Type->Type) {
                match = candidate;
                break;
            }
        }
        if (match == nullptr) {
            LoadContext context(m_File);
            context.SetObject(targetPath);
            context.Error("override of component '{}', which the object does not have", component.Type->Name);
            continue;
        }
        // Downcast turns the Component pointer back into the concrete address that Read and
        // Resolve take. References queued here come after the template's own, so a reference field
        // set in both is resolved last with the override's value.
        Configure(component, component.Type->Downcast(match, typeid(Component)), target, scope, targetPath, build);
    }
}

void ObjectDocument::ResolveReferences(const Build& build)
{
    // Handled in queue order, after the whole hierarchy exists, so a field can point to an object
    // built after its own. This context is not quiet: a path that leads nowhere is logged for each
    // copy.
    for (const PendingReference& reference : build.References) {
        LoadContext context(*reference.File);
        context.SetObject(reference.ObjectPath);
        context.SetComponent(reference.Owner);
        context.SetAnchor(reference.Anchor, reference.Scope);
        const LoadContext::FieldScope scope(context, reference.Field->Name);
        reference.Field->Resolve(reference.Object, *reference.Value, context);
    }
}

} // namespace engine
