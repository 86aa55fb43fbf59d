/*
 * Runs a purchase button's two arrow animations and the helpers that show its parts. Awake fixes
 * the ends of the bob, saves the authored price colour and hooks the fly-up to the click. Update
 * then moves a phase back and forth and places one arrow by it, while a click starts a coroutine
 * that moves the other arrow frame by frame.
 */
#include "hud/base_core_button.h"

#include "platform/engine/game_object.h"
#include "platform/time/time.h"
#include "platform/ui/screen.h"

using namespace Pelmora::Platform;

namespace {
RectTransform* RectOf(Component* c) { return c ? c->GetComponent<RectTransform>() : nullptr; }
}  // namespace

void BaseCoreButton::Show(Component* element, bool shown) {
  if (element) element->gameObject()->SetActive(shown);
}

void BaseCoreButton::Show(std::initializer_list<Component*> elements, bool shown) {
  for (Component* element : elements) Show(element, shown);
}

void BaseCoreButton::ShowAffordable(bool affordable) {
  // Needs Awake to have run: until then _costColor is plain white, not the authored colour.
  if (costText) costText->color = affordable ? _costColor : unaffordableCostColor;
}

void BaseCoreButton::Awake() {
  if (costText) _costColor = costText->color;
  if (RectTransform* rect = RectOf(upgradeArrow.Get())) {
    // Turns the offsets into absolute positions, so this must happen only once: an arrow authored
    // at y = 100 bobs between 84 and 120.
    _maxPosition = _maxPosition + rect->anchoredPosition;
    _minPosition = _minPosition + rect->anchoredPosition;
  }
  Show(animationUpgradeArrow.Get(), false);
  _clickAnimation = SubscribeOnClick<&BaseCoreButton::AnimateUpgrade>(this);
}

void BaseCoreButton::Update() {
  // The phase is kept while the bob is paused, so it resumes where it stopped.
  if (!button || !button->interactable || !upgradeArrow || !upgradeArrow->isActiveAndEnabled()) return;
  float dt = Time::deltaTime();
  if (_animForvard) {
    // At 2 per second a sweep takes about half a second. The phase may overshoot: 0.95 plus a 0.1
    // s frame gives 1.15, which is clamped for the position, and the next frame only turns the
    // direction.
    if (_currentSize < 1) {
      _currentSize += 2 * dt;
    } else {
      _animForvard = false;
    }
  } else {
    if (_currentSize > 0) {
      _currentSize -= 2 * dt;
    } else {
      _animForvard = true;
    }
  }
  if (RectTransform* rect = ArrowRect()) {
    // With reduced motion the arrow stands still at the top of its bob.
    float t = Screen::preferences().reducedMotion ? 1.0f : Mathf::Clamp01(_currentSize);
    rect->anchoredPosition = _minPosition + (_maxPosition - _minPosition) * t;
  }
}

RectTransform* BaseCoreButton::ArrowRect() {
  Image* arrow = upgradeArrow.Get();
  if (!arrow) return nullptr;
  RectTransform* rect = _arrowRect.Get();
  if (!rect || rect->gameObject() != arrow->gameObject()) {
    rect = RectOf(arrow);
    _arrowRect = rect;
  }
  return rect;
}

Subscription BaseCoreButton::SubscribeOnClick(std::function<void()> callback, const Object* engineOwner) {
  if (!button) return {};
  return button->onClick.Add(std::move(callback), engineOwner);
}

void BaseCoreButton::SetCostText(const std::string& text) {
  if (costText) costText->text = text;
}

// The task is not kept; a run is stopped through the token from _flyUp.
void BaseCoreButton::AnimateUpgrade() { AnimateUpgradeAsync(); }

Task BaseCoreButton::AnimateUpgradeAsync() {
  CancellationToken token = _flyUp.Restart(destroyCancellationToken());
  // The arrow's object may be destroyed during the fly-up: both are tested after every wait.
  Ref<Image> arrow = animationUpgradeArrow;
  if (!arrow) co_return;
  Ref<RectTransform> rect = RectOf(arrow.Get());
  float remaining = animationTime;
  Color color = arrow->color;
  color.a = 1;
  if (rect) rect->anchoredPosition = {0, 0};
  Show(arrow.Get(), true);
  // With an animationTime of 0 the loop is skipped, and the arrow is shown and hidden within the
  // same call.
  while (remaining > 0) {
    remaining -= Time::deltaTime();
    if (rect) rect->anchoredPosition = rect->anchoredPosition + Vector2{0, animationSpeed};
    // Set before the fade step, so the first frame is opaque. The fade goes by frames, not
    // seconds: an animationTime of 0.5 takes 0.3 each frame, giving 1, 0.7, 0.4.
    arrow->color = color;
    color.a -= 0.15f / animationTime;
    // Cancelled by the next click or the button's destruction: the run ends here.
    co_await NextShownFrame(token);
    if (!arrow) co_return;
  }
  Show(arrow.Get(), false);
}

void BaseCoreButton::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("button", button);
  fields("mainIcon", mainIcon);
  fields("moneyIcon", moneyIcon);
  fields("upgradeArrow", upgradeArrow);
  fields("animationUpgradeArrow", animationUpgradeArrow);
  fields("animationTime", animationTime);
  fields("animationSpeed", animationSpeed);
  fields("nameText", nameText);
  fields("costText", costText);
  fields("unaffordableCostColor", unaffordableCostColor);
}
