#pragma once
// SavableValue<T>: a bool, int or uint mirrored under a key of the prefs store. It loads itself
// when made (writing its default when the key is absent), writes itself back on every
// assignment, keeps the value it held before and notifies after each assignment.

#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/engine/event.h"

namespace Pelmora::HCPelmoraCore {

template <class T>
concept SavableType = std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t>;

template <SavableType T>
class SavableValue final {
 public:
  // Raised after every assignment of the value, also when it did not change. Listeners read
  // Value() and PrevValue() themselves.
  Platform::Event<> OnChanged;

  // Throws std::invalid_argument "Empty storeKeyPath in savableValue" for an empty key, and
  // std::invalid_argument naming the key when the stored text does not decode to a T; the store
  // is not written in either case.
  SavableValue(std::string storeKeyPath, T defaultValue);

  T Value() const { return _value; }
  // Stores the previous value, assigns, writes the store, then raises OnChanged.
  void SetValue(T v);
  // The value held before the last assignment; the constructor's default until then.
  T PrevValue() const { return _prevValue; }
  const std::string& storeKeyPath() const { return _storeKeyPath; }

 private:
  void LoadFromPrefs();
  void SaveToPrefs();

  std::string _storeKeyPath;
  T _value;
  T _prevValue;
  Platform::Subscription _noopListener;  // keeps OnChanged from ever being empty
};

// The stored text of a value: Base64 of its boxed binary stream.
std::string EncodeSavedValue(bool value);
std::string EncodeSavedValue(int32_t value);
std::string EncodeSavedValue(uint32_t value);
// Throws std::invalid_argument when `text` is not the stored form of a T.
template <SavableType T>
T DecodeSavedValue(const std::string& text);

extern template class SavableValue<bool>;
extern template class SavableValue<int32_t>;
extern template class SavableValue<uint32_t>;

}  // namespace Pelmora::HCPelmoraCore
