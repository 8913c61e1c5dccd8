#pragma once
// Controllers of one instance, looked up by type or by (type, tag).
//
// A registration holds either a built controller (put) or a factory that
// builds it at the first look-up (lazyPut); a factory may itself look up
// other controllers. Looking up what is not registered is an error
// (ControllerNotFound). Removing a built controller runs its close hook (a
// member `void onClose()`, when the type has one) and then destroys it.
// Registering a (type, tag) that is already registered changes nothing and
// returns false.
//
// Threads: GUI thread only.

#include <QString>

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <vector>

namespace zr {

class ControllerNotFound : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ControllerRegistry {
 public:
  ControllerRegistry() = default;
  ~ControllerRegistry();
  ControllerRegistry(const ControllerRegistry&) = delete;
  ControllerRegistry& operator=(const ControllerRegistry&) = delete;

  template <class T>
  T& put(std::unique_ptr<T> controller, const QString& tag = {}) {
    Key key{typeid(T), tag};
    if (!entries_.contains(key)) {
      Entry entry = makeEntry<T>(nullptr);
      entry.instance = std::shared_ptr<void>(std::move(controller));
      insert(key, std::move(entry));
    }
    return *static_cast<T*>(resolve(key, typeid(T).name()));
  }

  template <class T>
  bool lazyPut(std::function<std::unique_ptr<T>()> factory, const QString& tag = {}) {
    Key key{typeid(T), tag};
    if (entries_.contains(key)) return false;
    insert(key, makeEntry<T>(std::move(factory)));
    return true;
  }

  // Registers T's default construction.
  template <class T>
    requires std::default_initializable<T>
  bool lazyPut(const QString& tag = {}) {
    return lazyPut<T>([] { return std::make_unique<T>(); }, tag);
  }

  // The controller, built now when only its factory was registered.
  template <class T>
  T& find(const QString& tag = {}) {
    return *static_cast<T*>(resolve(Key{typeid(T), tag}, typeid(T).name()));
  }

  template <class T>
  bool isRegistered(const QString& tag = {}) const {
    return entries_.contains(Key{typeid(T), tag});
  }

  // True when registered and already built.
  template <class T>
  bool isBuilt(const QString& tag = {}) const {
    auto it = entries_.find(Key{typeid(T), tag});
    return it != entries_.end() && it->second.instance != nullptr;
  }

  // Removes the registration; a built controller is closed and destroyed.
  // Returns false when nothing was registered.
  template <class T>
  bool remove(const QString& tag = {}) {
    return removeKey(Key{typeid(T), tag});
  }

  // Removes every registration, the latest first.
  void removeAll();

 private:
  struct Key {
    std::type_index type;
    QString tag;
    bool operator<(const Key& other) const {
      if (type != other.type) return type < other.type;
      return tag < other.tag;
    }
  };
  struct Entry {
    std::function<std::shared_ptr<void>()> factory;
    std::function<void(void*)> close;
    std::shared_ptr<void> instance;
    bool building = false;
    quint64 order = 0;
  };

  template <class T>
  static Entry makeEntry(std::function<std::unique_ptr<T>()> factory) {
    Entry entry;
    if (factory) {
      entry.factory = [factory = std::move(factory)]() -> std::shared_ptr<void> {
        return std::shared_ptr<T>(factory());
      };
    }
    entry.close = [](void* object) {
      if constexpr (requires(T& t) { t.onClose(); }) static_cast<T*>(object)->onClose();
    };
    return entry;
  }

  void insert(const Key& key, Entry entry);
  void* resolve(const Key& key, const char* typeName);
  bool removeKey(const Key& key);

  std::map<Key, Entry> entries_;
  quint64 nextOrder_ = 0;
};

}  // namespace zr
