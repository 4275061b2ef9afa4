#pragma once
// A change notification with any number of listeners, each removable by the token it got.
// Raising with no listener does nothing; listeners may unsubscribe (themselves or others) or
// subscribe new ones while the event is being raised.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace bg {

class EventToken {
 public:
  EventToken() = default;
  explicit EventToken(uint64_t id) : m_id(id) {}
  uint64_t id() const { return m_id; }
  explicit operator bool() const { return m_id != 0; }
  friend bool operator==(EventToken a, EventToken b) { return a.m_id == b.m_id; }

 private:
  uint64_t m_id = 0;
};

template <class... Args>
class Event {
 public:
  using Token = EventToken;
  using Listener = std::function<void(Args...)>;

  Event() = default;
  // A copied event would share or lose listeners silently; events stay with their owner.
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;

  Token Subscribe(Listener listener) {
    if (!listener) return Token();
    State& s = state();
    const uint64_t id = ++s.nextId;
    s.listeners.push_back({id, std::move(listener)});
    return Token(id);
  }

  void Unsubscribe(Token token) {
    if (!m_state || !token) return;
    for (auto& entry : m_state->listeners)
      if (entry.id == token.id()) {
        entry.id = 0;  // dropped now, erased once no raise is walking the list
        entry.fn = nullptr;
      }
    Compact(*m_state);
  }

  void Clear() {
    if (!m_state) return;
    for (auto& entry : m_state->listeners) {
      entry.id = 0;
      entry.fn = nullptr;
    }
    Compact(*m_state);
  }

  void Invoke(Args... args) const {
    if (!m_state || m_state->listeners.empty()) return;
    // Hold the state so a listener that destroys the event's owner does not pull it away mid-raise.
    std::shared_ptr<State> keep = m_state;
    ++keep->raising;
    const size_t count = keep->listeners.size();  // listeners added during the raise wait for the next
    for (size_t i = 0; i < count; ++i) {
      if (keep->listeners[i].id == 0) continue;
      Listener fn = keep->listeners[i].fn;  // a copy: the listener may unsubscribe itself
      fn(args...);
    }
    --keep->raising;
    Compact(*keep);
  }
  void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

  size_t listenerCount() const {
    if (!m_state) return 0;
    size_t n = 0;
    for (auto& entry : m_state->listeners) n += entry.id != 0;
    return n;
  }

 private:
  struct Entry {
    uint64_t id;
    Listener fn;
  };
  struct State {
    std::vector<Entry> listeners;
    uint64_t nextId = 0;
    int raising = 0;
  };
  State& state() {
    if (!m_state) m_state = std::make_shared<State>();
    return *m_state;
  }
  static void Compact(State& s) {
    if (s.raising > 0) return;
    std::erase_if(s.listeners, [](const Entry& e) { return e.id == 0; });
  }

  std::shared_ptr<State> m_state;
};

}  // namespace bg
