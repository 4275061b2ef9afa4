// The battle track and the ambient bed of the base.
#include <algorithm>
#include <array>

#include "recipes.h"

namespace sfx {
namespace {

size_t Len(double seconds, int rate) { return static_cast<size_t>(seconds * rate); }
double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

void Kick(Buffer& b, int r, double at, double gain, Rng& rng) {
  const size_t s = Len(at, r), n = Len(0.35, r);
  if (b.size() < s + n) b.resize(s + n, 0.0f);
  Osc o;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / r;
    double v = o.Sine(48 + 110 * std::exp(-t / 0.025), r) * AttackDecay(t, 0.001, 0.18);
    v += 0.3 * rng.Bipolar() * AttackDecay(t, 0.0002, 0.002);
    b[s + i] += static_cast<float>(gain * SoftClip(1.8 * v));
  }
}

// A big ensemble drum: pitch-dropping skin with a noisy slap.
void Taiko(Buffer& b, int r, double at, double gain, double pitch, Rng& rng) {
  const size_t s = Len(at, r), n = Len(0.9, r);
  if (b.size() < s + n) b.resize(s + n, 0.0f);
  Osc o, o2;
  Svf skin;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / r;
    double v = o.Sine(pitch * (1 + 0.7 * std::exp(-t / 0.04)), r) * AttackDecay(t, 0.002, 0.32);
    v += 0.35 * o2.Sine(pitch * 1.59, r) * AttackDecay(t, 0.002, 0.12);
    v += 0.5 * skin.Band(rng.Bipolar(), 260, 0.8, r) * AttackDecay(t, 0.001, 0.05);
    b[s + i] += static_cast<float>(gain * v);
  }
}

void Snare(Buffer& b, int r, double at, double gain, Rng& rng) {
  const size_t s = Len(at, r), n = Len(0.3, r);
  if (b.size() < s + n) b.resize(s + n, 0.0f);
  Osc o;
  Svf f;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / r;
    double v = f.Band(rng.Bipolar(), 2200, 0.5, r) * AttackDecay(t, 0.001, 0.09);
    v += 0.6 * o.Sine(185 * (1 + 0.3 * std::exp(-t / 0.01)), r) * AttackDecay(t, 0.001, 0.04);
    b[s + i] += static_cast<float>(gain * v);
  }
}

void Hat(Buffer& b, int r, double at, double gain, double decay, Rng& rng) {
  const size_t s = Len(at, r), n = Len(decay * 6, r);
  if (b.size() < s + n) b.resize(s + n, 0.0f);
  Svf f;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / r;
    b[s + i] += static_cast<float>(gain * f.High(rng.Bipolar(), 7000, 0.9, r) * AttackDecay(t, 0.0005, decay));
  }
}

// Detuned saws through a low-pass: pads, bass and brass stabs are this with different settings.
void SawNote(Buffer& b, int r, double at, double len, double note, double gain, double cutoff, double cutoffEnv,
             double attack, double release, int voices) {
  const size_t s = Len(at, r), n = Len(len + release, r);
  if (b.size() < s + n) b.resize(s + n, 0.0f);
  std::array<Osc, 3> osc{Osc(0.0), Osc(0.33), Osc(0.71)};
  const double detune[3] = {0.0, 0.09, -0.11};
  Svf f;
  const double hz = Midi(note);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / r;
    double v = 0;
    for (int k = 0; k < voices; ++k) v += osc[k].Saw(hz * std::pow(2.0, detune[k] / 12.0), r);
    v /= voices;
    const double env = Adsr(t, attack, 0.1, 0.8, release, len);
    v = f.Low(v, cutoff + cutoffEnv * AttackDecay(t, 0.005, 0.12), 1.1, r);
    b[s + i] += static_cast<float>(gain * env * v);
  }
}

// Tense percussive battle music in D minor, loopable: taiko and drums over a pulsing bass, a
// pad, a staccato ostinato, brass stabs and a riser that lands back on the first bar.
Buffer BattleTrack(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  const double bpm = p.Num("bpm", 104);
  const int bars = p.Int("bars", 16);
  const double beat = 60.0 / bpm, bar = 4 * beat, step = beat / 4, loop = bars * bar;
  Buffer drums(Len(loop + 3, r)), bass(drums.size()), pad(drums.size()), lead(drums.size());
  // Chords per bar as root notes (MIDI): Dm Dm Bb A, minor with a sharp dominant for tension.
  const int roots[4] = {50, 50, 46, 45};
  const int chords[4][3] = {{62, 65, 69}, {62, 65, 69}, {58, 62, 65}, {57, 61, 64}};
  for (int barIx = 0; barIx < bars; ++barIx) {
    const double t0 = barIx * bar;
    const int section = barIx * 4 / bars;  // 0 intro, 1 build, 2 full, 3 climax
    const int c = barIx % 4;
    // Taiko: sparse in the intro, driving later, a fill in the last bar.
    const int taikoIntro[] = {0, 8};
    const int taikoFull[] = {0, 3, 6, 10, 12};
    if (section == 0) {
      for (int s : taikoIntro) Taiko(drums, r, t0 + s * step, 0.9, 62, rng);
    } else {
      for (int s : taikoFull) Taiko(drums, r, t0 + s * step, 0.8, s == 0 ? 58 : 68, rng);
    }
    if (barIx == bars - 1)
      for (int s = 12; s < 16; ++s) Taiko(drums, r, t0 + s * step, 0.5 + 0.1 * (s - 12), 75, rng);
    if (section >= 1) {
      for (int s : {0, 6, 8, 11}) Kick(drums, r, t0 + s * step, 0.9, rng);
      for (int s : {4, 12}) Snare(drums, r, t0 + s * step, section >= 2 ? 0.7 : 0.5, rng);
    }
    for (int s = 0; s < 16; s += section >= 2 ? 1 : 2)
      Hat(drums, r, t0 + s * step, (s % 4 == 2 ? 0.35 : 0.2) * (section == 0 ? 0.6 : 1.0), s % 8 == 6 ? 0.09 : 0.025, rng);
    // Bass: eighth-note pulse on the root, accent on the ones.
    for (int e = 0; e < 8; ++e) {
      const double note = roots[c] - 12 + (e == 7 && c == 3 ? 1 : 0);
      SawNote(bass, r, t0 + e * 2 * step, step * 1.6, note, e % 4 == 0 ? 0.7 : 0.5, 220, 700, 0.003, 0.05, 2);
    }
    if (section >= 1)
      for (int k = 0; k < 3; ++k) SawNote(pad, r, t0, bar, chords[c][k] - 12, 0.18, 1300, 0, 0.4, 0.6, 3);
    // Ostinato: sixteenths climbing through the chord, from the build on.
    if (section >= 1) {
      const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
      for (int s = 0; s < 16; ++s) {
        const double note = chords[c][pattern[s % 8]] + (s >= 8 && section >= 2 ? 12 : 0);
        SawNote(lead, r, t0 + s * step, step * 0.45, note, 0.13, 900, 2500, 0.002, 0.04, 1);
      }
    }
    // Brass stabs on the one and the "and" of two in the second half.
    if (section >= 2)
      for (double at : {0.0, 6.0})
        for (int k = 0; k < 3; ++k) SawNote(pad, r, t0 + at * step, step * 1.5, chords[c][k] - 12, 0.22, 600, 3000, 0.01, 0.15, 3);
  }
  // Riser over the last two bars: noise swept upwards, ending at the loop point.
  {
    Svf f;
    const double start = loop - 2 * bar;
    for (size_t i = Len(start, r); i < Len(loop, r); ++i) {
      const double u = (static_cast<double>(i) / r - start) / (2 * bar);
      lead[i] += static_cast<float>(0.25 * u * u * f.Band(rng.Bipolar(), 300 * std::pow(20.0, u), 2, r));
    }
  }
  AddReverb(pad, r, 0.8, 0.4, 0.35, 0.0);
  AddReverb(lead, r, 0.7, 0.5, 0.3, 0.0);
  AddReverb(drums, r, 0.6, 0.5, 0.15, 0.0);
  Buffer mix(drums.size());
  for (size_t i = 0; i < mix.size(); ++i)
    mix[i] = static_cast<float>(SoftClip(0.8 * drums[i] + 0.55 * bass[i] + 0.8 * pad[i] + 0.7 * lead[i]));
  return WrapTail(mix, Len(loop, r));
}

// The base at rest, loopable: wind gusting over the wall, a low hum of the city, and distant
// sounds of the outbreak: shots, crows, a clank of metal.
Buffer Ambient(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  const double loop = p.Num("seconds", 30);
  Buffer b(Len(loop + 3, r));
  Svf wind, whistle, hum, dark;
  Osc g1(0.1), g2(0.6), g3(0.3);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / r;
    const double gust = 0.5 + 0.25 * g1.Sine(1 / 7.3, r) + 0.15 * g2.Sine(1 / 3.1, r) + 0.1 * g3.Sine(1 / 11.0, r);
    const double x = rng.Gauss();
    double v = 0.6 * dark.Low(wind.Band(x, 300 + 350 * gust, 0.7, r), 900 + 900 * gust, 0.6, r) * (0.4 + 0.6 * gust);
    v += 0.05 * whistle.Band(x, 1300 + 500 * gust, 12, r) * gust * gust;
    v += 0.15 * hum.Low(x, 90, 0.7, r);
    (void)t;
    b[i] = static_cast<float>(v);
  }
  // Far-off events go through a dark filter and a big space.
  Buffer far(b.size());
  for (double at : {p.Num("shot1", 6.2), p.Num("shot2", 6.75), p.Num("shot3", 19.4)}) {
    AddTick(far, r, at, 900, 0.015, 1.2, rng);
    AddTick(far, r, at, 250, 0.05, 1.0, rng);
  }
  for (double at : {p.Num("crow", 12.5), p.Num("crow", 12.5) + 0.45, p.Num("crow", 12.5) + 0.85}) {
    VoiceSource v(static_cast<uint64_t>(at * 1000));
    FormantBank tract;
    const auto f = Vowel('a', 1.6);
    const size_t s = Len(at, r), n = Len(0.28, r);
    for (size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / r;
      far[s + i] += static_cast<float>(0.35 * tract.Process(v.Next(520 - 150 * t, r, 1.0, 0.4), f, r) *
                                       Smooth(t / 0.02) * Smooth((0.28 - t) / 0.1));
    }
  }
  AddMetalHit(far, r, p.Num("clank", 24.0), 380, 0.4, 0.5, rng);
  LowPass(far, 1200, r);
  AddReverb(far, r, 0.95, 0.6, 0.8, 0.0);
  MixInto(b, far, 0, 2.0);
  return CrossfadeLoop(b, Len(loop, r), Len(2.0, r));
}

}  // namespace

void AddMusicRecipes(std::map<std::string, Recipe>& r) {
  r["battle_track"] = BattleTrack;
  r["ambient"] = Ambient;
}

}  // namespace sfx
