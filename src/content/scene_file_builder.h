#pragma once
// Content side only: builds the objects of one scene or template file into a scene.
//
// A file is a JSON object with an "objects" list, in scene order. Each object:
//   "name"        text, no "/"; required
//   "parent"      name path of an object above it in the same file ("Arena 1/Paths"); a root
//                 when left out
//   "active"      true or false; true
//   "layer"       the object's layer, 0..31; 0
//   "template"    file name of a template: its objects are built here, its root taking this
//                 object's name (when given) and place; "components" then set fields of the
//                 root's components of those types (a type the root lacks is added)
//   "components"  list of {"type": "<registered type>", "enabled": bool, "<field>": value ...};
//                 "Transform" sets the object's own transform
// Field values follow the field's kind: true/false; whole numbers; numbers; texts; [x, y, z];
// rotations as Euler degrees [x, y, z] or [x, y, z, w]; colours [r, g, b] or [r, g, b, a] in 0..1;
// lists as JSON lists; an enumeration by its value's name where the registry lists the names
// ("shape": "Sphere"), or by its number. A reference is a name path in the same file ("HUD/Money"), or a template's
// file name ("units/dragon_1.json"), or null; "#Type" after either picks that component of the
// object, otherwise the first part of the object that fits the field (the object, its transform,
// then its components in order). A PathSpline also takes "closed" (true) and "anchors": a list of
// points [x, y, z] (smooth automatic handles) or {"position", "handleIn", "handleOut"}.
// A pair of number fields declared "<name>.x" and "<name>.y" is written "<name>": [x, y].
// A template file holds one root object; its paths start at that root under its own name.
// "//" holds the designer's notes, on the file, an object or a component; it is not read.

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "content/data_error.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"

namespace Pelmora::Content {

// What a builder needs from the data set it belongs to.
class BuildContext {
 public:
  virtual ~BuildContext() = default;
  // The parsed text of `file`, or null. A file that cannot be read (missing, too large, a name
  // outside the data folder) gives `fault` for the place that names it; a syntax error is
  // reported once under the file's own name and leaves `fault` empty.
  virtual const nlohmann::json* Document(const std::string& file, std::string& fault) = 0;
  // The root object of template `file` in the data set's template scene, or null with `fault`.
  virtual Platform::GameObject* TemplateRoot(const std::string& file, std::string& fault) = 0;
  // Fills an asset reference field from a file name; false with `fault` when it cannot (an empty
  // fault when the asset's own faults were reported under its file).
  virtual bool SetAsset(Platform::FieldRef field, const std::string& file, std::string& fault) = 0;
  virtual Faults& faults() = 0;
  // True the first time it is asked for `file`: a template's faults are reported at its first
  // build only, not at every use.
  bool FirstBuild(const std::string& file) { return _built.insert(file).second; }

 private:
  std::set<std::string> _built;
};

// The objects a file build made, by their name path inside that file.
struct BuiltObjects {
  Platform::GameObject* root = nullptr;  // the first root object; null when none was made
  size_t rootCount = 0;                  // objects made directly under the build's parent
  std::string readFault;                 // why the file could not be read; empty when it was
  std::unordered_map<std::string, Platform::GameObject*> byPath;
  std::unordered_map<const Platform::GameObject*, std::string> pathOf;
};

// Builds `file` into `scene` under `parent` (null: as roots). `includeStack` lists the template
// files being built around this one, to refuse a template that includes itself; a template must
// hold exactly one root. Faults go to the context; what could be built is built.
BuiltObjects BuildFile(BuildContext& context, const std::string& file, Platform::Scene& scene,
                       Platform::Transform* parent, std::vector<std::string>& includeStack, bool isTemplate);

}  // namespace Pelmora::Content
