/*
 * Delivers button clicks, works out the size of nested rects and declares the UI components'
 * fields by name. Clicks depend on the button's own state and, in TakesClicks, on the groups above
 * it; sizes are computed afresh from the parents on each call.
 */
#include "platform/ui/ui.h"

#include "platform/engine/game_object.h"
#include "platform/engine/scene_manager.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/canvas_group.h"

namespace Pelmora::Platform {

namespace {
void DeclareVector2(FieldVisitor& fields, const char* xName, const char* yName, Vector2& v) {
  fields(xName, v.x);
  fields(yName, v.y);
}
}  // namespace

bool Button::Click() {
  // Groups above are not consulted here; TakesClicks does that.
  if (!interactable || !isActiveAndEnabled()) return false;
  {
    // A listener may load a scene, which would free this button while its event is raised.
    SceneManager::LoadDeferral deferral;
    // A click is one player action: what its listeners save is committed together.
    PrefsStore::Batch action;
    // On leaving the block the batch ends before the load deferral, in reverse order of
    // declaration.
    onClick.Raise();
  }
  return true;
}

bool Button::TakesClicks() const {
  if (!interactable || !isActiveAndEnabled()) return false;
  // Starts at the button's own object and goes up to the root; one enabled blocking group anywhere
  // on the way is enough to refuse.
  for (const Transform* t = transform(); t; t = t->parent()) {
    for (const CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (g->enabled() && (!g->interactable || !g->blocksRaycasts)) return false;
    }
  }
  return true;
}

void Button::DeclareFields(FieldVisitor& fields) {
  fields("interactable", interactable);
  fields("disabledColor", disabledColor);
}

void Image::DeclareFields(FieldVisitor& fields) {
  fields("color", color);
  fields("sprite", sprite);
}

void Text::DeclareFields(FieldVisitor& fields) {
  fields("text", text);
  fields("color", color);
  fields("fontSize", fontSize);
}

void Canvas::DeclareFields(FieldVisitor& fields) {
  fields("sortingOrder", sortingOrder);
  fields("renderMode", renderMode);
  fields("worldUnitsPerUiUnit", worldUnitsPerUiUnit);
}

Vector3 RectTransform::localPosition() const { return transform()->localPosition(); }
void RectTransform::setLocalPosition(Vector3 p) { transform()->setLocalPosition(p); }
Vector3 RectTransform::localScale() const { return transform()->localScale(); }
void RectTransform::setLocalScale(Vector3 s) { transform()->setLocalScale(s); }

// Looks only at the immediate parent, so a plain object in between cuts the element off from rects
// higher up.
RectTransform* RectTransform::parentRect() const {
  const Transform* parent = transform()->parent();
  return parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
}

Vector2 RectTransform::rectSize() const {
  const RectTransform* parent = parentRect();
  // Ends the recursion: without an outer rect the anchors add nothing.
  if (!parent) return sizeDelta;
  const Vector2 outer = parent->rectSize();
  // With anchors 0 to 1 in a parent 720 wide, a sizeDelta of -40 gives 680; with equal anchors the
  // size is sizeDelta alone.
  return {sizeDelta.x + (anchorMax.x - anchorMin.x) * outer.x, sizeDelta.y + (anchorMax.y - anchorMin.y) * outer.y};
}

void RectTransform::DeclareFields(FieldVisitor& fields) {
  DeclareVector2(fields, "anchoredPosition.x", "anchoredPosition.y", anchoredPosition);
  DeclareVector2(fields, "sizeDelta.x", "sizeDelta.y", sizeDelta);
  DeclareVector2(fields, "anchorMin.x", "anchorMin.y", anchorMin);
  DeclareVector2(fields, "anchorMax.x", "anchorMax.y", anchorMax);
  DeclareVector2(fields, "pivot.x", "pivot.y", pivot);
}

}  // namespace Pelmora::Platform
