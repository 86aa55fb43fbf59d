// Game events and their listeners: the raise order, a listener that unregisters itself, the
// registration that follows enabling, and the designer-set callback lists behind Response.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_event.h"
#include "core/ui_hider.h"
#include "platform/engine/callback_list.h"
#include "platform/engine/instantiate.h"
#include "platform/log/log.h"
#include "platform/ui/canvas_group.h"
#include "support/engine_fixture.h"

namespace Pelmora::HCPelmoraCore::Runtime {
namespace {

using namespace Platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Shared by all tests at file scope and therefore cleared in SetUp. The order of its entries is
// the order in which responses ran.
std::vector<std::string> calls;

// Writes its object's name when its operation "Ping" runs; "Leave" disables its own listener.
struct Pinger : Component {
  void Ping() { calls.push_back(name()); }
  // Disabling the listener from inside its own response shrinks the event's list while Raise is
  // still walking it.
  void Leave() {
    calls.push_back(name() + " leaves");
    GetComponent<GameEventListener>()->setEnabled(false);
  }
};
// Runs once during static initialisation, so the names "Ping" and "Leave" can be resolved before
// any test builds a listener.
const bool kRegistered = [] {
  CallbackList::RegisterOperation<Pinger>("Ping", &Pinger::Ping);
  CallbackList::RegisterOperation<Pinger>("Leave", &Pinger::Leave);
  return true;
}();

// Every test has its own event, so registrations do not carry over from one test to the next.
// Listeners point at that member.
class GameEventTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    Testing::EngineTest::SetUp();
    calls.clear();
    (void)kRegistered;
  }

  // A listener of `event` on a new object whose Response runs `operation` of its own Pinger.
  GameEventListener* Listen(const std::string& name, const char* operation = "Ping") {
    GameObject* go = Make(name);
    // The object stays inactive while it is wired up. On an active object the listener would be
    // enabled as soon as it was added, with no event set, which logs an error. Activating it at
    // the end registers it with the event.
    go->SetActive(false);
    Pinger* pinger = go->AddComponent<Pinger>();
    GameEventListener* listener = go->AddComponent<GameEventListener>();
    listener->Event = &event;
    listener->Response.calls.push_back({pinger, operation});
    go->SetActive(true);
    return listener;
  }

  GameEvent event;
};

TEST_F(GameEventTest, RaiseCallsTheLastRegisteredFirstAndARepeatedRegistrationOnce) {
  GameEventListener* a = Listen("A");
  Listen("B");
  Listen("C");
  // A is already registered, so this must neither add an entry nor move A to the end, where it
  // would be called first.
  event.RegisterListener(a);
  EXPECT_EQ(event.eventListeners().size(), 3u);
  event.Raise();
  EXPECT_THAT(calls, ElementsAre("C", "B", "A"));
}

TEST_F(GameEventTest, AListenerThatUnregistersItselfDuringTheRaiseLetsTheOthersRun) {
  Listen("A");
  Listen("B", "Leave");
  Listen("C");
  // With the last called first, B leaves from index 1 and only C, already called, shifts down. A
  // stays at index 0 and is reached next.
  event.Raise();
  EXPECT_THAT(calls, ElementsAre("C", "B leaves", "A"));
  calls.clear();
  // A second raise shows that B's removal lasted beyond the walk it happened in.
  event.Raise();
  EXPECT_THAT(calls, ElementsAre("C", "A"));
}

TEST_F(GameEventTest, AListenerUnregisteredByAnotherDuringTheRaiseIsNotCalledTwiceOrAfter) {
  GameEventListener* a = Listen("A");
  Listen("B");
  // C's response takes A out: the walk neither repeats B nor reaches A.
  GameObject* c = Make("C");
  // Built by hand because Listen always attaches a Pinger call; it is inactive during wiring for
  // the same reason as there.
  c->SetActive(false);
  GameEventListener* listener = c->AddComponent<GameEventListener>();
  listener->Event = &event;
  struct Remover : Component {
    GameEventListener* victim = nullptr;
    void Remove() {
      calls.push_back("C removes A");
      victim->setEnabled(false);
    }
  };
  // Remover is local to this test, so its operation is registered here and not with the Pinger
  // ones.
  CallbackList::RegisterOperation<Remover>("Remove", &Remover::Remove);
  Remover* remover = c->AddComponent<Remover>();
  remover->victim = a;
  listener->Response.calls.push_back({remover, "Remove"});
  c->SetActive(true);
  // Taking A from index 0 moves B to 0 and C to 1, so a plain countdown from 2 would meet C again
  // at 1. The expected list allows C only once.
  event.Raise();
  EXPECT_THAT(calls, ElementsAre("C removes A", "B"));
}

TEST_F(GameEventTest, AListenerIsRegisteredExactlyWhileEnabled) {
  GameEventListener* a = Listen("A");
  a->setEnabled(false);
  EXPECT_THAT(event.eventListeners(), IsEmpty());
  event.Raise();
  EXPECT_THAT(calls, IsEmpty());
  a->setEnabled(true);
  event.Raise();
  EXPECT_THAT(calls, ElementsAre("A"));
  Destroy(a->gameObject());
  // The destruction is carried out by the step, so the list is checked after it.
  Step(1);
  EXPECT_THAT(event.eventListeners(), IsEmpty()) << "a destroyed listener was disabled first";
}

TEST_F(GameEventTest, AListenerWithoutAnEventIsAnError) {
  // Capture starts before the component is added, and no step follows, so the error has to come
  // from adding it.
  LogCapture log;
  Make("Lonely")->AddComponent<GameEventListener>();
  ASSERT_FALSE(log.entries().empty());
  EXPECT_EQ(log.entries().back().level, LogLevel::Error);
  EXPECT_THAT(log.entries().back().message, ::testing::HasSubstr("Event is not assigned"));
}

TEST_F(GameEventTest, ResponseSkipsGoneTargetsAndReportsUnknownOperationsThenGoesOn) {
  GameEventListener* a = Listen("A");
  GameObject* gone = Make("Gone");
  a->Response.calls.insert(a->Response.calls.begin(), {gone->AddComponent<Pinger>(), "Ping"});
  // Both inserts go to the front, so the calls run as "Jump" on A, "Ping" on the gone object, then
  // A's own "Ping". Only the last can write to the list, which proves that the first two do not
  // stop the walk.
  a->Response.calls.insert(a->Response.calls.begin(), {a->GetComponent<Pinger>(), "Jump"});
  Destroy(gone);
  Step(1);
  // Starts after the destruction so that only messages from the response count: the single entry
  // is for "Jump", and the gone target is passed over silently.
  LogCapture log;
  a->OnEventRaised();
  EXPECT_THAT(calls, ElementsAre("A"));
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].message, "\"Jump\" is not an operation of the component on A");
  EXPECT_EQ(log.entries()[0].context, "A");
}

TEST_F(GameEventTest, CallbackListKnowsTheOperationsOfATypeAndItsDerivedTypes) {
  // Registers nothing of its own, so "Ping" can only be found through its base. The plain
  // Component below shows that the lookup does not work the other way, from base to derived.
  struct LoudPinger : Pinger {};
  GameObject* go = Make("Loud");
  LoudPinger* loud = go->AddComponent<LoudPinger>();
  Component* plain = go->AddComponent<Component>();
  EXPECT_TRUE(CallbackList::HasOperation(*loud, "Ping"));
  EXPECT_FALSE(CallbackList::HasOperation(*loud, "Jump"));
  EXPECT_FALSE(CallbackList::HasOperation(*plain, "Ping"));
}

TEST_F(GameEventTest, CopiesOfAListenerCallTheirOwnCopiesAndShareTheEvent) {
  GameEventListener* a = Listen("A");
  GameEventListener* copy = Instantiate(a);
  // Pinger writes its object's name when it runs, so the new name tells the two apart in the list.
  copy->gameObject()->setName("Copy");
  EXPECT_EQ(copy->Event.Get(), &event) << "the asset outside the template is kept";
  ASSERT_EQ(copy->Response.calls.size(), 1u);
  EXPECT_EQ(copy->Response.calls[0].target.Get(), copy->GetComponent<Pinger>()) << "remapped into the copy";
  EXPECT_EQ(copy->Response.calls[0].operation, "Ping");
  event.Raise();
  // The copy registered later than A, so it is called first.
  EXPECT_THAT(calls, ElementsAre("Copy", "A"));
}

TEST_F(GameEventTest, AnEventCanHideAScreenThroughTheElementOperations) {
  GameObject* panel = Make("Panel");
  CanvasGroup* group = panel->AddComponent<CanvasGroup>();
  UIHider* hider = panel->AddComponent<UIHider>();
  for (const char* operation : {"Show", "Hide", "ShowInstantly", "HideInstantly"}) {
    EXPECT_TRUE(CallbackList::HasOperation(*hider, operation)) << operation;
  }
  GameEventListener* listener = Listen("Listener");
  // Replaces the "Ping" call that Listen put there, leaving the hide as the only response.
  listener->Response.calls = {{hider, "HideInstantly"}};
  event.Raise();
  // No step runs after the raise, so the instant operation must take effect within the call
  // itself.
  EXPECT_TRUE(hider->isHidden);
  EXPECT_FLOAT_EQ(group->alpha, 0);
}

}  // namespace
}  // namespace Pelmora::HCPelmoraCore::Runtime
