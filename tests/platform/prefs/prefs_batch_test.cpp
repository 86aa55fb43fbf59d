// Batches of the store: every Save asked for inside one is a single commit at the outermost
// close; a frame and a click are one batch each.

#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "support/commit_log.h"
#include "support/engine_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;

class PrefsBatchTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    PrefsStore::Use(std::make_unique<CommitLog>(commits));
  }
  static void Write(const char* key) {
    PrefsStore::SetInt(key, 1);
    PrefsStore::Save();
  }
  std::vector<std::set<std::string>> commits;
};

TEST_F(PrefsBatchTest, SavesInsideNestedBatchesAreOneCommitAtTheOutermostClose) {
  Write("outside");
  ASSERT_EQ(commits.size(), 1u) << "no batch: at once";
  {
    PrefsStore::Batch outer;
    Write("a");
    {
      PrefsStore::Batch inner;
      Write("b");
    }
    EXPECT_EQ(commits.size(), 1u) << "the inner close commits nothing";
    EXPECT_TRUE(PrefsStore::batching());
    Write("c");
  }
  EXPECT_FALSE(PrefsStore::batching());
  ASSERT_EQ(commits.size(), 2u);
  EXPECT_EQ(commits[1], (std::set<std::string>{"a", "b", "c"}));
  { PrefsStore::Batch empty; }
  EXPECT_EQ(commits.size(), 2u) << "a batch without a Save commits nothing";
}

// Saves from a component's Update, from a task continuation and from the click of a button
// whose two listeners both save.
class Saver : public Component {
 public:
  void Update() override {
    if (saveInUpdate) Write("update");
  }
  bool saveInUpdate = false;
  static void Write(const char* key) {
    PrefsStore::SetInt(key, 1);
    PrefsStore::Save();
  }
};

TEST_F(PrefsBatchTest, AFrameAndAClickAreOneCommitEach) {
  Saver* saver = Make("Saver")->AddComponent<Saver>();
  saver->saveInUpdate = true;
  Step(1);
  ASSERT_EQ(commits.size(), 1u);
  saver->saveInUpdate = false;
  Button* button = Make("Button")->AddComponent<Button>();
  Subscription first = button->onClick.Add([] { Saver::Write("first"); });
  Subscription second = button->onClick.Add([] { Saver::Write("second"); });
  ASSERT_TRUE(button->Click());
  ASSERT_EQ(commits.size(), 2u);
  EXPECT_EQ(commits[1], (std::set<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace Pelmora::Testing
