#pragma once

#include <cassert>
#include <string_view>

namespace engine {

namespace detail {

// The name of a bound method or function as the compiler spells it, for log lines that say which
// listener misbehaved. Read once per (class, method) and kept in static storage.
template <auto Target>
constexpr std::string_view TargetName()
{
    constexpr std::string_view pretty = __PRETTY_FUNCTION__;
    constexpr std::string_view key = "Target = ";
    constexpr std::size_t start = pretty.find(key) + key.size();
    constexpr std::size_t end = pretty.find_first_of(";]", start);
    return pretty.substr(start, end - start);
}

} // namespace detail

// A callback with its signature forgotten: the same two pointers, for containers that keep
// callbacks of many signatures side by side in one array. Only the signature it came from can
// turn it back into a callback (Callback<...>::FromErased).
struct ErasedCallback {
    void* Receiver = nullptr;
    const void* Meta = nullptr;

    bool operator==(const ErasedCallback&) const = default;
};

template <typename Signature>
class Callback;

// A bound callback: a receiver and one of its methods, or a free function. It holds two
// pointers and never allocates. Two callbacks are equal when they call the same method (or
// function) on the same receiver, so a callback built afresh removes one added earlier:
//
//     m_Health->OnDeath.AddListener(Callback<void()>::Bind<&Mode::OnDeath>(this));
//     m_Health->OnDeath.RemoveListener(Callback<void()>::Bind<&Mode::OnDeath>(this));
template <typename R, typename... Args>
class Callback<R(Args...)> {
public:
    Callback() = default;

    // Binds a method of a receiver; the method is a template argument so that every
    // (class, method) pair gets one static description, the base of equality.
    template <auto Method, typename Receiver>
    static Callback Bind(Receiver* receiver)
    {
        assert(receiver != nullptr);
        static constexpr Meta meta{&InvokeMethod<Method, Receiver>, detail::TargetName<Method>()};
        Callback callback;
        callback.m_Receiver = const_cast<void*>(static_cast<const void*>(receiver));
        callback.m_Meta = &meta;
        return callback;
    }

    // Binds a free function (or a static member function).
    template <auto Function>
    static Callback Bind()
    {
        static constexpr Meta meta{&InvokeFunction<Function>, detail::TargetName<Function>()};
        Callback callback;
        callback.m_Meta = &meta;
        return callback;
    }

    bool IsBound() const { return m_Meta != nullptr; }
    explicit operator bool() const { return IsBound(); }

    R operator()(Args... args) const
    {
        assert(m_Meta != nullptr);
        return m_Meta->Invoke(m_Receiver, static_cast<Args&&>(args)...);
    }

    // The receiver of a bound method, or null for a free function.
    const void* Receiver() const { return m_Receiver; }
    std::string_view Name() const { return m_Meta != nullptr ? m_Meta->Name : std::string_view("<unbound>"); }

    bool operator==(const Callback& other) const
    {
        return m_Meta == other.m_Meta && m_Receiver == other.m_Receiver;
    }

    ErasedCallback Erase() const { return ErasedCallback{m_Receiver, m_Meta}; }
    // `erased` must come from Erase() of a callback of this very signature.
    static Callback FromErased(const ErasedCallback& erased)
    {
        Callback callback;
        callback.m_Receiver = erased.Receiver;
        callback.m_Meta = static_cast<const Meta*>(erased.Meta);
        return callback;
    }

private:
    struct Meta {
        R (*Invoke)(void* receiver, Args&&... args);
        std::string_view Name;
    };

    template <auto Method, typename Receiver>
    static R InvokeMethod(void* receiver, Args&&... args)
    {
        return (static_cast<Receiver*>(receiver)->*Method)(static_cast<Args&&>(args)...);
    }

    template <auto Function>
    static R InvokeFunction(void*, Args&&... args)
    {
        return Function(static_cast<Args&&>(args)...);
    }

    void* m_Receiver = nullptr;
    const Meta* m_Meta = nullptr;
};

} // namespace engine
