#pragma once
// Platform-only: the JSON library's value behind JsonView and JsonValue. Platform sources (and
// tests) include this to parse and walk documents with the library directly and hand views of them
// to field readers; game code includes platform/text/json_value.h instead and never sees the
// library (tests/game_includes_check.cmake checks).
#include <new>

#include <nlohmann/json.hpp>

#include "platform/text/json_value.h"

namespace bg {

using Json = nlohmann::json;

struct JsonAccess {
  static Json& Raw(JsonValue& v) { return *std::launder(reinterpret_cast<Json*>(v.m_storage)); }
  static const Json& Raw(const JsonValue& v) { return *std::launder(reinterpret_cast<const Json*>(v.m_storage)); }
};

namespace detail {
// "a string \"fast\"", "a number 3", "an object"... for error messages (fields.cpp).
std::string Describe(const Json& j);
}  // namespace detail

// The library's value behind a handle. A view of nothing reads as a null value.
inline const Json& Raw(JsonView v) {
  static const Json kNothing;
  return v.exists() ? *reinterpret_cast<const Json*>(v.node()) : kNothing;
}
inline Json& Raw(JsonValue& v) { return JsonAccess::Raw(v); }
inline const Json& Raw(const JsonValue& v) { return JsonAccess::Raw(v); }

// A view of a library value (which must outlive the view).
inline JsonView View(const Json& j) { return JsonView(reinterpret_cast<const JsonNode*>(&j)); }
// A handle owning the library value j.
inline JsonValue Wrap(Json j) {
  JsonValue v;
  Raw(v) = std::move(j);
  return v;
}
// The library value out of a handle.
inline Json Unwrap(JsonValue v) { return std::move(Raw(v)); }

}  // namespace bg
