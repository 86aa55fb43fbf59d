// Copies of templates: fields, references inside and outside the template, hierarchy.

#include <gtest/gtest.h>

#include "platform/engine/transform.h"
#include "support/engine_fixture.h"

namespace Pelmora::Platform {
namespace {

using Testing::EngineTest;

// A small template, Dragon with a child Mouth, is built in a scene of its own and copied with
// Instantiate, and the copy is compared with it field by field. Part lists its copyable members in
// DeclareFields, and that list also serves to find a field by name and set it through type-erased
// operations. References to objects within the template must lead to their counterparts in the
// copy, while those to objects or assets outside it keep their target. Members that are not listed
// start from their defaults.
struct Table : DataAsset {
  int32_t rows = 0;
};
// Shares only the DataAsset base with Table, which makes it a valid asset but the wrong one for a
// Table field.
struct OtherTable : DataAsset {};

class Part : public Component {
 public:
  int32_t count = 0;
  float speed = 1;
  std::string label;
  Color tint;
  std::vector<int64_t> prices;
  Ref<Part> buddy;  // may point inside or outside the template
  std::vector<Ref<Transform>> spots;
  AssetRef<const Table> table;  // a data asset, shared by every copy
  int awakeCount = 0;           // not a declared field: copies start from the default
  Ref<Part> buddyAtAwake;       // what buddy read during Awake

  // A new member is copied only once it is listed here. The string is the name a visitor sees, as
  // AssetFieldFinder shows when it looks for "table".
  void DeclareFields(FieldVisitor& f) override {
    f("count", count);
    f("speed", speed);
    f("label", label);
    f("tint", tint);
    f("prices", prices);
    f("buddy", buddy);
    f("spots", spots);
    f("table", table);
  }

 protected:
  void Awake() override {
    ++awakeCount;
    // Keeps what buddy held at this moment; checking buddy after the call could not tell whether
    // it was filled in before or after Awake.
    buddyAtAwake = buddy;
  }
};

class InstantiateTest : public EngineTest {
 protected:
  // A template held outside any running scene: root "Dragon" with a child "Mouth".
  void SetUp() override {
    // Must come first, because outside() below makes its object in the fixture's test scene.
    EngineTest::SetUp();
    root = templates.CreateGameObject("Dragon");
    mouth = templates.CreateGameObject("Mouth", root->transform());
    mouth->transform()->setLocalPosition({0, 0, 2});
    body = root->AddComponent<Part>();
    fire = mouth->AddComponent<Part>();
    body->count = 7;
    body->speed = 2.5f;
    body->label = "tier-1";
    body->tint = {1, 0, 0, 1};
    body->prices = {10, 20};
    body->buddy = fire;
    // One target lies inside the template and one outside, so a single list covers both rules. The
    // call to outside() also creates outsidePart, which the next line reads, so the two lines
    // cannot be swapped.
    body->spots = {mouth->transform(), outside()->transform()};
    fire->buddy = outsidePart;
    body->table = &sharedTable;
  }
  GameObject* outside() {
    if (!outsidePart) outsidePart = Make("Village")->AddComponent<Part>();
    return outsidePart->gameObject();
  }

  Scene templates{"templates"};
  GameObject* root = nullptr;
  GameObject* mouth = nullptr;
  Part* body = nullptr;
  Part* fire = nullptr;
  Part* outsidePart = nullptr;
  Table sharedTable;
};

TEST_F(InstantiateTest, CopiesFieldsAndRemapsReferencesInsideTheTemplate) {
  GameObject* copy = Instantiate(root, Vector3{5, 0, 0}, Quaternion::identity());
  ASSERT_NE(copy, root);
  auto* copyBody = copy->GetComponent<Part>();
  // Stops the test here if the child is missing, since the next line follows GetChild(0)
  // unchecked.
  ASSERT_EQ(copy->transform()->childCount(), 1);
  GameObject* copyMouth = copy->transform()->GetChild(0)->gameObject();
  auto* copyFire = copyMouth->GetComponent<Part>();

  EXPECT_EQ(copyBody->count, 7);
  EXPECT_EQ(copyBody->speed, 2.5f);
  EXPECT_EQ(copyBody->label, "tier-1");
  EXPECT_EQ(copyBody->tint, (Color{1, 0, 0, 1}));
  EXPECT_EQ(copyBody->prices, (std::vector<int64_t>{10, 20}));
  EXPECT_EQ(copyBody->buddy.Get(), copyFire) << "a reference inside the template points to the copy";
  ASSERT_EQ(copyBody->spots.size(), 2u);
  EXPECT_EQ(copyBody->spots[0].Get(), copyMouth->transform());
  EXPECT_EQ(copyBody->spots[1].Get(), outsidePart->transform()) << "a reference outside stays";
  EXPECT_EQ(copyFire->buddy.Get(), outsidePart);
  EXPECT_EQ(copyBody->table.Get(), &sharedTable) << "an asset reference is copied, the asset shared";
  EXPECT_FALSE(copyFire->table) << "and an absent one stays absent";
  // The root was placed at (5, 0, 0) and Mouth keeps its local offset (0, 0, 2), which adds up to
  // (5, 0, 2).
  EXPECT_EQ(copyMouth->transform()->position(), (Vector3{5, 0, 2}));
  EXPECT_EQ(copyBody->awakeCount, 1);
  EXPECT_EQ(copyBody->buddyAtAwake.Get(), copyFire) << "fields are in place before Awake";
  EXPECT_EQ(body->awakeCount, 0) << "the template itself never runs";
  EXPECT_EQ(copy->scene(), &scene());
}

TEST_F(InstantiateTest, CopyOfAComponentReturnsTheCopysComponent) {
  // Given a component, Instantiate copies the object it sits on and returns the matching component
  // of the copy. Mouth has a parent in the template, but the copy stands alone.
  Part* copyFire = Instantiate(fire);
  ASSERT_NE(copyFire, fire);
  EXPECT_EQ(copyFire->gameObject()->name(), "Mouth");
  EXPECT_EQ(copyFire->gameObject()->transform()->parent(), nullptr) << "only the component's object is copied";
}

TEST_F(InstantiateTest, CopyUnderAParentJoinsItsHierarchy) {
  GameObject* holder = Make("Holder");
  holder->transform()->setPosition({0, 10, 0});
  GameObject* copy = Instantiate(root, holder->transform());
  EXPECT_EQ(copy->transform()->parent(), holder->transform());
  // The root's local position is zero and stays relative to the new parent, so the copy lands on
  // the holder at height 10.
  EXPECT_EQ(copy->transform()->position(), (Vector3{0, 10, 0}));
  holder->SetActive(false);
  EXPECT_FALSE(copy->activeInHierarchy());
}

TEST_F(InstantiateTest, CopiesOfCopiesStayIndependent) {
  GameObject* first = Instantiate(root);
  // Differs from the template's 7, so the 99 read below shows that the second copy was taken from
  // the first and not from the root.
  first->GetComponent<Part>()->count = 99;
  GameObject* second = Instantiate(first);
  EXPECT_EQ(second->GetComponent<Part>()->count, 99);
  // If the second copy still referred to parts of the first, its buddy would read as absent after
  // this teardown.
  Destroy(first);
  Step(1);
  auto* secondBody = second->GetComponent<Part>();
  EXPECT_TRUE(secondBody->buddy) << "the second copy's own parts survive the first copy";
  EXPECT_EQ(secondBody->buddy->gameObject()->transform()->parent(), second->transform());
}

// What the content loader does with a data asset it found by file name.
class AssetFieldFinder : public FieldVisitor {
 public:
  const char* wanted;
  // Starts as a Bool with no address, so a name that matches nothing fails the kind check in the
  // test instead of passing unnoticed.
  FieldRef found{FieldKind::Bool, nullptr};
  explicit AssetFieldFinder(const char* name) : wanted(name) {}
  void Visit(const char* name, FieldRef field) override {
    if (std::string(name) == wanted) found = field;
  }
};

TEST_F(InstantiateTest, AnAssetFieldIsSetByNameAndRefusesAnAssetOfAnotherType) {
  AssetFieldFinder finder("table");
  fire->DeclareFields(finder);
  ASSERT_EQ(finder.found.kind, FieldKind::Asset);
  // ops is an untyped pointer whose real type depends on kind, so this cast is valid only after
  // the check above has found an Asset.
  const auto* ops = static_cast<const AssetOps*>(finder.found.ops);
  Table loaded;
  loaded.name = "tables/dragons.json";
  EXPECT_TRUE(ops->set(finder.found.ptr, &loaded));
  EXPECT_EQ(fire->table.Get(), &loaded);
  EXPECT_EQ(ops->get(finder.found.ptr)->name, "tables/dragons.json");
  OtherTable wrong;
  // set reports a type mismatch by returning false and leaves the field alone, so a caller has to
  // look at the result.
  EXPECT_FALSE(ops->set(finder.found.ptr, &wrong));
  EXPECT_EQ(fire->table.Get(), &loaded) << "unchanged by a refused asset";
  EXPECT_TRUE(ops->set(finder.found.ptr, nullptr));
  EXPECT_FALSE(fire->table);
}

}  // namespace
}  // namespace Pelmora::Platform
