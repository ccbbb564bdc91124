#pragma once

#include <string>

namespace engine {

// What the mediation service tells about one advert with its callbacks.
struct AdInfo {
    std::string AdUnitId;
    std::string NetworkName; // the network that filled the request
};

struct AdError {
    int Code = 0;
    std::string Message;
};

struct AdReward {
    std::string Label;
    int Amount = 0;
};

} // namespace engine
