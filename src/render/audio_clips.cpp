#include "render/audio_clips.h"

#include <cmath>

#include "platform/fx/game_clips.h"

namespace Pelmora::Render {

namespace {

constexpr double kTau = 6.283185307179586;

// A sine tone with an exponential decay and a few milliseconds of fade-in against clicks.
void AddTone(std::vector<float>& out, int rate, double start, double length, double freq, double amp, double decay) {
  size_t first = static_cast<size_t>(start * rate);
  size_t count = static_cast<size_t>(length * rate);
  if (out.size() < first + count) out.resize(first + count, 0.0f);
  for (size_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / rate;
    double attack = std::min(1.0, t / 0.004);
    double release = std::min(1.0, (length - t) / 0.01);
    double env = attack * release * std::exp(-decay * t);
    out[first + i] += static_cast<float>(amp * env * std::sin(kTau * freq * t));
  }
}

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

}  // namespace

std::vector<SynthClip> SynthesiseClips(int rate) {
  std::vector<SynthClip> clips;

  SynthClip coin{Platform::kCoinClip.name, {}};
  AddTone(coin.samples, rate, 0.0, 0.06, Note(14), 0.35, 20);   // B5
  AddTone(coin.samples, rate, 0.05, 0.12, Note(19), 0.35, 18);  // E6
  clips.push_back(std::move(coin));

  SynthClip click{Platform::kPurchaseClip.name, {}};
  AddTone(click.samples, rate, 0.0, 0.05, 1800, 0.4, 90);
  AddTone(click.samples, rate, 0.0, 0.08, 300, 0.3, 45);
  clips.push_back(std::move(click));

  SynthClip chime{Platform::kMergeClip.name, {}};
  AddTone(chime.samples, rate, 0.00, 0.5, Note(3), 0.3, 5);   // C5
  AddTone(chime.samples, rate, 0.12, 0.5, Note(7), 0.3, 5);   // E5
  AddTone(chime.samples, rate, 0.24, 0.7, Note(10), 0.3, 4);  // G5
  clips.push_back(std::move(chime));

  // Four bars at 96 beats per minute: a soft arpeggio over a bass note per bar. Every tone ends
  // inside the loop, so it repeats without a seam.
  SynthClip music{Platform::kMusicClip.name, {}};
  const double beat = 60.0 / 96.0;
  const int bass[4] = {-21, -16, -19, -14};  // C3 F3 D3 G3 as semitones from A4
  const int arp[4][4] = {{3, 7, 10, 7}, {8, 12, 15, 12}, {5, 8, 12, 8}, {10, 14, 17, 14}};
  music.samples.assign(static_cast<size_t>(16 * beat * rate), 0.0f);
  for (int bar = 0; bar < 4; ++bar) {
    AddTone(music.samples, rate, bar * 4 * beat, 4 * beat - 0.02, Note(bass[bar]), 0.16, 0.8);
    for (int n = 0; n < 4; ++n) {
      AddTone(music.samples, rate, (bar * 4 + n) * beat, beat - 0.02, Note(arp[bar][n] - 12), 0.1, 3);
    }
  }
  clips.push_back(std::move(music));
  // Exactly the lengths the game's clips are made with.
  const float lengths[4] = {Platform::kCoinClip.length, Platform::kPurchaseClip.length, Platform::kMergeClip.length,
                            Platform::kMusicClip.length};
  for (size_t i = 0; i < clips.size(); ++i)
    clips[i].samples.resize(static_cast<size_t>(lengths[i] * static_cast<float>(rate)), 0.0f);
  return clips;
}

}  // namespace Pelmora::Render
