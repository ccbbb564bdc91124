/*
 * Turns a class's static Describe into FieldInfo records whose functions take a void pointer, so
 * code that knows nothing of the class can fill its members from JSON. Add wraps a member pointer
 * in functions that go through FieldValue<M>, while Inherit runs the base's Describe on a
 * temporary list and rewraps what it collected. Every Read and Resolve kept here therefore expects
 * the address of a T, even for a base's field. Records stay in the order they were added, and Take
 * comes last because it moves them out.
 */
#pragma once

#include "engine/assets/FieldInfo.h"
#include "engine/assets/FieldValue.h"

#include <cassert>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// The configurable fields of class T, by their declared names. A class lists them in a static
// member (which can name its private fields), base fields first:
//
//     void Jump::Describe(engine::FieldList<Jump>& fields)
//     {
//         fields.Inherit<Ability>();
//         fields.Add("m_JumpForce", &Jump::m_JumpForce);
//     }
//
// A field the data does not mention keeps the value the constructor gave it.
template <typename T>
class FieldList {
public:
    template <typename M, typename C>
        requires(std::is_base_of_v<C, T> && !std::is_function_v<M>)
    FieldList& Add(std::string_view name, M C::*member)
    {
        assert(Find(name) == nullptr && "a field is declared twice");
        FieldInfo field;
        field.Name = name;
        // Parsing into a fresh M means a failed read cannot leave the member half written. It also
        // means a record field starts from the record's own defaults, not from values T's
        // constructor gave that member.
        field.Read = [member](void* object, const Json& value, LoadContext& context) {
            M parsed{};
            if (!FieldValue<M>::Read(value, parsed, context)) {
                return false;
            }
            static_cast<T*>(object)->*member = std::move(parsed);
            return true;
        };
        field.Check = [](const Json& value, LoadContext& context) {
            M parsed{};
            return FieldValue<M>::Read(value, parsed, context);
        };
        if constexpr (FieldValue<M>::HasReferences) {
            field.Resolve = [member](void* object, const Json& value, LoadContext& context) {
                FieldValue<M>::Resolve(value, static_cast<T*>(object)->*member, context);
            };
        }
        m_Fields.push_back(std::move(field));
        return *this;
    }

    // Adds the fields that Base::Describe lists.
    template <typename Base>
        requires(std::is_base_of_v<Base, T> && !std::is_same_v<Base, T>)
    FieldList& Inherit()
    {
        FieldList<Base> base;
        Base::Describe(base);
        for (FieldInfo& field : base.m_Fields) {
            assert(Find(field.Name) == nullptr && "a field is declared twice");
            auto read = std::move(field.Read);
            // The base's function expects a Base pointer, so the object is converted before the
            // call. Check takes no object and moves over unchanged.
            field.Read = [read](void* object, const Json& value, LoadContext& context) {
                return read(AsBase<Base>(object), value, context);
            };
            if (field.Resolve) {
                auto resolve = std::move(field.Resolve);
                field.Resolve = [resolve](void* object, const Json& value, LoadContext& context) {
                    resolve(AsBase<Base>(object), value, context);
                };
            }
            m_Fields.push_back(std::move(field));
        }
        return *this;
    }

    const std::vector<FieldInfo>& Fields() const { return m_Fields; }
    std::vector<FieldInfo> Take() { return std::move(m_Fields); }

private:
    template <typename>
    friend class FieldList;

    template <typename Base>
    static void* AsBase(void* object)
    {
        // The cast must pass through T, because a void pointer carries no layout: with several
        // bases, Base may start some bytes into T, and only the step from T to Base adds that
        // offset.
        return static_cast<Base*>(static_cast<T*>(object));
    }

    const FieldInfo* Find(std::string_view name) const
    {
        for (const FieldInfo& field : m_Fields) {
            if (field.Name == name) {
                return &field;
            }
        }
        return nullptr;
    }

    std::vector<FieldInfo> m_Fields;
};

} // namespace engine
