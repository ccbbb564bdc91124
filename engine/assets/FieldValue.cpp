/*
 * Does the JSON work behind the FieldValue templates, in two passes over the same data. First,
 * ReadFields matches each key to a field and calls its Read, which comes back to the small readers
 * here, or to CreateObject, which calls ReadFields again for a nested object. Once the hierarchy
 * exists, ResolveFields walks the fields that can hold references and turns their paths into
 * pointers. Problems are logged through the LoadContext, and a reader's false or null tells the
 * caller to keep what it had.
 */
#include "engine/assets/FieldValue.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Json.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"

#include <cmath>

namespace engine::detail {

namespace {

// Reads count floats from [a, b, ...] or {"x": a, "y": b, ...}; names holds the keys in order.
bool ReadComponents(const Json& value, std::string_view names, float* out)
{
    // Each character of names is one key, so \"xyz\" asks for three numbers. On failure out may be
    // partly filled, so callers pass a local array and copy it only on success.
    const std::size_t count = names.size();
    if (value.is_array()) {
        if (value.size() != count) {
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (!value[i].is_number()) {
                return false;
            }
            out[i] = value[i].get<float>();
        }
    } else if (value.is_object()) {
        // With the sizes equal and each name found below, no extra key can slip through: {\"x\":
        // 1, \"y\": 2, \"w\": 3} has three entries but fails on the missing z.
        if (value.size() != count) {
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            auto component = value.find(std::string(1, names[i]));
            if (component == value.end() || !component->is_number()) {
                return false;
            }
            out[i] = component->get<float>();
        }
    } else {
        return false;
    }
    // A number can be valid as a double and still not fit a float: 1e39 turns into infinity in the
    // conversion above and is refused here.
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(out[i])) {
            return false;
        }
    }
    return true;
}

std::string JoinNames(const TypeRegistry::EnumInfo& info)
{
    std::string names;
    for (const auto& [name, value] : info.Values) {
        names += names.empty() ? "" : ", ";
        names += name;
    }
    return names;
}

} // namespace

std::string Describe(const Json& value)
{
    // The text completes messages of the form \"expected ..., got ...\", so each case reads as a
    // noun phrase. Arrays and objects are only summarised, which keeps a large value out of the
    // log.
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case Json::value_t::string:
        return fmt::format("the string \"{}\"", value.get<std::string>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return fmt::format("the number {}", value.dump());
    case Json::value_t::array:
        return fmt::format("an array of {}", value.size());
    case Json::value_t::object:
        return "an object";
    default:
        return value.type_name();
    }
}

bool ReadBool(const Json& value, bool& out, LoadContext& context)
{
    if (!value.is_boolean()) {
        context.Warning("expected true or false, got {}", Describe(value));
        return false;
    }
    out = value.get<bool>();
    return true;
}

bool ReadInteger(const Json& value, std::int64_t min, std::int64_t max, std::int64_t& out, LoadContext& context)
{
    // The test is on how the number was written, not on its value: 4.0 is stored as a
    // floating-point number and is refused, where 4 is accepted.
    if (!value.is_number_integer()) {
        context.Warning("expected an integer, got {}", Describe(value));
        return false;
    }
    // The parser stores non-negative integers as unsigned, and 18446744073709551615 read as signed
    // would become -1, so those are compared as unsigned. For a std::uint8_t field, 300 fails
    // against 255, while -1 takes the signed branch and fails against 0. The unsigned branch can
    // skip min because callers pass the lowest value of a type, which is zero or less.
    const bool inRange = value.is_number_unsigned()
                             ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(max)
                             : value.get<std::int64_t>() >= min && value.get<std::int64_t>() <= max;
    if (!inRange) {
        context.Warning("{} is outside {} to {}", value.dump(), min, max);
        return false;
    }
    out = value.get<std::int64_t>();
    return true;
}

bool ReadFloat(const Json& value, double limit, double& out, LoadContext& context)
{
    if (!value.is_number()) {
        context.Warning("expected a number, got {}", Describe(value));
        return false;
    }
    const double number = value.get<double>();
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too. The limit is the largest value of the field's type: for a float, 1e39 is
    // stopped here, before the caller narrows it.
    if (!(std::abs(number) <= limit)) {
        context.Warning("{} is too large", value.dump());
        return false;
    }
    out = number;
    return true;
}

bool ReadString(const Json& value, std::string& out, LoadContext& context)
{
    if (!value.is_string()) {
        context.Warning("expected a string, got {}", Describe(value));
        return false;
    }
    out = value.get<std::string>();
    return true;
}

bool ReadVector2(const Json& value, Vector2& out, LoadContext& context)
{
    float components[2];
    if (!ReadComponents(value, "xy", components)) {
        context.Warning("expected a vector [x, y] or {{\"x\", \"y\"}}, got {}", Describe(value));
        return false;
    }
    out = {components[0], components[1]};
    return true;
}

bool ReadVector3(const Json& value, Vector3& out, LoadContext& context)
{
    float components[3];
    if (!ReadComponents(value, "xyz", components)) {
        context.Warning("expected a vector [x, y, z] or {{\"x\", \"y\", \"z\"}}, got {}", Describe(value));
        return false;
    }
    out = {components[0], components[1], components[2]};
    return true;
}

bool ReadColor(const Json& value, Color& out, LoadContext& context)
{
    const bool rightShape = value.is_array() && (value.size() == 3 || value.size() == 4);
    // Alpha starts at 1 and is overwritten only by a fourth item, so [1, 0.5, 0] gives an opaque
    // colour.
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool valid = rightShape;
    // The loop condition tests valid first, so a value of the wrong shape is never indexed and the
    // loop ends at the first bad channel. The range is checked on the double, before conversion to
    // float.
    for (std::size_t i = 0; valid && i < value.size(); ++i) {
        valid = value[i].is_number() && value[i].get<double>() >= 0.0 && value[i].get<double>() <= 1.0;
        if (valid) {
            channels[i] = value[i].get<float>();
        }
    }
    if (!valid) {
        context.Warning("expected a colour [r, g, b] or [r, g, b, a] with channels from 0 to 1, got {}", Describe(value));
        return false;
    }
    out = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

bool ReadQuaternion(const Json& value, Quaternion& out, LoadContext& context)
{
    float components[4];
    // The JSON shape picks the meaning: an array is three Euler angles, an object is a quaternion
    // with four keys. An array of four numbers therefore fails, and so does an object with only x,
    // y and z.
    if (value.is_array() && ReadComponents(value, "xyz", components)) {
        out = Quaternion::Euler(components[0], components[1], components[2]);
        return true;
    }
    if (value.is_object() && ReadComponents(value, "xyzw", components)) {
        const Quaternion rotation{components[0], components[1], components[2], components[3]};
        // Dot gives the squared length, so this demands a length above about 1e-6; a quaternion of
        // zeros has no direction to normalise. Longer ones are scaled: (0, 0, 0, 2) has a squared
        // length of 4 and becomes (0, 0, 0, 1).
        if (Quaternion::Dot(rotation, rotation) > 1e-12f) {
            out = rotation.Normalized();
            return true;
        }
    }
    context.Warning("expected Euler angles [x, y, z] (degrees) or a quaternion {{\"x\", \"y\", \"z\", \"w\"}}, got {}",
                  Describe(value));
    return false;
}

bool ReadEnum(const Json& value, std::type_index type, std::int64_t min, std::int64_t max, std::int64_t& out,
              LoadContext& context)
{
    // Null when the enum's names are not registered. Names are then refused, and a number only has
    // to fit the underlying type.
    const TypeRegistry::EnumInfo* info = TypeRegistry::FindEnum(type);
    if (value.is_string()) {
        const std::string name = value.get<std::string>();
        if (info == nullptr) {
            context.Warning("'{}' cannot name a value of {}, whose names are not registered; use its number", name,
                          TypeRegistry::DisplayName(type));
            return false;
        }
        for (const auto& [valueName, number] : info->Values) {
            if (valueName == name) {
                out = number;
                return true;
            }
        }
        context.Warning("'{}' is not a value of {} ({})", name, info->Name, JoinNames(*info));
        return false;
    }
    if (!value.is_number_integer()) {
        context.Warning("expected a value name or an integer, got {}", Describe(value));
        return false;
    }
    if (!ReadInteger(value, min, max, out, context)) {
        return false;
    }
    // A registered enum takes only its listed numbers: with values 1 and 2 registered, 3 is
    // refused even though it fits the type. By now out already holds the number, so the caller
    // must use it only when this returns true.
    if (info != nullptr) {
        for (const auto& entry : info->Values) {
            if (entry.second == out) {
                return true;
            }
        }
        context.Warning("{} is not a value of {} ({})", out, info->Name, JoinNames(*info));
        return false;
    }
    return true;
}

bool ExpectArray(const Json& value, LoadContext& context)
{
    if (!value.is_array()) {
        context.Warning("expected an array, got {}", Describe(value));
        return false;
    }
    return true;
}

bool ExpectObject(const Json& value, LoadContext& context)
{
    if (!value.is_object()) {
        context.Error("expected an object, got {}", Describe(value));
        return false;
    }
    return true;
}

bool IsNull(const Json& value) { return value.is_null(); }

std::size_t ArraySize(const Json& value) { return value.is_array() ? value.size() : 0; }

const Json& ArrayItem(const Json& value, std::size_t index) { return value[index]; }

bool CheckReference(const Json& value, LoadContext& context)
{
    // Null passes before the permission check, so \"no reference\" is valid in data that may not
    // refer to scene objects. The path itself is not looked up here, since its target may not have
    // been created yet.
    if (value.is_null()) {
        return true;
    }
    if (!value.is_string()) {
        context.Warning("expected a reference path or null, got {}", Describe(value));
        return false;
    }
    if (!context.AllowsObjectReferences()) {
        context.Warning("reference '{}': only templates and scenes can refer to scene objects", value.get<std::string>());
        return false;
    }
    return true;
}

SceneObject* ResolveReference(const Json& value, LoadContext& context)
{
    // Resolving goes by the data and also runs for values that Read refused. A number, say, was
    // warned about then, and gives null here without a second message.
    if (!value.is_string()) {
        return nullptr;
    }
    return context.FindObject(value.get<std::string>());
}

void ReportMissingComponent(const Json& value, const SceneObject& object, std::type_index type, LoadContext& context)
{
    // The value must be a string, or get would throw. ReferenceTarget ensures this by calling here
    // only after ResolveReference has found an object, which takes a string path.
    context.Error("reference '{}' does not resolve: '{}' has no component '{}'", value.get<std::string>(), object.Name(),
                  TypeRegistry::DisplayName(type));
}

void* CreateObject(const Json& value, std::type_index base, bool exactOnly, LoadContext& context)
{
    if (!value.is_object()) {
        context.Warning("expected an object with a \"type\", got {}", Describe(value));
        return nullptr;
    }
    auto typeName = value.find("type");
    if (typeName == value.end() || !typeName->is_string()) {
        context.Warning("the object needs \"type\", a registered class name");
        return nullptr;
    }
    const std::string name = typeName->get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(name);
    if (type == nullptr) {
        context.Error("unknown type '{}'", name);
        return nullptr;
    }
    if (type->Kind != TypeKind::Object) {
        context.Error("'{}' is a component, not a plain object", name);
        return nullptr;
    }
    // Both checks come before Create, so a refused type leaves no object to free. With exactOnly a
    // derived class is refused as well, because the owner would delete it through a base without a
    // virtual destructor.
    if (!type->IsA(base) || (exactOnly && type->Type != base)) {
        context.Error("'{}' is not a '{}'", name, TypeRegistry::DisplayName(base));
        return nullptr;
    }
    void* object = type->Create();
    // The result can be ignored: value is known to be an object, the only thing ReadFields reports
    // on. A bad field is logged and keeps its default, and the object is still returned.
    ReadFields(type->Fields, object, value, "type", context);
    // The caller casts the void pointer straight to the base class, so it must already point at
    // the base part of the object.
    return type->Upcast(object, base);
}

void ResolveObject(const Json& value, std::type_index dynamicType, std::type_index base, void* basePointer,
                   LoadContext& context)
{
    // Looked up by the object's actual class, so the fields of a derived class are resolved too.
    // Downcast undoes the Upcast from CreateObject, as the field functions expect a pointer to the
    // class that owns the list.
    const TypeInfo* type = TypeRegistry::Find(dynamicType);
    if (type == nullptr || !value.is_object()) {
        return;
    }
    ResolveFields(type->Fields, type->Downcast(basePointer, base), value, context);
}

bool ReadFields(const std::vector<FieldInfo>& fields, void* object, const Json& value, std::string_view skipKey,
                LoadContext& context)
{
    if (!value.is_object()) {
        context.Error("expected an object of fields, got {}", Describe(value));
        return false;
    }
    // Going through the data's keys rather than the fields is what brings unknown names to light.
    // Fields the data leaves out are never touched and keep their constructor's values.
    for (const auto& [key, fieldValue] : value.items()) {
        if (key == skipKey) {
            continue;
        }
        const FieldInfo* field = nullptr;
        for (const FieldInfo& candidate : fields) {
            if (candidate.Name == key) {
                field = &candidate;
                break;
            }
        }
        if (field == nullptr) {
            context.Warning("unknown field '{}'", key);
            continue;
        }
        const LoadContext::FieldScope scope(context, key);
        // The result is dropped on purpose: a field that does not fit has logged its own message,
        // and the remaining keys are still read.
        field->Read(object, fieldValue, context);
    }
    return true;
}

void ResolveFields(const std::vector<FieldInfo>& fields, void* object, const Json& value, LoadContext& context)
{
    for (const FieldInfo& field : fields) {
        if (!field.Resolve) {
            continue;
        }
        // On a value that is not an object, find returns end, so a record whose Read was refused
        // is passed over here. A field missing from the data is likewise left as it is.
        if (auto fieldValue = value.find(field.Name); fieldValue != value.end()) {
            const LoadContext::FieldScope scope(context, field.Name);
            field.Resolve(object, *fieldValue, context);
        }
    }
}

std::shared_ptr<void> LoadObjectAsset(const Json& value, std::type_index type, LoadContext& context)
{
    std::string path;
    if (!ReadString(value, path, context)) {
        return nullptr;
    }
    std::shared_ptr<void> asset = Assets::LoadObject(path, type, false);
    // Assets logs a broken file only on the first load, so this error is what points out each
    // further field that names the same path.
    if (asset == nullptr) {
        context.Error("asset '{}' could not be loaded as '{}'", path, TypeRegistry::DisplayName(type));
    }
    return asset;
}

std::shared_ptr<Template> LoadTemplateAsset(const Json& value, LoadContext& context)
{
    std::string path;
    if (!ReadString(value, path, context)) {
        return nullptr;
    }
    // Templates have their own loader because they are not registered classes that LoadObject
    // could look up by type. As above, a null is reported for each field that asks for it.
    std::shared_ptr<Template> loaded = Assets::LoadTemplate(path);
    if (loaded == nullptr) {
        context.Error("template '{}' could not be loaded", path);
    }
    return loaded;
}

} // namespace engine::detail
