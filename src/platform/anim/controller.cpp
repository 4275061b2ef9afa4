/*
 * Turns a JSON document of clips, faces and controllers into shared, read-only AnimatorController
 * objects and keeps one map of them for the whole process. ParseDocument drives a load: it reads
 * clips and faces first, then the controllers, which copy the clips their states name and turn
 * names of parameters, states and clips into indexes. The readers share one error string, and any
 * text in it fails the whole document, so the map is replaced only by a complete set. Get and
 * Names go through CurrentLib, which loads the default file when the content stamp is stale.
 * LoadText and LoadFile fill that same map, while FromText parses into a map of its own.
 */
#include "platform/anim/controller.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/content/content.h"
#include "platform/log/log.h"

namespace bg {
namespace {

using Json = nlohmann::json;

using ControllerMap = std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>>;

struct Library {
  ControllerMap controllers;
  ContentStamp stamp;  // the root the controllers belong to
};

// A function-local static is built on the first call, so it does not depend on the initialisation
// order of other source files.
Library& Lib() {
  static Library lib;
  return lib;
}

// The controllers of the current root, read from its file on first use.
Library& CurrentLib() {
  Library& lib = Lib();
  // LoadFile writes into this same Library object, so lib already shows the new controllers when
  // it is returned.
  if (lib.stamp.Stale()) {
    // The clearing has to come before the load: a failed load leaves the map as it finds it, and
    // the old root's controllers would otherwise stay available under the new one.
    lib.controllers.clear();  // another root's controllers are not this root's
    AnimatorControllers::LoadFile(AnimatorControllers::DefaultFile());
  }
  return lib;
}

// Reads one object of tuning values; a wrong type fails the file, an unknown key only warns (a
// typo in a tuning name should be seen, but must not stop the game).
class TuningReader {
 public:
  // Keeps references to the object and the error string, so both must outlive the reader; the path
  // used in messages is copied.
  TuningReader(const Json& object, std::string where, std::string& error)
      : m_object(object), m_where(std::move(where)), m_error(error) {}

  // A missing key leaves value as it was, which is how the defaults in the tuning structs survive
  // a partial file. The key is noted as known before the lookup, so a value of the wrong type
  // gives an error and not an unknown-key warning as well.
  void operator()(const char* key, float& value) {
    m_known.insert(key);
    auto it = m_object.find(key);
    if (it == m_object.end()) return;
    // Whole numbers pass too: 2 in the file is read as 2.0f.
    if (!it->is_number()) return Fail(key, "a number");
    value = it->get<float>();
  }
  void operator()(const char* key, std::string& value) {
    m_known.insert(key);
    auto it = m_object.find(key);
    if (it == m_object.end()) return;
    if (!it->is_string()) return Fail(key, "a string");
    value = it->get<std::string>();
  }
  // Keys handled by the caller rather than through operator().
  void Known(const char* key) { m_known.insert(key); }

  // Call this after the last read, since a key counts as known only once operator() or Known has
  // seen it.
  void WarnUnknown() const {
    for (auto& [key, value] : m_object.items())
      if (!m_known.count(key)) log::Warn("animation content %s: unknown key \"%s\" ignored", m_where.c_str(), key.c_str());
  }

 private:
  // Keeps the first fault and drops later ones, because reading goes on after a failure. A wrong
  // walkAt in clip "walk" gives: clip "walk".walkAt must be a number.
  void Fail(const char* key, const char* wanted) {
    if (m_error.empty()) m_error = m_where + "." + key + " must be " + wanted;
  }
  const Json& m_object;
  std::string m_where;
  std::string& m_error;
  std::set<std::string> m_known;
};

// Fills any tuning struct that has a Visit method. Failure is reported through error alone, so
// callers must test that string; fields read before the fault keep their new values.
template <class T>
void ReadTuning(const Json& j, const std::string& where, T& out, std::string& error) {
  if (!j.is_object()) {
    if (error.empty()) error = where + " must be an object";
    return;
  }
  TuningReader r(j, where, error);
  // Visit hands the reader the struct's keys and fields, so a tuning value added there is read and
  // recognised here without further code.
  out.Visit(r);
  r.WarnUnknown();
}

// Reads the flat values by hand and the four nested parts through ReadTuning. Each nested object
// warns about its own unknown keys under a longer path, such as clip "walk".idle.
void ReadLocomotion(const Json& j, const std::string& where, LocomotionTuning& t, std::string& error) {
  TuningReader r(j, where, error);
  r.Known("kind");
  r("speedParam", t.speedParam);
  r("walkAt", t.walkAt);
  r("runAt", t.runAt);
  r("groundSpeedPerUnit", t.groundSpeedPerUnit);
  r("speedSmoothing", t.speedSmoothing);
  r("strideJitter", t.strideJitter);
  // The part's name is marked as known at this level even when absent; a part that is left out
  // keeps its defaults.
  auto part = [&](const char* key, auto& tuning) {
    r.Known(key);
    if (auto it = j.find(key); it != j.end()) ReadTuning(*it, where + "." + key, tuning, error);
  };
  part("idle", t.idle);
  part("walk", t.walk);
  part("run", t.run);
  part("posture", t.posture);
  r.WarnUnknown();
  // Tests the final values, defaults included, so a file that sets just one of the two can still
  // fail here. Equal thresholds are refused: walkAt 2 with runAt 2 is an error, walkAt 2 with
  // runAt 5 passes.
  if (t.walkAt <= 0 || t.runAt <= t.walkAt) {
    if (error.empty()) error = where + ": walkAt must be above 0 and runAt above walkAt";
  }
}

// The base is checked here only for being named. Whether that clip exists and is a Locomotion clip
// is settled in UseClip, once all clips have been read.
void ReadBlow(const Json& j, const std::string& where, BlowTuning& t, std::string& error) {
  TuningReader r(j, where, error);
  r.Known("kind");
  r("base", t.base);
  r("length", t.length);
  auto key = [&](const char* name, BlowKey& k) {
    r.Known(name);
    if (auto it = j.find(name); it != j.end()) ReadTuning(*it, where + "." + name, k, error);
  };
  key("windup", t.windup);
  key("strike", t.strike);
  r.WarnUnknown();
  if (error.empty() && t.length <= 0) error = where + ".length must be above 0";
  // The keys must lie strictly inside the blow and in order: 0.3 and 0.5 pass, while 0.5 and 0.5,
  // or a strike at 1, fail.
  if (error.empty() && !(0 < t.windup.at && t.windup.at < t.strike.at && t.strike.at < 1))
    error = where + ": the keys need 0 < windup.at < strike.at < 1";
  if (error.empty() && t.base.empty()) error = where + ".base must name the clip the blow stands in";
}

// Expects error to be empty on entry, because any text in it at the end counts as this clip's
// failure.
std::optional<ClipDef> ReadClip(const std::string& name, const Json& j, std::string& error) {
  const std::string where = "clip \"" + name + "\"";
  if (!j.is_object()) {
    error = where + " must be an object";
    return std::nullopt;
  }
  ClipDef clip;
  clip.name = name;
  // A clip without a kind is a Locomotion clip. A kind that is not a string makes the JSON library
  // throw, which ParseDocument catches.
  const std::string kind = j.value("kind", std::string("Locomotion"));
  if (kind == "Locomotion") {
    clip.kind = ClipKind::Locomotion;
    ReadLocomotion(j, where, clip.locomotion, error);
  } else if (kind == "Blow") {
    clip.kind = ClipKind::Blow;
    ReadBlow(j, where, clip.blow, error);
  } else {
    error = where + ": unknown kind \"" + kind + "\" (Locomotion or Blow)";
  }
  if (!error.empty()) return std::nullopt;
  return clip;
}

std::optional<AnimatorParameterType> ParameterType(std::string_view s) { return EnumFromName<AnimatorParameterType>(s); }

// Adds a clip of the library to the controller (once), with the clips it stands on.
int UseClip(AnimatorController& c, const std::map<std::string, ClipDef>& library, const std::string& name,
            const std::string& where, std::string& error, int depth = 0) {
  // States that name the same clip share one entry and so one index into the controller's own
  // list.
  for (size_t i = 0; i < c.clips.size(); ++i)
    if (c.clips[i].name == name) return int(i);
  auto it = library.find(name);
  if (it == library.end()) {
    error = where + ": no clip \"" + name + "\"";
    return -1;
  }
  // Stops blows whose bases form a loop. A clip is added only after its base is resolved, so the
  // search above cannot find a blow that is still being resolved; a blow based on itself recurses
  // until depth 5 and fails here.
  if (depth > 4) {
    error = where + ": clip \"" + name + "\" stands on itself";
    return -1;
  }
  // Works on a copy, since the library is shared by the document's controllers while speedParam is
  // resolved for one of them.
  ClipDef clip = it->second;
  if (clip.kind == ClipKind::Blow) {
    // Adds the base to the controller first, so a blow's base has a lower index than the blow even
    // when no state plays the base directly.
    const int base = UseClip(c, library, clip.blow.base, "clip \"" + name + "\"", error, depth + 1);
    if (base < 0) return -1;
    if (c.clips[base].kind != ClipKind::Locomotion) {
      error = "clip \"" + name + "\": its base must be a Locomotion clip";
      return -1;
    }
    clip.locomotion = c.clips[base].locomotion;  // the blow stands in its base's posture
  }
  // Refers into clip, so it must not be used after clip is moved into the list below.
  const std::string& speedName = clip.locomotion.speedParam;
  clip.speedParam = c.ParameterIndex(speedName);
  // A blow needs no check of its own: it has taken over the base's locomotion tuning, and the base
  // has already passed this test with the same parameter name.
  if (clip.kind == ClipKind::Locomotion && clip.speedParam < 0) {
    error = where + ": clip \"" + name + "\" reads \"" + speedName + "\", which the controller does not declare";
    return -1;
  }
  c.clips.push_back(std::move(clip));
  return int(c.clips.size()) - 1;
}

// Resolves one condition against the controller's parameters, which must all be declared by then.
// Numbers are compared through "above" or "below"; bools and triggers use "is", which defaults to
// true.
bool ReadCondition(AnimatorController& c, const Json& j, const std::string& where, AnimatorCondition& out,
                   std::string& error) {
  if (!j.is_object() || !j.contains("param") || !j["param"].is_string()) {
    error = where + ": a condition needs \"param\"";
    return false;
  }
  const std::string param = j["param"].get<std::string>();
  out.parameter = c.ParameterIndex(param);
  if (out.parameter < 0) {
    error = where + ": no parameter \"" + param + "\"";
    return false;
  }
  const AnimatorParameterType type = c.parameters[out.parameter].type;
  const bool numeric = type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
  // "above" is looked at first and so decides when both keys are given. {"param": "speed",
  // "above": 0.5} becomes Greater with threshold 0.5.
  if (j.contains("above") || j.contains("below")) {
    const char* key = j.contains("above") ? "above" : "below";
    if (!numeric || !j[key].is_number()) {
      error = where + ": \"" + key + "\" needs a number and a float or int parameter";
      return false;
    }
    out.mode = j.contains("above") ? AnimatorCondition::Mode::Greater : AnimatorCondition::Mode::Less;
    out.threshold = j[key].get<float>();
    return true;
  }
  if (numeric) {
    error = where + ": \"" + param + "\" is a number; use \"above\" or \"below\"";
    return false;
  }
  bool is = true;
  if (j.contains("is")) {
    if (!j["is"].is_boolean()) {
      error = where + ": \"is\" must be true or false";
      return false;
    }
    is = j["is"].get<bool>();
  }
  if (!is && type == AnimatorParameterType::Trigger) {
    error = where + ": a trigger can only be waited for, not for its absence";
    return false;
  }
  out.mode = is ? AnimatorCondition::Mode::If : AnimatorCondition::Mode::IfNot;
  return true;
}

// The order of the sections matters: clips look up their speed parameter, transitions look up
// states and parameters, and the face looks up parameters. On a fault it sets error and returns
// null, and the half-built controller is dropped.
std::shared_ptr<AnimatorController> ReadController(const std::string& name, const Json& j,
                                                   const std::map<std::string, ClipDef>& clips,
                                                   const std::map<std::string, FaceTuning>& faces,
                                                   std::string& error) {
  const std::string where = "controller \"" + name + "\"";
  if (!j.is_object()) {
    error = where + " must be an object";
    return nullptr;
  }
  auto c = std::make_shared<AnimatorController>();
  c->name = name;

  for (const Json& p : j.value("parameters", Json::array())) {
    AnimatorParameter param;
    if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) {
      error = where + ": every parameter needs a \"name\"";
      return nullptr;
    }
    param.name = p["name"].get<std::string>();
    const auto type = ParameterType(p.value("type", std::string("float")));
    if (!type) {
      error = where + ": parameter \"" + param.name + "\" has an unknown type (float, int, bool or trigger)";
      return nullptr;
    }
    param.type = *type;
    if (auto it = p.find("default"); it != p.end()) {
      // Defaults are stored as floats whatever the type, so true becomes 1 and false 0.
      if (it->is_boolean()) param.defaultValue = it->get<bool>() ? 1.0f : 0.0f;
      else if (it->is_number()) param.defaultValue = it->get<float>();
      else {
        error = where + ": the default of \"" + param.name + "\" must be a number or true/false";
        return nullptr;
      }
    }
    if (param.type == AnimatorParameterType::Trigger) param.defaultValue = 0;  // a trigger starts unset
    // Checked before the parameter is added, so a match can only be an earlier one. Unique names
    // make the index lookups unambiguous.
    if (c->ParameterIndex(param.name) >= 0) {
      error = where + ": parameter \"" + param.name + "\" is declared twice";
      return nullptr;
    }
    c->parameters.push_back(std::move(param));
  }

  const Json states = j.value("states", Json::array());
  if (!states.is_array() || states.empty()) {
    error = where + " needs at least one state";
    return nullptr;
  }
  for (const Json& s : states) {
    AnimatorStateDef state;
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("clip") || !s["clip"].is_string()) {
      error = where + ": every state needs a \"name\" and a \"clip\"";
      return nullptr;
    }
    state.name = s["name"].get<std::string>();
    const std::string swhere = where + ", state \"" + state.name + "\"";
    state.clip = UseClip(*c, clips, s["clip"].get<std::string>(), swhere, error);
    if (state.clip < 0) return nullptr;
    state.loop = s.value("loop", true);
    state.speed = s.value("speed", 1.0f);
    for (const Json& e : s.value("events", Json::array())) {
      AnimationEventDef ev;
      if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("time") || !e["time"].is_number()) {
        error = swhere + ": every event needs a \"name\" and a \"time\"";
        return nullptr;
      }
      ev.name = e["name"].get<std::string>();
      ev.time = e["time"].get<float>();
      // Both ends are allowed: an event may sit at exactly 0 or 1.
      if (ev.time < 0 || ev.time > 1) {
        error = swhere + ": event \"" + ev.name + "\" must be at a time from 0 to 1";
        return nullptr;
      }
      state.events.push_back(std::move(ev));
    }
    if (c->StateIndex(state.name) >= 0) {
      error = where + ": state \"" + state.name + "\" is declared twice";
      return nullptr;
    }
    c->states.push_back(std::move(state));
  }

  // Without an "entry" key the first state in the file is the entry state, so the order of the
  // states matters there.
  const std::string entry = j.value("entry", c->states.front().name);
  c->entryState = c->StateIndex(entry);
  if (c->entryState < 0) {
    error = where + ": entry state \"" + entry + "\" is not one of its states";
    return nullptr;
  }

  for (const Json& t : j.value("transitions", Json::array())) {
    AnimatorTransition tr;
    const std::string from = t.value("from", std::string("any"));
    const std::string to = t.value("to", std::string());
    const std::string twhere = where + ", transition " + from + " -> " + to;
    // The index -1 stands both for "any" and for a name that was not found, so the check below has
    // to look at the text of from as well. "any" is a reserved word here: a state of that name
    // cannot be given as a source.
    tr.from = from == "any" ? -1 : c->StateIndex(from);
    tr.to = c->StateIndex(to);
    if ((from != "any" && tr.from < 0) || tr.to < 0) {
      error = twhere + ": unknown state";
      return nullptr;
    }
    tr.blend = t.value("blend", 0.25f);
    tr.exitTime = t.value("exitTime", -1.0f);
    for (const Json& cond : t.value("when", Json::array())) {
      AnimatorCondition condition;
      if (!ReadCondition(*c, cond, twhere, condition, error)) return nullptr;
      tr.conditions.push_back(condition);
    }
    // Refuses a transition that has nothing to wait for. An exitTime of 0 counts as given, so it
    // is accepted without conditions.
    if (tr.conditions.empty() && tr.exitTime < 0) {
      error = twhere + " needs a condition or an exit time";
      return nullptr;
    }
    c->transitions.push_back(std::move(tr));
  }

  // A missing or null face leaves the optional empty and the face parameter indexes at -1.
  if (auto it = j.find("face"); it != j.end() && !it->is_null()) {
    const std::string faceName = it->is_string() ? it->get<std::string>() : std::string();
    auto f = faces.find(faceName);
    if (f == faces.end()) {
      error = where + ": no face \"" + faceName + "\"";
      return nullptr;
    }
    // The controller gets its own copy, and ft below refers to that copy rather than to the faces
    // map, which is gone after parsing.
    c->face = f->second;
    auto& fp = c->faceParams;
    const FaceTuning& ft = *c->face;
    const std::pair<int*, const std::string*> binds[] = {
        {&fp.speak, &ft.speakParam},     {&fp.blink, &ft.blinkParam},     {&fp.lookHor, &ft.lookHorParam},
        {&fp.lookVer, &ft.lookVerParam}, {&fp.browHor, &ft.browHorParam}, {&fp.browVer, &ft.browVerParam},
        {&fp.sad, &ft.sadParam},         {&fp.smile, &ft.smileParam}};
    // Unlike a clip's speed parameter, an undeclared face parameter is no error: its index is
    // simply -1.
    for (auto& [index, paramName] : binds) *index = paramName->empty() ? -1 : c->ParameterIndex(*paramName);
  }
  if (auto it = j.find("limp"); it != j.end()) ReadTuning(*it, where + ".limp", c->limp, error);
  // ReadTuning returns nothing, so a bad limp block shows up only in error.
  if (!error.empty()) return nullptr;
  return c;
}

}  // namespace

// Returns the first exact, case-sensitive match, or -1. It is also called while the controller is
// still being read, when it sees only the parameters added so far.
int AnimatorController::ParameterIndex(std::string_view n) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return int(i);
  return -1;
}

int AnimatorController::StateIndex(std::string_view n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return int(i);
  return -1;
}

std::string AnimatorControllers::DefaultFile() { return ContentPath("anim/controllers.json"); }

namespace {

// Reads a whole document; on a fault logs it and returns false, leaving out untouched.
bool ParseDocument(std::string_view text, const std::string& from, ControllerMap& out) {
  // With exceptions turned off here, malformed text yields a discarded value instead of a throw.
  // Type errors during the later reads do throw, and the catch below handles them.
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    log::Error("animation content %s: not a JSON object", from.c_str());
    return false;
  }
  std::string error;
  // Collects the result apart from out, so one bad controller among ten leaves all the earlier
  // ones in place.
  ControllerMap loaded;
  try {
    // Named locals: a temporary inside a range-for's items() would not outlive the loop header.
    const Json clipsJson = doc.value("clips", Json::object());
    const Json facesJson = doc.value("faces", Json::object());
    const Json controllersJson = doc.value("controllers", Json::object());
    std::map<std::string, ClipDef> clips;
    for (auto& [name, j] : clipsJson.items()) {
      auto clip = ReadClip(name, j, error);
      // ReadClip has set error by now, and that makes the face and controller loops be skipped.
      if (!clip) break;
      clips.emplace(name, std::move(*clip));
    }
    std::map<std::string, FaceTuning> faces;
    if (error.empty())
      for (auto& [name, j] : facesJson.items()) {
        FaceTuning face;
        ReadTuning(j, "face \"" + name + "\"", face, error);
        faces.emplace(name, face);
      }
    if (error.empty())
      for (auto& [name, j] : controllersJson.items()) {
        auto c = ReadController(name, j, clips, faces, error);
        if (!c) break;
        loaded.emplace(name, std::move(c));
      }
  } catch (const Json::exception& e) {
    if (error.empty()) error = e.what();
  }
  // A document without controllers is a fault, so an empty object cannot wipe the known set.
  if (error.empty() && loaded.empty()) error = "no controllers";
  if (!error.empty()) {
    log::Error("animation content %s: %s", from.c_str(), error.c_str());
    return false;
  }
  out = std::move(loaded);
  return true;
}

}  // namespace

// The stamp is marked even if parsing then fails. Marking ties the map to the current root, so a
// later Get uses these controllers rather than loading the default file over them.
bool AnimatorControllers::LoadText(std::string_view text, std::string_view origin) {
  Lib().stamp.Mark();
  return ParseDocument(text, std::string(origin), Lib().controllers);
}

std::shared_ptr<const AnimatorController> AnimatorControllers::FromText(std::string_view text, std::string_view controller,
                                                                        std::string_view origin) {
  // Parsing is the same as for a full load, so a fault in any other controller of the document
  // also gives null. The returned pointer keeps its controller alive after this map is destroyed.
  ControllerMap parsed;
  if (!ParseDocument(text, std::string(origin), parsed)) return nullptr;
  auto it = parsed.find(controller);
  if (it == parsed.end()) {
    log::Error("animation content %s: no controller \"%s\"", std::string(origin).c_str(), std::string(controller).c_str());
    return nullptr;
  }
  return it->second;
}

bool AnimatorControllers::LoadFile(const std::string& path) {
  // Marked before the file is opened, so that a missing file is reported once for a root and not
  // tried again on each Get.
  Lib().stamp.Mark();
  std::ifstream in(path);
  if (!in) {
    log::Error("animation content %s: cannot be read", path.c_str());
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return LoadText(text.str(), path);
}

// The result shares ownership: a caller's controller stays valid after a reload, but it remains
// the old one until Get is called again.
std::shared_ptr<const AnimatorController> AnimatorControllers::Get(std::string_view name) {
  Library& lib = CurrentLib();
  auto it = lib.controllers.find(name);
  return it == lib.controllers.end() ? nullptr : it->second;
}

// The names come out sorted, as the map keeps them, and the list is empty if the current root's
// file failed to load.
std::vector<std::string> AnimatorControllers::Names() {
  Library& lib = CurrentLib();
  std::vector<std::string> out;
  for (auto& [name, c] : lib.controllers) out.push_back(name);
  return out;
}

}  // namespace bg
