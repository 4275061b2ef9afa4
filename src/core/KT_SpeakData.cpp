#include "core/KT_SpeakData.h"

#include <optional>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"
#include "platform/text/json_value.h"

namespace KT {

float KT_SpeakData::MaleClipLength() const { return SpeakClip_Male ? SpeakClip_Male->length() : 0.0f; }

int KT_SpeakData::RegisterLines(const std::string& voicesPath) {
  const std::optional<bg::JsonValue> file = bg::JsonValue::ParseFile(voicesPath, /*comments=*/true);
  const bg::JsonView voices = file ? file->view() : bg::JsonView();
  if (!voices.is_object()) {
    bg::log::Error("KT_SpeakData: could not read the spoken lines in %s", voicesPath.c_str());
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
