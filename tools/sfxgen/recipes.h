#pragma once
// Sound recipes: each turns a clip's parameters (from content/audio/sounds.json) into samples.
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "dsp.h"

namespace sfx {

struct Params {
  const nlohmann::json& j;
  int rate;
  uint64_t seed;
  double Num(const char* key, double def) const {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : def;
  }
  int Int(const char* key, int def) const { return static_cast<int>(Num(key, def)); }
  std::string Str(const char* key, const std::string& def) const {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : def;
  }
};

using Recipe = std::function<Buffer(const Params&)>;
const std::map<std::string, Recipe>& Recipes();

// Registration hooks of the recipe files.
void AddEffectRecipes(std::map<std::string, Recipe>& r);
void AddWeaponRecipes(std::map<std::string, Recipe>& r);
void AddBodyRecipes(std::map<std::string, Recipe>& r);
void AddMusicRecipes(std::map<std::string, Recipe>& r);

// Shared building blocks.
// A resonant metal hit: inharmonic partials at `base` × ratios, each decaying on its own.
void AddMetalHit(Buffer& b, int rate, double at, double base, double decay, double gain, Rng& rng);
// A broadband tick: a few milliseconds of shaped noise.
void AddTick(Buffer& b, int rate, double at, double centre, double decay, double gain, Rng& rng);
// A voice-like source: pulses at f0 with jitter, period-doubling roughness and breath noise.
class VoiceSource {
 public:
  explicit VoiceSource(uint64_t seed) : m_rng(seed) {}
  double Next(double f0, double rate, double roughness, double breath);

 private:
  Rng m_rng;
  Osc m_osc, m_sub;
  OnePole m_tilt;
  double m_jitter = 0;
};
// Adds a wet reverb return to a buffer (extends it by `tail` seconds).
void AddReverb(Buffer& b, int rate, double size, double damping, double wet, double tail);

}  // namespace sfx
