#pragma once

#include "src/network/NetworkActor.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace chase {

// A match description: the mode to load and the actors to spawn, in spawn order. The actor list
// is shared with whoever built it, not copied.
class NetworkMatch {
public:
    using ActorList = std::vector<NetworkActor>;

    NetworkMatch(std::uint8_t modeIndex, std::shared_ptr<ActorList> actors)
        : ModeIndex(modeIndex), Actors(std::move(actors))
    {
    }

    std::uint8_t ModeIndex;
    std::shared_ptr<ActorList> Actors = std::make_shared<ActorList>();
};

} // namespace chase
