#pragma once

#include <string_view>

namespace engine {

// Functions that reset static state, run once when the application starts (and by tests that
// want a fresh start). A static library drops translation units nothing refers to, so register a
// hook in a file whose other functions are used.
class StartupHooks {
public:
    using Hook = void (*)();
    // Returns true so that it can initialise a static: `const bool registered = Register(...)`.
    static bool Register(Hook hook, std::string_view name);
    static void RunAll();
    static int Count();
};

} // namespace engine

#define CHASE_CONCAT_INNER(a, b) a##b
#define CHASE_CONCAT(a, b) CHASE_CONCAT_INNER(a, b)
// CHASE_STARTUP_HOOK(ResetEventHandler) registers the function when the program loads.
#define CHASE_STARTUP_HOOK(function)                                                              \
    [[maybe_unused]] static const bool CHASE_CONCAT(g_StartupHook_, __LINE__) =                   \
        ::engine::StartupHooks::Register(&(function), #function)
