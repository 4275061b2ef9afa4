#pragma once
// JSON for save records and settings, over nlohmann-json.
//
//   struct DayData { int Day = 1; };
//   BG_RECORD(DayData, Day)          // at namespace scope, in the record's own namespace
//
//   std::string text = bg::ToJsonText(DayData{3});          // {"Day":3}
//   std::optional<DayData> d = bg::FromJsonText<DayData>(text);
//
// Members are named exactly as written. Reading is forgiving, as old saves need: a missing member,
// or one of the wrong type, keeps the default of a new record; unknown members are ignored.
// Only text that is not JSON at all (or not an object, for a record) gives nullopt.
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace bg::json_detail {

template <class T>
void ReadMember(const nlohmann::json& j, const char* name, T& out) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return;
  try {
    T value = it->template get<T>();
    out = std::move(value);
  } catch (const nlohmann::json::exception&) {
    // a member of the wrong type keeps its default
  }
}

template <class T>
concept Record = requires(const T& t) {
  { bg_record_tag(t) } -> std::same_as<std::true_type>;
};

}  // namespace bg::json_detail

#define BG_RECORD_WRITE_(m) bg_json_[#m] = bg_value_.m;
#define BG_RECORD_READ_(m) ::bg::json_detail::ReadMember(bg_json_, #m, bg_value_.m);

#define BG_RECORD(Type, ...)                                                          \
  [[maybe_unused]] std::true_type bg_record_tag(const Type&);                         \
  inline void to_json(nlohmann::json& bg_json_, const Type& bg_value_) {              \
    bg_json_ = nlohmann::json::object();                                              \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(BG_RECORD_WRITE_, __VA_ARGS__))          \
  }                                                                                   \
  inline void from_json(const nlohmann::json& bg_json_, Type& bg_value_) {            \
    bg_value_ = Type{};                                                               \
    if (!bg_json_.is_object()) return;                                                \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(BG_RECORD_READ_, __VA_ARGS__))           \
  }

namespace bg {

// Parses text into T; nullopt when the text is not JSON or does not fit T at all.
template <class T>
std::optional<T> FromJsonText(std::string_view text) {
  nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  if constexpr (json_detail::Record<T>) {
    if (!j.is_object()) return std::nullopt;
  }
  try {
    return j.get<T>();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// Compact JSON text. Bytes that are not UTF-8 are replaced rather than failing the whole save.
template <class T>
std::string ToJsonText(const T& value) {
  nlohmann::json j = value;
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace bg
