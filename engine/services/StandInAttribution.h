#pragma once

#include "engine/services/AttributionService.h"

#include <optional>

namespace engine {

// Install attribution on the desktop: there is no install to attribute, so the stand-in only
// records that the game connected and for which store (the key is taken and never kept or shown).
class StandInAttribution : public AttributionService, private AttributionClient {
public:
    AttributionClient& GetInstance(std::string_view apiKey) override;

    int ConnectCount() const { return m_ConnectCount; }
    int InstanceRequests() const { return m_InstanceRequests; }
    std::optional<AppStoreType> Store() const { return m_Store; }

private:
    void SetAppStoreType(AppStoreType store) override { m_Store = store; }
    void Connect() override;

    int m_InstanceRequests = 0;
    int m_ConnectCount = 0;
    std::optional<AppStoreType> m_Store;
};

} // namespace engine
