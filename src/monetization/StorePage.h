#pragma once

#include <string>

namespace chase {

// The app's page in the app store: the store's web address with the path
// "/store/apps/details" and the application identifier as the query key "id".
std::string StorePageAddress();

} // namespace chase
