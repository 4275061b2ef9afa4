#pragma once
// Names of enum values, listed once beside the values.
//
//   BG_ENUM(Sex, int32_t, Male, Female);               // declares the enum and its names together
//   BG_ENUM(Kind, int32_t, RedSkin = 1, Rash = 4);     // chosen numbers (whole number literals)
//
// For an enum declared elsewhere, or whose written names differ from its members' names:
//
//   BG_ENUM_NAMES(Mode, "fixed", "dynamic");           // members counting up from 0, in order
//   BG_ENUM_VALUES(Kind, {1, "RedSkin"}, {4, "Rash"});
//
// bg::EnumToName and bg::EnumFromName look the names up; scene fields read and write enums by them.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bg {

struct EnumName {
  int64_t value;
  const char* name;
};

namespace detail {
template <class E>
std::vector<EnumName> SequentialNames(std::initializer_list<const char*> names) {
  std::vector<EnumName> out;
  int64_t v = 0;
  for (const char* n : names) out.push_back({v++, n});
  return out;
}
// The members of an enum's written list ("A, B = 4, C"): each name with its number. The names
// point into list, which the list is cut up for and must outlive them.
std::vector<EnumName> ParseEnumList(std::string& list);
template <class E>
concept HasEnumNames = requires { BgEnumNames(static_cast<E*>(nullptr)); };
}  // namespace detail

}  // namespace bg

// Declares enum class Type : Base with the members listed, and their names from the same list.
#define BG_ENUM(Type, Base, ...)                                                             \
  enum class Type : Base { __VA_ARGS__ };                                                    \
  [[maybe_unused]] inline const std::vector<::bg::EnumName>& BgEnumNames(Type*) {           \
    static std::string list = #__VA_ARGS__;                                                  \
    static const std::vector<::bg::EnumName> names = ::bg::detail::ParseEnumList(list);     \
    return names;                                                                            \
  }
// Names for an enum whose members count up from 0, in order. Put at namespace scope next to the enum.
#define BG_ENUM_NAMES(Type, ...)                                                            \
  [[maybe_unused]] inline const std::vector<::bg::EnumName>& BgEnumNames(Type*) {          \
    static const std::vector<::bg::EnumName> names = ::bg::detail::SequentialNames<Type>({__VA_ARGS__}); \
    return names;                                                                           \
  }
// Names for an enum with chosen values.
#define BG_ENUM_VALUES(Type, ...)                                                           \
  [[maybe_unused]] inline const std::vector<::bg::EnumName>& BgEnumNames(Type*) {          \
    static const std::vector<::bg::EnumName> names = {__VA_ARGS__};                         \
    return names;                                                                           \
  }

namespace bg {

// The name of an enum value, or null when it has none.
template <class E>
const char* EnumToName(E value) {
  if constexpr (detail::HasEnumNames<E>) {
    for (const EnumName& n : BgEnumNames(static_cast<E*>(nullptr)))
      if (n.value == static_cast<int64_t>(value)) return n.name;
  }
  return nullptr;
}

// The enum value with this name, or nullopt when none has it.
template <class E>
std::optional<E> EnumFromName(std::string_view name) {
  if constexpr (detail::HasEnumNames<E>) {
    for (const EnumName& n : BgEnumNames(static_cast<E*>(nullptr)))
      if (name == n.name) return static_cast<E>(n.value);
  }
  return std::nullopt;
}

}  // namespace bg
