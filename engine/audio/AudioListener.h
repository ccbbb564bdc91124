#pragma once

#include "engine/core/Component.h"

namespace engine {

// The ears of the scene (on the camera): sounds are attenuated by their distance to it and
// panned by its orientation. The most recently enabled listener hears; without one, the
// listener is at the world origin facing +z.
class AudioListener final : public Component {
public:
    std::string_view TypeName() const override { return "AudioListener"; }

    // The listener in use; null when none is enabled.
    static AudioListener* Active();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
