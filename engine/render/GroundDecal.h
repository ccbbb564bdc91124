#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <string_view>
#include <vector>

namespace engine {

template <typename T>
class FieldList;

enum class DecalShape { Blob, Ring };

// A round mark lying flat on the ground: the soft shadow under a character (Blob, darkest in the
// middle) or a marker around someone's feet (Ring, an outer band of RingWidth). The renderer
// draws every visible decal in one call over the opaque scene, blended, so it darkens or tints
// whatever floor is under it.
//
// The mark lies at the decal's ground point: where its owner last put it with SetGround, or, until
// then, below the object at the object's own height. The higher the object is above that point,
// the fainter and smaller the mark, as a shadow of someone in the air would be.
// Drawn while enabled on an object active in the hierarchy.
class GroundDecal : public Component {
public:
    GroundDecal();
    GroundDecal(const GroundDecal&) = delete;
    GroundDecal& operator=(const GroundDecal&) = delete;
    ~GroundDecal() override;

    static void Describe(FieldList<GroundDecal>& fields);

    std::string_view TypeName() const override { return "GroundDecal"; }

    DecalShape Shape() const { return m_Shape; }
    void SetShape(DecalShape shape) { m_Shape = shape; }
    // Outer radius on the ground (m); must be positive.
    float Radius() const { return m_Radius; }
    void SetRadius(float radius);
    // A Ring's band, as a share of the radius, in (0, 1].
    float RingWidth() const { return m_RingWidth; }
    void SetRingWidth(float width);
    // Colour and strength (alpha) of the mark where it is strongest.
    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    // Height above the ground (m) at which the mark has faded out.
    float FadeHeight() const { return m_FadeHeight; }

    // Where the mark lies (world), and how far above it the thing that casts it is (m).
    void SetGround(const Vector3& point, float heightAbove);
    // Back to lying at the object's own position.
    void ClearGround() { m_HasGround = false; }

    // What the renderer draws: centre on the ground, radius and colour after the fade by height.
    struct Mark {
        Vector3 Center;
        float Radius = 0.0f;
        Color Tint;
        float InnerRadius = 0.0f; // share of Radius where a ring begins; 0 for a blob
    };
    // False when the mark has faded out entirely.
    bool Place(Mark& mark) const;

    // Every decal that is drawn, in the order they were enabled.
    static const std::vector<GroundDecal*>& Visible();

    // Whether anything draws decals: a renderer counts from its Initialize to its Shutdown.
    // Without one (a headless run, a test) nobody reads a mark's ground, and an owner that pays
    // for finding it (a physics query each frame) may leave it as it is.
    static bool AnyDrawn();
    // For renderers: one more (true) or one fewer (false) that draws decals.
    static void CountDrawer(bool drawing);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    DecalShape m_Shape = DecalShape::Blob;
    float m_Radius = 0.45f;
    float m_RingWidth = 0.2f;
    Color m_Color{0.0f, 0.0f, 0.0f, 0.5f};
    float m_FadeHeight = 3.0f;
    bool m_HasGround = false;
    Vector3 m_Ground;
    float m_HeightAbove = 0.0f;
};

} // namespace engine
