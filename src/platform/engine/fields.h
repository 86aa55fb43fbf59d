#pragma once
// Declared component fields. Each component type lists its designer-set fields once, in
// DeclareFields; the content loader fills them from data and Instantiate copies them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/engine/asset.h"
#include "platform/engine/object.h"
#include "platform/math/color.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace Pelmora::Platform {

enum class FieldKind { Bool, Int, Int64, Float, Double, String, Vector3, Quaternion, Color, Ref, List, Asset, Struct };

struct FieldRef;
class FieldVisitor;

// How to read and write a Ref<T> field without knowing T.
struct RefOps {
  Object* (*get)(const void* ref);
  // Points the Ref at `target`; false (and the Ref unchanged) when `target` is not a T.
  bool (*set)(void* ref, Object* target);
};

// How to read and write an AssetRef<T> field without knowing T.
struct AssetOps {
  const DataAsset* (*get)(const void* ref);
  // Points the reference at `asset`; false (and the reference unchanged) when `asset` is not a T.
  bool (*set)(void* ref, DataAsset* asset);
};

// How to walk a std::vector field without knowing its element type.
struct ListOps {
  size_t (*size)(const void* list);
  void (*resize)(void* list, size_t n);
  FieldRef (*element)(void* list, size_t i);
};

// How to walk the fields of a plain value that declares its own fields (a struct field).
struct StructOps {
  void (*declare)(void* value, FieldVisitor& fields);
};

// A type-erased view of one field of one component.
struct FieldRef {
  FieldKind kind;
  void* ptr;
  // RefOps for Ref, ListOps for List, AssetOps for Asset, StructOps for Struct, otherwise null.
  const void* ops = nullptr;
};

template <class T>
struct FieldTraits;

template <class T, FieldKind K>
struct PlainFieldTraits {
  static FieldRef Make(T& v) { return {K, &v}; }
};
template <>
struct FieldTraits<bool> : PlainFieldTraits<bool, FieldKind::Bool> {};
template <>
struct FieldTraits<int32_t> : PlainFieldTraits<int32_t, FieldKind::Int> {};
template <>
struct FieldTraits<int64_t> : PlainFieldTraits<int64_t, FieldKind::Int64> {};
template <>
struct FieldTraits<float> : PlainFieldTraits<float, FieldKind::Float> {};
template <>
struct FieldTraits<double> : PlainFieldTraits<double, FieldKind::Double> {};
template <>
struct FieldTraits<std::string> : PlainFieldTraits<std::string, FieldKind::String> {};
template <>
struct FieldTraits<Vector3> : PlainFieldTraits<Vector3, FieldKind::Vector3> {};
template <>
struct FieldTraits<Quaternion> : PlainFieldTraits<Quaternion, FieldKind::Quaternion> {};
template <>
struct FieldTraits<Color> : PlainFieldTraits<Color, FieldKind::Color> {};

// An enumeration is stored as its 32-bit value.
template <class E>
requires std::is_enum_v<E>
struct FieldTraits<E> {
  static_assert(sizeof(E) == sizeof(int32_t), "enumeration fields must be 32-bit");
  static FieldRef Make(E& v) { return {FieldKind::Int, &v}; }
};

template <class T>
struct FieldTraits<Ref<T>> {
  static constexpr RefOps kOps{[](const void* r) -> Object* { return static_cast<const Ref<T>*>(r)->Get(); },
                               [](void* r, Object* target) {
                                 T* typed = target ? dynamic_cast<T*>(target) : nullptr;
                                 if (target && !typed) return false;
                                 *static_cast<Ref<T>*>(r) = typed;
                                 return true;
                               }};
  static FieldRef Make(Ref<T>& v) { return {FieldKind::Ref, &v, &kOps}; }
};

template <class T>
struct FieldTraits<AssetRef<T>> {
  static constexpr AssetOps kOps{
      [](const void* r) -> const DataAsset* { return static_cast<const AssetRef<T>*>(r)->Get(); },
      [](void* r, DataAsset* asset) {
        T* typed = asset ? dynamic_cast<T*>(asset) : nullptr;
        if (asset && !typed) return false;
        *static_cast<AssetRef<T>*>(r) = typed;
        return true;
      }};
  static FieldRef Make(AssetRef<T>& v) { return {FieldKind::Asset, &v, &kOps}; }
};

template <class E>
struct FieldTraits<std::vector<E>> {
  static constexpr ListOps kOps{
      [](const void* l) { return static_cast<const std::vector<E>*>(l)->size(); },
      [](void* l, size_t n) { static_cast<std::vector<E>*>(l)->resize(n); },
      [](void* l, size_t i) { return FieldTraits<E>::Make((*static_cast<std::vector<E>*>(l))[i]); }};
  static FieldRef Make(std::vector<E>& v) { return {FieldKind::List, &v, &kOps}; }
};

// A plain value (not an engine object) with a DeclareFields(FieldVisitor&) of its own is a struct
// field: its fields are filled and copied one by one, under its own field names.
template <class T>
concept DeclaresFields = !std::is_base_of_v<Object, T> && requires(T & value, FieldVisitor& fields) {
  value.DeclareFields(fields);
};

template <class T>
requires DeclaresFields<T>
struct FieldTraits<T> {
  static constexpr StructOps kOps{[](void* v, FieldVisitor& fields) { static_cast<T*>(v)->DeclareFields(fields); }};
  static FieldRef Make(T& v) { return {FieldKind::Struct, &v, &kOps}; }
};

// Receives the declared fields of a component, one call per field in declaration order.
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void Visit(const char* name, FieldRef field) = 0;

  template <class T>
  void operator()(const char* name, T& value) {
    Visit(name, FieldTraits<T>::Make(value));
  }
};

// Maps objects of a template to their copies; objects not in the map are kept as they are.
using ObjectRemap = std::unordered_map<const Object*, Object*>;

// Copies the value of `from` into `to` (the same kind), remapping references.
void CopyField(FieldRef to, FieldRef from, const ObjectRemap& remap);

}  // namespace Pelmora::Platform
