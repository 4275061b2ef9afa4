/*
 * Turns the voices file into spoken-line assets and keeps their clips in step with the chosen
 * language. RegisterLines checks the whole file first, then refills one static registry with the
 * suffixes and lines, and AssignClips looks up the clips by names built from key, speaker suffix
 * and language suffix. The registry keeps the speakers of a line beside a weak pointer to it,
 * which lets UseLanguage refill the same objects later. Clips are looked up during registration,
 * so they must be registered as assets before it.
 */
#include "core/KT_SpeakData.h"

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"
#include "platform/storage/atomic_file.h"
#include "platform/text/json_value.h"
#include "platform/text/string_table.h"

namespace KT {

float KT_SpeakData::MaleClipLength() const { return SpeakClip_Male ? SpeakClip_Male->length() : 0.0f; }

namespace {

// Why the voices file does not have the shape the lines are read from; empty when it has.
std::string CheckVoices(const bg::JsonView& voices) {
  if (!voices.is_object()) return "not a JSON object";
  // These three may be left out, but must be objects when present; "lines" below is required.
  for (const char* member : {"speakers", "groups", "languages"})
    if (voices.contains(member) && !voices.find(member).is_object())
      return std::string("\"") + member + "\" must be an object";
  if (!voices.find("lines").is_array()) return "\"lines\" must be an array of lines";
  std::string why;
  voices.find("speakers").ForEachMember([&](std::string_view name, bg::JsonView speaker) {
    // A return in here ends the visit of one member, not the walk, so this test keeps the first
    // problem found from being overwritten.
    if (!why.empty()) return;
    if (!speaker.is_object())
      why = "speaker \"" + std::string(name) + "\" must be an object";
    else if (speaker.contains("suffix") && !speaker.find("suffix").is_string())
      why = "speaker \"" + std::string(name) + "\": \"suffix\" must be text";
  });
  if (!why.empty()) return why;
  voices.find("groups").ForEachMember([&](std::string_view name, bg::JsonView group) {
    if (!why.empty()) return;
    if (!group.is_array()) {
      why = "group \"" + std::string(name) + "\" must be an array of speaker names";
      return;
    }
    for (bg::JsonView member : group)
      if (!member.is_string()) why = "group \"" + std::string(name) + "\" must hold only speaker names";
  });
  if (!why.empty()) return why;
  for (bg::JsonView line : voices.find("lines")) {
    if (!line.find("key").is_string()) continue;  // skipped below
    if (line.contains("by") && !line.find("by").is_string())
      return "line \"" + line.find("key").get_string() + "\": \"by\" must be a speaker or group name";
  }
  return {};
}

// Every registered line with the speakers it is spoken by, so a change of language can give the
// same line objects (which scenes hold) the clips of the new language.
struct Line {
  // Weak, so the registry does not keep a line alive; AssignClips passes over one that is gone.
  std::weak_ptr<KT_SpeakData> data;
  std::vector<std::string> speakers;
};
struct Lines {
  std::vector<Line> lines;
  std::map<std::string, std::string> speakerSuffix, languageSuffix;
  // Set once the language listener is subscribed; it has to survive the reset in RegisterLines.
  bool listening = false;
};
Lines& Registered() {
  static Lines lines;
  return lines;
}

std::string LanguageSuffix(const Lines& lines, const std::string& language) {
  // A language that is not listed gives an empty suffix, which means the main language.
  auto it = lines.languageSuffix.find(language);
  return it == lines.languageSuffix.end() ? "" : it->second;
}

// The line's clips in the language of `languageSuffix`; a speaker without a clip in it keeps the
// main language's, so a line never falls silent for want of a translation.
void AssignClips(const Line& line, const Lines& lines, const std::string& languageSuffix) {
  std::shared_ptr<KT_SpeakData> data = line.data.lock();
  if (!data) return;
  auto clipOf = [&](const std::string& speaker) -> std::shared_ptr<bg::AudioClip> {
    auto s = lines.speakerSuffix.find(speaker);
    if (s == lines.speakerSuffix.end()) return nullptr;
    const std::string name = data->SpeakStr + s->second;
    // With key "A", speaker suffix "_m" and language suffix "_x", "A_m_x" is tried first and "A_m"
    // after it.
    if (!languageSuffix.empty())
      if (auto clip = bg::Assets::Get<bg::AudioClip>(name + languageSuffix)) return clip;
    return bg::Assets::Get<bg::AudioClip>(name);
  };
  // Emptied first because the tests below take a filled slot as set by this pass; clips of the
  // previous language would mislead them.
  data->SpeakClip_Male = data->SpeakClip_Female = nullptr;
  for (const std::string& speaker : line.speakers) {
    auto clip = clipOf(speaker);
    // Speakers other than these two, such as the captain, take the male slot while it is empty,
    // and a "male" later in the list replaces them.
    if (speaker == "female") {
      data->SpeakClip_Female = clip;
    } else if (speaker == "male" || !data->SpeakClip_Male) {
      data->SpeakClip_Male = clip;
    }
  }
  // One voice serves both slots when the other is missing. After these two lines either both clips
  // are set or both are null.
  if (!data->SpeakClip_Female) data->SpeakClip_Female = data->SpeakClip_Male;
  if (!data->SpeakClip_Male) data->SpeakClip_Male = data->SpeakClip_Female;
}

}  // namespace

void KT_SpeakData::UseLanguage(const std::string& language) {
  const Lines& lines = Registered();
  const std::string suffix = LanguageSuffix(lines, language);
  for (const Line& line : lines.lines) AssignClips(line, lines, suffix);
}

int KT_SpeakData::RegisterLines(const std::string& voicesPath, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::exists(voicesPath, ec)) {
    // A content folder without voices (a test scene, a tool) simply has no spoken lines.
    bg::log::Warn("KT_SpeakData: no spoken lines: %s is not there", voicesPath.c_str());
    return 0;
  }
  const std::optional<std::string> text = bg::storage::ReadWholeFile(voicesPath);
  const std::optional<bg::JsonValue> file = text ? bg::JsonValue::Parse(*text, /*comments=*/true) : std::nullopt;
  const bg::JsonView voices = file ? file->view() : bg::JsonView();
  // The tests run in the order the steps depend on each other. The registry has not been touched
  // yet, so a refused file leaves the lines registered earlier as they were.
  std::string why = !text ? "could not be read" : !file ? "is not JSON" : CheckVoices(voices);
  if (!why.empty()) {
    why = voicesPath + ": " + why;
    bg::log::Error("KT_SpeakData: the spoken lines are not read: %s", why.c_str());
    if (error) *error = why;
    return 0;
  }
  const bg::JsonView speakers = voices.find("speakers");
  const bg::JsonView groups = voices.find("groups");
  Lines& lines = Registered();
  // A repeated call starts from an empty registry but keeps this flag; losing it would subscribe a
  // second listener and assign the clips twice per change.
  const bool listening = lines.listening;
  lines = Lines{};
  lines.listening = listening;
  // Both suffix maps must be filled before the loop over the lines, where AssignClips reads them.
  // A language whose suffix is not text is left out and so uses the main language's clips.
  voices.find("languages").ForEachMember([&](std::string_view code, bg::JsonView entry) {
    if (entry.find("suffix").is_string()) lines.languageSuffix[std::string(code)] = entry.find("suffix").get_string();
  });
  speakers.ForEachMember([&](std::string_view name, bg::JsonView speaker) {
    // A speaker without a suffix gets an empty one, so its clip is named by the line's key alone.
    lines.speakerSuffix[std::string(name)] = speaker.value("suffix", "");
  });
  if (!lines.listening) {
    lines.listening = true;
    // The listener captures nothing and goes through the static registry, so it also serves lines
    // registered by a later call.
    bg::StringTables::onLanguageChanged().Subscribe([] { UseLanguage(bg::StringTables::language()); });
  }

  int count = 0, silent = 0;
  for (bg::JsonView line : voices.find("lines")) {
    if (!line.find("key").is_string()) continue;
    const std::string key = line.find("key").get_string();
    const std::string by = line.value("by", "");
    // "by" names one speaker or a group of them; the male and female voices fill the two clips.
    std::vector<std::string> voicesOfLine;
    // Groups are looked up first, so a name that is both a group and a speaker means the group.
    if (const bg::JsonView group = groups.find(by); group.is_array()) {
      for (bg::JsonView s : group)
        if (s.is_string()) voicesOfLine.push_back(s.get_string());
    } else {
      voicesOfLine.push_back(by);
    }
    auto data = std::make_shared<KT_SpeakData>();
    data->SpeakStr = key;
    // Compares the name in the file, not the speakers it leads to: a line given to a group that
    // contains the captain is not marked.
    data->IsTu = by == "captain";
    // The registry's pointer is weak, so data must still own the line here; it is moved into the
    // assets only afterwards.
    AssignClips(lines.lines.emplace_back(Line{data, voicesOfLine}), lines,
                LanguageSuffix(lines, bg::StringTables::language()));
    // The male clip alone tells, since AssignClips fills both or neither. A silent line is still
    // registered and counted.
    if (!data->SpeakClip_Male) ++silent;
    bg::Assets::Register<KT_SpeakData>(key, std::move(data));
    ++count;
  }
  if (silent > 0) bg::log::Warn("KT_SpeakData: %d spoken lines have no voice clip and will be shown silently", silent);
  return count;
}

}  // namespace KT
