#pragma once
// Data assets: designer-made tables that components refer to (the balance table, the unit
// catalogues). An asset is plain data with a name (the file name it is loaded from); it is not a
// scene object and outlives every scene that refers to it (the content loader keeps it).
//
// A component declares a reference to one as a field like any other:
//
//   Pelmora::Platform::AssetRef<const GameBalanceData> balanceData;   // the field
//   fields("balanceData", balanceData);                              // in DeclareFields
//
// Instantiate copies the reference (a copy shares the asset); the content loader resolves the
// asset by file name and sets it through FieldVisitor (FieldKind::Asset, AssetOps).

#include <cstddef>
#include <string>
#include <type_traits>

namespace Pelmora::Platform {

// The base of every data asset.
class DataAsset {
 public:
  virtual ~DataAsset() = default;
  DataAsset() = default;
  DataAsset(const DataAsset&) = default;
  DataAsset(DataAsset&&) = default;
  DataAsset& operator=(const DataAsset&) = default;
  DataAsset& operator=(DataAsset&&) = default;

  std::string name;  // the asset's name, the file name it was loaded from; ""
};

// A reference to a data asset of type T (T may be const). Absent when never set; it does not own
// the asset, which must outlive the reference.
template <class T>
class AssetRef {
  static_assert(std::is_base_of_v<DataAsset, std::remove_const_t<T>>, "AssetRef<T> needs a DataAsset type");

 public:
  AssetRef() = default;
  AssetRef(std::nullptr_t) {}
  AssetRef(T* asset) : _asset(asset) {}

  // The asset, or null when absent.
  T* Get() const { return _asset; }
  explicit operator bool() const { return _asset != nullptr; }
  T* operator->() const { return _asset; }
  T& operator*() const { return *_asset; }

  friend bool operator==(const AssetRef& a, const AssetRef& b) { return a._asset == b._asset; }

 private:
  T* _asset = nullptr;
};

}  // namespace Pelmora::Platform
