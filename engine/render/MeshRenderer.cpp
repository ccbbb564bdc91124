/*
 * Keeps the shared list of primitive shapes to draw and guards their size. Enabling a renderer
 * adds it to the list and disabling removes it; drawing code reads the list through Visible() and
 * takes shape, size and colour from each entry.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/VisibleList.h"

namespace engine {

namespace {

VisibleList<MeshRenderer>& Renderers()
{
    // Created by the first renderer's constructor, so it is destroyed after any renderer, static
    // ones included.
    static VisibleList<MeshRenderer> renderers;
    return renderers;
}

} // namespace

MeshRenderer::MeshRenderer() { Renderers().CountIn(); }

MeshRenderer::~MeshRenderer() { Renderers().CountOut(); }

const std::vector<MeshRenderer*>& MeshRenderer::Visible() { return Renderers().Visible(); }

void MeshRenderer::OnEnable() { Renderers().Show(this); }
void MeshRenderer::OnDisable() { Renderers().Hide(this); }

void MeshRenderer::SetSize(const Vector3& size)
{
    // The negated comparison also catches NaN. All three components are checked for every shape,
    // even a sphere, which uses only x. On failure the previous size stays.
    if (!(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f) || !size.IsFinite()) {
        Log::Error("MeshRenderer.SetSize: every component must be positive and finite, not {}", size);
        return;
    }
    m_Size = size;
}

} // namespace engine
