#pragma once
// Spoken lines: the string table's text for each key in content/audio/voices.json, spoken by
// espeak-ng in the speakers' voices and turned into game clips.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dsp.h"

namespace sfx {

// Reads a CSV string table (first row "Key","en",...) into key -> text of `language`.
// Quoted fields may hold commas, doubled quotes and line breaks. False when the file cannot be read.
bool ReadStringTable(const std::string& path, const std::string& language, std::map<std::string, std::string>& out,
                     std::string& error);

// What espeak should say for a table text: rich-text tags and {0} placeholders removed.
std::string SpeakableText(const std::string& text);

struct Speaker {
  std::string name, voice, suffix;
  int pitch = 50, speed = 160, amplitude = 120;
  double room = 0;  // wet level of a small outdoor room around the voice
  bool radio = false;
  double radioLow = 300, radioHigh = 3000, radioDrive = 2.0, radioStatic = 0.015;
};

struct VoiceJob {
  std::string clipName;  // KEY + speaker suffix
  std::string text;
  const Speaker* speaker;
};

struct VoicePlan {
  std::vector<Speaker> speakers;
  std::vector<VoiceJob> jobs;
  std::vector<std::string> warnings;
};

// Builds the jobs from the voices file and the table. Keys that are not plain upper-case names
// (letters, digits, underscores) are refused, since they become file names.
bool PlanVoices(const nlohmann::json& voices, const std::map<std::string, std::string>& table, VoicePlan& plan,
                std::string& error);

// The voices file's "languages": for each further language, its clip suffix and each speaker's
// espeak voice in it ({"de": {"suffix": "_de", "voices": {"male": "de+m3", ...}}}). The copy of the
// voices file it returns speaks that language: voices swapped, suffixes extended, so PlanVoices
// with that language's table plans its clips. False (and why) for a malformed entry.
bool VoicesForLanguage(const nlohmann::json& voices, const std::string& language, nlohmann::json& out,
                       std::string& error);
// The languages the voices file names beyond the main one, in file order.
std::vector<std::string> FurtherLanguages(const nlohmann::json& voices);

struct Espeak {
  std::string program;  // empty: not installed
  std::string cacheDir;  // empty: no cache
  std::string versionTag;
};
// Finds espeak-ng (an explicit path, or a search of PATH).
Espeak FindEspeak(const std::string& explicitProgram, const std::string& cacheDir);

// The cache file a job's raw speech is kept in (a hash of the voice settings and the text).
std::string CacheFileName(const VoiceJob& job, const Espeak& espeak);

// Speaks one line and returns the finished clip at `rate` (trimmed, processed, normalised).
// With no espeak, or when espeak fails, returns silence as long as the line would take to say,
// and sets `warning`.
Buffer RenderVoice(const VoiceJob& job, const Espeak& espeak, int rate, double peakDb, const std::string& tmpDir,
                   std::string& warning);

}  // namespace sfx
