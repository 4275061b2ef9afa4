#pragma once
// JSON for game code, without the JSON library in sight.
//
// Two small handles stand for a value of the library the platform parses with:
//
//   JsonView   reads: a non-owning view of a parsed value (what field readers and content readers
//              get). Cheap to copy; valid while the value it views lives. A view of nothing (a
//              member that is not there) answers false to exists() and to every is_...() test.
//   JsonValue  owns: values being written (records, field lists) and parsed documents. The library's
//              value sits inside it in place, so making one costs no allocation of its own.
//
//   std::optional<bg::JsonValue> doc = bg::JsonValue::Parse(text);
//   if (doc && doc->view().is_object())
//     for (bg::JsonView t : doc->view().find("textures")) Use(t.value("name", ""), t.value("size", 128));
//
// The functions are defined in json_value.cpp over the library; platform sources reach the
// library's value behind a handle through platform/text/json_internal.h, which game code never
// includes, so the library stays a detail of the platform.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace bg {

struct JsonNode;  // the library's value; only platform sources see what it is
class JsonValue;

class JsonView {
 public:
  JsonView() = default;
  explicit JsonView(const JsonNode* node) : m_node(node) {}

  bool exists() const { return m_node != nullptr; }
  explicit operator bool() const { return exists(); }
  const JsonNode* node() const { return m_node; }

  bool is_null() const;
  bool is_boolean() const;
  bool is_number() const;
  bool is_number_integer() const;   // a whole number as written (signed or unsigned)
  bool is_number_unsigned() const;  // a whole number without a sign
  bool is_number_float() const;     // a number written with a fraction or exponent
  bool is_string() const;
  bool is_array() const;
  bool is_object() const;

  // The value as the type asked for; 0, false or "" when it is of another kind.
  bool get_bool() const;
  double get_double() const;
  int64_t get_int64() const;
  uint64_t get_uint64() const;
  const std::string& get_string() const;

  // Elements of an array or members of an object; 0 for anything else.
  size_t size() const;
  bool empty() const { return size() == 0; }
  // Element i of an array; a view of nothing past the end or when this is not an array.
  JsonView operator[](size_t i) const;
  // Member key of an object; a view of nothing when it is missing or this is not an object.
  JsonView find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key).exists(); }

  // Member key as T, or def when it is missing or of another kind (numbers convert to numbers).
  template <class T>
  T value(std::string_view key, T def) const {
    return find(key).as<T>(def);
  }
  std::string value(std::string_view key, const char* def) const { return find(key).as<std::string>(def); }
  // This value as T, or def when it is of another kind.
  template <class T>
  T as(T def) const;

  // Calls f(key, value) for each member of an object, in key order.
  template <class F>
  void ForEachMember(F&& f) const {
    ForEachMemberImpl(
        [](void* fn, std::string_view key, JsonView value) { (*static_cast<std::remove_reference_t<F>*>(fn))(key, value); },
        &f);
  }

  // Array elements in order (nothing for a value that is not an array): for (JsonView e : view).
  class Iterator {
   public:
    Iterator(const JsonView* array, size_t i) : m_array(array), m_i(i) {}
    JsonView operator*() const { return (*m_array)[m_i]; }
    Iterator& operator++() {
      ++m_i;
      return *this;
    }
    bool operator!=(const Iterator& o) const { return m_i != o.m_i; }

   private:
    const JsonView* m_array;
    size_t m_i;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, is_array() ? size() : 0); }

  // Compact text of the value ("null" for a view of nothing).
  std::string dump() const;

 private:
  void ForEachMemberImpl(void (*call)(void*, std::string_view, JsonView), void* fn) const;
  const JsonNode* m_node = nullptr;
};

class JsonValue {
 public:
  JsonValue();  // null
  JsonValue(std::nullptr_t) : JsonValue() {}
  JsonValue(bool b);
  JsonValue(double d);
  JsonValue(float f) : JsonValue(static_cast<double>(f)) {}
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  JsonValue(T v) : JsonValue(Integer{}, std::is_signed_v<T>, static_cast<int64_t>(v), static_cast<uint64_t>(v)) {}
  JsonValue(const char* s) : JsonValue(std::string_view(s)) {}
  JsonValue(std::string_view s);
  JsonValue(const std::string& s) : JsonValue(std::string_view(s)) {}
  JsonValue(const JsonValue& o);
  JsonValue(JsonValue&& o) noexcept;
  JsonValue& operator=(const JsonValue& o);
  JsonValue& operator=(JsonValue&& o) noexcept;
  ~JsonValue();

  static JsonValue Array();
  static JsonValue Object();

  // Appends to an array (a null value becomes an array first).
  void push_back(JsonValue v);
  // Sets member key of an object (a null value becomes an object first).
  void set(std::string_view key, JsonValue v);

  JsonView view() const;
  operator JsonView() const { return view(); }

  // Compact text (indent < 0) or indented; bytes that are not UTF-8 are replaced, never an error.
  std::string dump(int indent = -1) const;

  // Parses text; nullopt when it is not JSON. comments: // and /* */ comments are allowed.
  static std::optional<JsonValue> Parse(std::string_view text, bool comments = false);
  // Reads and parses a file; nullopt when it cannot be read or is not JSON.
  static std::optional<JsonValue> ParseFile(const std::string& path, bool comments = false);

 private:
  struct Integer {};
  JsonValue(Integer, bool isSigned, int64_t s, uint64_t u);
  friend struct JsonAccess;
  alignas(8) unsigned char m_storage[16];
};

template <class T>
T JsonView::as(T def) const {
  if constexpr (std::is_same_v<T, bool>) {
    return is_boolean() ? get_bool() : def;
  } else if constexpr (std::is_arithmetic_v<T>) {
    if (is_number_unsigned()) return static_cast<T>(get_uint64());
    if (is_number_integer()) return static_cast<T>(get_int64());
    if (is_number_float()) return static_cast<T>(get_double());
    return def;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return is_string() ? get_string() : def;
  } else if constexpr (std::is_same_v<T, JsonView>) {
    return exists() ? *this : def;
  } else {
    static_assert(std::is_same_v<T, void>, "JsonView::as reads bool, numbers, std::string and JsonView");
  }
}

}  // namespace bg
