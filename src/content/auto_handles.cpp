#include "content/auto_handles.h"

#include <cmath>

namespace Pelmora::Content {

using Platform::Vector3;

namespace {

// Handle length for a segment of chord `edge` leaving along `tangent`: a cubic follows a circular
// arc of turning angle 2b when each handle is |edge| / (3 cos^2(b / 2)), b the angle between the
// tangent and the chord.
float HandleLength(Vector3 tangent, Vector3 edge) {
  float len = edge.magnitude();
  if (len < 1e-6f) return 0;
  float cosB = Vector3::Dot(tangent, edge) / len;
  if (cosB < 0) cosB = 0;  // a tangent pointing away from its neighbour: keep the handle finite
  float cosHalfSq = (1 + cosB) / 2;
  return len / (3 * cosHalfSq);
}

}  // namespace

void SetAutomaticHandles(std::vector<Platform::PathSpline::Anchor>& anchors, const std::vector<bool>& automatic,
                         bool closed) {
  size_t n = anchors.size();
  if (n < 2) return;
  for (size_t i = 0; i < n; ++i) {
    if (!automatic[i]) continue;
    bool hasPrev = closed || i > 0;
    bool hasNext = closed || i + 1 < n;
    Vector3 p = anchors[i].position;
    Vector3 prev = hasPrev ? anchors[(i + n - 1) % n].position : p;
    Vector3 next = hasNext ? anchors[(i + 1) % n].position : p;
    Vector3 tangent = (next - prev).normalized();
    anchors[i].handleIn = hasPrev ? tangent * -HandleLength(tangent * -1.0f, prev - p) : Vector3::zero();
    anchors[i].handleOut = hasNext ? tangent * HandleLength(tangent, next - p) : Vector3::zero();
  }
}

}  // namespace Pelmora::Content
