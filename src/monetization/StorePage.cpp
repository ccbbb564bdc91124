#include "src/monetization/StorePage.h"

#include "engine/platform/AppInfo.h"

namespace chase {

std::string StorePageAddress()
{
    // Both parts are checked when the build is configured (a host; a package name, which needs
    // no escaping in a query), and a package name read on the phone follows the same rules.
    std::string address(engine::AppInfo::StoreHost());
    return address.append("/store/apps/details?id=").append(engine::AppInfo::Identifier());
}

} // namespace chase
