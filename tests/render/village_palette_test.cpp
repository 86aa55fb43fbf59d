// Every village's dragon colours read for every player: each tier's body stands at least
// 3:1 (relative luminance contrast) against the ground it flies over, and every two tiers stay
// apart (CIE76 colour difference of at least 20), for normal sight and under the full-severity
// deuteranopia, protanopia and tritanopia simulations of Machado, Oliveira and Fernandes (2009).
// The colours are the shipped data, as the game builds the dragons of a returning player.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/data_set.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/fx/mesh_renderer.h"
#include "platform/prefs/prefs_store.h"
#include "world/dragon.h"

namespace Pelmora::Testing {
namespace {

using namespace Pelmora::Platform;
using Rgb = std::array<double, 3>;  // linear light
using Matrix = std::array<Rgb, 3>;

// Undoes the sRGB transfer curve for one channel in 0..1, with a straight segment near black and a
// power curve above it: 0.5 comes out as about 0.214. The luminance weights and the sight matrices
// below hold only for linear values.
double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
Rgb LinearOf(Color c) { return {Linear(c.r), Linear(c.g), Linear(c.b)}; }

// Multiplies row by row, then clamps each channel to 0..1, because the simulation matrices can
// leave that range. Under protanopia pure blue gives a red of -0.204868, which becomes 0; pure
// green gives 1.052583, which becomes 1.
Rgb Apply(const Matrix& m, const Rgb& v) {
  Rgb out{};
  for (int i = 0; i < 3; ++i) {
    double s = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    out[i] = std::fmin(1, std::fmax(0, s));
  }
  return out;
}

double Luminance(const Rgb& v) { return 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2]; }
// Takes the lighter colour as numerator, so the argument order does not matter. The 0.05 terms
// keep black from dividing by zero and cap the ratio at 1.05 / 0.05 = 21 for white on black.
double Contrast(const Rgb& a, const Rgb& b) {
  double la = Luminance(a), lb = Luminance(b);
  return (std::fmax(la, lb) + 0.05) / (std::fmin(la, lb) + 0.05);
}

// Goes from linear RGB through XYZ, scaled so that white is about 1 on each axis, to L, a and b.
// White lands near (100, 0, 0) and black near (0, 0, 0). The linear branch of f replaces the cube
// root near zero, where its slope grows without bound.
Rgb Lab(const Rgb& v) {
  double x = (0.4124 * v[0] + 0.3576 * v[1] + 0.1805 * v[2]) / 0.95047;
  double y = 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2];
  double z = (0.0193 * v[0] + 0.1192 * v[1] + 0.9505 * v[2]) / 1.08883;
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}
double DeltaE(const Rgb& a, const Rgb& b) {
  Rgb p = Lab(a), q = Lab(b);
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

struct Sight {
  const char* name;
  Matrix matrix;  // on linear RGB
};
// Each row sums to about 1, so greys stay grey under every simulation. The identity entry lets
// normal sight run through the same checks.
const Sight kSights[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

std::string PathOf(const GameObject& object) {
  std::string path = object.name();
  for (const Transform* p = object.transform()->parent(); p; p = p->parent())
    path = p->gameObject()->name() + "/" + path;
  return path;
}

// A village of the level table: its scene's build number.
struct Village {
  const char* name;
  int buildIndex;
};

class VillagePaletteTest : public ::testing::TestWithParam<Village> {
 protected:
  // The saved values go in before the scene loads, so the village starts up with one dragon per
  // tier already owned.
  void SetUp() override {
    Engine::Reset();
    PrefsStore::Use(std::make_unique<MemoryPrefs>());
    // A returning player with one dragon of every tier.
    PrefsStore::SetInt("IS_FIRST_PLAY", 1);
    for (int tier = 1; tier <= 5; ++tier) {
      char key[40];
      std::snprintf(key, sizeof key, "TRUCKS_WITH_LEVEL%d_COUNT", tier);
      PrefsStore::SetInt(key, 1);
    }
    Content::RegisterScenes(Content::LoadDataSet());
    SceneManager::LoadScene(GetParam().buildIndex);
    Application::RunFrames(2);
  }
  void TearDown() override { Engine::Reset(); }
};

TEST_P(VillagePaletteTest, TiersStandOffTheGroundAndApartFromEachOtherForEverySight) {
  // Keyed by level, so dragons sharing a level fill one entry, and iteration runs in ascending
  // tier order.
  std::map<int, Color> bodies;
  std::vector<std::pair<std::string, Color>> grounds;
  for (const auto& object : SceneManager::GetActiveScene()->objects()) {
    if (const auto* dragon = object->GetComponent<Truck::Dragon>()) {
      // The body's largest shape is its torso.
      for (const auto& part : SceneManager::GetActiveScene()->objects()) {
        if (part->name() != "Torso") continue;
        // Climbs the whole parent chain, so a torso counts for its dragon at any nesting depth. A
        // matching torso must carry a MeshRenderer, as the result is dereferenced unchecked.
        for (const Transform* p = part->transform()->parent(); p; p = p->parent()) {
          if (p == object->transform()) bodies[dragon->Level] = part->GetComponent<MeshRenderer>()->color;
        }
      }
    }
    std::string path = PathOf(*object);
    if (object->name().find("Ground") != std::string::npos && path.rfind("World/", 0) == 0) {
      if (const auto* mr = object->GetComponent<MeshRenderer>()) grounds.emplace_back(path, mr->color);
    }
  }
  // Stops here if a tier or the ground was not found; the loops below would otherwise pass without
  // comparing anything.
  ASSERT_EQ(bodies.size(), 5u) << "a dragon of every tier with a torso";
  ASSERT_FALSE(grounds.empty());
  for (const Sight& sight : kSights) {
    SCOPED_TRACE(sight.name);
    for (const auto& [tier, body] : bodies) {
      Rgb b = Apply(sight.matrix, LinearOf(body));
      for (const auto& [where, ground] : grounds) {
        EXPECT_GE(Contrast(b, Apply(sight.matrix, LinearOf(ground))), 3.0) << "tier " << tier << " over " << where;
      }
      for (const auto& [other, otherBody] : bodies) {
        // Visits each pair once, 10 pairs for five tiers, and skips a tier against itself, whose
        // difference is 0.
        if (other <= tier) continue;
        EXPECT_GE(DeltaE(b, Apply(sight.matrix, LinearOf(otherBody))), 20.0) << "tiers " << tier << " and " << other;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Villages, VillagePaletteTest,
                         ::testing::Values(Village{"Emberfield", 1}, Village{"Ashmoor", 2}, Village{"Frostpeak", 3},
                                           Village{"Duskhollow", 4}),
                         [](const ::testing::TestParamInfo<Village>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace Pelmora::Testing
