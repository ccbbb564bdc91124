/*
 * Keeps the list of ground marks to draw and works out how each one looks this frame. Enabling a
 * decal puts it in one list shared by the program, disabling takes it out, and a renderer walks
 * Visible() and calls Place on each entry. Owners feed SetGround beforehand, and Place turns the
 * stored height into a fade that scales both radius and alpha. A separate count of drawers lets
 * owners ask AnyDrawn before paying for a ground query.
 */
#include "engine/render/GroundDecal.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/VisibleList.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

VisibleList<GroundDecal>& Decals()
{
    // Built on first use. The first decal's constructor calls this, so the list is finished before
    // that decal is and outlives even a decal with static lifetime.
    static VisibleList<GroundDecal> decals;
    return decals;
}

// Up to this share of the fade height a mark keeps its size; above it, it shrinks to this share.
constexpr float SmallestShare = 0.55f;

int& DrawerCount()
{
    static int count = 0;
    return count;
}

} // namespace

// Paired with CountOut in the destructor. Copying is deleted, so no copy can run CountOut without
// having run CountIn.
GroundDecal::GroundDecal() { Decals().CountIn(); }

GroundDecal::~GroundDecal() { Decals().CountOut(); }

const std::vector<GroundDecal*>& GroundDecal::Visible() { return Decals().Visible(); }

bool GroundDecal::AnyDrawn() { return DrawerCount() > 0; }

// Each true needs one matching false. With two drawers, AnyDrawn stays true until both have signed
// off.
void GroundDecal::CountDrawer(bool drawing) { DrawerCount() += drawing ? 1 : -1; }

void GroundDecal::OnEnable() { Decals().Show(this); }
void GroundDecal::OnDisable() { Decals().Hide(this); }

void GroundDecal::SetRadius(float radius)
{
    // Written as a negated comparison so that NaN fails too; infinity needs the second test. A
    // rejected value leaves the old radius in place.
    if (!(radius > 0.0f) || !std::isfinite(radius)) {
        Log::Error("GroundDecal.SetRadius: the radius must be positive and finite, not {}", radius);
        return;
    }
    m_Radius = radius;
}

void GroundDecal::SetRingWidth(float width)
{
    // NaN fails the comparison and the upper bound stops infinity. A width of exactly 1 is allowed
    // and gives an inner radius of 0, a filled disc.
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
    // A caster below its ground point counts as standing on it, which keeps the fade at full
    // strength.
    m_HeightAbove = std::max(0.0f, heightAbove);
}

bool GroundDecal::Place(Mark& mark) const
{
    const float height = m_HasGround ? m_HeightAbove : 0.0f;
    // A fade height of zero or less turns fading off and also avoids the division. At 1.5 m with
    // the default 3 m the fade is 0.5.
    const float fade = m_FadeHeight > 0.0f ? Mathf::Clamp01(1.0f - height / m_FadeHeight) : 1.0f;
    if (fade <= 0.0f) {
        // The mark is left untouched here, so a caller must not read it after false.
        return false;
    }
    mark.Center = m_HasGround ? m_Ground : GetTransform().Position();
    // The size falls linearly from the ground up. With the default radius 0.45 and fade 0.5 the
    // share is 0.775 and the radius about 0.35 m; the default alpha of 0.5 drops to 0.25.
    mark.Radius = m_Radius * Mathf::Lerp(SmallestShare, 1.0f, fade);
    mark.Tint = m_Color;
    mark.Tint.a *= fade;
    mark.InnerRadius = m_Shape == DecalShape::Ring ? 1.0f - m_RingWidth : 0.0f;
    return true;
}

} // namespace engine
