#pragma once

// A shared library opened the first time the game calls into it, for the desktop build, which
// does not link SDL, OpenGL, OpenAL or X11: a headless run never uses them, and mapping and
// relocating them and the libraries they bring (some sixty) was most of what such a run spent
// before main. A library's file (SdlLibrary.cpp, OpenGlLibrary.cpp, ...) defines each function
// the game calls with CHASE_FORWARD: the first call opens the library and looks the function up,
// every later call goes straight through. The definitions are checked against the library's own
// declarations (a C function cannot be declared twice with different types), so a wrong one does
// not compile and a missing one does not link.

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace engine {

class LibraryOnDemand {
public:
    // `file`: the library's soname ("libSDL2-2.0.so.0"); `what`: its name in messages.
    constexpr LibraryOnDemand(const char* file, const char* what) : m_File(file), m_What(what) {}

    LibraryOnDemand(const LibraryOnDemand&) = delete;
    LibraryOnDemand& operator=(const LibraryOnDemand&) = delete;

    // Whether anything has opened the library yet.
    bool IsOpen() const { return m_Handle.load(std::memory_order_acquire) != nullptr; }

    // The library's `name`, of the type of `declared` (the library's declaration of it). Opens
    // the library first if need be. Without the library or the function the game cannot go on
    // (as when the system's loader finds a library missing): it says so and stops.
    template <typename Function>
    Function* Find(Function* declared, const char* name)
    {
        (void)declared;
        void* symbol = dlsym(Open(), name);
        if (symbol == nullptr) {
            Fail("has no", name);
        }
        return reinterpret_cast<Function*>(symbol);
    }

private:
    void* Open()
    {
        if (void* handle = m_Handle.load(std::memory_order_acquire)) {
            return handle;
        }
        // dlopen is thread-safe and hands out one handle however often it is called; the library
        // stays until the process ends.
        void* handle = dlopen(m_File, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            Fail("cannot be loaded:", "");
        }
        m_Handle.store(handle, std::memory_order_release);
        return handle;
    }

    [[noreturn]] void Fail(const char* problem, const char* name) const
    {
        const char* why = dlerror();
        std::fprintf(stderr, "chase: %s (%s) %s %s%s%s\n", m_What, m_File, problem, name, *name != '\0' ? ": " : "",
                     why != nullptr ? why : "");
        std::_Exit(127);
    }

    const char* m_File;
    const char* m_What;
    std::atomic<void*> m_Handle{nullptr};
};

} // namespace engine

// Defines the C function `Name` of `library` as a call of the library's own, looked up at the
// first call.
#define CHASE_FORWARD(library, Return, Name, Parameters, Arguments)   \
    extern "C" Return Name Parameters                                 \
    {                                                                 \
        static decltype(&Name) const function = (library).Find(&Name, #Name); \
        return function Arguments;                                    \
    }
