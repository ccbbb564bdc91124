#pragma once

#include <fmt/core.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The engine log: info, warning and error lines. Misuse of an API is written here as an error
// and otherwise ignored, so tests read the log (through LogCapture) to see that it was noticed.
class Log {
public:
    static void Write(LogLevel level, std::string_view message);

    template <typename... Args>
    static void Info(fmt::format_string<Args...> format, Args&&... args)
    {
        Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
    }

    template <typename... Args>
    static void Warning(fmt::format_string<Args...> format, Args&&... args)
    {
        Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
    }

    template <typename... Args>
    static void Error(fmt::format_string<Args...> format, Args&&... args)
    {
        Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }

    // Lines below this level are not printed (they still reach captures). Headless runs print
    // warnings and errors only, so that stdout stays clean for the JSON summary.
    static void SetPrintLevel(LogLevel level);
    // Sends printed lines to stderr (the default) or drops them entirely.
    static void SetPrintEnabled(bool enabled);

    // Error lines written since the program started (printed or not): a headless run that
    // logged one has failed, whatever else it did.
    static std::size_t ErrorCount();
};

struct LogLine {
    LogLevel Level;
    std::string Message;
};

// Collects every line written while it lives (captures nest; each sees all lines). Used by tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return m_Lines; }
    // Number of lines of the level; with a fragment, only those containing it.
    std::size_t Count(LogLevel level, std::string_view fragment = {}) const;
    bool Contains(LogLevel level, std::string_view fragment) const { return Count(level, fragment) > 0; }
    void Clear() { m_Lines.clear(); }

private:
    friend class Log;
    std::vector<LogLine> m_Lines;
};

} // namespace engine
