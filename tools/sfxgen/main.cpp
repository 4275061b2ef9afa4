// bg_sfxgen: writes every sound effect, loop and voice line of the game as mono 16-bit WAV.
//
//   bg_sfxgen --out DIR --sounds sounds.json [--voices voices.json --strings Localization.csv ...]
//             [--cache DIR] [--jobs N] [--espeak PROGRAM]
//
// Effects come from our own synthesis recipes; voices from espeak-ng. The output depends only
// on the inputs, so two runs write byte-identical files. A missing espeak-ng is a warning: the
// voice clips are then silent placeholders of a plausible length, and the build goes on.
#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "dsp.h"
#include "recipes.h"
#include "voices.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kMarker = ".bg_sfxgen";

struct Options {
  std::string out, sounds, voices, cache, espeak;
  std::vector<std::string> strings;
  std::string language = "en";
  int jobs = 0;
};

int Usage() {
  std::fprintf(stderr,
               "usage: bg_sfxgen --out DIR --sounds FILE [--voices FILE] [--strings CSV]... [--language en]\n"
               "                 [--cache DIR] [--jobs N] [--espeak PROGRAM]\n");
  return 2;
}

std::optional<json> ReadJson(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  json j = json::parse(ss.str(), nullptr, false, true);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

uint64_t NameSeed(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

struct Job {
  std::string name;
  std::function<sfx::Buffer(std::string& warning)> make;
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--out") o.out = next();
    else if (a == "--sounds") o.sounds = next();
    else if (a == "--voices") o.voices = next();
    else if (a == "--strings") o.strings.push_back(next());
    else if (a == "--language") o.language = next();
    else if (a == "--cache") o.cache = next();
    else if (a == "--espeak") o.espeak = next();
    else if (a == "--jobs") o.jobs = std::atoi(next().c_str());
    else return Usage();
  }
  if (o.out.empty() || o.sounds.empty()) return Usage();

  auto sounds = ReadJson(o.sounds);
  if (!sounds || !sounds->contains("clips") || !(*sounds)["clips"].is_array()) {
    std::fprintf(stderr, "bg_sfxgen: error: %s is not a sounds file (needs a \"clips\" list)\n", o.sounds.c_str());
    return 1;
  }
  const int rate = sounds->value("rate", 22050);
  const double peakDb = sounds->value("peakDb", -3.0);

  std::error_code ec;
  // Only a folder we made (or an empty one) is ours to tidy: never delete someone else's sounds.
  const bool owned = !fs::exists(o.out, ec) || fs::is_empty(o.out, ec) || fs::exists(o.out + "/" + kMarker, ec);
  fs::create_directories(o.out, ec);
  const std::string tmp = o.out + "/.tmp";
  fs::create_directories(tmp, ec);
  if (!o.cache.empty()) fs::create_directories(o.cache, ec);
  if (owned) std::ofstream(o.out + "/" + kMarker) << "written by bg_sfxgen; stale clips here are removed on each run\n";

  std::vector<Job> jobs;
  std::set<std::string> names;
  int errors = 0;
  const auto& recipes = sfx::Recipes();
  for (const auto& clip : (*sounds)["clips"]) {
    const std::string name = clip.value("name", "");
    const std::string recipe = clip.value("recipe", "");
    auto it = recipes.find(recipe);
    if (name.empty() || it == recipes.end() || !names.insert(name).second) {
      std::fprintf(stderr, "bg_sfxgen: error: clip \"%s\" has no known recipe \"%s\" or is listed twice\n", name.c_str(),
                   recipe.c_str());
      ++errors;
      continue;
    }
    const uint64_t seed = clip.contains("seed") ? clip["seed"].get<uint64_t>() : NameSeed(name);
    const double clipPeak = clip.value("peakDb", peakDb);
    const bool loop = clip.value("loop", false);
    jobs.push_back({name, [clip, fn = it->second, rate, seed, clipPeak, loop](std::string&) {
                      sfx::Params p{clip, rate, seed};
                      sfx::Buffer b = fn(p);
                      sfx::Normalise(b, clipPeak);
                      // One-shots lose their inaudible tail (below -66 dBFS), so a clip's length is
                      // how long it is heard; loops keep their exact length.
                      if (!loop) {
                        size_t end = b.size();
                        while (end > 0 && std::abs(b[end - 1]) < 0.0005f) --end;
                        b.resize(std::min(b.size(), end + static_cast<size_t>(0.02 * rate)));
                        sfx::FadeEdges(b, rate, 0.0, 0.01);
                      }
                      return b;
                    }});
  }
  if (errors) return 1;

  // One plan per language: the main one, then each further language of the voices file. A list,
  // so the speakers each plan's jobs point at stay where they are.
  std::list<sfx::VoicePlan> plans;
  sfx::Espeak espeak;
  size_t voiceCount = 0;
  if (!o.voices.empty()) {
    auto voices = ReadJson(o.voices);
    if (!voices) {
      std::fprintf(stderr, "bg_sfxgen: error: cannot read the voices file %s\n", o.voices.c_str());
      return 1;
    }
    std::vector<std::string> languages{o.language};
    for (const std::string& l : sfx::FurtherLanguages(*voices))
      if (l != o.language) languages.push_back(l);
    for (const std::string& language : languages) {
      std::map<std::string, std::string> table;
      for (const auto& csv : o.strings) {
        std::string err;
        if (!fs::exists(csv, ec)) {
          std::fprintf(stderr, "bg_sfxgen: warning: no string table at %s\n", csv.c_str());
        } else if (!sfx::ReadStringTable(csv, language, table, err)) {
          // The main language must be there; a further one the table lacks is only not spoken.
          std::fprintf(stderr, "bg_sfxgen: %s: %s\n", language == o.language ? "error" : "warning", err.c_str());
          if (language == o.language) return 1;
        }
      }
      std::string err;
      json spoken = *voices;
      if (language != o.language && !sfx::VoicesForLanguage(*voices, language, spoken, err)) {
        std::fprintf(stderr, "bg_sfxgen: error: %s: %s\n", o.voices.c_str(), err.c_str());
        return 1;
      }
      sfx::VoicePlan& plan = plans.emplace_back();
      if (!sfx::PlanVoices(spoken, table, plan, err)) {
        std::fprintf(stderr, "bg_sfxgen: error: %s: %s\n", o.voices.c_str(), err.c_str());
        return 1;
      }
      for (const auto& w : plan.warnings) std::fprintf(stderr, "bg_sfxgen: warning: %s: %s\n", language.c_str(), w.c_str());
      voiceCount += plan.jobs.size();
    }
    espeak = sfx::FindEspeak(o.espeak, o.cache);
    if (espeak.program.empty() && voiceCount > 0)
      std::fprintf(stderr, "bg_sfxgen: warning: espeak-ng not found; the %zu voice clips are silent placeholders\n",
                   voiceCount);
    for (const auto& plan : plans)
      for (const auto& vj : plan.jobs) {
        if (!names.insert(vj.clipName).second) {
          std::fprintf(stderr, "bg_sfxgen: warning: voice clip %s is listed twice; kept the first\n", vj.clipName.c_str());
          continue;
        }
        jobs.push_back({vj.clipName, [vj, &espeak, rate, peakDb, tmp](std::string& warning) {
                          return sfx::RenderVoice(vj, espeak, rate, peakDb, tmp, warning);
                        }});
      }
  }

  // Longest first keeps the threads busy until the end (the battle track alone takes a while).
  std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
    return (a.name == "BattleZombie") > (b.name == "BattleZombie");
  });
  int threads = o.jobs > 0 ? o.jobs : static_cast<int>(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
  std::atomic<size_t> next{0};
  std::atomic<int> failed{0};
  std::mutex logMutex;
  auto worker = [&] {
    for (size_t i; (i = next++) < jobs.size();) {
      std::string warning;
      const sfx::Buffer b = jobs[i].make(warning);
      const std::string path = o.out + "/" + jobs[i].name + ".wav";
      const std::string part = tmp + "/" + jobs[i].name + ".wav";
      const bool ok = sfx::WriteWav(part, b, rate) && (fs::rename(part, path, ec), true);
      std::lock_guard<std::mutex> lock(logMutex);
      if (!warning.empty()) std::fprintf(stderr, "bg_sfxgen: warning: %s\n", warning.c_str());
      if (!ok || !fs::exists(path)) {
        std::fprintf(stderr, "bg_sfxgen: error: cannot write %s\n", path.c_str());
        ++failed;
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  fs::remove_all(tmp, ec);

  // Clips that are no longer listed would otherwise linger and still be loaded by the game.
  for (const auto& entry : fs::directory_iterator(o.out, ec)) {
    if (owned && entry.path().extension() == ".wav" && !names.count(entry.path().stem().string())) fs::remove(entry.path(), ec);
  }
  // Speech of lines that changed or went away is not needed any more.
  if (!o.cache.empty() && !espeak.program.empty()) {
    std::set<std::string> keep;
    for (const auto& plan : plans)
      for (const auto& vj : plan.jobs) keep.insert(sfx::CacheFileName(vj, espeak));
    for (const auto& entry : fs::directory_iterator(o.cache, ec))
      if (entry.path().extension() == ".wav" && !keep.count(entry.path().filename().string())) fs::remove(entry.path(), ec);
  }
  std::printf("bg_sfxgen: %zu clips (%zu voices) in %s\n", jobs.size(), voiceCount, o.out.c_str());
  return failed ? 1 : 0;
}
