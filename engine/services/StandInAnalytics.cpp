/*
 * Remembers every reported event and, while a file is set and writing works, appends it there as a
 * line of JSON. The first failed write stops further writing until SetOutputFile is called again.
 */
#include "engine/services/StandInAnalytics.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {

void StandInAnalytics::ReportEvent(std::string_view eventName)
{
    m_Reported.emplace_back(eventName);
    if (m_Path.empty() || m_WriteFailed) {
        return;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const nlohmann::json line = {{"event", eventName},
                                 {"time", std::chrono::duration_cast<std::chrono::seconds>(now).count()}};
    // dump escapes quotes and line breaks in the name, so one event stays on one line.
    const std::string text = line.dump() + "\n";
    std::FILE* file = std::fopen(m_Path.c_str(), "a");
    const bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int error = errno;
    if (file != nullptr && std::fclose(file) != 0) {
        m_WriteFailed = true;
    }
    if (!written || m_WriteFailed) {
        m_WriteFailed = true;
        Log::Warning("Analytics: cannot append to '{}' ({}); events are no longer written", m_Path.string(),
                     std::strerror(error));
    }
}

} // namespace engine
