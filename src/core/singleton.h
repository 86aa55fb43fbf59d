#pragma once
// Component bases that make one component of a type reachable through a static Instance.
//
// StaticInstance<T>: the most recently created T is registered.
// Singleton<T>: the first T created is registered; later ones destroy their object.
// PersistentSingleton<T>: a Singleton whose object survives scene loads.
//
// Instance reads as absent until a T registers, after the application quits, and once the
// registered object has been destroyed (a scene change, for a non-persistent manager).
// Derived classes that override Awake call the base's Awake first.

#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene_manager.h"

namespace Pelmora::HCPelmoraCore {

template <class T>
class StaticInstance : public Platform::Component {
 public:
  // The registered component, or null.
  static T* Instance() { return _instance.Get(); }

 protected:
  // Registers this component, whatever was registered before.
  void Awake() override {
    (void)_resetRegistered;  // makes the registration part of every T that can register
    _instance = static_cast<T*>(this);
  }
  // Clears the registration and destroys this component's object.
  void OnApplicationQuit() override {
    _instance.Reset();
    Platform::Destroy(gameObject());
  }

 private:
  static inline Platform::Ref<T> _instance;
  // The engine's Reset forgets the registration; hooked when the program starts, for every T.
  static inline const bool _resetRegistered = Platform::Engine::AddResetHook([] { _instance.Reset(); });
};

template <class T>
class Singleton : public StaticInstance<T> {
 protected:
  void Awake() override {
    if (StaticInstance<T>::Instance()) {
      Platform::Destroy(this->gameObject());
      return;
    }
    StaticInstance<T>::Awake();
  }
};

template <class T>
class PersistentSingleton : public Singleton<T> {
 protected:
  void Awake() override {
    if (!StaticInstance<T>::Instance()) {
      Singleton<T>::Awake();
      Platform::SceneManager::DontDestroyOnLoad(this->gameObject());
    } else {
      Platform::Destroy(this->gameObject());
    }
  }
};

}  // namespace Pelmora::HCPelmoraCore
