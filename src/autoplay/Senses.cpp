// The senses' tuning from content/autoplay.json, and listening at the check.
#include <algorithm>

#include "autoplay/SenseSkills.h"
#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/transform.h"
#include "platform/text/json_value.h"
#include "platform/time/time.h"
#include "survivors/KT_Survivor.h"

namespace KT::autoplay {
namespace {

constexpr int kSeconds = 60;

// Entries that are not strings are skipped without an error.
std::vector<std::string> Names(const bg::JsonView& list) {
  std::vector<std::string> out;
  for (bg::JsonView v : list)
    if (v.is_string()) out.push_back(v.get_string());
  return out;
}

}  // namespace

SenseTuning SenseTuning::Load(std::string& error) {
  // Starts from the struct's defaults, and each value() call below passes the current one as its
  // fallback, so a key left out of the file keeps its default.
  SenseTuning t;
  const auto parsed = ReadTuningFile(error);
  if (!parsed) return t;
  const std::string path = bg::ContentPath("autoplay.json");  // named in the messages below
  const bg::JsonView j = parsed->view();
  const bg::JsonView listen = j.find("listening");
  t.listenFromDay = listen.value("fromDay", t.listenFromDay);
  t.listenSeconds = listen.value("seconds", t.listenSeconds);
  t.heardRadius = listen.value("radius", t.heardRadius);
  t.quietestHeard = listen.value("quietest", t.quietestHeard);
  listen.find("sounds").ForEachMember([&](std::string_view prefix, bg::JsonView sign) {
    const auto value = sign.is_string() ? bg::EnumFromName<PossibleInfector>(sign.get_string()) : std::nullopt;
    if (!value) {
      // Only the first problem is kept in `error`. The bad entry is skipped and the remaining ones
      // are still read.
      if (error.empty()) error = path + ": listening.sounds." + std::string(prefix) + " names no sign";
      return;
    }
    t.soundSigns.push_back({std::string(prefix), *value});
  });
  const bg::JsonView bag = j.find("bagLooks");
  t.weaponLooks = Names(bag.find("weapon"));
  t.zombieLooks = Names(bag.find("zombie"));
  t.markedLooks = Names(bag.find("marked"));
  const bg::JsonView analyzer = j.find("analyzer");
  t.analyzerOnDoubt = analyzer.value("onDoubt", t.analyzerOnDoubt);
  t.analyzerOnlyWhenQuarantineFull = analyzer.value("onlyWhenQuarantineFull", t.analyzerOnlyWhenQuarantineFull);
  t.analyzerOnRecalled = analyzer.value("onRecalled", t.analyzerOnRecalled);
  if (t.listenSeconds < 0 && error.empty()) error = path + ": listening.seconds must not be below 0";
  return t;
}

SenseTuning SenseTuning::LoadOrDefaults() {
  std::string error;
  SenseTuning t = Load(error);
  if (!error.empty()) bg::log::Warn("autoplay: %s", error.c_str());
  return t;
}

PlayResult ListenAtCheck(BotContext& ctx, const Ears& ears, const SenseTuning& tuning, const KT_Survivor& s,
                         double since, Sight& sight) {
  // The position is taken once, so the whole wait and the final reading use the same spot.
  const glm::vec3 at = s.transform()->position();
  auto heard = [&] { return !ears.HeardFrom(at, tuning.heardRadius, since).empty(); };
  // Time already gone since `since` counts against the wait. With `since` at 100, 22 seconds of
  // listening and the clock at 110, 12 seconds are left and WaitUntil is given 12 * 60 + 1 = 721.
  // At zero or less there is no wait.
  const double left = since + tuning.listenSeconds - bg::Time::time;
  if (!heard() && left > 0) {
    ctx.note("listening for a cough, a sneeze or hiccups");
    // Silence all through is an answer too, not a failure.
    ctx.hands.WaitUntil(heard, static_cast<int>(left * kSeconds) + 1, "a sound from the survivor");
  }
  // The ears are asked again after the wait, so sounds heard before the call and during it go
  // through this one loop. After silence the loop adds nothing and the result is still Ok.
  for (PossibleInfector sign : ears.HeardFrom(at, tuning.heardRadius, since)) {
    const char* name = bg::EnumToName(sign);
    ctx.note(std::string("heard ") + (name ? name : "a sound") + " from the survivor");
    sight.Add(sign);
  }
  return PlayResult::Ok();
}

}  // namespace KT::autoplay
