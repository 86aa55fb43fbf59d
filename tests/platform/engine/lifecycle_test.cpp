// The engine's moments and their order, recorded by one component type across scenarios.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/time/time.h"
#include "support/engine_fixture.h"

namespace Pelmora::Platform {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Testing::EngineTest;

// Recorder components append their moments to one global list, and each scenario compares that
// list with the exact sequence it expects. A scenario's build function fills a scene while no
// moments run; loading the scene then wakes the objects, and act drives frames, activation or
// destruction. The list is shared by the whole file, so a test has to clear it before the calls it
// wants to compare. The later tests look at references, child teardown and errors thrown from a
// moment.
std::vector<std::string> g_calls;

// Records "<object>.<moment>" for each moment; optional actions run inside moments.
class Recorder : public Component {
 public:
  std::function<void(Recorder&)> onAwake, onStart, onUpdate, onDestroy;

 protected:
  void Awake() override { Note("Awake", onAwake); }
  void OnEnable() override { Note("OnEnable", nullptr); }
  void Start() override { Note("Start", onStart); }
  void Update() override { Note("Update", onUpdate); }
  void OnDisable() override { Note("OnDisable", nullptr); }
  void OnDestroy() override { Note("OnDestroy", onDestroy); }
  void OnApplicationQuit() override { Note("OnApplicationQuit", nullptr); }

 private:
  // The call is recorded before the action runs, so a moment that throws or destroys its object
  // still appears in the list. The name is read at the time of the call, so renaming an object
  // changes its later entries.
  void Note(const char* moment, const std::function<void(Recorder&)>& action) {
    g_calls.push_back(gameObject()->name() + "." + moment);
    if (action) action(*this);
  }
};

struct Scenario {
  const char* name;
  // Builds the scene (no moments run), then acts on it after the load.
  std::function<void(Scene&)> build;
  std::function<void()> act;
  std::vector<std::string> expected;  // every call from the load on
  // GoogleTest finds this by argument-dependent lookup and prints the scenario's name where it
  // would otherwise dump the bytes of the struct.
  friend void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }
};

class LifecycleTest : public EngineTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(LifecycleTest, CallsMomentsInOrder) {
  const Scenario& s = GetParam();
  SceneManager::RegisterScene(1, "Scenario", s.build);
  // Drops what earlier tests left behind; the expected list starts with the Awake calls of the
  // load below.
  g_calls.clear();
  SceneManager::LoadScene(1);
  if (s.act) s.act();
  EXPECT_THAT(g_calls, ElementsAreArray(s.expected));
}

Recorder* Add(Scene& scene, const char* name, bool active = true) {
  GameObject* go = scene.CreateGameObject(name);
  // The state is set before the component is added, so an inactive object never has an active
  // Recorder, not even for a moment.
  go->SetActive(active);
  return go->AddComponent<Recorder>();
}

// The name must exist in the active scene, because the result of the scene's Find is used without
// a check.
Recorder* Find(const char* name) { return SceneManager::GetActiveScene()->Find(name)->GetComponent<Recorder>(); }

// Each entry gives a name, a build function, an optional act and the full expected list. A "--"
// pushed by act marks a point in time, so a moment on the wrong side of it fails the comparison.
const Scenario kScenarios[] = {
    {"LoadThenFrames",
     [](Scene& sc) {
       Add(sc, "A");
       // Two objects show how the phases nest: Awake and OnEnable run as a pair per object, while
       // every Start comes before the first Update. The second frame adds only updates.
       Add(sc, "B");
     },
     [] { Application::RunFrames(2); },
     {"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "A.Start", "B.Start", "A.Update", "B.Update", "A.Update",
      "B.Update"}},
    {"TwoComponentsInterleaveAwakeAndOnEnable",
     [](Scene& sc) {
       GameObject* go = sc.CreateGameObject("A");
       go->AddComponent<Recorder>();
       go->AddComponent<Recorder>();
     },
     nullptr,
     {"A.Awake", "A.OnEnable", "A.Awake", "A.OnEnable"}},
    {"InactiveObjectAwakesAtFirstActivation",
     [](Scene& sc) { Add(sc, "A", false); },
     [] {
       // This frame must record nothing, since the object has not been activated; the marker right
       // after it proves that.
       Application::RunFrame();
       g_calls.push_back("--");
       SceneManager::GetActiveScene()->Find("A")->SetActive(true);
       Application::RunFrame();
     },
     {"--", "A.Awake", "A.OnEnable", "A.Start", "A.Update"}},
    {"DeactivateThenReactivate",
     [](Scene& sc) { Add(sc, "A"); },
     [] {
       Application::RunFrame();
       GameObject* a = SceneManager::GetActiveScene()->Find("A");
       a->SetActive(false);
       // A whole frame passes while the object is inactive and leaves no Update. After
       // reactivation OnEnable runs again, but Awake and Start do not.
       Application::RunFrame();
       a->SetActive(true);
       Application::RunFrame();
     },
     {"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.OnDisable", "A.OnEnable", "A.Update"}},
    {"ParentDeactivationReachesChildren",
     [](Scene& sc) {
       GameObject* p = sc.CreateGameObject("P");
       p->AddComponent<Recorder>();
       sc.CreateGameObject("C", p->transform())->AddComponent<Recorder>();
     },
     [] { SceneManager::GetActiveScene()->Find("P")->SetActive(false); },
     {"P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable", "P.OnDisable", "C.OnDisable"}},
    {"DisabledComponentStartsWhenEnabled",
     [](Scene& sc) { Add(sc, "A")->setEnabled(false); },
     [] {
       // Awake already ran at the load, because the object is active and only the component is
       // disabled. OnEnable and Start wait for setEnabled(true).
       Application::RunFrame();
       g_calls.push_back("--");
       Find("A")->setEnabled(true);
       Application::RunFrame();
     },
     {"A.Awake", "--", "A.OnEnable", "A.Start", "A.Update"}},
    {"DestroyIsDeferredToTheEndOfTheFrame",
     [](Scene& sc) {
       Add(sc, "A")->onUpdate = [](Recorder& r) {
         // B is marked before its turn, so it gets no Update in this frame, yet its OnDisable and
         // OnDestroy come only after C.Update. In the second frame Find returns null, and Destroy
         // accepts it without a further call being recorded.
         Destroy(SceneManager::GetActiveScene()->Find("B"));
         (void)r;
       };
       Add(sc, "B");
       Add(sc, "C");
     },
     [] {
       Application::RunFrame();
       Application::RunFrame();
     },
     {"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake", "C.OnEnable", "A.Start", "B.Start", "C.Start",
      "A.Update", "C.Update", "B.OnDisable", "B.OnDestroy", "A.Update", "C.Update"}},
    {"DestroyedInAwakeNeverStarts",
     [](Scene& sc) { Add(sc, "A")->onAwake = [](Recorder& r) { Destroy(r.gameObject()); }; },
     [] { Application::RunFrames(2); },
     {"A.Awake", "A.OnEnable", "A.OnDisable", "A.OnDestroy"}},
    {"DestroyingAComponentLeavesItsObject",
     [](Scene& sc) {
       GameObject* go = sc.CreateGameObject("A");
       // The first component destroys itself in Start and never updates. The single A.Update in
       // each of the two frames belongs to the second one, with the teardown of the first between
       // them.
       go->AddComponent<Recorder>()->onStart = [](Recorder& r) { Destroy(&r); };
       go->AddComponent<Recorder>();
     },
     [] { Application::RunFrames(2); },
     {"A.Awake", "A.OnEnable", "A.Awake", "A.OnEnable", "A.Start", "A.Start", "A.Update", "A.OnDisable", "A.OnDestroy",
      "A.Update"}},
    {"DestroyedComponentThenDeactivatedDisablesOnce",
     [](Scene& sc) { Add(sc, "A"); },
     [] {
       Recorder* a = Find("A");
       Destroy(a);
       // The component is still valid here because its teardown waits for the end of the frame.
       // Deactivation already runs OnDisable, so the teardown must add only OnDestroy.
       a->gameObject()->SetActive(false);
       Application::RunFrame();
     },
     {"A.Awake", "A.OnEnable", "A.OnDisable", "A.OnDestroy"}},
    {"DisabledThenDestroyedDisablesOnce",
     [](Scene& sc) { Add(sc, "A"); },
     [] {
       Recorder* a = Find("A");
       // The reverse order of the scenario above: OnDisable runs here, and the later teardown must
       // not repeat it.
       a->setEnabled(false);
       Destroy(a->gameObject());
       Application::RunFrame();
     },
     {"A.Awake", "A.OnEnable", "A.OnDisable", "A.OnDestroy"}},
    {"CopyMadeInUpdateStartsNextFrame",
     [](Scene& sc) {
       Add(sc, "A")->onUpdate = [](Recorder& r) {
         // The frame check limits this to one copy; without it the second frame would make
         // another.
         if (Time::frameCount() == 1) Instantiate(SceneManager::GetActiveScene()->Find("T"), nullptr);
         (void)r;
       };
       Add(sc, "T", false);
     },
     [] {
       Application::RunFrame();
       Application::RunFrame();
     },
     // The copy of an inactive template stays inactive: only its own activation wakes it.
     {"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.Update"}},
    {"ActiveCopyAwakesInsideTheCall",
     [](Scene& sc) {
       Add(sc, "A")->onUpdate = [](Recorder& r) {
         if (Time::frameCount() == 1) {
           g_calls.push_back("copy{");
           // The rename happens after Instantiate returns, so the copy's Awake and OnEnable appear
           // as "T." between the braces. Its Start is left for the next frame, where it shows up
           // as "Copy.Start" ahead of all updates.
           Instantiate(r.gameObject()->scene()->Find("T"), nullptr)->setName("Copy");
           g_calls.push_back("}");
         }
       };
       Add(sc, "T");
     },
     [] { Application::RunFrames(2); },
     {"A.Awake", "A.OnEnable", "T.Awake", "T.OnEnable", "A.Start", "T.Start", "A.Update", "copy{", "T.Awake",
      "T.OnEnable", "}", "T.Update", "Copy.Start", "A.Update", "T.Update", "Copy.Update"}},
    {"UnloadTearsDownEveryObject",
     [](Scene& sc) {
       Add(sc, "A");
       Add(sc, "B", false);
     },
     [] {
       Application::RunFrame();
       // Removes the calls of the load and the frame, so the expected list holds the teardown
       // alone.
       g_calls.clear();
       SceneManager::LoadScene(0);
     },
     // B was never active: it never awoke, so it gets no OnDestroy either.
     {"A.OnDisable", "A.OnDestroy"}},
    {"QuitReachesActiveObjects",
     [](Scene& sc) {
       Add(sc, "A");
       Add(sc, "B", false);
     },
     [] {
       g_calls.clear();
       // Called between frames, Quit notifies the objects before it returns; no frame runs after
       // it. B is inactive and hears nothing.
       Application::Quit();
     },
     {"A.OnApplicationQuit"}},
    {"QuitDuringAFrameHappensAtItsEnd",
     [](Scene& sc) {
       Add(sc, "A")->onUpdate = [](Recorder& r) {
         // Inside a frame the request is only noted: B still gets its Update, and both objects are
         // told after the last update.
         Application::Quit();
         r.onUpdate = nullptr;
       };
       Add(sc, "B");
     },
     [] {
       Application::RunFrame();
       EXPECT_TRUE(Application::isQuitting());
     },
     {"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "A.Start", "B.Start", "A.Update", "B.Update",
      "A.OnApplicationQuit", "B.OnApplicationQuit"}},
};

// The scenario's name becomes part of the test name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Engine, LifecycleTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& p) { return std::string(p.param.name); });

class ObjectLifetimeTest : public EngineTest {};

TEST_F(ObjectLifetimeTest, RefReadsAbsentOnlyAfterTeardown) {
  GameObject* go = Make("A");
  auto* rec = go->AddComponent<Recorder>();
  Ref<GameObject> object = go;
  Ref<Recorder> component = rec;
  Ref<Recorder> never;
  EXPECT_FALSE(never);
  Destroy(go);
  EXPECT_TRUE(object) << "a destroyed object is present until the end of the frame";
  EXPECT_TRUE(go->destroyPending());
  // The end of this frame carries out the teardown, and from then on references to the object and
  // to its component both read as absent.
  Step(1);
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
  EXPECT_EQ(component.Get(), nullptr);
  Ref<Recorder> copy = component;
  EXPECT_FALSE(copy);
}

TEST_F(ObjectLifetimeTest, DestroyingAParentTakesItsChildren) {
  GameObject* p = Make("P");
  GameObject* c = scene().CreateGameObject("C", p->transform());
  GameObject* other = Make("Other");
  Ref<GameObject> child = c;
  Destroy(p);
  Step(1);
  EXPECT_FALSE(child);
  // Also guards the index below: Other must be the one object left, with P and C both gone from
  // the list.
  ASSERT_EQ(scene().objects().size(), 1u);
  EXPECT_EQ(scene().objects()[0].get(), other);
}

TEST_F(ObjectLifetimeTest, MomentThatThrowsIsLoggedAndTheFrameGoesOn) {
  LogCapture log;
  GameObject* a = Make("A");
  a->AddComponent<Recorder>()->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
  // Comes after the throwing object in update order, so its B.Update shows that the loop carried
  // on.
  Make("B")->AddComponent<Recorder>();
  // AddComponent on a live object has already recorded Awake and OnEnable, which are not part of
  // the comparison.
  g_calls.clear();
  Step(1);
  EXPECT_THAT(g_calls, ElementsAre("A.Start", "B.Start", "A.Update", "B.Update"));
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].message, "Update failed: boom");
  EXPECT_EQ(log.entries()[0].context, "A");
  EXPECT_EQ(log.entries()[0].level, LogLevel::Error);
}

}  // namespace
}  // namespace Pelmora::Platform
