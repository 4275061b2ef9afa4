#pragma once
// One spoken line: the subtitle's localisation key and its voice in both voices. Captain's lines
// (IsTu) are played by the speech panel itself; survivors play the clip of their own sex.
#include <memory>
#include <string>

namespace bg {
class AudioClip;
}

namespace KT {

class KT_SpeakData {
 public:
  bool IsTu = false;
  std::string SpeakStr;
  std::shared_ptr<bg::AudioClip> SpeakClip_Male;
  std::shared_ptr<bg::AudioClip> SpeakClip_Female;

  // Seconds of the male clip, which times the captain's guided steps; 0 when there is no clip.
  float MaleClipLength() const;

  // Makes every spoken line of the voices file (content/audio/voices.json) an asset named after
  // its key, with the generated clips already registered as sounds. Captain's lines carry the
  // radio voice as both clips. Returns how many lines were registered; run it before scenes load.
  // A file that cannot be read or has the wrong shape registers nothing and says why in error;
  // a missing file registers nothing and is no error.
  // The clips follow the chosen language (the voices file's "languages"), also when it changes.
  static int RegisterLines(const std::string& voicesPath, std::string* error = nullptr);
  // Gives every registered line its clips in the language; a clip the language lacks stays in the
  // main language.
  static void UseLanguage(const std::string& language);
};

}  // namespace KT
