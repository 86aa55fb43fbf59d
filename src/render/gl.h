#pragma once
// The GL entry points the renderer draws with: OpenGL 3.3 core on the desktop, straight from
// the system's libGL (GLVND exports them all), and WebGL 2 (OpenGL ES 3.0) in the browser. The
// renderer keeps to what both have; its shaders differ only in the version line.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#endif

namespace Pelmora::Render {

#ifdef __EMSCRIPTEN__
inline constexpr const char* kShaderVersion = "#version 300 es\n";
#else
inline constexpr const char* kShaderVersion = "#version 330 core\n";
#endif

}  // namespace Pelmora::Render
