// Frame time of the window with a late-game village (150 dragons, a spreading fire, the HUD)
// at 720x1280, under whatever OpenGL the display gives (Mesa's llvmpipe under Xvfb). Needs a
// display: it starts its own Xvfb when it can. Reports p50 and p99 of the frame time (game
// frame, drawing, swap) and the resident memory as counters, and that memory over the bare
// window's (`rss_x_bare`) when the bare window ran first.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "content/data_set.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/ui.h"
#include "render/gl.h"
#include "render/window.h"
#include "support/late_village.h"
#include "support/xvfb.h"
#include "world/dragon.h"

namespace {

using namespace Pelmora;

// A display to draw on: the one there is, or a private Xvfb kept in `x`; false (the benchmark
// skipped) when there is neither.
bool EnsureDisplay(benchmark::State& state, std::unique_ptr<Testing::Xvfb>& x) {
  if (std::getenv("DISPLAY")) return true;
  x = std::make_unique<Testing::Xvfb>();
  if (x->running()) return true;
  state.SkipWithError(("no display: " + x->problem()).c_str());
  return false;
}

// The bare window's resident memory in this process, once it has run; 0 before.
long gBareResidentKiB = 0;

void ReportResident(benchmark::State& state, long residentKiB) {
  state.counters["rss_MiB"] = static_cast<double>(residentKiB) / 1024.0;
  if (gBareResidentKiB > 0) {
    state.counters["rss_x_bare"] = static_cast<double>(residentKiB) / static_cast<double>(gBareResidentKiB);
  }
}

// Runs state.range(0) frames of the loaded game in a 720x1280 window and reports their p50 and
// p99 and the resident memory as counters.
Render::BenchResult MeasureFrames(benchmark::State& state) {
  Render::WindowOptions options;
  options.benchFrames = static_cast<int>(state.range(0));
  Render::WindowSession session;
  Render::BenchResult r;
  for (auto _ : state) {
    r = Render::BenchFrames(options, session);
    state.SetIterationTime(r.p50 / 1000.0);
  }
  state.counters["p50_ms"] = r.p50;
  state.counters["p99_ms"] = r.p99;
  ReportResident(state, static_cast<long>(r.residentKiB));
  state.counters["width"] = r.width;
  state.counters["height"] = r.height;
  return r;
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// A bare SDL2 window of 720x1280 with an OpenGL 3.3 core context, cleared and swapped `frames`
// times; with `triangle`, each frame also draws one triangle with a one-line shader program. The
// resident memory at the end, or 0 (the benchmark skipped) without a window.
long BareWindowResident(benchmark::State& state, int frames, bool triangle) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return 0;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window =
      SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 720, 1280, SDL_WINDOW_OPENGL);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    state.SkipWithError(SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
  }
  SDL_GL_SetSwapInterval(0);
  GLuint program = 0, vao = 0;
  if (triangle) {
    const char* vertex =
        "#version 330 core\nconst vec2 c[3] = vec2[3](vec2(-1, -1), vec2(1, -1), vec2(0, 1));\n"
        "void main() { gl_Position = vec4(c[gl_VertexID] * 0.5, 0.0, 1.0); }\n";
    const char* fragment = "#version 330 core\nout vec4 f;\nvoid main() { f = vec4(1.0, 0.8, 0.2, 1.0); }\n";
    program = glCreateProgram();
    for (auto [kind, text] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
      GLuint shader = glCreateShader(kind);
      glShaderSource(shader, 1, &text, nullptr);
      glCompileShader(shader);
      glAttachShader(program, shader);
      glDeleteShader(shader);
    }
    glLinkProgram(program);
    glGenVertexArrays(1, &vao);
  }
  for (int i = 0; i < frames; ++i) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {}
    glClearColor(0.5f, 0.7f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (triangle) {
      glUseProgram(program);
      glBindVertexArray(vao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    SDL_GL_SwapWindow(window);
  }
  glFinish();
  long resident = ResidentKiB();
  if (triangle) {
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return resident;
}

// The yardstick of the window's memory: the bare window, cleared and swapped state.range(0)
// times, in this same process (so with the same libraries loaded) before the game's own windows
// run. Its resident memory is what the game's window is measured against.
void BM_BareWindow(benchmark::State& state) {
  std::unique_ptr<Testing::Xvfb> x;
  if (!EnsureDisplay(state, x)) return;
  long resident = 0;
  for (auto _ : state) resident = BareWindowResident(state, static_cast<int>(state.range(0)), false);
  if (resident == 0) return;
  gBareResidentKiB = resident;
  ReportResident(state, resident);
}
BENCHMARK(BM_BareWindow)->Arg(600)->Iterations(1)->Unit(benchmark::kMillisecond);

// The least a window that draws costs under the software renderer: the bare window drawing one
// triangle with a one-line shader program. Mesa's llvmpipe pays once for its first program and
// for the code of LLVM that its first draw runs; this is what of the game's memory over the bare
// window is the driver's alone.
void BM_BareWindowOneTriangle(benchmark::State& state) {
  std::unique_ptr<Testing::Xvfb> x;
  if (!EnsureDisplay(state, x)) return;
  long resident = 0;
  for (auto _ : state) resident = BareWindowResident(state, static_cast<int>(state.range(0)), true);
  if (resident > 0) ReportResident(state, resident);
}
BENCHMARK(BM_BareWindowOneTriangle)->Arg(600)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LateVillageFrames(benchmark::State& state) {
  std::unique_ptr<Testing::Xvfb> x;
  if (!EnsureDisplay(state, x)) return;
  Platform::Engine::Reset();
  Platform::PrefsStore::Use(std::make_unique<Platform::MemoryPrefs>());
  Platform::SceneManager::RegisterScene(0, "Late village", [](Platform::Scene& s) { Testing::BuildLateVillage(s); });
  Platform::SceneManager::LoadScene(0);
  MeasureFrames(state);
  Platform::Engine::Reset();
}
BENCHMARK(BM_LateVillageFrames)->Arg(600)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The default village of the data files in a late game: the last arena, dragons of every tier
// up to the paths' capacity, the fire burning (a returning player's village burns from the
// start), the HUD in play.
void BM_DefaultVillageLateGame(benchmark::State& state) {
  std::unique_ptr<Testing::Xvfb> x;
  if (!EnsureDisplay(state, x)) return;
  Platform::Engine::Reset();
  Platform::PrefsStore::Use(std::make_unique<Platform::MemoryPrefs>());
  Platform::PrefsStore::SetInt("IS_FIRST_PLAY", 1);
  Platform::PrefsStore::SetInt("ARENA_LEVEL", 3);
  Platform::PrefsStore::SetInt("CURRENT_CAMERA_POINT_INDEX", 3);
  for (int tier = 1; tier <= 5; ++tier) {
    char key[40];
    std::snprintf(key, sizeof key, "TRUCKS_WITH_LEVEL%d_COUNT", tier);
    Platform::PrefsStore::SetInt(key, 30);
  }
  Platform::PrefsStore::SetString("Currency", "125000000");
  Content::RegisterScenes(Content::LoadDataSet());
  Platform::SceneManager::LoadScene(1);
  Platform::Application::RunFrame();
  if (Platform::GameObject* menu = Platform::SceneManager::GetActiveScene()->Find("Main Menu")) {
    for (Platform::Transform* child : menu->transform()->children()) {
      if (auto* b = child->gameObject()->GetComponent<Platform::Button>()) b->Click();
    }
  }
  MeasureFrames(state);
  int dragons = 0;
  for (const auto& o : Platform::SceneManager::GetActiveScene()->objects()) {
    if (o->activeInHierarchy() && o->GetComponent<Truck::Dragon>()) ++dragons;
  }
  state.counters["dragons"] = dragons;
  Platform::Engine::Reset();
}
BENCHMARK(BM_DefaultVillageLateGame)->Arg(600)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
