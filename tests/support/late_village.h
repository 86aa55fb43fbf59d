#pragma once
// A late-game village built in code for the window's screenshot checks and frame benchmark:
// ground, houses and trees, 150 dragons of five tiers circling on their paths with beating
// wings, a spreading fire (emitters and lights), floating amounts and a HUD of four buttons, a
// money counter and the boost button. Only engine-layer models: it needs no game code.

#include <vector>

#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace Pelmora::Platform {
class Scene;
class GameObject;
}  // namespace Pelmora::Platform

namespace Pelmora::Testing {

struct LateVillage {
  std::vector<Platform::GameObject*> dragons;  // the dragons' roots, tier colours in order
  std::vector<Platform::GameObject*> fires;    // burning spots
  Platform::GameObject* money = nullptr;       // the money counter's panel (image + text)
};

// The tier colours (1..5) of the dragons.
Platform::Color TierColor(int tier);

// Builds the village into `scene` (a loaded scene: the objects wake at once).
LateVillage BuildLateVillage(Platform::Scene& scene, int dragons = 150, int fires = 24);

}  // namespace Pelmora::Testing
