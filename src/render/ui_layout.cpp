/*
 * Turns the scenes' UI objects into layers of elements with pixel rects, and finds the button
 * under a point in them. A builder goes down from the root objects, and each frame hands its rect,
 * scale, opacity and click flags to the frames below. A canvas met on the way is queued instead of
 * walked in place, so it becomes a layer of its own, and the layers are sorted last. Nothing is
 * kept between calls: a layout holds for the Screen and the scenes as they were when it was built.
 */
#include "render/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/ui.h"

namespace Pelmora::Render {

using namespace Pelmora::Platform;

namespace {

constexpr float kReferenceWidth = 720;    // UI units across a canvas of the reference screen
constexpr float kReferenceHeight = 1280;  // UI units up a canvas of the reference screen

// What a parent hands down to its children.
struct Frame {
  PixelRect rect;
  float unitX = 1, unitY = 1;  // pixels per UI unit along each axis, after the scales above
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

struct PendingCanvas {
  const Canvas* canvas;
  const GameObject* object;
  Frame frame;  // the canvas's own rect and flags
  int order;    // discovery order, to break ties
};

class Builder {
 public:
  explicit Builder(float rootUnit) : _rootUnit(rootUnit) {}

  void AddRoot(const GameObject& object) {
    // An inactive or dying object takes its whole subtree with it, canvases included.
    if (!object.activeInHierarchy() || object.destroyPending()) return;
    if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->enabled()) {
      // A canvas standing in the world is drawn with the world, and takes no clicks.
      if (canvas->renderMode == Canvas::RenderMode::WorldSpace) return;
      // A root canvas is not put through Place: its own transform is ignored and it fills the safe
      // area.
      Screen::Rect safe = Screen::safeArea();
      Frame f;
      f.rect = {safe.x, safe.y, safe.width, safe.height};
      f.unitX = f.unitY = _rootUnit;
      ApplyGroup(object, f);
      _pending.push_back({canvas, &object, f, static_cast<int>(_pending.size())});
      return;
    }
    // Not a canvas: look for canvases further down (UI under a plain root object).
    for (const Transform* child : object.transform()->children()) AddRoot(*child->gameObject());
  }

  // Call once, after the last AddRoot: _pending and _orders are not cleared.
  std::vector<UiCanvasLayer> Finish() {
    // Canvases found while walking others are appended to _pending; index-based loop on purpose.
    std::vector<UiCanvasLayer> layers;
    for (size_t i = 0; i < _pending.size(); ++i) {
      // A copy, not a reference: Walk may append to _pending, and the vector could then move its
      // elements.
      PendingCanvas p = _pending[i];
      UiCanvasLayer layer;
      layer.canvas = p.canvas;
      // The canvas's own image or text goes in before its children, so it lies behind them.
      Emit(*p.object, p.frame, layer.elements);
      for (const Transform* child : p.object->transform()->children()) {
        Walk(*child->gameObject(), p.frame, layer.elements);
      }
      layers.push_back(std::move(layer));
      _orders.push_back(p.order);
    }
    // Indices are sorted rather than layers, because _orders is matched to layers by position.
    // Sorting orders 5, 0, 5 give the indices 1, 0, 2.
    std::vector<size_t> idx(layers.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
      if (layers[a].canvas->sortingOrder != layers[b].canvas->sortingOrder) {
        return layers[a].canvas->sortingOrder < layers[b].canvas->sortingOrder;
      }
      return _orders[a] < _orders[b];
    });
    std::vector<UiCanvasLayer> sorted;
    sorted.reserve(layers.size());
    for (size_t i : idx) sorted.push_back(std::move(layers[i]));
    return sorted;
  }

 private:
  static void ApplyGroup(const GameObject& object, Frame& f) {
    for (const CanvasGroup* g : object.GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      // Groups only take away: alphas multiply (0.5 inside 0.5 gives 0.25), and a flag cleared
      // higher up cannot be set again below.
      f.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
      f.interactable = f.interactable && g->interactable;
      f.blocksRaycasts = f.blocksRaycasts && g->blocksRaycasts;
    }
  }

  // The frame of `object` inside its parent's frame.
  static Frame Place(const GameObject& object, const Frame& parent) {
    Frame f = parent;
    const Transform* t = object.transform();
    Vector3 scale = t->localScale();
    Vector3 local = t->localPosition();
    const PixelRect& p = parent.rect;
    // Without a RectTransform the object fills its parent, with the pivot in the middle.
    Vector2 aMin{0, 0}, aMax{1, 1}, pivot{0.5f, 0.5f}, offset{0, 0}, sizeDelta{0, 0};
    if (const RectTransform* r = object.GetComponent<RectTransform>()) {
      aMin = r->anchorMin;
      aMax = r->anchorMax;
      pivot = r->pivot;
      offset = r->anchoredPosition;
      sizeDelta = r->sizeDelta;
    }
    float minX = p.x + aMin.x * p.width, maxX = p.x + aMax.x * p.width;
    float minY = p.y + aMin.y * p.height, maxY = p.y + aMax.y * p.height;
    // Anchors give a share of the parent and sizeDelta adds to it. In a parent 720 wide at unit 1,
    // anchors 0 and 1 with sizeDelta -40 give 680; anchors both 0.5 with sizeDelta 200 give 200.
    float w = ((maxX - minX) + sizeDelta.x * parent.unitX) * scale.x;
    float h = ((maxY - minY) + sizeDelta.y * parent.unitY) * scale.y;
    // The pivot's place in pixels. The object's own scale is left out here, so scaling grows the
    // rect around the pivot without moving it.
    float px = minX + (maxX - minX) * pivot.x + (offset.x + local.x) * parent.unitX;
    float py = minY + (maxY - minY) * pivot.y + (offset.y + local.y) * parent.unitY;
    f.rect = {px - pivot.x * w, py - pivot.y * h, w, h};
    // A mirrored scale flips the rect: keep width and height positive.
    if (f.rect.width < 0) {
      // For example x 300 with width -100 becomes x 200 with width 100.
      f.rect.x += f.rect.width;
      f.rect.width = -f.rect.width;
    }
    if (f.rect.height < 0) {
      f.rect.y += f.rect.height;
      f.rect.height = -f.rect.height;
    }
    // The sign of a mirrored scale stays in the unit, so the children's offsets run the other way
    // too; Emit takes the absolute value.
    f.unitX = parent.unitX * scale.x;
    f.unitY = parent.unitY * scale.y;
    ApplyGroup(object, f);
    return f;
  }

  static void Emit(const GameObject& object, const Frame& f, std::vector<UiElement>& out) {
    UiElement e;
    e.object = const_cast<GameObject*>(&object);
    Image* image = object.GetComponent<Image>();
    Text* text = object.GetComponent<Text>();
    Button* button = object.GetComponent<Button>();
    // A disabled image or text counts as absent. A button is kept in any state, and HitTest asks
    // it whether it takes clicks.
    e.image = image && image->enabled() ? image : nullptr;
    e.text = text && text->enabled() ? text : nullptr;
    e.button = button;
    if (!e.image && !e.text && !e.button) return;
    e.rect = f.rect;
    e.unit = std::min(std::fabs(f.unitX), std::fabs(f.unitY));
    e.alpha = f.alpha;
    e.interactable = f.interactable;
    e.blocksRaycasts = f.blocksRaycasts;
    out.push_back(e);
  }

  void Walk(const GameObject& object, const Frame& parent, std::vector<UiElement>& out) {
    if (!object.activeInHierarchy() || object.destroyPending()) return;
    Frame f = Place(object, parent);
    if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->enabled()) {
      if (canvas->renderMode == Canvas::RenderMode::WorldSpace) return;
      // The frame is already placed inside the parent, so Finish can walk this canvas later
      // without knowing where it was found.
      _pending.push_back({canvas, &object, f, static_cast<int>(_pending.size())});
      return;
    }
    Emit(object, f, out);
    for (const Transform* child : object.transform()->children()) Walk(*child->gameObject(), f, out);
  }

  float _rootUnit;
  std::vector<PendingCanvas> _pending;
  std::vector<int> _orders;
};

}  // namespace

float UiUnit(Screen::Rect safe) {
  // A safe area of 1440x1280 gives min(2, 1) = 1. The lower bound keeps the unit above zero for an
  // empty window.
  return std::max(1e-3f, std::min(safe.width / kReferenceWidth, safe.height / kReferenceHeight));
}

float UiUnit(Screen::Rect safe, float hudScale) {
  float unit = UiUnit(safe) * hudScale;
  // Only the width limits a larger HUD. At scale 1.5, a 720x1280 area stays at 1, while 1440x1280
  // reaches 1.5 because its limit is 2.
  if (hudScale > 1) unit = std::min(unit, std::max(UiUnit(safe), safe.width / kReferenceWidth));
  return std::max(1e-3f, unit);
}

std::vector<UiCanvasLayer> BuildUiLayout(const std::vector<const Scene*>& scenes) {
  Builder b(UiUnit(Screen::safeArea(), Screen::preferences().hudScale));
  for (const Scene* scene : scenes) {
    if (!scene) continue;
    for (const auto& object : scene->objects()) {
      // Roots only: children are reached through their parents and would otherwise be laid out
      // twice.
      if (object->transform()->parent() == nullptr) b.AddRoot(*object);
    }
  }
  return b.Finish();
}

Button* HitTest(const std::vector<UiCanvasLayer>& layers, float x, float y) {
  for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
    for (auto e = layer->elements.rbegin(); e != layer->elements.rend(); ++e) {
      // Whatever cannot be clicked is passed over, so a plain image or a switched-off button in
      // front does not stop a click from reaching a button behind it.
      if (!e->button || !e->blocksRaycasts || !e->interactable) continue;
      if (!e->button->TakesClicks()) continue;
      if (e->rect.Contains(x, y)) return e->button;
    }
  }
  return nullptr;
}

}  // namespace Pelmora::Render
