#pragma once
// The game's sounds, synthesised in code at start-up: no sound files.

#include <string>
#include <vector>

namespace Pelmora::Render {

struct SynthClip {
  std::string name;            // the AudioClip name that plays it
  std::vector<float> samples;  // mono, -1..1
};

// The clips of platform/fx/game_clips.h, in its order and at its lengths: "coin" (a short bright
// blip), "purchase" (a click), "merge" (a rising three-note chime) and "music" (a calm loop of
// four bars that repeats without a seam), at `sampleRate`.
std::vector<SynthClip> SynthesiseClips(int sampleRate);

}  // namespace Pelmora::Render
