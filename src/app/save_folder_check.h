#pragma once
// What the game can read of a save: the rules each stored value must follow for the game to
// take it as it is, checked before a file is imported or a backup restored, and at every start.
//
// A value the game cannot use is never read silently as its default and saved over: import and
// restore refuse the file with every fault listed; a start logs each fault, keeps a copy of the
// save beside it before the game can overwrite anything, and plays on with the defaults. Keys the
// game does not know are kept and not checked.

#include <cstdint>
#include <string>
#include <vector>

#include "app/save_folder.h"

namespace Pelmora::App {

// The bounds that the game's data put on a save: how many arenas, upgrade levels and camera
// views there are and how many dragons the paths hold. A bound of 0 is unknown and not checked.
struct SaveLimits {
  int32_t arenas = 0;                 // "ARENA_LEVEL" 0 .. arenas - 1
  int32_t incomeLevels = 0;           // "INCOME_LEVEL" 0 .. incomeLevels - 1
  int32_t cameraViews = 0;            // "CURRENT_CAMERA_POINT_INDEX" -1 .. cameraViews - 1
  std::vector<int32_t> arenaDragons;  // per arena: the dragons its paths hold together
  std::vector<int32_t> pathMaxima;    // per path index: the most that path holds in any arena
};

// One value the game cannot use.
struct SaveFault {
  std::string key;   // the key, as stored
  std::string what;  // what is wrong with its value, one line
};

// Every fault of `values` under `limits`, in key order; empty when the game can read them all.
std::vector<SaveFault> CheckSaveValues(const SaveValues& values, const SaveLimits& limits);

// Whether `values` hold any of the progress the game reads (a file without it would reset the game).
bool HoldsProgress(const SaveValues& values);

// The dragons per tier of `values` ("TRUCKS_WITH_LEVEL1_COUNT" ..) cut down to what the paths of
// the saved arena hold, the highest tiers kept first (the order the game rebuilds them in); only
// the counts that change, empty when none does.
SaveValues ClampedDragonCounts(const SaveValues& values, const SaveLimits& limits);

// `text` for a message, as the data files' messages quote input (Content::ShownInput): at most
// `bytes` bytes as shown (then "..."), control bytes as \xNN.
std::string Clipped(const std::string& text, size_t bytes = 80);

}  // namespace Pelmora::App
