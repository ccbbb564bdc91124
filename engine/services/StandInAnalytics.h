#pragma once

#include "engine/services/AnalyticsService.h"

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Analytics on the desktop: every event becomes one JSON line ({"event": name, "time": unix
// seconds}) appended to a file, so that a developer can read what a phone would have reported.
// Without a file, or once writing failed (one warning), events are only kept in memory.
class StandInAnalytics : public AnalyticsService {
public:
    void SetOutputFile(std::filesystem::path path) { m_Path = std::move(path); m_WriteFailed = false; }
    const std::filesystem::path& OutputFile() const { return m_Path; }

    void ReportEvent(std::string_view eventName) override;

    // The events reported in this run, oldest first.
    const std::vector<std::string>& Reported() const { return m_Reported; }

private:
    std::filesystem::path m_Path;
    std::vector<std::string> m_Reported;
    bool m_WriteFailed = false;
};

} // namespace engine
