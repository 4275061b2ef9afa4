#include "core/KT_SpeakData.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"
#include "platform/text/json.h"

namespace KT {

float KT_SpeakData::MaleClipLength() const { return SpeakClip_Male ? SpeakClip_Male->length() : 0.0f; }

namespace {

// Why the voices file does not have the shape the lines are read from; empty when it has.
std::string CheckVoices(const nlohmann::json& voices) {
  if (!voices.is_object()) return "not a JSON object";
  for (const char* member : {"speakers", "groups"})
    if (voices.contains(member) && !voices[member].is_object())
      return std::string("\"") + member + "\" must be an object";
  if (!voices.contains("lines") || !voices["lines"].is_array()) return "\"lines\" must be an array of lines";
  const nlohmann::json speakers = voices.value("speakers", nlohmann::json::object());
  const nlohmann::json groups = voices.value("groups", nlohmann::json::object());
  for (const auto& [name, speaker] : speakers.items()) {
    if (!speaker.is_object()) return "speaker \"" + name + "\" must be an object";
    if (speaker.contains("suffix") && !speaker["suffix"].is_string())
      return "speaker \"" + name + "\": \"suffix\" must be text";
  }
  for (const auto& [name, group] : groups.items()) {
    if (!group.is_array()) return "group \"" + name + "\" must be an array of speaker names";
    for (const auto& member : group)
      if (!member.is_string()) return "group \"" + name + "\" must hold only speaker names";
  }
  for (const auto& line : voices["lines"]) {
    if (!line.is_object() || !line.contains("key") || !line["key"].is_string()) continue;  // skipped below
    if (line.contains("by") && !line["by"].is_string())
      return "line \"" + line["key"].get<std::string>() + "\": \"by\" must be a speaker or group name";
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
  std::ifstream file(voicesPath);
  const nlohmann::json voices = nlohmann::json::parse(file, nullptr, false, /*ignore_comments=*/true);
  std::string why = !file.is_open() ? "could not be read" : voices.is_discarded() ? "is not JSON" : CheckVoices(voices);
  if (!why.empty()) {
    why = voicesPath + ": " + why;
    bg::log::Error("KT_SpeakData: the spoken lines are not read: %s", why.c_str());
    if (error) *error = why;
    return 0;
  }
  const nlohmann::json& speakers = voices.value("speakers", nlohmann::json::object());
  const nlohmann::json& groups = voices.value("groups", nlohmann::json::object());
  auto clipOf = [&](const std::string& key, const std::string& speaker) -> std::shared_ptr<bg::AudioClip> {
    if (!speakers.contains(speaker) || !speakers[speaker].is_object()) return nullptr;
    return bg::Assets::Get<bg::AudioClip>(key + speakers[speaker].value("suffix", ""));
  };

  int count = 0, silent = 0;
  for (const nlohmann::json& line : voices.value("lines", nlohmann::json::array())) {
    if (!line.is_object() || !line.contains("key") || !line["key"].is_string()) continue;
    const std::string key = line["key"];
    const std::string by = line.value("by", "");
    // "by" names one speaker or a group of them; the male and female voices fill the two clips.
    std::vector<std::string> voicesOfLine;
    if (groups.contains(by) && groups[by].is_array()) {
      for (const auto& s : groups[by])
        if (s.is_string()) voicesOfLine.push_back(s);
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
