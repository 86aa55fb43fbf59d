#pragma once
// The base of the four purchase buttons: the clickable button, its icons and texts, an upgrade
// arrow that bobs while the purchase is affordable, and an arrow that flies up and fades after
// every click. The HUD controller decides every state; the buttons only show them.

#include <functional>
#include <initializer_list>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/math/vector.h"
#include "platform/tasks/task.h"
#include "platform/ui/ui.h"

// The state the HUD last put a purchase button in, kept as data for front ends, the bot and the
// dump (which never read it back from the labels shown).
enum class PurchaseButtonState : int32_t {
  Active,    // interactable: the purchase is affordable
  Inactive,  // dark: not affordable
  Blocked,   // add dragon only: no room on the arena's paths
  Maxed,     // income and arena only: the level tops out, for good
  NoPair,    // merge only: nothing to merge
};

class BaseCoreButton : public Pelmora::Platform::Component {
 public:
  template <class T>
  using Ref = Pelmora::Platform::Ref<T>;
  using Image = Pelmora::Platform::Image;
  using Text = Pelmora::Platform::Text;

  Ref<Pelmora::Platform::Button> button;  // the clickable button; designer-set
  Ref<Image> mainIcon;                    // the purchase's icon
  Ref<Image> moneyIcon;                   // coin beside the price
  Ref<Image> upgradeArrow;                // bobs while shown and the button is interactable
  Ref<Image> animationUpgradeArrow;       // flies up after a click; hidden otherwise
  float animationTime = 0;                // seconds of the fly-up
  float animationSpeed = 0;               // upward step of the fly-up per frame, UI units
  Ref<Text> nameText;
  Ref<Text> costText;
  // The price's colour while the purchase is not affordable; the authored colour of costText
  // otherwise. (1, 0.42, 0.38, 1), a red that reads on the price's dark bar.
  Pelmora::Platform::Color unaffordableCostColor{1, 0.42f, 0.38f, 1};

  // Adds a listener of the button's clicks (run in the order added); it is removed when the
  // returned subscription goes. Empty when the button is absent.
  template <auto Method, class C>
  [[nodiscard]] Pelmora::Platform::Subscription SubscribeOnClick(C* listener) {
    if (!button) return {};
    return button->onClick.Add<Method>(listener);
  }
  [[nodiscard]] Pelmora::Platform::Subscription SubscribeOnClick(
      std::function<void()> callback, const Pelmora::Platform::Object* engineOwner = nullptr);

  void SetCostText(const std::string& text);
  // The state the HUD last set (Active until it sets one).
  PurchaseButtonState State() const { return _state; }
  virtual void ActivateButton() = 0;
  virtual void DeactivateButton() = 0;

  // The button's own click listener: restarts the fly-up.
  void AnimateUpgrade();
  Pelmora::Platform::Task AnimateUpgradeAsync();

  Pelmora::Platform::Vector2 maxPosition() const { return _maxPosition; }
  Pelmora::Platform::Vector2 minPosition() const { return _minPosition; }

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  void Awake() override;
  // The bob of the upgrade arrow.
  void Update() override;

  // Shows or hides the object carrying `element` (nothing for an absent one).
  static void Show(Pelmora::Platform::Component* element, bool shown);
  static void Show(std::initializer_list<Pelmora::Platform::Component*> elements, bool shown);
  // Colours the price as affordable (its authored colour) or not (unaffordableCostColor).
  void ShowAffordable(bool affordable);

  PurchaseButtonState _state = PurchaseButtonState::Active;

 private:
  // The first RectTransform on the upgrade arrow's object, looked up again only when the arrow is
  // on another object or the one found is gone (components are only ever appended, so none can
  // come before it); null when there is none.
  Pelmora::Platform::RectTransform* ArrowRect();

  Pelmora::Platform::Subscription _clickAnimation;  // AnimateUpgrade on the button's clicks
  Pelmora::Platform::RestartableWait _flyUp;        // the latest fly-up; ended by the next click
  Pelmora::Platform::Vector2 _maxPosition{0, 20};   // relative until created, then absolute
  Pelmora::Platform::Vector2 _minPosition{0, -16};
  float _currentSize = 0;  // bob phase, used clamped to 0..1
  bool _animForvard = true;
  Ref<Pelmora::Platform::RectTransform> _arrowRect;  // found by ArrowRect; absent before
  Pelmora::Platform::Color _costColor{1, 1, 1, 1};   // costText's authored colour, taken when created
};
