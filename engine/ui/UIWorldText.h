#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Color.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

template <typename T>
class FieldList;

class Camera;

// A text label over the 3D view, anchored to a point of the world: its scene object's position
// plus Offset. It is drawn centred on where that point appears on the screen, at a constant size
// in canvas units, over the scene and under the canvas widgets; it is hidden while the point is
// behind the camera's near plane or farther than MaxDistance.
class UIWorldText : public Component {
public:
    // The settings data may give (see UITypes.cpp).
    static void Describe(FieldList<UIWorldText>& fields);

    std::string_view TypeName() const override { return "UIWorldText"; }

    const std::string& Text() const { return m_Text; }
    void SetText(std::string_view text) { m_Text.assign(text); }
    // Height of a line in canvas units; positive.
    float FontSize() const { return m_FontSize; }
    void SetFontSize(float size);
    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    // World offset (m) from the scene object's position.
    const Vector3& Offset() const { return m_Offset; }
    void SetOffset(const Vector3& offset) { m_Offset = offset; }
    // Farthest distance (m) from the camera at which the label shows; 0 for no limit.
    float MaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float metres);
    bool Shadow() const { return m_Shadow; }
    void SetShadow(bool shadow) { m_Shadow = shadow; }

    // Where the label is drawn on a screen of the given size (points from the bottom-left
    // corner); false when it is hidden (behind the near plane or too far).
    bool ScreenPosition(const Camera& camera, Vector2 screenSize, Vector2& screenPoint) const;

    // Every label that is drawn, in the order they were enabled.
    static const std::vector<UIWorldText*>& Visible();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::string m_Text;
    float m_FontSize = 28.0f;
    Color m_Color = Color::White();
    Vector3 m_Offset;
    float m_MaxDistance = 0.0f;
    bool m_Shadow = true;
};

} // namespace engine
