#pragma once
// The UI models the HUD drives. No drawing here: the window reads them. Showing or hiding an
// element is switching the scene object that carries it.

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace Pelmora::Platform {

class Button : public Component {
 public:
  // Listeners run in the order they were added, on every click of an interactable button.
  Event<> onClick;
  // Whether clicks reach the listeners; true.
  bool interactable = true;
  // Tint of the image on the button's own object while it is not interactable (the window
  // multiplies the image's colour by it), so that a button that takes no clicks looks it;
  // (0.45, 0.45, 0.5, 1).
  Color disabledColor{0.45f, 0.45f, 0.5f, 1};

  // A player's click (or tap): raises onClick when the button is interactable and active.
  // Returns whether it was delivered. A scene load that a listener asks for happens once every
  // listener has run (at the end of the frame when clicked during one).
  bool Click();
  // Whether a player's click reaches this button, the one rule every front end follows (the
  // window's pointer, its keys, the terminal's keys, scripts): interactable, active and enabled,
  // and no enabled CanvasGroup on its object or above it takes clicks away (interactable or
  // blocksRaycasts false: a hidden HUD).
  bool TakesClicks() const;

  void DeclareFields(FieldVisitor& fields) override;
};

class Image : public Component {
 public:
  Color color = Color::white();  // (1, 1, 1, 1)
  std::string sprite;            // name of the picture; empty for a plain rectangle

  void DeclareFields(FieldVisitor& fields) override;
};

class Text : public Component {
 public:
  std::string text;
  Color color = Color::black();  // (0, 0, 0, 1)
  float fontSize = 36;           // points; 36

  void DeclareFields(FieldVisitor& fields) override;
};

class Canvas : public Component {
 public:
  // Over the screen (the HUD), or standing in the world at its object's transform (the floating
  // income amounts), drawn with the world and facing where its transform turns it.
  enum class RenderMode : int32_t { ScreenSpaceOverlay, WorldSpace };

  int32_t sortingOrder = 0;                                // higher draws on top; 0
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;  // ScreenSpaceOverlay
  // World units of one UI unit (a point of font size, a unit of sizeDelta) in a world-space
  // canvas; 0.05.
  float worldUnitsPerUiUnit = 0.05f;

  void DeclareFields(FieldVisitor& fields) override;
};

// A UI element's place inside its parent's rect (a canvas's rect is the screen's safe area).
// The anchors are fractions of the parent's rect: equal anchors pin a point, different ones
// stretch the element between them, sizeDelta being added to the stretched size. The pivot
// (fractions of the element's own rect) sits at the anchors' point moved by anchoredPosition
// and by the object's local position (x, y); the object's local scale scales the element about
// its pivot.
class RectTransform : public Component {
 public:
  Vector2 anchoredPosition;       // UI units from the anchors' point; (0, 0)
  Vector2 sizeDelta{100, 100};    // UI units; (100, 100)
  Vector2 anchorMin{0.5f, 0.5f};  // fraction of the parent's rect; (0.5, 0.5)
  Vector2 anchorMax{0.5f, 0.5f};  // fraction of the parent's rect; (0.5, 0.5)
  Vector2 pivot{0.5f, 0.5f};      // fraction of its own rect; (0.5, 0.5)

  // Width and height of the rect in UI units: sizeDelta plus the anchors' share of the parent's
  // rect (none for an object whose parent has no RectTransform).
  Vector2 rectSize() const;
  // The parent object's RectTransform, or null.
  RectTransform* parentRect() const;

  Vector3 localPosition() const;
  void setLocalPosition(Vector3 p);
  Vector3 localScale() const;
  void setLocalScale(Vector3 s);

  void DeclareFields(FieldVisitor& fields) override;
};

}  // namespace Pelmora::Platform
