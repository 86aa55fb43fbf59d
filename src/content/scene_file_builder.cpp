/*
 * Turns one scene or template file into live objects in two passes. The first walks the "objects"
 * list in order, creating each object and its components and queueing every component's JSON
 * entry; the second reads the queued entries into the fields the components declare, by which time
 * any object of the file can be referenced. An entry that names a template builds that file
 * through the same code, recursively, and takes its objects over into the paths of the file around
 * it. Faults go to the shared context, and the build carries on with what it can still read.
 */
#include "content/scene_file_builder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "content/auto_handles.h"
#include "content/component_registry.h"
#include "content/json_text.h"
#include "platform/spline/path_spline.h"

namespace Pelmora::Content {

using nlohmann::json;
using Platform::Component;
using Platform::FieldKind;
using Platform::FieldRef;
using Platform::GameObject;
using Platform::Object;
using Platform::Transform;

namespace {

std::string Quoted(const std::string& s) { return "\"" + ShownInput(s) + "\""; }

// Fields whose value is a secret: a message names what kind of value is there, never the value.
bool SecretField(const std::string& name) { return name.ends_with("DevKey") || name.ends_with("Secret"); }

// Templates may nest this deep (a template in a template ... in a scene); a deeper chain is a fault.
constexpr size_t kMaxTemplateDepth = 16;

// A path is sampled at its spacing into at most this many vertices (about 90 MB).
constexpr double kMaxPathVertices = 1'000'000;

// A key for the designer's notes, on objects and components; its value is not read.
const char kNote[] = "//";

// The declared fields of one component, by name.
class FieldList : public Platform::FieldVisitor {
 public:
  void Visit(const char* name, FieldRef field) override { fields.emplace_back(name, field); }
  // Compares by content and returns a pointer into `fields`, so the result holds only as long as
  // this list lives and no further Visit makes the vector grow.
  const FieldRef* Find(const std::string& name) const {
    for (const auto& [n, f] : fields) {
      if (name == n) return &f;
    }
    return nullptr;
  }
  std::string Names() const {
    std::string out;
    for (const auto& [n, f] : fields) out += (out.empty() ? "" : ", ") + std::string(n);
    return out.empty() ? "none" : out;
  }
  // Kept in the order of declaration, which is the order Names() shows. The names are stored as
  // bare pointers, so the text given to Visit must outlive the list.
  std::vector<std::pair<const char*, FieldRef>> fields;
};

// One component entry waiting for its fields, read once every object of the file exists.
struct PendingComponent {
  Component* component;
  // Points into the document that the context handed out. That document must stay in place until
  // the second pass, even while templates in between load other documents through the same
  // context.
  const json* entry;
  std::string where;  // "object path/Type"
  bool fresh;         // made here, not a template's component being overridden
};

// Builds one file, once: Run moves the result out at its end, so an instance is used for a single
// call. It holds references to the file name and the include stack, which the caller keeps alive
// meanwhile.
class FileBuild {
 public:
  FileBuild(BuildContext& context, const std::string& file, Platform::Scene& scene, Transform* parent,
            std::vector<std::string>& includeStack, bool isTemplate)
      : _context(context),
        _file(file),
        _scene(scene),
        _parent(parent),
        _includeStack(includeStack),
        _isTemplate(isTemplate) {}

  BuiltObjects Run() {
    // A template built again (a second use) reports nothing: its faults were reported once.
    _quiet = _isTemplate && !_context.FirstBuild(_file);
    // Null leaves `root` null and perhaps a reason in `readFault`. For a template, BuildTemplate
    // turns that reason into a fault at the place that named the file.
    const json* doc = _context.Document(_file, _built.readFault);
    if (!doc) return std::move(_built);
    if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array()) {
      Fail("", "must be a JSON object with an \"objects\" list");
      return std::move(_built);
    }
    for (const auto& [key, value] : doc->items()) {
      if (key != "objects" && key != kNote)
        Fail("", "unknown key " + Quoted(key) + " (a scene file holds \"objects\")");
    }
    const json& objects = (*doc)["objects"];
    for (size_t i = 0; i < objects.size(); ++i) BuildObject(objects[i], i);
    // Must wait until the loop above is done: ReadRef looks its target up in `byPath`, so a
    // component of the first object may name the last one. A "parent" has no such freedom, because
    // BuildObject looks it up at once.
    for (const PendingComponent& p : _pending) ReadComponent(p);
    // Register counts the roots while the objects are built, so the count is final here. An empty
    // list gives 0 and is refused as well.
    if (_isTemplate && _built.rootCount != 1) {
      Fail("", "a template holds exactly one root object, not " + std::to_string(_built.rootCount));
    }
    return std::move(_built);
  }

 private:
  // Returns nothing, so that a void method can write `return Fail(...)` to report and leave in one
  // step. The caller decides what is skipped; this only records.
  void Fail(const std::string& where, const std::string& what) {
    if (!_quiet) _context.faults().Add(_file, where, what);
  }
  // A value as a fault shows it; a secret field's only by its kind.
  std::string Shown(const json& v) const { return _secret ? KindOfJson(v) : ShortJson(v); }

  // Checks name, template and parent before anything is created, so an entry refused there leaves
  // nothing in the scene. A later entry that names it as parent then gets a fault of its own. An
  // unknown key is reported but does not stop the object.
  void BuildObject(const json& entry, size_t index) {
    std::string at = "objects[" + std::to_string(index) + "]";
    if (!entry.is_object()) return Fail(at, "must be an object with a \"name\", not " + Shown(entry));
    auto nameIt = entry.find("name");
    std::string name;
    if (nameIt != entry.end()) {
      if (!nameIt->is_string() || nameIt->get<std::string>().empty()) {
        return Fail(at + ".name", "must be a non-empty text, not " + Shown(*nameIt));
      }
      name = nameIt->get<std::string>();
      // Both characters have a meaning in references: "/" joins the names of a path and "#" starts
      // a component type. A name holding either could not be told apart from a path or a type in
      // ReadRef.
      if (name.find('/') != std::string::npos || name.find('#') != std::string::npos) {
        return Fail(at + ".name", Quoted(name) + " may not contain \"/\" or \"#\"");
      }
    }
    auto templateIt = entry.find("template");
    // Only an entry with a template may go without a name, because the template's root brings one.
    if (name.empty() && templateIt == entry.end()) return Fail(at, "has no \"name\"");

    // Parent.
    Transform* parentTransform = _parent;
    std::string parentPath;
    // A null parent counts as left out, and the object then goes directly under the build's own
    // parent.
    if (auto p = entry.find("parent"); p != entry.end() && !p->is_null()) {
      if (!p->is_string()) return Fail(at + ".parent", "must be a name path, not " + Shown(*p));
      parentPath = p->get<std::string>();
      // Finds only what is registered so far, which is why a parent must stand above its children
      // and no loop of parents can arise. Objects that came from a template are registered too, so
      // "Boss/Head" works as a parent once the template entry "Boss" is built.
      auto found = _built.byPath.find(parentPath);
      if (found == _built.byPath.end()) {
        return Fail((name.empty() ? at : name) + ".parent",
                    "no object " + Quoted(parentPath) + " above this one in the file");
      }
      parentTransform = found->second->transform();
    }
    for (const auto& item : entry.items()) {
      const std::string& key = item.key();
      static const char* const kKeys[] = {"name", "parent", "active", "layer", "template", "components", kNote};
      if (std::find_if(std::begin(kKeys), std::end(kKeys), [&key](const char* k) { return key == k; }) ==
          std::end(kKeys)) {
        Fail(Path(parentPath, name.empty() ? at : name), "unknown key " + Quoted(key) +
                                                             " (an object takes name, parent, active, layer, "
                                                             "template, components)");
      }
    }

    // The object itself, or the template's objects.
    GameObject* go = nullptr;
    bool instance = false;
    if (templateIt != entry.end()) {
      if (!templateIt->is_string()) {
        return Fail(Path(parentPath, name.empty() ? at : name) + ".template",
                    "must be a template's file name, not " + Shown(*templateIt));
      }
      go = BuildTemplate(templateIt->get<std::string>(), parentTransform, parentPath, name, at);
      if (!go) return;
      // Takes the root's own name, so that the path made below is the one BuildTemplate
      // registered.
      if (name.empty()) name = go->name();
      instance = true;
    } else {
      go = _scene.CreateGameObject(name, parentTransform);
    }
    std::string path = Path(parentPath, name);
    // BuildTemplate has already registered the objects of an instance; a second try would report
    // them as duplicates of themselves.
    if (!instance && !Register(path, go)) return;

    if (auto a = entry.find("active"); a != entry.end()) {
      if (!a->is_boolean()) {
        Fail(path + ".active", "must be true or false, not " + Shown(*a));
      } else {
        go->SetActive(a->get<bool>());
      }
    }
    if (auto l = entry.find("layer"); l != entry.end()) {
      // An unsigned number too large for int64 turns negative in this conversion, so it is refused
      // by the first comparison rather than slipping past the second.
      if (!l->is_number_integer() || l->get<int64_t>() < 0 || l->get<int64_t>() > 31) {
        Fail(path + ".layer", "must be a layer number 0..31, not " + Shown(*l));
      } else {
        go->setLayer(l->get<int>());
      }
    }
    if (auto c = entry.find("components"); c != entry.end()) {
      if (!c->is_array()) return Fail(path + ".components", "must be a list, not " + Shown(*c));
      for (size_t i = 0; i < c->size(); ++i) AddComponent(*go, (*c)[i], path, i, instance);
    }
  }

  static std::string Path(const std::string& parentPath, const std::string& name) {
    return parentPath.empty() ? name : parentPath + "/" + name;
  }

  // Keeps `byPath` and `pathOf` in step; on a duplicate path the first object keeps it and neither
  // map changes. An object whose transform hangs directly under `_parent` counts as a root, so its
  // parent must be set before it gets here.
  bool Register(const std::string& path, GameObject* go) {
    if (!_built.byPath.emplace(path, go).second) {
      Fail(path, "another object of this file has the same name path");
      return false;
    }
    _built.pathOf.emplace(go, path);
    if (go->transform()->parent() == _parent) {
      if (!_built.root) _built.root = go;
      ++_built.rootCount;
    }
    return true;
  }

  // Builds template `file` under `parentTransform`; its objects join this file's paths with the
  // root renamed to `name` (when not empty).
  GameObject* BuildTemplate(const std::string& file, Transform* parentTransform, const std::string& parentPath,
                            const std::string& name, const std::string& at) {
    std::string where = Path(parentPath, name.empty() ? at : name) + ".template";
    // This file is not on the stack yet, hence the separate comparison with `_file`. With a.json
    // including b.json and that including a.json again, the build of b.json stops here and shows
    // "a.json -> b.json -> a.json".
    if (file == _file || std::find(_includeStack.begin(), _includeStack.end(), file) != _includeStack.end()) {
      std::string chain;
      for (const std::string& f : _includeStack) chain += f + " -> ";
      Fail(where, "templates include each other: " + chain + _file + " -> " + file);
      return nullptr;
    }
    // The stack and this file together are the files open now. Starting from an empty stack, the
    // outermost file and 15 templates inside one another pass; a 16th template is refused.
    if (_includeStack.size() + 1 >= kMaxTemplateDepth) {
      Fail(where, Quoted(file) + " nests templates deeper than " + std::to_string(kMaxTemplateDepth) + " levels");
      return nullptr;
    }
    // Pushed only for the time of the inner build. Because it is popped again, the same template
    // may be used twice side by side without looking like a loop.
    _includeStack.push_back(_file);
    BuiltObjects inner = BuildFile(_context, file, _scene, parentTransform, _includeStack, true);
    _includeStack.pop_back();
    // With no root and an empty `readFault`, the cause was already reported under the template's
    // own name, so nothing is added here.
    if (!inner.root) {
      if (!inner.readFault.empty()) Fail(where, Quoted(file) + " " + inner.readFault);
      return nullptr;
    }
    // Read before the renaming, because the inner paths were made with the old name. A root
    // "Dragon" placed as "Boss" under "Arena" brings its "Dragon/Head" in as "Arena/Boss/Head".
    const std::string innerRootName = inner.root->name();
    if (!name.empty()) inner.root->setName(name);
    std::string rootPath = Path(parentPath, inner.root->name());
    // Register the root first so that it stays this build's root.
    if (!Register(rootPath, inner.root)) return nullptr;
    for (const auto& [innerPath, obj] : inner.byPath) {
      if (obj == inner.root) continue;
      Register(rootPath + innerPath.substr(innerRootName.size()), obj);
    }
    return inner.root;
  }

  // Finds or creates the component and queues its entry; no field is read yet. On a plain object
  // each entry adds a component, even when two have the same type.
  void AddComponent(GameObject& go, const json& entry, const std::string& path, size_t index, bool instance) {
    std::string at = path + "/components[" + std::to_string(index) + "]";
    if (!entry.is_object()) return Fail(at, "must be an object with a \"type\", not " + Shown(entry));
    auto typeIt = entry.find("type");
    if (typeIt == entry.end() || !typeIt->is_string()) return Fail(at, "has no \"type\"");
    std::string typeName = typeIt->get<std::string>();
    std::string where = path + "/" + typeName;
    if (typeName == "Transform") {
      // The object already has its transform, so nothing is created. `fresh` matters only to a
      // path, so its value has no effect here.
      _pending.push_back({go.transform(), &entry, where, true});
      return;
    }
    const Platform::ComponentType* type = GameComponents().Find(typeName);
    if (!type) return Fail(where, "unknown component type " + Quoted(typeName));
    // The template's own fields were read before its build returned, so this entry is written over
    // them later, and fields it does not name keep the template's values. The first component of
    // the type is taken.
    if (instance) {
      for (const auto& c : go.components()) {
        if (c->type() == type) {
          _pending.push_back({c.get(), &entry, where, false});
          return;
        }
      }
    }
    Component* c = go.AddComponent(type->create(), *type);
    _pending.push_back({c, &entry, where, true});
  }

  // Asks the component for its fields, which come as pointers into the component itself, and
  // writes each JSON value through the one with the same name. A faulty key is reported and the
  // others are still read.
  void ReadComponent(const PendingComponent& p) {
    FieldList fields;
    p.component->DeclareFields(fields);
    auto* path = dynamic_cast<Platform::PathSpline*>(p.component);
    // nlohmann's default object type keeps its keys sorted, so fields are set in the order of
    // their names and not as written in the file.
    for (const auto& [key, value] : p.entry->items()) {
      if (key == "type" || key == kNote) continue;
      std::string where = p.where + "." + key;
      if (key == "enabled") {
        if (!value.is_boolean()) {
          Fail(where, "must be true or false, not " + Shown(value));
        } else if (dynamic_cast<Transform*>(p.component)) {
          Fail(where, "a transform cannot be switched off");
        } else {
          p.component->setEnabled(value.get<bool>());
        }
        continue;
      }
      // Left to ReadPath, which needs both together.
      if (path && (key == "anchors" || key == "closed")) continue;
      const FieldRef* field = fields.Find(key);
      // A field declared under the plain name wins; the pair is looked up only when there is none.
      const FieldRef* x = field ? nullptr : fields.Find(key + ".x");
      const FieldRef* y = field ? nullptr : fields.Find(key + ".y");
      if (x && y && x->kind == FieldKind::Float && y->kind == FieldKind::Float) {
        // A pair declared as "<name>.x" and "<name>.y", written [x, y].
        float f[2];
        if (!ReadFloats(value, f, 2)) {
          Fail(where, "must be [x, y] of numbers, not " + Shown(value));
        } else {
          *static_cast<float*>(x->ptr) = f[0];
          *static_cast<float*>(y->ptr) = f[1];
        }
        continue;
      }
      // A listed name is stored as its position: with the names Box, Sphere, the text "Sphere"
      // writes 1. Where the registry lists no names, the text falls through to ReadValue, which
      // refuses it as not a whole number.
      if (field && field->kind == FieldKind::Int && value.is_string()) {
        std::string typeName = p.where.substr(p.where.rfind('/') + 1);
        if (const std::vector<std::string>* names = GameComponents().EnumNames(typeName, key)) {
          auto it = std::find(names->begin(), names->end(), value.get<std::string>());
          if (it == names->end()) {
            std::string known;
            for (const std::string& n : *names) known += (known.empty() ? "" : ", ") + n;
            Fail(where, Shown(value) + " is not one of " + known);
          } else {
            *static_cast<int32_t*>(field->ptr) = static_cast<int32_t>(it - names->begin());
          }
          continue;
        }
      }
      if (!field) {
        Fail(where, "unknown field (the fields of " + p.where.substr(p.where.rfind('/') + 1) +
                        " are: " + fields.Names() + ")");
        continue;
      }
      // Stays set through ReadValue's recursion, so Shown names only the kind for the entries of a
      // list in such a field too. It is cleared afterwards, or later faults would no longer show
      // their values.
      _secret = SecretField(key);
      ReadValue(value, *field, where);
      _secret = false;
    }
    // Comes after the loop so that the path's other fields from this entry are already set when
    // its length is checked against `spacing`.
    if (path) ReadPath(*path, *p.entry, p.where, p.fresh);
  }

  // Gathers the anchors in a local list and hands them over only when all checks pass; after a
  // fault the path keeps the points it had.
  void ReadPath(Platform::PathSpline& path, const json& entry, const std::string& where, bool fresh) {
    auto anchorsIt = entry.find("anchors");
    auto closedIt = entry.find("closed");
    // Starts from the path's present state, so an override that gives only anchors does not change
    // whether the path is closed.
    bool closed = path.isClosed();
    if (closedIt != entry.end()) {
      if (!closedIt->is_boolean()) return Fail(where + ".closed", "must be true or false, not " + Shown(*closedIt));
      closed = closedIt->get<bool>();
    }
    // Without anchors, a new path is a fault, an override that gives "closed" sets the old anchors
    // again with the new flag, and an override with neither leaves the points alone.
    if (anchorsIt == entry.end()) {
      if (fresh)
        Fail(where + ".anchors", "is missing: a path needs at least 2 anchors");
      else if (closedIt != entry.end())
        path.SetPoints(path.anchors(), closed);
      return;
    }
    const json& list = *anchorsIt;
    if (!list.is_array()) return Fail(where + ".anchors", "must be a list of points, not " + Shown(list));
    if (list.size() < 2) return Fail(where + ".anchors", "a path needs at least 2 anchors");
    std::vector<Platform::PathSpline::Anchor> anchors(list.size());
    std::vector<bool> automatic(list.size(), true);
    // Gathered with `&=`, which still calls the reader on its right after an earlier failure, so
    // one build reports the faults of all anchors.
    bool ok = true;
    for (size_t i = 0; i < list.size(); ++i) {
      std::string at = where + ".anchors[" + std::to_string(i) + "]";
      const json& a = list[i];
      if (a.is_array()) {
        ok &= ReadVector(a, anchors[i].position, at);
        continue;
      }
      if (!a.is_object()) {
        Fail(at, "must be a point [x, y, z] or {\"position\", \"handleIn\", \"handleOut\"}, not " + Shown(a));
        ok = false;
        continue;
      }
      auto pos = a.find("position");
      auto in = a.find("handleIn");
      auto out = a.find("handleOut");
      for (const auto& [key, value] : a.items()) {
        if (key != "position" && key != "handleIn" && key != "handleOut") {
          Fail(at + "." + key, "unknown key (an anchor takes position, handleIn, handleOut)");
          ok = false;
        }
      }
      if (pos == a.end()) {
        Fail(at + ".position", "is missing");
        ok = false;
        continue;
      }
      ok &= ReadVector(*pos, anchors[i].position, at + ".position");
      // One flag per anchor says whether its handles are automatic, so a single given handle could
      // not be expressed.
      if ((in == a.end()) != (out == a.end())) {
        Fail(at, "give both handles or neither");
        ok = false;
      } else if (in != a.end()) {
        ok &= ReadVector(*in, anchors[i].handleIn, at + ".handleIn");
        ok &= ReadVector(*out, anchors[i].handleOut, at + ".handleOut");
        automatic[i] = false;
      }
    }
    if (!ok) return;
    // Must come before the length check, which measures the handles as well as the positions.
    SetAutomaticHandles(anchors, automatic, closed);
    // The sampling's cost grows with the path's length over its spacing: bound it by the length
    // of the handles' polygon, which no bezier curve exceeds.
    double polygon = 0;
    // Four anchors make three segments when open and four when closed; in the last closed one the
    // remainder leads from anchor 3 back to anchor 0.
    for (size_t i = 0; i + 1 < anchors.size() + (closed ? 1 : 0); ++i) {
      const auto& a = anchors[i];
      const auto& b = anchors[(i + 1) % anchors.size()];
      // Handles are offsets from their anchor's position, not points of their own.
      Platform::Vector3 outA = a.position + a.handleOut, inB = b.position + b.handleIn;
      polygon += static_cast<double>(Platform::Vector3::Distance(a.position, outA)) +
                 static_cast<double>(Platform::Vector3::Distance(outA, inB)) +
                 static_cast<double>(Platform::Vector3::Distance(inB, b.position));
    }
    // Written as a negation so that a NaN spacing fails too, and tested first so that the division
    // never sees zero. At a spacing of 0.5, a polygon of 400,000 gives 800,000 and passes, while
    // 600,000 gives 1,200,000 and is refused.
    if (!(path.spacing > 0) || !std::isfinite(polygon) ||
        polygon / static_cast<double>(path.spacing) > kMaxPathVertices) {
      return Fail(where + ".anchors", "the path is too long for its spacing: sampled into more than " +
                                          std::to_string(static_cast<int64_t>(kMaxPathVertices)) +
                                          " points (bring its anchors closer, or widen the spacing)");
    }
    path.SetPoints(std::move(anchors), closed);
  }

  // Reads three finite numbers.
  bool ReadFloats(const json& v, float* out, size_t n) {
    // The length must be exactly `n`. A mismatch returns false without a fault, which lets callers
    // try one length after another and word the message themselves. After a failure on a later
    // entry, `out` may be partly written, so callers read into a local array.
    if (!v.is_array() || v.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
      if (!v[i].is_number()) return false;
      double d = v[i].get<double>();
      // Checked while still a double, because a number beyond the float range cannot be converted
      // meaningfully.
      if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
      out[i] = static_cast<float>(d);
    }
    return true;
  }

  bool ReadVector(const json& v, Platform::Vector3& out, const std::string& where) {
    float f[3];
    if (!ReadFloats(v, f, 3)) {
      Fail(where, "must be [x, y, z] of numbers, not " + Shown(v));
      return false;
    }
    out = {f[0], f[1], f[2]};
    return true;
  }

  template <class Int>
  void ReadInteger(const json& v, void* ptr, const std::string& where) {
    if (!v.is_number_integer()) return Fail(where, "must be a whole number, not " + Shown(v));
    // The parser stores numbers without a minus sign as unsigned and negative ones as signed, so
    // each is compared in its own type. For an int32 field, 3000000000 takes the unsigned branch,
    // exceeds 2147483647 and is refused.
    bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<Int>::max())
                                       : (v.get<int64_t>() >= std::numeric_limits<Int>::min() &&
                                          v.get<int64_t>() <= std::numeric_limits<Int>::max());
    if (!fits) {
      return Fail(where, Shown(v) + " is out of range (" + std::to_string(std::numeric_limits<Int>::min()) + " .. " +
                             std::to_string(std::numeric_limits<Int>::max()) + ")");
    }
    *static_cast<Int*>(ptr) = v.get<Int>();
  }

  // Writes one value through the field's untyped pointer; `kind` alone says what type is behind
  // it, and behind `ops` where a kind has one. Structs and lists call this again for their parts,
  // extending `where` so that a fault names the exact place.
  void ReadValue(const json& v, FieldRef field, const std::string& where) {
    switch (field.kind) {
      case FieldKind::Bool:
        if (!v.is_boolean()) return Fail(where, "must be true or false, not " + Shown(v));
        *static_cast<bool*>(field.ptr) = v.get<bool>();
        return;
      case FieldKind::Int: return ReadInteger<int32_t>(v, field.ptr, where);
      case FieldKind::Int64: return ReadInteger<int64_t>(v, field.ptr, where);
      case FieldKind::Float:
      case FieldKind::Double: {
        if (!v.is_number()) return Fail(where, "must be a number, not " + Shown(v));
        double d = v.get<double>();
        if (field.kind == FieldKind::Double) {
          *static_cast<double*>(field.ptr) = d;
          return;
        }
        // Only floats need this: 1e39 fits a double but lies beyond the largest float, about
        // 3.4e38.
        if (std::fabs(d) > std::numeric_limits<float>::max()) return Fail(where, Shown(v) + " is out of range");
        *static_cast<float*>(field.ptr) = static_cast<float>(d);
        return;
      }
      case FieldKind::String:
        if (!v.is_string()) return Fail(where, "must be a text, not " + Shown(v));
        *static_cast<std::string*>(field.ptr) = v.get<std::string>();
        return;
      case FieldKind::Vector3: {
        Platform::Vector3 out;
        if (ReadVector(v, out, where)) *static_cast<Platform::Vector3*>(field.ptr) = out;
        return;
      }
      case FieldKind::Quaternion: {
        float f[4];
        auto* q = static_cast<Platform::Quaternion*>(field.ptr);
        // The number of entries decides the meaning: three are angles, four a quaternion.
        if (ReadFloats(v, f, 3)) {
          *q = Platform::Quaternion::Euler(f[0], f[1], f[2]);
        } else if (ReadFloats(v, f, 4)) {
          // Scales the four numbers to length 1, so [0, 0, 0, 2] is stored as [0, 0, 0, 1]. A
          // length near zero has no direction to keep and would make the division useless.
          float m = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2] + f[3] * f[3]);
          if (m < 1e-6f) return Fail(where, "a rotation [x, y, z, w] may not be all zero");
          *q = {f[0] / m, f[1] / m, f[2] / m, f[3] / m};
        } else {
          Fail(where, "must be Euler angles [x, y, z] in degrees or a rotation [x, y, z, w], not " + Shown(v));
        }
        return;
      }
      case FieldKind::Color: {
        // The preset 1 makes a colour of three parts opaque. A list of four fails the first
        // attempt on its length, before anything is written, so both attempts can share the array.
        float f[4] = {0, 0, 0, 1};
        if (!ReadFloats(v, f, 3) && !ReadFloats(v, f, 4)) {
          return Fail(where, "must be a colour [r, g, b] or [r, g, b, a], not " + Shown(v));
        }
        for (float c : f) {
          if (c < 0 || c > 1) return Fail(where, "colour parts must lie in 0..1, not " + Shown(v));
        }
        *static_cast<Platform::Color*>(field.ptr) = {f[0], f[1], f[2], f[3]};
        return;
      }
      case FieldKind::Ref: return ReadRef(v, field, where);
      case FieldKind::Asset: {
        const auto* ops = static_cast<const Platform::AssetOps*>(field.ops);
        if (v.is_null()) {
          ops->set(field.ptr, nullptr);
          return;
        }
        if (!v.is_string()) return Fail(where, "must be a data asset's file name, not " + Shown(v));
        std::string fault;
        if (!_context.SetAsset(field, v.get<std::string>(), fault) && !fault.empty()) {
          Fail(where, Quoted(v.get<std::string>()) + " " + fault);
        }
        return;
      }
      case FieldKind::Struct: {
        if (!v.is_object()) return Fail(where, "must be an object of fields, not " + Shown(v));
        FieldList inner;
        // The struct lists its own fields with pointers into this very instance, so the values
        // below land directly in the component.
        static_cast<const Platform::StructOps*>(field.ops)->declare(field.ptr, inner);
        for (const auto& [key, value] : v.items()) {
          if (const FieldRef* f = inner.Find(key)) {
            ReadValue(value, *f, where + "." + key);
          } else {
            Fail(where + "." + key, "unknown field (the fields here are: " + inner.Names() + ")");
          }
        }
        return;
      }
      case FieldKind::List: {
        if (!v.is_array()) return Fail(where, "must be a list, not " + Shown(v));
        const auto* ops = static_cast<const Platform::ListOps*>(field.ops);
        // The list takes its final length first, so that each index below has an element to write
        // into. A faulty entry is reported and its element stays, which keeps the later entries at
        // their own positions.
        ops->resize(field.ptr, v.size());
        for (size_t i = 0; i < v.size(); ++i) {
          ReadValue(v[i], ops->element(field.ptr, i), where + "[" + std::to_string(i) + "]");
        }
        return;
      }
    }
    // Reached only by a kind without a case above, since each case returns.
    Fail(where, "has a kind of field that data cannot set");
  }

  void ReadRef(const json& v, FieldRef field, const std::string& where) {
    const auto* ops = static_cast<const Platform::RefOps*>(field.ops);
    if (v.is_null()) {
      ops->set(field.ptr, nullptr);
      return;
    }
    if (!v.is_string()) return Fail(where, "must be a name path or a template's file name, not " + Shown(v));
    std::string text = v.get<std::string>();
    std::string target = text;
    std::string typeName;
    // Splits at the first "#": "HUD/Money#Label" gives the target "HUD/Money" and the type
    // "Label". With nothing after the "#", the type stays empty and the reference is treated as
    // one without a type.
    if (size_t hash = text.find('#'); hash != std::string::npos) {
      target = text.substr(0, hash);
      typeName = text.substr(hash + 1);
    }
    GameObject* go = nullptr;
    // The ending alone decides, so a target that ends in ".json" is looked up as a template even
    // if an object has that name.
    if (target.ends_with(".json")) {
      std::string fault;
      go = _context.TemplateRoot(target, fault);
      if (!go) {
        if (!fault.empty()) Fail(where, Quoted(target) + " " + fault);
        return;
      }
    } else {
      // Inside a template, this map still holds the paths under the root's own name, because the
      // file around it renames the root only after this pass has finished.
      auto it = _built.byPath.find(target);
      if (it == _built.byPath.end()) return Fail(where, "no object " + Quoted(target) + " in this file");
      go = it->second;
    }
    if (!typeName.empty()) {
      Component* c = nullptr;
      if (typeName == "Transform") {
        c = go->transform();
      } else if (const Platform::ComponentType* type = GameComponents().Find(typeName)) {
        for (const auto& own : go->components()) {
          // Types are compared by address, so only a component registered under exactly this type
          // matches.
          if (own->type() == type) {
            c = own.get();
            break;
          }
        }
      } else {
        return Fail(where, "unknown component type " + Quoted(typeName));
      }
      if (!c) return Fail(where, Quoted(target) + " has no " + typeName);
      if (!ops->set(field.ptr, c)) return Fail(where, Quoted(text) + " does not fit this field");
      return;
    }
    // `set` serves as the test as well: it returns whether the field took the part, and the first
    // part accepted ends the search.
    if (ops->set(field.ptr, go) || ops->set(field.ptr, go->transform())) return;
    for (const auto& own : go->components()) {
      if (ops->set(field.ptr, own.get())) return;
    }
    Fail(where, Quoted(target) + " has nothing that fits this field");
  }

  BuildContext& _context;
  const std::string& _file;
  Platform::Scene& _scene;
  // Null when the objects go in as roots of the scene; Register also compares against it to tell
  // the roots of this file.
  Transform* _parent;
  // One stack shared by all nested builds; each push is undone before the method that made it
  // returns.
  std::vector<std::string>& _includeStack;
  bool _isTemplate;
  // Serves as the lookup table for parents and references during the build, and is the result at
  // its end.
  BuiltObjects _built;
  std::vector<PendingComponent> _pending;
  bool _quiet = false;   // a template built before: its faults are not reported again
  bool _secret = false;  // reading a secret field: no value is shown
};

}  // namespace

// Each call gets a builder of its own, so a nested template has separate paths, pending components
// and flags. Only the context, the scene and the include stack are shared between the levels.
BuiltObjects BuildFile(BuildContext& context, const std::string& file, Platform::Scene& scene, Transform* parent,
                       std::vector<std::string>& includeStack, bool isTemplate) {
  return FileBuild(context, file, scene, parent, includeStack, isTemplate).Run();
}

}  // namespace Pelmora::Content
