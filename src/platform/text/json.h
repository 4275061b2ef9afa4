#pragma once
// Save records as JSON text, through the same field lists scenes use.
//
//   struct DayData {
//     int Day = 1;
//     void VisitFields(bg::FieldVisitor& v) { v.Field("Day", Day); }
//   };
//
//   std::string text = bg::ToJsonText(DayData{3});          // {"Day":3}
//   std::optional<DayData> d = bg::FromJsonText<DayData>(text);
//
// Members are named exactly as listed and written in name order, enums as their numbers, empty
// optionals as null. Reading is forgiving, as old saves need: a missing member, or one of the wrong
// type, keeps the default of a new record; unknown members are ignored. Only text that is not JSON
// at all (or not an object, for a record) gives nullopt. Any other field type (a string, a list...)
// reads strictly: nullopt unless it fits.
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/fields.h"

namespace bg {

namespace detail {
bool ReadJsonText(std::string_view text, void* value, const FieldCodec& codec, bool record);
std::string WriteJsonText(const void* value, const FieldCodec& codec);
}  // namespace detail

// Parses text into T; nullopt when the text is not JSON or does not fit T at all.
template <class T>
std::optional<T> FromJsonText(std::string_view text) {
  T value{};
  if (!detail::ReadJsonText(text, &value, CodecFor<T>(), detail::IsRecord<T>)) return std::nullopt;
  return value;
}

// Compact JSON text. Bytes that are not UTF-8 are replaced rather than failing the whole save.
template <class T>
std::string ToJsonText(const T& value) {
  return detail::WriteJsonText(&value, CodecFor<T>());
}

}  // namespace bg
