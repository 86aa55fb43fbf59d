// The sound manager: its codes, the two saved switches, clamped volumes, a pause across another
// start, the clean-up of ended clips and a double stop.

#include <gtest/gtest.h>

#include <string>

#include "core/savable_value.h"
#include "platform/fx/audio.h"
#include "platform/prefs/prefs_store.h"
#include "shell/sound_manager.h"
#include "support/engine_fixture.h"

namespace Pelmora::Managers {
namespace {

using namespace Platform;
using HCPelmoraCore::EncodeSavedValue;

// Gives each test one manager and two clips. The tests pass the clips by address, so they are
// members and stay alive for the whole test. At 60 frames to the second, click lasts 30 frames and
// theme 120, which the Step counts below are chosen around.
class SoundManagerTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    Testing::EngineTest::SetUp();
    sound = Make("SoundManager")->AddComponent<SoundManager>();
  }
  // at() throws for a code that is no longer held, so a wrong code fails the test and does not add
  // an empty entry.
  AudioSource* SourceOf(int32_t code) { return sound->sourceMedia().at(code).Source.Get(); }
  // Objects under the manager: one per live source, until the end of the frame of its removal.
  int Holders() { return sound->transform()->childCount(); }

  SoundManager* sound = nullptr;
  AudioClip click{"Click", 0.5f};  // half a second
  AudioClip theme{"Theme", 2.0f};
};

TEST_F(SoundManagerTest, FirstRunSavesBothSwitchesOn) {
  EXPECT_EQ(PrefsStore::GetString("Sound", ""), EncodeSavedValue(true));
  EXPECT_EQ(PrefsStore::GetString("Music", ""), EncodeSavedValue(true));
  EXPECT_TRUE(sound->SoundEnable());
  EXPECT_TRUE(sound->MusicEnable());
}

// Music and sounds draw from one counter, so the codes run 1, 2, 3, and audioCodeIndex() is the
// last one given out. The same clip played twice still gets two sources.
TEST_F(SoundManagerTest, CodesRiseByOneAcrossMusicAndSoundsAndEachClipGetsItsOwnSource) {
  EXPECT_EQ(sound->PlayMusic(&theme, 1), 1);
  EXPECT_EQ(sound->PlaySound(&click, 1), 2);
  EXPECT_EQ(sound->PlaySound(&click, 1), 3);
  EXPECT_EQ(sound->audioCodeIndex(), 3);
  AudioSource* music = SourceOf(1);
  EXPECT_EQ(music->gameObject()->name(), "Theme");
  EXPECT_EQ(music->transform()->parent(), sound->transform());
  EXPECT_TRUE(music->loop);
  EXPECT_FALSE(SourceOf(2)->loop);
  EXPECT_EQ(SourceOf(2)->priority, 0) << "the highest";
  EXPECT_TRUE(sound->sourceMedia().at(1).IsMusic);
  EXPECT_FALSE(sound->sourceMedia().at(3).IsMusic);
  EXPECT_TRUE(sound->IsClipPlaying(3));
  EXPECT_EQ(Holders(), 3);
}

// One volume asked for and the volume expected after clamping, which holds for both the remembered
// request and the source itself.
struct VolumeCase {
  const char* name;
  float asked;
  float played;
  friend void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.name; }
};

class SoundVolumeTest : public SoundManagerTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(SoundVolumeTest, VolumesAreClampedToZeroToOne) {
  const int32_t code = sound->PlaySound(&click, GetParam().asked);
  EXPECT_FLOAT_EQ(sound->sourceMedia().at(code).RequestedVolume, GetParam().played);
  EXPECT_FLOAT_EQ(SourceOf(code)->volume, GetParam().played);
}

const VolumeCase kVolumes[] = {
    {"AboveOne", 1.5f, 1},
    {"BelowZero", -0.2f, 0},
    {"Inside", 0.4f, 0.4f},
};
INSTANTIATE_TEST_SUITE_P(Volumes, SoundVolumeTest, ::testing::ValuesIn(kVolumes),
                         [](const auto& p) { return std::string(p.param.name); });

// A muted clip keeps running at volume 0 while RequestedVolume remembers what was asked. That is
// what lets the switch bring the effect back at 0.6, although it was started while sounds were off
// and had never been heard at that volume.
TEST_F(SoundManagerTest, SoundSwitchMutesAndRestoresSoundsOnlyAndIsSaved) {
  const int32_t music = sound->PlayMusic(&theme, 0.7f);
  sound->SetSoundEnable(false);
  EXPECT_EQ(PrefsStore::GetString("Sound", ""), EncodeSavedValue(false));
  const int32_t effect = sound->PlaySound(&click, 0.6f);
  EXPECT_FLOAT_EQ(SourceOf(effect)->volume, 0) << "started silent";
  EXPECT_FLOAT_EQ(sound->sourceMedia().at(effect).RequestedVolume, 0.6f) << "what it asked for is kept";
  EXPECT_TRUE(sound->IsClipPlaying(effect));
  sound->SetSoundEnable(true);
  EXPECT_FLOAT_EQ(SourceOf(effect)->volume, 0.6f);
  EXPECT_FLOAT_EQ(SourceOf(music)->volume, 0.7f) << "music untouched";
  // The same check the other way round: the music goes to 0 and the effect stays at 0.6.
  sound->SetMusicEnable(false);
  EXPECT_FLOAT_EQ(SourceOf(music)->volume, 0);
  EXPECT_FLOAT_EQ(SourceOf(effect)->volume, 0.6f);
  EXPECT_FALSE(sound->MusicEnable());
  EXPECT_EQ(PrefsStore::GetString("Music", ""), EncodeSavedValue(false));
}

TEST_F(SoundManagerTest, ASwitchSetToItsValueChangesAndWritesNothing) {
  int notified = 0;
  Subscription listener1 = sound->isSoundEnable->OnChanged.Add([&] { ++notified; });
  Subscription listener2 = sound->isMusicEnable->OnChanged.Add([&] { ++notified; });
  // Puts a marker into the store behind the manager's back; a write by the switch would replace
  // it, even one with an equal value.
  PrefsStore::SetString("Sound", "left alone");
  sound->SetSoundEnable(true);
  sound->SetMusicEnable(true);
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(PrefsStore::GetString("Sound", ""), "left alone");
}

TEST_F(SoundManagerTest, SwitchesAreReadBackInTheNextRunAndSilenceNewMusic) {
  sound->SetMusicEnable(false);
  Destroy(sound->gameObject());
  // Destruction takes effect at the end of the frame. Without this step the new manager would meet
  // the old one and destroy itself as a duplicate.
  Step(1);
  SoundManager* next = Make("SoundManager")->AddComponent<SoundManager>();
  EXPECT_FALSE(next->MusicEnable());
  EXPECT_TRUE(next->SoundEnable());
  const int32_t code = next->PlayMusic(&theme, 0.8f);
  EXPECT_FLOAT_EQ(next->sourceMedia().at(code).Source->volume, 0);
}

// The clip plays 5 of its 30 frames, pauses for 60 and then plays on. The 27 frames after the
// resumption make 32 in all, just past its end, so the paused time is not counted.
TEST_F(SoundManagerTest, APausedClipSurvivesAnotherStartAndResumes) {
  const int32_t first = sound->PlaySound(&click, 1);
  Step(5);
  sound->PausePlayingClip(first);
  EXPECT_FALSE(sound->IsClipPlaying(first));
  EXPECT_TRUE(sound->sourceMedia().at(first).IsOnPause);
  Step(60);  // longer than the clip: a paused clip does not run out
  // Starting a sound is what collects ended clips, so this start puts the paused one to the test:
  // it is not playing, yet must be kept.
  sound->PlaySound(&click, 1);
  ASSERT_TRUE(sound->sourceMedia().contains(first)) << "a paused clip is never collected";
  sound->UnpausePlayingClip(first);
  EXPECT_TRUE(sound->IsClipPlaying(first));
  EXPECT_FALSE(sound->sourceMedia().at(first).IsOnPause);
  Step(27);
  EXPECT_FALSE(sound->IsClipPlaying(first)) << "the rest of its half second has passed";
}

// An ended clip keeps its entry and its object until another start. The sound still plays after 29
// frames and has ended after 31; by the next start 151 frames have passed, more than the 120 of
// the theme, which plays on because it loops.
TEST_F(SoundManagerTest, AnEndedSoundAnswersFalseUntilTheNextStartRemovesIt) {
  const int32_t shot = sound->PlaySound(&click, 1);
  const int32_t music = sound->PlayMusic(&theme, 1);
  Step(29);
  EXPECT_TRUE(sound->IsClipPlaying(shot));
  Step(2);
  EXPECT_FALSE(sound->IsClipPlaying(shot)) << "half a second of unscaled time has passed";
  EXPECT_TRUE(sound->sourceMedia().contains(shot));
  EXPECT_EQ(Holders(), 2);
  Step(120);
  EXPECT_TRUE(sound->IsClipPlaying(music)) << "music loops past its length";
  sound->PlaySound(&click, 1);
  EXPECT_FALSE(sound->sourceMedia().contains(shot));
  EXPECT_TRUE(sound->sourceMedia().contains(music));
  EXPECT_FALSE(sound->IsClipPlaying(shot));
  // The entry goes at once but the object only at the end of the frame, so the count is taken one
  // frame later: the music and the new sound remain.
  Step(1);
  EXPECT_EQ(Holders(), 2) << "the ended sound's object is gone";
}

TEST_F(SoundManagerTest, StoppingTwiceAndUnknownCodesDoNothing) {
  const int32_t code = sound->PlayMusic(&theme, 1);
  // A Ref notices when its object is destroyed. The source can still be asked whether it plays
  // right after the stop, and tests as false once the frame has ended.
  Ref<AudioSource> source = SourceOf(code);
  sound->StopPlayingClip(code);
  EXPECT_FALSE(sound->sourceMedia().contains(code));
  EXPECT_FALSE(source->isPlaying());
  sound->StopPlayingClip(code);
  sound->PausePlayingClip(code);
  sound->UnpausePlayingClip(42);
  EXPECT_FALSE(sound->IsClipPlaying(code));
  EXPECT_FALSE(sound->IsClipPlaying(42));
  Step(1);
  EXPECT_FALSE(source) << "its object was destroyed";
  EXPECT_EQ(sound->PlaySound(&click, 1), code + 1) << "codes are never handed out twice";
}

TEST_F(SoundManagerTest, ASecondManagerDestroysItselfAndANewSceneCountsFromOne) {
  GameObject* dup = Make("Another");
  dup->AddComponent<SoundManager>();
  Step(1);
  EXPECT_EQ(SoundManager::Instance(), sound);
  EXPECT_EQ(scene().Find("Another"), nullptr);
  // Uses up code 1 in this scene. A manager that lived on through the load would hand out 2 next,
  // so the 1 expected at the end shows that a new one has taken over.
  sound->PlaySound(&click, 1);
  SceneManager::RegisterScene(1, "Next",
                              [](Scene& s) { s.CreateGameObject("SoundManager")->AddComponent<SoundManager>(); });
  SceneManager::LoadScene(1);
  ASSERT_NE(SoundManager::Instance(), nullptr);
  EXPECT_EQ(SoundManager::Instance()->PlaySound(&click, 1), 1);
}

}  // namespace
}  // namespace Pelmora::Managers
