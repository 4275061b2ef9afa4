#include "core/KT_SpeakData.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"
#include "platform/storage/atomic_file.h"
#include "platform/text/json_value.h"

namespace KT {

float KT_SpeakData::MaleClipLength() const { return SpeakClip_Male ? SpeakClip_Male->length() : 0.0f; }

namespace {

// Why the voices file does not have the shape the lines are read from; empty when it has.
std::string CheckVoices(const bg::JsonView& voices) {
  if (!voices.is_object()) return "not a JSON object";
  for (const char* member : {"speakers", "groups"})
    if (voices.contains(member) && !voices.find(member).is_object())
      return std::string("\"") + member + "\" must be an object";
  if (!voices.find("lines").is_array()) return "\"lines\" must be an array of lines";
  std::string why;
  voices.find("speakers").ForEachMember([&](std::string_view name, bg::JsonView speaker) {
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

}  // namespace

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
  std::string why = !text ? "could not be read" : !file ? "is not JSON" : CheckVoices(voices);
  if (!why.empty()) {
    why = voicesPath + ": " + why;
    bg::log::Error("KT_SpeakData: the spoken lines are not read: %s", why.c_str());
    if (error) *error = why;
    return 0;
  }
  const bg::JsonView speakers = voices.find("speakers");
  const bg::JsonView groups = voices.find("groups");
  auto clipOf = [&](const std::string& key, const std::string& speaker) -> std::shared_ptr<bg::AudioClip> {
    const bg::JsonView s = speakers.find(speaker);
    if (!s.is_object()) return nullptr;
    return bg::Assets::Get<bg::AudioClip>(key + s.value("suffix", ""));
  };

  int count = 0, silent = 0;
  for (bg::JsonView line : voices.find("lines")) {
    if (!line.find("key").is_string()) continue;
    const std::string key = line.find("key").get_string();
    const std::string by = line.value("by", "");
    // "by" names one speaker or a group of them; the male and female voices fill the two clips.
    std::vector<std::string> voicesOfLine;
    if (const bg::JsonView group = groups.find(by); group.is_array()) {
      for (bg::JsonView s : group)
        if (s.is_string()) voicesOfLine.push_back(s.get_string());
    } else {
      voicesOfLine.push_back(by);
    }
    auto data = std::make_shared<KT_SpeakData>();
    data->SpeakStr = key;
    data->IsTu = by == "captain";
    for (const std::string& speaker : voicesOfLine) {
      auto clip = clipOf(key, speaker);
      if (speaker == "female") {
        data->SpeakClip_Female = clip;
      } else if (speaker == "male" || !data->SpeakClip_Male) {
        data->SpeakClip_Male = clip;
      }
    }
    if (!data->SpeakClip_Female) data->SpeakClip_Female = data->SpeakClip_Male;
    if (!data->SpeakClip_Male) data->SpeakClip_Male = data->SpeakClip_Female;
    if (!data->SpeakClip_Male) ++silent;
    bg::Assets::Register<KT_SpeakData>(key, std::move(data));
    ++count;
  }
  if (silent > 0) bg::log::Warn("KT_SpeakData: %d spoken lines have no voice clip and will be shown silently", silent);
  return count;
}

}  // namespace KT
