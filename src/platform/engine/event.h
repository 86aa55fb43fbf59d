#pragma once
// A notification: a list of callbacks raised synchronously, in the order they were added.
// A listener may add or remove listeners while the event is being raised: those added are first
// called at the next raise, those removed are not called again.

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <type_traits>

#include "platform/engine/object.h"

namespace Pelmora::Platform {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  // Adds a listener; `owner` and `key` identify it for removal. When `owner` is an engine object
  // the event skips and drops the listener once that object is gone.
  void Add(const void* owner, const void* key, Handler handler, const Object* engineOwner = nullptr) {
    Lifeline* life = engineOwner ? engineOwner->lifeline() : nullptr;
    Lifeline::Acquire(life);
    _entries.push_back({owner, key, std::move(handler), life, false});
  }
  // Adds a member function of an engine object (or of any object) as a listener.
  template <auto Method, class C>
  void Add(C* obj) {
    const Object* engineOwner = nullptr;
    if constexpr (std::is_base_of_v<Object, C>) engineOwner = obj;
    Add(obj, KeyOf<Method>(), [obj](Args... a) { (obj->*Method)(a...); }, engineOwner);
  }
  // Removes the most recently added listener with this identity; nothing when there is none.
  void Remove(const void* owner, const void* key) {
    for (size_t i = _entries.size(); i-- > 0;) {
      Entry& e = _entries[i];
      if (!e.removed && e.owner == owner && e.key == key) {
        Drop(i);
        return;
      }
    }
  }
  template <auto Method, class C>
  void Remove(C* obj) {
    Remove(obj, KeyOf<Method>());
  }

  // Calls every listener with `args`.
  void Raise(Args... args) {
    ++_raising;
    size_t n = _entries.size();
    for (size_t i = 0; i < n; ++i) {
      Entry& e = _entries[i];
      if (e.removed) continue;
      if (e.life && !e.life->target) {
        Drop(i);
        continue;
      }
      e.handler(args...);
    }
    if (--_raising == 0 && _dirty) Compact();
  }

  // Listeners present (not removed, owner alive).
  size_t Count() const {
    size_t n = 0;
    for (const Entry& e : _entries) n += (!e.removed && (!e.life || e.life->target)) ? 1 : 0;
    return n;
  }
  bool Empty() const { return Count() == 0; }
  void Clear() {
    for (Entry& e : _entries) e.removed = true;
    _dirty = true;
    if (_raising == 0) Compact();
  }

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() {
    for (Entry& e : _entries) Lifeline::Release(e.life);
  }

 private:
  struct Entry {
    const void* owner;
    const void* key;
    Handler handler;
    Lifeline* life;
    bool removed;
  };

  template <auto Method>
  static const void* KeyOf() {
    static const char tag = 0;
    return &tag;
  }

  void Drop(size_t i) {
    Entry& e = _entries[i];
    if (e.removed) return;
    e.removed = true;
    if (_raising > 0) {
      _dirty = true;
      return;
    }
    Lifeline::Release(e.life);
    _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
  }

  // In place, so that a listener added and removed on every raise (a pooled object's end event)
  // costs no allocation.
  void Compact() {
    for (Entry& e : _entries) {
      if (e.removed) Lifeline::Release(e.life);
    }
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [](const Entry& e) { return e.removed; }),
                   _entries.end());
    _dirty = false;
  }

  // A deque keeps every entry in place while listeners are added during a raise.
  std::deque<Entry> _entries;
  int _raising = 0;
  bool _dirty = false;
};

}  // namespace Pelmora::Platform
