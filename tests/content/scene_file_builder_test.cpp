// Building scenes from data files: objects, fields, references, templates and paths; and every
// fault of a broken file named with its file, object, component and field.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "content/data_set.h"
#include "content/embedded_data.h"
#include "economy/game_balance_manager.h"
#include "effects/main_truck_effect.h"
#include "effects/particles_controller.h"
#include "platform/fx/mesh_renderer.h"
#include "platform/physics/collider.h"
#include "platform/spline/path_spline.h"
#include "platform/ui/ui.h"
#include "support/data_dir.h"
#include "support/engine_fixture.h"
#include "world/dragon.h"
#include "world/dragon_spawner.h"
#include "world/hide_point.h"
#include "world/pathes_data.h"
#include "world/track_path.h"
#include "world/tracks_merge_controller.h"

namespace Pelmora::Content {
namespace {

using Files = std::map<std::string, std::string>;
using Platform::GameObject;
using Testing::DataDir;

// The scene list most tests share: one scene, whose file is scenes/a.json, so a test puts its
// objects there and builds number 0. With no scene after it there is no playable level, which is
// why a level table checked against this list is told that the levels are 1..0, an empty range.
const char kOneScene[] = R"({"scenes": [{"name": "Test", "file": "scenes/a.json"}]})";

// A data folder with the one-scene list and `files`.
Files WithSceneList(Files files) {
  // emplace adds the list only when files has no scenes.json yet, so a caller that brings its own
  // list keeps it. The map is taken by value, so the caller's copy stays as it was.
  files.emplace("scenes.json", kOneScene);
  return files;
}

// Turns a map of file names and texts into a real folder, loads it with LoadDataSet and builds
// scene 0 into the engine fixture's running scene. A test calls Build first, then looks objects up
// by name and reads the fields they were given. The data set is kept as a member because some
// tests go on to ask it for templates or further builds.
class SceneFileTest : public Testing::EngineTest {
 protected:
  // Loads the data and builds its scene 0 into the running test scene.
  void Build(const Files& files) {
    dir.WriteAll(WithSceneList(files));
    // LoadDataSet throws DataError when the folder has a fault, so every file has to be written
    // before this call. A mistake in a test's own data shows up here, before any object is built.
    data = LoadDataSet(dir.path());
    data->BuildScene(0, scene());
  }
  GameObject* Find(const std::string& name) { return scene().Find(name); }

  DataDir dir;
  std::shared_ptr<DataSet> data;
};

// The references in this file run both ways. Loop's pathPoints name Paths/Loop/Hide, which comes
// later in the list, while Hide's pathSpline names Loop, which comes earlier. Both must be
// resolved, so a reference cannot be settled from the objects above it alone. A parent is
// stricter: it has to stand above its child.
TEST_F(SceneFileTest, ObjectsFieldsAndReferencesAreBuiltInFileOrder) {
  Build({{"scenes/a.json", R"({"objects": [
    {"name": "Paths", "active": false, "layer": 5},
    {"name": "Loop", "parent": "Paths", "components": [
      {"type": "Transform", "localPosition": [1, 2, 3], "localRotation": [0, 90, 0]},
      {"type": "PathSpline", "anchors": [[10, 0, 0], [0, 0, 10], [-10, 0, 0], [0, 0, -10]]},
      {"type": "TrackPath", "path": "Paths/Loop", "maxTracksCount": 4, "startMaxTracksCount": 2,
       "pathPoints": ["Paths/Loop/Hide"]}]},
    {"name": "Hide", "parent": "Paths/Loop", "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}, {"type": "MeshRenderer", "shape": "Cylinder"},
      {"type": "HidePoint", "hideTimeMin": 200, "hideTimeMax": 300, "pathSpline": "Paths/Loop", "enabled": false}]},
    {"name": "Set", "components": [{"type": "PathesData", "trackPathes": ["Paths/Loop#TrackPath"]}]}
  ]})"}});

  ASSERT_EQ(scene().objects().size(), 4u);
  EXPECT_EQ(scene().objects()[1]->name(), "Loop");
  GameObject* paths = Find("Paths");
  GameObject* loop = Find("Loop");
  EXPECT_FALSE(paths->activeSelf());
  EXPECT_EQ(paths->layer(), 5);
  EXPECT_EQ(loop->transform()->parent(), paths->transform());
  EXPECT_EQ(loop->transform()->localPosition(), (Platform::Vector3{1, 2, 3}));
  // Three numbers are Euler angles in degrees. A turn of 90 about y takes the forward direction
  // onto the x axis, so x is close to 1. The tolerance covers rounding in the rotation.
  EXPECT_NEAR((loop->transform()->localRotation() * Platform::Vector3::forward()).x, 1, 1e-5);

  auto* track = loop->GetComponent<TrackPath>();
  // The field was given as a plain object path, without a # part. The object has a Transform, a
  // PathSpline and a TrackPath, and the one that fits the field's type is taken.
  EXPECT_EQ(track->path.Get(), loop->GetComponent<Platform::PathSpline>());
  EXPECT_EQ(track->maxTracksCount, 4);
  EXPECT_EQ(track->startMaxTracksCount, 2);
  auto* hide = Find("Hide")->GetComponent<HidePoint>();
  ASSERT_EQ(track->pathPoints.size(), 1u);
  EXPECT_EQ(track->pathPoints[0].Get(), hide);
  EXPECT_EQ(hide->hideTimeMin, 200);
  EXPECT_FALSE(hide->enabled());
  EXPECT_TRUE(Find("Hide")->GetComponent<Platform::BoxCollider>()->isTrigger);
  EXPECT_EQ(Find("Hide")->GetComponent<Platform::MeshRenderer>()->shape, Platform::MeshRenderer::Shape::Cylinder);
  EXPECT_EQ(Find("Set")->GetComponent<PathesData>()->trackPathes[0].Get(), track);
}

// Covers both ways to write an anchor: a bare position, whose handles the builder makes, and an
// object that brings its own. A closed and an open path are both tried, since the end anchors of
// an open path have a neighbour on one side only.
TEST_F(SceneFileTest, AnchorsWithoutHandlesGetSmoothOnes) {
  Build({{"scenes/a.json", R"({"objects": [
    {"name": "Circle", "components": [{"type": "PathSpline",
      "anchors": [[10, 0, 0], [0, 0, 10], [-10, 0, 0], [0, 0, -10]]}]},
    {"name": "Open", "components": [{"type": "PathSpline", "closed": false,
      "anchors": [[0, 0, 0], {"position": [5, 0, 0], "handleIn": [-1, 0, 0], "handleOut": [1, 0, 0]}, [10, 0, 0]]}]}
  ]})"}});

  // Four anchors on a circle make a near circle: every point of the path lies close to radius 10.
  auto* circle = Find("Circle")->GetComponent<Platform::PathSpline>();
  EXPECT_TRUE(circle->isClosed());
  // A circle of radius 10 measures about 62.83 around, and the path may be off by one percent,
  // about 0.63. Straight lines between the four anchors would measure only 4 x 14.14 = 56.6, so
  // the test fails if no handles are made.
  EXPECT_NEAR(circle->length(), 2 * M_PI * 10, 0.01 * 2 * M_PI * 10);
  // A right length alone does not prove a round path, so the radius is tested at every whole unit
  // of distance as well, at roughly 63 places. The middle of a straight line between two anchors
  // would be 7.07 from the centre, far outside the 0.05 allowed.
  for (float d = 0; d < circle->length(); d += 1.0f) {
    EXPECT_NEAR(circle->GetPointAtDistance(d).magnitude(), 10, 0.05f) << "at distance " << d;
  }
  // The handles given stay; a straight run of anchors stays straight.
  auto* open = Find("Open")->GetComponent<Platform::PathSpline>();
  EXPECT_FALSE(open->isClosed());
  EXPECT_EQ(open->anchors()[1].handleIn, (Platform::Vector3{-1, 0, 0}));
  // The given handles lie along the line from 0 to 10, and the ones made for the two ends must do
  // so too: a handle pointing off the line would bend the path and make it longer than 10.
  EXPECT_NEAR(open->length(), 10, 1e-3);
  // The first anchor of an open path has nothing before it, so its incoming handle stays zero.
  EXPECT_EQ(open->anchors()[0].handleIn, Platform::Vector3::zero());
}

// One template is used twice, in different ways. Spot A gives a new name, a parent and components
// of its own; the second use gives only active, and the rest comes from the template. An object of
// the scene can also hang below a child that a template brought in, as Uses does with the parent
// path Village/Spot A/Glow.
TEST_F(SceneFileTest, TemplatesAreBuiltInPlaceOrReferencedByFileName) {
  Build({{"parts/spot.json", R"({"objects": [
           {"name": "Spot", "components": [{"type": "SphereCollider", "radius": 1, "isTrigger": true},
                                           {"type": "Text", "text": "spot"}]},
           {"name": "Glow", "parent": "Spot", "components": [{"type": "Light", "range": 4}]},
           {"name": "Label", "parent": "Spot", "components": [{"type": "Button"}]}]})"},
         {"scenes/a.json", R"({"objects": [
           {"name": "Village"},
           {"name": "Spot A", "parent": "Village", "template": "parts/spot.json",
            "components": [{"type": "SphereCollider", "radius": 3}, {"type": "Image"}]},
           {"template": "parts/spot.json", "active": false},
           {"name": "Pointer", "components": [{"type": "Button"}, {"type": "TapButton"},
             {"type": "PathSpeedByTime", "pathSpline": null, "followers": []}]},
           {"name": "Uses", "parent": "Village/Spot A/Glow", "components": [
             {"type": "TrackPath", "pathPoints": []}]}]})"}});

  GameObject* a = Find("Spot A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->transform()->parent(), Find("Village")->transform());
  // A component listed beside a template is matched by its type. The template has a
  // SphereCollider, so the given radius replaces 1 in it and the fields not given stay. It has no
  // Image, so that one is new.
  EXPECT_EQ(a->GetComponent<Platform::SphereCollider>()->radius, 3);    // overridden
  EXPECT_TRUE(a->GetComponent<Platform::SphereCollider>()->isTrigger);  // kept from the template
  EXPECT_EQ(a->GetComponent<Platform::Text>()->text, "spot");
  EXPECT_NE(a->GetComponent<Platform::Image>(), nullptr);  // added
  // These are Glow and Label, the template's own children. Uses is parented to Glow, one level
  // further down, so it does not add to this count. GetChild(0) in the next lines depends on the
  // children keeping the file's order.
  ASSERT_EQ(a->transform()->childCount(), 2);
  EXPECT_EQ(a->transform()->GetChild(0)->gameObject()->name(), "Glow");
  EXPECT_EQ(Find("Uses")->transform()->parent(), a->transform()->GetChild(0));
  // The second copy keeps the template's name.
  GameObject* b = Find("Spot");
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->activeSelf());
  EXPECT_EQ(b->GetComponent<Platform::SphereCollider>()->radius, 1);

  std::string fault;
  GameObject* root = data->TemplateRoot("parts/spot.json", fault);
  ASSERT_NE(root, nullptr) << fault;
  // The template is kept as an object in a scene of its own, so neither use in the running scene
  // is the original. Asking again gives the same pointer, which is what lets two references to one
  // template compare equal.
  EXPECT_NE(root->scene(), &scene());
  EXPECT_EQ(root, data->TemplateRoot("parts/spot.json", fault));  // built once
}

TEST_F(SceneFileTest, DataAssetsAreReadOnceByFileNameAndShared) {
  Build({{"units/one.json", R"({"objects": [{"name": "One", "components": [{"type": "Dragon", "Level": 1}]}]})"},
         {"units/dragons.json", R"({"tracks": ["units/one.json"]})"},
         {"balance.json", std::string(EmbeddedFile("data/balance.json"))},
         {"scenes/a.json", R"({"objects": [
           {"name": "Balance", "components": [{"type": "GameBalanceManager", "balanceData": "balance.json"}]},
           {"name": "Spawner", "components": [{"type": "DragonSpawner", "tracksData": "units/dragons.json"},
                                              {"type": "TracksMergeController", "tracksData": "units/dragons.json"}]}]})"}});
  auto* balance = Find("Balance")->GetComponent<GameBalanceManager>();
  ASSERT_TRUE(balance->balanceData);
  EXPECT_EQ(balance->balanceData->name, "balance.json");
  EXPECT_FALSE(balance->balanceData->addTruckGradeCost.empty());
  auto* spawner = Find("Spawner")->GetComponent<DragonSpawner>();
  ASSERT_TRUE(spawner->tracksData);
  EXPECT_EQ(spawner->tracksData->name, "units/dragons.json");
  // Two components name the same catalogue file, and their fields must hold one object, compared
  // by address. Two catalogues with equal contents would fail here.
  EXPECT_EQ(spawner->tracksData.Get(), Find("Spawner")->GetComponent<TracksMergeController>()->tracksData.Get());
  ASSERT_EQ(spawner->tracksData->TrackTiersCount(), 1);
  std::string fault;
  // A catalogue entry points at the unit component on the template's root, not at a copy of it.
  // The file gives the component the type Dragon while the lookup asks for Truck::Truck, so the
  // lookup has to accept a derived type.
  EXPECT_EQ(spawner->tracksData->tracks[0].Get(),
            data->TemplateRoot("units/one.json", fault)->GetComponent<Truck::Truck>());
}

// What a reference means depends on the file it stands in. Inside fx/puff.json the name Puff is an
// object of that same file; in the scene, fx/puff.json names the template, and the reference leads
// to its root object. No copy is made for a reference, unlike for an object with a template key.
TEST_F(SceneFileTest, ReferencesToTemplatesPointIntoTheTemplateScene) {
  Build({{"fx/puff.json", R"({"objects": [{"name": "Puff", "components": [
           {"type": "ParticleEmitter"}, {"type": "MainTruckEffect", "particleSystems": ["Puff"], "destroyTime": 700}]}]})"},
         {"scenes/a.json", R"({"objects": [{"name": "Trail", "components": [
           {"type": "ParticlesController", "particleSystems": ["fx/puff.json", "fx/puff.json#ParticleEmitter"]}]}]})"}});
  std::string fault;
  GameObject* puff = data->TemplateRoot("fx/puff.json", fault);
  ASSERT_NE(puff, nullptr);
  auto* fx = puff->GetComponent<MainTruckEffect>();
  EXPECT_EQ(fx->destroyTime, 700);
  ASSERT_EQ(fx->particleSystems.size(), 1u);
  EXPECT_EQ(fx->particleSystems[0].Get(), puff->GetComponent<Platform::ParticleEmitter>());
  auto* trail = Find("Trail")->GetComponent<ParticlesController>();
  ASSERT_EQ(trail->particleSystems.size(), 2u);
  EXPECT_EQ(trail->particleSystems[0].Get(), puff->GetComponent<Platform::ParticleEmitter>());
  // With or without #ParticleEmitter the reference reaches the same emitter. Puff also carries a
  // MainTruckEffect, so the plain form has to choose by the field's type.
  EXPECT_EQ(trail->particleSystems[1].Get(), trail->particleSystems[0].Get());
}

// A loaded data set builds its scenes again (the game loads the village at every start of a play
// and at a change of arena) from the files as they were checked: a scene file or template broken
// on disk afterwards changes nothing.
TEST_F(SceneFileTest, ScenesBuildAgainFromTheFilesAsChecked) {
  Build({{"parts/spot.json",
          R"({"objects": [{"name": "Spot", "components": [{"type": "SphereCollider", "radius": 2}]}]})"},
         {"scenes/a.json", R"({"objects": [{"name": "Here", "template": "parts/spot.json"}, {"name": "There"}]})"}});
  // The files are broken only after Build has loaded and checked them. One is cut off in the
  // middle and the other is no JSON at all, so a new read of either would fail to parse.
  dir.Write("scenes/a.json", "{\"objects\": [");
  dir.Write("parts/spot.json", "not JSON");
  // Build has already used the data set once, so these are its second and third builds. Each goes
  // into an empty scene, where the count of 2 shows that nothing is carried over from the build
  // before.
  for (int again = 0; again < 2; ++again) {
    Platform::Scene other("Other");
    data->BuildScene(0, other);
    ASSERT_EQ(other.objects().size(), 2u);
    EXPECT_EQ(other.objects()[0]->name(), "Here");
    ASSERT_NE(other.objects()[0]->GetComponent<Platform::SphereCollider>(), nullptr);
    EXPECT_EQ(other.objects()[0]->GetComponent<Platform::SphereCollider>()->radius, 2);
    EXPECT_EQ(other.objects()[1]->name(), "There");
  }
}

// ---- Faults -------------------------------------------------------------------------------------

struct FaultCase {
  // Becomes part of the test's name. GoogleTest takes only letters, digits and underscores there,
  // and wants each name in the list to be unique.
  const char* name;
  Files files;           // besides the one-scene list (which a case may replace)
  // A bare pointer, so the text must live as long as the tests do. String literals do. The one
  // line put together at run time, kLongKeyFault, is a constant at namespace level and is defined
  // above the list that takes its address, so it is ready by then.
  const char* expected;  // the first fault line
  // More files, made when the case runs (a large one would cost every test process at its
  // start); none.
  std::function<Files()> more = nullptr;
  // GoogleTest calls this to print the parameter. Only the name is written, since a default print
  // would put the file texts or raw bytes into the output.
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class DataFaultTest : public ::testing::TestWithParam<FaultCase> {};

// Runs one row: writes the files, checks the folder, compares the first fault with the expected
// line letter by letter, then loads the same folder and expects to be refused. A row fixes only
// the first line. Broken data may lead to further ones, and those are compared just between the
// check and the loader.
TEST_P(DataFaultTest, IsNamedWithItsPlace) {
  DataDir dir;
  Files files = GetParam().files;
  // Files made late are added only under names not yet present, as merge leaves existing keys
  // alone. An empty function tests as false, so rows without more skip this.
  if (GetParam().more) files.merge(GetParam().more());
  files.emplace("scenes.json", kOneScene);  // unless the case wrote its own
  dir.WriteAll(files);
  std::vector<std::string> faults = CheckData(dir.path());
  ASSERT_FALSE(faults.empty());
  EXPECT_EQ(faults.front(), GetParam().expected);
  // The program refuses to start on the same data, naming the same fault.
  try {
    LoadDataSet(dir.path());
    ADD_FAILURE() << "loaded broken data";
  } catch (const DataError& e) {
    EXPECT_EQ(e.faults(), faults);
  }
}

// An object whose component reads the away rules of offline.json.
const char* const kAwayRulesUser =
    R"([{"name": "A", "components": [{"type": "OfflineEarnings", "offlineData": "offline.json"}]}])";

// One scene file holding `objects` (the text of a JSON list).
Files Scene(const std::string& objects) { return {{"scenes/a.json", "{\"objects\": " + objects + "}"}}; }

// Joins two sets of files, such as a scene and the templates or tables it refers to. insert skips
// names that a already has, so on a clash the left one wins.
Files Plus(Files a, const Files& b) {
  a.insert(b.begin(), b.end());
  return a;
}

const char kPathObject[] =
    R"({"name": "Loop", "components": [{"type": "PathSpline", "anchors": [[1,0,0],[0,0,1],[-1,0,0]]}]})";

// Writes the text of one arena: its path objects, then a PathesData object that lists them.
// Arena(0, 2) gives Path 0.0, Path 0.1 and a Set 0 that names both. The arena number is part of
// each name because two objects with the same name path are a fault in themselves.
std::string Arena(int arena, int paths) {
  std::string out;
  std::string set =
      R"({"name": "Set )" + std::to_string(arena) + R"(", "components": [{"type": "PathesData", "trackPathes": [)";
  for (int p = 0; p < paths; ++p) {
    std::string name = "Path " + std::to_string(arena) + "." + std::to_string(p);
    out += R"({"name": ")" + name + R"(", "components": [{"type": "TrackPath", "maxTracksCount": 2}]},)";
    set += (p ? ", " : "") + std::string("\"") + name + "\"";
  }
  // The text ends in a comma, so it cannot close a list: the caller has to put another object
  // after it.
  return out + set + "]}]},";
}

// The fault of an unknown key 100,000 bytes long: the key shown by its first 80 bytes.
const std::string kLongKeyFault = "scenes/a.json: A: unknown key \"" + std::string(80, 'k') +
                                  "...\" (an object takes name, parent, active, layer, template, components)";

// A scene using template t/0.json, each t/K.json using t/K+1.json, the last one plain.
Files TemplateChain(int length) {
  // The scene uses t/0.json, and each template then adds one level. With a length of 20, the scene
  // and t/0.json to t/14.json make 16 files, and the step to t/15.json is the one refused. It is
  // reported in t/14.json, where that name stands.
  Files files = Scene(R"([{"name": "Top", "template": "t/0.json"}])");
  for (int k = 0; k < length; ++k) {
    std::string name = "T" + std::to_string(k);
    // While k + 1 is below length the file passes on to the next one. The last, k = length - 1,
    // uses no template, so the chain ends in a file that exists and its depth is the only fault.
    files["t/" + std::to_string(k) + ".json"] =
        k + 1 < length
            ? R"({"objects": [{"name": ")" + name + R"(", "template": "t/)" + std::to_string(k + 1) + R"(.json"}]})"
            : R"({"objects": [{"name": ")" + name + R"("}]})";
  }
  return files;
}

// A row is a set of broken data and the line it must lead to; the function at the end turns its
// name into the test's. Line and column count from 1: in the second line of SyntaxError the stray
// } is the 16th character. List positions such as objects[0] count from 0. A playableLevel value v
// opens build number v + 1, so -1 opens the loading scene at 0, and with two scenes the levels are
// 1..1.
INSTANTIATE_TEST_SUITE_P(
    Files, DataFaultTest,
    ::testing::Values(
        FaultCase{"SyntaxError",
                  {{"scenes/a.json", "{\"objects\": [\n  {\"name\": \"A\",}\n]}"}},
                  "scenes/a.json: line 2, column 16: syntax error while parsing object key - unexpected '}'; "
                  "expected string literal"},
        FaultCase{"SyntaxErrorInAFileNoSceneUses", Plus(Scene("[]"), {{"spare/old.json", "[1, 2"}}),
                  "spare/old.json: line 1, column 6: syntax error while parsing array - unexpected end of input; "
                  "expected ']'"},
        FaultCase{"DeeplyNestedValue",
                  {{"scenes/a.json", "{\"objects\": [" + std::string(200000, '[') + std::string(200000, ']') + "]}"}},
                  "scenes/a.json: objects[0]: must be an object with a \"name\", not a list of 1 entries"},
        FaultCase{
            "LongListShownShort",
            Scene(R"([{"name": "A", "components": [{"type": "BoxCollider", "size": [1, 2, 3, 4, 5, 6, 7, 8, 9]}]}])"),
            "scenes/a.json: A/BoxCollider.size: must be [x, y, z] of numbers, not a list of 9 entries"},
        FaultCase{"NotAnObjectList",
                  {{"scenes/a.json", R"({"objects": {}})"}},
                  "scenes/a.json: must be a JSON object with an \"objects\" list"},
        FaultCase{"UnknownComponentType", Scene(R"([{"name": "A", "components": [{"type": "Frobnicator"}]}])"),
                  "scenes/a.json: A/Frobnicator: unknown component type \"Frobnicator\""},
        FaultCase{"ComponentWithoutType", Scene(R"([{"name": "A", "components": [{"radius": 1}]}])"),
                  "scenes/a.json: A/components[0]: has no \"type\""},
        FaultCase{"UnknownField", Scene(R"([{"name": "A", "components": [{"type": "HidePoint", "hideTime": 3}]}])"),
                  "scenes/a.json: A/HidePoint.hideTime: unknown field (the fields of HidePoint are: followers, "
                  "pathSpline, hideTimeMin, hideTimeMax)"},
        FaultCase{"WrongValueType",
                  Scene(R"([{"name": "A", "components": [{"type": "TrackPath", "maxTracksCount": "three"}]}])"),
                  "scenes/a.json: A/TrackPath.maxTracksCount: must be a whole number, not \"three\""},
        FaultCase{"FractionForWholeNumber",
                  Scene(R"([{"name": "A", "components": [{"type": "HidePoint", "hideTimeMin": 2.5}]}])"),
                  "scenes/a.json: A/HidePoint.hideTimeMin: must be a whole number, not 2.5"},
        FaultCase{"NumberOutOfRange",
                  Scene(R"([{"name": "A", "components": [{"type": "HidePoint", "hideTimeMax": 3000000000}]}])"),
                  "scenes/a.json: A/HidePoint.hideTimeMax: 3000000000 is out of range (-2147483648 .. 2147483647)"},
        FaultCase{"BoolForNumber",
                  Scene(R"([{"name": "A", "components": [{"type": "SphereCollider", "radius": true}]}])"),
                  "scenes/a.json: A/SphereCollider.radius: must be a number, not true"},
        FaultCase{"ShortVector", Scene(R"([{"name": "A", "components": [{"type": "BoxCollider", "size": [1, 2]}]}])"),
                  "scenes/a.json: A/BoxCollider.size: must be [x, y, z] of numbers, not [1,2]"},
        FaultCase{"ColourOutOfRange", Scene(R"([{"name": "A", "components": [{"type": "Text", "color": [1, 2, 0]}]}])"),
                  "scenes/a.json: A/Text.color: colour parts must lie in 0..1, not [1,2,0]"},
        FaultCase{"BadRotation",
                  Scene(R"([{"name": "A", "components": [{"type": "Transform", "localRotation": "up"}]}])"),
                  "scenes/a.json: A/Transform.localRotation: must be Euler angles [x, y, z] in degrees or a rotation "
                  "[x, y, z, w], not \"up\""},
        FaultCase{"ListExpected",
                  Scene(R"([{"name": "A", "components": [{"type": "PathesData", "trackPathes": "A"}]}])"),
                  "scenes/a.json: A/PathesData.trackPathes: must be a list, not \"A\""},
        FaultCase{"ReferenceToNowhere",
                  Scene(R"([{"name": "A", "components": [{"type": "TrackPath", "path": "Paths/Missing"}]}])"),
                  "scenes/a.json: A/TrackPath.path: no object \"Paths/Missing\" in this file"},
        FaultCase{"ReferenceToTheWrongKind",
                  Scene(R"([{"name": "B"}, {"name": "A", "components": [{"type": "TrackPath", "path": "B"}]}])"),
                  "scenes/a.json: A/TrackPath.path: \"B\" has nothing that fits this field"},
        FaultCase{
            "ReferenceToAMissingComponent",
            Scene(R"([{"name": "B"}, {"name": "A", "components": [{"type": "TrackPath", "path": "B#PathSpline"}]}])"),
            "scenes/a.json: A/TrackPath.path: \"B\" has no PathSpline"},
        FaultCase{"ListElementReference",
                  Scene(R"([{"name": "A", "components": [{"type": "PathesData", "trackPathes": ["A", "Nope"]}]}])"),
                  "scenes/a.json: A/PathesData.trackPathes[0]: \"A\" has nothing that fits this field"},
        FaultCase{
            "MissingTemplateReference",
            Scene(
                R"([{"name": "A", "components": [{"type": "ParticlesController", "particleSystems": ["fx/none.json"]}]}])"),
            "scenes/a.json: A/ParticlesController.particleSystems[0]: \"fx/none.json\" does not exist"},
        FaultCase{"MissingTemplate", Scene(R"([{"name": "A", "template": "units/none.json"}])"),
                  "scenes/a.json: A.template: \"units/none.json\" does not exist"},
        FaultCase{"TemplateNameLeavingTheFolder", Scene(R"([{"name": "A", "template": "../secret.json"}])"),
                  "scenes/a.json: A.template: \"../secret.json\" is not a file name inside the data folder"},
        FaultCase{
            "TemplatesIncludingEachOther",
            Plus(Scene(R"([{"name": "A", "template": "t/one.json"}])"),
                 {{"t/one.json",
                   R"({"objects": [{"name": "One"}, {"name": "In", "parent": "One", "template": "t/two.json"}]})"},
                  {"t/two.json",
                   R"({"objects": [{"name": "Two"}, {"name": "In", "parent": "Two", "template": "t/one.json"}]})"}}),
            "t/two.json: Two/In.template: templates include each other: scenes/a.json -> t/one.json -> "
            "t/two.json -> t/one.json"},
        FaultCase{"TemplateWithTwoRoots",
                  Plus(Scene(R"([{"name": "A", "template": "t/two.json"}])"),
                       {{"t/two.json", R"({"objects": [{"name": "One"}, {"name": "Two"}]})"}}),
                  "t/two.json: a template holds exactly one root object, not 2"},
        FaultCase{"FaultInsideATemplate",
                  Plus(Scene(R"([{"name": "A", "template": "t/spot.json"}])"),
                       {{"t/spot.json",
                         R"({"objects": [{"name": "Spot", "components": [{"type": "Light", "range": "far"}]}]})"}}),
                  "t/spot.json: Spot/Light.range: must be a number, not \"far\""},
        FaultCase{"LevelTablePastTheSceneList",
                  Scene(R"([{"name": "Levels", "components": [{"type": "LevelManager", "playableLevel": [0, 1]}]}])"),
                  "scenes/a.json: Levels/LevelManager.playableLevel[0]: 0 opens build number 1, which scenes.json "
                  "does not have as a level (build numbers 1..0 are the levels)"},
        FaultCase{
            "LevelTableOpeningTheLoadingScene",
            Plus(Scene(R"([{"name": "Levels", "components": [{"type": "LevelManager", "playableLevel": [0, -1]}]}])"),
                 {{"scenes.json", R"({"scenes": [{"name": "Loading", "file": "scenes/a.json"},
                                                      {"name": "Village", "file": "scenes/b.json"}]})"},
                  {"scenes/b.json", R"({"objects": []})"}}),
            "scenes/a.json: Levels/LevelManager.playableLevel[1]: -1 opens build number 0, which scenes.json "
            "does not have as a level (build numbers 1..1 are the levels)"},
        FaultCase{"EmptyLevelTable",
                  Scene(R"([{"name": "Levels", "components": [{"type": "LevelManager", "playableLevel": []}]}])"),
                  "scenes/a.json: Levels/LevelManager.playableLevel: is empty: the game needs at least one level"},
        FaultCase{"UnknownParent", Scene(R"([{"name": "A", "parent": "Nowhere"}])"),
                  "scenes/a.json: A.parent: no object \"Nowhere\" above this one in the file"},
        FaultCase{"ParentBelowChild", Scene(R"([{"name": "A", "parent": "B"}, {"name": "B"}])"),
                  "scenes/a.json: A.parent: no object \"B\" above this one in the file"},
        FaultCase{"SameNamePathTwice", Scene(R"([{"name": "A"}, {"name": "A"}])"),
                  "scenes/a.json: A: another object of this file has the same name path"},
        FaultCase{"NameWithSlash", Scene(R"([{"name": "A/B"}])"),
                  "scenes/a.json: objects[0].name: \"A/B\" may not contain \"/\" or \"#\""},
        FaultCase{"ObjectWithoutName", Scene(R"([{"active": true}])"), "scenes/a.json: objects[0]: has no \"name\""},
        FaultCase{"UnknownObjectKey", Scene(R"([{"name": "A", "position": [0, 0, 0]}])"),
                  "scenes/a.json: A: unknown key \"position\" (an object takes name, parent, active, layer, template, "
                  "components)"},
        FaultCase{"UnknownEnumName",
                  Scene(R"([{"name": "A", "components": [{"type": "MeshRenderer", "shape": "Cube"}]}])"),
                  "scenes/a.json: A/MeshRenderer.shape: \"Cube\" is not one of Box, Sphere, Cylinder, Cone, Plane, "
                  "Disc, Wedge"},
        FaultCase{"LayerOutOfRange", Scene(R"([{"name": "A", "layer": 32}])"),
                  "scenes/a.json: A.layer: must be a layer number 0..31, not 32"},
        FaultCase{"ActiveNotABool", Scene(R"([{"name": "A", "active": 1}])"),
                  "scenes/a.json: A.active: must be true or false, not 1"},
        FaultCase{"PathWithOneAnchor",
                  Scene(R"([{"name": "A", "components": [{"type": "PathSpline", "anchors": [[0, 0, 0]]}]}])"),
                  "scenes/a.json: A/PathSpline.anchors: a path needs at least 2 anchors"},
        FaultCase{"PathWithoutAnchors", Scene(R"([{"name": "A", "components": [{"type": "PathSpline"}]}])"),
                  "scenes/a.json: A/PathSpline.anchors: is missing: a path needs at least 2 anchors"},
        FaultCase{"AnchorWithOneHandle",
                  Scene(R"([{"name": "A", "components": [{"type": "PathSpline", "anchors": [[0, 0, 0],
                          {"position": [1, 0, 0], "handleIn": [0, 0, 1]}]}]}])"),
                  "scenes/a.json: A/PathSpline.anchors[1]: give both handles or neither"},
        FaultCase{"NextArenaWithFewerPaths", Scene("[" + Arena(0, 3) + Arena(1, 3) + Arena(2, 2) + R"(
                          {"name": "Spawner", "components": [{"type": "DragonSpawner",
                           "pathesData": ["Set 0", "Set 1", "Set 2"]}]}])"),
                  "scenes/a.json: Spawner/DragonSpawner.pathesData[2]: arena level 2 has 2 paths, fewer than the 3 "
                  "of arena level 1"},
        FaultCase{"FewerPathSetsThanArenas",
                  Plus(Scene("[" + Arena(0, 1) + R"(
                          {"name": "Balance", "components": [{"type": "GameBalanceManager", "balanceData": "balance.json"}]},
                          {"name": "Fire", "components": [{"type": "FireDistributor", "gameBalanceManager": "Balance",
                                                           "locationFires": [[], []]}]},
                          {"name": "Spawner", "components": [{"type": "DragonSpawner", "pathesData": ["Set 0"],
                                                              "gameBalanceManager": "Balance"}]}])"),
                       {{"balance.json", std::string(EmbeddedFile("data/balance.json"))}}),
                  "scenes/a.json: Fire/FireDistributor.locationFires: has 2 fire sets for the 4 arenas of the balance "
                  "table"},
        FaultCase{
            "SpawnerOnTheButtonTheHUDSells",
            Scene(R"([{"name": "Add", "components": [{"type": "Button"}, {"type": "AddTrackButton", "button": "Add"}]},
                          {"name": "HUD", "components": [{"type": "UIManager", "addTrackButton": "Add"}]},
                          {"name": "Spawner", "components": [{"type": "DragonSpawner", "addTrackButton": "Add"}]}])"),
            "scenes/a.json: Spawner/DragonSpawner.addTrackButton: is the HUD's add-dragon button, whose purchase "
            "makes the dragon: the spawner would make a second one on every click (leave the field out)"},
        FaultCase{"ArenaWithoutPathSet", Scene("[" + Arena(0, 1) + R"(
                          {"name": "Merge", "components": [{"type": "TracksMergeController", "pathesData": ["Set 0", null]}]}])"),
                  "scenes/a.json: Merge/TracksMergeController.pathesData[1]: is missing: every arena level needs its "
                  "path set"},
        FaultCase{
            "MissingDataAsset",
            Scene(R"([{"name": "A", "components": [{"type": "GameBalanceManager", "balanceData": "none.json"}]}])"),
            "scenes/a.json: A/GameBalanceManager.balanceData: \"none.json\" does not exist"},
        FaultCase{
            "DataAssetOfTheWrongKind",
            Plus(Scene(
                     R"([{"name": "A", "components": [{"type": "GameBalanceManager", "balanceData": "units.json"}]}])"),
                 {{"units.json", R"({"tracks": []})"}}),
            "scenes/a.json: A/GameBalanceManager.balanceData: \"units.json\" is a unit catalogue, which does not "
            "fit this field"},
        FaultCase{"DataAssetNotAFileName",
                  Scene(R"([{"name": "A", "components": [{"type": "DragonSpawner", "tracksData": 5}]}])"),
                  "scenes/a.json: A/DragonSpawner.tracksData: must be a data asset's file name, not 5"},
        FaultCase{
            "FaultInsideABalanceTable",
            Plus(Scene(R"([{"name": "A", "components": [{"type": "GameBalanceManager", "balanceData": "b.json"}]}])"),
                 {{"b.json", R"({"addTruckGradeCost": []})"}}),
            "b.json: addTruckGradeCost: is empty"},
        FaultCase{
            "CatalogueEntryWithoutUnit",
            Plus(Scene(R"([{"name": "A", "components": [{"type": "FarmerSpawner", "tracksData": "u.json"}]}])"),
                 {{"u.json", R"({"tracks": ["t/rock.json"]})"}, {"t/rock.json", R"({"objects": [{"name": "Rock"}]})"}}),
            "u.json: tracks[0]: \"t/rock.json\" has no unit (Dragon or Farmer) on its root object"},
        FaultCase{"FileOver16MiB",
                  {},
                  "scenes.json: scenes[0].file: \"scenes/a.json\" is larger than 16 MiB (16777217 bytes)",
                  [] {
                    // The limit is 16 x 1024 x 1024 = 16777216 bytes, and this file is one byte
                    // over. It is all blanks, which is no valid JSON either, so the expected line
                    // also shows that the size is looked at before the content.
                    return Files{{"scenes/a.json", std::string(16u * 1024 * 1024 + 1, ' ')}};
                  }},
        FaultCase{"SceneFileMissing", {}, "scenes.json: scenes[0].file: \"scenes/a.json\" does not exist"},
        FaultCase{"SceneListEntryIncomplete",
                  {{"scenes.json", R"({"scenes": [{"name": "Village"}]})"}},
                  "scenes.json: scenes[0]: must be {\"name\": text, \"file\": scene file name}"},
        FaultCase{"SceneListEmpty", {{"scenes.json", R"({"scenes": []})"}}, "scenes.json: scenes: lists no scene"},
        FaultCase{"AwayCapNegative", Plus(Scene(kAwayRulesUser), {{"offline.json", R"({"capHours": -1})"}}),
                  "offline.json: capHours: must be a number from 0 to 8760 (hours), not -1"},
        FaultCase{"AwayShareAboveOne",
                  Plus(Scene(kAwayRulesUser), {{"offline.json", R"({"capHours": 8, "incomeShare": 2})"}}),
                  "offline.json: incomeShare: must be a number from 0 to 1, not 2"},
        FaultCase{"AwayMinimumAText",
                  Plus(Scene(kAwayRulesUser), {{"offline.json", R"({"capHours": 8, "minimumSeconds": "1m"})"}}),
                  "offline.json: minimumSeconds: must be a number from 0 to 86400 (seconds), not \"1m\""},
        FaultCase{"AwayUnknownRule",
                  Plus(Scene(kAwayRulesUser), {{"offline.json", R"({"capHours": 8, "capMinutes": 5})"}}),
                  "offline.json: capMinutes: is not an away rule (capHours, incomeShare, minimumSeconds)"},
        FaultCase{
            "PathFarAway",
            Scene(
                R"([{"name": "P", "components": [{"type": "PathSpline", "anchors": [[0,0,0],[100000,0,0],[0,0,1]]}]}])"),
            "scenes/a.json: P/PathSpline.anchors: the path is too long for its spacing: sampled into more than "
            "1000000 points (bring its anchors closer, or widen the spacing)"},
        FaultCase{
            "PathWithNoSpacing",
            Scene(
                R"([{"name": "P", "components": [{"type": "PathSpline", "spacing": 0, "anchors": [[0,0,0],[1,0,0]]}]}])"),
            "scenes/a.json: P/PathSpline.anchors: the path is too long for its spacing: sampled into more than "
            "1000000 points (bring its anchors closer, or widen the spacing)"},
        FaultCase{"NegativeCapacity",
                  Scene(R"([{"name": "P", "components": [{"type": "TrackPath", "maxTracksCount": -1}]}])"),
                  "scenes/a.json: P/TrackPath.maxTracksCount: -1 is negative (0 is a path that is always full)"},
        FaultCase{"DuplicateKey", Scene(R"([{"name": "A", "components": [], "name": "B"}])"),
                  "scenes/a.json: the key \"name\" appears twice in one object (only one may be given)"},
        FaultCase{
            "SecretFieldOfTheWrongKind",
            Scene(
                R"([{"name": "Ads", "components": [{"type": "CustomAnalytics", "attributionDevKey": ["s3cr3t-key"]}]}])"),
            "scenes/a.json: Ads/CustomAnalytics.attributionDevKey: must be a text, not a list"},
        FaultCase{"ControlBytesShownEscaped", Scene(R"([{"name": "A\u0001\u001b[2J/B"}])"),
                  "scenes/a.json: objects[0].name: \"A\\x01\\x1b[2J/B\" may not contain \"/\" or \"#\""},
        FaultCase{"LongKeyQuotedShort",
                  {},
                  kLongKeyFault.c_str(),
                  [] { return Scene(R"([{"name": "A", ")" + std::string(100000, 'k') + R"(": 1}])"); }},
        FaultCase{"TemplatesNestedTooDeep", TemplateChain(20),
                  "t/14.json: T14.template: \"t/15.json\" nests templates deeper than 16 levels"}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

// The four faults are of different kinds, and none may hide another. The expected order puts the
// unknown type and the unknown parent first, then the template's own fault, then the bad field
// value. So the fault in A's HidePoint comes last, though A is the first object in the file.
TEST(DataCheckTest, ReportsEveryFaultAtOnce) {
  DataDir dir;
  dir.WriteAll(Plus(WithSceneList(Scene(R"([
    {"name": "A", "components": [{"type": "Frobnicator"}, {"type": "HidePoint", "hideTimeMin": "soon"}]},
    {"name": "B", "parent": "Nowhere"},
    {"name": "C", "template": "t/c.json"}])")),
                    {{"t/c.json", R"({"objects": [{"name": "C", "components": [{"type": "Light", "range": []}]}]})"}}));
  EXPECT_EQ(CheckData(dir.path()),
            (std::vector<std::string>{"scenes/a.json: A/Frobnicator: unknown component type \"Frobnicator\"",
                                      "scenes/a.json: B.parent: no object \"Nowhere\" above this one in the file",
                                      "t/c.json: C/Light.range: must be a number, not []",
                                      "scenes/a.json: A/HidePoint.hideTimeMin: must be a whole number, not \"soon\""}));
}

// Unlike a fault inside a template, a template that is not there belongs to the place that names
// it. The two fields name the same file, and each gets its own line. destroyEffect comes first
// although the file writes spawnEffect first, so the lines do not follow the order of the text.
TEST(DataCheckTest, AMissingTemplateIsNamedAtEveryPlaceThatUsesIt) {
  DataDir dir;
  dir.WriteAll(WithSceneList(Scene(R"([
    {"name": "A", "components": [{"type": "Dragon", "spawnEffect": "fx/none.json", "destroyEffect": "fx/none.json"}]}])")));
  EXPECT_EQ(CheckData(dir.path()),
            (std::vector<std::string>{"scenes/a.json: A/Dragon.destroyEffect: \"fx/none.json\" does not exist",
                                      "scenes/a.json: A/Dragon.spawnEffect: \"fx/none.json\" does not exist"}));
}

// Long input in a fault line is quoted by its first 80 bytes: an unclosed text of 100,000
// bytes, a script word, a key.
TEST(DataCheckTest, FaultLinesQuoteAtMost80BytesOfTheInput) {
  // The text opened here is never closed, so the parser reads on to the end of the file, and what
  // it has read by then is all 100,000 bytes and more.
  DataDir dir;
  dir.WriteAll(WithSceneList({{"scenes/a.json", "{\"objects\": [\"" + std::string(100000, 'x')}}));
  std::vector<std::string> faults = CheckData(dir.path());
  ASSERT_EQ(faults.size(), 1u);
  // The bound of 250 leaves room for the 80 quoted bytes and for the file name, position and
  // reason around them. On failure only the first 300 bytes are printed, so the output stays
  // readable even if the quote was not cut.
  EXPECT_LT(faults[0].size(), 250u) << faults[0].substr(0, 300);
  // The quoted part starts with the text's own opening quote mark: 1 + 79 = 80 bytes, then the
  // dots.
  EXPECT_NE(faults[0].find("last read: '\"" + std::string(79, 'x') + "..."), std::string::npos)
      << faults[0].substr(0, 300);
}

// A template's own fault is its file's, reported once however many objects use the template.
TEST(DataCheckTest, AFaultInATemplateIsReportedOnceForAllItsUses) {
  DataDir dir;
  std::string uses;
  // Writes C0 to C31, with names that differ because a repeated name path would be a fault too.
  // Light.range holds a list where a number is needed. The 32 uses must still give one line, under
  // the template file's name and not under an object of the scene.
  for (int i = 0; i < 32; ++i)
    uses += std::string(i ? "," : "") + R"({"name": "C)" + std::to_string(i) + R"(", "template": "t/c.json"})";
  dir.WriteAll(Plus(WithSceneList(Scene("[" + uses + "]")),
                    {{"t/c.json", R"({"objects": [{"name": "C", "components": [{"type": "Light", "range": []}]}]})"}}));
  EXPECT_EQ(CheckData(dir.path()), (std::vector<std::string>{"t/c.json: C/Light.range: must be a number, not []"}));
}

// A data file that is a link out of the data folder is refused as a name with ".." is.
TEST(DataCheckTest, ALinkOutOfTheDataFolderIsRefused) {
  // The link's target is a well-formed scene file, so its content gives no cause for a fault: only
  // the place it leads to can. Two folders are needed, since a link within the data folder would
  // not leave it.
  DataDir outside, dir;
  outside.Write("a.json", R"({"objects": []})");
  dir.WriteAll({{"scenes.json", kOneScene}});
  // The scene file was left out of WriteAll because the link takes its place. create_symlink makes
  // no folders, so scenes has to exist before it.
  std::filesystem::create_directories(std::filesystem::path(dir.path()) / "scenes");
  std::filesystem::create_symlink(std::filesystem::path(outside.path()) / "a.json",
                                  std::filesystem::path(dir.path()) / "scenes/a.json");
  EXPECT_EQ(
      CheckData(dir.path()),
      (std::vector<std::string>{"scenes.json: scenes[0].file: \"scenes/a.json\" is not a file name inside the data "
                                "folder (a link leads out of it)"}));
}

// Without the folder there is nothing to read, so the scene list is named together with the
// folder, and that is all. The exact comparison makes sure that no further lines follow from the
// same cause.
TEST(DataCheckTest, AMissingDataFolderIsOneFault) {
  EXPECT_EQ(CheckData("/nonexistent/pelmora-data"),
            (std::vector<std::string>{"scenes.json: in \"/nonexistent/pelmora-data\": does not exist"}));
}

}  // namespace
}  // namespace Pelmora::Content
