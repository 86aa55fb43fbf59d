#pragma once
// Object: the base of every scene object and component, and Ref<T>, the engine's presence test.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace Pelmora::Platform {

class Object;

// Shared between an object and every Ref to it. `target` is cleared when the object is freed,
// so a Ref outliving its object reads as absent. Single-threaded reference count.
struct Lifeline {
  Object* target = nullptr;  // null once the object is gone
  int count = 0;

  static void Acquire(Lifeline* l) {
    if (l) ++l->count;
  }
  // Frees the lifeline with its last holder.
  static void Release(Lifeline* l);
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // A component's name is its object's name.
  virtual const std::string& name() const { return _name; }
  virtual void setName(std::string name) { _name = std::move(name); }

  // Engine side: the lifeline that Refs to this object share.
  Lifeline* lifeline() const { return _lifeline; }

  // Objects gone since the start: a keeper of Refs that read present when this count was n has
  // none read absent while it is still n. Shared by every engine of the process.
  static uint64_t Deaths() { return s_deaths; }

 protected:
  std::string _name;

 private:
  Lifeline* _lifeline;
  static inline uint64_t s_deaths = 0;
};

// A handle to an engine object that reads as absent once the object has been destroyed (torn
// down at the end of the frame of its destruction) and when never set.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Set(target); }
  Ref(const Ref& o) : _ptr(o._ptr), _life(o._life) { Lifeline::Acquire(_life); }
  Ref(Ref&& o) noexcept : _ptr(o._ptr), _life(o._life) {
    o._ptr = nullptr;
    o._life = nullptr;
  }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) { Set(o.Get()); }
  ~Ref() { Lifeline::Release(_life); }

  Ref& operator=(const Ref& o) {
    if (this != &o) {
      Lifeline::Acquire(o._life);
      Lifeline::Release(_life);
      _ptr = o._ptr;
      _life = o._life;
    }
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      Lifeline::Release(_life);
      _ptr = o._ptr;
      _life = o._life;
      o._ptr = nullptr;
      o._life = nullptr;
    }
    return *this;
  }
  Ref& operator=(T* target) {
    Set(target);
    return *this;
  }

  // The object, or null when absent.
  T* Get() const { return _life && _life->target ? _ptr : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  void Reset() { Set(nullptr); }

  // Identity comparison; two absent Refs are equal.
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  void Set(T* target) {
    Lifeline* l = target ? static_cast<const Object*>(target)->lifeline() : nullptr;
    Lifeline::Acquire(l);
    Lifeline::Release(_life);
    _ptr = target;
    _life = l;
  }

  T* _ptr = nullptr;
  Lifeline* _life = nullptr;
};

}  // namespace Pelmora::Platform
