/*
 * Pulses mesh colours by asking the health component at each late update whether the grace is on,
 * rather than by listening for events. The first protected update runs Begin, which records the
 * renderers and their colours; each update of the grace then mixes from those recorded colours,
 * and End writes them back. m_Glowing separates the two states, and m_Renderers and m_Colors stay
 * parallel by index throughout.
 */
#include "src/characters/ReviveGraceGlow.h"

#include "src/characters/Health.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>
#include <numbers>

namespace chase {

namespace {

// Meshes a humanoid skin has, with room to spare: gathering them allocates nothing after the
// first grace.
constexpr std::size_t TypicalMeshes = 32;

// Alpha stays that of the first colour, so a pulse leaves a mesh's transparency alone.
engine::Color Mix(const engine::Color& from, const engine::Color& to, float t)
{
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t, from.a};
}

} // namespace

void ReviveGraceGlow::Describe(engine::FieldList<ReviveGraceGlow>& fields)
{
    fields.Add("m_SkinParent", &ReviveGraceGlow::m_SkinParent);
    fields.Add("m_GlowColor", &ReviveGraceGlow::m_GlowColor);
    fields.Add("m_PulseRate", &ReviveGraceGlow::m_PulseRate);
    fields.Add("m_Strength", &ReviveGraceGlow::m_Strength);
}

void ReviveGraceGlow::OnCreate()
{
    m_Health = GetComponent<Health>();
    m_Renderers.reserve(TypicalMeshes);
    m_Colors.reserve(TypicalMeshes);
    m_Found.reserve(TypicalMeshes);
}

void ReviveGraceGlow::OnLateUpdate()
{
    const bool protectedNow = m_Health != nullptr && m_Health->IsProtected();
    if (protectedNow && !m_Glowing) {
        Begin();
    } else if (!protectedNow && m_Glowing) {
        End();
    }
    if (!m_Glowing) {
        return;
    }
    // 0 at the start of the grace, then up and down m_PulseRate times a second.
    const double phase = static_cast<double>(m_Health->GraceRemaining()) * m_PulseRate;
    // With m_PulseRate 4 and 0.125 s remaining, phase is 0.5, the cosine is -1 and t is the full
    // m_Strength; at 0 s remaining t is 0, so the pulse runs out on the meshes' own colours.
    const float t = m_Strength * static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * phase));
    for (std::size_t i = 0; i < m_Renderers.size(); ++i) {
        // A mesh destroyed during the grace is skipped but keeps its slot, so the indices still
        // match m_Colors.
        if (engine::MeshRenderer* renderer = m_Renderers[i].Get()) {
            renderer->SetColor(Mix(m_Colors[i], m_GlowColor, t));
        }
    }
}

void ReviveGraceGlow::OnDisable() { End(); }

void ReviveGraceGlow::OnDestroy() { End(); }

void ReviveGraceGlow::Begin()
{
    m_Glowing = true;
    m_Renderers.clear();
    m_Colors.clear();
    const engine::Transform* parent = m_SkinParent != nullptr ? m_SkinParent : &GetTransform();
    m_Found.clear();
    parent->GetSceneObject().GetComponentsInChildren(m_Found, true);
    for (engine::MeshRenderer* renderer : m_Found) {
        m_Renderers.emplace_back(renderer);
        m_Colors.push_back(renderer->GetColor());
    }
}

void ReviveGraceGlow::End()
{
    // OnDisable and OnDestroy both come here, so a second call must find nothing to do.
    if (!m_Glowing) {
        return;
    }
    m_Glowing = false;
    for (std::size_t i = 0; i < m_Renderers.size(); ++i) {
        if (engine::MeshRenderer* renderer = m_Renderers[i].Get()) {
            renderer->SetColor(m_Colors[i]);
        }
    }
    m_Renderers.clear();
    m_Colors.clear();
}

} // namespace chase
