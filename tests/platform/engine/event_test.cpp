// Notifications: order, subscriptions that remove their listener, changes while raising, and
// listeners whose owner is gone.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/engine/event.h"
#include "support/engine_fixture.h"

namespace Pelmora::Platform {
namespace {

using ::testing::ElementsAre;

// Listeners append to a shared list or bump counters, so each test can compare exactly who was
// called, and in what order, after a few raises. Add hands back a Subscription that owns the
// registration: resetting, destroying or overwriting it removes the listener, and active() tells
// whether it is still in place. The tests built on the engine fixture add a second way out, where
// the listener's component is destroyed while the event lives on.
struct Listener {
  std::vector<std::string>* calls;
  std::string name;
  void OnValue(int v) { calls->push_back(name + ":" + std::to_string(v)); }
  void OnOther(int v) { calls->push_back(name + " other:" + std::to_string(v)); }
};

TEST(EventTest, RaisesListenersInTheOrderAddedUntilTheirSubscriptionIsReset) {
  std::vector<std::string> calls;
  Listener a{&calls, "a"}, b{&calls, "b"};
  Event<int> e;
  // b is added before a although a is declared first, so the expected order can only come from the
  // order of the Add calls.
  Subscription bValue = e.Add<&Listener::OnValue>(&b);
  Subscription aValue = e.Add<&Listener::OnValue>(&a);
  Subscription aOther = e.Add<&Listener::OnOther>(&a);
  e.Raise(1);
  aValue.Reset();
  EXPECT_FALSE(aValue.active());
  EXPECT_TRUE(aOther.active());
  e.Raise(2);
  EXPECT_THAT(calls, ElementsAre("b:1", "a:1", "a other:1", "b:2", "a other:2"));
}

TEST(EventTest, ASubscriptionRemovesItsListenerWhenDestroyedOrReplaced) {
  int first = 0, second = 0;
  Event<> e;
  {
    Subscription scoped = e.Add([&] { ++first; });
    e.Raise();
  }
  e.Raise();
  EXPECT_EQ(first, 1) << "gone with its subscription";

  Subscription held = e.Add([&] { ++first; });
  Subscription moved = std::move(held);
  // Reading the moved-from object is deliberate: it must be inactive, or its destructor would
  // remove the listener that moved now holds.
  EXPECT_FALSE(held.active());
  e.Raise();
  EXPECT_EQ(first, 2) << "a move keeps the listener";

  moved = e.Add([&] { ++second; });
  e.Raise();
  EXPECT_EQ(first, 2) << "assigning removes the listener held before";
  EXPECT_EQ(second, 1);
  EXPECT_EQ(e.Count(), 1u);
}

TEST(EventTest, ChangesDuringARaiseApplyFromTheNextRaise) {
  std::vector<std::string> calls;
  Event<int> e;
  // Both are declared before the first listener so that its lambda can capture them by reference.
  // They are still empty at that point and are looked up only when the event is raised.
  Subscription late, second;
  Subscription first = e.Add([&](int v) {
    calls.push_back("first:" + std::to_string(v));
    // A removal counts at once: second is next in line during Raise(1), yet "second:1" is never
    // recorded. An addition waits, so late first hears the value 2.
    second.Reset();
    late = e.Add([&](int w) { calls.push_back("late:" + std::to_string(w)); });
  });
  second = e.Add([&](int v) { calls.push_back("second:" + std::to_string(v)); });
  e.Raise(1);
  // Without this, Raise(2) would run the first listener again, recording "first:2" and replacing
  // late in the middle of the raise.
  first.Reset();
  e.Raise(2);
  EXPECT_THAT(calls, ElementsAre("first:1", "late:2"));
}

TEST(EventTest, AListenerMayResetItsOwnSubscriptionWhileRaised) {
  int calls = 0;
  Event<> e;
  Subscription self;
  // self is captured by reference because it is still empty when the lambda is built; by the time
  // of the raise it holds this very listener.
  self = e.Add([&] {
    ++calls;
    self.Reset();
  });
  e.Raise();
  e.Raise();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(e.Empty());
}

TEST(EventTest, ASubscriptionOutlivingItsEventOrAClearDoesNothing) {
  Subscription outlives;
  {
    auto e = std::make_unique<Event<>>();
    outlives = e->Add([] {});
    EXPECT_TRUE(outlives.active());
  }
  EXPECT_FALSE(outlives.active());
  outlives.Reset();  // would touch the freed event

  Event<> cleared;
  Subscription s = cleared.Add([] {});
  cleared.Clear();
  EXPECT_FALSE(s.active());
  Subscription after = cleared.Add([] {});
  // One listener was added since the Clear, so a reset that went by position or by count would
  // take that one away.
  s.Reset();
  EXPECT_EQ(cleared.Count(), 1u) << "resetting a cleared subscription removes no other listener";
}

class Owner : public Component {
 public:
  int calls = 0;
  void OnValue(int) { ++calls; }
};

// A component that listens for as long as it lives, through a subscription field.
class FieldOwner : public Component {
 public:
  Subscription listening;
  void Listen(Event<int>& source) {
    // The lambda ignores the component; passing this as the second argument only names the owner
    // the listener belongs to.
    listening = source.Add([](int) {}, this);
  }
};

class EventOwnerTest : public Testing::EngineTest {};

TEST_F(EventOwnerTest, EventSkipsListenersWhoseObjectIsGone) {
  Event<int> e;
  GameObject* go = Make("Owner");
  Owner* owner = go->AddComponent<Owner>();
  Subscription kept = e.Add<&Owner::OnValue>(owner);
  e.Raise(1);
  EXPECT_EQ(owner->calls, 1);
  Destroy(go);
  // Destroy only marks the object; the teardown comes at the end of a frame, so a Step is needed
  // before the owner is really gone. kept still holds its subscription, so it is the dead owner
  // that ends the listener.
  Step(1);
  e.Raise(2);  // would touch freed memory if it called the listener
  EXPECT_EQ(e.Count(), 0u);
}

TEST_F(EventOwnerTest, ASubscriptionFieldEndsWithItsComponent) {
  Event<int> e;
  GameObject* go = Make("Owner");
  go->AddComponent<FieldOwner>()->Listen(e);
  EXPECT_EQ(e.Count(), 1u);
  Destroy(go);
  Step(1);
  EXPECT_TRUE(e.Empty());
}

}  // namespace
}  // namespace Pelmora::Platform
