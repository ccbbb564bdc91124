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

// The list of the visible has room for every one that exists, so that showing one (a character
// woken) never allocates.
std::size_t& MeshRendererCount()
{
    static std::size_t count = 0;
    return count;
}

} // namespace

MeshRenderer::MeshRenderer()
{
    std::vector<MeshRenderer*>& visible = VisibleRenderers();
    const std::size_t count = ++MeshRendererCount();
    if (visible.capacity() < count) {
        visible.reserve(std::max(count, 2 * visible.capacity()));
    }
}

MeshRenderer::~MeshRenderer() { --MeshRendererCount(); }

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
