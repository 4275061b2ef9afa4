// Bodies: footsteps, the dog, human coughs, sneezes, hiccups, breath and heartbeat, and the dead.
#include <algorithm>

#include "recipes.h"

namespace sfx {
namespace {

// Truncates to whole samples: 0.25 s at 22050 Hz gives 5512. The time must not be negative, since
// the result is unsigned.
size_t Len(double seconds, int rate) { return static_cast<size_t>(seconds * rate); }

// A boot on concrete: a hard heel strike, a gritty scuff, then the toe.
Buffer FootConcrete(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  Buffer b(Len(p.Num("seconds", 0.25), r));
  // One brightness factor scales the heel and toe ticks together, so a seed sounds like one boot
  // rather than a mix of several. The toe lands 35 to 60 ms after the heel.
  const double bright = rng.Range(0.85, 1.15), toe = rng.Range(0.035, 0.06);
  // The gains here only set the balance between the layers, because main.cpp normalises the
  // finished clip to its peak level.
  AddTick(b, r, 0.0, 2300 * bright, 0.006, 0.9, rng);
  AddTick(b, r, 0.0, 130 * bright, 0.02, 1.3, rng);
  AddTick(b, r, 0.001, 650 * bright, 0.01, 0.6, rng);
  for (int k = 0; k < 10; ++k) AddTick(b, r, rng.Range(0.004, toe), rng.Range(3000, 5500), 0.0015, 0.18, rng);
  AddTick(b, r, toe, 1800 * bright, 0.005, 0.5, rng);
  AddTick(b, r, toe, 200 * bright, 0.012, 0.5, rng);
  AddReverb(b, r, 0.3, 0.5, 0.1, 0.0);
  // AddTick grows the buffer when a tick outlasts it, which a short "seconds" can cause. Cutting
  // back restores the requested length, and the fade that follows must come after the cut so that
  // the new end does not click.
  b.resize(Len(p.Num("seconds", 0.25), r));
  FadeEdges(b, r, 0.0, 0.05);
  return b;
}

// A boot in dirt and gravel: a soft thud under a crunch of many small grains.
Buffer FootDirt(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  Buffer b(Len(p.Num("seconds", 0.3), r));
  AddTick(b, r, 0.0, 90, 0.03, 1.3, rng);
  // Gives 40 to 79 grains, as Uniform stays below 1.
  const int grains = 40 + static_cast<int>(rng.Uniform() * 40);
  const double crunch = rng.Range(0.09, 0.15);
  for (int k = 0; k < grains; ++k) {
    // The power crowds the grains towards the start of the step: a draw of 0.5 lands at about 0.35
    // of the crunch time, not halfway. The gain also falls with time, from 0.35 for the first
    // grain to about 0.08 for one at the very end.
    const double at = crunch * std::pow(rng.Uniform(), 1.5);
    AddTick(b, r, at, rng.Range(500, 2200), rng.Range(0.002, 0.006), 0.35 * (1.0 - at / (crunch * 1.3)), rng);
  }
  LowPass(b, 3500, r);
  b.resize(Len(p.Num("seconds", 0.3), r));
  FadeEdges(b, r, 0.0, 0.06);
  return b;
}

// Voiced or breathy sound through the vocal tract, with a pitch and vowel path over time.
struct Utterance {
  double start = 0, length = 0.3;
  double f0From = 120, f0To = 110;
  char vowelFrom = 'a', vowelTo = 'a';
  double size = 1.0;        // formant scale: 1 adult male, higher smaller heads
  double voiced = 1.0;      // 0 whispered noise, 1 fully voiced
  double roughness = 0.1;
  double attack = 0.02, release = 0.08;
  double gain = 1.0;
};

// Mixes one utterance into the buffer, growing it if needed. Pitch moves in a straight line from
// f0From to f0To while the vowel glides along a smoothstep. Attack and release must be above zero
// because both are divisors. The generators are seeded here, so an utterance takes no draws from
// the caller's own sequence.
void AddUtterance(Buffer& b, int rate, const Utterance& u, uint64_t seed) {
  const size_t s = Len(u.start, rate), n = Len(u.length, rate);
  if (b.size() < s + n) b.resize(s + n, 0.0f);
  VoiceSource src(seed);
  // A different seed from the voice source, so that the breath noise does not repeat the random
  // numbers behind its pitch jitter.
  Rng rng(seed ^ 0xABCDEFull);
  FormantBank tract;
  const auto va = Vowel(u.vowelFrom, u.size), vb = Vowel(u.vowelTo, u.size);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate, x = static_cast<double>(i) / n;
    const double f0 = u.f0From + (u.f0To - u.f0From) * x;
    const double voice = src.Next(f0, rate, u.roughness, 0.0) * u.voiced;
    // Some noise stays even in a fully voiced sound: the factor is 0.6 at voiced 0 and 0.12 at
    // voiced 1.
    const double noise = rng.Gauss() * (1.0 - u.voiced * 0.8) * 0.6;
    // The two ramps are multiplied, and Smooth clamps each to 1. If attack and release together
    // exceed the length they overlap, and the sound never reaches full level.
    const double env = Smooth(t / u.attack) * Smooth((u.length - t) / u.release);
    b[s + i] += static_cast<float>(u.gain * env * tract.Process(voice + noise, LerpFormants(va, vb, Smooth(x)), rate));
  }
}

// A noise burst through the vocal tract: the explosive part of a cough or sneeze.
void AddBurst(Buffer& b, int rate, double at, double decay, char vowel, double size, double gain, Rng& rng) {
  const size_t s = Len(at, rate), n = Len(decay * 7, rate);
  if (b.size() < s + n) b.resize(s + n, 0.0f);
  FormantBank tract;
  Svf chest;
  const auto f = Vowel(vowel, size);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double x = rng.Gauss();
    // The same noise drives the vocal tract and a low band at 170 Hz, which adds the weight of a
    // chest under the vowel.
    double v = tract.Process(x, f, rate) * 1.2 + 0.35 * chest.Band(x, 170, 1.2, rate);
    b[s + i] += static_cast<float>(gain * v * AttackDecay(t, 0.004, decay));
  }
}

// Coughs: a quick in-breath, then one to three bursts; the first is the strongest.
Buffer Cough(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  const int count = p.Int("count", 2);
  const double size = p.Num("size", 1.0), f0 = p.Num("pitch", 125), wet = p.Num("wet", 0.0);
  // Room for the latest possible timing. With two coughs the buffer is 1.44 s; the second starts
  // at 0.67 s at the latest, and its longest burst, 7 × 0.09 s, ends at 1.30 s.
  Buffer b(Len(0.2 + count * 0.42 + 0.4, r));
  Utterance in;
  in.start = 0.0; in.length = 0.22; in.voiced = 0.0; in.vowelFrom = 'o'; in.vowelTo = 'a';
  in.size = size; in.gain = 0.25; in.attack = 0.08; in.release = 0.05;
  AddUtterance(b, r, in, p.seed + 1);
  double t = 0.25;
  for (int k = 0; k < count; ++k) {
    // The random gain stays below 1, which keeps the first cough the strongest.
    const double g = k == 0 ? 1.0 : rng.Range(0.55, 0.8);
    AddTick(b, r, t, 900, 0.003, 0.6 * g, rng);  // the glottis letting go
    AddBurst(b, r, t, rng.Range(0.06, 0.09), k % 2 ? 'u' : 'a', size, g, rng);
    Utterance v;
    v.start = t + 0.005; v.length = rng.Range(0.12, 0.18); v.f0From = f0 * 1.15; v.f0To = f0 * 0.85;
    v.vowelFrom = 'a'; v.vowelTo = 'u'; v.size = size; v.voiced = 0.7; v.roughness = 0.6 + wet;
    v.attack = 0.01; v.release = 0.08; v.gain = 0.45 * g;
    // Each cough gets its own seed, apart from the in-breath's, so the voiced parts do not repeat
    // the same jitter and noise.
    AddUtterance(b, r, v, p.seed + 10 + k);
    if (wet > 0) {  // phlegm rattling in the throat
      for (int j = 0; j < 12; ++j) AddTick(b, r, t + rng.Range(0.02, 0.15), rng.Range(300, 900), 0.004, 0.25 * wet * g, rng);
    }
    t += rng.Range(0.3, 0.42);
  }
  AddReverb(b, r, 0.3, 0.6, 0.1, 0.1);
  LowPass(b, 6500, r);
  HighPass(b, 70, r);
  FadeEdges(b, r, 0.01, 0.1);
  return b;
}

// "Ah... ah... CHOO": two rising in-breaths, a held moment, the fricative blast and its vowel.
Buffer Sneeze(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  const double size = p.Num("size", 1.1), f0 = p.Num("pitch", 190);
  const int builds = p.Int("builds", 2);
  Buffer b(Len(2.0, r));
  double t = 0.0;
  for (int k = 0; k < builds; ++k) {
    Utterance a;
    // Each in-breath starts higher and climbs further than the one before. At a pitch of 190 the
    // first goes from 190 to 247 Hz and the second from 218.5 to 285 Hz, while the gain rises from
    // 0.35 to 0.5.
    a.start = t; a.length = 0.3 + 0.05 * k; a.f0From = f0 * (1 + 0.15 * k); a.f0To = f0 * (1.3 + 0.2 * k);
    a.vowelFrom = 'a'; a.vowelTo = 'a'; a.size = size; a.voiced = 0.45; a.roughness = 0.05;
    a.attack = 0.08; a.release = 0.06; a.gain = 0.35 + 0.15 * k;
    AddUtterance(b, r, a, p.seed + k);
    t += a.length + 0.12;
  }
  // Added to the 0.12 s gap after the last in-breath, this makes the held moment 0.24 s. With two
  // builds the blast then starts at 1.01 s.
  t += 0.12;
  // "ch": a hiss high in the mouth...
  Svf fr, fr2;
  const size_t s = Len(t, r), n = Len(0.5, r);
  for (size_t i = 0; i < n; ++i) {
    const double u = static_cast<double>(i) / r;
    const double x = rng.Gauss();
    const double v = fr.Band(x, p.Num("hiss", 3400), 1.2, r) + 0.6 * fr2.Band(x, 5200, 1.5, r);
    b[s + i] += static_cast<float>(1.1 * v * AttackDecay(u, 0.006, 0.07));
  }
  // ...opening into "oo" as the air runs out.
  Utterance oo;
  oo.start = t + 0.03; oo.length = 0.35; oo.f0From = f0 * 1.4; oo.f0To = f0 * 0.9;
  oo.vowelFrom = 'e'; oo.vowelTo = 'u'; oo.size = size; oo.voiced = 0.55; oo.roughness = 0.1;
  oo.attack = 0.01; oo.release = 0.2; oo.gain = 0.8;
  AddUtterance(b, r, oo, p.seed + 20);
  AddBurst(b, r, t, 0.05, 'e', size, 0.6, rng);
  // Drops the unused end of the 2 s buffer before the reverb extends it. With two builds this
  // leaves 1.71 s, and the reverb tail brings it to 1.86 s.
  b.resize(Len(std::min(2.0, t + 0.7), r));
  AddReverb(b, r, 0.3, 0.6, 0.1, 0.15);
  HighPass(b, 90, r);
  FadeEdges(b, r, 0.01, 0.1);
  return b;
}

// Hiccups: a sharp closing of the throat with a short squeak of "ic", a few times.
Buffer Hiccups(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  const int count = p.Int("count", 2);
  const double gap = p.Num("gap", 1.2), f0 = p.Num("pitch", 240), size = p.Num("size", 1.1);
  Buffer b(Len(count * gap + 0.3, r));
  for (int k = 0; k < count; ++k) {
    // The 0.05 s lead leaves room for the in-breath, which starts 0.04 s before the hiccup: the
    // first one begins at 0.01 s rather than below zero. The random factor scales the whole
    // offset, so with a gap of 1.2 the second hiccup falls between 1.13 and 1.37 s.
    const double t = 0.05 + k * gap * rng.Range(0.9, 1.1);
    Utterance in;
    in.start = t - 0.04; in.length = 0.05; in.voiced = 0.0; in.vowelFrom = 'i'; in.vowelTo = 'i';
    in.size = size; in.gain = 0.3; in.attack = 0.01; in.release = 0.01;
    AddUtterance(b, r, in, p.seed + k);
    AddTick(b, r, t, 1400, 0.002, 0.9, rng);
    Utterance ic;
    ic.start = t + 0.002; ic.length = 0.085; ic.f0From = f0; ic.f0To = f0 * 1.25; ic.vowelFrom = 'i';
    ic.vowelTo = 'e'; ic.size = size; ic.voiced = 0.8; ic.roughness = 0.1; ic.attack = 0.003; ic.release = 0.05;
    ic.gain = 0.9;
    AddUtterance(b, r, ic, p.seed + 10 + k);
  }
  AddReverb(b, r, 0.3, 0.6, 0.1, 0.1);
  HighPass(b, 100, r);
  FadeEdges(b, r, 0.01, 0.05);
  return b;
}

// Breath through a stethoscope, loopable: in and out through the airways, with the wheeze of a
// sick chest or the wet growl of an infected one.
Buffer Breath(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  const std::string kind = p.Str("kind", "normal");
  const int cycles = p.Int("cycles", 2);
  const double cycle = p.Num("cycle", 4.0);
  const double inhale = p.Num("inhale", 0.35), exhale = p.Num("exhale", 0.45);  // fractions of a cycle
  const double loop = cycles * cycle;
  // The extra 0.5 s gives CrossfadeLoop the 0.4 s it needs after the loop point.
  Buffer b(Len(loop + 0.5, r));
  Svf air, air2, wheezeF, growlF;
  Osc wheeze, vib;
  VoiceSource growl(p.seed + 3);
  FormantBank tract;
  const auto throat = Vowel('o', 0.8);
  double bubble = 0, bubbleHz = 300, bubbleT = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / r;
    // Irregular cycles for the infected, but the loop still closes: jitter is periodic in it.
    double ph = t / cycle;
    // Both sines complete whole turns in one loop, three and five, so the shift is back at zero
    // when the loop ends and the breathing phase meets its start. A factor that is not a whole
    // number would break the join.
    if (kind == "infected") ph += 0.06 * std::sin(2 * kPi * t / loop * 3) + 0.03 * std::sin(2 * kPi * t / loop * 5);
    // The position within the current cycle, 0 to 1. By default, in a 4 s cycle, the in-breath
    // takes 1.4 s, the out-breath 1.8 s, and the remaining 0.8 s is a pause with env at 0.
    const double c = ph - std::floor(ph);
    double env = 0, isIn = 0;
    if (c < inhale) {
      env = std::pow(std::sin(kPi * c / inhale), 2);
      isIn = 1;
    } else if (c < inhale + exhale) {
      env = std::pow(std::sin(kPi * (c - inhale) / exhale), 2) * 0.8;
    }
    const double x = rng.Gauss();
    double v = air.Band(x, isIn ? 1100 : 750, 0.7, r) * 0.8 + air2.Low(x, 350, 0.7, r) * 0.6;
    v *= env;
    if (kind == "sick") {
      // A wheeze: the air whistling through narrowed airways on the way out, and fine crackles in.
      const double f = 600 + 40 * vib.Sine(5.5, r) - 60 * (c - inhale);
      v += (1 - isIn) * env * (0.35 * wheeze.Sine(f, r) + 0.2 * wheezeF.Band(x, f * 2, 15, r));
      // The chance is per sample, so the density follows the sample rate: at 22050 Hz about 26
      // crackles a second while the breath is strong enough.
      if (isIn && env > 0.3 && rng.Uniform() < 0.0012) bubble = 0.4;
    }
    if (kind == "infected") {
      v += env * (0.8 + 0.2 * isIn) * 0.55 * tract.Process(growl.Next(isIn ? 85 : 68, r, 0.9, 0.3), throat, r);
      // A new bubble replaces one that is still ringing, as there is a single set of bubble
      // variables. Resetting bubbleT starts its sine from zero and its pitch sweep from the
      // bottom.
      if (env > 0.2 && rng.Uniform() < 0.0025) {
        bubble = rng.Range(0.3, 0.6);
        bubbleHz = rng.Range(180, 520);
        bubbleT = 0;
      }
    }
    if (bubble > 0.001) {
      bubbleT += 1.0 / r;
      // A sick chest gets a short noise crackle, an infected one a tone that rises as it fades:
      // the (1 + 6t) term raises its pitch by about a third in the first 30 ms.
      v += bubble * (kind == "sick" ? growlF.Band(x, 2000, 2, r) : std::sin(2 * kPi * bubbleHz * bubbleT * (1 + 6 * bubbleT)));
      // Per-sample decay. At 22050 Hz a crackle falls to about a third in 3 ms, a bubble in 30 ms.
      bubble *= kind == "sick" ? 0.985 : 0.9985;
    }
    b[i] = static_cast<float>(v);
  }
  LowPass(b, p.Num("lowpass", 2200), r);  // the stethoscope's tube takes the top off
  HighPass(b, 60, r);
  return CrossfadeLoop(b, Len(loop, r), Len(0.4, r));
}

// Heartbeat through a stethoscope, loopable: "lub" then "dub", a whole number of beats.
Buffer Heartbeat(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  const double bpm = p.Num("bpm", 72);
  const int beats = p.Int("beats", 4);
  const double period = 60.0 / bpm, loop = beats * period;
  // Above about 101 bpm the gap between "lub" and "dub" shrinks with the tempo, so that the second
  // sound stays clear of the next beat. At 72 bpm it is 0.3 s, at 144 bpm 0.21 s of a 0.417 s
  // period.
  const double split = p.Num("split", 0.3) * std::min(1.0, 72.0 / bpm * 1.4);
  Buffer b(Len(loop + 0.5, r));
  auto thump = [&](double at, double hz, double decay, double gain) {
    const size_t s = Len(at, r), n = Len(decay * 6, r);
    Svf body;
    // Unlike AddTick, this stops at the end of the buffer instead of growing it.
    for (size_t i = 0; i < n && s + i < b.size(); ++i) {
      const double t = static_cast<double>(i) / r;
      // The pitch drops quickly after the strike: a 58 Hz thump starts at about 75 Hz and settles
      // within some tens of milliseconds.
      const double f = hz * (1.0 + 0.3 * std::exp(-t / 0.015));
      double v = std::sin(2 * kPi * f * t) + 0.5 * std::sin(2 * kPi * f * 2.1 * t) + 0.3 * std::sin(2 * kPi * f * 3.3 * t);
      v += 0.5 * body.Low(rng.Gauss(), 220, 0.7, r);
      b[s + i] += static_cast<float>(gain * v * AttackDecay(t, 0.006, decay));
    }
  };
  for (int k = 0; k < beats; ++k) {
    const double at = 0.05 + k * period;
    const double g = 1.0 + 0.05 * rng.Bipolar();
    thump(at, 58, 0.045, g);
    thump(at + split, 72, 0.035, 0.7 * g);
  }
  LowPass(b, 320, r);
  // A thump may ring past the loop point, and folding it onto the start keeps the loop a whole
  // number of beats. At 144 bpm the last "dub" runs from 1.51 to 1.72 s in a loop of 1.667 s.
  return WrapTail(b, Len(loop, r));
}

// The dead: screams and groans from a strained, rasping throat.
Buffer ZombieVoice(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  const bool scream = p.Str("kind", "groan") == "scream";
  const double dur = p.Num("seconds", scream ? 1.6 : 2.3);
  const double f0 = p.Num("pitch", scream ? 330 : 80);
  const std::string vowels = p.Str("vowels", scream ? "aae" : "uoa");
  Buffer b(Len(dur, r));
  VoiceSource src(p.seed);
  FormantBank tract;
  Svf rasp;
  Osc wobble;
  std::vector<std::vector<Formant>> path;
  for (char v : vowels) path.push_back(Vowel(v, p.Num("size", scream ? 1.05 : 0.85)));
  const double lfoHz = rng.Range(3, 6), phrase = rng.Range(0.4, 0.6);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / r, u = t / dur;
    // Position along the vowel path. With three vowels, u = 0.75 gives 1.5, halfway between the
    // second and the third.
    const double pos = u * (path.size() - 1);
    const size_t k = std::min(path.size() - 2, static_cast<size_t>(pos));
    const auto f = LerpFormants(path[k], path[k + 1], Smooth(pos - k));
    double pitch;
    // The scream leaps up, holds, then sags. At 330 Hz it starts at 231, reaches 412.5 a fifth of
    // the way in, and from 0.45 on falls to 264 at the end, before the wobble is applied.
    if (scream) pitch = f0 * (0.7 + 0.55 * Smooth(u / 0.2) - 0.45 * Smooth((u - 0.45) / 0.55));
    else pitch = f0 * (1.0 + 0.2 * std::sin(2 * kPi * u * 1.3 + 1) - 0.15 * u);
    pitch *= 1.0 + (scream ? 0.06 : 0.04) * wobble.Sine(lfoHz, r);
    const double x = rng.Gauss();
    double v = tract.Process(src.Next(pitch, r, scream ? 0.7 : 0.9, 0.0) + (scream ? 0.5 : 0.2) * x, f, r);
    v += (scream ? 0.35 : 0.12) * rasp.Band(x, scream ? 2800 : 1400, 1.0, r) * (0.5 + 0.5 * std::sin(2 * kPi * pitch * 0.5 * t));
    double env;
    if (scream) env = Smooth(t / 0.06) * Smooth((dur - t) / 0.35);
    else env = Smooth(t / 0.2) * Smooth((dur - t) / 0.4) * (0.65 + 0.35 * std::sin(kPi * std::fmod(u / phrase, 1.0)));
    // The drive into SoftClip sets how strained the voice sounds, not how loud the clip is, since
    // the peak is normalised later.
    b[i] = static_cast<float>(SoftClip(v * env * (scream ? 3.0 : 2.2)));
  }
  AddReverb(b, r, 0.55, 0.5, 0.18, 0.3);
  HighPass(b, scream ? 150 : 50, r);
  FadeEdges(b, r, 0.01, 0.2);
  return b;
}

// A zombie going down: a wet hit, then a gurgling, falling groan.
Buffer ZombieDeath(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  const double dur = p.Num("seconds", 1.4);
  Buffer b(Len(dur, r));
  Svf splat;
  for (size_t i = 0; i < Len(0.25, r); ++i) {
    const double t = static_cast<double>(i) / r;
    // The band centre slides from 700 to 300 Hz in the first 0.1 s, then Clamp01 holds it there.
    b[i] += static_cast<float>(1.2 * splat.Band(rng.Gauss(), 700 - 400 * Clamp01(t / 0.1), 0.9, r) * AttackDecay(t, 0.001, 0.05));
  }
  AddTick(b, r, 0.0, 120, 0.04, 1.2, rng);
  VoiceSource src(p.seed + 1);
  FormantBank tract;
  const auto a = Vowel('a', 0.9), u = Vowel('u', 0.85);
  const double start = 0.08;
  for (size_t i = Len(start, r); i < b.size(); ++i) {
    const double t = static_cast<double>(i) / r - start, len = dur - start, x = t / len;
    // Swings the level between 0.4 and 1 at a rate that itself wavers, which makes the gurgle
    // uneven.
    const double gurgle = 0.7 + 0.3 * std::sin(2 * kPi * (16 + 4 * std::sin(7 * t)) * t);
    const double v = tract.Process(src.Next(140 - 75 * x, r, 0.9, 0.25), LerpFormants(a, u, Smooth(x)), r);
    // Full level until 40 percent of the groan, then a smooth fall to silence at its end, while
    // the pitch drops from 140 to 65 Hz over the whole length.
    b[i] += static_cast<float>(SoftClip(2.0 * v * gurgle * Smooth(t / 0.04) * (1 - Smooth((x - 0.4) / 0.6))));
  }
  AddReverb(b, r, 0.5, 0.5, 0.15, 0.1);
  HighPass(b, 60, r);
  FadeEdges(b, r, 0.0, 0.1);
  return b;
}

// A dog barking out past the wall, loopable: a pattern of barks with pauses.
Buffer DogBark(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  const double loop = p.Num("seconds", 4.0);
  Buffer b(Len(loop + 1.0, r));
  // Fixed start times in seconds, not scaled to the loop. In a loop of 2 s, the bark at 2.28 s
  // would be folded back to 0.28 s.
  const double times[] = {0.05, 0.42, 1.55, 1.9, 2.28};
  for (double at : times) {
    const double f0 = p.Num("pitch", 430) * rng.Range(0.92, 1.08);
    Utterance w;
    w.start = at; w.length = rng.Range(0.14, 0.2); w.f0From = f0; w.f0To = f0 * 0.65;
    w.vowelFrom = 'u'; w.vowelTo = 'a'; w.size = p.Num("size", 1.3); w.voiced = 0.75; w.roughness = 0.8;
    w.attack = 0.008; w.release = 0.09; w.gain = 1.0;
    // The start time goes into the seed so that the barks differ in jitter and noise.
    AddUtterance(b, r, w, p.seed + static_cast<uint64_t>(at * 100));
  }
  // Clipping comes before the low-pass, so the harmonics it adds are muffled by the distance too.
  for (auto& s : b) s = static_cast<float>(SoftClip(2.5 * s));
  LowPass(b, p.Num("distance", 3200), r);
  // No tail is needed: the buffer already runs 1 s past the loop, and WrapTail folds the ringing
  // there onto the start.
  AddReverb(b, r, 0.6, 0.55, 0.25, 0.0);
  return WrapTail(b, Len(loop, r));
}

}  // namespace

// The keys are what a clip's "recipe" field is matched against, so renaming one breaks the clips
// that use it: main.cpp reports an unknown recipe and stops before rendering. Assigning a key that
// an earlier hook set replaces that recipe.
void AddBodyRecipes(std::map<std::string, Recipe>& r) {
  r["footstep_concrete"] = FootConcrete;
  r["footstep_dirt"] = FootDirt;
  r["cough"] = Cough;
  r["sneeze"] = Sneeze;
  r["hiccups"] = Hiccups;
  r["breath"] = Breath;
  r["heartbeat"] = Heartbeat;
  r["zombie_voice"] = ZombieVoice;
  r["zombie_death"] = ZombieDeath;
  r["dog_bark"] = DogBark;
}

}  // namespace sfx
