// The trigger pass: enters and exits on current positions, and how deactivation and destruction
// end overlaps.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "platform/physics/collider.h"
#include "platform/random/random.h"
#include "support/engine_fixture.h"

namespace Pelmora::Platform {
namespace {

using ::testing::ElementsAre;
using Testing::EngineTest;

class Watcher : public Component {
 public:
  std::vector<std::string>* calls = nullptr;

 protected:
  void OnTriggerEnter(Collider& other) override { calls->push_back("enter " + other.gameObject()->name()); }
  void OnTriggerExit(Collider& other) override { calls->push_back("exit " + other.gameObject()->name()); }
};

class TriggerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Switched to a trigger after it was enabled: the pass takes it as a volume all the same.
    GameObject* v = Make("Volume");
    auto* box = v->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {2, 2, 2};
    v->AddComponent<Watcher>()->calls = &calls;
  }
  // A trigger volume at `at` of a random size: a sphere, or a box (turned about y when `turned`).
  Collider* RandomVolume(const std::string& name, Vector3 at, bool sphere, bool turned) {
    GameObject* v = Make(name);
    v->transform()->setPosition(at);
    Collider* c = nullptr;
    if (sphere) {
      auto* s = v->AddComponent<SphereCollider>();
      s->radius = Random::Range(0.5f, 2.0f);
      c = s;
    } else {
      auto* box = v->AddComponent<BoxCollider>();
      box->size = {Random::Range(0.5f, 3.0f), 2, Random::Range(0.5f, 3.0f)};
      if (turned) v->transform()->setRotation(Quaternion::AngleAxis(Random::Range(0.0f, 90.0f), Vector3::up()));
      c = box;
    }
    c->isTrigger = true;
    return c;
  }
  GameObject* Body(const std::string& name, Vector3 at) {
    GameObject* b = Make(name);
    b->transform()->setPosition(at);
    b->AddComponent<SphereCollider>()->radius = 0.5f;
    return b;
  }
  std::vector<std::string> calls;
};

TEST_F(TriggerTest, EnterOnceWhileInsideThenExit) {
  GameObject* b = Body("Dragon", {-5, 0, 0});
  Step(1);
  b->transform()->setPosition({0.5f, 0, 0});
  Step(3);
  b->transform()->setPosition({1.4f, 0, 0});  // the sphere still reaches the box
  Step(1);
  b->transform()->setPosition({5, 0, 0});
  Step(2);
  EXPECT_THAT(calls, ElementsAre("enter Dragon", "exit Dragon"));
}

TEST_F(TriggerTest, SwitchingIsTriggerMovesAColliderBetweenVolumesAndBodies) {
  GameObject* b = Body("Dragon", {0, 0, 0});
  b->AddComponent<Watcher>()->calls = &calls;
  Step(1);
  // The volume becomes a body: its overlap ends with an exit, and nothing is a volume any more.
  scene().Find("Volume")->GetComponent<BoxCollider>()->isTrigger = false;
  Step(1);
  EXPECT_EQ(Physics::volumeCount(), 0u);
  // The unit's sphere becomes a volume: the box, now a body, enters it.
  b->GetComponent<SphereCollider>()->isTrigger = true;
  Step(2);
  EXPECT_EQ(Physics::volumeCount(), 1u);
  EXPECT_EQ(Physics::bodyCount(), 1u);
  EXPECT_THAT(calls, ElementsAre("enter Dragon", "exit Dragon", "enter Volume"));
}

TEST_F(TriggerTest, DeactivationEndsTheOverlapWithoutExitAndReactivationEntersAgain) {
  GameObject* b = Body("Farmer", {0, 0, 0});
  Step(1);
  b->SetActive(false);
  Step(2);
  b->SetActive(true);
  Step(1);
  EXPECT_THAT(calls, ElementsAre("enter Farmer", "enter Farmer"));
}

TEST_F(TriggerTest, DestroyingEitherSideEndsItsOverlapsSilently) {
  Body("A", {0, 0, 0});
  GameObject* b = Body("B", {0.2f, 0, 0});
  Step(1);
  Destroy(b);
  Step(2);
  Destroy(scene().Find("Volume"));
  Step(2);
  EXPECT_THAT(calls, ElementsAre("enter A", "enter B"));
  EXPECT_EQ(Physics::overlapCount(), 0u);
}

TEST_F(TriggerTest, ColliderDestroyedAndDeactivatedInOneFrameLeavesThePass) {
  GameObject* b = Body("Dragon", {0, 0, 0});
  Step(1);
  Destroy(b->GetComponent<SphereCollider>());
  b->SetActive(false);
  Step(1);
  EXPECT_EQ(Physics::bodyCount(), 0u);
  b->SetActive(true);
  Step(2);  // the pass would touch the freed collider
  EXPECT_THAT(calls, ElementsAre("enter Dragon"));
}

TEST_F(TriggerTest, SphereOffTheCornerOfAnUnrotatedBoxStaysOut) {
  GameObject* b = Body("Dragon", {1.4f, 0, 1.4f});  // bounds meet, the sphere does not
  Step(2);
  EXPECT_TRUE(calls.empty());
  b->transform()->setPosition({1.3f, 0, 1.3f});
  Step(1);
  EXPECT_THAT(calls, ElementsAre("enter Dragon"));
}

TEST_F(TriggerTest, SeveralBodiesEnterInTheOrderTheyWereEnabled) {
  Body("First", {0, 0, 0.5f});
  Body("Second", {0, 0, -0.5f});
  Step(1);
  EXPECT_THAT(calls, ElementsAre("enter First", "enter Second"));
}

TEST_F(TriggerTest, RotatedAndScaledVolumes) {
  GameObject* v = scene().Find("Volume");
  v->transform()->setRotation(Quaternion::AngleAxis(45, Vector3::up()));
  v->transform()->setLocalScale({3, 1, 1});    // 6 long along its own x, now diagonal
  GameObject* b = Body("Dragon", {2, 0, -2});  // on the long axis, now toward (1, 0, -1)
  Step(1);
  EXPECT_THAT(calls, ElementsAre("enter Dragon"));
  b->transform()->setPosition({2, 0, 2});  // across the box's short side
  Step(1);
  EXPECT_THAT(calls, ElementsAre("enter Dragon", "exit Dragon"));
}

// Many volumes and bodies of every kind moving about: the overlaps the pass reports (enters
// minus exits) are after every frame exactly the pairs whose shapes overlap, tested pair by pair.
class CountingWatcher : public Component {
 public:
  std::set<std::pair<const Collider*, const Collider*>>* held = nullptr;
  const Collider* self = nullptr;

 protected:
  void OnTriggerEnter(Collider& other) override { EXPECT_TRUE(held->insert({self, &other}).second); }
  void OnTriggerExit(Collider& other) override { EXPECT_EQ(held->erase({self, &other}), 1u); }
};

TEST_F(TriggerTest, ReportedOverlapsAreThoseOfEveryPairTestedDirectly) {
  Random::InitState(5);
  std::set<std::pair<const Collider*, const Collider*>> held;
  std::vector<Collider*> volumes, bodies;
  auto somewhere = [] {
    return Vector3{Random::Range(0.0f, 30.0f), Random::Range(-1.0f, 1.0f), Random::Range(0.0f, 30.0f)};
  };
  for (int i = 0; i < 40; ++i) {
    Collider* c = RandomVolume(std::to_string(i) + " volume", somewhere(), i % 5 == 4, i % 5 == 3);
    auto* w = c->gameObject()->AddComponent<CountingWatcher>();
    w->held = &held;
    w->self = c;
    volumes.push_back(c);
  }
  // Small and large spheres, spheres off their object's origin or on a child, and boxes.
  for (int i = 0; i < 120; ++i) {
    GameObject* b = Make(std::to_string(i) + " body");
    b->transform()->setPosition(somewhere());
    GameObject* holder = b;
    if (i % 7 == 6) {
      holder = scene().CreateGameObject("Child", b->transform());
      holder->transform()->setLocalPosition({0.3f, 0, 0});
    }
    if (i % 4 == 3) {
      auto* box = holder->AddComponent<BoxCollider>();
      box->size = {Random::Range(0.2f, 1.5f), 1, Random::Range(0.2f, 1.5f)};
      bodies.push_back(box);
    } else {
      auto* sphere = holder->AddComponent<SphereCollider>();
      sphere->radius = i % 9 == 0 ? Random::Range(1.0f, 4.0f) : Random::Range(0.05f, 0.6f);
      if (i % 11 == 5) sphere->center = {0, 0, 0.4f};
      bodies.push_back(sphere);
    }
  }
  for (int frame = 0; frame < 150; ++frame) {
    for (Collider* b : bodies) {
      Transform* t = b->transform()->parent() ? b->transform()->parent() : b->transform();
      t->setPosition(t->position() + Vector3{Random::Range(-1.5f, 1.5f), 0, Random::Range(-1.5f, 1.5f)});
    }
    if (frame == 75) volumes[0]->transform()->setPosition(bodies[0]->transform()->position());  // a volume moves
    Step(1);
    std::set<std::pair<const Collider*, const Collider*>> want;
    for (Collider* v : volumes) {
      for (Collider* b : bodies) {
        if (v->Overlaps(*b)) want.insert({v, b});
      }
    }
    ASSERT_EQ(held, want) << "frame " << frame;
  }
  EXPECT_GT(held.size(), 3u);  // the case has overlaps to find
}

// The pass reads a unit's place from its own copy, kept by Transform: whichever way the place
// is written, the unit is seen there at the next pass, on a root object or below a container.
struct MoveCase {
  const char* name;
  bool underContainer;  // the body's object is a child of a container at (-20, 0, 0)
  // Puts the body (on `body`, under `container` when there is one) into the box at the origin.
  std::function<void(Transform& body, Transform* container)> moveIn;
  friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }
};

class TriggerMoveTest : public TriggerTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(TriggerMoveTest, ABodyIsSeenWhereverItsPlaceWasWritten) {
  const MoveCase& c = GetParam();
  Transform* container = nullptr;
  GameObject* b = nullptr;
  if (c.underContainer) {
    container = Make("Units")->transform();
    container->setPosition({-20, 0, 0});
    b = scene().CreateGameObject("Dragon", container);
    b->transform()->setLocalPosition({-5, 0, 0});
    b->AddComponent<SphereCollider>()->radius = 0.5f;
  } else {
    b = Body("Dragon", {-25, 0, 0});
  }
  Step(2);
  ASSERT_TRUE(calls.empty());
  c.moveIn(*b->transform(), container);
  Step(1);
  EXPECT_THAT(calls, ElementsAre("enter Dragon"));
  // And out again the plain way.
  b->transform()->setPosition({-25, 0, 0});
  Step(1);
  EXPECT_THAT(calls, ElementsAre("enter Dragon", "exit Dragon"));
}

INSTANTIATE_TEST_SUITE_P(
    Setters, TriggerMoveTest,
    ::testing::Values(MoveCase{"SetPosition", false,
                               [](Transform& unit, Transform*) {
                                 unit.setPosition({0.5f, 0, 0});
                               }},
                      MoveCase{"SetLocalPosition", false,
                               [](Transform& unit, Transform*) {
                                 unit.setLocalPosition({0, 0, 0.5f});
                               }},
                      MoveCase{"SetPositionAndRotation", false,
                               [](Transform& unit, Transform*) {
                                 unit.SetPositionAndRotation({0, 0.5f, 0}, Quaternion::AngleAxis(30, Vector3::up()));
                               }},
                      MoveCase{"ChildSetPosition", true,
                               [](Transform& unit, Transform*) {
                                 unit.setPosition({0.5f, 0, 0});
                               }},
                      MoveCase{"ChildSetLocalPosition", true,
                               [](Transform& unit, Transform*) {
                                 unit.setLocalPosition({20, 0, 0});
                               }},
                      MoveCase{"ContainerMoved", true,
                               [](Transform&, Transform* parent) {
                                 parent->setPosition({5, 0, 0});
                               }},
                      MoveCase{"ContainerTurned", true,
                               [](Transform&,
                                  Transform* parent) {  // the unit, 5 to the container's left, swings onto the box
                                 parent->setPosition({0, 0, -5});
                                 parent->setRotation(Quaternion::AngleAxis(90, Vector3::up()));
                               }},
                      MoveCase{"ContainerScaled", true,
                               [](Transform&, Transform* parent) {  // the unit, 5 to the container's left, comes to 0.5
                                 parent->setPosition({1, 0, 0});
                                 parent->setLocalScale({0.1f, 0.1f, 0.1f});  // and its sphere shrinks to 0.05
                               }},
                      MoveCase{"MovedUnderAnotherParent", true,
                               [](Transform& unit, Transform*) {
                                 Transform* other = unit.gameObject()->scene()->CreateGameObject("Other")->transform();
                                 unit.SetParent(other, false);  // keeps (-5, 0, 0) under a parent at the origin
                                 other->setPosition({5, 0, 0});
                               }},
                      MoveCase{"MadeARoot", true,
                               [](Transform& unit, Transform* parent) {
                                 unit.SetParent(nullptr, true);
                                 parent->setPosition({100, 0, 0});  // no longer carries it
                                 unit.setPosition({0, 0, -0.5f});
                               }}),
    [](const ::testing::TestParamInfo<MoveCase>& p) { return std::string(p.param.name); });

TEST_F(TriggerTest, AContainerMovedAfterItsUnitLeftNoLongerMovesIt) {
  Transform* container = Make("Units")->transform();
  GameObject* b = scene().CreateGameObject("Dragon", container);
  b->transform()->setLocalPosition({-25, 0, 0});
  b->AddComponent<SphereCollider>()->radius = 0.5f;
  Step(1);
  b->transform()->SetParent(nullptr, true);
  container->setPosition({25, 0, 0});  // would carry it onto the box, were it still a child
  Step(1);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(b->transform()->position(), (Vector3{-25, 0, 0}));
}

// Within one frame only where a unit ends counts, however far it went in between.
TEST_F(TriggerTest, ABodyMovedFarAndBackInOneFrameKeepsItsOverlaps) {
  GameObject* inside = Body("Inside", {0, 0, 0});
  GameObject* outside = Body("Outside", {-5, 0, 0});
  Step(1);
  inside->transform()->setPosition({500, 0, 500});
  inside->transform()->setPosition({0.2f, 0, 0});
  outside->transform()->setPosition({0, 0, 0});
  outside->transform()->setPosition({-5, 0, 0});
  Step(1);
  EXPECT_THAT(calls, ElementsAre("enter Inside"));
  // Far off in one frame, onto the box again in the next: an exit and a new enter.
  inside->transform()->setPosition({500, 0, 500});
  Step(1);
  inside->transform()->setPosition({0, 0, 0.3f});
  Step(1);
  EXPECT_THAT(calls, ElementsAre("enter Inside", "exit Inside", "enter Inside"));
}

// A collider's fields written after it was enabled take effect at the next pass, whether written
// directly or through its declared fields (as the content loader and Instantiate do).
class FieldWriter : public FieldVisitor {
 public:
  FieldWriter(std::string name, std::function<void(FieldRef)> write)
      : _name(std::move(name)), _write(std::move(write)) {}
  void Visit(const char* name, FieldRef field) override {
    if (_name == name) _write(field);
  }

 private:
  std::string _name;
  std::function<void(FieldRef)> _write;
};

struct FieldCase {
  const char* name;
  std::function<void(SphereCollider&)> write;
  const char* expected;  // the event the write leads to, "" for none
  friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }
};

class TriggerFieldTest : public TriggerTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(TriggerFieldTest, AWrittenFieldTakesEffectAtTheNextPass) {
  GameObject* b = Body("Dragon", {3, 0, 0});  // 2 from the box: a unit sphere would reach it
  b->AddComponent<Watcher>()->calls = &calls;
  Step(3);
  ASSERT_TRUE(calls.empty());
  GetParam().write(*b->GetComponent<SphereCollider>());
  Step(1);
  if (*GetParam().expected) {
    EXPECT_THAT(calls, ElementsAre(GetParam().expected));
  } else {
    EXPECT_TRUE(calls.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TriggerFieldTest,
    ::testing::Values(
        FieldCase{"Radius", [](SphereCollider& sphere) { sphere.radius = 2.5f; }, "enter Dragon"},
        FieldCase{"Center",
                  [](SphereCollider& sphere) {
                    sphere.center = {-2.2f, 0, 0};
                  },
                  "enter Dragon"},
        FieldCase{"RadiusThroughDeclaredFields",
                  [](SphereCollider& sphere) {
                    FieldWriter writer("radius", [](FieldRef field) { *static_cast<float*>(field.ptr) = 2.5f; });
                    sphere.DeclareFields(writer);
                  },
                  "enter Dragon"},
        FieldCase{"IsTriggerThroughDeclaredFields",  // it becomes a volume that the box, a body now, does not reach
                  [](SphereCollider& sphere) {
                    FieldWriter writer("isTrigger", [](FieldRef field) { *static_cast<bool*>(field.ptr) = true; });
                    sphere.DeclareFields(writer);
                    sphere.radius = 2.5f;  // and now it does
                  },
                  ""},
        FieldCase{"ScaleOfItsObject",
                  [](SphereCollider& sphere) {
                    sphere.transform()->setLocalScale({5, 1, 1});
                  },
                  "enter Dragon"}),
    [](const ::testing::TestParamInfo<FieldCase>& p) { return std::string(p.param.name); });

TEST_F(TriggerTest, AColliderSwitchedToATriggerThroughItsFieldsBecomesAVolume) {
  GameObject* b = Body("Dragon", {3, 0, 0});
  b->AddComponent<Watcher>()->calls = &calls;
  Step(1);
  FieldWriter w("isTrigger", [](FieldRef f) { *static_cast<bool*>(f.ptr) = true; });
  b->GetComponent<SphereCollider>()->DeclareFields(w);
  Step(1);
  EXPECT_EQ(Physics::volumeCount(), 2u);
  EXPECT_EQ(Physics::bodyCount(), 0u);
  Body("Farmer", {3, 0, 0.2f});
  Step(1);
  EXPECT_THAT(calls, ElementsAre("enter Farmer"));
}

TEST_F(TriggerTest, APoseWrittenThroughItsDeclaredFieldsIsSeen) {
  GameObject* b = Body("Dragon", {-5, 0, 0});
  Step(1);
  FieldWriter w("localPosition", [](FieldRef f) { *static_cast<Vector3*>(f.ptr) = {0.5f, 0, 0}; });
  b->transform()->DeclareFields(w);
  Step(1);
  EXPECT_THAT(calls, ElementsAre("enter Dragon"));
}

// Units walking slowly (each keeps its anchor and nearest volumes for many frames) among volumes
// that are moved, reshaped and switched now and then: the overlaps reported are after every frame
// exactly those of every pair tested directly.
TEST_F(TriggerTest, SlowWalkersSeeEveryOverlapOfEveryPairTestedDirectly) {
  Random::InitState(11);
  std::set<std::pair<const Collider*, const Collider*>> held;
  std::vector<Collider*> volumes;
  std::vector<SphereCollider*> walkers;
  std::vector<Vector3> heading;
  auto somewhere = [] { return Vector3{Random::Range(0.0f, 40.0f), 0, Random::Range(0.0f, 40.0f)}; };
  for (int i = 0; i < 30; ++i) {
    GameObject* v = Make(std::to_string(i) + " volume");
    v->transform()->setPosition(somewhere());
    auto* box = v->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {Random::Range(0.5f, 3.0f), 2, Random::Range(0.5f, 3.0f)};
    auto* w = v->AddComponent<CountingWatcher>();
    w->held = &held;
    w->self = box;
    volumes.push_back(box);
  }
  Transform* container = Make("Units")->transform();
  for (int i = 0; i < 150; ++i) {
    GameObject* b = i % 2 ? Make(std::to_string(i) + " walker")
                          : scene().CreateGameObject(std::to_string(i) + " walker", container);
    b->transform()->setPosition(somewhere());
    auto* sphere = b->AddComponent<SphereCollider>();
    sphere->radius = Random::Range(0.1f, 0.6f);
    walkers.push_back(sphere);
    float angle = Random::Range(0.0f, 360.0f);
    heading.push_back(Quaternion::AngleAxis(angle, Vector3::up()) * Vector3{0.04f, 0, 0});
  }
  for (int frame = 0; frame < 400; ++frame) {
    for (size_t i = 0; i < walkers.size(); ++i) {
      Transform* t = walkers[i]->transform();
      t->setPosition(t->position() + heading[i]);
    }
    if (frame == 100) container->setPosition({1.5f, 0, -1});  // half the walkers jump
    if (frame == 150) volumes[3]->transform()->setPosition(walkers[0]->transform()->position());
    if (frame == 200) static_cast<BoxCollider*>(volumes[5])->size = {6, 2, 6};
    if (frame == 250) walkers[7]->radius = 3.0f;
    if (frame == 300) walkers[9]->center = {0, 0, 1};
    Step(1);
    std::set<std::pair<const Collider*, const Collider*>> want;
    for (Collider* v : volumes) {
      for (Collider* b : walkers) {
        if (v->Overlaps(*b)) want.insert({v, b});
      }
    }
    ASSERT_EQ(held, want) << "frame " << frame;
  }
  EXPECT_GT(held.size() + 0u, 0u);
}

// A simulation that moves a sphere past the frames along a line asks the pass what it would
// find: the volumes near the line are the only ones the sphere meets, and for each of them the
// verdict foretold for a place is the pass's own when the sphere stands there (boxes square to
// the world, turned or scaled, and spheres; places on the edges).
TEST_F(TriggerTest, OverlapsForetoldForASphereAreThoseThePassFinds) {
  Random::InitState(11);
  std::vector<Collider*> volumes;
  for (int i = 0; i < 30; ++i) {
    const Vector3 at{Random::Range(0.0f, 40.0f), Random::Range(-1.0f, 1.0f), Random::Range(-6.0f, 6.0f)};
    Collider* c = RandomVolume(std::to_string(i) + " volume", at, i % 4 == 3, i % 4 == 1);
    if (i % 4 == 2) c->transform()->setLocalScale({1.5f, 1, 0.75f});
    volumes.push_back(c);
  }
  GameObject* flyer = Body("Flyer", {-3, 0, 0});
  auto* body = flyer->GetComponent<SphereCollider>();
  body->radius = 0.6f;
  Step(1);
  const Vector3 from = flyer->transform()->position(), to{45, 0.5f, 1};
  std::vector<Collider*> near;
  Physics::VolumesNear(from, to, body->worldRadius() + 0.01f, near);
  ASSERT_GT(near.size(), 3u);
  ASSERT_LT(near.size(), volumes.size()) << "the line passes by some volumes";
  // Steps along the line, some landing on a box's face exactly.
  std::vector<Vector3> places;
  for (float t = 0; t <= 1.0f; t += 0.0037f) places.push_back(Vector3::Lerp(from, to, t));
  const size_t onLine = places.size();
  for (Collider* v : near) {
    if (v->shape() == Collider::Shape::Box) {
      const Bounds b = v->worldBounds();
      places.push_back({b.max.x + body->worldRadius(), 0, (b.min.z + b.max.z) / 2});
    }
  }
  std::vector<uint64_t> foretold;
  ASSERT_TRUE(Physics::WouldOverlap(near, places, body->worldRadius(), foretold));
  int overlaps = 0;
  for (size_t j = 0; j < places.size(); ++j) {
    flyer->transform()->setPosition(places[j]);
    Step(1);
    for (size_t i = 0; i < near.size(); ++i) {
      const bool found = Physics::Overlapping(*near[i], *body);
      overlaps += found ? 1 : 0;
      ASSERT_EQ(((foretold[j] >> i) & 1) != 0, found) << near[i]->gameObject()->name() << " at place " << j;
    }
    if (j < onLine) {
      for (Collider* v : volumes) {
        if (std::find(near.begin(), near.end(), v) == near.end()) {
          ASSERT_FALSE(Physics::Overlapping(*v, *body)) << v->gameObject()->name() << " is not near the line";
        }
      }
    }
  }
  EXPECT_GT(overlaps, 10) << "the line passes through volumes";
  // A volume whose bounds the pass has still to measure has no verdict yet.
  volumes[0]->transform()->setPosition({1, 0, 0});
  EXPECT_FALSE(Physics::WouldOverlap(near, places, body->worldRadius(), foretold));
}

class ColliderShapeTest : public EngineTest {};

TEST_F(ColliderShapeTest, ShapePairsOverlapByTheirGeometry) {
  auto sphere = [&](Vector3 at, float r) {
    GameObject* g = Make("S");
    g->transform()->setPosition(at);
    auto* s = g->AddComponent<SphereCollider>();
    s->radius = r;
    return s;
  };
  auto box = [&](Vector3 at, Vector3 size, float yaw) {
    GameObject* g = Make("B");
    g->transform()->setPosition(at);
    g->transform()->setRotation(Quaternion::AngleAxis(yaw, Vector3::up()));
    auto* b = g->AddComponent<BoxCollider>();
    b->size = size;
    return b;
  };
  EXPECT_TRUE(sphere({0, 0, 0}, 1)->Overlaps(*sphere({1.9f, 0, 0}, 1)));
  EXPECT_FALSE(sphere({0, 0, 0}, 1)->Overlaps(*sphere({2.1f, 0, 0}, 1)));
  EXPECT_TRUE(sphere({1.4f, 0, 0}, 0.5f)->Overlaps(*box({0, 0, 0}, {2, 2, 2}, 0)));
  EXPECT_FALSE(sphere({1.45f, 0, 1.45f}, 0.5f)->Overlaps(*box({0, 0, 0}, {2, 2, 2}, 0))) << "off the corner";
  EXPECT_TRUE(box({0, 0, 0}, {2, 2, 2}, 0)->Overlaps(*box({2.3f, 0, 0}, {2, 2, 2}, 45)));
  EXPECT_FALSE(box({0, 0, 0}, {2, 2, 2}, 0)->Overlaps(*box({2.5f, 0, 0}, {2, 2, 2}, 45)));
}

}  // namespace
}  // namespace Pelmora::Platform
