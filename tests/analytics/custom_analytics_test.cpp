// The analytics wrapper: the events and their two parameter maps, its registration across
// scenes, and the attribution key that never leaves memory.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "analytics/custom_analytics.h"
#include "platform/analytics/analytics_recorder.h"
#include "platform/analytics/event_log.h"
#include "platform/engine/game_object.h"
#include "platform/log/log.h"
#include "support/engine_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;
using Ads::AdsType;
using Ads::CustomAnalytics;
using Ads::PlacementType;

// Gives each test a fresh recorder in both service roles, so the counts it checks start from
// nothing and cover both the app events and the attribution events.
class AnalyticsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    recorder = std::make_shared<AnalyticsRecorder>();
    // Must come before a test makes its component, because the component starts attribution on
    // whatever services are in use when it wakes.
    AnalyticsServices::Use(recorder, recorder);
  }
  CustomAnalytics* MakeAnalytics(const std::string& name = "Analytics") {
    GameObject* go = scene().CreateGameObject(name);
    // The object stays inactive while the component is added and its fields are filled, so that it
    // wakes only at SetActive(true) with the key and app id in place. On an active object it would
    // initialise before they were set.
    go->SetActive(false);
    auto* a = go->AddComponent<CustomAnalytics>();
    a->attributionDevKey = kKey;
    a->attributionAppId = "com.pelmora.game";
    go->SetActive(true);
    return a;
  }
  // Distinctive enough that a search of the event file or the log cannot match it by chance.
  static constexpr const char* kKey = "SECRET-dev-key-7f3a";
  std::shared_ptr<AnalyticsRecorder> recorder;
};

// One reporting call and what each service should receive for it. The app map holds typed values,
// the attribution map holds strings only, so both are spelled out.
struct EventCase {
  const char* name;
  std::function<void(CustomAnalytics&)> report;
  const char* event;
  AnalyticsParams app;
  AttributionParams attribution;
};
// Cases print as their names.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class AnalyticsEventTest : public AnalyticsTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(AnalyticsEventTest, ReportsToBothServicesInOrderAndSendsAtOnce) {
  const EventCase& c = GetParam();
  CustomAnalytics* a = MakeAnalytics();
  c.report(*a);
  // The size checks are ASSERTs because the lines below index element 0, which must exist.
  ASSERT_EQ(recorder->appEvents().size(), 1u);
  ASSERT_EQ(recorder->attributionEvents().size(), 1u);
  EXPECT_EQ(recorder->appEvents()[0].name, c.event);
  EXPECT_EQ(recorder->appEvents()[0].parameters, c.app);
  EXPECT_EQ(recorder->attributionEvents()[0].name, c.event);
  EXPECT_EQ(recorder->attributionEvents()[0].parameters, c.attribution);
  // One send and an empty buffer together show that the report flushed its own event instead of
  // leaving it for a later one.
  EXPECT_EQ(recorder->sendCalls(), 1);
  EXPECT_EQ(recorder->bufferedCount(), 0u);
}

using S = std::string;
// The rows pin down where the two maps differ: village 2 is the integer 2 for the app service and
// "2" for attribution, and true becomes "True". SkinUnlock also changes a key, its first argument
// going under "level" in one map and "skin_type" in the other. AdsAvailable turns its flag into
// "success" or "not_available". S(...) makes a text value a std::string explicitly, since the app
// map also takes integers and booleans.
INSTANTIATE_TEST_SUITE_P(
    Events, AnalyticsEventTest,
    ::testing::Values(
        EventCase{"ChangeVillage",
                  [](CustomAnalytics& a) { a.ChangeVillageTo(2); },
                  "change_village_to",
                  {{"village_number", int64_t{2}}},
                  {{"village_number", "2"}}},
        EventCase{"AdsAvailableNot",
                  [](CustomAnalytics& a) { a.AdsAvailable(AdsType::Interstitial, PlacementType::Win, false); },
                  "video_ads_available",
                  {{"ad_type", S("Interstitial")}, {"placement", S("Win")}, {"result", S("not_available")}},
                  {{"ad_type", "Interstitial"}, {"placement", "Win"}, {"result", "not_available"}}},
        EventCase{"AdsAvailable",
                  [](CustomAnalytics& a) { a.AdsAvailable(AdsType::Rewarded, PlacementType::Strenghtmeter, true); },
                  "video_ads_available",
                  {{"ad_type", S("Rewarded")}, {"placement", S("Strenghtmeter")}, {"result", S("success")}},
                  {{"ad_type", "Rewarded"}, {"placement", "Strenghtmeter"}, {"result", "success"}}},
        EventCase{"AdsStarted",
                  [](CustomAnalytics& a) { a.AdsStarted(AdsType::Rewarded, PlacementType::AFK); },
                  "video_ads_started",
                  {{"ad_type", S("Rewarded")}, {"placement", S("AFK")}, {"result", S("start")}},
                  {{"ad_type", "Rewarded"}, {"placement", "AFK"}, {"result", "start"}}},
        EventCase{"AdsWatched",
                  [](CustomAnalytics& a) { a.AdsWatched(AdsType::Interstitial, PlacementType::OfflineBonus); },
                  "video_ads_watched",
                  {{"ad_type", S("Interstitial")}, {"placement", S("OfflineBonus")}, {"result", S("watched")}},
                  {{"ad_type", "Interstitial"}, {"placement", "OfflineBonus"}, {"result", "watched"}}},
        EventCase{"SkinUnlock",
                  [](CustomAnalytics& a) { a.SkinUnlock("wings", "Ember"); },
                  "skin_unlock",
                  {{"level", S("wings")}, {"skin_name", S("Ember")}},
                  {{"skin_type", "wings"}, {"skin_name", "Ember"}}},
        EventCase{"Drone",
                  [](CustomAnalytics& a) { a.DroneEvent(3); },
                  "quad_tap",
                  {{"level", int64_t{3}}},
                  {{"level", "3"}}},
        EventCase{"Settings",
                  [](CustomAnalytics& a) { a.SettingsEvent(4); },
                  "settings_tap",
                  {{"level", int64_t{4}}},
                  {{"level", "4"}}},
        EventCase{"Library",
                  [](CustomAnalytics& a) { a.LibraryEvent(-1); },
                  "library_tap",
                  {{"level", int64_t{-1}}},
                  {{"level", "-1"}}},
        EventCase{"AppOpened",
                  [](CustomAnalytics& a) { a.PushAppOpened(); },
                  "app_opened",
                  {{"app_opened", true}},
                  {{"app_opened", "True"}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(AnalyticsTest, FirstComponentRegistersStartsAttributionAndSurvivesSceneLoads) {
  CustomAnalytics* a = MakeAnalytics();
  EXPECT_EQ(CustomAnalytics::Analytics(), a);
  EXPECT_EQ(recorder->initCalls(), 1);
  EXPECT_EQ(recorder->startCalls(), 1);
  EXPECT_TRUE(recorder->IsDevKey(kKey));
  EXPECT_EQ(recorder->appId(), "com.pelmora.game");
  // Living in the persistent scene is what lets the component outlast the load below.
  EXPECT_EQ(a->gameObject()->scene(), &SceneManager::GetPersistentScene());

  // The second scene brings its own object of the same name, the situation in which two components
  // would compete for the registration.
  SceneManager::RegisterScene(1, "Next", [](Scene& s) {
    auto* b = s.CreateGameObject("Analytics")->AddComponent<CustomAnalytics>();
    b->attributionAppId = "second";
  });
  SceneManager::LoadScene(1);
  Step(1);
  EXPECT_EQ(CustomAnalytics::Analytics(), a) << "a later one destroys itself";
  EXPECT_EQ(recorder->initCalls(), 2) << "it still initialises before it goes";
  // The surviving object has this name too but sits in the persistent scene, so null here means
  // that the newcomer's object is gone.
  EXPECT_EQ(SceneManager::GetActiveScene()->Find("Analytics"), nullptr);
  CustomAnalytics::Analytics()->ChangeVillageTo(1);
  // A single event shows that the discarded component does not report alongside the first.
  EXPECT_EQ(recorder->appEvents().size(), 1u);
}

TEST_F(AnalyticsTest, EventLogHoldsOrderedTypedLinesAndNeverTheKey) {
  const auto path =
      std::filesystem::temp_directory_path() /
      ("pelmora_analytics_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".jsonl");
  // The writer appends and the whole text is compared below, so a file left by an earlier run
  // would break the match.
  std::filesystem::remove(path);
  LogCapture log;
  {
    // The fixed clock "T" makes the lines reproducible. Both services share this one writer, so
    // their lines land in one file in the order of the calls.
    auto writer = std::make_shared<EventLogWriter>(path.string(), [] { return std::string("T"); });
    // Replaces the recorder from SetUp before the component exists, so that its start and its
    // events go through the log.
    AnalyticsServices::Use(std::make_shared<EventLogAppAnalytics>(writer),
                           std::make_shared<EventLogAttribution>(writer));
    CustomAnalytics* a = MakeAnalytics();
    a->ChangeVillageTo(2);
    a->PushAppOpened();
    // Goes straight to the app service, without the send that CustomAnalytics makes after its
    // events, so the line stays pending. The quotes in the value exercise the JSON escaping.
    AnalyticsServices::app().ReportEvent("buffered", {{"note", std::string("say \"hi\"")}});
    EXPECT_EQ(writer->pendingCount(), 1u) << "kept until the next send";
    AnalyticsServices::Use(recorder, recorder);  // the last holder goes at the block's end and appends it
  }
  // Read only after the block has closed, since the buffered line reaches the file when the writer
  // goes.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // Five lines: an app and an attribution line for each of the two component events, then the app
  // line of the direct call, which has no attribution twin.
  EXPECT_EQ(
      text.str(),
      "{\"time\":\"T\",\"service\":\"app_analytics\",\"event\":\"change_village_to\",\"parameters\":{\"village_"
      "number\":2}}\n"
      "{\"time\":\"T\",\"service\":\"attribution\",\"event\":\"change_village_to\",\"parameters\":{\"village_number\":"
      "\"2\"}}\n"
      "{\"time\":\"T\",\"service\":\"app_analytics\",\"event\":\"app_opened\",\"parameters\":{\"app_opened\":true}}\n"
      "{\"time\":\"T\",\"service\":\"attribution\",\"event\":\"app_opened\",\"parameters\":{\"app_opened\":\"True\"}}\n"
      "{\"time\":\"T\",\"service\":\"app_analytics\",\"event\":\"buffered\",\"parameters\":{\"note\":\"say "
      "\\\"hi\\\"\"}}\n");
  EXPECT_EQ(text.str().find(kKey), std::string::npos);
  // Finding this message also proves that the capture was running, so the search for the key below
  // does not pass on an empty log.
  EXPECT_EQ(log.Count("Attribution started (app id com.pelmora.game)"), 1);
  for (const std::string& m : log.messages()) EXPECT_EQ(m.find(kKey), std::string::npos) << m;
  std::filesystem::remove(path);
}

// A failed flush must lose nothing: it returns false, the line stays pending, and the one log
// entry names the path.
TEST_F(AnalyticsTest, UnwritableEventLogKeepsItsLinesAndSaysWhere) {
  LogCapture log;
  EventLogWriter writer("/nonexistent-dir/analytics.jsonl");
  writer.Append("app_analytics", "x", "{}");
  EXPECT_FALSE(writer.Flush());
  EXPECT_EQ(writer.pendingCount(), 1u);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_NE(log.entries()[0].message.find("/nonexistent-dir/analytics.jsonl"), std::string::npos);
}

TEST(AdsTypes, NamesAreReportedAsSpelled) {
  EXPECT_EQ(Ads::ToString(PlacementType::BonusUnit), "BonusUnit");
  EXPECT_EQ(Ads::ToString(PlacementType::None), "None");
  // A value with no enumerator is reported as its number.
  EXPECT_EQ(Ads::ToString(static_cast<PlacementType>(42)), "42");
  EXPECT_EQ(Ads::ToString(AdsType::Interstitial), "Interstitial");
}

}  // namespace
}  // namespace Pelmora::Testing
