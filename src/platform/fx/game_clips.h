#pragma once
// The game's own sounds, known by name and length: the window synthesises them (no sound files)
// and the game's components make their AudioClips from these, so that a headless source ends
// when the window's sound does.

namespace Pelmora::Platform {

struct GameClip {
  const char* name;  // the AudioClip's name
  float length;      // seconds
};

inline constexpr GameClip kCoinClip{"coin", 0.17f};          // a short bright blip: a payment
inline constexpr GameClip kPurchaseClip{"purchase", 0.08f};  // a click: a purchase
inline constexpr GameClip kMergeClip{"merge", 0.94f};        // a rising three-note chime: a merge
inline constexpr GameClip kMusicClip{"music", 10.0f};        // four calm bars that loop

}  // namespace Pelmora::Platform
