#pragma once

#include <string_view>

namespace engine {

// The store the application was installed from, as attribution reports it.
enum class AppStoreType { GooglePlay };

// One connection of the install-attribution service, for one API key.
class AttributionClient {
public:
    virtual ~AttributionClient() = default;
    virtual void SetAppStoreType(AppStoreType store) = 0;
    virtual void Connect() = 0;
};

// The install-attribution service: hands out the client for an API key.
class AttributionService {
public:
    virtual ~AttributionService() = default;
    virtual AttributionClient& GetInstance(std::string_view apiKey) = 0;
};

} // namespace engine
