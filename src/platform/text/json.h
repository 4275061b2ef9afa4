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
// optionals as null. Reading accepts what older saves lack: a missing (or null) member keeps the
// default of a new record, and unknown members are ignored. A member that is there must fit: one of
// the wrong type, or a number outside its type's range (3e9 for an int, 2.5 for a count), makes the
// whole record unreadable (nullopt), as does text that is not JSON or not an object. Any other field
// type (a string, a list...) reads strictly too: nullopt unless it fits.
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
