/*
 * Hands each log line to every live capture and then, if it passes the print filter, to an spdlog
 * logger that writes to stderr, or to logcat on Android. The logger, filter, error count and
 * capture list share one state object. Captures enter that list by address when constructed and
 * leave it when destroyed, so they may end in any order.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#if defined(__ANDROID__)
#include <spdlog/sinks/android_sink.h>
#endif
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

namespace engine {

namespace {

struct LogState {
    std::shared_ptr<spdlog::logger> Printer;
    std::vector<LogCapture*> Captures;
    LogLevel PrintLevel = LogLevel::Info;
    bool PrintEnabled = true;
    std::size_t ErrorCount = 0;
};

// Built on first use, so a line logged during static initialisation already finds a working
// logger.
LogState& State()
{
    static LogState state = [] {
        LogState s;
#if defined(__ANDROID__)
        // An app's stderr goes nowhere; logcat shows the lines under the tag "chase".
        s.Printer = spdlog::android_logger_mt("chase", "chase");
        s.Printer->set_pattern("%v");
#else
        s.Printer = spdlog::stderr_color_mt("chase");
        s.Printer->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
#endif
        return s;
    }();
    return state;
}

spdlog::level::level_enum ToSpdlog(LogLevel level)
{
    switch (level) {
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::err;
}

} // namespace

void Log::Write(LogLevel level, std::string_view message)
{
    LogState& state = State();
    if (level == LogLevel::Error) {
        ++state.ErrorCount;
    }
    for (LogCapture* capture : state.Captures) {
        // Each capture gets its own copy of the text, since the view may not outlive this call.
        capture->m_Lines.push_back(LogLine{level, std::string(message)});
    }
    // Relies on LogLevel being declared in rising severity: with PrintLevel at Warning, Info is
    // dropped while Warning and Error are printed.
    if (state.PrintEnabled && level >= state.PrintLevel) {
        // The message goes in as an argument, not as the format, so braces in it are printed as
        // they are.
        state.Printer->log(ToSpdlog(level), "{}", message);
    }
}

void Log::SetPrintLevel(LogLevel level) { State().PrintLevel = level; }

void Log::SetPrintEnabled(bool enabled) { State().PrintEnabled = enabled; }

std::size_t Log::ErrorCount() { return State().ErrorCount; }

LogCapture::LogCapture() { State().Captures.push_back(this); }

LogCapture::~LogCapture()
{
    auto& captures = State().Captures;
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

std::size_t LogCapture::Count(LogLevel level, std::string_view fragment) const
{
    return static_cast<std::size_t>(std::count_if(m_Lines.begin(), m_Lines.end(), [&](const LogLine& line) {
        return line.Level == level && (fragment.empty() || line.Message.find(fragment) != std::string::npos);
    }));
}

} // namespace engine
