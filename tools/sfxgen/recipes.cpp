/*
 * Builds the table from recipe names to functions and supplies the layers that recipes mix into a
 * buffer. The hit and tick helpers add to the samples already there and grow the buffer when a
 * layer runs past its end, so layers may overlap. They draw from the caller's generator, so an
 * extra draw shifts the random values that follow.
 */
#include "recipes.h"

namespace sfx {

const std::map<std::string, Recipe>& Recipes() {
  static const std::map<std::string, Recipe> all = [] {
    std::map<std::string, Recipe> r;
    AddEffectRecipes(r);
    AddWeaponRecipes(r);
    AddBodyRecipes(r);
    AddMusicRecipes(r);
    return r;
  }();
  return all;
}

void AddMetalHit(Buffer& b, int rate, double at, double base, double decay, double gain, Rng& rng) {
  static const double ratios[] = {1.0, 2.32, 3.87, 5.41, 7.13};
  const size_t start = static_cast<size_t>(at * rate);
  const size_t n = static_cast<size_t>(decay * 6 * rate);
  if (b.size() < start + n) b.resize(start + n, 0.0f);
  for (int p = 0; p < 5; ++p) {
    const double f = base * ratios[p] * (1.0 + 0.01 * rng.Bipolar());
    // Partials near half the sample rate would alias. At 22050 Hz the limit is 9922.5 Hz, so a
    // base of 2000 loses the partials near 10820 and 14260.
    if (f > rate * 0.45) continue;
    const double d = decay / (1.0 + 0.6 * p);
    const double a = gain / (1.0 + 0.7 * p);
    const double ph = rng.Uniform();
    for (size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / rate;
      b[start + i] += static_cast<float>(a * std::sin(2 * kPi * (f * t + ph)) * AttackDecay(t, 0.0005, d));
    }
  }
  AddTick(b, rate, at, base * 3, 0.003, gain * 0.6, rng);
}

void AddTick(Buffer& b, int rate, double at, double centre, double decay, double gain, Rng& rng) {
  const size_t start = static_cast<size_t>(at * rate);
  const size_t n = static_cast<size_t>(decay * 8 * rate) + 1;
  if (b.size() < start + n) b.resize(start + n, 0.0f);
  Svf f;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    b[start + i] += static_cast<float>(gain * f.Band(rng.Bipolar(), centre, 1.2, rate) * AttackDecay(t, 0.0003, decay));
  }
}

double VoiceSource::Next(double f0, double rate, double roughness, double breath) {
  // Slow random wander of the pitch period (jitter) keeps the voice from sounding like a buzzer.
  m_jitter += (m_rng.Gauss() * 0.02 - m_jitter) * 0.01;
  const double f = f0 * (1.0 + m_jitter * (1.0 + 4.0 * roughness));
  double v = -m_osc.Saw(f, rate);
  // Period doubling: every other pulse weaker, the growl of a strained throat.
  const double sub = m_sub.Sine(f * 0.5, rate);
  // Roughness 0.5 swings the gain between 0.6 and 1.4 at half the pitch.
  v *= 1.0 + roughness * 0.8 * sub;
  v = m_tilt.Low(v, 900.0, rate) * 2.5;  // glottal spectrum falls faster than a saw
  // Gauss is drawn even when breath is 0, so changing breath leaves the jitter sequence alone.
  return v + breath * m_rng.Gauss() * 0.35;
}

void AddReverb(Buffer& b, int rate, double size, double damping, double wet, double tail) {
  // The added zeros let the reverb ring on after the dry sound; with a tail of 0 it is cut at the
  // old end.
  b.resize(b.size() + static_cast<size_t>(tail * rate), 0.0f);
  Reverb rv(rate, size, damping);
  Svf hp;
  for (auto& s : b) {
    const double w = rv.Process(hp.High(s, 150, 0.7, rate));
    s = static_cast<float>(s + wet * w);
  }
}

}  // namespace sfx
