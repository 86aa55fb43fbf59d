// The mixer's output from the audio sources, rendered into a buffer without a sound device.

#include "render/audio_mixer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fx/audio.h"
#include "platform/fx/game_clips.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"
#include "render/audio_clips.h"
#include "render/audio_output.h"
#include "render/window_options.h"
#include "support/engine_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Pelmora::Platform;
using Pelmora::Render::AudioMixer;

class AudioMixerTest : public EngineTest {
 protected:
  // Two clips of known samples: a one-shot "blip" of 4 samples and a looping "tune" of 3.
  void SetUp() override {
    EngineTest::SetUp();
    mixer.AddClip("blip", {0.5f, 0.5f, 0.25f, 0.25f});
    mixer.AddClip("tune", {0.1f, 0.2f, 0.3f});
    blip = std::make_unique<AudioClip>("blip", 4.0f / 100);
    tune = std::make_unique<AudioClip>("tune", 3.0f / 100);
  }
  AudioSource* MakeSource(const char* name, AudioClip* clip, bool loop, float volume) {
    auto* s = Make(name)->AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = loop;
    s->volume = volume;
    return s;
  }
  std::vector<float> Mix(size_t n) {
    mixer.Sync(AudioMixer::SourcesOf({&scene()}));
    std::vector<float> out(n, 9.0f);
    mixer.Render(out.data(), n);
    return out;
  }
  static void ExpectSamples(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6f) << "sample " << i;
  }

  AudioMixer mixer{100};
  std::unique_ptr<AudioClip> blip, tune;
};

TEST_F(AudioMixerTest, TwoClipsAreSummedAtTheirVolumesAndTheOneShotEnds) {
  AudioSource* effect = MakeSource("Effect", blip.get(), false, 1.0f);
  AudioSource* music = MakeSource("Music", tune.get(), true, 0.5f);
  effect->Play();
  music->Play();
  ExpectSamples(Mix(8), {0.55f, 0.6f, 0.4f, 0.3f, 0.1f, 0.15f, 0.05f, 0.1f});
  // The loop goes on where it was; the one-shot has ended and its voice is gone.
  ExpectSamples(Mix(3), {0.15f, 0.05f, 0.1f});
  EXPECT_EQ(mixer.voiceCount(), 1u);
}

TEST_F(AudioMixerTest, PlayingAgainRestartsPausingHoldsStoppingSilences) {
  AudioSource* effect = MakeSource("Effect", blip.get(), false, 1.0f);
  effect->Play();
  ExpectSamples(Mix(2), {0.5f, 0.5f});
  effect->Pause();
  ExpectSamples(Mix(2), {0, 0});
  effect->UnPause();
  ExpectSamples(Mix(2), {0.25f, 0.25f});
  effect->Play();
  ExpectSamples(Mix(1), {0.5f});
  effect->Stop();
  ExpectSamples(Mix(2), {0, 0});
  Destroy(effect->gameObject());
  Step(1);
  ExpectSamples(Mix(1), {0});
  EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST_F(AudioMixerTest, LoudSumsAreClampedToFullScale) {
  mixer.AddClip("loud", {0.9f, -0.9f});
  AudioClip loud("loud", 1);
  for (const char* name : {"A", "B"}) MakeSource(name, &loud, true, 1.0f)->Play();
  ExpectSamples(Mix(2), {1.0f, -1.0f});
}

struct SwitchCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<float> expected;  // effect (blip at 1) + music (tune at 1)
};
// Cases print as their names.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class AudioSwitchTest : public AudioMixerTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(AudioSwitchTest, CommandLineSwitchesMuteTheirKindForThisRunOnly) {
  PrefsStore::SetInt("Sound", 1);
  PrefsStore::SetInt("Music", 1);
  std::vector<std::string> rest;
  Pelmora::Render::WindowOptions o = Pelmora::Render::ParseWindowOptions(GetParam().args, rest);
  mixer.soundEnabled = !o.disableSound;
  mixer.musicEnabled = !o.disableMusic;
  MakeSource("Effect", blip.get(), false, 1.0f)->Play();
  MakeSource("Music", tune.get(), true, 1.0f)->Play();
  ExpectSamples(Mix(4), GetParam().expected);
  // The saved switches are the game's; the run's switches leave them alone.
  EXPECT_EQ(PrefsStore::GetInt("Sound", -1), 1);
  EXPECT_EQ(PrefsStore::GetInt("Music", -1), 1);
}

INSTANTIATE_TEST_SUITE_P(Switches, AudioSwitchTest,
                         ::testing::Values(SwitchCase{"Both", {}, {0.6f, 0.7f, 0.55f, 0.35f}},
                                           SwitchCase{"NoSound", {"--disable-sound"}, {0.1f, 0.2f, 0.3f, 0.1f}},
                                           SwitchCase{"NoMusic", {"--disable-music"}, {0.5f, 0.5f, 0.25f, 0.25f}},
                                           SwitchCase{"Neither", {"--disable-sound", "--disable-music"}, {0, 0, 0, 0}}),
                         [](const ::testing::TestParamInfo<SwitchCase>& c) { return std::string(c.param.name); });

TEST(AudioClipsTest, TheSynthesisedClipsAreThereAudibleAndInRange) {
  auto clips = Pelmora::Render::SynthesiseClips(48000);
  std::vector<std::string> names;
  for (const auto& c : clips) {
    names.push_back(c.name);
    float peak = 0;
    for (float s : c.samples) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.05f) << c.name;
    EXPECT_LE(peak, 1.0f) << c.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"coin", "purchase", "merge", "music"}));
  // As long as the game's clips say, so a headless source ends with the window's sound.
  EXPECT_EQ(clips[0].samples.size(), static_cast<size_t>(Platform::kCoinClip.length * 48000));
  EXPECT_EQ(clips[2].samples.size(), static_cast<size_t>(Platform::kMergeClip.length * 48000));
  EXPECT_EQ(clips[3].samples.size(), static_cast<size_t>(Platform::kMusicClip.length * 48000));
  // The loop starts and ends in silence, so it repeats without a click.
  const auto& music = clips.back().samples;
  EXPECT_NEAR(music.front(), 0.0f, 1e-3f);
  EXPECT_NEAR(music.back(), 0.0f, 1e-2f);
}

// Sets an environment variable for its lifetime.
class EnvFor {
 public:
  EnvFor(const char* name, const char* value) : _name(name) {
    if (const char* p = std::getenv(name)) _previous = p;
    setenv(name, value, 1);
  }
  ~EnvFor() {
    if (_previous) {
      setenv(_name, _previous->c_str(), 1);
    } else {
      unsetenv(_name);
    }
  }
  EnvFor(const EnvFor&) = delete;
  EnvFor& operator=(const EnvFor&) = delete;

 private:
  const char* _name;
  std::optional<std::string> _previous;
};

// What `run` writes to the process's standard error.
template <class F>
std::string StderrOf(F&& run) {
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  int saved = ::dup(STDERR_FILENO);
  ::dup2(::fileno(capture), STDERR_FILENO);
  run();
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::string text;
  std::rewind(capture);
  for (int c; (c = std::fgetc(capture)) != EOF;) text += static_cast<char>(c);
  std::fclose(capture);
  return text;
}

// The sound libraries under SDL print lines of their own while they look for a device ("ALSA
// lib confmisc.c:855:(parse_card) cannot find card '0'", eight of them on a machine without
// sound): none reaches the terminal.
TEST(AudioOutputTest, LookingForASoundDeviceWritesNothingToStandardError) {
  EnvFor driver("SDL_AUDIODRIVER", "alsa");
  Platform::LogCapture log;
  EXPECT_EQ(StderrOf([] { Pelmora::Render::AudioOutput out(Pelmora::Render::WindowOptions{}); }), "");
}

// The clips are synthesised away from the first frame, and not at all for a run that mutes both
// effects and music.
TEST(AudioOutputTest, ClipsAreMadeInTheBackgroundAndNotForAMutedRun) {
  EnvFor driver("SDL_AUDIODRIVER", "no-such-driver");
  Platform::LogCapture log;
  Pelmora::Render::WindowOptions muted;
  muted.disableSound = muted.disableMusic = true;
  {
    Pelmora::Render::AudioOutput out(muted);
    out.Pump({});
    EXPECT_EQ(out.mixer().FindClip(Platform::kCoinClip.name), nullptr);
  }
  Pelmora::Render::AudioOutput out(Pelmora::Render::WindowOptions{});
  for (int pumps = 0; pumps < 2000 && !out.mixer().FindClip(Platform::kCoinClip.name); ++pumps) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    out.Pump({});
  }
  EXPECT_NE(out.mixer().FindClip(Platform::kCoinClip.name), nullptr) << "the clips reach the mixer once made";
}

}  // namespace
}  // namespace Pelmora::Testing

namespace Pelmora::Testing {
namespace {

TEST(AudioOutputTest, WithoutASoundDeviceTheGamePlaysSilentlyWithOneLogLine) {
  // An audio driver that does not exist stands for a machine without sound.
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  std::string saved = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Platform::LogCapture log;
  {
    Pelmora::Render::AudioOutput out(Pelmora::Render::WindowOptions{});
    EXPECT_FALSE(out.open());
    out.Pump({});
  }
  if (previous) {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].message.rfind("No sound device, playing silently: ", 0), 0u) << log.entries()[0].message;
}

}  // namespace
}  // namespace Pelmora::Testing
