// The purchase buttons' states, the bob of the upgrade arrow, the fly-up frame by frame, and the
// tap prompt.

#include <gtest/gtest.h>

#include "core/constants.h"
#include "effects/global_speed_controller.h"
#include "hud/purchase_buttons.h"
#include "hud/tap_button.h"
#include "platform/engine/game_object.h"
#include "support/engine_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;

// Builds a button of type B with every element on its own child object.
template <class B>
struct ButtonRig {
  // The pointers stay null for elements that B does not have: maxed is set only for the level
  // upgrade buttons, canvas only for the merge button, and levelText for both kinds except merge.
  B* b = nullptr;
  Button* button = nullptr;
  Image *mainIcon = nullptr, *moneyIcon = nullptr, *arrow = nullptr, *flyUp = nullptr, *extraImage = nullptr;
  Text *nameText = nullptr, *costText = nullptr, *levelText = nullptr, *extraText = nullptr;
  GameObject* maxed = nullptr;
  Canvas* canvas = nullptr;

  // Static and public, so a test can hang a further element under a button that already runs, as
  // the test with the second arrow does.
  template <class C>
  static C* Child(Scene& s, GameObject* parent, const std::string& name) {
    return s.CreateGameObject(name, parent->transform())->AddComponent<C>();
  }

  // Fills the button's fields while the scene is being built, before the button is created and
  // reads them. What a test wants to count as authored has to be in place by then.
  void Build(Scene& s) {
    GameObject* root = s.CreateGameObject("Button");
    button = root->AddComponent<Button>();
    b = root->AddComponent<B>();
    b->button = button;
    b->mainIcon = mainIcon = Child<Image>(s, root, "MainIcon");
    // Off centre in x, so that the maxed state's move to x 0 can be seen, while y 3 and z 1 show
    // that the other two coordinates are kept.
    mainIcon->transform()->setLocalPosition({-40, 3, 1});
    b->moneyIcon = moneyIcon = Child<Image>(s, root, "MoneyIcon");
    b->upgradeArrow = arrow = Child<Image>(s, root, "Arrow");
    // The bob limits are taken from this authored height: 100 + 20 = 120 at the top and 100 - 16 =
    // 84 at the bottom.
    arrow->gameObject()->AddComponent<RectTransform>()->anchoredPosition = {0, 100};
    b->animationUpgradeArrow = flyUp = Child<Image>(s, root, "FlyUp");
    flyUp->gameObject()->AddComponent<RectTransform>();
    // The alpha of 0.3 differs from the 1 that a fly-up begins with, and the uneven colour
    // channels would reveal a fade that touched more than alpha.
    flyUp->color = {0.2f, 0.4f, 0.6f, 0.3f};
    b->nameText = nameText = Child<Text>(s, root, "Name");
    b->costText = costText = Child<Text>(s, root, "Cost");
    // One second is 60 frames of Step, and the speed is the rise per frame, so frame n of the
    // fly-up stands at 5n.
    b->animationTime = 1;
    b->animationSpeed = 5;
    // The branches must be resolved at compile time, because each names fields that the other
    // button types lack. A new button type lands in the last branch, which expects the merge
    // button's fields.
    if constexpr (std::is_same_v<B, AddTrackButton>) {
      b->levelText = levelText = Child<Text>(s, root, "Level");
      b->cannotbeActiveBecauseOfArenaText = extraText = Child<Text>(s, root, "Blocked");
      b->cannotbeInactiveBecauseOfArenaArrowIcon = extraImage = Child<Image>(s, root, "BlockedArrow");
    } else if constexpr (std::is_base_of_v<LevelUpgradeButton, B>) {
      b->levelText = levelText = Child<Text>(s, root, "Level");
      maxed = s.CreateGameObject("Maxed", root->transform());
      maxed->SetActive(false);
      b->maxedText = maxed;
    } else {
      b->tierText = Child<Text>(s, root, "Tier");
      b->cannotbeActiveBecauseOfNoPairText = extraText = Child<Text>(s, root, "NoPair");
      canvas = s.CreateGameObject("TapCanvas")->AddComponent<Canvas>();
      b->tapButtonCanvas = canvas;
    }
  }
};

// Looks at the object's own flag, so a hidden parent would not make an element count as hidden.
bool Shown(const Component* c) { return c->gameObject()->activeSelf(); }

class ButtonsTest : public EngineTest {
 protected:
  template <class B>
  ButtonRig<B> Load() {
    // The registered builder refers to this local rig, so the scene has to be built before Load
    // returns. Afterwards only the pointers into the scene matter, and the builder must not run
    // again.
    ButtonRig<B> rig;
    SceneManager::RegisterScene(1, "Hud", [&rig](Scene& s) { rig.Build(s); });
    SceneManager::LoadScene(1);
    // This frame already moves the arrow's bob one step, which the frame counts of the bob test
    // include.
    Step(1);
    return rig;
  }
  // Looks the rect up on every call, so it reads the one the image has at that moment.
  static float Y(const Image* i) { return i->GetComponent<RectTransform>()->anchoredPosition.y; }
};

TEST_F(ButtonsTest, CreationSetsUpTheBobAndHidesTheFlyUp) {
  auto rig = Load<AddTrackButton>();
  EXPECT_EQ(rig.b->maxPosition(), (Vector2{0, 120}));
  EXPECT_EQ(rig.b->minPosition(), (Vector2{0, 84}));
  EXPECT_FALSE(Shown(rig.flyUp));
}

TEST_F(ButtonsTest, AddDragonStates) {
  auto rig = Load<AddTrackButton>();
  // The blocked state swaps this whole group for the blocked text and arrow, whereas a plain
  // deactivation leaves it visible and takes away only the clicks and the upgrade arrow.
  auto content = [&] {
    return Shown(rig.moneyIcon) && Shown(rig.costText) && Shown(rig.nameText) && Shown(rig.levelText) &&
           Shown(rig.mainIcon);
  };
  auto blockedShown = [&] { return Shown(rig.extraText) && Shown(rig.extraImage); };
  rig.b->ActivateButton();
  EXPECT_TRUE(rig.button->interactable);
  EXPECT_TRUE(Shown(rig.arrow));
  EXPECT_TRUE(content());
  EXPECT_FALSE(Shown(rig.extraText));
  rig.b->DeactivateButton();
  EXPECT_FALSE(rig.button->interactable);
  EXPECT_FALSE(Shown(rig.arrow));
  EXPECT_TRUE(content());
  // Entered from the deactivated state and left through DeactivateButton below, so the return of
  // the content is checked without the button becoming clickable in between.
  rig.b->SetCannotBeActiveBecauseOfArenaNotUpgradedEnought();
  EXPECT_FALSE(rig.button->interactable);
  EXPECT_FALSE(Shown(rig.arrow));
  EXPECT_FALSE(Shown(rig.moneyIcon));
  EXPECT_FALSE(Shown(rig.mainIcon));
  EXPECT_TRUE(blockedShown());
  rig.b->DeactivateButton();
  EXPECT_TRUE(content()) << "leaving the blocked state brings the content back";
  EXPECT_FALSE(Shown(rig.extraImage));
  rig.b->SetLevelText("4");
  EXPECT_EQ(rig.levelText->text, "level 4");
}

TEST_F(ButtonsTest, MaxedStateOfTheLevelButtons) {
  // IncomeButton stands in for the buttons derived from LevelUpgradeButton, which share the maxed
  // state.
  auto rig = Load<IncomeButton>();
  rig.b->ActivateButton();
  rig.b->SetMaxedState();
  rig.b->SetMaxedState();  // a second time changes nothing
  EXPECT_FALSE(Shown(rig.moneyIcon));
  EXPECT_FALSE(Shown(rig.costText));
  EXPECT_FALSE(Shown(rig.levelText));
  EXPECT_TRUE(Shown(rig.nameText));
  EXPECT_TRUE(rig.maxed->activeSelf());
  // Only x changes, from -40 to 0: the icon moves to the middle once price and level are gone.
  EXPECT_EQ(rig.mainIcon->transform()->localPosition(), (Vector3{0, 3, 1}));
  EXPECT_FALSE(rig.button->interactable);
  EXPECT_FALSE(Shown(rig.arrow));
}

TEST_F(ButtonsTest, MergeStates) {
  auto rig = Load<MergeButton>();
  // Inside this test the name Step means this struct and hides the fixture's frame function, so
  // all states are checked without a frame passing.
  struct Step {
    std::function<void()> act;
    bool interactable, arrow, content, noPair;
    int order;
  };
  // The rows run in order on one button, each starting from what the row before left. The canvas
  // sorts at 2 while a merge cannot be bought and at 0 once it can.
  const Step steps[] = {
      {[&] { rig.b->DeactivateButton(); }, false, false, false, true, 2},
      {[&] {
         // SetActive says that there is something to merge and brings the content back;
         // SetInteractable then decides the clicks and the arrow.
         rig.b->SetActive(true);
         rig.b->SetInteractable(false);
       },
       false, false, true, false, 2},
      {[&] {
         rig.b->SetActive(true);
         rig.b->SetInteractable(true);
       },
       true, true, true, false, 0},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(rig.button->interactable, s.interactable);
    EXPECT_EQ(Shown(rig.arrow), s.arrow);
    EXPECT_EQ(Shown(rig.costText) && Shown(rig.moneyIcon) && Shown(rig.mainIcon) && Shown(rig.nameText), s.content);
    EXPECT_EQ(Shown(rig.extraText), s.noPair);
    EXPECT_EQ(rig.canvas->sortingOrder, s.order);
  }
  rig.b->SetTier(3);
  EXPECT_EQ(rig.b->tierText->text, "Tier 3");
}

TEST_F(ButtonsTest, ArrowBobsWhileInteractableAndFreezesWhileNot) {
  auto rig = Load<AddTrackButton>();
  rig.b->ActivateButton();
  // Rising 2 per second of frame time, whatever the game speed: the loading frame and 14 more
  // make half a rise.
  GlobalSpeedController::ChangeSpeed(3);
  // At 2 per second a frame adds 1/30, so 15 frames give half of the 36 units between 84 and 120,
  // which is 84 + 18 = 102.
  Step(14);
  EXPECT_NEAR(Y(rig.arrow), 84 + 36 * 0.5f, 0.01f);
  rig.b->DeactivateButton();
  // Had the bob gone on, these ten frames would have carried the arrow another 12 units up.
  Step(10);
  rig.b->ActivateButton();
  EXPECT_NEAR(Y(rig.arrow), 102, 0.01f) << "frozen while inactive";
  // Fifteen more frames complete the 30 of a full rise, which shows that the bob resumed from its
  // halfway point.
  Step(15);
  EXPECT_NEAR(Y(rig.arrow), 120, 0.01f);
  Step(2);  // at the top one frame turns it round, the next starts down
  EXPECT_LT(Y(rig.arrow), 120);
}

TEST_F(ButtonsTest, ArrowBobsTheRectOfTheArrowItHasNow) {
  auto rig = Load<AddTrackButton>();
  rig.b->ActivateButton();
  Step(5);
  const float left = Y(rig.arrow);
  // Another arrow, on an object of its own.
  Image* other = ButtonRig<AddTrackButton>::Child<Image>(scene(), rig.b->gameObject(), "OtherArrow");
  // Far outside the limits, so a height between 84 and 120 can only come from the button. The
  // limits stay those of the first arrow and are not worked out again from -500.
  other->gameObject()->AddComponent<RectTransform>()->anchoredPosition = {0, -500};
  rig.b->upgradeArrow = other;
  Step(1);
  EXPECT_EQ(Y(rig.arrow), left) << "the old arrow is left where it was";
  EXPECT_GE(Y(other), 84);
  EXPECT_LE(Y(other), 120);
  // Its rect replaced by a new one: the new one bobs from the frame after the old is gone.
  Destroy(other->GetComponent<RectTransform>());
  // The removal takes effect during this frame, so the button also has to get through a moment in
  // which its arrow has no rect.
  Step(1);
  auto* fresh = other->gameObject()->AddComponent<RectTransform>();
  fresh->anchoredPosition = {0, -500};
  Step(1);
  EXPECT_GE(fresh->anchoredPosition.y, 84);
  EXPECT_LE(fresh->anchoredPosition.y, 120);
}

TEST_F(ButtonsTest, FlyUpStepsAndFadesPerFrame) {
  auto rig = Load<AddTrackButton>();
  // The click itself takes the first step, so the loop's first checks hold before a frame has
  // passed.
  rig.button->Click();
  // Frame n: n steps up, alpha 1 - 0.15 (n - 1).
  for (int n = 1; n <= 9; ++n) {
    EXPECT_TRUE(Shown(rig.flyUp));
    EXPECT_NEAR(Y(rig.flyUp), 5.0f * n, 1e-4) << n;
    // The fade is not clamped at zero: alpha is 0.1 in frame 7, -0.05 in frame 8 and -0.2 in frame
    // 9.
    EXPECT_NEAR(rig.flyUp->color.a, 1 - 0.15f * (n - 1), 1e-4) << n;
    EXPECT_FLOAT_EQ(rig.flyUp->color.r, 0.2f);
    Step(1);
  }
  EXPECT_LT(rig.flyUp->color.a, 0) << "fully transparent from the 8th frame";
  // With the nine frames of the loop this makes 69, past the 60 of the animation time.
  Step(60);
  EXPECT_FALSE(Shown(rig.flyUp));
}

TEST_F(ButtonsTest, SecondClickRestartsTheFlyUp) {
  auto rig = Load<AddTrackButton>();
  rig.button->Click();
  // The first run is still in flight after 12 frames. If it were not stopped, two runs would each
  // add 5 per frame and the height below would be 15 instead of 10.
  Step(12);
  rig.button->Click();
  EXPECT_NEAR(Y(rig.flyUp), 5, 1e-4);
  EXPECT_NEAR(rig.flyUp->color.a, 1, 1e-4);
  Step(1);
  EXPECT_NEAR(Y(rig.flyUp), 10, 1e-4) << "only the new run moves it";
}

TEST_F(ButtonsTest, FlyUpOfNoTimeShowsAndHidesAtOnce) {
  auto rig = Load<AddTrackButton>();
  rig.b->animationTime = 0;
  rig.button->Click();
  // No frame is stepped here: with a time of 0 the click ends the fly-up before it returns, and
  // the height of 0 shows that no step was taken.
  EXPECT_FALSE(Shown(rig.flyUp));
  EXPECT_NEAR(Y(rig.flyUp), 0, 1e-4);
}

TEST_F(ButtonsTest, FlyUpEndsQuietlyWhenItsArrowIsDestroyedMidFlight) {
  auto rig = Load<AddTrackButton>();
  rig.button->Click();
  // Two frames in, the run is under way and still has most of its second left when the arrow goes.
  Step(2);
  Destroy(rig.flyUp->gameObject());
  Step(3);  // the fly-up's next steps would write to the freed arrow and rect
  EXPECT_TRUE(rig.button->Click()) << "a click with the arrow gone starts no fly-up and does no harm";
  Step(2);
}

TEST_F(ButtonsTest, FlyUpEndsWithItsButton) {
  auto rig = Load<AddTrackButton>();
  rig.button->Click();
  // Destroys the component alone. The object and the fly-up image stay, so the image's height can
  // still be read afterwards.
  Destroy(static_cast<Component*>(rig.b));
  Step(1);  // torn down at the end of this frame, after its task moment
  // Read only after the teardown frame, because the fly-up may still take a step in that frame.
  float y = Y(rig.flyUp);
  Step(3);
  EXPECT_NEAR(Y(rig.flyUp), y, 1e-4) << "the fly-up stopped with the button";
}

TEST_F(ButtonsTest, FlyUpListenerRunsBeforeLaterListeners) {
  auto rig = Load<AddTrackButton>();
  bool shownWhenHeard = false;
  // The button added its own listener when it was created, so this one comes second and finds the
  // fly-up already shown.
  Subscription listening = rig.button->onClick.Add([&] { shownWhenHeard = Shown(rig.flyUp); });
  rig.button->Click();
  EXPECT_TRUE(shownWhenHeard);
  rig.button->interactable = false;
  shownWhenHeard = false;
  EXPECT_FALSE(rig.button->Click());
}

class TapButtonTest : public EngineTest {
 protected:
  TapButton* MakeTap() {
    GameObject* go = Make("Tap");
    // Inactive until the animator and the trigger names are set, so the component does not start
    // without them.
    go->SetActive(false);
    animator = go->AddComponent<Animator>();
    auto* tap = go->AddComponent<TapButton>();
    tap->mainAnimator = animator;
    tap->tapToBoostTriggerName = "TapToBoost";
    tap->tapFasterTriggerName = "TapFaster";
    go->SetActive(true);
    return tap;
  }
  // Names the state of both triggers in one word. "both" is expected nowhere, so it shows up in a
  // failure if one prompt is set without the other being cleared.
  std::string Prompt() const {
    bool boost = animator->GetBool("TapToBoost"), faster = animator->GetBool("TapFaster");
    return boost ? (faster ? "both" : "boost") : (faster ? "faster" : "idle");
  }
  Animator* animator = nullptr;
};

TEST_F(TapButtonTest, FirstPlayShowsTapToBoostOnce) {
  TapButton* tap = MakeTap();
  ASSERT_TRUE(tap->isFirstPlay());
  // The first-play answer was taken at creation, so writing the flag now must not change which
  // prompt appears.
  PrefsStore::SetInt(Constants::IS_FIRST_PLAY, 1);  // written by the spawner after creation
  // Speed 1 brings the prompt and speed 2 clears it. The two later returns to speed 1 stay idle,
  // because the boost prompt is used up.
  const std::pair<float, const char*> steps[] = {{1, "boost"}, {2, "idle"}, {1, "idle"}, {1, "idle"}};
  for (auto [speed, prompt] : steps) {
    GlobalSpeedController::ChangeSpeed(speed);
    EXPECT_EQ(Prompt(), prompt) << speed;
  }
}

TEST_F(TapButtonTest, LaterRunsShowTapFasterAtTheFirstThreeNormalSpeeds) {
  // Stored before the component is created, which is what makes this a later run.
  PrefsStore::SetInt(Constants::IS_FIRST_PLAY, 1);
  TapButton* tap = MakeTap();
  ASSERT_FALSE(tap->isFirstPlay());
  // The first three returns to speed 1 each show the prompt and count up to 3; the fourth finds
  // the count used up and stays idle.
  const std::pair<float, const char*> steps[] = {{1, "faster"}, {2, "idle"}, {1, "faster"}, {2, "idle"},
                                                 {1, "faster"}, {2, "idle"}, {1, "idle"}};
  for (auto [speed, prompt] : steps) {
    GlobalSpeedController::ChangeSpeed(speed);
    EXPECT_EQ(Prompt(), prompt) << speed;
  }
  EXPECT_EQ(tap->showCount(), 3);
  Destroy(tap->gameObject());
  Step(1);
  // The event is static and outlives the component, so a listener left behind would be called on a
  // destroyed button.
  EXPECT_TRUE(GlobalSpeedController::OnSpeedChanged().Empty());
}

// The price says whether the purchase is affordable: its authored colour while the button takes
// clicks, unaffordableCostColor while it does not (the merge button's affordability is its
// interactable flag).
TEST_F(ButtonsTest, ThePriceTurnsRedWhileThePurchaseIsNotAffordable) {
  const Color authored{1, 0.9f, 0.4f, 1};
  // Goes to the unaffordable state first, so the second check sees a real return to the authored
  // colour and not one that was never changed.
  auto check = [&](auto& rig, auto makeAffordable, auto makeUnaffordable, const char* name) {
    makeUnaffordable();
    EXPECT_EQ(rig.costText->color, rig.b->unaffordableCostColor) << name;
    makeAffordable();
    EXPECT_EQ(rig.costText->color, authored) << name << ": back to the authored colour";
  };
  {
    ButtonRig<AddTrackButton> rig;
    // Load cannot be used here: the price's colour has to be set between building the rig and
    // creating the button, which takes over the colour it finds.
    SceneManager::RegisterScene(1, "Hud", [&rig, authored](Scene& s) {
      rig.Build(s);
      rig.costText->color = authored;  // as authored, before the button is created
    });
    SceneManager::LoadScene(1);
    Step(1);
    check(
        rig, [&] { rig.b->ActivateButton(); }, [&] { rig.b->DeactivateButton(); }, "add dragon");
  }
  {
    ButtonRig<IncomeButton> rig;
    SceneManager::RegisterScene(2, "Hud", [&rig, authored](Scene& s) {
      rig.Build(s);
      rig.costText->color = authored;
    });
    SceneManager::LoadScene(2);
    Step(1);
    check(
        rig, [&] { rig.b->ActivateButton(); }, [&] { rig.b->DeactivateButton(); }, "income");
  }
  {
    ButtonRig<MergeButton> rig;
    SceneManager::RegisterScene(3, "Hud", [&rig, authored](Scene& s) {
      rig.Build(s);
      rig.costText->color = authored;
    });
    SceneManager::LoadScene(3);
    Step(1);
    // Needed first, since without a pair the merge button hides its price, and then toggling the
    // clicks would say nothing about affordability.
    rig.b->SetActive(true);
    check(
        rig, [&] { rig.b->SetInteractable(true); }, [&] { rig.b->SetInteractable(false); }, "merge");
  }
}

}  // namespace
}  // namespace Pelmora::Testing
