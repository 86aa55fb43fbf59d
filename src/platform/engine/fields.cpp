/*
 * Copies one type-erased field into another, choosing the way by the field's kind. Plain values
 * are assigned through typed pointers, and references go through the remap so that a copy points
 * at copies. Lists and structs recurse into CopyField for each element or member, so references
 * nested in them are remapped too.
 */
#include "platform/engine/fields.h"

#include <stdexcept>
#include <vector>

namespace Pelmora::Platform {

namespace {
// The casts are unchecked: T must be the type behind both pointers, which CopyField's kind test
// guards.
template <class T>
void Assign(FieldRef to, FieldRef from) {
  *static_cast<T*>(to.ptr) = *static_cast<const T*>(from.ptr);
}

// The fields of a struct field, in declaration order.
class FieldList : public FieldVisitor {
 public:
  std::vector<FieldRef> fields;
  void Visit(const char*, FieldRef field) override { fields.push_back(field); }
};

std::vector<FieldRef> FieldsOf(FieldRef value) {
  FieldList list;
  static_cast<const StructOps*>(value.ops)->declare(value.ptr, list);
  // A member of a local is not moved implicitly; without std::move the vector would be copied.
  return std::move(list.fields);
}
}  // namespace

void CopyField(FieldRef to, FieldRef from, const ObjectRemap& remap) {
  if (to.kind != from.kind) throw std::logic_error("CopyField: the two fields are of different kinds");
  switch (to.kind) {
    case FieldKind::Bool: return Assign<bool>(to, from);
    case FieldKind::Int: return Assign<int32_t>(to, from);
    case FieldKind::Int64: return Assign<int64_t>(to, from);
    case FieldKind::Float: return Assign<float>(to, from);
    case FieldKind::Double: return Assign<double>(to, from);
    case FieldKind::String: return Assign<std::string>(to, from);
    case FieldKind::Vector3: return Assign<Vector3>(to, from);
    case FieldKind::Quaternion: return Assign<Quaternion>(to, from);
    case FieldKind::Color: return Assign<Color>(to, from);
    case FieldKind::Ref: {
      const auto* ops = static_cast<const RefOps*>(from.ops);
      Object* target = ops->get(from.ptr);
      // A target without an entry in the remap is kept, so the copy shares it with the source.
      if (auto it = remap.find(target); it != remap.end()) target = it->second;
      static_cast<const RefOps*>(to.ops)->set(to.ptr, target);
      return;
    }
    case FieldKind::Asset: {
      // Assets are shared, never part of a template: the copy refers to the same one.
      const DataAsset* asset = static_cast<const AssetOps*>(from.ops)->get(from.ptr);
      static_cast<const AssetOps*>(to.ops)->set(to.ptr, const_cast<DataAsset*>(asset));
      return;
    }
    case FieldKind::List: {
      const auto* src = static_cast<const ListOps*>(from.ops);
      const auto* dst = static_cast<const ListOps*>(to.ops);
      size_t n = src->size(from.ptr);
      // Must precede the loop, which writes elements 0 to n-1: a source of 3 writes 0, 1 and 2.
      dst->resize(to.ptr, n);
      for (size_t i = 0; i < n; ++i) CopyField(dst->element(to.ptr, i), src->element(from.ptr, i), remap);
      return;
    }
    case FieldKind::Struct: {
      std::vector<FieldRef> dst = FieldsOf(to);
      std::vector<FieldRef> src = FieldsOf(from);
      // Members pair up by position, not name; a kind mismatch throws only when its pair is
      // reached, after earlier members were copied.
      if (dst.size() != src.size()) throw std::logic_error("CopyField: the two structs have different fields");
      for (size_t i = 0; i < dst.size(); ++i) CopyField(dst[i], src[i], remap);
      return;
    }
  }
}

}  // namespace Pelmora::Platform
