#pragma once

#include <string_view>

namespace engine {

// The analytics service: named events, nothing more.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void ReportEvent(std::string_view eventName) = 0;
};

} // namespace engine
