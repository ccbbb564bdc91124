#pragma once

#include "engine/assets/FieldList.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

#include <vector>

namespace engine {
class MeshRenderer;
}

namespace chase {

class Health;

// Shows a character's revive grace (Health::IsProtected): while it lasts, every mesh of the skin
// under m_SkinParent pulses between its own colour and m_GlowColor, m_PulseRate times a second,
// so that the player and everyone chasing them can see that a touch will not catch them yet. When
// the grace ends the meshes get their own colours back.
class ReviveGraceGlow final : public engine::Component {
public:
    static void Describe(engine::FieldList<ReviveGraceGlow>& fields);

    // Whether the meshes are being pulsed now (for tests and tools).
    bool IsGlowing() const { return m_Glowing; }

protected:
    void OnCreate() override;
    void OnLateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Begin();
    void End();

    engine::Transform* m_SkinParent = nullptr;
    engine::Color m_GlowColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_PulseRate = 4.0f;
    // How far (0..1) towards m_GlowColor the pulse goes at its brightest.
    float m_Strength = 0.75f;

    Health* m_Health = nullptr;
    bool m_Glowing = false;
    // The meshes being pulsed and their own colours, taken when the grace began.
    std::vector<engine::WeakHandle<engine::MeshRenderer>> m_Renderers;
    std::vector<engine::Color> m_Colors;
    // Scratch for gathering them.
    std::vector<engine::MeshRenderer*> m_Found;
};

} // namespace chase
