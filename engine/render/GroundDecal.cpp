#include "engine/render/GroundDecal.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

std::vector<GroundDecal*>& VisibleDecals()
{
    static std::vector<GroundDecal*> decals;
    return decals;
}

// Up to this share of the fade height a mark keeps its size; above it, it shrinks to this share.
constexpr float SmallestShare = 0.55f;

// The list of the visible has room for every one that exists, so that showing one (a character
// woken) never allocates.
std::size_t& GroundDecalCount()
{
    static std::size_t count = 0;
    return count;
}

int& DrawerCount()
{
    static int count = 0;
    return count;
}

} // namespace

GroundDecal::GroundDecal()
{
    std::vector<GroundDecal*>& visible = VisibleDecals();
    const std::size_t count = ++GroundDecalCount();
    if (visible.capacity() < count) {
        visible.reserve(std::max(count, 2 * visible.capacity()));
    }
}

GroundDecal::~GroundDecal() { --GroundDecalCount(); }

const std::vector<GroundDecal*>& GroundDecal::Visible() { return VisibleDecals(); }

bool GroundDecal::AnyDrawn() { return DrawerCount() > 0; }

void GroundDecal::CountDrawer(bool drawing) { DrawerCount() += drawing ? 1 : -1; }

void GroundDecal::OnEnable() { VisibleDecals().push_back(this); }
void GroundDecal::OnDisable() { std::erase(VisibleDecals(), this); }

void GroundDecal::SetRadius(float radius)
{
    if (!(radius > 0.0f) || !std::isfinite(radius)) {
        Log::Error("GroundDecal.SetRadius: the radius must be positive and finite, not {}", radius);
        return;
    }
    m_Radius = radius;
}

void GroundDecal::SetRingWidth(float width)
{
    if (!(width > 0.0f && width <= 1.0f)) {
        Log::Error("GroundDecal.SetRingWidth: the width is a share of the radius in (0, 1], not {}", width);
        return;
    }
    m_RingWidth = width;
}

void GroundDecal::SetGround(const Vector3& point, float heightAbove)
{
    m_HasGround = true;
    m_Ground = point;
    m_HeightAbove = std::max(0.0f, heightAbove);
}

bool GroundDecal::Place(Mark& mark) const
{
    const float height = m_HasGround ? m_HeightAbove : 0.0f;
    const float fade = m_FadeHeight > 0.0f ? Mathf::Clamp01(1.0f - height / m_FadeHeight) : 1.0f;
    if (fade <= 0.0f) {
        return false;
    }
    mark.Center = m_HasGround ? m_Ground : GetTransform().Position();
    mark.Radius = m_Radius * Mathf::Lerp(SmallestShare, 1.0f, fade);
    mark.Tint = m_Color;
    mark.Tint.a *= fade;
    mark.InnerRadius = m_Shape == DecalShape::Ring ? 1.0f - m_RingWidth : 0.0f;
    return true;
}

} // namespace engine
