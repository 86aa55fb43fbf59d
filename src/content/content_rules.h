#pragma once
// Checks that span objects of a built scene, beyond what each field can say alone.

#include <string>

#include "content/data_error.h"
#include "content/scene_file_builder.h"

namespace Pelmora::Content {

// Every arena's path set is present and no arena has fewer paths than the one before it (an arena
// upgrade moves the units of path i onto path i of the next arena), for each list of path sets by
// arena level (the dragon spawner's, the merge controller's and the HUD controller's); and the
// lists kept per arena level (path sets, camera mover positions, fire sets) have an entry for
// every arena that the balance table of their balance manager reaches; no path has a negative
// capacity.
// `sceneCount`: the scenes of the scene list; a level table (LevelManager.playableLevel) must
// name a scene of it after the loading scene for every level.
void CheckSceneRules(const BuiltObjects& built, const std::string& file, Faults& faults, int sceneCount);

// Every Animator's states against the objects below it: each curve of each state's clip names
// an object that is there and a property that object can take; the default state is one of the
// states. Part of CheckSceneRules; templates are checked on their own when built.
void CheckAnimators(const BuiltObjects& built, const std::string& file, Faults& faults);

}  // namespace Pelmora::Content
