#pragma once
// What the window draws to make a village read: the tracks that the dragons' paths leave on the
// ground with a marker at every paying spot, and the sky with the haze that hides where the
// ground ends. Models only: headless runs keep them and draw nothing.

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"
#include "platform/math/color.h"
#include "platform/spline/path_spline.h"

namespace Pelmora::Platform {

// A faint band on the ground under a path, and a round marker on the ground under each of its
// markers' transforms.
class PathTrack : public Component {
 public:
  Ref<PathSpline> path;                       // may be absent: no band
  float width = 0.8f;                         // world units across the band; 0.8
  Color color{1, 1, 1, 0.22f};                // of the band, alpha included; white at 0.22
  float groundHeight = 0.03f;                 // world height of band and markers; 0.03
  std::vector<Ref<Transform>> markers;        // spots marked on the ground; may hold absent ones
  Color markerColor{1, 0.82f, 0.25f, 0.85f};  // of a marker's centre, fading to clear at its rim; gold
  float markerRadius = 1.3f;                  // world units; 1.3

  void DeclareFields(FieldVisitor& fields) override;
};

// The sky behind the world, from its top down to the horizon, and the haze that mixes the world
// into the horizon's colour with distance from the eye. The window takes the first one in scene
// order; without one it draws its own blue sky.
class Atmosphere : public Component {
 public:
  Color skyTop{0.36f, 0.62f, 0.93f, 1};      // at the top of the screen
  Color skyHorizon{0.78f, 0.88f, 0.96f, 1};  // at the horizon, and the haze's colour
  float fogStart = 70;                       // world units from the eye where the haze begins; 70
  float fogEnd = 260;                        // world units from the eye where it hides all; 260

  void DeclareFields(FieldVisitor& fields) override;
};

}  // namespace Pelmora::Platform
