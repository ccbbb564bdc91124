#pragma once

#include "engine/render/GL.h"

#include <cstdint>

// The vertex attribute slots of the lit programs (their sources are in Renderer.cpp) and of the
// buffers that feed them. Primitive shapes are drawn instanced: colour, model matrix and capsule
// offset come per instance. Static meshes have a colour per vertex and set the model matrix as a
// constant attribute value for each draw. Slots without an array read their constant value.
namespace engine::VertexSlots {

constexpr GLuint Position = 0;
constexpr GLuint Normal = 1;
constexpr GLuint Color = 2;
// Capsules only: +1 or -1 for the end a vertex belongs to (see MeshData::CapSides).
constexpr GLuint CapSide = 3;
// Four slots, one per column.
constexpr GLuint Model = 4;
// Capsules only: how far each end moves (see ShapePlacement).
constexpr GLuint CapOffset = 8;

// Feeds slot from the bound GL_ARRAY_BUFFER: components floats at offsetFloats into each
// element of strideFloats floats.
inline void SetAttribute(GLuint slot, int components, int strideFloats, int offsetFloats)
{
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, components, GL_FLOAT, GL_FALSE, strideFloats * static_cast<GLsizei>(sizeof(float)),
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offsetFloats) * sizeof(float)));
}

} // namespace engine::VertexSlots
