#pragma once
// Base of everything that lives in a scene, and the weak reference that goes null when it dies.
#include <memory>
#include <string>
#include <type_traits>

namespace bg {

class Object {
 public:
  Object() = default;
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // True once Destroy was called on it (it still lives until the end of the frame).
  bool destroyRequested() const { return m_destroyRequested; }

  const std::shared_ptr<char>& lifeToken() const { return m_life; }

 protected:
  friend class World;
  bool m_destroyRequested = false;

 private:
  std::shared_ptr<char> m_life = std::make_shared<char>(0);
};

// A pointer that reads null once its object has been deleted, so scene fields that point at other
// objects never dangle.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : m_ptr(p) {
    if (p) m_life = static_cast<const Object*>(p)->lifeToken();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return m_life.expired() ? nullptr : m_ptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }
  void reset() { *this = Ref(); }

  // Comparisons with a raw pointer take it exactly as it is (T*, const T* or a derived pointer), so
  // they are always a better match than turning the Ref into a pointer for the built-in ==.
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, const T*>>>
  friend bool operator==(const Ref& a, U* b) {
    return a.get() == static_cast<const T*>(b);
  }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T* m_ptr = nullptr;
  std::weak_ptr<char> m_life;
};

}  // namespace bg
