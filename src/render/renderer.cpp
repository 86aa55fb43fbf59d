#include "render/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/fx/mesh_renderer.h"
#include "platform/fx/particle_emitter.h"
#include "platform/fx/scenery.h"
#include "platform/prefs/prefs_store.h"
#include "platform/spline/path_spline.h"
#include "platform/ui/screen.h"
#include "platform/ui/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "platform/ui/world_text.h"
#include "render/font.h"
#include "render/gl.h"
#include "render/hud_painter.h"
#include "render/shapes.h"
#include "render/ui_layout.h"

namespace Pelmora::Render {

using namespace Pelmora::Platform;

namespace {

// Column-major 4x4 matrix, as OpenGL takes it.
struct Mat4 {
  std::array<float, 16> m{};
  float& at(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }
  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int rr = 0; rr < 4; ++rr) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
        r.at(rr, c) = s;
      }
    return r;
  }
};

// Camera space keeps the game's axes (x right, y up, z forward into the screen).
Mat4 View(Vector3 eye, Quaternion rotation) {
  Vector3 r = rotation * Vector3::right(), u = rotation * Vector3::up(), f = rotation * Vector3::forward();
  Mat4 v;
  const Vector3 rows[3] = {r, u, f};
  for (int i = 0; i < 3; ++i) {
    v.at(i, 0) = rows[i].x;
    v.at(i, 1) = rows[i].y;
    v.at(i, 2) = rows[i].z;
    v.at(i, 3) = -Vector3::Dot(rows[i], eye);
  }
  v.at(3, 3) = 1;
  return v;
}

// Perspective for a z-forward camera space: near maps to -1, far to +1.
Mat4 Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane) {
  float f = 1.0f / std::tan(fovDegrees * 0.5f * Mathf::Deg2Rad);
  Mat4 p;
  p.at(0, 0) = f / aspect;
  p.at(1, 1) = f;
  p.at(2, 2) = (farPlane + nearPlane) / (farPlane - nearPlane);
  p.at(2, 3) = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
  p.at(3, 2) = 1;
  return p;
}

Mat4 Ortho(float width, float height) {
  Mat4 o;
  o.at(0, 0) = 2.0f / width;
  o.at(1, 1) = 2.0f / height;
  o.at(2, 2) = -1;
  o.at(0, 3) = -1;
  o.at(1, 3) = -1;
  o.at(3, 3) = 1;
  return o;
}

const char* const kVersion = kShaderVersion;

// Shapes come already placed in the world (one batch for all of them), with the glow of the
// fire lights worked out on our side: per vertex on the ground, at the centre of every smaller
// shape. The shader adds the sun and the sky. The software renderer runs vertex shaders on one
// thread, so they are kept short.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aGlow;
uniform mat4 uViewProj;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uGlowPass;  // 1: only the glow's share of the colour, to be added onto what is drawn
out vec4 vColor;
out vec3 vWorld;
void main() {
  vec4 world = vec4(aPos, 1.0);
  vec3 n = aNormal;
  vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  light += uSunColor * max(dot(n, -uSunDirection), 0.0);
  light += aGlow;
  vColor = uGlowPass > 0.5 ? vec4(aColor.rgb * aGlow, 1.0) : vec4(aColor.rgb * light, aColor.a);
  vWorld = world.xyz;
  gl_Position = uViewProj * world;
}
)";

// The haze of these shapes is worked out per pixel: a plane's cells are large (the far ground's
// are 50 units), and a haze interpolated between their corners differs from that of a finer
// plane beside it, which showed the smaller plane's edges as seams in the ground.
const char* const kMeshHazeFragment = R"(
precision highp float;
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uGlowPass;
out vec4 fragColor;
void main() {
  float fog = clamp((length(vWorld - uEye) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  fragColor = uGlowPass > 0.5 ? vec4(vColor.rgb * (1.0 - fog), 1.0) : vec4(mix(vColor.rgb, uFogColor, fog), vColor.a);
}
)";

// The other shapes are drawn as copies of one mesh per shape uploaded once, and per copy its
// place, axes, scale, colour and the glow of the lights at its centre. Scale goes on before the
// turn, and the normals through the inverse of it, as a placed vertex would have it. The copies
// come as instance attributes, or in batches from a uniform block (see CopyDrawing): `Fetch`
// reads the copy a vertex belongs to.
const char* const kCopyInstanced = R"(
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 iPosition;
layout(location = 3) in vec3 iScale;
layout(location = 4) in vec3 iRight;
layout(location = 5) in vec3 iUp;
layout(location = 6) in vec3 iForward;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec3 iGlow;
void Fetch() {}
)";

// A batch's copies, six vectors each: the place and the glow's red, the scale and its green, the
// right axis and its blue, the up and forward axes, the colour. The batch's mesh is the shape's
// repeated once per copy, each vertex with the number of its copy after its normal.
const char* const kCopyBatched = R"(
layout(location = 1) in vec4 aNormalCopy;
layout(std140) uniform Copies { vec4 uCopies[COPY_VECTORS]; };
vec3 aNormal, iPosition, iScale, iRight, iUp, iForward, iGlow;
vec4 iColor;
void Fetch() {
  int c = int(aNormalCopy.w) * 6;
  vec4 placeRed = uCopies[c], scaleGreen = uCopies[c + 1], rightBlue = uCopies[c + 2];
  aNormal = aNormalCopy.xyz;
  iPosition = placeRed.xyz;
  iScale = scaleGreen.xyz;
  iRight = rightBlue.xyz;
  iUp = uCopies[c + 3].xyz;
  iForward = uCopies[c + 4].xyz;
  iColor = uCopies[c + 5];
  iGlow = vec3(placeRed.w, scaleGreen.w, rightBlue.w);
}
)";

const char* const kCopyVertex = R"(
layout(location = 0) in vec4 aPosAlpha;
uniform mat4 uViewProj;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 vColor;
void main() {
  Fetch();
  mat3 axes = mat3(iRight, iUp, iForward);
  vec3 world = iPosition + axes * (aPosAlpha.xyz * iScale);
  vec3 n = normalize(axes * (aNormal / iScale));
  vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  light += uSunColor * max(dot(n, -uSunDirection), 0.0);
  light += iGlow;
  float fog = clamp((length(world - uEye) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  vColor = vec4(mix(iColor.rgb * light, uFogColor, fog), iColor.a * aPosAlpha.w);
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* const kMeshFragment = R"(
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The particles come as instance attributes, or in batches from a uniform block: per particle
// its centre and size, then its colour; the batch's quads carry the number of their particle.
const char* const kParticleInstanced = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCentreSize;
layout(location = 2) in vec4 iColor;
void Fetch() {}
)";

const char* const kParticleBatched = R"(
layout(location = 0) in vec3 aCornerCopy;
layout(std140) uniform Particles { vec4 uParticles[PARTICLE_VECTORS]; };
vec2 aCorner;
vec4 iCentreSize, iColor;
void Fetch() {
  int c = int(aCornerCopy.z) * 2;
  aCorner = aCornerCopy.xy;
  iCentreSize = uParticles[c];
  iColor = uParticles[c + 1];
}
)";

const char* const kParticleVertex = R"(
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  Fetch();
  vec3 p = iCentreSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * (iCentreSize.w * 0.5);
  vCorner = aCorner;
  vColor = iColor;
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* const kParticleFragment = R"(
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = length(vCorner);
  float a = vColor.a * clamp((1.0 - r) * 2.5, 0.0, 1.0);
  if (a <= 0.004) discard;
  fragColor = vec4(vColor.rgb, a);
}
)";

// The painter's vertices: flat pieces, rounded rects measured in pixels, and glyphs.
const char* const kPaintVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec4 aShape;
layout(location = 3) in vec2 aMode;
uniform mat4 uMatrix;
out vec4 vColor;
out vec4 vShape;
out vec2 vMode;
void main() {
  vColor = aColor;
  vShape = aShape;
  vMode = aMode;
  gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

const char* const kPaintFragment = R"(
precision mediump float;
in vec4 vColor;
in vec4 vShape;
in vec2 vMode;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  float a = vColor.a;
  if (vMode.x < 0.5) {
    vec2 q = abs(vShape.xy) - (vShape.zw - vec2(vMode.y));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vMode.y;
    a *= clamp(0.5 - d, 0.0, 1.0);
  } else if (vMode.x < 1.5) {
    a *= texture(uAtlas, vShape.xy).r;
  } else if (vMode.x > 2.5) {
    a *= clamp(1.0 - dot(vShape.xy, vShape.xy), 0.0, 1.0);
  }
  if (a <= 0.002) discard;
  fragColor = vec4(vColor.rgb, a);
}
)";

// A shader from its parts, after the version line.
GLuint Compile(GLenum kind, std::initializer_list<const char*> body, const char* what) {
  GLuint s = glCreateShader(kind);
  std::vector<const char*> parts{kVersion};
  parts.insert(parts.end(), body.begin(), body.end());
  glShaderSource(s, static_cast<GLsizei>(parts.size()), parts.data(), nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    glDeleteShader(s);
    throw std::runtime_error(std::string("the ") + what + " shader does not compile: " + log);
  }
  return s;
}

GLuint Program(std::initializer_list<const char*> vertex, const char* fragment, const char* what) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, what);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, {fragment}, what);
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    glDeleteProgram(p);
    throw std::runtime_error(std::string("the ") + what + " shaders do not link: " + log);
  }
  return p;
}

void* Offset(size_t bytes) { return reinterpret_cast<void*>(bytes); }

void FloatAttrib(GLuint index, int count, size_t stride, size_t offset, bool perInstance) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), Offset(offset));
  glVertexAttribDivisor(index, perInstance ? 1 : 0);
}

// One shape to draw this frame.
struct PlacedShape {
  const MeshRenderer* renderer;
  size_t slot;     // which mesh (shape and detail)
  float distance;  // from the eye, squared
};

struct BatchVertex {
  float x, y, z;
  float nx, ny, nz;
  float r, g, b, a;
  float gr, gg, gb;  // glow of the point lights
};

// A point light as the shapes see it: colour times intensity, fading to nothing at its range.
struct LightPick {
  Vector3 position;
  float range;
  Color color;
  float distance;  // from the eye
};

// Light reaching a point from the lights; `normal` null for a shape lit as a whole.
Vector3 Glow(const std::vector<LightPick>& lights, Vector3 at, const Vector3* normal) {
  Vector3 sum;
  for (const LightPick& l : lights) {
    Vector3 d = l.position - at;
    float dist = d.magnitude();
    if (dist >= l.range) continue;
    float fall = 1.0f - dist / l.range;
    float facing = normal ? 0.35f + 0.65f * std::max(0.0f, Vector3::Dot(*normal, d / std::max(dist, 1e-4f))) : 0.7f;
    float k = fall * fall * facing;
    sum += Vector3{l.color.r, l.color.g, l.color.b} * k;
  }
  return sum;
}

// A vertex of the shape meshes drawn as copies: the alpha rides with the position, the number
// of its copy in a batch with the normal.
struct MeshVertex {
  float x, y, z, alpha;
  float nx, ny, nz, copy;
};

// One copy of an instanced shape.
struct ShapeInstance {
  float position[3];
  float scale[3];
  float right[3], up[3], forward[3];  // the object's turned axes, unit length
  float color[4];
  float glow[3];
};

// Where a slot's triangles are in the index buffer of the instanced meshes.
struct SlotRange {
  size_t firstIndex = 0;
  size_t indexCount = 0;
};

struct Batch {
  std::vector<BatchVertex> vertices;
  std::vector<uint32_t> indices;
  void Clear() {
    vertices.clear();
    indices.clear();
  }
};

struct ParticleInstance {
  float centreSize[4];
  float color[4];
};

// A batch fills at most a uniform block of 16 KiB, which every OpenGL ES 3.0 implementation takes.
constexpr size_t kBlockBytes = 16384;
constexpr size_t kCopyVectors = 6;  // a shape's copy in a batch (see kCopyBatched)
constexpr size_t kCopyBytes = kCopyVectors * 4 * sizeof(float);
constexpr size_t kCopiesPerBatch = kBlockBytes / kCopyBytes;                   // 170
constexpr size_t kParticlesPerBatch = kBlockBytes / sizeof(ParticleInstance);  // 512

// One draw of copies of a mesh: from copy `first` of this frame's instance buffer (instanced),
// or from the batch at byte `first` of this frame's uniform block buffer (batched).
struct CopyDraw {
  size_t slot;
  bool mirrored;
  size_t first, count;
};

size_t AlignUp(size_t n, size_t alignment) { return (n + alignment - 1) / alignment * alignment; }

struct Particle {
  Vector3 position;
  Vector3 velocity;
  float age = 0, life = 1, size = 0.5f;
  Color color, endColor;
};

struct EmitterState {
  Ref<ParticleEmitter> emitter;
  std::vector<Particle> particles;
  float carry = 0;  // fraction of a particle owed to the next step
  bool seen = false;
};

constexpr size_t kMaxParticles = 20000;
// Buffers per shape: every shape, then coarser sphere, cylinder, cone and disc for far ones.
constexpr size_t kShapeCount = 7;
constexpr MeshRenderer::Shape kCoarseShapes[] = {MeshRenderer::Shape::Sphere, MeshRenderer::Shape::Cylinder,
                                                 MeshRenderer::Shape::Cone, MeshRenderer::Shape::Disc};
constexpr size_t kShapeSlots = kShapeCount + std::size(kCoarseShapes);
// Steps around a round shape near the eye, and far from it. The software renderer shades
// vertices on one thread: a village of composed units keeps them few.
constexpr int kFullSegments = 10;
constexpr int kLowSegments = 6;
// The coarse slot of a round shape, or its own slot for the others.
size_t CoarseSlot(size_t slot) {
  for (size_t i = 0; i < std::size(kCoarseShapes); ++i) {
    if (static_cast<size_t>(kCoarseShapes[i]) == slot) return kShapeCount + i;
  }
  return slot;
}
// Round shapes smaller than this on screen (radius, pixels) take the coarse mesh.
constexpr float kLowDetailPixels = 9;

// What the camera sees, for skipping shapes outside it and choosing their detail.
struct ViewVolume {
  Vector3 eye, right, up, forward;
  float tanX = 1, tanY = 1;  // half-angle tangents
  float nearPlane = 0.3f, farPlane = 1000;
  float pixelsPerUnit = 1;  // on-screen pixels of one world unit at depth 1

  // -1: outside; otherwise the radius on screen in pixels.
  float Project(Vector3 centre, float radius) const {
    Vector3 c = centre - eye;
    float x = Vector3::Dot(c, right), y = Vector3::Dot(c, up), z = Vector3::Dot(c, forward);
    if (z + radius < nearPlane || z - radius > farPlane) return -1;
    if ((std::fabs(x) - tanX * z) / std::sqrt(1 + tanX * tanX) > radius) return -1;
    if ((std::fabs(y) - tanY * z) / std::sqrt(1 + tanY * tanY) > radius) return -1;
    return z > 1e-3f ? radius / z * pixelsPerUnit : 1e9f;
  }
};
constexpr size_t kMaxLights = 32;
// Cells per side of a plane whose lights' glow is drawn apart: the glow adds onto the plane's own
// colour, so only the cells it reaches need the fine grid, and the rest of the plane (lit alike
// all over) takes few triangles. A divisor of the fine grid's 32, so its corners are the fine
// grid's vertices.
constexpr int kCoarsePlaneCells = 8;  // the nearest to the eye light the world

// The game's sun: from high above, a little from the camera's left.
const Vector3 kSunDirection = Vector3{0.35f, -1.0f, 0.45f}.normalized();
constexpr Color kSky{0.55f, 0.78f, 0.96f, 1};

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The sky and haze of the scenes: their first Atmosphere, or a plain sky with a far haze.
struct SkyLook {
  Color top = kSky, horizon = kSky;
  float fogStart = 0, fogEnd = 400;
};

// A track's band, sampled once: the points of its path brought down to the ground.
struct TrackShape {
  const PathSpline* path = nullptr;
  float length = -1, width = 0, height = 0;
  Vector3 origin;
  std::vector<Vector3> points;  // along the path, closed paths ending where they began
  Vector3 centre;
  float radius = 0;
};

}  // namespace

struct Renderer::Impl {
  Font font;
  CopyDrawing copyDrawing;
  GLuint meshProgram = 0, particleProgram = 0, paintProgram = 0;
  std::array<ShapeMesh, kShapeSlots> meshes;
  ShapeMesh coarsePlane;  // the plane under a glow drawn apart
  GLuint meshVao = 0, meshVertices = 0, meshIndices = 0;
  GLuint copyProgram = 0;
  // The copies' instance buffer, or their uniform block buffer when batched.
  GLuint shapeVao = 0, shapeVertices = 0, shapeIndices = 0, shapeInstances = 0;
  size_t shapeInstanceCapacity = 0;               // bytes of the instance buffer
  size_t blockAlignment = 256;                    // of a batch's offset in a uniform block buffer, bytes
  std::array<SlotRange, kShapeSlots> slotRanges;  // one copy's triangles
  std::vector<ShapeInstance> instances;           // this frame's, opaque then see-through
  std::vector<float> copyBatches;                 // the same in batches, when batched
  std::vector<CopyDraw> copyDraws;                // this frame's, in the order they are drawn
  size_t nextCopyDraw = 0;
  // The particles' corners (with their number in a batch when batched) and their instance or
  // uniform block buffer.
  GLuint particleVao = 0, particleCorners = 0, particleInstances = 0;
  size_t particleCapacity = 0;  // bytes of the uniform block buffer
  GLuint paintVao = 0, paintBuffer = 0, atlas = 0;
  std::unordered_map<const ParticleEmitter*, EmitterState> emitters;
  uint32_t randomState = 0x2545F491u;  // our own generator: the game's draws stay untouched
  std::vector<PlacedShape> opaqueShapes, transparentShapes;
  std::vector<LightPick> lights;  // this frame's, nearest the eye first
  Batch batch;
  std::vector<ParticleInstance> particleBatch;
  HudPainter painter;
  HudPainter canvasPainter;             // scratch for the world canvases' texts and icons
  std::vector<PaintVertex> worldPaint;  // the world canvases' triangles, in world units
  std::unordered_map<const PathTrack*, TrackShape> tracks;
  Batch decals;  // tracks, markers: flat on the ground, under every other see-through shape
  SkyLook sky;
  std::vector<PaintVertex> skyVertices;
  Vector3 eyeNow;  // this frame's eye

  Impl(const std::string& fontPath, CopyDrawing copies)
      : font(fontPath), copyDrawing(copies), painter(font), canvasPainter(font) {}

  bool batched() const { return copyDrawing == CopyDrawing::Batched; }

  float Random01() {
    randomState ^= randomState << 13;
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;
    return static_cast<float>(randomState & 0xFFFFFF) / static_cast<float>(0x1000000);
  }

  void Init() {
    meshProgram = Program({kMeshVertex}, kMeshHazeFragment, "shape");
    paintProgram = Program({kPaintVertex}, kPaintFragment, "HUD");
    const std::string sizes = "#define COPY_VECTORS " + std::to_string(kCopiesPerBatch * kCopyVectors) +
                              "\n#define PARTICLE_VECTORS " + std::to_string(kParticlesPerBatch * 2) + "\n";
    copyProgram =
        Program({sizes.c_str(), batched() ? kCopyBatched : kCopyInstanced, kCopyVertex}, kMeshFragment, "copied shape");
    particleProgram = Program({sizes.c_str(), batched() ? kParticleBatched : kParticleInstanced, kParticleVertex},
                              kParticleFragment, "particle");
    if (batched()) {
      glUniformBlockBinding(copyProgram, glGetUniformBlockIndex(copyProgram, "Copies"), 0);
      glUniformBlockBinding(particleProgram, glGetUniformBlockIndex(particleProgram, "Particles"), 0);
      GLint alignment = 0;
      glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
      // A power of two: any larger one is a multiple of it.
      blockAlignment = std::max<size_t>(16, static_cast<size_t>(alignment));
    }
    for (size_t slot = 0; slot < kShapeSlots; ++slot) {
      meshes[slot] = slot < kShapeCount ? BuildShape(static_cast<MeshRenderer::Shape>(slot), kFullSegments)
                                        : BuildShape(kCoarseShapes[slot - kShapeCount], kLowSegments);
    }
    // The plane is seen from both sides: its underside is a second, reversed copy.
    coarsePlane = BuildPlane(kCoarsePlaneCells);
    for (ShapeMesh* plane : {&meshes[static_cast<size_t>(MeshRenderer::Shape::Plane)], &coarsePlane}) {
      size_t top = plane->vertices.size(), topIndices = plane->indices.size();
      for (size_t i = 0; i < top; ++i)
        plane->vertices.push_back({plane->vertices[i].position, -plane->vertices[i].normal});
      for (size_t i = 0; i < topIndices; i += 3) {
        const uint32_t base = static_cast<uint32_t>(top);
        plane->indices.insert(plane->indices.end(),
                              {plane->indices[i] + base, plane->indices[i + 2] + base, plane->indices[i + 1] + base});
      }
    }
    glGenVertexArrays(1, &meshVao);
    glBindVertexArray(meshVao);
    glGenBuffers(1, &meshVertices);
    glBindBuffer(GL_ARRAY_BUFFER, meshVertices);
    FloatAttrib(0, 3, sizeof(BatchVertex), offsetof(BatchVertex, x), false);
    FloatAttrib(1, 3, sizeof(BatchVertex), offsetof(BatchVertex, nx), false);
    FloatAttrib(2, 4, sizeof(BatchVertex), offsetof(BatchVertex, r), false);
    FloatAttrib(3, 3, sizeof(BatchVertex), offsetof(BatchVertex, gr), false);
    glGenBuffers(1, &meshIndices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIndices);

    // Every shape but the plane in one vertex and one index buffer, for good: once, or a batch's
    // copies of it one after the other.
    std::vector<MeshVertex> shapeVerts;
    std::vector<uint32_t> shapeIdx;
    const size_t copies = batched() ? kCopiesPerBatch : 1;
    for (size_t slot = 0; slot < kShapeSlots; ++slot) {
      if (slot == static_cast<size_t>(MeshRenderer::Shape::Plane)) continue;
      slotRanges[slot] = {shapeIdx.size(), meshes[slot].indices.size()};
      for (size_t copy = 0; copy < copies; ++copy) {
        const uint32_t base = static_cast<uint32_t>(shapeVerts.size());
        for (const ShapeVertex& v : meshes[slot].vertices) {
          shapeVerts.push_back({v.position.x, v.position.y, v.position.z, v.alpha, v.normal.x, v.normal.y, v.normal.z,
                                static_cast<float>(copy)});
        }
        for (uint32_t i : meshes[slot].indices) shapeIdx.push_back(base + i);
      }
      // Uploaded for good: only the disc's copy is read again (for the markers on the ground).
      if (slot != static_cast<size_t>(MeshRenderer::Shape::Disc)) meshes[slot] = ShapeMesh{};
    }
    glGenVertexArrays(1, &shapeVao);
    glBindVertexArray(shapeVao);
    glGenBuffers(1, &shapeVertices);
    glBindBuffer(GL_ARRAY_BUFFER, shapeVertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shapeVerts.size() * sizeof(MeshVertex)), shapeVerts.data(),
                 GL_STATIC_DRAW);
    FloatAttrib(0, 4, sizeof(MeshVertex), offsetof(MeshVertex, x), false);
    FloatAttrib(1, batched() ? 4 : 3, sizeof(MeshVertex), offsetof(MeshVertex, nx), false);
    glGenBuffers(1, &shapeIndices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shapeIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shapeIdx.size() * sizeof(uint32_t)), shapeIdx.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &shapeInstances);
    // The instance attributes are pointed at each run's first copy when it is drawn.
    if (!batched()) {
      for (GLuint a = 2; a <= 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
      }
    }

    const float corners[12] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    glGenBuffers(1, &particleCorners);
    glBindBuffer(GL_ARRAY_BUFFER, particleCorners);
    glGenBuffers(1, &particleInstances);
    if (batched()) {
      std::vector<float> quads;
      for (size_t copy = 0; copy < kParticlesPerBatch; ++copy) {
        for (int i = 0; i < 12; i += 2)
          quads.insert(quads.end(), {corners[i], corners[i + 1], static_cast<float>(copy)});
      }
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(float)), quads.data(),
                   GL_STATIC_DRAW);
      FloatAttrib(0, 3, 12, 0, false);
    } else {
      glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
      FloatAttrib(0, 2, 8, 0, false);
      glBindBuffer(GL_ARRAY_BUFFER, particleInstances);
      FloatAttrib(1, 4, sizeof(ParticleInstance), 0, true);
      FloatAttrib(2, 4, sizeof(ParticleInstance), 16, true);
    }

    glGenVertexArrays(1, &paintVao);
    glBindVertexArray(paintVao);
    glGenBuffers(1, &paintBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, paintBuffer);
    FloatAttrib(0, 3, sizeof(PaintVertex), offsetof(PaintVertex, x), false);
    FloatAttrib(1, 4, sizeof(PaintVertex), offsetof(PaintVertex, r), false);
    FloatAttrib(2, 4, sizeof(PaintVertex), offsetof(PaintVertex, s0), false);
    FloatAttrib(3, 2, sizeof(PaintVertex), offsetof(PaintVertex, mode), false);
    glBindVertexArray(0);

    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.atlas().data());
    font.ReleaseAtlas();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }

  void Release() {
    glDeleteBuffers(1, &meshVertices);
    glDeleteBuffers(1, &meshIndices);
    glDeleteVertexArrays(1, &meshVao);
    glDeleteBuffers(1, &shapeVertices);
    glDeleteBuffers(1, &shapeIndices);
    glDeleteBuffers(1, &shapeInstances);
    glDeleteVertexArrays(1, &shapeVao);
    glDeleteProgram(copyProgram);
    glDeleteBuffers(1, &particleCorners);
    glDeleteBuffers(1, &particleInstances);
    glDeleteVertexArrays(1, &particleVao);
    glDeleteBuffers(1, &paintBuffer);
    glDeleteVertexArrays(1, &paintVao);
    glDeleteTextures(1, &atlas);
    glDeleteProgram(meshProgram);
    glDeleteProgram(particleProgram);
    glDeleteProgram(paintProgram);
  }

  template <class F>
  static void ForEachLive(const std::vector<const Scene*>& scenes, F&& f) {
    for (const Scene* scene : scenes) {
      if (!scene) continue;
      for (const auto& object : scene->objects()) {
        if (!object->activeInHierarchy() || object->destroyPending()) continue;
        f(*object);
      }
    }
  }

  void Simulate(const std::vector<const Scene*>& scenes, float seconds) {
    for (auto& [key, state] : emitters) state.seen = false;
    size_t total = 0;
    for (auto& [key, state] : emitters) total += state.particles.size();
    ForEachLive(scenes, [&](const GameObject& object) {
      for (const auto& component : object.components()) {
        Component& c = *component;
        if (typeid(c) != typeid(ParticleEmitter)) continue;
        auto* e = static_cast<ParticleEmitter*>(&c);
        EmitterState& st = emitters[e];
        if (st.emitter.Get() != e) st = EmitterState{e, {}, 0, false};
        st.seen = true;
        float dt = std::max(0.0f, seconds * e->simulationSpeed);
        for (Particle& p : st.particles) {
          p.age += dt;
          p.position += p.velocity * dt;
        }
        std::erase_if(st.particles, [](const Particle& p) { return p.age >= p.life; });
        if (!e->isActiveAndEnabled() || !e->isPlaying()) {
          st.carry = 0;
          continue;
        }
        float owed = st.carry + std::max(0.0f, e->rateOverTime) * dt;
        int count = static_cast<int>(owed);
        st.carry = owed - static_cast<float>(count);
        Vector3 origin = e->transform()->position();
        for (int i = 0; i < count && total < kMaxParticles; ++i, ++total) {
          Particle p;
          float angle = Random01() * 6.2831853f, spread = 0.35f * Random01();
          p.velocity = Vector3{std::cos(angle) * spread, 1.0f, std::sin(angle) * spread} * e->startSpeed;
          // Spread the births of this step over the step, so a slow frame gives no clumps.
          float born = Random01() * dt;
          p.age = born;
          p.position = origin + p.velocity * born;
          p.life = std::max(0.05f, e->startLifetime * (0.75f + 0.5f * Random01()));
          p.size = e->startSize * (0.7f + 0.6f * Random01());
          p.color = e->startColor;
          p.endColor = e->endColor;
          st.particles.push_back(p);
        }
      }
    });
    std::erase_if(emitters, [](const auto& kv) { return !kv.second.seen || !kv.second.emitter; });
  }

  void DrawWorld(const std::vector<const Scene*>& scenes, int width, int height) {
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    Camera* cam = Camera::main();
    Vector3 eye{0, 18, -22};
    Quaternion rot = Quaternion::LookRotation(Vector3::zero() - eye);
    float fov = 60, nearPlane = 0.3f, farPlane = 1000;
    if (cam) {
      eye = cam->transform()->position();
      rot = cam->transform()->rotation();
      fov = std::clamp(cam->VerticalFieldOfView(aspect), 1.0f, 179.0f);
      nearPlane = std::max(0.01f, cam->nearClipPlane);
      farPlane = std::max(nearPlane + 0.01f, cam->farClipPlane);
    }
    Mat4 viewProj = Perspective(fov, aspect, nearPlane, farPlane) * View(eye, rot);
    Vector3 camRight = rot * Vector3::right(), camUp = rot * Vector3::up();
    ViewVolume view;
    view.eye = eye;
    view.right = camRight;
    view.up = camUp;
    view.forward = rot * Vector3::forward();
    view.tanY = std::tan(fov * 0.5f * Mathf::Deg2Rad);
    view.tanX = view.tanY * aspect;
    view.nearPlane = nearPlane;
    view.farPlane = farPlane;
    view.pixelsPerUnit = static_cast<float>(height) * 0.5f / view.tanY;

    eyeNow = eye;
    opaqueShapes.clear();
    transparentShapes.clear();
    lights.clear();
    std::vector<const WorldText*> texts;
    std::vector<const SpriteRenderer*> sprites;
    std::vector<const PathTrack*> trackList;
    std::vector<const GameObject*> worldCanvases;
    const Atmosphere* atmosphere = nullptr;
    ForEachLive(scenes, [&](const GameObject& object) {
      for (const auto& c : object.components()) {
        Component* comp = c.get();
        // Most components are none of these: one type look-up each, the shapes first.
        const std::type_info& type = typeid(*comp);
        if (type == typeid(MeshRenderer)) {
          auto* mr = static_cast<MeshRenderer*>(comp);
          if (mr->enabled() && mr->shown && mr->color.a > 0) AddMesh(*mr, view);
          continue;
        }
        if (type != typeid(Canvas) && type != typeid(PathTrack) && type != typeid(Atmosphere) &&
            type != typeid(Light) && type != typeid(WorldText) && type != typeid(SpriteRenderer)) {
          continue;
        }
        if (auto* canvas = dynamic_cast<Canvas*>(comp)) {
          if (canvas->enabled() && canvas->renderMode == Canvas::RenderMode::WorldSpace)
            worldCanvases.push_back(&object);
        } else if (auto* track = dynamic_cast<PathTrack*>(comp)) {
          if (track->enabled()) trackList.push_back(track);
        } else if (auto* a = dynamic_cast<Atmosphere*>(comp)) {
          if (a->enabled() && !atmosphere) atmosphere = a;
        } else if (auto* mr = dynamic_cast<MeshRenderer*>(comp)) {
          if (!mr->enabled() || !mr->shown || mr->color.a <= 0) continue;
          AddMesh(*mr, view);
        } else if (auto* light = dynamic_cast<Light*>(comp)) {
          if (!light->enabled() || light->intensity <= 0 || light->range <= 0) continue;
          Vector3 p = light->transform()->position();
          Color lit{light->color.r * light->intensity, light->color.g * light->intensity,
                    light->color.b * light->intensity, 1};
          lights.push_back({p, light->range, lit, Vector3::Distance(p, eye)});
        } else if (auto* wt = dynamic_cast<WorldText*>(comp)) {
          if (wt->enabled() && !wt->text.empty() && wt->color.a > 0) texts.push_back(wt);
        } else if (auto* sr = dynamic_cast<SpriteRenderer*>(comp)) {
          if (sr->enabled() && sr->shown && sr->color.a > 0) sprites.push_back(sr);
        }
      }
    });
    std::sort(lights.begin(), lights.end(),
              [](const LightPick& a, const LightPick& b) { return a.distance < b.distance; });
    if (lights.size() > kMaxLights) lights.resize(kMaxLights);
    sky = SkyLook{};
    if (atmosphere) {
      sky.top = atmosphere->skyTop;
      sky.horizon = atmosphere->skyHorizon;
      sky.fogStart = std::max(0.0f, atmosphere->fogStart);
      sky.fogEnd = std::max(sky.fogStart + 1, atmosphere->fogEnd);
    } else {
      sky.fogEnd = std::min(farPlane, 400.0f);
    }
    glClearColor(sky.horizon.r, sky.horizon.g, sky.horizon.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawSky(view.forward, camUp, view.tanY);
    std::erase_if(tracks, [&](const auto& kv) {
      return std::find(trackList.begin(), trackList.end(), kv.first) == trackList.end();
    });
    BuildDecals(trackList, view);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // counter-clockwise from outside in a y-up, z-forward world shows clockwise
    glDisable(GL_BLEND);

    for (GLuint program : {meshProgram, copyProgram}) {
      glUseProgram(program);
      glUniformMatrix4fv(glGetUniformLocation(program, "uViewProj"), 1, GL_FALSE, viewProj.m.data());
      glUniform3f(glGetUniformLocation(program, "uSunDirection"), kSunDirection.x, kSunDirection.y, kSunDirection.z);
      glUniform3f(glGetUniformLocation(program, "uSunColor"), 0.75f, 0.72f, 0.65f);
      glUniform3f(glGetUniformLocation(program, "uSkyAmbient"), 0.45f, 0.5f, 0.58f);
      glUniform3f(glGetUniformLocation(program, "uGroundAmbient"), 0.3f, 0.27f, 0.24f);
      glUniform3f(glGetUniformLocation(program, "uFogColor"), sky.horizon.r, sky.horizon.g, sky.horizon.b);
      glUniform3f(glGetUniformLocation(program, "uEye"), eye.x, eye.y, eye.z);
      glUniform2f(glGetUniformLocation(program, "uFogRange"), sky.fogStart, sky.fogEnd);
    }
    glUseProgram(meshProgram);
    glUniform1f(glGetUniformLocation(meshProgram, "uGlowPass"), 0);
    // The opaque shapes by mesh, so that each mesh is one draw; within one, near first, so that
    // hidden pixels fail the depth test before they are shaded; the planes (the ground) last.
    // The see-through ones go after, far first, blended and without writing depth.
    auto opaqueOrder = [](const PlacedShape& x, const PlacedShape& y) {
      bool xp = IsPlane(x), yp = IsPlane(y);
      if (xp != yp) return yp;
      if (x.slot != y.slot) return x.slot < y.slot;
      return x.distance < y.distance;
    };
    auto nearFirst = [](const PlacedShape& x, const PlacedShape& y) { return x.distance < y.distance; };
    std::sort(opaqueShapes.begin(), opaqueShapes.end(), opaqueOrder);
    std::sort(transparentShapes.rbegin(), transparentShapes.rend(), nearFirst);
    UploadInstances();
    DrawShapes(opaqueShapes);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glUseProgram(meshProgram);
    DrawBatch(decals);
    DrawShapes(transparentShapes);

    // Particles: camera-facing quads, lit by nothing.
    glDisable(GL_CULL_FACE);
    particleBatch.clear();
    for (auto& [key, st] : emitters) {
      for (const Particle& p : st.particles) {
        float t = p.age / p.life;
        Color c = Mix(p.color, p.endColor, t);
        ParticleInstance inst{{p.position.x, p.position.y, p.position.z, p.size * (0.6f + 0.8f * t)},
                              {c.r, c.g, c.b, c.a}};
        particleBatch.push_back(inst);
      }
    }
    if (!particleBatch.empty()) {
      glUseProgram(particleProgram);
      glUniformMatrix4fv(glGetUniformLocation(particleProgram, "uViewProj"), 1, GL_FALSE, viewProj.m.data());
      glUniform3f(glGetUniformLocation(particleProgram, "uCameraRight"), camRight.x, camRight.y, camRight.z);
      glUniform3f(glGetUniformLocation(particleProgram, "uCameraUp"), camUp.x, camUp.y, camUp.z);
      glBindVertexArray(particleVao);
      if (batched()) {
        DrawParticleBatches();
      } else {
        glBindBuffer(GL_ARRAY_BUFFER, particleInstances);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleBatch.size() * sizeof(ParticleInstance)),
                     particleBatch.data(), GL_STREAM_DRAW);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particleBatch.size()));
      }
    }

    // World text faces the camera; the amounts float over the dragons, so no depth test.
    painter.Clear();
    // Sprites face the camera too, at their object's scale (x across, y up).
    for (const SpriteRenderer* sr : sprites) {
      Vector3 sc = sr->transform()->lossyScale();
      painter.WorldSprite(sr->sprite, sr->transform()->position(), camRight, camUp, {sc.x, sc.y}, sr->color);
    }
    // Sprites stand in the world: shapes in front of them hide them (a halo stays behind the
    // picture it surrounds). They write no depth, so they never hide each other.
    Paint(viewProj);
    painter.Clear();
    // Each text with a dark edge, so that a light text reads over light and dark ground alike;
    // at its object's scale, so that an animation can grow and shrink it.
    for (const WorldText* wt : texts) {
      std::string shown = StripTags(wt->text);
      float scale = std::fabs(wt->transform()->lossyScale().y);
      float textHeight = std::max(0.01f, wt->fontSize / 4.0f) * scale, d = textHeight * 0.06f;
      Vector3 at = wt->transform()->position();
      Color edge{0.08f, 0.06f, 0.1f, wt->color.a * 0.7f};
      const float offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
      for (const auto& o : offsets) {
        painter.WorldText(shown, at + camRight * (o[0] * d) + camUp * (o[1] * d), camRight, camUp, textHeight, edge);
      }
      painter.WorldText(shown, at, camRight, camUp, textHeight, wt->color);
    }
    worldPaint.clear();
    for (const GameObject* canvasObject : worldCanvases) {
      const Canvas* canvas = canvasObject->GetComponent<Canvas>();
      PaintWorldCanvas(*canvasObject->transform(), std::max(1e-4f, canvas->worldUnitsPerUiUnit));
    }
    glDisable(GL_DEPTH_TEST);
    Paint(viewProj);
    Paint(worldPaint, viewProj);
    glDepthMask(GL_TRUE);
  }

  void AddMesh(const MeshRenderer& mr, const ViewVolume& view) {
    const Transform* t = mr.transform();
    Vector3 s = t->lossyScale();
    if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f || std::fabs(s.z) < 1e-6f) return;
    Vector3 p = t->position();
    // The shapes fit in a unit cube: its half diagonal bounds them.
    float bound = 0.8661f * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    float onScreen = view.Project(p, bound);
    if (onScreen < 0) return;
    size_t slot = std::min<size_t>(kShapeCount - 1, static_cast<size_t>(std::max(0, static_cast<int>(mr.shape))));
    if (onScreen < kLowDetailPixels) slot = CoarseSlot(slot);
    // A disc fades to its rim: always see-through.
    bool seeThrough = mr.color.a < 1 || mr.shape == MeshRenderer::Shape::Disc;
    (seeThrough ? transparentShapes : opaqueShapes).push_back({&mr, slot, (p - view.eye).sqrMagnitude()});
  }

  static bool IsPlane(const PlacedShape& ps) { return ps.slot == static_cast<size_t>(MeshRenderer::Shape::Plane); }

  // A mirrored scale turns a shape's triangles inside out: such copies are drawn apart, with
  // the other winding in front.
  static bool Mirrored(const PlacedShape& ps) {
    Vector3 s = ps.renderer->transform()->lossyScale();
    return s.x * s.y * s.z < 0;
  }

  // `f(i, j)` for each run of `placed` drawn in one go, in order: a plane [i, i + 1), or copies of
  // one mesh in one winding [i, j).
  template <class F>
  static void ForEachRun(const std::vector<PlacedShape>& placed, F&& f) {
    for (size_t i = 0; i < placed.size();) {
      size_t j = i + 1;
      if (!IsPlane(placed[i])) {
        const size_t slot = placed[i].slot;
        const bool mirrored = Mirrored(placed[i]);
        while (j < placed.size() && !IsPlane(placed[j]) && placed[j].slot == slot && Mirrored(placed[j]) == mirrored) {
          ++j;
        }
      }
      f(i, j);
      i = j;
    }
  }

  // Streams `bytes` of `data` into fresh storage of `buffer`, of a kept size that grows as needed.
  static void Stream(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
    if (bytes > capacity) capacity = std::max<size_t>(bytes + bytes / 2, 64 * 1024);
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
  }

  // The copies of the shapes other than planes, in the order they are drawn, into the instance
  // buffer, or in batches into the uniform block buffer: one upload a frame.
  void UploadInstances() {
    instances.clear();
    copyBatches.clear();
    copyDraws.clear();
    nextCopyDraw = 0;
    for (const std::vector<PlacedShape>* list : {&opaqueShapes, &transparentShapes}) {
      ForEachRun(*list, [&](size_t i, size_t j) {
        if (IsPlane((*list)[i])) return;
        const size_t first = instances.size();
        for (size_t k = i; k < j; ++k) instances.push_back(CopyOf((*list)[k]));
        const size_t slot = (*list)[i].slot;
        const bool mirrored = Mirrored((*list)[i]);
        if (!batched()) {
          copyDraws.push_back({slot, mirrored, first, j - i});
          return;
        }
        for (size_t k = first; k < instances.size(); k += kCopiesPerBatch) {
          // Each batch where a uniform block may start.
          copyBatches.resize(AlignUp(copyBatches.size() * sizeof(float), blockAlignment) / sizeof(float));
          const size_t count = std::min(kCopiesPerBatch, instances.size() - k);
          copyDraws.push_back({slot, mirrored, copyBatches.size() * sizeof(float), count});
          for (size_t c = k; c < k + count; ++c) {
            const ShapeInstance& in = instances[c];
            copyBatches.insert(copyBatches.end(), {in.position[0], in.position[1], in.position[2], in.glow[0],
                                                   in.scale[0],    in.scale[1],    in.scale[2],    in.glow[1],
                                                   in.right[0],    in.right[1],    in.right[2],    in.glow[2],
                                                   in.up[0],       in.up[1],       in.up[2],       0,
                                                   in.forward[0],  in.forward[1],  in.forward[2],  0,
                                                   in.color[0],    in.color[1],    in.color[2],    in.color[3]});
          }
        }
      });
    }
    if (instances.empty()) return;
    if (batched()) {
      // A draw binds a whole block's worth from its batch on, past the end for the last one.
      copyBatches.resize(copyBatches.size() + kBlockBytes / sizeof(float));
      Stream(GL_UNIFORM_BUFFER, shapeInstances, shapeInstanceCapacity, copyBatches.data(),
             copyBatches.size() * sizeof(float));
    } else {
      Stream(GL_ARRAY_BUFFER, shapeInstances, shapeInstanceCapacity, instances.data(),
             instances.size() * sizeof(ShapeInstance));
    }
  }

  ShapeInstance CopyOf(const PlacedShape& ps) const {
    const Transform* t = ps.renderer->transform();
    Vector3 sc = t->lossyScale(), p = t->position();
    Quaternion q = t->rotation();
    Vector3 r = q * Vector3::right(), u = q * Vector3::up(), f = q * Vector3::forward();
    Vector3 glow = lights.empty() ? Vector3{} : Glow(lights, p, nullptr);
    Color c = ps.renderer->color;
    return {{p.x, p.y, p.z}, {sc.x, sc.y, sc.z},   {r.x, r.y, r.z},         {u.x, u.y, u.z},
            {f.x, f.y, f.z}, {c.r, c.g, c.b, c.a}, {glow.x, glow.y, glow.z}};
  }

  // One draw of copies of a slot's mesh.
  void DrawCopies(const CopyDraw& d) {
    glUseProgram(copyProgram);
    glBindVertexArray(shapeVao);
    if (d.mirrored) glFrontFace(GL_CCW);
    const SlotRange& range = slotRanges[d.slot];
    if (batched()) {
      glBindBufferRange(GL_UNIFORM_BUFFER, 0, shapeInstances, static_cast<GLintptr>(d.first),
                        static_cast<GLsizeiptr>(kCopiesPerBatch * kCopyBytes));
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.indexCount * d.count), GL_UNSIGNED_INT,
                     Offset(range.firstIndex * sizeof(uint32_t)));
    } else {
      glBindBuffer(GL_ARRAY_BUFFER, shapeInstances);
      const size_t base = d.first * sizeof(ShapeInstance), stride = sizeof(ShapeInstance);
      FloatAttrib(2, 3, stride, base + offsetof(ShapeInstance, position), true);
      FloatAttrib(3, 3, stride, base + offsetof(ShapeInstance, scale), true);
      FloatAttrib(4, 3, stride, base + offsetof(ShapeInstance, right), true);
      FloatAttrib(5, 3, stride, base + offsetof(ShapeInstance, up), true);
      FloatAttrib(6, 3, stride, base + offsetof(ShapeInstance, forward), true);
      FloatAttrib(7, 4, stride, base + offsetof(ShapeInstance, color), true);
      FloatAttrib(8, 3, stride, base + offsetof(ShapeInstance, glow), true);
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(range.indexCount), GL_UNSIGNED_INT,
                              Offset(range.firstIndex * sizeof(uint32_t)), static_cast<GLsizei>(d.count));
    }
    if (d.mirrored) glFrontFace(GL_CW);
  }

  // Draws the shapes in the order given: each run of one mesh and one winding as one instanced
  // draw or as its batches, in the order of this frame's upload; planes placed on our side.
  void DrawShapes(const std::vector<PlacedShape>& placed) {
    ForEachRun(placed, [&](size_t i, size_t j) {
      if (IsPlane(placed[i])) {
        DrawPlane(placed[i]);
        return;
      }
      const size_t draws = batched() ? (j - i + kCopiesPerBatch - 1) / kCopiesPerBatch : 1;
      for (size_t k = 0; k < draws; ++k) DrawCopies(copyDraws[nextCopyDraw++]);
    });
  }

  // This frame's particles in batches through the uniform block buffer (the particle program
  // and its quads in use).
  void DrawParticleBatches() {
    const size_t particles = particleBatch.size();
    const size_t batches = (particles + kParticlesPerBatch - 1) / kParticlesPerBatch;
    // Whole blocks: a draw binds one, the last one reaching past its particles.
    particleBatch.resize(batches * kParticlesPerBatch);
    Stream(GL_UNIFORM_BUFFER, particleInstances, particleCapacity, particleBatch.data(),
           particleBatch.size() * sizeof(ParticleInstance));
    for (size_t b = 0; b < batches; ++b) {
      const size_t count = std::min(kParticlesPerBatch, particles - b * kParticlesPerBatch);
      glBindBufferRange(GL_UNIFORM_BUFFER, 0, particleInstances, static_cast<GLintptr>(b * kBlockBytes),
                        static_cast<GLsizeiptr>(kBlockBytes));
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(6 * count));
    }
  }

  // A plane is as large as a village: it takes the glow of the lights vertex by vertex, on a grid
  // of a 32nd of its size. On one much wider than a light's reach the glow of a vertex would
  // spread over a whole cell, so such a plane takes none. An opaque plane under lights is drawn
  // coarse, its glow then added onto it on the fine cells the glow reaches: the same colours, as
  // the glow only adds to the plane's own lighting.
  void DrawPlane(const PlacedShape& ps) {
    Vector3 s = ps.renderer->transform()->lossyScale();
    bool glows = !lights.empty() && std::max(std::fabs(s.x), std::fabs(s.z)) / 32 < 6;
    bool apart = glows && ps.renderer->color.a >= 1;
    glUseProgram(meshProgram);
    batch.Clear();
    AddPlane(ps, apart ? PlaneLayer::Base : glows ? PlaneLayer::Lit : PlaneLayer::Unlit);
    DrawBatch(batch);
    if (!apart) return;
    batch.Clear();
    AddPlane(ps, PlaneLayer::Glow);
    if (batch.indices.empty()) return;
    // Added onto the plane just drawn, its own pixels only: no depth written, the plane's depth
    // passed (pulled a little nearer, as its triangles differ from the plane's).
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    glUniform1f(glGetUniformLocation(meshProgram, "uGlowPass"), 1);
    DrawBatch(batch);
    glUniform1f(glGetUniformLocation(meshProgram, "uGlowPass"), 0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  enum class PlaneLayer {
    Unlit,  // the fine grid, no glow
    Lit,    // the fine grid, the glow in each vertex
    Base,   // the coarse grid, no glow
    Glow,   // the fine cells the glow reaches, for the glow pass
  };

  // A plane's vertices placed in the world, only its side facing the eye.
  void AddPlane(const PlacedShape& ps, PlaneLayer layer) {
    const Transform* t = ps.renderer->transform();
    Vector3 s = t->lossyScale(), p = t->position();
    Quaternion q = t->rotation();
    Vector3 r = q * Vector3::right(), u = q * Vector3::up(), f = q * Vector3::forward();
    // Normals go through the inverse transpose: for rotation times scale, rotation over scale.
    Vector3 nr = r / s.x, nu = u / s.y, nf = f / s.z;
    Color c = ps.renderer->color;
    const ShapeMesh& mesh = layer == PlaneLayer::Base ? coarsePlane : meshes[ps.slot];
    uint32_t base = static_cast<uint32_t>(batch.vertices.size());
    bool glowPerVertex = layer == PlaneLayer::Lit || layer == PlaneLayer::Glow;
    // The plane's two sides are the two halves of its mesh.
    size_t vertexCount = mesh.vertices.size() / 2, indexCount = mesh.indices.size() / 2;
    bool fromBelow = Vector3::Dot(eyeNow - p, u) * s.y < 0;
    size_t firstVertex = fromBelow ? vertexCount : 0, firstIndex = fromBelow ? indexCount : 0;
    for (size_t vi = firstVertex; vi < firstVertex + vertexCount; ++vi) {
      const ShapeVertex& v = mesh.vertices[vi];
      Vector3 w = p + r * (v.position.x * s.x) + u * (v.position.y * s.y) + f * (v.position.z * s.z);
      Vector3 n = (nr * v.normal.x + nu * v.normal.y + nf * v.normal.z).normalized();
      Vector3 g = glowPerVertex ? Glow(lights, w, &n) : Vector3{};
      batch.vertices.push_back({w.x, w.y, w.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a * v.alpha, g.x, g.y, g.z});
    }
    bool mirrored = s.x * s.y * s.z < 0;
    const uint32_t shift = static_cast<uint32_t>(firstVertex);
    auto dark = [&](uint32_t i) {
      const BatchVertex& v = batch.vertices[base + i];
      return v.gr == 0 && v.gg == 0 && v.gb == 0;
    };
    // Two triangles a cell: in the glow pass a cell goes when the glow reaches a corner of it.
    for (size_t i = firstIndex; i < firstIndex + indexCount; i += 6) {
      uint32_t cell[6];
      for (size_t k = 0; k < 6; ++k) cell[k] = mesh.indices[i + k] - shift;
      if (layer == PlaneLayer::Glow && std::all_of(std::begin(cell), std::end(cell), dark)) continue;
      for (size_t k = 0; k < 6; k += 3) {
        uint32_t a = cell[k], b = cell[k + 1], cc = cell[k + 2];
        if (mirrored) std::swap(b, cc);
        batch.indices.insert(batch.indices.end(), {base + a, base + b, base + cc});
      }
    }
  }

  void DrawBatch(const Batch& b) {
    if (b.indices.empty()) return;
    glBindVertexArray(meshVao);
    glBindBuffer(GL_ARRAY_BUFFER, meshVertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertices.size() * sizeof(BatchVertex)), b.vertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.indices.size() * sizeof(uint32_t)),
                 b.indices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indices.size()), GL_UNSIGNED_INT, nullptr);
  }

  // The band of a track: samples of its path every world unit or so, flattened onto the ground.
  const TrackShape& TrackOf(const PathTrack& track) {
    TrackShape& shape = tracks[&track];
    const PathSpline* path = track.path.Get();
    Vector3 origin = path ? path->transform()->position() : Vector3{};
    float length = path ? path->length() : 0;
    if (shape.path == path && shape.length == length && shape.origin == origin && shape.width == track.width &&
        shape.height == track.groundHeight) {
      return shape;
    }
    shape = TrackShape{path, length, track.width, track.groundHeight, origin, {}, {}, 0};
    if (!path || length <= 0) return shape;
    int steps = std::clamp(static_cast<int>(length), 8, 2000);
    Vector3 lo{1e30f, 0, 1e30f}, hi{-1e30f, 0, -1e30f};
    for (int i = 0; i <= steps; ++i) {
      float d = length * static_cast<float>(i) / static_cast<float>(steps);
      if (!path->isClosed() && i == steps) d = length;
      Vector3 p =
          path->GetPointAtDistance(d, path->isClosed() ? EndOfPathInstruction::Loop : EndOfPathInstruction::Stop);
      p.y = track.groundHeight;
      shape.points.push_back(p);
      lo = {std::min(lo.x, p.x), 0, std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), 0, std::max(hi.z, p.z)};
    }
    shape.centre = (lo + hi) * 0.5f;
    shape.centre.y = track.groundHeight;
    shape.radius = (hi - lo).magnitude() * 0.5f + track.width;
    return shape;
  }

  void AddDecalVertex(Vector3 p, Color c) {
    decals.vertices.push_back({p.x, p.y, p.z, 0, 1, 0, c.r, c.g, c.b, c.a, 0, 0, 0});
  }

  // Tracks as bands of quads and their markers as soft discs, all flat on the ground.
  void BuildDecals(const std::vector<const PathTrack*>& found, const ViewVolume& view) {
    decals.Clear();
    for (const PathTrack* track : found) {
      const TrackShape& shape = TrackOf(*track);
      if (shape.points.size() >= 2 && track->color.a > 0 && view.Project(shape.centre, shape.radius) >= 0) {
        float half = track->width * 0.5f;
        for (size_t i = 0; i < shape.points.size(); ++i) {
          Vector3 prev = shape.points[i == 0 ? 0 : i - 1];
          Vector3 next = shape.points[std::min(i + 1, shape.points.size() - 1)];
          Vector3 along = next - prev;
          along.y = 0;
          Vector3 side = Vector3{along.z, 0, -along.x}.normalized() * half;
          uint32_t base = static_cast<uint32_t>(decals.vertices.size());
          AddDecalVertex(shape.points[i] - side, track->color);
          AddDecalVertex(shape.points[i] + side, track->color);
          if (i > 0) {
            // Seen from above only, like the ground under it.
            decals.indices.insert(decals.indices.end(), {base - 2, base + 1, base - 1, base - 2, base, base + 1});
          }
        }
      }
      if (track->markerColor.a <= 0 || track->markerRadius <= 0) continue;
      const ShapeMesh& disc = meshes[static_cast<size_t>(MeshRenderer::Shape::Disc)];
      for (const Ref<Transform>& marker : track->markers) {
        const Transform* t = marker.Get();
        if (!t || !t->gameObject()->activeInHierarchy()) continue;
        Vector3 at = t->position();
        at.y = track->groundHeight + 0.01f;
        if (view.Project(at, track->markerRadius) < 0) continue;
        uint32_t base = static_cast<uint32_t>(decals.vertices.size());
        float across = track->markerRadius * 2;
        for (const ShapeVertex& v : disc.vertices) {
          Color c = track->markerColor;
          c.a *= v.alpha;
          AddDecalVertex(at + v.position * across, c);
        }
        for (uint32_t index : disc.indices) decals.indices.push_back(base + index);
      }
    }
  }

  // The sky behind everything: from the horizon's colour where the view looks level up to the
  // top colour, row by row across the screen, above the horizon only (below it the clear colour,
  // the horizon's, shows through the haze). A view that looks down on the village draws none.
  void DrawSky(Vector3 forward, Vector3 up, float tanY) {
    skyVertices.clear();
    // The screen height (-1..1) where the view looks level; the camera does not roll.
    float from = -1;
    if (up.y > 1e-4f) from = std::max(-1.0f, -forward.y / (up.y * tanY));
    if (from >= 1) return;
    const int rows = 12;
    auto colourAt = [&](float ndcY) {
      Vector3 ray = (forward + up * (ndcY * tanY)).normalized();
      float k = std::clamp(ray.y / 0.45f, 0.0f, 1.0f);
      return Mix(sky.horizon, sky.top, k);
    };
    for (int r = 0; r < rows; ++r) {
      float y0 = from + (1 - from) * static_cast<float>(r) / rows,
            y1 = from + (1 - from) * static_cast<float>(r + 1) / rows;
      Color c0 = colourAt(y0), c1 = colourAt(y1);
      const float xs[6] = {-1, 1, 1, -1, 1, -1};
      const float ys[6] = {y0, y0, y1, y0, y1, y1};
      for (int i = 0; i < 6; ++i) {
        const Color& c = ys[i] == y0 ? c0 : c1;
        skyVertices.push_back({xs[i], ys[i], 0, c.r, c.g, c.b, 1, 0, 0, 0, 0, 2, 0});
      }
    }
    Mat4 identity;
    for (int i = 0; i < 4; ++i) identity.at(i, i) = 1;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(paintProgram);
    glUniformMatrix4fv(glGetUniformLocation(paintProgram, "uMatrix"), 1, GL_FALSE, identity.m.data());
    glBindVertexArray(paintVao);
    glBindBuffer(GL_ARRAY_BUFFER, paintBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skyVertices.size() * sizeof(PaintVertex)), skyVertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(skyVertices.size()));
  }

  // The texts and pictures of a canvas standing in the world, each where its object is, turned
  // and scaled as its object is, with a dark edge around the letters so that they read on any
  // ground.
  void PaintWorldCanvas(const Transform& root, float unit) {
    auto visit = [&](auto& self, const Transform& t) -> void {
      const GameObject* object = t.gameObject();
      if (!object->activeSelf() || object->destroyPending()) return;
      const Text* text = object->GetComponent<Text>();
      const Image* image = object->GetComponent<Image>();
      if ((text && text->enabled() && !text->text.empty() && text->color.a > 0) ||
          (image && image->enabled() && image->color.a > 0)) {
        Vector3 scale = t.lossyScale();
        if (std::fabs(scale.x) > 1e-5f && std::fabs(scale.y) > 1e-5f) {
          const RectTransform* rect = object->GetComponent<RectTransform>();
          Quaternion q = t.rotation();
          Vector3 right = q * Vector3::right(), up = q * Vector3::up(), at = t.position();
          Vector2 size = rect ? rect->sizeDelta : Vector2{100, 100};
          Vector2 pivot = rect ? rect->pivot : Vector2{0.5f, 0.5f};
          if (image && image->enabled() && image->color.a > 0) {
            PaintWorldImage(*image, at, right * (size.x * unit * scale.x), up * (size.y * unit * scale.y), pivot);
          }
          if (text && text->enabled() && !text->text.empty() && text->color.a > 0) {
            std::string shown = StripTags(text->text);
            float height = text->fontSize * unit * scale.y;
            float width = font.LineWidth(shown, Font::kBakedSize) * height / Font::kBakedSize;
            Vector3 centre = at + right * ((0.5f - pivot.x) * width * scale.x / scale.y);
            Vector3 across = right * (scale.x / scale.y);
            Color edge{0.08f, 0.06f, 0.1f, text->color.a * 0.7f};
            float d = height * 0.06f;
            const float offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            canvasPainter.Clear();
            for (const auto& o : offsets) {
              canvasPainter.WorldText(shown, centre + right * (o[0] * d) + up * (o[1] * d), across, up, height, edge);
            }
            canvasPainter.WorldText(shown, centre, across, up, height, text->color);
            worldPaint.insert(worldPaint.end(), canvasPainter.vertices().begin(), canvasPainter.vertices().end());
          }
        }
      }
      for (const Transform* child : t.children()) self(self, *child);
    };
    visit(visit, root);
  }

  // An image of a world canvas: its icon drawn on a square of nominal pixels, then carried into
  // the world onto the rect spanned by `right` and `up` (whole sizes) about its pivot.
  void PaintWorldImage(const Image& image, Vector3 at, Vector3 right, Vector3 up, Vector2 pivot) {
    const float side = 64;
    canvasPainter.Clear();
    if (image.sprite.empty() || !canvasPainter.Icon(image.sprite, {0, 0, side, side}, image.color)) {
      canvasPainter.RoundedRect({0, 0, side, side}, 0, image.color);
    }
    for (PaintVertex v : canvasPainter.vertices()) {
      Vector3 w = at + right * (v.x / side - pivot.x) + up * (v.y / side - pivot.y);
      v.x = w.x;
      v.y = w.y;
      v.z = w.z;
      worldPaint.push_back(v);
    }
  }

  void Paint(const Mat4& matrix) { Paint(painter.vertices(), matrix); }

  void Paint(const std::vector<PaintVertex>& v, const Mat4& matrix) {
    if (v.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glUseProgram(paintProgram);
    glUniformMatrix4fv(glGetUniformLocation(paintProgram, "uMatrix"), 1, GL_FALSE, matrix.m.data());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glUniform1i(glGetUniformLocation(paintProgram, "uAtlas"), 0);
    glBindVertexArray(paintVao);
    glBindBuffer(GL_ARRAY_BUFFER, paintBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(PaintVertex)), v.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
  }

  void DrawHud(const std::vector<const Scene*>& scenes, int width, int height, const std::string& noticeText) {
    painter.Clear();
    for (const UiCanvasLayer& layer : BuildUiLayout(scenes)) {
      for (const UiElement& e : layer.elements) painter.Element(e);
    }
    if (!noticeText.empty()) {
      float unit = UiUnit({0, 0, static_cast<float>(width), static_cast<float>(height)});
      PixelRect plate{width * 0.5f - 160 * unit, height * 0.5f - 50 * unit, 320 * unit, 100 * unit};
      painter.RoundedRect(plate, 24 * unit, Color{0.05f, 0.06f, 0.12f, 0.9f});
      painter.Text(noticeText, plate, 48 * unit, Color{1, 1, 1, 1});
    }
    // Over everything while the store cannot write: the player must not play on unaware.
    if (Platform::PrefsStore::Failing()) {
      float w = static_cast<float>(width), h = static_cast<float>(height);
      PixelRect banner{w * 0.06f, h * 0.70f, w * 0.88f, std::max(28.0f, h * 0.05f)};
      painter.RoundedRect(banner, banner.height * 0.3f, {0.75f, 0.08f, 0.08f, 0.92f});
      painter.Text("Progress is not being saved", banner, banner.height * 0.5f, {1, 1, 1, 1});
    }
    glDisable(GL_DEPTH_TEST);
    Paint(Ortho(static_cast<float>(width), static_cast<float>(height)));
  }
};

Renderer::Renderer(const std::string& fontPath, CopyDrawing copies) : _impl(std::make_unique<Impl>(fontPath, copies)) {
  _impl->Init();
}

Renderer::~Renderer() { _impl->Release(); }

void Renderer::Simulate(const std::vector<const Scene*>& scenes, float seconds) { _impl->Simulate(scenes, seconds); }

void Renderer::Draw(const std::vector<const Scene*>& scenes, int width, int height) {
  glViewport(0, 0, width, height);
  _impl->DrawWorld(scenes, width, height);  // clears to its sky's horizon first
  _impl->DrawHud(scenes, width, height, notice);
  glBindVertexArray(0);
}

size_t Renderer::particleCount() const {
  size_t n = 0;
  for (const auto& [key, st] : _impl->emitters) n += st.particles.size();
  return n;
}

}  // namespace Pelmora::Render
