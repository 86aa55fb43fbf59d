// The picture the window makes of a small scene, rendered off screen under a private Xvfb.

#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/fx/mesh_renderer.h"
#include "platform/fx/particle_emitter.h"
#include "platform/time/time.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui.h"
#include "platform/ui/world_text.h"
#include "render/window.h"
#include "support/engine_fixture.h"
#include "support/late_village.h"
#include "support/xvfb.h"

namespace Pelmora::Testing {
namespace {

using namespace Pelmora::Platform;
using Pelmora::Render::WindowOptions;
using Pelmora::Render::WindowSession;

struct Picture {
  int width = 0, height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
  // RGB at a pixel, y from the top.
  Color At(int x, int y) const {
    const unsigned char* p = pixels.get() + (static_cast<size_t>(y) * width + x) * 3;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
  }
};

// A file name of this process in the temporary folder.
std::string TempPng(const char* stem) {
  char file[64];
  std::snprintf(file, sizeof file, "%s_%d.png", stem, static_cast<int>(getpid()));
  return (std::filesystem::temp_directory_path() / file).string();
}

Picture Load(const std::string& path) {
  Picture pic;
  int channels = 0;
  pic.pixels.reset(stbi_load(path.c_str(), &pic.width, &pic.height, &channels, 3));
  return pic;
}

// The window's picture of the scene with `options` (its screenshot path set here), read back
// from the PNG, which goes unless PELMORA_KEEP_SCREENSHOTS is set; no pixels when it failed.
Picture Shoot(const char* stem, WindowOptions options) {
  const std::string path = TempPng(stem);
  options.screenshotPath = path;
  WindowSession session;
  EXPECT_NO_THROW(Pelmora::Render::RenderScreenshot(options, session));
  Picture pic = Load(path);
  if (!std::getenv("PELMORA_KEEP_SCREENSHOTS")) std::filesystem::remove(path);
  return pic;
}

bool Near(Color a, Color b, float tolerance) {
  return std::fabs(a.r - b.r) < tolerance && std::fabs(a.g - b.g) < tolerance && std::fabs(a.b - b.b) < tolerance;
}

class ScreenshotTest : public EngineTest {
 protected:
  static constexpr int kWidth = 360, kHeight = 640;
  const Color kDragon{0.9f, 0.1f, 0.1f, 1};
  const Color kGround{0.2f, 0.6f, 0.2f, 1};
  const Color kPanel{0.1f, 0.1f, 0.35f, 1};

  void SetUp() override {
    EngineTest::SetUp();
    GameObject* cam = Make("Camera");
    cam->AddComponent<Camera>();
    cam->transform()->setPosition({0, 10, -14});
    cam->transform()->LookAt({0, 0, 0});

    GameObject* ground = Make("Ground");
    auto* g = ground->AddComponent<MeshRenderer>();
    g->shape = MeshRenderer::Shape::Plane;
    g->color = kGround;
    ground->transform()->setLocalScale({30, 1, 30});

    dragon = Make("Dragon");
    auto* d = dragon->AddComponent<MeshRenderer>();
    d->shape = MeshRenderer::Shape::Sphere;
    d->color = kDragon;
    dragon->transform()->setPosition({0, 2, 0});
    dragon->transform()->setLocalScale({3, 3, 3});

    GameObject* fire = Make("Fire");
    fire->transform()->setPosition({4, 0, 0});
    auto* e = fire->AddComponent<ParticleEmitter>();
    e->Play();
    fire->AddComponent<Light>()->color = {1, 0.5f, 0.1f, 1};

    GameObject* amount = Make("Amount");
    amount->transform()->setPosition({-4, 4, 0});
    amount->AddComponent<WorldText>()->text = "+$5";

    // The money counter: a dark panel across the top with white text.
    GameObject* canvas = Make("Canvas");
    canvas->AddComponent<Canvas>();
    money = scene().CreateGameObject("Money", canvas->transform());
    auto* rect = money->AddComponent<RectTransform>();
    rect->anchorMin = {0.5f, 1};
    rect->anchorMax = {0.5f, 1};
    rect->pivot = {0.5f, 1};
    rect->anchoredPosition = {0, -20};
    rect->sizeDelta = {400, 100};
    money->AddComponent<Image>()->color = kPanel;
    auto* text = money->AddComponent<Text>();
    text->text = "$1,234";
    text->color = Color::white();
    text->fontSize = 64;
  }

  GameObject* dragon = nullptr;
  GameObject* money = nullptr;
};

TEST_F(ScreenshotTest, SkySceneryDragonAndMoneyTextAreWhereTheCameraAndLayoutPutThem) {
  Xvfb x;
  if (!x.running()) GTEST_SKIP() << "screenshot check skipped: " << x.problem();
  WindowOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.screenshotAfter = 0.5;
  Picture pic = Shoot("pelmora_shot", options);
  EXPECT_EQ(Time::frameCount(), 30) << "0.5 s at fixed 1/60 s frames";
  ASSERT_TRUE(pic.pixels) << "the PNG does not load";
  ASSERT_EQ(pic.width, kWidth);
  ASSERT_EQ(pic.height, kHeight);

  // The dragon's centre, projected by the camera, shows the dragon's (lit) red.
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  Vector3 v = cam->WorldToViewportPoint(dragon->transform()->position(), static_cast<float>(kWidth) / kHeight);
  Color c = pic.At(static_cast<int>(v.x * kWidth), static_cast<int>((1 - v.y) * kHeight));
  EXPECT_GT(c.r, 0.4f);
  EXPECT_LT(c.g, c.r * 0.5f);
  EXPECT_LT(c.b, c.r * 0.5f);

  // At the bottom: the green ground. Between the HUD panel and the horizon: the blue sky.
  Color ground = pic.At(kWidth / 2, kHeight - 20);
  EXPECT_GT(ground.g, ground.r);
  EXPECT_GT(ground.g, ground.b);
  Color sky = pic.At(10, 100);
  EXPECT_GT(sky.b, 0.7f);
  EXPECT_GT(sky.b, sky.r);

  // The money panel (400x100 units at 0.5 px per unit, 10 px from the top) is dark blue with
  // many near-white text pixels in it, and none outside the text's middle band.
  int white = 0, panel = 0;
  for (int y = 10; y < 60; ++y) {
    for (int px = 80; px < 280; ++px) {
      Color p = pic.At(px, y);
      if (Near(p, Color::white(), 0.15f)) ++white;
      if (Near(p, kPanel, 0.05f)) ++panel;
    }
  }
  EXPECT_GT(white, 150) << "the money text should put white pixels in its panel";
  EXPECT_GT(panel, 2000) << "the panel's own colour fills the rest";

  // Not blank: many different colours.
  int distinct = 0;
  Color last{-1, -1, -1, 1};
  for (int y = 0; y < kHeight; y += 7) {
    for (int px = 0; px < kWidth; px += 7) {
      Color p = pic.At(px, y);
      if (!Near(p, last, 0.02f)) ++distinct;
      last = p;
    }
  }
  EXPECT_GT(distinct, 100);
}

// Copies of one shape are drawn together: each keeps its own colour and place, and a mirrored
// copy (a wing on the other side) shows its outside, lit as its twin is, not its inside; drawn
// instanced (the window) and in batches (the browser).
class ShapeCopiesScreenshotTest : public EngineTest,
                                  public ::testing::WithParamInterface<Pelmora::Render::CopyDrawing> {};

TEST_P(ShapeCopiesScreenshotTest, EachCopyKeepsItsColourAndAMirroredOneIsLitAsItsTwin) {
  Xvfb x;
  if (!x.running()) GTEST_SKIP() << "screenshot check skipped: " << x.problem();
  GameObject* cam = Make("Camera");
  cam->AddComponent<Camera>();
  cam->transform()->setPosition({0, 8, -10});
  cam->transform()->LookAt({0, 0, 0});
  struct Copy {
    const char* name;
    float x, scaleX;
    Color color;
  };
  const Copy copies[] = {
      {"Red", -3.5f, 2, {0.9f, 0.1f, 0.1f, 1}},
      {"Green", 0, 2, {0.1f, 0.8f, 0.1f, 1}},
      {"Red mirrored", 3.5f, -2, {0.9f, 0.1f, 0.1f, 1}},
  };
  std::vector<GameObject*> objects;
  for (const Copy& c : copies) {
    GameObject* o = Make(c.name);
    auto* mr = o->AddComponent<MeshRenderer>();
    mr->shape = MeshRenderer::Shape::Box;
    mr->color = c.color;
    o->transform()->setPosition({c.x, 0, 0});
    o->transform()->setLocalRotation(Quaternion::Euler(0, 30, 0));
    o->transform()->setLocalScale({c.scaleX, 2, 2});
    objects.push_back(o);
  }
  WindowOptions options;
  options.width = 480;
  options.height = 320;
  options.copies = GetParam();
  Picture pic = Shoot("pelmora_copies", options);
  ASSERT_TRUE(pic.pixels) << "the PNG does not load";

  // Each copy's top face, a little above its centre on screen.
  Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  std::vector<Color> seen;
  for (GameObject* o : objects) {
    Vector3 v = camera->WorldToViewportPoint(o->transform()->position() + Vector3{0, 0.9f, 0}, 480.0f / 320.0f);
    seen.push_back(pic.At(static_cast<int>(v.x * 480), static_cast<int>((1 - v.y) * 320)));
  }
  for (size_t i = 0; i < seen.size(); ++i) {
    const Color& want = copies[i].color;
    bool redWanted = want.r > want.g;
    EXPECT_EQ(seen[i].r > seen[i].g * 2, redWanted) << copies[i].name << ": " << seen[i].r << "," << seen[i].g;
    EXPECT_EQ(seen[i].g > seen[i].r * 2, !redWanted) << copies[i].name << ": " << seen[i].r << "," << seen[i].g;
  }
  EXPECT_TRUE(Near(seen[2], seen[0], 0.06f))
      << "the mirrored box's top is lit " << seen[2].r << " against its twin's " << seen[0].r;
}

INSTANTIATE_TEST_SUITE_P(Drawn, ShapeCopiesScreenshotTest,
                         ::testing::Values(Pelmora::Render::CopyDrawing::Instanced,
                                           Pelmora::Render::CopyDrawing::Batched),
                         [](const ::testing::TestParamInfo<Pelmora::Render::CopyDrawing>& p) {
                           return p.param == Pelmora::Render::CopyDrawing::Batched ? "Batched" : "Instanced";
                         });

// A fire's light warms the ground around it, fading out at its reach; past that the ground is
// its own colour, the same on every side.
class GroundGlowScreenshotTest : public EngineTest {};

TEST_F(GroundGlowScreenshotTest, ALightWarmsTheGroundWithinItsReachOnly) {
  Xvfb x;
  if (!x.running()) GTEST_SKIP() << "screenshot check skipped: " << x.problem();
  GameObject* cam = Make("Camera");
  cam->AddComponent<Camera>();
  cam->transform()->setPosition({0, 20, -0.01f});
  cam->transform()->LookAt({0, 0, 0});
  GameObject* ground = Make("Ground");
  auto* g = ground->AddComponent<MeshRenderer>();
  g->shape = MeshRenderer::Shape::Plane;
  g->color = {0.2f, 0.4f, 0.2f, 1};
  ground->transform()->setLocalScale({40, 1, 40});
  GameObject* fire = Make("Fire");
  fire->transform()->setPosition({-4, 0.5f, 0});
  auto* light = fire->AddComponent<Light>();
  light->color = {1, 0.5f, 0.1f, 1};
  light->intensity = 2;
  light->range = 5;

  WindowOptions options;
  options.width = 400;
  options.height = 400;
  Picture pic = Shoot("pelmora_glow", options);
  ASSERT_TRUE(pic.pixels) << "the PNG does not load";
  Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  auto at = [&](Vector3 world) {
    Vector3 v = camera->WorldToViewportPoint(world, 1);
    return pic.At(static_cast<int>(v.x * 400), static_cast<int>((1 - v.y) * 400));
  };
  Color near = at({-4.5f, 0, 0.5f}), edge = at({-4, 0, 4.2f}), past = at({3, 0, 0}), farSide = at({-4, 0, -7});
  EXPECT_GT(near.r, past.r + 0.1f) << "the ground beside the fire is not warmed: " << near.r << " against " << past.r;
  EXPECT_GT(near.r, edge.r) << "the warmth does not fade towards its reach";
  EXPECT_TRUE(Near(past, farSide, 0.02f)) << "the ground out of reach differs: " << past.r << " and " << farSide.r;
}

}  // namespace
}  // namespace Pelmora::Testing

namespace Pelmora::Testing {
namespace {

class LateVillageScreenshotTest : public EngineTest {};

TEST_F(LateVillageScreenshotTest, FireDragonsOfEveryTierAndTheHudShow) {
  Xvfb x;
  if (!x.running()) GTEST_SKIP() << "screenshot check skipped: " << x.problem();
  LateVillage village = BuildLateVillage(scene());
  WindowOptions options;  // the default portrait 720x1280
  options.screenshotAfter = 2;
  Picture pic = Shoot("pelmora_late", options);
  ASSERT_TRUE(pic.pixels);
  ASSERT_EQ(pic.width, 720);
  ASSERT_EQ(pic.height, 1280);

  int tierPixels[5] = {}, fire = 0, sky = 0;
  for (int y = 0; y < pic.height; y += 2) {
    for (int px = 0; px < pic.width; px += 2) {
      Color c = pic.At(px, y);
      // The fire's particles: bright orange to yellow.
      if (c.r > 0.85f && c.g > 0.3f && c.g < 0.8f && c.b < 0.35f) ++fire;
      if (Near(c, {0.55f, 0.78f, 0.96f, 1}, 0.08f)) ++sky;
      for (int t = 0; t < 5; ++t) {
        Color want = TierColor(t + 1);
        // Lit colours are the tier colour scaled by the light: compare the hue by ratios.
        float k = std::max({c.r, c.g, c.b}) / std::max({want.r, want.g, want.b});
        if (k > 0.5f && k < 1.5f && Near(c, {want.r * k, want.g * k, want.b * k, 1}, 0.06f)) ++tierPixels[t];
      }
    }
  }
  EXPECT_GT(fire, 200) << "the burning spots' particles";
  EXPECT_GT(sky, 1000) << "the sky above the village";
  for (int t = 0; t < 5; ++t) EXPECT_GT(tierPixels[t], 40) << "dragons of tier " << t + 1;
  // The four purchase buttons along the bottom are orange except the locked grey one.
  Color addDragon = pic.At(360 - 270 - 60, 1280 - 110 - 80);
  EXPECT_GT(addDragon.r, 0.8f);
  EXPECT_LT(addDragon.b, 0.3f);
  Color arena = pic.At(360 + 90 - 60, 1280 - 110 - 80);
  EXPECT_NEAR(arena.r, arena.b, 0.05f) << "grey";
  (void)village;
}

// The browser's way of drawing the copies of a shape and the particles, in batches from a
// uniform block, gives the picture of the window's instanced draws: the same village, frames
// and particles drawn both ways (more copies of a mesh than a batch holds, mirrored ones, see-
// through ones, more particles than a batch holds).
TEST_F(LateVillageScreenshotTest, BatchedCopiesGiveTheInstancedPicture) {
  Xvfb x;
  if (!x.running()) GTEST_SKIP() << "screenshot check skipped: " << x.problem();
  auto shoot = [&](Pelmora::Render::CopyDrawing copies) {
    TearDown();
    SetUp();
    LateVillage village = BuildLateVillage(scene());
    WindowOptions options;
    options.width = 360;
    options.height = 640;
    options.screenshotAfter = 1;
    options.copies = copies;
    Picture pic = Shoot("pelmora_late_copies", options);
    (void)village;
    return pic;
  };
  Picture instanced = shoot(Pelmora::Render::CopyDrawing::Instanced);
  Picture batched = shoot(Pelmora::Render::CopyDrawing::Batched);
  ASSERT_TRUE(instanced.pixels && batched.pixels);
  ASSERT_EQ(batched.width, instanced.width);
  ASSERT_EQ(batched.height, instanced.height);
  int differing = 0, worst = 0;
  for (int i = 0; i < instanced.width * instanced.height * 3; ++i) {
    int d = std::abs(instanced.pixels.get()[i] - batched.pixels.get()[i]);
    worst = std::max(worst, d);
    differing += d > 2;
  }
  EXPECT_EQ(differing, 0) << "channels off by more than 2 (of 255); the worst by " << worst;
}

}  // namespace
}  // namespace Pelmora::Testing
