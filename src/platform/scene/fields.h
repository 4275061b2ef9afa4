#pragma once
// Scene-authored fields and saved records. A component or record lists its fields once,
//
//   void VisitFields(bg::FieldVisitor& v) override {
//     v.Field("m_Speed", m_Speed);
//     v.Field("m_Target", m_Target, bg::Required);
//   }
//
// and that one list loads scene and prefab files, copies objects for Instantiate (references into
// the copied hierarchy follow the copy), writes fields back to JSON, and reads and writes save
// records (platform/text/json.h: ToJsonText, FromJsonText).
//
// Field types: bool, integers, float, double, std::string, glm::vec2/3/4 (and integer vectors),
// glm::quat (authored [x, y, z] Euler degrees or [x, y, z, w]), Color and glm::vec4 colours
// ("#RRGGBB", "#RRGGBBAA" or [r, g, b, a]), enums (by name once BG_ENUM or BG_ENUM_NAMES gives
// the names, or by number), std::vector and std::optional of any field type (an empty optional is
// null), plain records with their own VisitFields method, Ref<GameObject>, Ref<Transform>,
// Ref<AnyComponent> ({"ref": "id"} or {"ref": "id", "component": "Type"}), assets
// (std::shared_ptr<T> by name through Assets) and PrefabRef (by prefab name). A type of its own
// gets a FieldTraits specialisation.
//
// Values are read through JsonView and written as JsonValue (platform/text/json_value.h), so
// nothing here names the JSON library.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/assets.h"
#include "platform/scene/color.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/gameobject.h"
#include "platform/text/json_value.h"

namespace bg {

class Prefab;
using PrefabRef = std::shared_ptr<const Prefab>;

enum class FieldOption { Optional, Required };
inline constexpr FieldOption Required = FieldOption::Required;

// Originals to their copies (objects and components), used to point references at a copy.
using RefRemap = std::unordered_map<const Object*, Object*>;

// Where a read is and what went wrong. The first error wins so the message names the first fault.
class FieldReadContext {
 public:
  std::string file;       // "content/scenes/city.json"
  std::string object;     // "Gate/Door"
  std::string component;  // "KT_Door"
  // Scenes may hold references; a lone component read from a tool may not.
  bool allowRefs = true;
  // Saved records accept what older saves lack: a member that is missing or null keeps the
  // record's default and unknown members are ignored (no warnings). A member that is there must
  // still fit its type and range, or the record fails.
  bool lenient = false;

  bool Fail(const std::string& message);  // always returns false
  bool FailAt(const std::string& where, const std::string& message);
  bool failed() const { return !m_error.empty(); }
  const std::string& error() const { return m_error; }
  void Warn(const std::string& message);
  const std::vector<std::string>& warnings() const { return m_warnings; }
  // "file: object 'a/b', KT_X.m_Field[2]"
  std::string Where() const;

  // Field path while reading nested values: Push("m_List"), Push("[2]"), Pop().
  void Push(std::string part) { m_path.push_back(std::move(part)); }
  void Pop() { m_path.pop_back(); }
  size_t depth() const { return m_path.size(); }

  // References are filled in once every object of the file exists.
  using RefResolver = bool (*)(GameObject* target, const std::string& component, void* out, std::string& error);
  struct PendingRef {
    void* out;
    RefResolver resolve;
    std::string id, component, where;
    const Component* owner;
    std::string field;  // top-level field name, so a later value for that field drops this one
  };
  bool DeferRef(JsonView in, void* out, RefResolver resolve);
  std::vector<PendingRef>& pending() { return m_pending; }
  const Component* owner = nullptr;  // the component whose fields are being read
  // A new value for this field replaces any reference still waiting for it.
  void DropPending(const Component* c, std::string_view field);

 private:
  std::string m_error;
  std::vector<std::string> m_warnings;
  std::vector<std::string> m_path;
  std::vector<PendingRef> m_pending;
};

struct FieldWriteContext {
  // The file id of an object a reference points at; empty when it cannot be named in this file.
  std::function<std::string(const GameObject*)> idOf;
  std::string error;
  // Saves write enums as their numbers; scene files write their names.
  bool enumsAsNumbers = false;
};

// How one C++ type reads, writes, copies and remaps. Made per type by FieldTraits.
struct FieldCodec {
  const std::type_info* type;
  bool (*read)(JsonView, void*, FieldReadContext&);
  JsonValue (*write)(const void*, FieldWriteContext&);
  void (*assign)(void*, const void*);
  void (*remap)(void*, const RefRemap&);  // null when the type holds no references
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  template <class T>
  void Field(const char* name, T& value, FieldOption option = FieldOption::Optional);
  // A member the written form keeps as null and reading skips: a value made again after loading.
  void Blank(const char* name);

 protected:
  virtual void Visit(const char* name, void* value, const FieldCodec& codec, FieldOption option) = 0;
};

// ---- helpers the traits share (fields.cpp) ------------------------------------------------------

namespace detail {
// "a string \"fast\"", "a number 3", "an object"... for error messages.
std::string Describe(JsonView j);
bool ReadInteger(JsonView j, int64_t min, uint64_t max, int64_t& signedOut, uint64_t& unsignedOut,
                 FieldReadContext& ctx);
bool ReadFloat(JsonView j, double& out, FieldReadContext& ctx);
bool ReadFloats(JsonView j, float* out, int count, FieldReadContext& ctx);
JsonValue WriteFloats(const float* v, int count);
bool ReadQuat(JsonView j, glm::quat& q, FieldReadContext& ctx);
bool ReadColor(JsonView j, Color& c, FieldReadContext& ctx);
JsonValue WriteColor(const Color& c);
bool ReadEnum(JsonView j, const std::vector<EnumName>* names, int64_t& out, FieldReadContext& ctx);

using RecordVisit = void (*)(void* record, FieldVisitor& v);
bool ReadRecord(JsonView j, void* record, RecordVisit visit, FieldReadContext& ctx);
JsonValue WriteRecord(const void* record, RecordVisit visit, FieldWriteContext& ctx);
void RemapRecord(void* record, RecordVisit visit, const RefRemap& map);

JsonValue WriteRef(const Object* target, FieldWriteContext& ctx);
Object* RemapObject(const Object* target, const RefRemap& map);
std::string DemangledName(const std::type_info& type);
bool UnknownAsset(JsonView j, const std::type_info& type, FieldReadContext& ctx);
std::string AssetName(const void* asset, const std::vector<std::pair<std::string, const void*>>& table);
PrefabRef FindPrefabForField(std::string_view name, std::string& error);
const std::string& PrefabName(const Prefab& prefab);

template <class T>
concept IsRecord = !std::is_base_of_v<Component, T> && requires(T& t, FieldVisitor& v) { t.VisitFields(v); };
template <class>
inline constexpr bool kAlwaysFalse = false;
}  // namespace detail

// ---- field traits: one per kind of type -----------------------------------------------------------

// Numbers, enums and records; the specialisations below take the rest.
template <class T>
struct FieldTraits {
  static constexpr bool kHasRefs = detail::IsRecord<T>;

  static bool Read(JsonView j, T& v, FieldReadContext& ctx) {
    if constexpr (std::is_enum_v<T>) {
      const std::vector<EnumName>* names = nullptr;
      if constexpr (detail::HasEnumNames<T>) names = &BgEnumNames(static_cast<T*>(nullptr));
      int64_t raw = 0;
      if (!detail::ReadEnum(j, names, raw, ctx)) return false;
      v = static_cast<T>(raw);
      return true;
    } else if constexpr (std::is_integral_v<T>) {
      int64_t s = 0;
      uint64_t u = 0;
      if (!detail::ReadInteger(j, static_cast<int64_t>(std::numeric_limits<T>::min()),
                               static_cast<uint64_t>(std::numeric_limits<T>::max()), s, u, ctx))
        return false;
      v = std::is_signed_v<T> ? static_cast<T>(s) : static_cast<T>(u);
      return true;
    } else if constexpr (std::is_floating_point_v<T>) {
      double d = 0;
      if (!detail::ReadFloat(j, d, ctx)) return false;
      v = static_cast<T>(d);
      return true;
    } else if constexpr (detail::IsRecord<T>) {
      return detail::ReadRecord(j, &v, &VisitRecord, ctx);
    } else {
      static_assert(detail::kAlwaysFalse<T>,
                    "not a field type: give it a VisitFields method, enum names or a FieldTraits");
    }
  }

  static JsonValue Write(const T& v, FieldWriteContext& ctx) {
    if constexpr (std::is_enum_v<T>) {
      if (!ctx.enumsAsNumbers)
        if (const char* n = EnumToName(v)) return n;
      return static_cast<int64_t>(v);
    } else if constexpr (std::is_integral_v<T> || std::is_floating_point_v<T>) {
      return v;
    } else {
      static_assert(detail::IsRecord<T>);
      return detail::WriteRecord(&v, &VisitRecord, ctx);
    }
  }

  static void Remap(T& v, const RefRemap& map) {
    if constexpr (detail::IsRecord<T>) detail::RemapRecord(&v, &VisitRecord, map);
  }

 private:
  static void VisitRecord(void* record, FieldVisitor& visitor) { static_cast<T*>(record)->VisitFields(visitor); }
};

template <>
struct FieldTraits<bool> {
  static constexpr bool kHasRefs = false;
  static bool Read(JsonView j, bool& v, FieldReadContext& ctx) {
    if (!j.is_boolean()) return ctx.Fail("expected true or false, got " + detail::Describe(j));
    v = j.get_bool();
    return true;
  }
  static JsonValue Write(bool v, FieldWriteContext&) { return v; }
  static void Remap(bool&, const RefRemap&) {}
};

template <>
struct FieldTraits<std::string> {
  static constexpr bool kHasRefs = false;
  static bool Read(JsonView j, std::string& v, FieldReadContext& ctx) {
    if (!j.is_string()) return ctx.Fail("expected a string, got " + detail::Describe(j));
    v = j.get_string();
    return true;
  }
  static JsonValue Write(const std::string& v, FieldWriteContext&) { return v; }
  static void Remap(std::string&, const RefRemap&) {}
};

template <glm::length_t N, class T, glm::qualifier Q>
struct FieldTraits<glm::vec<N, T, Q>> {
  using V = glm::vec<N, T, Q>;
  static constexpr bool kHasRefs = false;
  static bool Read(JsonView j, V& v, FieldReadContext& ctx) {
    if constexpr (N == 4 && std::is_same_v<T, float>) {
      if (j.is_string()) {  // a colour kept in a vec4
        Color c;
        if (!detail::ReadColor(j, c, ctx)) return false;
        v = V(c.r, c.g, c.b, c.a);
        return true;
      }
    }
    if (!j.is_array() || j.size() != static_cast<size_t>(N))
      return ctx.Fail("expected an array of " + std::to_string(N) + " numbers, got " + detail::Describe(j));
    for (glm::length_t i = 0; i < N; ++i) {
      ctx.Push("[" + std::to_string(i) + "]");
      const bool ok = FieldTraits<T>::Read(j[static_cast<size_t>(i)], v[i], ctx);
      ctx.Pop();
      if (!ok) return false;
    }
    return true;
  }
  static JsonValue Write(const V& v, FieldWriteContext&) {
    JsonValue out = JsonValue::Array();
    for (glm::length_t i = 0; i < N; ++i) out.push_back(v[i]);
    return out;
  }
  static void Remap(V&, const RefRemap&) {}
};

template <>
struct FieldTraits<glm::quat> {
  static constexpr bool kHasRefs = false;
  static bool Read(JsonView j, glm::quat& v, FieldReadContext& ctx) { return detail::ReadQuat(j, v, ctx); }
  static JsonValue Write(const glm::quat& q, FieldWriteContext&) { const float v[4] = {q.x, q.y, q.z, q.w};
    return detail::WriteFloats(v, 4); }
  static void Remap(glm::quat&, const RefRemap&) {}
};

template <>
struct FieldTraits<Color> {
  static constexpr bool kHasRefs = false;
  static bool Read(JsonView j, Color& v, FieldReadContext& ctx) { return detail::ReadColor(j, v, ctx); }
  static JsonValue Write(const Color& c, FieldWriteContext&) { return detail::WriteColor(c); }
  static void Remap(Color&, const RefRemap&) {}
};

template <class T, class A>
struct FieldTraits<std::vector<T, A>> {
  static constexpr bool kHasRefs = FieldTraits<T>::kHasRefs;
  static bool Read(JsonView j, std::vector<T, A>& v, FieldReadContext& ctx) {
    if (!j.is_array()) return ctx.Fail("expected an array, got " + detail::Describe(j));
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.Push("[" + std::to_string(i) + "]");
      bool ok;
      if constexpr (std::is_same_v<T, bool>) {
        bool b = false;
        ok = FieldTraits<bool>::Read(j[i], b, ctx);
        v[i] = b;
      } else {
        ok = FieldTraits<T>::Read(j[i], v[i], ctx);
      }
      ctx.Pop();
      if (!ok) return false;
    }
    return true;
  }
  static JsonValue Write(const std::vector<T, A>& v, FieldWriteContext& ctx) {
    JsonValue out = JsonValue::Array();
    for (size_t i = 0; i < v.size(); ++i) {
      if constexpr (std::is_same_v<T, bool>)
        out.push_back(static_cast<bool>(v[i]));
      else
        out.push_back(FieldTraits<T>::Write(v[i], ctx));
    }
    return out;
  }
  static void Remap(std::vector<T, A>& v, const RefRemap& map) {
    if constexpr (kHasRefs)
      for (T& e : v) FieldTraits<T>::Remap(e, map);
  }
};

template <class T>
struct FieldTraits<Ref<T>> {
  static_assert(std::is_base_of_v<Object, T>);
  static constexpr bool kHasRefs = true;
  static bool Read(JsonView j, Ref<T>& v, FieldReadContext& ctx) {
    v.reset();
    return ctx.DeferRef(j, &v, &Resolve);
  }
  static JsonValue Write(const Ref<T>& v, FieldWriteContext& ctx) { return detail::WriteRef(v.get(), ctx); }
  static void Remap(Ref<T>& v, const RefRemap& map) {
    if (Object* mapped = detail::RemapObject(v.get(), map)) v = Ref<T>(dynamic_cast<T*>(mapped));
  }

 private:
  static bool Resolve(GameObject* go, const std::string& component, void* out, std::string& error) {
    T* found = nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
      found = go;
    } else if constexpr (std::is_same_v<T, Transform>) {
      found = go->transform();
    } else {
      for (auto& c : go->components()) {
        if (!component.empty() && c->TypeName() != component) continue;
        if ((found = dynamic_cast<T*>(c.get()))) break;
        if (!component.empty()) {
          error = "component " + component + " is not a " + detail::DemangledName(typeid(T));
          return false;
        }
      }
      if (!found) {
        error = component.empty() ? "has no " + detail::DemangledName(typeid(T)) : "has no component " + component;
        return false;
      }
    }
    *static_cast<Ref<T>*>(out) = Ref<T>(found);
    return true;
  }
};

// Asset types that are read on first use (the mixer and its groups) give a static
// LoadNamedAsset(name), so a scene that names one loads it rather than depending on who ran first.
template <class T>
concept LoadsNamedAssets = requires(std::string_view name) { T::LoadNamedAsset(name); };

// Assets by name through Assets::Get<T>. A missing name is an error, null clears the field.
template <class T>
struct FieldTraits<std::shared_ptr<T>> {
  using Stored = std::remove_const_t<T>;
  static constexpr bool kHasRefs = false;
  static bool Read(JsonView j, std::shared_ptr<T>& v, FieldReadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return true;
    }
    if (!j.is_string()) return ctx.Fail("expected an asset name, got " + detail::Describe(j));
    std::shared_ptr<Stored> found = Assets::Get<Stored>(j.get_string());
    if constexpr (LoadsNamedAssets<Stored>)
      if (!found) found = Stored::LoadNamedAsset(j.get_string());
    if (!found) return detail::UnknownAsset(j, typeid(Stored), ctx);
    v = std::move(found);
    return true;
  }
  static JsonValue Write(const std::shared_ptr<T>& v, FieldWriteContext&) {
    if (!v) return nullptr;
    for (const std::string& name : Assets::Names<Stored>())
      if (Assets::Get<Stored>(name) == v) return name;
    return nullptr;
  }
  static void Remap(std::shared_ptr<T>&, const RefRemap&) {}
};

// Prefabs by name through Prefabs::Get.
template <>
struct FieldTraits<PrefabRef> {
  static constexpr bool kHasRefs = false;
  static bool Read(JsonView j, PrefabRef& v, FieldReadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return true;
    }
    if (!j.is_string()) return ctx.Fail("expected a prefab name, got " + detail::Describe(j));
    std::string error;
    v = detail::FindPrefabForField(j.get_string(), error);
    return v ? true : ctx.Fail(error);
  }
  static JsonValue Write(const PrefabRef& v, FieldWriteContext&) {
    return v ? JsonValue(detail::PrefabName(*v)) : JsonValue();
  }
  static void Remap(PrefabRef&, const RefRemap&) {}
};

// An empty optional is null; a value is written as its type writes it.
template <class T>
struct FieldTraits<std::optional<T>> {
  static constexpr bool kHasRefs = FieldTraits<T>::kHasRefs;
  static bool Read(JsonView j, std::optional<T>& v, FieldReadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return true;
    }
    T value{};
    if (!FieldTraits<T>::Read(j, value, ctx)) return false;
    v = std::move(value);
    return true;
  }
  static JsonValue Write(const std::optional<T>& v, FieldWriteContext& ctx) {
    return v ? FieldTraits<T>::Write(*v, ctx) : JsonValue();
  }
  static void Remap(std::optional<T>& v, const RefRemap& map) {
    if (v) FieldTraits<T>::Remap(*v, map);
  }
};

// The stand-in behind FieldVisitor::Blank: always written as null, anything read is skipped.
template <>
struct FieldTraits<std::nullptr_t> {
  static constexpr bool kHasRefs = false;
  static bool Read(JsonView, std::nullptr_t&, FieldReadContext&) { return true; }
  static JsonValue Write(std::nullptr_t, FieldWriteContext&) { return JsonValue(); }
  static void Remap(std::nullptr_t&, const RefRemap&) {}
};

// ---- the visitor ----------------------------------------------------------------------------------

template <class T>
const FieldCodec& CodecFor() {
  static const FieldCodec codec{
      &typeid(T),
      [](JsonView j, void* p, FieldReadContext& ctx) { return FieldTraits<T>::Read(j, *static_cast<T*>(p), ctx); },
      [](const void* p, FieldWriteContext& ctx) { return FieldTraits<T>::Write(*static_cast<const T*>(p), ctx); },
      [](void* dst, const void* src) { *static_cast<T*>(dst) = *static_cast<const T*>(src); },
      FieldTraits<T>::kHasRefs
          ? +[](void* p, const RefRemap& map) { FieldTraits<T>::Remap(*static_cast<T*>(p), map); }
          : nullptr,
  };
  return codec;
}

template <class T>
void FieldVisitor::Field(const char* name, T& value, FieldOption option) {
  Visit(name, &value, CodecFor<T>(), option);
}

inline void FieldVisitor::Blank(const char* name) {
  static std::nullptr_t none = nullptr;  // copies assign it to itself
  Visit(name, &none, CodecFor<std::nullptr_t>(), FieldOption::Optional);
}

// ---- whole components --------------------------------------------------------------------------

// Reads the field values of a JSON object into a component. Keys listed in ignore are not fields;
// any other key the component does not declare gives a warning. partial: missing required fields
// are fine (overrides change only what they name).
bool ReadFields(Component& c, JsonView values, FieldReadContext& ctx, bool partial = false,
                std::initializer_list<std::string_view> ignore = {});
// The component's fields as a JSON object.
JsonValue WriteFields(Component& c, FieldWriteContext& ctx);
// Copies every field of from into to (same type), then points references found in map at the copies.
void CopyFields(Component& from, Component& to, const RefRemap& map);

}  // namespace bg
