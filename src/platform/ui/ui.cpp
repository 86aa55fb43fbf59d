#include "platform/ui/ui.h"

#include "platform/engine/game_object.h"

namespace Pelmora::Platform {

namespace {
void DeclareVector2(FieldVisitor& fields, const char* xName, const char* yName, Vector2& v) {
  fields(xName, v.x);
  fields(yName, v.y);
}
}  // namespace

bool Button::Click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  onClick.Raise();
  return true;
}

void Button::DeclareFields(FieldVisitor& fields) { fields("interactable", interactable); }

void Image::DeclareFields(FieldVisitor& fields) {
  fields("color", color);
  fields("sprite", sprite);
}

void Text::DeclareFields(FieldVisitor& fields) {
  fields("text", text);
  fields("color", color);
  fields("fontSize", fontSize);
}

void Canvas::DeclareFields(FieldVisitor& fields) { fields("sortingOrder", sortingOrder); }

Vector3 RectTransform::localPosition() const { return transform()->localPosition(); }
void RectTransform::setLocalPosition(Vector3 p) { transform()->setLocalPosition(p); }
Vector3 RectTransform::localScale() const { return transform()->localScale(); }
void RectTransform::setLocalScale(Vector3 s) { transform()->setLocalScale(s); }

void RectTransform::DeclareFields(FieldVisitor& fields) {
  DeclareVector2(fields, "anchoredPosition.x", "anchoredPosition.y", anchoredPosition);
  DeclareVector2(fields, "sizeDelta.x", "sizeDelta.y", sizeDelta);
  DeclareVector2(fields, "anchorMin.x", "anchorMin.y", anchorMin);
  DeclareVector2(fields, "anchorMax.x", "anchorMax.y", anchorMax);
  DeclareVector2(fields, "pivot.x", "pivot.y", pivot);
}

}  // namespace Pelmora::Platform
