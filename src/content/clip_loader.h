#pragma once
// Reads an animation clip from its JSON form:
//
//   {"length": 2.75, "loop": false, "curves": [
//     {"path": "Banner", "property": "active", "keys": [[0, 1], [2.5, 0]]},
//     {"path": "Banner", "property": "localScale", "interpolation": "smooth",
//      "keys": [[0, 0], [0.3, 1.15], [0.45, 1]]}]}
//
// "path" (default "") and "interpolation" ("linear", the default, "smooth" or "step"; "active"
// and "shown" always step) may be left out; "//" holds a note. Keys are [seconds, value] pairs
// in rising time within 0..length.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "content/data_error.h"
#include "platform/fx/animation_clip.h"

namespace Pelmora::Content {

// Whether the document has the shape of a clip (an object with "curves"); other assets are
// told apart by their own keys.
bool LooksLikeClip(const nlohmann::json& doc);

// The clip in `doc`, named `file`; null with every fault added to `faults` as
// "file: curves[2].keys[1]: what is wrong".
std::unique_ptr<Platform::AnimationClip> LoadAnimationClip(const nlohmann::json& doc, const std::string& file,
                                                           Faults& faults);

}  // namespace Pelmora::Content
