/*
 * Keeps a value and its encoded text in the prefs store in step. Construction subscribes the no-op
 * listener, checks the key and then loads; each later assignment goes through SetValue, which
 * saves before it notifies. Loading raises no event and leaves the previous value at the default.
 */
#include "core/savable_value.h"

#include <stdexcept>

#include "core/base64.h"
#include "core/binary_value_stream.h"
#include "platform/prefs/prefs_store.h"

namespace Pelmora::HCPelmoraCore {

using Platform::PrefsStore;

namespace {
// The do-nothing listener every value subscribes first, so raising never finds the event empty;
// only the value holds its subscription, so nobody else can remove it.
void Noop() {}
}  // namespace

// The overload chosen fixes the type that is boxed, and decoding has to ask for that same type.
std::string EncodeSavedValue(bool value) { return Base64Encode(WriteBoxedValue(value)); }
std::string EncodeSavedValue(int32_t value) { return Base64Encode(WriteBoxedValue(value)); }
std::string EncodeSavedValue(uint32_t value) { return Base64Encode(WriteBoxedValue(value)); }

template <SavableType T>
T DecodeSavedValue(const std::string& text) {
  return ReadBoxedValue<T>(Base64Decode(text));
}

template <SavableType T>
SavableValue<T>::SavableValue(std::string storeKeyPath, T defaultValue)
    : _storeKeyPath(std::move(storeKeyPath)), _value(defaultValue), _prevValue(defaultValue) {
  _noopListener = OnChanged.Add(&Noop);
  if (_storeKeyPath.empty()) throw std::invalid_argument("Empty storeKeyPath in savableValue");
  LoadFromPrefs();
}

template <SavableType T>
void SavableValue<T>::SetValue(T v) {
  _prevValue = _value;
  _value = v;
  // Saved before the event, so a listener that reads the store finds the new value. A listener
  // that calls SetValue again starts a nested round of notifications.
  SaveToPrefs();
  OnChanged.Raise();
}

template <SavableType T>
void SavableValue<T>::LoadFromPrefs() {
  if (!PrefsStore::HasKey(_storeKeyPath)) {
    SaveToPrefs();
    return;
  }
  try {
    // If decoding throws, _value is still the default and the stored text stays as it was.
    _value = DecodeSavedValue<T>(PrefsStore::GetString(_storeKeyPath, ""));
  } catch (const std::invalid_argument& e) {
    throw std::invalid_argument("The saved value \"" + _storeKeyPath + "\" cannot be read: " + e.what());
  }
}

template <SavableType T>
void SavableValue<T>::SaveToPrefs() {
  PrefsStore::SetString(_storeKeyPath, EncodeSavedValue(_value));
}

// The template bodies live in this source file, so other files can link only these instantiations.
// A further type also needs a place in SavableType and an EncodeSavedValue overload.
template class SavableValue<bool>;
template class SavableValue<int32_t>;
template class SavableValue<uint32_t>;
template bool DecodeSavedValue<bool>(const std::string&);
template int32_t DecodeSavedValue<int32_t>(const std::string&);
template uint32_t DecodeSavedValue<uint32_t>(const std::string&);

}  // namespace Pelmora::HCPelmoraCore
