// Required components and layer masks.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/scene_entity_extension.h"
#include "platform/engine/instantiate.h"
#include "platform/log/log.h"
#include "platform/ui/canvas_group.h"
#include "support/engine_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;

// Checks layer-mask membership and the required-component lookup on objects made by the engine
// fixture. Each mask case goes through both the object helper and the mask type, which must give
// the same answer. The other tests cover the bounds of a layer number, the layer of a copied
// object, and the error logged when a required component is absent.
class SceneEntityExtensionTest : public EngineTest {};

struct LayerCase {
  const char* name;
  int layer;
  int32_t mask;
  bool inMask;
  friend void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.name; }
};

class LayerMaskTest : public SceneEntityExtensionTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerMaskTest, IsInLayerMaskTestsTheObjectsLayerBit) {
  GameObject* go = Make("Thing");
  go->setLayer(GetParam().layer);
  EXPECT_EQ(SceneEntityExtension::IsInLayerMask(go, GetParam().mask), GetParam().inMask);
  EXPECT_EQ(LayerMask(GetParam().mask).Contains(GetParam().layer), GetParam().inMask);
}

// Layer n is in a mask when bit n is set: layer 5 needs 0b100000, and 0b10000 is bit 4. Bit 31 is
// the sign bit of int32_t, so the mask for layer 31 is INT32_MIN, and -1 has every bit set.
const LayerCase kLayers[] = {
    {"Layer5InItsOwnMask", 5, 0b100000, true},
    {"Layer5NotInLayer4sMask", 5, 0b10000, false},
    {"Layer5AmongOthers", 5, 0b101001, true},
    {"DefaultLayerInMaskOne", 0, 1, true},
    {"NothingMask", 3, 0, false},
    {"Layer31InTheSignBit", 31, INT32_MIN, true},
    {"EverythingMask", 17, -1, true},
};
INSTANTIATE_TEST_SUITE_P(Layers, LayerMaskTest, ::testing::ValuesIn(kLayers),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SceneEntityExtensionTest, LayersOutside0To31AreRefusedAndCopiesKeepTheirLayer) {
  GameObject* go = Make("Thing");
  EXPECT_EQ(go->layer(), 0);
  EXPECT_THROW(go->setLayer(32), std::out_of_range);
  EXPECT_THROW(go->setLayer(-1), std::out_of_range);
  EXPECT_THROW(LayerMask::Of(32), std::out_of_range);
  EXPECT_EQ(LayerMask::Of(5).value, 0b100000);
  go->setLayer(9);
  EXPECT_EQ(Instantiate(go)->layer(), 9);
}

TEST_F(SceneEntityExtensionTest, GetRequiredComponentFindsItOrLogsTheMissingTypeWithTheObject) {
  GameObject* go = Make("Panel");
  LogCapture log;
  EXPECT_EQ(SceneEntityExtension::GetRequiredComponent<CanvasGroup>(go), nullptr);
  // Fatal on a mismatch, because the lines below index entries()[0].
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].level, LogLevel::Error);
  EXPECT_EQ(log.entries()[0].message, "Object type of Pelmora::Platform::CanvasGroup is required but missing");
  EXPECT_EQ(log.entries()[0].context, "Panel");
  CanvasGroup* group = go->AddComponent<CanvasGroup>();
  // Drops the error of the failed lookup, so that the empty log below shows that a successful
  // lookup reports nothing.
  log.Clear();
  EXPECT_EQ(SceneEntityExtension::GetRequiredComponent<CanvasGroup>(go), group);
  EXPECT_TRUE(log.entries().empty());
}

}  // namespace
}  // namespace Pelmora::Testing
