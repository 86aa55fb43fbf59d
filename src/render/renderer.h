#pragma once
// Draws one frame of the scene into the current OpenGL 3.3 framebuffer: the world through the
// main camera (shapes, lights, particles, world text) and the HUD on top. It only reads the
// scene; its own state is the GPU objects and the particles it simulates for each emitter.
// Needs a current OpenGL 3.3 core context for its whole life.

#include <memory>
#include <string>
#include <vector>

namespace Pelmora::Platform {
class Scene;
}

namespace Pelmora::Render {

// How the copies of one shape (the parts of the dragons, houses and trees) and the particles go
// to the GPU. Instanced: one instanced draw for each run of copies of a mesh. Batched: the
// copies in a uniform block, up to 170 a draw (512 particles), from the mesh repeated that many
// times; for GL implementations that draw every instance apart at the cost of a whole draw, as
// the browser's software renderer does.
enum class CopyDrawing { Instanced, Batched };

class Renderer {
 public:
  // Compiles the shaders and bakes the font; throws std::runtime_error saying what failed.
  explicit Renderer(const std::string& fontPath, CopyDrawing copies = CopyDrawing::Instanced);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Advances the particles of every emitter by `seconds` of game time (each emitter's
  // simulation speed applied), emitting from those that play.
  void Simulate(const std::vector<const Platform::Scene*>& scenes, float seconds);
  // Draws the scenes into the bound framebuffer of `width` x `height` pixels.
  void Draw(const std::vector<const Platform::Scene*>& scenes, int width, int height);
  // Particles alive; for inspection.
  size_t particleCount() const;

  // A short notice drawn on a plate in the middle of the screen over everything ("Saved" as
  // the window closes); empty for none.
  std::string notice;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace Pelmora::Render
