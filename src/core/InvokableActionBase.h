#pragma once

#include "engine/core/Callback.h"

#include <string_view>

namespace chase {

// The base of every entry of an event list, so that one list can hold entries of any signature.
// An entry's signature is the exact list of its action's argument types; the event bus calls an
// entry only for a raise of exactly that signature.
//
// An entry is a small value: its signature and its action with the types erased. The typed
// classes (InvokableAction<...>) add no data of their own, so a list keeps its entries by value
// in one array, and a raise reads each entry's signature and action from that array without
// following a pointer to an entry of its own.
class InvokableActionBase {
public:
    // One description per distinct argument list, so that two signatures are the same exactly
    // when they are the same object.
    struct Signature {
        // The argument types as the compiler spells them, for log lines ("{bool}").
        std::string_view Name;

        template <typename... Args>
        static const Signature& Of();
    };

    const Signature& GetSignature() const { return *m_Signature; }
    // The action without its types; InvokableAction<...> of the entry's signature restores them.
    const engine::ErasedCallback& ErasedAction() const { return m_Action; }

protected:
    InvokableActionBase(const Signature& signature, const engine::ErasedCallback& action)
        : m_Signature(&signature), m_Action(action)
    {
    }

private:
    const Signature* m_Signature;
    engine::ErasedCallback m_Action;
};

namespace detail {

template <typename... Args>
constexpr std::string_view ArgumentListName()
{
    constexpr std::string_view pretty = __PRETTY_FUNCTION__;
    constexpr std::string_view key = "Args = ";
    constexpr std::size_t start = pretty.find(key) + key.size();
    constexpr std::size_t end = pretty.find_first_of(";]", start);
    return pretty.substr(start, end - start);
}

} // namespace detail

template <typename... Args>
const InvokableActionBase::Signature& InvokableActionBase::Signature::Of()
{
    static constexpr Signature signature{detail::ArgumentListName<Args...>()};
    return signature;
}

} // namespace chase
