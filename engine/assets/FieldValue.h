#pragma once

#include "engine/assets/FieldInfo.h"
#include "engine/assets/JsonFwd.h"
#include "engine/assets/LoadContext.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace engine {

class Template;
template <typename T>
class FieldList;

namespace detail {
template <typename>
inline constexpr bool UnsupportedField = false;
} // namespace detail

// How a field of type M is read from asset data. Each supported type has:
//   HasReferences: whether values can hold references to objects of the hierarchy being built;
//   Read(value, out, context): parses value into out, a freshly made M; false when the value
//       does not fit, and the caller then keeps the field's default. A value of the wrong type or
//       range is a warning; a name of something that does not exist (a class, an asset) is an
//       error;
//   Resolve(value, inout, context): only when HasReferences, run on the stored value once the
//       whole hierarchy exists.
// docs/assets.md lists the JSON forms.
template <typename M>
struct FieldValue {
    static_assert(detail::UnsupportedField<M>, "this field type cannot be read from asset data");
};

namespace detail {

// "a string \"high\"", "an array", "null": what the data held, for messages.
std::string Describe(const Json& value);

bool ReadBool(const Json& value, bool& out, LoadContext& context);
bool ReadInteger(const Json& value, std::int64_t min, std::int64_t max, std::int64_t& out, LoadContext& context);
bool ReadFloat(const Json& value, double limit, double& out, LoadContext& context);
bool ReadString(const Json& value, std::string& out, LoadContext& context);
bool ReadVector2(const Json& value, Vector2& out, LoadContext& context);
bool ReadVector3(const Json& value, Vector3& out, LoadContext& context);
bool ReadQuaternion(const Json& value, Quaternion& out, LoadContext& context);
bool ReadColor(const Json& value, Color& out, LoadContext& context);
bool ReadEnum(const Json& value, std::type_index type, std::int64_t min, std::int64_t max, std::int64_t& out,
              LoadContext& context);
bool ExpectArray(const Json& value, LoadContext& context);
// An error unless value is a JSON object.
bool ExpectObject(const Json& value, LoadContext& context);

// The few looks into a document the readers below need, kept out of line so that the code which
// describes its fields never compiles the JSON library.
bool IsNull(const Json& value);
// The number of items of an array; 0 for anything else.
std::size_t ArraySize(const Json& value);
// Item index (< ArraySize) of an array.
const Json& ArrayItem(const Json& value, std::size_t index);

// References: a path string (LoadContext::FindObject), or null for none.
bool CheckReference(const Json& value, LoadContext& context);
// Null, quietly, for a null value; null with a logged error when the path leads nowhere.
SceneObject* ResolveReference(const Json& value, LoadContext& context);
void ReportMissingComponent(const Json& value, const SceneObject& object, std::type_index type, LoadContext& context);

// Plain objects by registered type name ({"type": "Jump", "m_Force": 4}): a new object seen as
// base (the caller owns it), or null with a logged error. exactOnly: base has no virtual
// destructor, so only base itself can be made.
void* CreateObject(const Json& value, std::type_index base, bool exactOnly, LoadContext& context);
void ResolveObject(const Json& value, std::type_index dynamicType, std::type_index base, void* basePointer,
                   LoadContext& context);

// The fields of one object in a JSON object; keys that name no field are warned about and
// skipped, as is skipKey. False only when value is not a JSON object.
bool ReadFields(const std::vector<FieldInfo>& fields, void* object, const Json& value, std::string_view skipKey,
                LoadContext& context);
void ResolveFields(const std::vector<FieldInfo>& fields, void* object, const Json& value, LoadContext& context);

// Other assets by path ("Skins/Runner"), loaded through the asset cache.
std::shared_ptr<void> LoadObjectAsset(const Json& value, std::type_index type, LoadContext& context);
std::shared_ptr<Template> LoadTemplateAsset(const Json& value, LoadContext& context);

// Where a reference field points once its path is resolved.
template <typename C>
C* ReferenceTarget(const Json& value, LoadContext& context)
{
    SceneObject* object = ResolveReference(value, context);
    if (object == nullptr) {
        return nullptr;
    }
    if constexpr (std::is_same_v<C, SceneObject>) {
        return object;
    } else if constexpr (std::is_same_v<C, Transform>) {
        return &object->GetTransform();
    } else {
        C* component = object->GetComponent<C>();
        if (component == nullptr) {
            ReportMissingComponent(value, *object, typeid(C), context);
        }
        return component;
    }
}

template <typename C>
concept HandleTarget = std::is_same_v<C, SceneObject> || std::is_base_of_v<Component, C>;
template <typename C>
concept PointerTarget = HandleTarget<C> || std::is_same_v<C, Transform>;

// A value record with its own field list (a struct with a static Describe), read in place.
template <typename S>
concept DescribedValue = std::is_class_v<S> && !std::is_base_of_v<Component, S> &&
                         requires(FieldList<S>& fields) { S::Describe(fields); };

} // namespace detail

template <>
struct FieldValue<bool> {
    static constexpr bool HasReferences = false;
    static bool Read(const Json& value, bool& out, LoadContext& context) { return detail::ReadBool(value, out, context); }
};

template <typename M>
    requires(std::is_integral_v<M> && !std::is_same_v<M, bool>)
struct FieldValue<M> {
    static_assert(sizeof(M) < sizeof(std::int64_t) || std::is_signed_v<M>, "64-bit unsigned fields are not supported");
    static constexpr bool HasReferences = false;
    static bool Read(const Json& value, M& out, LoadContext& context)
    {
        std::int64_t parsed = 0;
        if (!detail::ReadInteger(value, std::numeric_limits<M>::min(), std::numeric_limits<M>::max(), parsed, context)) {
            return false;
        }
        out = static_cast<M>(parsed);
        return true;
    }
};

template <std::floating_point M>
struct FieldValue<M> {
    static constexpr bool HasReferences = false;
    static bool Read(const Json& value, M& out, LoadContext& context)
    {
        double parsed = 0.0;
        if (!detail::ReadFloat(value, static_cast<double>(std::numeric_limits<M>::max()), parsed, context)) {
            return false;
        }
        out = static_cast<M>(parsed);
        return true;
    }
};

template <typename M>
    requires std::is_enum_v<M>
struct FieldValue<M> {
    using Underlying = std::underlying_type_t<M>;
    static_assert(sizeof(Underlying) < sizeof(std::int64_t) || std::is_signed_v<Underlying>);
    static constexpr bool HasReferences = false;
    static bool Read(const Json& value, M& out, LoadContext& context)
    {
        std::int64_t parsed = 0;
        if (!detail::ReadEnum(value, typeid(M), std::numeric_limits<Underlying>::min(),
                              std::numeric_limits<Underlying>::max(), parsed, context)) {
            return false;
        }
        out = static_cast<M>(parsed);
        return true;
    }
};

template <>
struct FieldValue<std::string> {
    static constexpr bool HasReferences = false;
    static bool Read(const Json& value, std::string& out, LoadContext& context)
    {
        return detail::ReadString(value, out, context);
    }
};

template <>
struct FieldValue<Vector2> {
    static constexpr bool HasReferences = false;
    static bool Read(const Json& value, Vector2& out, LoadContext& context)
    {
        return detail::ReadVector2(value, out, context);
    }
};

template <>
struct FieldValue<Vector3> {
    static constexpr bool HasReferences = false;
    static bool Read(const Json& value, Vector3& out, LoadContext& context)
    {
        return detail::ReadVector3(value, out, context);
    }
};

// A colour is [r, g, b] or [r, g, b, a], each 0..1 (alpha 1 when left out).
template <>
struct FieldValue<Color> {
    static constexpr bool HasReferences = false;
    static bool Read(const Json& value, Color& out, LoadContext& context) { return detail::ReadColor(value, out, context); }
};

template <>
struct FieldValue<Quaternion> {
    static constexpr bool HasReferences = false;
    static bool Read(const Json& value, Quaternion& out, LoadContext& context)
    {
        return detail::ReadQuaternion(value, out, context);
    }
};

// A JSON array; one bad element fails the whole list (the field keeps its default).
template <typename E>
struct FieldValue<std::vector<E>> {
    static constexpr bool HasReferences = FieldValue<E>::HasReferences;
    static bool Read(const Json& value, std::vector<E>& out, LoadContext& context)
    {
        if (!detail::ExpectArray(value, context)) {
            return false;
        }
        std::vector<E> items;
        const std::size_t count = detail::ArraySize(value);
        items.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const LoadContext::FieldScope scope(context, i);
            E item{};
            if (!FieldValue<E>::Read(detail::ArrayItem(value, i), item, context)) {
                return false;
            }
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    }
    static void Resolve(const Json& value, std::vector<E>& inout, LoadContext& context)
    {
        const std::size_t count = std::min(detail::ArraySize(value), inout.size());
        for (std::size_t i = 0; i < count; ++i) {
            const LoadContext::FieldScope scope(context, i);
            FieldValue<E>::Resolve(detail::ArrayItem(value, i), inout[i], context);
        }
    }
};

// A plain object chosen by its registered type name; null for none.
template <typename B>
struct FieldValue<std::unique_ptr<B>> {
    static constexpr bool HasReferences = true;
    static bool Read(const Json& value, std::unique_ptr<B>& out, LoadContext& context)
    {
        if (detail::IsNull(value)) {
            out.reset();
            return true;
        }
        void* created = detail::CreateObject(value, typeid(B), !std::has_virtual_destructor_v<B>, context);
        if (created == nullptr) {
            return false;
        }
        out.reset(static_cast<B*>(created));
        return true;
    }
    static void Resolve(const Json& value, std::unique_ptr<B>& inout, LoadContext& context)
    {
        if (B* object = inout.get()) {
            detail::ResolveObject(value, typeid(*object), typeid(B), object, context);
        }
    }
};

// Another asset by path: a Template, or a registered data asset class; null for none.
template <typename A>
struct FieldValue<std::shared_ptr<A>> {
    static constexpr bool HasReferences = false;
    static bool Read(const Json& value, std::shared_ptr<A>& out, LoadContext& context)
    {
        if (detail::IsNull(value)) {
            out.reset();
            return true;
        }
        if constexpr (std::is_same_v<std::remove_const_t<A>, Template>) {
            out = detail::LoadTemplateAsset(value, context);
        } else {
            out = std::static_pointer_cast<A>(detail::LoadObjectAsset(value, typeid(A), context));
        }
        return out != nullptr;
    }
};

// A scene object or component of the same template or scene, by path.
template <detail::HandleTarget C>
struct FieldValue<WeakHandle<C>> {
    static constexpr bool HasReferences = true;
    static bool Read(const Json& value, WeakHandle<C>& out, LoadContext& context)
    {
        out.Reset();
        return detail::CheckReference(value, context);
    }
    static void Resolve(const Json& value, WeakHandle<C>& inout, LoadContext& context)
    {
        inout = detail::ReferenceTarget<C>(value, context);
    }
};

// As WeakHandle, for targets that cannot go away first (siblings on the same scene object).
template <detail::PointerTarget C>
struct FieldValue<C*> {
    static constexpr bool HasReferences = true;
    static bool Read(const Json& value, C*& out, LoadContext& context)
    {
        out = nullptr;
        return detail::CheckReference(value, context);
    }
    static void Resolve(const Json& value, C*& inout, LoadContext& context)
    {
        inout = detail::ReferenceTarget<C>(value, context);
    }
};

// A value record described by its own Describe(FieldList<S>&); fields the data leaves out keep
// the record's own defaults.
template <detail::DescribedValue S>
struct FieldValue<S> {
    static constexpr bool HasReferences = true;
    static const std::vector<FieldInfo>& Fields()
    {
        static const std::vector<FieldInfo> fields = [] {
            FieldList<S> list;
            S::Describe(list);
            return list.Take();
        }();
        return fields;
    }
    static bool Read(const Json& value, S& out, LoadContext& context)
    {
        if (!detail::ExpectObject(value, context)) {
            return false;
        }
        return detail::ReadFields(Fields(), &out, value, {}, context);
    }
    static void Resolve(const Json& value, S& inout, LoadContext& context)
    {
        detail::ResolveFields(Fields(), &inout, value, context);
    }
};

} // namespace engine
