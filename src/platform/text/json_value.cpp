/*
 * Implements JsonView and JsonValue over nlohmann::json, so that callers need no library header. A
 * view carries a pointer to a library value, cast to JsonNode; a JsonValue builds the library
 * value inside its own m_storage and destroys it there. Raw, View and Wrap from json_internal.h
 * convert between the two worlds. View methods test the kind before they read, so a wrong kind
 * gives a neutral result instead of a library exception.
 */
#include "platform/text/json_value.h"

#include <fstream>
#include <new>
#include <sstream>

#include "platform/text/json_internal.h"

namespace bg {

// Placement new below writes into m_storage, so a library value that is larger or needs stricter
// alignment must stop the build here.
static_assert(sizeof(Json) <= sizeof(JsonValue) && alignof(Json) <= 8,
              "JsonValue keeps the library's value in place; grow its storage");

namespace {
// Undoes the cast made by View(); the pointer must not be null, which callers test first.
const Json& N(const JsonNode* n) { return *reinterpret_cast<const Json*>(n); }
// get_string returns a reference, so its empty answer needs an object that outlives the call.
const std::string kEmpty;
}  // namespace

// ---- views ---------------------------------------------------------------------------------------

bool JsonView::is_null() const { return m_node && N(m_node).is_null(); }
bool JsonView::is_boolean() const { return m_node && N(m_node).is_boolean(); }
bool JsonView::is_number() const { return m_node && N(m_node).is_number(); }
bool JsonView::is_number_integer() const { return m_node && N(m_node).is_number_integer(); }
bool JsonView::is_number_unsigned() const { return m_node && N(m_node).is_number_unsigned(); }
bool JsonView::is_number_float() const { return m_node && N(m_node).is_number_float(); }
bool JsonView::is_string() const { return m_node && N(m_node).is_string(); }
bool JsonView::is_array() const { return m_node && N(m_node).is_array(); }
bool JsonView::is_object() const { return m_node && N(m_node).is_object(); }

bool JsonView::get_bool() const { return is_boolean() && N(m_node).get<bool>(); }
double JsonView::get_double() const { return is_number() ? N(m_node).get<double>() : 0.0; }
// Any kind of number converts: 2.7 reads as 2 here.
int64_t JsonView::get_int64() const { return is_number() ? N(m_node).get<int64_t>() : 0; }
uint64_t JsonView::get_uint64() const { return is_number() ? N(m_node).get<uint64_t>() : 0; }
const std::string& JsonView::get_string() const {
  return is_string() ? *N(m_node).get_ptr<const Json::string_t*>() : kEmpty;
}

size_t JsonView::size() const {
  if (!m_node) return 0;
  const Json& j = N(m_node);
  return j.is_array() || j.is_object() ? j.size() : 0;
}

JsonView JsonView::operator[](size_t i) const {
  if (!m_node) return {};
  const Json& j = N(m_node);
  if (!j.is_array() || i >= j.size()) return {};
  return View(j[i]);
}

JsonView JsonView::find(std::string_view key) const {
  if (!m_node) return {};
  const Json& j = N(m_node);
  if (!j.is_object()) return {};
  const auto& members = *j.get_ptr<const Json::object_t*>();
  // The map compares string_view keys directly, so no temporary string is built.
  auto it = members.find(key);
  return it == members.end() ? JsonView() : View(it->second);
}

// The header's template passes its callable as a bare pointer, with a function that casts it back,
// so this loop can stay out of the header.
void JsonView::ForEachMemberImpl(void (*call)(void*, std::string_view, JsonView), void* fn) const {
  if (!is_object()) return;
  for (const auto& [key, value] : *N(m_node).get_ptr<const Json::object_t*>()) call(fn, key, View(value));
}

// The replace handler matters: by default the library throws on text that is not valid UTF-8.
std::string JsonView::dump() const { return Raw(*this).dump(-1, ' ', false, Json::error_handler_t::replace); }

// ---- values --------------------------------------------------------------------------------------

JsonValue::JsonValue() { new (m_storage) Json(); }
JsonValue::JsonValue(bool b) { new (m_storage) Json(b); }
JsonValue::JsonValue(double d) { new (m_storage) Json(d); }
// Both forms of the integer arrive and the flag picks the true one: -5 comes with u =
// 18446744073709551611, so s is used, while the largest uint64_t comes with s = -1, so u is used.
JsonValue::JsonValue(Integer, bool isSigned, int64_t s, uint64_t u) {
  if (isSigned)
    new (m_storage) Json(s);
  else
    new (m_storage) Json(u);
}
JsonValue::JsonValue(std::string_view s) { new (m_storage) Json(std::string(s)); }
JsonValue::JsonValue(const JsonValue& o) { new (m_storage) Json(Raw(o)); }
// The source is left holding a null library value, still alive for its own destructor to end.
JsonValue::JsonValue(JsonValue&& o) noexcept { new (m_storage) Json(std::move(Raw(o))); }
JsonValue& JsonValue::operator=(const JsonValue& o) {
  // Assigns to the live value already in the storage, which releases its old content; constructing
  // over it would leak that.
  if (this != &o) Raw(*this) = Raw(o);
  return *this;
}
JsonValue& JsonValue::operator=(JsonValue&& o) noexcept {
  if (this != &o) Raw(*this) = std::move(Raw(o));
  return *this;
}
// The storage is raw bytes, so the library value's destructor has to be called by hand.
JsonValue::~JsonValue() { Raw(*this).~Json(); }

JsonValue JsonValue::Array() { return Wrap(Json::array()); }
JsonValue JsonValue::Object() { return Wrap(Json::object()); }

void JsonValue::push_back(JsonValue v) { Raw(*this).push_back(std::move(Raw(v))); }
// The target must be null or an object; on another kind, such as an array, the library throws. An
// existing key gets the new value.
void JsonValue::set(std::string_view key, JsonValue v) {
  Json& j = Raw(*this);
  if (j.is_null()) j = Json::object();
  j[std::string(key)] = std::move(Raw(v));
}

// The view points into this handle's storage, so it must not outlive the handle, and it sees later
// changes to it.
JsonView JsonValue::view() const { return View(Raw(*this)); }

std::string JsonValue::dump(int indent) const { return Raw(*this).dump(indent, ' ', false, Json::error_handler_t::replace); }

std::optional<JsonValue> JsonValue::Parse(std::string_view text, bool comments) {
  Json j = Json::parse(text.begin(), text.end(), nullptr, false, comments);
  if (j.is_discarded()) return std::nullopt;
  return Wrap(std::move(j));
}

std::optional<JsonValue> JsonValue::ParseFile(const std::string& path, bool comments) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  // An empty file gives empty text, which is not JSON, so the result is nullopt.
  return Parse(buffer.str(), comments);
}

}  // namespace bg
