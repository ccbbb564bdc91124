#pragma once

// The OpenGL API without a loader: desktop Linux links libGL (GLVND) and calls the functions by
// their prototypes; Android links GLES 3. Code using it stays within what OpenGL ES 3.0 accepts.
#if defined(__ANDROID__)
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#endif
