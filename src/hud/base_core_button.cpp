#include "hud/base_core_button.h"

#include "platform/engine/game_object.h"
#include "platform/time/time.h"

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

void BaseCoreButton::Awake() {
  if (RectTransform* rect = RectOf(upgradeArrow.Get())) {
    _maxPosition = _maxPosition + rect->anchoredPosition;
    _minPosition = _minPosition + rect->anchoredPosition;
  }
  Show(animationUpgradeArrow.Get(), false);
  SubscribeOnClick<&BaseCoreButton::AnimateUpgrade>(this);
}

void BaseCoreButton::Update() {
  if (!button || !button->interactable || !upgradeArrow || !upgradeArrow->isActiveAndEnabled()) return;
  float dt = Time::deltaTime();
  if (_animForvard) {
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
  if (RectTransform* rect = RectOf(upgradeArrow.Get())) {
    float t = Mathf::Clamp01(_currentSize);
    rect->anchoredPosition = _minPosition + (_maxPosition - _minPosition) * t;
  }
}

void BaseCoreButton::OnDestroy() {
  if (_cancellationToken) _cancellationToken->Cancel();
}

void BaseCoreButton::SubscribeOnClick(const void* owner, const void* key, std::function<void()> callback) {
  if (button) button->onClick.Add(owner, key, std::move(callback));
}

void BaseCoreButton::UnSubscribeOnClick(const void* owner, const void* key) {
  if (button) button->onClick.Remove(owner, key);
}

void BaseCoreButton::SetCostText(const std::string& text) {
  if (costText) costText->text = text;
}

void BaseCoreButton::AnimateUpgrade() {
  if (_cancellationToken) _cancellationToken->Cancel();
  AnimateUpgradeAsync();
}

Task BaseCoreButton::AnimateUpgradeAsync() {
  CancellationSource own;
  _cancellationToken = own;
  Image* arrow = animationUpgradeArrow.Get();
  if (!arrow) co_return;
  RectTransform* rect = RectOf(arrow);
  float remaining = animationTime;
  Color color = arrow->color;
  color.a = 1;
  if (rect) rect->anchoredPosition = {0, 0};
  Show(arrow, true);
  while (remaining > 0 && !own.IsCancellationRequested()) {
    remaining -= Time::deltaTime();
    if (rect) rect->anchoredPosition = rect->anchoredPosition + Vector2{0, animationSpeed};
    arrow->color = color;
    color.a -= 0.15f / animationTime;
    // Cancelled by the next click or the button's destruction: the run ends here.
    co_await NextFrame(_cancellationToken->Token());
  }
  Show(arrow, false);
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
}
