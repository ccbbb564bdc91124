#pragma once

#include <string_view>

namespace chase {

// The unqualified name of a class as the compiler spells it ("GameManager" for
// chase::GameManager), read at compile time and kept in static storage. Used to name the scene
// objects made on demand for single-instance components.
template <typename T>
constexpr std::string_view TypeNameOf()
{
    constexpr std::string_view pretty = __PRETTY_FUNCTION__;
    constexpr std::string_view key = "T = ";
    constexpr std::size_t start = pretty.find(key) + key.size();
    constexpr std::size_t end = pretty.find_first_of(";]", start);
    constexpr std::string_view qualified = pretty.substr(start, end - start);
    // Namespaces (and enclosing classes) are dropped; "::" inside template arguments is kept.
    constexpr std::size_t templateStart = qualified.find('<');
    constexpr std::size_t lastScope = qualified.substr(0, templateStart).rfind("::");
    return lastScope == std::string_view::npos ? qualified : qualified.substr(lastScope + 2);
}

} // namespace chase
