/*
 * Turns the string table's lines into finished speech clips by running espeak-ng and processing
 * what it writes. ReadStringTable supplies the texts, PlanVoices joins them with the speakers into
 * jobs, and RenderVoice speaks one job at a time through the program that FindEspeak located. For
 * a further language, VoicesForLanguage first rewrites the voices JSON, and the same planning then
 * runs on that copy. Raw speech may be kept in a cache directory, while filtering, room, radio and
 * level are applied afresh on each render. Jobs point into their plan's speaker list, so the plan
 * must outlive their use.
 */
#include "voices.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sndfile.h>

// POSIX leaves it to the program to declare this; Run passes it on so that the child inherits our
// environment.
extern char** environ;

namespace sfx {
namespace fs = std::filesystem;

namespace {

// A small state machine over the bytes: inside quotes, commas and line breaks are plain text and a
// doubled quote stands for one. The input a,"b ""c""", gives three fields: a, then b "c", then an
// empty one. A quote left open takes everything up to the end of the text into its field.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  // `any` records that the row has begun, even if its current field is empty. Blank lines leave it
  // false and yield no row, while a lone "" or a comma does yield one.
  bool quoted = false, any = false;
  size_t i = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;  // byte-order mark of spreadsheet exports
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
      any = true;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (any || !field.empty()) {
        row.push_back(field);
        rows.push_back(row);
      }
      row.clear();
      field.clear();
      any = false;
    } else {
      field += c;
      any = true;
    }
  }
  // The last row often has no line break after it, so it is flushed here.
  if (any || !field.empty()) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

// Gives the same number for the same bytes on every run, which std::hash does not promise. Cache
// names and radio noise seeds depend on that, so changing it orphans the cached speech and alters
// the static in the radio clips.
uint64_t Fnv1a(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  // Unsigned, because a sign-extended byte above 127 would flip all the upper bits of the hash.
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Accepts 1 to 120 letters, digits and underscores, upper or lower case. Keys and language
// suffixes become parts of file names, so dots and slashes must not get through.
bool ValidKey(const std::string& k) {
  if (k.empty() || k.size() > 120) return false;
  return std::all_of(k.begin(), k.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// Mixes the channels down by averaging, so a frame of 0.5 and 0.1 becomes 0.3 and the mix cannot
// exceed the loudest channel. An unopenable file or one without frames returns false; `rate` is
// left alone when the file cannot be opened.
bool ReadWavMono(const std::string& path, Buffer& out, int& rate) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return false;
  std::vector<float> raw(static_cast<size_t>(std::max<sf_count_t>(info.frames, 0)) * std::max(info.channels, 1));
  // Counts frames, not single samples. Fewer may arrive than the header announced, so the output
  // is sized from `got`.
  const sf_count_t got = sf_readf_float(f, raw.data(), info.frames);
  sf_close(f);
  out.assign(static_cast<size_t>(std::max<sf_count_t>(got, 0)), 0.0f);
  for (size_t i = 0; i < out.size(); ++i) {
    float sum = 0;
    for (int c = 0; c < info.channels; ++c) sum += raw[i * info.channels + c];
    out[i] = sum / info.channels;
  }
  rate = info.samplerate;
  return !out.empty();
}

// Runs a program with arguments (no shell: the line's text can never become a command).
bool Run(const std::vector<std::string>& args) {
  // The pointers refer to the strings in `args`, which outlive the call, and the list must end in
  // a null pointer.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output is silenced; the program's error messages still reach our own.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so the first argument has to be a usable path, as FindEspeak
  // provides.
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return false;
  // A child killed by a signal counts as a failure too, not just one with a non-zero exit code.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A hand-held radio: narrow band, a little overdriven, a bed of static, and the squelch of the
// key going down and up.
void RadioFilter(Buffer& b, const Speaker& s, int rate, uint64_t seed) {
  Rng rng(seed);
  // Each filter carries its own state from sample to sample, so every stage needs a separate one.
  // Two in a row on each side make the band edges steeper.
  Svf hp1, hp2, lp1, lp2, hiss;
  for (auto& x : b) {
    // Band-limit on both sides of the overdrive, so its harmonics stay inside the radio's band.
    double v = hp2.High(hp1.High(x, s.radioLow, 0.7071, rate), s.radioLow, 0.7071, rate);
    // Dividing by the clipped drive keeps an input of 1.0 at exactly 1.0, whatever the drive.
    v = SoftClip(s.radioDrive * v) / SoftClip(s.radioDrive);
    // Added ahead of the low-pass so that the static loses its top end along with the voice.
    v += s.radioStatic * rng.Bipolar();
    v = lp2.Low(lp1.Low(v, s.radioHigh, 0.7071, rate), s.radioHigh, 0.7071, rate);
    // The static came in after the high-passes, so its low end is cut here. The corner sits a
    // little below the band, 240 Hz for a low edge of 300, to spare the voice.
    v = hiss.High(v, s.radioLow * 0.8, 0.7071, rate);
    x = static_cast<float>(v);
  }
  // Each squelch burst lasts 0.06 s and is joined on, not mixed in, so the clip grows by 0.12 s.
  // The opening burst starts at full level and falls away; the closing one swells and fades along
  // a half sine.
  const size_t squelch = static_cast<size_t>(0.06 * rate);
  Buffer start(squelch), end(squelch);
  Svf a, c;
  for (size_t i = 0; i < squelch; ++i) {
    const double t = static_cast<double>(i) / squelch;
    start[i] = static_cast<float>(0.25 * a.Band(rng.Bipolar(), 2500, 0.8, rate) * (1 - t));
    end[i] = static_cast<float>(0.3 * c.Band(rng.Bipolar(), 2200, 0.8, rate) * std::sin(kPi * t));
  }
  Buffer out = start;
  out.insert(out.end(), b.begin(), b.end());
  out.insert(out.end(), end.begin(), end.end());
  b = std::move(out);
}

// Evens out loud and quiet syllables (3:1 above -24 dB of the line's peak), so every line is as
// easy to follow on a phone speaker.
void Level(Buffer& b, int rate) {
  const double peak = Peak(b);
  if (peak < 1e-6) return;
  // The factor 0.063 is about -24 dB. Tying it to the line's own peak makes the effect independent
  // of how loud espeak spoke.
  const double threshold = peak * 0.063;
  // The envelope rises within about 1 ms to catch syllable onsets and falls over about 120 ms, so
  // the gain does not flutter between cycles of the voice.
  const double att = std::exp(-1.0 / (0.001 * rate)), rel = std::exp(-1.0 / (0.12 * rate));
  double env = 0;
  for (auto& x : b) {
    const double a = std::abs(x);
    env = a > env ? att * env + (1 - att) * a : rel * env + (1 - rel) * a;
    // The exponent is -2/3: an envelope at 8 times the threshold gets a gain of 1/4 and ends at 2
    // times. This only turns things down; RenderVoice restores the level with Normalise.
    if (env > threshold) x = static_cast<float>(x * std::pow(env / threshold, 1.0 / 3.0 - 1.0));
  }
}

}  // namespace

// Adds to `out` without clearing it, and a later row replaces an earlier one with the same key. An
// empty file succeeds with nothing added, but a header lacking either column is an error.
bool ReadStringTable(const std::string& path, const std::string& language, std::map<std::string, std::string>& out,
                     std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  const auto rows = ParseCsv(ss.str());
  if (rows.empty()) return true;
  int keyCol = -1, langCol = -1;
  for (size_t c = 0; c < rows[0].size(); ++c) {
    // Exact matches, which is why ParseCsv has to drop the byte-order mark: it would otherwise
    // stick to the first column's name.
    if (rows[0][c] == "Key") keyCol = static_cast<int>(c);
    if (rows[0][c] == language) langCol = static_cast<int>(c);
  }
  if (keyCol < 0 || langCol < 0) {
    error = path + " has no \"Key\" and \"" + language + "\" columns";
    return false;
  }
  for (size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    // Rows too short to reach both columns are skipped. An empty translation is still stored, and
    // PlanVoices later reports it as having no text.
    if (static_cast<int>(row.size()) > std::max(keyCol, langCol) && !row[keyCol].empty())
      out[row[keyCol]] = row[langCol];
  }
  return true;
}

// Traced: "<b>Hold</b>  {0} fire" becomes "Hold fire". A removed tag leaves no space behind, so
// "a<b>b" becomes "ab". A '<' that is never closed and braces around anything but digits are kept
// as text.
std::string SpeakableText(const std::string& text) {
  // Tags (<b>, <color=...>) and holes ({0}) go, and every run of white space becomes one space.
  // Written out by hand: GCC's std::regex code warns under the sanitizers.
  std::string s;
  s.reserve(text.size());
  bool space = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<') {
      const size_t end = text.find('>', i);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    if (c == '{' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
      size_t j = i + 1;
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      if (j < text.size() && text[j] == '}') {
        i = j;
        continue;
      }
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = true;
      continue;
    }
    // The space is written only once another character follows, so leading and trailing white
    // space vanish. RenderVoice relies on single spaces when it counts words.
    if (space && !s.empty()) s += ' ';
    space = false;
    s += c;
  }
  return s;
}

// A bad speaker definition fails the whole plan, whereas a bad line only adds a warning and is
// skipped. Speakers and jobs are rebuilt on each call; warnings are appended to those already in
// `plan`.
bool PlanVoices(const nlohmann::json& voices, const std::map<std::string, std::string>& table, VoicePlan& plan,
                std::string& error) {
  if (!voices.is_object() || !voices.contains("speakers") || !voices["speakers"].is_object()) {
    error = "the voices file needs a \"speakers\" object";
    return false;
  }
  plan.speakers.clear();
  for (const auto& [name, s] : voices["speakers"].items()) {
    Speaker sp;
    sp.name = name;
    sp.voice = s.value("voice", "en");
    sp.suffix = s.value("suffix", "_" + name);
    sp.pitch = s.value("pitch", 50);
    sp.speed = s.value("speed", 160);
    sp.amplitude = s.value("amplitude", 120);
    sp.room = s.value("room", 0.0);
    if (s.contains("radio") && s["radio"].is_object()) {
      const auto& r = s["radio"];
      sp.radio = true;
      sp.radioLow = r.value("low", sp.radioLow);
      sp.radioHigh = r.value("high", sp.radioHigh);
      sp.radioDrive = r.value("drive", sp.radioDrive);
      sp.radioStatic = r.value("static", sp.radioStatic);
    }
    // Voice names go to espeak as one argument; keep them to what espeak's own names look like.
    if (!std::all_of(sp.voice.begin(), sp.voice.end(), [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '_'; })) {
      error = "speaker \"" + name + "\" has an odd voice name";
      return false;
    }
    plan.speakers.push_back(sp);
  }
  std::map<std::string, std::vector<std::string>> groups;
  if (voices.contains("groups") && voices["groups"].is_object())
    for (const auto& [g, list] : voices["groups"].items())
      if (list.is_array())
        for (const auto& n : list)
          if (n.is_string()) groups[g].push_back(n.get<std::string>());
  // Returns a pointer into plan.speakers that the jobs keep. The list must therefore be complete
  // before the first job is made, since growing it later could move the speakers.
  auto speaker = [&](const std::string& n) -> const Speaker* {
    for (const auto& s : plan.speakers)
      if (s.name == n) return &s;
    return nullptr;
  };
  plan.jobs.clear();
  if (!voices.contains("lines")) return true;
  std::vector<std::string> untold;  // keys the table has no text for yet
  for (const auto& line : voices["lines"]) {
    const std::string key = line.value("key", "");
    const std::string by = line.value("by", "");
    if (!ValidKey(key)) {
      plan.warnings.push_back("voice line key \"" + key + "\" is not a plain name (letters, digits, _); skipped");
      continue;
    }
    auto it = table.find(key);
    if (it == table.end() || SpeakableText(it->second).empty()) {
      untold.push_back(key);
      continue;
    }
    // A group takes precedence over a speaker of the same name. With a group of male and female
    // and default suffixes, the key HELLO yields the clips HELLO_male and HELLO_female. A group
    // without any names was never entered in `groups`, so it is looked up as a speaker.
    std::vector<std::string> who = groups.count(by) ? groups[by] : std::vector<std::string>{by};
    for (const auto& w : who) {
      const Speaker* s = speaker(w);
      if (!s) {
        plan.warnings.push_back("voice line " + key + " names an unknown speaker \"" + w + "\"; skipped");
        continue;
      }
      plan.jobs.push_back({key + s->suffix, SpeakableText(it->second), s});
    }
  }
  // One warning covers all the keys without text, naming the first four at most, so a half-filled
  // table does not flood the output.
  if (!untold.empty()) {
    std::string list;
    for (size_t i = 0; i < untold.size() && i < 4; ++i) list += (i ? ", " : "") + untold[i];
    if (untold.size() > 4) list += ", ...";
    plan.warnings.push_back(std::to_string(untold.size()) + " voice line(s) have no text in the string table yet and were skipped: " + list);
  }
  return true;
}

std::vector<std::string> FurtherLanguages(const nlohmann::json& voices) {
  std::vector<std::string> out;
  if (voices.is_object() && voices.contains("languages") && voices["languages"].is_object())
    for (const auto& [code, entry] : voices["languages"].items()) out.push_back(code);
  return out;
}

// The language must be present in the file, as at() throws otherwise; codes from FurtherLanguages
// qualify. `out` is written only after the entry has passed its checks.
bool VoicesForLanguage(const nlohmann::json& voices, const std::string& language, nlohmann::json& out,
                       std::string& error) {
  const auto& entry = voices.at("languages").at(language);
  if (!entry.is_object() || !entry.contains("suffix") || !entry["suffix"].is_string()) {
    error = "language \"" + language + "\" needs a \"suffix\" text";
    return false;
  }
  const std::string suffix = entry["suffix"].get<std::string>();
  if (!ValidKey(suffix)) {
    error = "language \"" + language + "\" has an odd suffix";
    return false;
  }
  out = voices;
  out.erase("languages");
  // Left for PlanVoices, which rejects a file without speakers with its own message.
  if (!out.contains("speakers") || !out["speakers"].is_object()) return true;
  // A named object lets `swaps` refer to either choice without copying.
  const nlohmann::json none = nlohmann::json::object();
  const auto& swaps = entry.contains("voices") && entry["voices"].is_object() ? entry["voices"] : none;
  for (auto& [name, sp] : out["speakers"].items()) {
    if (!sp.is_object()) continue;
    // The fallback must match the default suffix in PlanVoices. A speaker male without a suffix,
    // with the language suffix _de, gets _male_de, so the clips do not overwrite the main
    // language's.
    sp["suffix"] = sp.value("suffix", "_" + name) + suffix;
    // A speaker without a voice of its own in the language speaks it with the language's default.
    if (swaps.contains(name) && swaps[name].is_string())
      sp["voice"] = swaps[name];
    else
      sp["voice"] = language;
  }
  return true;
}

// An explicit path that cannot be executed leaves `program` empty; PATH is not tried instead.
Espeak FindEspeak(const std::string& explicitProgram, const std::string& cacheDir) {
  Espeak e;
  e.cacheDir = cacheDir;
  auto executable = [](const std::string& p) { return !p.empty() && ::access(p.c_str(), X_OK) == 0; };
  if (!explicitProgram.empty()) {
    if (executable(explicitProgram)) e.program = explicitProgram;
  } else if (const char* path = std::getenv("PATH")) {
    std::stringstream ss(path);
    std::string dir;
    while (std::getline(ss, dir, ':')) {
      // An empty PATH entry means the current directory.
      const std::string p = (dir.empty() ? "." : dir) + "/espeak-ng";
      if (executable(p)) {
        e.program = p;
        break;
      }
    }
  }
  if (!e.program.empty()) {
    struct stat st {};
    // Size and modification time stand in for a version number. They go into the cache name, so
    // replacing the program makes lines be spoken again.
    if (::stat(e.program.c_str(), &st) == 0)
      e.versionTag = std::to_string(static_cast<long long>(st.st_size)) + ":" + std::to_string(static_cast<long long>(st.st_mtime));
  }
  return e;
}

// Hashes just what shapes the raw speech. Radio, room and peak level can thus be tuned without
// running espeak again, but any new espeak argument must be added here or stale speech will be
// reused.
std::string CacheFileName(const VoiceJob& job, const Espeak& espeak) {
  const Speaker& s = *job.speaker;
  const std::string args = s.voice + "|" + std::to_string(s.pitch) + "|" + std::to_string(s.speed) + "|" +
                           std::to_string(s.amplitude) + "|" + espeak.versionTag + "|" + job.text;
  char hash[32];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(args)));
  return std::string(hash) + ".wav";
}

// Looks in the cache, runs espeak on a miss, then reads and processes the raw speech. The
// temporary files are named after the clip, so two renders of one clip name must not share
// `tmpDir` at the same time.
Buffer RenderVoice(const VoiceJob& job, const Espeak& espeak, int rate, double peakDb, const std::string& tmpDir,
                   std::string& warning) {
  const Speaker& s = *job.speaker;
  auto placeholder = [&] {
    // Spaces plus one gives the words: "Hold your fire" has three, so the silence lasts 0.4 + 0.99
    // = 1.39 s.
    const double words = 1 + std::count(job.text.begin(), job.text.end(), ' ');
    return Silence(0.4 + 0.33 * words, rate);
  };
  if (espeak.program.empty()) return placeholder();

  const std::string cached = espeak.cacheDir.empty() ? "" : espeak.cacheDir + "/" + CacheFileName(job, espeak);
  std::error_code ec;
  std::string wav = cached;
  if (cached.empty() || !fs::exists(cached, ec)) {
    const std::string textFile = tmpDir + "/" + job.clipName + ".txt";
    const std::string outFile = tmpDir + "/" + job.clipName + ".raw.wav";
    {
      // The inner block closes the file, so the text is fully written before espeak opens it.
      std::ofstream t(textFile, std::ios::binary);
      t << job.text << "\n";
    }
    // The text goes through a file: nothing in it can be read as an option or as markup.
    const bool ok = Run({espeak.program, "-v", s.voice, "-p", std::to_string(s.pitch), "-s", std::to_string(s.speed),
                         "-a", std::to_string(s.amplitude), "-w", outFile, "-f", textFile});
    fs::remove(textFile, ec);
    if (!ok) {
      warning = "espeak-ng failed on " + job.clipName + "; wrote a silent placeholder";
      fs::remove(outFile, ec);
      return placeholder();
    }
    if (!cached.empty()) {
      // Renaming fails when the temporary and cache directories lie on different file systems,
      // hence the copy.
      fs::rename(outFile, cached, ec);
      if (ec) fs::copy_file(outFile, cached, fs::copy_options::overwrite_existing, ec);
      fs::remove(outFile, ec);
      wav = fs::exists(cached, ec) ? cached : outFile;
    } else {
      wav = outFile;
    }
  }
  Buffer b;
  int from = 0;
  const bool read = ReadWavMono(wav, b, from);
  // Without a cache `wav` is the temporary file and has served its purpose; a cached one stays for
  // the next render.
  if (cached.empty()) fs::remove(wav, ec);
  if (!read) {
    warning = "espeak-ng wrote nothing readable for " + job.clipName + "; wrote a silent placeholder";
    return placeholder();
  }
  // Comes first so that the later steps all work at the output rate.
  b = Resample(b, from, rate);
  b = TrimSilence(b, rate, 0.004, 0.04);
  HighPass(b, 70, rate);
  Level(b, rate);
  if (s.room > 0) {
    Reverb room(rate, 0.25, 0.6);
    // Adds 0.25 s of silence for the reverb to ring out in; the clip would otherwise cut it off.
    b.resize(b.size() + static_cast<size_t>(0.25 * rate), 0.0f);
    for (auto& x : b) x = static_cast<float>(x + s.room * room.Process(x));
  }
  if (s.radio) RadioFilter(b, s, rate, Fnv1a(job.clipName));
  // Follows the radio stage, whose squelch bursts form the clip's new edges.
  FadeEdges(b, rate, 0.005, 0.02);
  // Stays last, because every step before it can change the peak.
  Normalise(b, peakDb);
  return b;
}

}  // namespace sfx
