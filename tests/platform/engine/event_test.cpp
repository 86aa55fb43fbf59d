// Notifications: order, identity, changes while raising, and listeners whose owner is gone.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/event.h"
#include "support/engine_fixture.h"

namespace Pelmora::Platform {
namespace {

using ::testing::ElementsAre;
using Testing::EngineTest;

struct Listener {
  std::vector<std::string>* calls;
  std::string name;
  void OnValue(int v) { calls->push_back(name + ":" + std::to_string(v)); }
  void OnOther(int v) { calls->push_back(name + " other:" + std::to_string(v)); }
};

TEST(EventTest, RaisesListenersInTheOrderAdded) {
  std::vector<std::string> calls;
  Listener a{&calls, "a"}, b{&calls, "b"};
  Event<int> e;
  e.Add<&Listener::OnValue>(&b);
  e.Add<&Listener::OnValue>(&a);
  e.Add<&Listener::OnOther>(&a);
  e.Raise(1);
  e.Remove<&Listener::OnValue>(&a);
  e.Raise(2);
  EXPECT_THAT(calls, ElementsAre("b:1", "a:1", "a other:1", "b:2", "a other:2"));
}

TEST(EventTest, RemovingAnUnknownListenerChangesNothing) {
  std::vector<std::string> calls;
  Listener a{&calls, "a"};
  Event<int> e;
  e.Add<&Listener::OnValue>(&a);
  e.Remove<&Listener::OnOther>(&a);
  e.Remove(nullptr, nullptr);
  EXPECT_EQ(e.Count(), 1u);
}

TEST(EventTest, ChangesDuringARaiseApplyFromTheNextRaise) {
  std::vector<std::string> calls;
  Event<int> e;
  const char kLate = 0, kFirst = 0, kSecond = 0;
  e.Add(nullptr, &kFirst, [&](int v) {
    calls.push_back("first:" + std::to_string(v));
    e.Remove(nullptr, &kSecond);
    e.Add(nullptr, &kLate, [&](int w) { calls.push_back("late:" + std::to_string(w)); });
  });
  e.Add(nullptr, &kSecond, [&](int v) { calls.push_back("second:" + std::to_string(v)); });
  e.Raise(1);
  e.Remove(nullptr, &kFirst);
  e.Raise(2);
  EXPECT_THAT(calls, ElementsAre("first:1", "late:2"));
}

class Owner : public Component {
 public:
  int calls = 0;
  void OnValue(int) { ++calls; }
};

TEST_F(EngineTest, EventSkipsListenersWhoseObjectIsGone) {
  Event<int> e;
  GameObject* go = Make("Owner");
  Owner* owner = go->AddComponent<Owner>();
  e.Add<&Owner::OnValue>(owner);
  e.Raise(1);
  EXPECT_EQ(owner->calls, 1);
  Destroy(go);
  Step(1);
  e.Raise(2);  // would touch freed memory if it called the listener
  EXPECT_EQ(e.Count(), 0u);
}

}  // namespace
}  // namespace Pelmora::Platform
