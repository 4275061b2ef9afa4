/*
 * Loads, saves, copies and remaps fields by handing a visitor to the field list of a component or
 * record. For each field the visitor gets a name, an untyped pointer and a codec, and picks which
 * codec function to run. Records nested in a field come back in through ReadRecord, WriteRecord
 * and RemapRecord. A read reports through FieldReadContext: once an error is set, ReadVisitor
 * leaves the remaining fields untouched. References are not resolved here; DeferRef queues them
 * with the address to fill, so that address must stay valid until the queue is worked off.
 */
#include "platform/scene/fields.h"

#include "platform/text/json_internal.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bg {
namespace detail {
// View(j) selects the JsonView overload, so this forwards to it and does not call itself.
std::string Describe(const Json& j) { return Describe(View(j)); }
}  // namespace detail

// ---- read context ---------------------------------------------------------------------------------

bool FieldReadContext::Fail(const std::string& message) {
  // The place is worked out at the moment of failure, so Fail has to run before the path entry of
  // the bad value is popped.
  if (m_error.empty()) m_error = Where() + ": " + message;
  return false;
}

bool FieldReadContext::FailAt(const std::string& where, const std::string& message) {
  // Takes the place from the caller, for a fault found after the path has moved on, such as one in
  // a PendingRef that saved its where.
  if (m_error.empty()) m_error = where + ": " + message;
  return false;
}

void FieldReadContext::Warn(const std::string& message) { m_warnings.push_back(Where() + ": " + message); }

std::string FieldReadContext::Where() const {
  std::string out = file.empty() ? std::string("(no file)") : file;
  if (!object.empty()) out += ": object '" + object + "'";
  std::string path;
  for (const std::string& part : m_path) {
    if (!path.empty() && part[0] != '[') path += '.';
    path += part;
  }
  if (!component.empty()) {
    out += ", " + component;
    if (!path.empty()) out += "." + path;
  } else if (!path.empty()) {
    out += ", " + path;
  }
  return out;
}

bool FieldReadContext::DeferRef(JsonView view, void* out, RefResolver resolve) {
  const Json& in = Raw(view);
  // Null succeeds without queueing anything, even when allowRefs is false; the Ref trait has
  // already reset the field, so it stays empty.
  if (in.is_null()) return true;
  const auto ref = in.is_object() ? in.find("ref") : in.end();
  // The test against end() must come before ref is dereferenced.
  if (!in.is_object() || ref == in.end() || !ref->is_string())
    return Fail("expected a reference {\"ref\": \"id\"} or null, got " + detail::Describe(in));
  std::string component;
  if (auto c = in.find("component"); c != in.end()) {
    if (!c->is_string()) return Fail("\"component\" of a reference must be a type name");
    component = c->get<std::string>();
  }
  // Checked after the shape, so a malformed reference is reported as malformed even where
  // references are not allowed.
  if (!allowRefs) return Fail("references to other objects can only be read in a scene or prefab file");
  // Where(), owner and the first path part are saved now because all three will have changed by
  // the time the reference is resolved. The first part is the top-level field, so a reference at
  // m_List[2] is filed under m_List and DropPending finds it by that name.
  m_pending.push_back(
      {out, resolve, ref->get<std::string>(), std::move(component), Where(), owner, m_path.empty() ? "" : m_path[0]});
  return true;
}

void FieldReadContext::DropPending(const Component* c, std::string_view field) {
  m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                 [&](const PendingRef& p) { return p.owner == c && p.field == field; }),
                  m_pending.end());
}

// ---- helpers ----------------------------------------------------------------------------------------

namespace detail {

std::string Describe(JsonView view) {
  const Json& j = Raw(view);
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case Json::value_t::string: {
      std::string s = j.get<std::string>();
      // A string of 40 bytes is kept whole; a longer one is cut to 37 plus three dots, again 40.
      if (s.size() > 40) s = s.substr(0, 37) + "...";
      return "a string \"" + s + "\"";
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number " + j.dump();
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array of " + std::to_string(j.size());
    default: return "a value of another kind";
  }
}

// Delivers the value in both signed and unsigned form, and the caller takes the one that matches
// its type. The bounds are split the same way so that one function can cover the lowest int64_t
// and the highest uint64_t.
bool ReadInteger(JsonView view, int64_t min, uint64_t max, int64_t& s, uint64_t& u, FieldReadContext& ctx) {
  const Json& j = Raw(view);
  const std::string range = " is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")";
  // Must be tested first, because is_number_integer is also true for unsigned numbers.
  if (j.is_number_unsigned()) {
    u = j.get<uint64_t>();
    if (u > max) return ctx.Fail(j.dump() + range);
    s = static_cast<int64_t>(u);
    return true;
  }
  if (j.is_number_integer()) {
    s = j.get<int64_t>();
    // The s > 0 test keeps negatives out of the unsigned comparison. For a range of -128 to 127,
    // -5 would otherwise turn into a huge unsigned number and be refused.
    if (s < min || (s > 0 && static_cast<uint64_t>(s) > max)) return ctx.Fail(j.dump() + range);
    u = static_cast<uint64_t>(s);
    return true;
  }
  if (j.is_number_float()) {
    const double d = j.get<double>();
    // 3.0 is accepted as 3, while 3.5 is refused and not rounded.
    if (d != std::floor(d)) return ctx.Fail("expected a whole number, got " + Describe(j));
    if (d < static_cast<double>(min) || d > static_cast<double>(max)) return ctx.Fail(j.dump() + range);
    s = static_cast<int64_t>(d);
    // Converting a negative double to an unsigned type is undefined, so it is raised to 0 first:
    // -2.0 gives s = -2 and u = 0.
    u = static_cast<uint64_t>(std::max(d, 0.0));
    return true;
  }
  return ctx.Fail("expected a whole number, got " + Describe(j));
}

bool ReadFloat(JsonView view, double& out, FieldReadContext& ctx) {
  const Json& j = Raw(view);
  if (!j.is_number()) return ctx.Fail("expected a number, got " + Describe(j));
  out = j.get<double>();
  return true;
}

bool ReadFloats(JsonView view, float* out, int count, FieldReadContext& ctx) {
  const Json& j = Raw(view);
  if (!j.is_array() || j.size() != static_cast<size_t>(count))
    return ctx.Fail("expected an array of " + std::to_string(count) + " numbers, got " + Describe(j));
  // Elements before a bad one have already been stored when this fails, so ReadQuat and ReadColor
  // read into local arrays and leave their target alone until all numbers are in.
  for (int i = 0; i < count; ++i) {
    if (!j[i].is_number()) return ctx.Fail("expected numbers, got " + Describe(j[i]) + " at [" + std::to_string(i) + "]");
    out[i] = j[i].get<float>();
  }
  return true;
}

JsonValue WriteFloats(const float* v, int count) {
  Json out = Json::array();
  for (int i = 0; i < count; ++i) out.push_back(v[i]);
  return Wrap(std::move(out));
}

// The array length picks the meaning: three numbers are Euler degrees, four are a quaternion.
bool ReadQuat(JsonView view, glm::quat& q, FieldReadContext& ctx) {
  const Json& j = Raw(view);
  if (j.is_array() && j.size() == 3) {
    float e[3];
    if (!ReadFloats(view, e, 3, ctx)) return false;
    q = EulerDegrees({e[0], e[1], e[2]});
    return true;
  }
  if (j.is_array() && j.size() == 4) {
    float v[4];
    if (!ReadFloats(view, v, 4, ctx)) return false;
    // The file order is x, y, z, w, but the glm constructor takes w first.
    const glm::quat raw(v[3], v[0], v[1], v[2]);
    const float length = glm::length(raw);
    if (length < 1e-6f) return ctx.Fail("a rotation quaternion cannot be all zeros");
    // Unit quaternions are kept bit for bit so written files read back the same.
    q = std::abs(length - 1.0f) < 1e-5f ? raw : raw / length;
    return true;
  }
  return ctx.Fail("expected a rotation: [x, y, z] Euler degrees or [x, y, z, w], got " + Describe(j));
}

bool ReadColor(JsonView view, Color& c, FieldReadContext& ctx) {
  const Json& j = Raw(view);
  if (j.is_string()) {
    const std::optional<Color> parsed = Color::FromHex(j.get<std::string>());
    if (!parsed) return ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + Describe(j));
    c = *parsed;
    return true;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // A three-number colour leaves the last entry at 1, so it is opaque. The numbers are not
    // limited to the range 0 to 1.
    float v[4] = {1, 1, 1, 1};
    if (!ReadFloats(view, v, static_cast<int>(j.size()), ctx)) return false;
    c = Color(v[0], v[1], v[2], v[3]);
    return true;
  }
  return ctx.Fail("expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], got " + Describe(j));
}

JsonValue WriteColor(const Color& c) {
  const std::string hex = c.ToHex();
  // FromHex returns an optional, and an empty one compares unequal to c, so that case also falls
  // through to the array form, which ReadColor accepts.
  if (Color::FromHex(hex) == c) return hex;  // hex only when it loses nothing
  return Wrap(Json::array({c.r, c.g, c.b, c.a}));
}

// Names must match exactly, and the first match wins. A number is taken without checking that some
// name has that value. names may be null for an enum without a name table.
bool ReadEnum(JsonView view, const std::vector<EnumName>* names, int64_t& out, FieldReadContext& ctx) {
  const Json& j = Raw(view);
  if (j.is_string()) {
    const std::string text = j.get<std::string>();
    if (!names) return ctx.Fail("this enum has no names; give its number, got " + Describe(j));
    for (const EnumName& n : *names)
      if (text == n.name) {
        out = n.value;
        return true;
      }
    std::string known;
    for (const EnumName& n : *names) known += (known.empty() ? "" : ", ") + std::string(n.name);
    return ctx.Fail("unknown value \"" + text + "\" (expected one of " + known + ")");
  }
  uint64_t unused = 0;
  // Checked here, ahead of ReadInteger, so that the message can mention value names when there are
  // some.
  if (!j.is_number())
    return ctx.Fail("expected " + std::string(names ? "a value name or " : "") + "a number, got " + Describe(j));
  return ReadInteger(view, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), out, unused, ctx);
}

JsonValue WriteRef(const Object* target, FieldWriteContext& ctx) {
  if (!target) return JsonValue();
  // The target is either an object or a component; a component is written as the id of the object
  // that holds it plus its type name.
  const GameObject* go = dynamic_cast<const GameObject*>(target);
  const Component* component = go ? nullptr : dynamic_cast<const Component*>(target);
  if (component) go = component->gameObject();
  // Calling an empty std::function throws, so an unset idOf is treated like an object without an
  // id.
  const std::string id = go && ctx.idOf ? ctx.idOf(go) : std::string();
  if (id.empty()) {
    // The null returned here looks like an ordinary empty reference, so the caller has to check
    // ctx.error to notice the failure. The first error is kept.
    if (ctx.error.empty())
      ctx.error = "a reference points at '" + (go ? go->name : std::string("?")) + "', which is not in this file";
    return JsonValue();
  }
  Json out = {{"ref", id}};
  // A Transform needs no type name, since Ref<Transform> resolves from the object alone.
  if (component && !dynamic_cast<const Transform*>(component)) out["component"] = component->TypeName();
  return Wrap(std::move(out));
}

// Null means "not in the map". Ref's Remap then leaves the reference as it was, so one that leads
// outside the copied hierarchy still points at the original.
Object* RemapObject(const Object* target, const RefRemap& map) {
  if (!target) return nullptr;
  auto it = map.find(target);
  return it == map.end() ? nullptr : it->second;
}

std::string DemangledName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string full = status == 0 && demangled ? demangled.get() : type.name();
  // Keeps what follows the last "::", so "bg::Door" becomes "Door".
  const size_t colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

// The view must hold a string, as get<std::string> throws on other kinds; the asset trait checks
// this before calling.
bool UnknownAsset(JsonView view, const std::type_info& type, FieldReadContext& ctx) {
  const Json& j = Raw(view);
  return ctx.Fail("unknown " + DemangledName(type) + " asset \"" + j.get<std::string>() + "\"");
}

}  // namespace detail

// ---- visitors -----------------------------------------------------------------------------------------

namespace {

// Looks up each declared field in one JSON object and remembers the names asked for, so that
// leftover keys can be reported. It holds references to the object and context, which must outlive
// it.
class ReadVisitor final : public FieldVisitor {
 public:
  ReadVisitor(const Json& values, FieldReadContext& ctx, bool partial)
      : m_values(values), m_ctx(ctx), m_partial(partial) {}

  // Call only after the field list has been visited; before that m_seen is empty and each key not
  // in ignore would be reported.
  void WarnUnknown(std::initializer_list<std::string_view> ignore) {
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
      const std::string& key = it.key();
      if (std::find(ignore.begin(), ignore.end(), key) != ignore.end()) continue;
      if (std::find(m_seen.begin(), m_seen.end(), key) != m_seen.end()) continue;
      m_ctx.Warn("unknown field \"" + key + "\" (a typo?)");
    }
  }

 protected:
  void Visit(const char* name, void* value, const FieldCodec& codec, FieldOption option) override {
    m_seen.emplace_back(name);
    // Fields read before the error keep their new values, so a failed read leaves the target
    // partly changed.
    if (m_ctx.failed()) return;
    auto it = m_values.find(name);
    if (m_ctx.lenient) {
      // A missing member keeps its default; one that is there must fit its type and range, or the
      // whole record is damaged (a number too big for its type is never cut down to fit).
      if (it == m_values.end() || it->is_null()) return;
      // The member gets its own context, whose error is then wrapped with the member's name.
      // References are refused because anything queued here would vanish with this local context.
      // lenient is passed on so that nested records follow the same rules.
      FieldReadContext member;
      member.lenient = true;
      member.allowRefs = false;
      if (!codec.read(View(*it), value, member))
        m_ctx.Fail(std::string("member \"") + name + "\": " + member.error());
      return;
    }
    m_ctx.Push(name);
    if (it == m_values.end()) {
      // An optional field that is missing keeps its current value, and so does a required one in a
      // partial read.
      if (option == FieldOption::Required && !m_partial) m_ctx.Fail("required field is missing");
    } else {
      // When a component is read twice, say a base and then overrides, an older queued reference
      // would still be filled in over the new value, or into vector storage that has since been
      // replaced. Only depth 1 qualifies: deeper names belong to nested records and could equal an
      // unrelated top-level field.
      if (m_ctx.owner && m_ctx.depth() == 1) m_ctx.DropPending(m_ctx.owner, name);
      // The result can be ignored because a failure stays recorded in m_ctx.
      codec.read(View(*it), value, m_ctx);
    }
    m_ctx.Pop();
  }

 private:
  const Json& m_values;
  FieldReadContext& m_ctx;
  bool m_partial;
  std::vector<std::string> m_seen;
};

class WriteVisitor final : public FieldVisitor {
 public:
  WriteVisitor(Json& out, FieldWriteContext& ctx) : m_out(out), m_ctx(ctx) {}

 protected:
  void Visit(const char* name, void* value, const FieldCodec& codec, FieldOption) override {
    m_out[name] = Unwrap(codec.write(value, m_ctx));
  }

 private:
  Json& m_out;
  FieldWriteContext& m_ctx;
};

// Points into the source and copies nothing, so the source must stay alive and unchanged while
// this is in use. The codec pointer stays valid because CodecFor keeps one static codec per type.
struct CapturedField {
  const char* name;
  void* value;
  const FieldCodec* codec;
};

class CaptureVisitor final : public FieldVisitor {
 public:
  std::vector<CapturedField> fields;

 protected:
  void Visit(const char* name, void* value, const FieldCodec& codec, FieldOption) override {
    fields.push_back({name, value, &codec});
  }
};

class AssignVisitor final : public FieldVisitor {
 public:
  AssignVisitor(const std::vector<CapturedField>& from, const RefRemap& map) : m_from(from), m_map(map) {}

 protected:
  void Visit(const char* name, void* value, const FieldCodec& codec, FieldOption) override {
    // Advances even when the pair is rejected, so later fields still line up by position.
    const size_t i = m_next++;
    // Same type, so the same list in the same order; the name check guards lists that branch on state.
    if (i >= m_from.size() || m_from[i].codec->type != codec.type || std::string_view(m_from[i].name) != name)
      return;
    // Assign comes first because remap works on the copied value in place; the source keeps its
    // own references.
    codec.assign(value, m_from[i].value);
    if (codec.remap && !m_map.empty()) codec.remap(value, m_map);
  }

 private:
  const std::vector<CapturedField>& m_from;
  const RefRemap& m_map;
  size_t m_next = 0;
};

class RemapVisitor final : public FieldVisitor {
 public:
  explicit RemapVisitor(const RefRemap& map) : m_map(map) {}

 protected:
  void Visit(const char*, void* value, const FieldCodec& codec, FieldOption) override {
    // Types without references have a null remap and must be skipped.
    if (codec.remap) codec.remap(value, m_map);
  }

 private:
  const RefRemap& m_map;
};

}  // namespace

namespace detail {

// Nested records arrive here with the owner unchanged, so their references are filed under the
// enclosing component. Required fields are enforced unless the context is lenient.
bool ReadRecord(JsonView view, void* record, RecordVisit visit, FieldReadContext& ctx) {
  const Json& j = Raw(view);
  if (!j.is_object()) return ctx.Fail("expected an object, got " + Describe(j));
  ReadVisitor v(j, ctx, false);
  visit(record, v);
  if (!ctx.failed() && !ctx.lenient) v.WarnUnknown({});
  return !ctx.failed();
}

JsonValue WriteRecord(const void* record, RecordVisit visit, FieldWriteContext& ctx) {
  Json out = Json::object();
  WriteVisitor v(out, ctx);
  // Visiting needs a mutable pointer, but WriteVisitor passes it only to codec.write, which takes
  // it as const.
  visit(const_cast<void*>(record), v);
  return Wrap(std::move(out));
}

void RemapRecord(void* record, RecordVisit visit, const RefRemap& map) {
  RemapVisitor v(map);
  visit(record, v);
}

}  // namespace detail

bool ReadFields(Component& c, JsonView view, FieldReadContext& ctx, bool partial,
                std::initializer_list<std::string_view> ignore) {
  const Json& values = Raw(view);
  if (!values.is_object()) return ctx.Fail("expected an object of field values, got " + detail::Describe(values));
  // The previous owner is put back on success and on failure alike. While c is the owner, queued
  // references are tagged with it and DropPending touches only its entries.
  const Component* outer = ctx.owner;
  ctx.owner = &c;
  ReadVisitor v(values, ctx, partial);
  c.VisitFields(v);
  if (!ctx.failed()) v.WarnUnknown(ignore);
  ctx.owner = outer;
  return !ctx.failed();
}

// A reference that cannot be named is written as null and noted in ctx.error, so check that before
// using the result.
JsonValue WriteFields(Component& c, FieldWriteContext& ctx) {
  Json out = Json::object();
  WriteVisitor v(out, ctx);
  c.VisitFields(v);
  return Wrap(std::move(out));
}

// Records where each source field lives, then visits the target and assigns pair by pair. The map
// should already hold all the copies, since a reference to an object missing from it stays on the
// original.
void CopyFields(Component& from, Component& to, const RefRemap& map) {
  CaptureVisitor capture;
  from.VisitFields(capture);
  AssignVisitor assign(capture.fields, map);
  to.VisitFields(assign);
}

}  // namespace bg
