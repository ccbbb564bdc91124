#pragma once

#include <string_view>

namespace chase {

// Button queries by name: held this frame, pressed this frame, released this frame.
class INetworkInputBridge {
public:
    virtual ~INetworkInputBridge() = default;

    virtual bool GetButton(std::string_view buttonName) const = 0;
    virtual bool GetButtonDown(std::string_view buttonName) const = 0;
    virtual bool GetButtonUp(std::string_view buttonName) const = 0;
};

} // namespace chase
