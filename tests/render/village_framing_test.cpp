// Every village's camera views against its dragon paths: every lap of every arena inside the
// view, between the money counter and the purchase buttons, and across most of the width of a
// portrait phone, from a 9:16 screen to a tall 9:19.5 one. The views, paths and HUD are the
// shipped data; the projection is the camera's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "camera/camera_point.h"
#include "content/data_set.h"
#include "platform/engine/application.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/prefs/prefs_store.h"
#include "platform/spline/path_spline.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui.h"
#include "render/ui_layout.h"

namespace Pelmora::Testing {
namespace {

using namespace Pelmora::Platform;

std::string PathOf(const GameObject& object) {
  std::string path = object.name();
  for (const Transform* p = object.transform()->parent(); p; p = p->parent())
    path = p->gameObject()->name() + "/" + path;
  return path;
}

struct Screen_ {
  const char* name;
  int width, height;
};

// A village of the level table: its scene's build number.
struct Village {
  const char* name;
  int buildIndex;
};

const Village kVillages[] = {{"Emberfield", 1}, {"Ashmoor", 2}, {"Frostpeak", 3}, {"Duskhollow", 4}};
const Screen_ kScreens[] = {{"9x16", 720, 1280}, {"9x19_5", 720, 1560}, {"9x18", 1080, 2160}};

class VillageFramingTest : public ::testing::TestWithParam<std::tuple<Village, Screen_>> {
 protected:
  void SetUp() override {
    Engine::Reset();
    PrefsStore::Use(std::make_unique<MemoryPrefs>());
    Content::RegisterScenes(Content::LoadDataSet());
    SceneManager::LoadScene(std::get<0>(GetParam()).buildIndex);
    Application::RunFrame();
    scene = SceneManager::GetActiveScene();
    // Into the game, so that the HUD is up.
    for (const auto& object : scene->objects()) {
      if (PathOf(*object) == "Main Menu/Play") object->GetComponent<Button>()->Click();
    }
    Application::RunFrames(3);
  }
  void TearDown() override { Engine::Reset(); }

  // The rows of pixels (from the top) between the money counter's bottom and the top of the
  // purchase buttons, as laid out on this screen.
  std::pair<float, float> Band(int width, int height) {
    Screen::Set(width, height, {0, 0, static_cast<float>(width), static_cast<float>(height)});
    float top = 0, bottom = static_cast<float>(height);
    for (const Render::UiCanvasLayer& layer : Render::BuildUiLayout({scene})) {
      for (const Render::UiElement& e : layer.elements) {
        std::string path = PathOf(*e.object);
        // The money counter and whatever backs it.
        if (path.rfind("HUD/Money", 0) == 0) top = std::max(top, static_cast<float>(height) - e.rect.y);
        if (path.rfind("HUD/Buttons/", 0) == 0 && std::count(path.begin(), path.end(), '/') == 2) {
          bottom = std::min(bottom, static_cast<float>(height) - (e.rect.y + e.rect.height));
        }
      }
    }
    return {top, bottom};
  }

  Scene* scene = nullptr;
};

TEST_P(VillageFramingTest, EveryArenaViewFramesItsLapsBetweenTheMoneyAndTheButtons) {
  const Screen_& screen = std::get<1>(GetParam());
  auto [top, bottom] = Band(screen.width, screen.height);
  ASSERT_GT(top, 0) << "no money counter laid out";
  ASSERT_LT(bottom, screen.height) << "no purchase buttons laid out";
  Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  const float aspect = static_cast<float>(screen.width) / static_cast<float>(screen.height);
  int views = 0;
  for (int arena = 1; arena <= 4; ++arena) {
    const std::string prefix = "World/Arena " + std::to_string(arena);
    CameraPoint* view = nullptr;
    std::vector<const PathSpline*> paths;
    for (const auto& object : scene->objects()) {
      std::string path = PathOf(*object);
      if (path == prefix + "/Camera View") view = object->GetComponent<CameraPoint>();
      if (path.rfind(prefix + "/Dragon Paths/", 0) == 0) {
        if (const PathSpline* p = object->GetComponent<PathSpline>()) paths.push_back(p);
      }
    }
    ASSERT_NE(view, nullptr) << prefix;
    ASSERT_FALSE(paths.empty()) << prefix;
    ++views;
    // The camera where the view puts it.
    camera->transform()->setPosition(view->Position());
    camera->transform()->setRotation(view->Rotation());
    camera->fieldOfView = view->FieldOfView();
    float left = 1e9f, right = -1e9f, high = 1e9f, low = -1e9f;
    for (const PathSpline* path : paths) {
      for (float d = 0; d < path->length(); d += 0.5f) {
        Vector3 v = camera->WorldToViewportPoint(path->GetPointAtDistance(d), aspect);
        ASSERT_GT(v.z, 0) << prefix << ": a lap behind the camera";
        float x = v.x * static_cast<float>(screen.width), y = (1 - v.y) * static_cast<float>(screen.height);
        left = std::min(left, x);
        right = std::max(right, x);
        high = std::min(high, y);
        low = std::max(low, y);
      }
    }
    SCOPED_TRACE(std::string(std::get<0>(GetParam()).name) + ", " + prefix + " on " + screen.name);
    EXPECT_GE(left, 0) << "a lap leaves the view on the left";
    EXPECT_LE(right, screen.width) << "a lap leaves the view on the right";
    EXPECT_GE(right - left, 0.7f * static_cast<float>(screen.width)) << "the laps span too little of the width";
    EXPECT_GE(high, top) << "a lap runs under the money counter";
    EXPECT_LE(low, bottom) << "a lap runs under the buttons";
  }
  EXPECT_EQ(views, 4);
}

INSTANTIATE_TEST_SUITE_P(PortraitScreens, VillageFramingTest,
                         ::testing::Combine(::testing::ValuesIn(kVillages), ::testing::ValuesIn(kScreens)),
                         [](const ::testing::TestParamInfo<std::tuple<Village, Screen_>>& param) {
                           return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
                         });

}  // namespace
}  // namespace Pelmora::Testing
