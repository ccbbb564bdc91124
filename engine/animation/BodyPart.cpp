/*
 * Checks the size of a bone's mesh before storing it, both at construction and on later changes.
 */
#include "engine/animation/BodyPart.h"

#include "engine/core/Log.h"

namespace engine {

BodyPart::BodyPart(BodyShape shape, const Vector3& size, const Vector3& center, const Color& color)
    : m_Shape(shape), m_Center(center), m_Color(color)
{
    // A refused size leaves the default 0.1 on each axis.
    SetSize(size);
}

void BodyPart::SetSize(const Vector3& size)
{
    if (!size.IsFinite() || size.x < 0.0f || size.y < 0.0f || size.z < 0.0f) {
        Log::Error("BodyPart: size {} refused; sizes are finite and not negative", size);
        return;
    }
    m_Size = size;
}

} // namespace engine
