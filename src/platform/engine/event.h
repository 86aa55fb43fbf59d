#pragma once
// A notification: a list of callbacks raised synchronously, in the order they were added.
// A listener may add or remove listeners while the event is being raised: those added are first
// called at the next raise, those removed are not called again.
//
// Subscribing: `Add` returns a Subscription, a move-only handle that removes its listener when it
// is destroyed (or reset). The owner keeps it as a field, so the listener goes with the owner and
// no hand-written removal is needed:
//
//   class Dragon : public Component {
//     Subscription _speedChanged;  // removed with the dragon
//     void Start() override { _speedChanged = OnSpeedChanged().Add<&Dragon::OnSpeedChanged>(this); }
//   };
//
// Assigning a new subscription to the field removes the old listener first; `Reset()` removes it
// at once (for example in OnDisable, answering an Add in OnEnable). A listener added with an
// engine owner (always for `Add<&C::Method>(obj)` when C is an engine object) is also skipped
// once that object is gone. A subscription may outlive its event: it then does nothing.

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/engine/object.h"

namespace Pelmora::Platform {

namespace Detail {
// Shared by a listener's entry and its subscription. `event` is null once the listener was
// removed or its event is gone.
struct ListenerLink {
  void* event = nullptr;
  void (*remove)(void* event, const ListenerLink* link) = nullptr;
};
}  // namespace Detail

// Keeps one listener of one event; removes it when destroyed. Empty when default-made, moved
// from or reset.
class [[nodiscard("keep the subscription: destroying it removes the listener")]] Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription &&) noexcept = default;
  // Removes the listener held before, then takes `o`'s.
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      _link = std::move(o._link);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  // Removes the listener now (nothing when empty or already removed).
  void Reset() {
    std::shared_ptr<Detail::ListenerLink> link = std::move(_link);
    if (link && link->event) link->remove(link->event, link.get());
  }
  // Whether the listener is still on its event.
  bool active() const { return _link && _link->event; }

 private:
  template <class... Args>
  friend class Event;
  explicit Subscription(std::shared_ptr<Detail::ListenerLink> link) : _link(std::move(link)) {}
  std::shared_ptr<Detail::ListenerLink> _link;
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  // Adds a listener. When `engineOwner` is given the event skips and drops the listener once
  // that object is gone.
  [[nodiscard("keep the subscription: destroying it removes the listener")]] Subscription Add(
      Handler handler, const Object* engineOwner = nullptr) {
    Lifeline* life = engineOwner ? engineOwner->lifeline() : nullptr;
    Lifeline::Acquire(life);
    auto link = std::make_shared<Detail::ListenerLink>();
    link->event = this;
    link->remove = &RemoveLink;
    _entries.push_back({std::move(handler), life, link, false});
    return Subscription(std::move(link));
  }
  // Adds a member function of an engine object (or of any object) as a listener.
  template <auto Method, class C>
  [[nodiscard("keep the subscription: destroying it removes the listener")]] Subscription Add(C* obj) {
    const Object* engineOwner = nullptr;
    if constexpr (std::is_base_of_v<Object, C>) engineOwner = obj;
    return Add([obj](Args... a) { (obj->*Method)(a...); }, engineOwner);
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
  // Removes every listener; their subscriptions become inactive.
  void Clear() {
    for (Entry& e : _entries) Unlink(e);
    _dirty = true;
    if (_raising == 0) Compact();
  }

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() {
    for (Entry& e : _entries) {
      Unlink(e);
      Lifeline::Release(e.life);
    }
  }

 private:
  struct Entry {
    Handler handler;
    Lifeline* life;
    std::shared_ptr<Detail::ListenerLink> link;
    bool removed;
  };

  static void RemoveLink(void* event, const Detail::ListenerLink* link) {
    auto& self = *static_cast<Event*>(event);
    for (size_t i = 0; i < self._entries.size(); ++i) {
      if (self._entries[i].link.get() == link) {
        self.Drop(i);
        return;
      }
    }
  }

  static void Unlink(Entry& e) {
    e.removed = true;
    e.link->event = nullptr;
  }

  void Drop(size_t i) {
    Entry& e = _entries[i];
    if (e.removed) return;
    Unlink(e);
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
