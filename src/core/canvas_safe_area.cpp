/*
 * Resizes, scales and moves a panel to cover the screen's safe area. Awake finds the two
 * rectangles, Start fits once, and Update refits when the parent's scaled size has changed. If
 * either rectangle is absent, no fitting is done.
 */
#include "core/canvas_safe_area.h"

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/ui/screen.h"

namespace Pelmora::HCPelmoraCore {

using Platform::Screen;

void CanvasSafeArea::Awake() {
  m_RectTransform = GetComponent<Platform::RectTransform>();
  m_ParentRectTransform = m_RectTransform ? m_RectTransform->parentRect() : nullptr;
}

void CanvasSafeArea::Start() { UpdateTransform(); }

void CanvasSafeArea::Update() { CheckTransform(); }

void CanvasSafeArea::CheckTransform() {
  if (!m_ParentRectTransform) return;
  const Platform::Vector2 rect = m_ParentRectTransform->rectSize();
  const Platform::Vector3 scale = m_ParentRectTransform->transform()->lossyScale();
  // Compared in whole pixels, so a change that leaves the truncated size alone causes no refit.
  const auto x = static_cast<int32_t>(rect.x * scale.x);
  const auto y = static_cast<int32_t>(rect.y * scale.y);
  if (x == m_PreviousParentSizeX && y == m_PreviousParentSizeY) return;
  m_PreviousParentSizeX = x;
  m_PreviousParentSizeY = y;
  // The window draws once the whole frame has run, so fitting now is what the player sees at the
  // frame's end.
  UpdateTransform();
}

void CanvasSafeArea::UpdateTransform() {
  if (!m_RectTransform || !m_ParentRectTransform) return;
  const auto w = static_cast<float>(Screen::width());
  const auto h = static_cast<float>(Screen::height());
  const Screen::Rect safe = Screen::safeArea();
  const float rx = safe.width / w;
  const float ry = safe.height / h;
  const Platform::Vector2 parent = m_ParentRectTransform->rectSize();
  if (w < h) {
    // The uniform scale rx shrinks the height too, so sizeDelta makes up the difference: with rx
    // 0.9, ry 0.8 and a parent 1800 high, the height becomes 1800 - 200 = 1600, and 1600 * 0.9 =
    // 1440 = 0.8 * 1800.
    m_RectTransform->sizeDelta = {0, (ry / rx - 1) * parent.y};
    m_RectTransform->setLocalScale({rx, rx, 1});
  } else {
    m_RectTransform->sizeDelta = {(rx / ry - 1) * parent.x, 0};
    m_RectTransform->setLocalScale({ry, ry, 1});
  }
  // Measured from the screen's centre: with h 2000 and a safe area from 0 to 1800, y is 900 - 1000
  // = -100.
  m_RectTransform->setLocalPosition({safe.x + safe.width * 0.5f - w * 0.5f, safe.y + safe.height * 0.5f - h * 0.5f, 0});
}

}  // namespace Pelmora::HCPelmoraCore
