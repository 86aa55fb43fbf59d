// Animation clip files: read once by file name into the states of an Animator, and every fault
// of a clip, or of a curve that its animator cannot bind, named with its file and place.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "content/data_set.h"
#include "platform/fx/animator.h"
#include "support/data_dir.h"
#include "support/engine_fixture.h"

namespace Pelmora::Content {
namespace {

using Files = std::map<std::string, std::string>;
using Testing::DataDir;

// Writes a tiny data set into a DataDir, made of a scene list, one scene and one clip file, and
// reads it back. Announcement builds it as a map from file name to text, with the clip as the part
// that varies. The good set is loaded and built into a Scene, whose Animators are then inspected.
// A faulty set goes through CheckData, whose first line must match, and then through LoadDataSet,
// which must throw. A fault inside the clip is reported under the clip's file, while one that
// shows only against the animator's objects is reported under the scene's file, with the object
// and state.
const char kSceneList[] = R"({"scenes": [{"name": "Test", "file": "scenes/a.json"}]})";

// A scene with an announcement whose Animator plays `clip` in state "Show", and a label below it.
Files Announcement(const std::string& clip, const std::string& extraObjects = "") {
  // The clip text becomes a whole file, while extraObjects is pasted in just before the object
  // list closes, so it has to begin with a comma unless it is empty. Curve paths start from the
  // object with the Animator, so "Label" finds the child declared here and an empty path means
  // Announcement itself.
  return {{"scenes.json", kSceneList},
          {"scenes/a.json", R"({"objects": [
             {"name": "Announcement", "components": [{"type": "Animator", "states": [
               {"name": "Show", "clip": "animations/show.json"}], "defaultState": "Show"}]},
             {"name": "Label", "parent": "Announcement", "components": [{"type": "Text"}]})" +
                                extraObjects + "]}"},
          {"animations/show.json", clip}};
}

class ClipFileTest : public Testing::EngineTest {};

TEST_F(ClipFileTest, StatesPlayTheClipsTheirFilesName) {
  DataDir dir;
  // The "//" key is a note that the loader lets through, although it refuses other unknown fields.
  // The second Animator names the same file and has a Label child of its own, so the same curve
  // paths can be bound below both.
  Files files = Announcement(R"({"//": "a fade", "length": 0.5, "loop": true, "curves": [
      {"path": "Label", "property": "color.a", "interpolation": "smooth", "keys": [[0, 0], [0.5, 1]]},
      {"path": "Label", "property": "active", "interpolation": "linear", "keys": [[0, 1]]}]})",
                             R"(, {"name": "Second", "components": [{"type": "Animator", "states": [
               {"name": "Again", "clip": "animations/show.json"}]}]},
             {"name": "Label", "parent": "Second", "components": [{"type": "Text"}]})");
  dir.WriteAll(files);
  auto data = LoadDataSet(dir.path());
  Platform::Scene scene("Test");
  // The index is the scene's place in scenes.json, which lists just one.
  data->BuildScene(0, scene);
  auto* first = scene.Find("Announcement")->GetComponent<Platform::Animator>();
  auto* second = scene.Find("Second")->GetComponent<Platform::Animator>();
  ASSERT_EQ(first->states.size(), 1u);
  const Platform::AnimationClip* clip = first->states[0].clip.Get();
  ASSERT_NE(clip, nullptr);
  // Compares addresses, not contents: two equal copies of the clip would fail.
  EXPECT_EQ(clip, second->states[0].clip.Get()) << "one clip, shared";
  EXPECT_EQ(clip->name, "animations/show.json");
  EXPECT_FLOAT_EQ(clip->length, 0.5f);
  EXPECT_TRUE(clip->loop);
  ASSERT_EQ(clip->curves.size(), 2u);
  EXPECT_EQ(clip->curves[0].interpolation, Platform::CurveInterpolation::Smooth);
  // The file asks for "linear" here, but a value that is either on or off has nothing in between,
  // so the loader overrides it.
  EXPECT_EQ(clip->curves[1].interpolation, Platform::CurveInterpolation::Step) << "a switch always steps";
  // 0.25 s is halfway between the keys at 0 and 0.5 s, so the value is halfway from 0 to 1. A
  // straight line passes through the same point, so it is the interpolation check above that tells
  // the two apart.
  EXPECT_FLOAT_EQ(clip->curves[0].Evaluate(0.25f), 0.5f);
  EXPECT_EQ(first->defaultState, "Show");
}

struct ClipFaultCase {
  const char* name;
  // The complete data set, not just the clip, so a case can also add objects to the scene.
  Files files;
  const char* expected;  // the first fault line
  friend void PrintTo(const ClipFaultCase& c, std::ostream* os) { *os << c.name; }
};

class ClipFaultTest : public ::testing::TestWithParam<ClipFaultCase> {};

TEST_P(ClipFaultTest, IsNamedWithItsPlace) {
  DataDir dir;
  dir.WriteAll(GetParam().files);
  std::vector<std::string> faults = CheckData(dir.path());
  // Has to stop the test here, since front() on an empty list is undefined.
  ASSERT_FALSE(faults.empty());
  // Only the first fault is compared; more may follow it in the list.
  EXPECT_EQ(faults.front(), GetParam().expected);
  EXPECT_THROW(LoadDataSet(dir.path()), DataError) << "the game refuses the same data";
}

// A sound "curves" member without the braces around it. A case puts its own fields in front and
// closes the object, as in {"length": -1, "curves": [...]}. The key at 1 s lies outside a clip of
// length 0 or -1, so those cases also need the fault in length or loop to be reported before any
// fault in the keys.
const char kFade[] = R"("curves": [{"path": "Label", "property": "color.a", "keys": [[0, 0], [1, 1]]}])";

// Key times must strictly increase, so a second key at 0.5 after one at 0.5 is refused, and they
// must lie within the clip, so 1.5 is refused for a length of 1. "Lable" is well formed as a path
// and fails only when no child has that name. Spinner sits below Label, so switching Label off
// would take Spinner's Animator with it. In the last case the file's content decides what it is:
// "tracks" makes it a unit catalogue, so the fault lies with the state that names it as a clip.
INSTANTIATE_TEST_SUITE_P(
    Clips, ClipFaultTest,
    ::testing::Values(
        ClipFaultCase{"NegativeLength", Announcement(std::string(R"({"length": -1, )") + kFade + "}"),
                      "animations/show.json: length: must be the clip's length in seconds, 0 or more"},
        ClipFaultCase{"LoopOfNoLength", Announcement(std::string(R"({"length": 0, "loop": true, )") + kFade + "}"),
                      "animations/show.json: loop: a clip that loops needs a length above 0"},
        ClipFaultCase{"UnknownClipField", Announcement(std::string(R"({"length": 1, "speed": 2, )") + kFade + "}"),
                      "animations/show.json: speed: is not a field of a clip (length, loop, curves)"},
        ClipFaultCase{
            "UnknownProperty",
            Announcement(R"({"length": 1, "curves": [{"path": "Label", "property": "colour.a", "keys": [[0, 1]]}]})"),
            "animations/show.json: curves[0].property: must be one of active, localPosition.x/y/z, localScale, "
            "localScale.x/y/z, localRotation.x/y/z, color.r/g/b/a, alpha, shown, not \"colour.a\""},
        ClipFaultCase{
            "NoKeys",
            Announcement(R"({"length": 1, "curves": [{"path": "Label", "property": "color.a", "keys": []}]})"),
            "animations/show.json: curves[0].keys: must be a list of one or more [seconds, value] keys"},
        ClipFaultCase{"KeyNotAPair",
                      Announcement(R"({"length": 1, "curves": [{"property": "active", "keys": [[0, 1], [0.5]]}]})"),
                      "animations/show.json: curves[0].keys[1]: must be [seconds, value], not [0.5]"},
        ClipFaultCase{
            "KeysOutOfOrder",
            Announcement(R"({"length": 1, "curves": [{"property": "active", "keys": [[0.5, 1], [0.5, 0]]}]})"),
            "animations/show.json: curves[0].keys[1]: time 0.5 does not come after the key before it"},
        ClipFaultCase{"KeyAfterTheEnd",
                      Announcement(R"({"length": 1, "curves": [{"property": "active", "keys": [[0, 1], [1.5, 0]]}]})"),
                      "animations/show.json: curves[0].keys[1]: time 1.5 is outside the clip (0 to its length)"},
        ClipFaultCase{
            "UnknownInterpolation",
            Announcement(
                R"({"length": 1, "curves": [{"property": "localScale", "interpolation": "bouncy", "keys": [[0, 1]]}]})"),
            "animations/show.json: curves[0].interpolation: must be \"linear\", \"smooth\" or \"step\", not "
            "\"bouncy\""},
        ClipFaultCase{
            "CurveOnAMissingObject",
            Announcement(R"({"length": 1, "curves": [{"path": "Lable", "property": "color.a", "keys": [[0, 1]]}]})"),
            "scenes/a.json: Announcement/Animator.states[0].clip: animations/show.json: curve \"Lable\" color.a: "
            "no object \"Lable\" below Announcement"},
        ClipFaultCase{"CurveOnAnObjectWithoutTheProperty",
                      Announcement(R"({"length": 1, "curves": [{"path": "", "property": "alpha", "keys": [[0, 1]]}]})"),
                      "scenes/a.json: Announcement/Animator.states[0].clip: animations/show.json: curve \"\" alpha: "
                      "Announcement has no CanvasGroup for an alpha"},
        ClipFaultCase{
            "CurveSwitchingOffAnotherAnimator",
            Announcement(
                R"({"length": 1, "curves": [{"path": "Label", "property": "active", "keys": [[0, 1]]}]})",
                R"(, {"name": "Spinner", "parent": "Announcement/Label", "components": [{"type": "Animator"}]})"),
            "scenes/a.json: Announcement/Animator.states[0].clip: animations/show.json: curve \"Label\" active: "
            "would switch off the Animator of Spinner (switch an object beside it instead)"},
        ClipFaultCase{
            "AClipFileThatIsSomethingElse", Announcement(R"({"tracks": []})"),
            "scenes/a.json: Announcement/Animator.states[0].clip: \"animations/show.json\" is a unit catalogue, "
            "which does not fit this field"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace Pelmora::Content
