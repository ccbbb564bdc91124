#include "engine/render/MeshRenderer.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

namespace {

std::vector<MeshRenderer*>& VisibleRenderers()
{
    static std::vector<MeshRenderer*> renderers;
    return renderers;
}

} // namespace

const std::vector<MeshRenderer*>& MeshRenderer::Visible() { return VisibleRenderers(); }

void MeshRenderer::OnEnable() { VisibleRenderers().push_back(this); }
void MeshRenderer::OnDisable() { std::erase(VisibleRenderers(), this); }

void MeshRenderer::SetSize(const Vector3& size)
{
    if (!(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f) || !size.IsFinite()) {
        Log::Error("MeshRenderer.SetSize: every component must be positive and finite, not {}", size);
        return;
    }
    m_Size = size;
}

} // namespace engine
