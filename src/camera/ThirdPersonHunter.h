#pragma once

#include "src/camera/ViewType.h"

namespace chase::Controller::Camera {

// The hunter's camera behind the character: the placement of ThirdPerson with offsets of its
// own, so the hunter can sit closer over the shoulder of the chase.
class ThirdPersonHunter : public ViewType {
public:
    static void Describe(engine::FieldList<ThirdPersonHunter>& fields);

    engine::Vector3 Move() override;

private:
    engine::Vector3 m_LookOffset;
};

} // namespace chase::Controller::Camera
