#pragma once

#include <string_view>

namespace chase {

// The base of every entry of an event list, so that one list can hold entries of any signature.
// An entry's signature is the exact list of its action's argument types; the event bus calls an
// entry only for a raise of exactly that signature.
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

    InvokableActionBase(const InvokableActionBase&) = delete;
    InvokableActionBase& operator=(const InvokableActionBase&) = delete;
    virtual ~InvokableActionBase() = default;

    const Signature& GetSignature() const { return *m_Signature; }

protected:
    explicit InvokableActionBase(const Signature& signature) : m_Signature(&signature) {}

private:
    const Signature* m_Signature;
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
