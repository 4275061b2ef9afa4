// Interface and mechanical sounds: clicks, chimes, switches, doors, tools, the helicopter, the
// explosion.
#include <algorithm>

#include "recipes.h"

namespace sfx {
namespace {

size_t Len(double seconds, int rate) { return static_cast<size_t>(seconds * rate); }

// A short, bright and broadband tap: the tablet's button.
Buffer Click(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  Buffer b(Len(p.Num("seconds", 0.06), r));
  const double tone = p.Num("tone", 2400);
  Svf body, hp;
  Osc o1, o2;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / r;
    const double n = rng.Bipolar();
    double v = hp.High(n, 1800, 0.7, r) * AttackDecay(t, 0.0004, 0.0035);
    v += 0.9 * body.Band(n, tone * 0.75, 6, r) * AttackDecay(t, 0.0005, 0.009);
    v += 0.45 * o1.Sine(tone, r) * AttackDecay(t, 0.0003, 0.007);
    v += 0.2 * o2.Sine(tone * 2.1, r) * AttackDecay(t, 0.0003, 0.003);
    b[i] = static_cast<float>(v);
  }
  FadeEdges(b, r, 0.0002, 0.01);
  return b;
}

// Two soft FM bell notes rising a fourth: the tablet coming up.
Buffer Chime(const Params& p) {
  const int r = p.rate;
  Buffer b(Len(p.Num("seconds", 0.55), r));
  const double f1 = p.Num("note1", 987.8), f2 = p.Num("note2", 1318.5), gap = p.Num("gap", 0.085);
  for (int k = 0; k < 2; ++k) {
    const double f = k == 0 ? f1 : f2;
    const size_t start = Len(k * gap, r);
    Osc car, mod;
    for (size_t i = start; i < b.size(); ++i) {
      const double t = static_cast<double>(i - start) / r;
      const double index = 1.8 * std::exp(-t / 0.06);
      const double m = mod.Sine(f * 2.0, r) * index;
      const double ph = car.phase();
      car.Sine(f, r);
      const double v = std::sin(2 * kPi * ph + m);
      b[i] += static_cast<float>(0.5 * v * AttackDecay(t, 0.002, k == 0 ? 0.12 : 0.2));
    }
  }
  AddReverb(b, r, 0.3, 0.5, 0.18, 0.1);
  FadeEdges(b, r, 0.0005, 0.05);
  return b;
}

// A plastic push switch: press and release, a few tens of milliseconds apart.
Buffer PushSwitch(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  Buffer b(Len(p.Num("seconds", 0.16), r));
  const double release = p.Num("release", 0.045);
  for (int k = 0; k < 2; ++k) {
    const double at = k * release, g = k == 0 ? 1.0 : 0.55;
    AddTick(b, r, at, 3200, 0.0025, g, rng);
    AddTick(b, r, at, 1300, 0.006, g * 0.8, rng);
    AddTick(b, r, at + 0.001, 550, 0.012, g * 0.6, rng);
  }
  b.resize(Len(p.Num("seconds", 0.16), r));
  FadeEdges(b, r, 0.0001, 0.02);
  return b;
}

// Cloth and strap noise shaped by an envelope.
void AddRustle(Buffer& b, int rate, double at, double length, double centre, double gain, Rng& rng) {
  const size_t start = Len(at, rate), n = Len(length, rate);
  if (b.size() < start + n) b.resize(start + n, 0.0f);
  Svf f;
  double grain = 0;
  for (size_t i = 0; i < n; ++i) {
    const double u = static_cast<double>(i) / n;
    if (rng.Uniform() < 0.004) grain = 1.0;  // fabric catches: small bursts inside the swish
    grain *= 0.995;
    const double env = std::sin(kPi * u) * std::sin(kPi * u) * (0.6 + 0.8 * grain);
    b[start + i] += static_cast<float>(gain * env * f.Band(rng.Bipolar(), centre * (0.8 + 0.4 * u), 0.9, rate));
  }
}

// Holster and draw: a swish, then the piece settling into the hand with a metal clack and a latch.
Buffer WeaponChange(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  Buffer b(Len(p.Num("seconds", 0.55), r));
  AddRustle(b, r, 0.0, 0.16, 900, 0.8, rng);
  AddMetalHit(b, r, 0.15, p.Num("metal", 1250), 0.05, 0.55, rng);
  AddTick(b, r, 0.15, 300, 0.02, 0.8, rng);
  AddMetalHit(b, r, 0.27, p.Num("metal", 1250) * 1.6, 0.02, 0.3, rng);
  AddReverb(b, r, 0.2, 0.6, 0.12, 0.05);
  FadeEdges(b, r, 0.002, 0.04);
  return b;
}

// Taking a tool off a table: a short rustle, a thump of the grip and a metal tick.
Buffer PickUp(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  Buffer b(Len(p.Num("seconds", 0.4), r));
  AddRustle(b, r, 0.0, 0.09, 1500, 0.6, rng);
  AddTick(b, r, 0.05, 240, 0.03, 1.0, rng);
  AddMetalHit(b, r, 0.06, 1800, 0.03, 0.4, rng);
  // A small rising blip tells the player the item is theirs.
  Osc o;
  const size_t s = Len(0.1, r);
  for (size_t i = s; i < b.size(); ++i) {
    const double t = static_cast<double>(i - s) / r;
    b[i] += static_cast<float>(0.18 * o.Sine(880 + 900 * Smooth(t / 0.08), r) * AttackDecay(t, 0.004, 0.06));
  }
  FadeEdges(b, r, 0.001, 0.05);
  return b;
}

// The heavy purge lever: a ratchet, then a big clunk that rings in the steel frame.
Buffer Lever(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  Buffer b(Len(p.Num("seconds", 1.0), r));
  double t = 0.0, gap = 0.06;
  for (int k = 0; k < 6; ++k) {
    AddTick(b, r, t, 2600, 0.002, 0.45, rng);
    AddMetalHit(b, r, t, 1900, 0.01, 0.15, rng);
    t += gap;
    gap *= 0.82;
  }
  const double clunk = t + 0.03;
  Osc o;
  const size_t s = Len(clunk, r);
  for (size_t i = s; i < b.size(); ++i) {
    const double u = static_cast<double>(i - s) / r;
    b[i] += static_cast<float>(1.1 * o.Sine(55 + 45 * std::exp(-u / 0.03), r) * AttackDecay(u, 0.001, 0.09));
  }
  AddTick(b, r, clunk, 900, 0.01, 1.0, rng);
  AddMetalHit(b, r, clunk, p.Num("metal", 420), 0.25, 0.5, rng);
  AddReverb(b, r, 0.45, 0.4, 0.2, 0.2);
  FadeEdges(b, r, 0.0005, 0.15);
  return b;
}

// A siren that rises and falls; its period is chosen so the loop closes on a whole cycle.
// Made at twice the rate and filtered down, so the overdriven horn does not fold back as whistles.
Buffer Siren(const Params& p) {
  const int r = p.rate, r2 = 2 * p.rate;
  const double period = p.Num("period", 2.0), cycles = p.Num("cycles", 2);
  const double lo = p.Num("low", 520), hi = p.Num("high", 1030);
  const double loop = period * cycles, pre = 1.0;
  Buffer b(Len(pre + loop + 0.5, r2));
  Osc saw, sq;
  Svf horn, hp, lp;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / r2 - pre;
    const double f = lo + (hi - lo) * (0.5 - 0.5 * std::cos(2 * kPi * t / period));
    double v = 0.6 * saw.Saw(f, r2) + 0.4 * sq.Square(f, r2);
    v = horn.Band(v, 1300, 1.1, r2) + 0.3 * v;
    v = SoftClip(2.2 * v) * 0.6;
    v = lp.Low(hp.High(v, 250, 0.7, r2), 6000, 0.7, r2);
    b[i] = static_cast<float>(v);
  }
  b = Resample(b, r2, r);
  Reverb rv(r, 0.8, 0.3);
  for (auto& x : b) x = static_cast<float>(x + 0.35 * rv.Process(x));
  Buffer body(b.begin() + Len(pre, r), b.end());
  return CrossfadeLoop(body, Len(loop, r), Len(0.2, r));
}

// A helicopter passing over the base: blade slaps at the rotor rate, turbine whine and tail
// rotor buzz, louder, brighter and higher-pitched as it comes close, darker as it goes away.
Buffer Helicopter(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  const double dur = p.Num("seconds", 9.0), bladeRate = p.Num("bladeRate", 11.0);
  const double speed = p.Num("speed", 45), closest = p.Num("closest", 55), c = 343;
  Buffer b(Len(dur, r));
  Osc blade, turbine, tail;
  Svf slapF, engine, tailF, air, dist;
  double slapEnv = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / r;
    const double x = speed * (t - dur * 0.5);
    const double d = std::sqrt(x * x + closest * closest);
    const double radial = speed * x / d;
    const double doppler = c / (c + radial);
    const double near = closest / d;
    blade.Sine(bladeRate * doppler, r);
    if (blade.wrapped()) slapEnv = 1.0;
    slapEnv *= std::exp(-1.0 / (0.018 * r));
    const double n = rng.Bipolar();
    double v = 1.9 * slapEnv * slapF.Low(n, 700 + 900 * near, 0.8, r);
    v += 1.2 * slapEnv * std::sin(2 * kPi * 70 * doppler * t);
    v += 0.12 * engine.Band(n, 320, 0.6, r);
    v += 0.06 * near * turbine.Sine(1450 * doppler, r);
    v += 0.12 * tailF.Band(tail.Saw(58 * 4 * doppler, r), 450, 1.0, r);
    v += 0.1 * air.Band(n, 1800, 0.5, r) * near;
    v = dist.Low(v, 500 + 5000 * near * near, 0.7, r);
    b[i] = static_cast<float>(v * near);
  }
  AddReverb(b, r, 0.9, 0.5, 0.25, 0.0);
  FadeEdges(b, r, 1.0, 1.5);
  return b;
}

// A blast: a crack, a boom whose darkness grows as it falls, a sub thump, a rumbling tail and
// debris raining back down.
Buffer Explosion(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  const double dur = p.Num("seconds", 3.5), size = p.Num("size", 1.0);
  Buffer b(Len(dur, r));
  Svf boom, rumble, rumble2;
  Osc sub;
  double wobble = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / r;
    const double n = rng.Bipolar();
    double v = n * AttackDecay(t, 0.0005, 0.012) * 0.9;
    v += 1.3 * boom.Low(n, 120 + 3800 * std::exp(-t / (0.07 * size)), 0.9, r) * AttackDecay(t, 0.003, 0.3 * size);
    v += 1.2 * sub.Sine(28 + 45 * std::exp(-t / 0.35), r) * AttackDecay(t, 0.002, 0.45 * size);
    wobble += (rng.Bipolar() - wobble) * 0.0006;
    v += 2.5 * rumble2.Low(rumble.Low(n, 180, 0.7, r), 90, 0.7, r) * (0.6 + 6 * wobble) * AttackDecay(t, 0.05, 1.1 * size);
    b[i] = static_cast<float>(SoftClip(1.6 * v));
  }
  for (int k = 0; k < 40; ++k) {
    const double at = 0.25 + 2.2 * std::pow(rng.Uniform(), 1.7);
    if (at < dur - 0.1) AddTick(b, r, at, rng.Range(1500, 4500), rng.Range(0.002, 0.006), 0.12 * std::exp(-at), rng);
  }
  b.resize(Len(dur, r));
  AddReverb(b, r, 0.95, 0.45, 0.3, 0.0);
  FadeEdges(b, r, 0.0, 0.6);
  return b;
}

// Short electronic beeps (a thermometer or a scanner read-out).
Buffer Beeps(const Params& p) {
  const int r = p.rate;
  const int count = p.Int("count", 2);
  const double f = p.Num("tone", 2000), len = p.Num("beep", 0.07), gap = p.Num("gap", 0.09);
  Buffer b(Len(count * (len + gap) + 0.1, r));
  Osc o;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / r;
    const double k = std::floor(t / (len + gap));
    const double u = t - k * (len + gap);
    const double env = (k < count && u < len) ? Smooth(u / 0.004) * Smooth((len - u) / 0.004) : 0.0;
    b[i] = static_cast<float>(0.5 * env * (o.Square(f * (k == count - 1 ? 1.5 : 1.0), r, 0.5) * 0.4 + std::sin(2 * kPi * f * t) * 0.6));
  }
  LowPass(b, 6000, r);
  return b;
}

// The scanner sweeping over clothes: a filtered hum that rises and shimmers.
Buffer ScannerSweep(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  const double dur = p.Num("seconds", 1.6);
  Buffer b(Len(dur, r));
  Osc a, bO, lfo;
  Svf f;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / r;
    const double u = t / dur;
    const double wob = lfo.Sine(7, r);
    double v = 0.5 * a.Saw(110 + 30 * u, r) + 0.4 * bO.Saw(110.7 + 30 * u, r);
    v = f.Band(v + 0.2 * rng.Bipolar(), 500 + 2500 * Smooth(u) + 200 * wob, 3, r);
    b[i] = static_cast<float>(v * std::sin(kPi * u));
  }
  return b;
}

// The registry analyzer: a drop of sample bubbling in its liquid, then a confirming double beep.
Buffer Analyzer(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  Buffer b(Len(p.Num("seconds", 2.0), r));
  for (int k = 0; k < 28; ++k) {
    const double at = rng.Range(0.05, 1.3), f0 = rng.Range(400, 1100), d = rng.Range(0.01, 0.03);
    const size_t s = Len(at, r), n = Len(d * 5, r);
    if (b.size() < s + n) continue;
    for (size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / r;
      // A bubble rings at a pitch that rises as it shrinks.
      b[s + i] += static_cast<float>(0.25 * std::sin(2 * kPi * f0 * t * (1 + 8 * t)) * AttackDecay(t, 0.001, d));
    }
  }
  Osc o;
  for (int k = 0; k < 2; ++k) {
    const size_t s = Len(1.45 + k * 0.16, r), n = Len(0.1, r);
    for (size_t i = 0; i < n && s + i < b.size(); ++i) {
      const double t = static_cast<double>(i) / r;
      b[s + i] += static_cast<float>(0.45 * o.Sine(1568, r) * Smooth(t / 0.005) * Smooth((0.1 - t) / 0.01));
    }
  }
  return b;
}

// A steel door sliding on its rail, ending in a latch (open) or a heavy stop (close).
Buffer SlidingDoor(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  const double dur = p.Num("seconds", 1.3);
  const bool closing = p.Num("closing", 0) > 0;
  Buffer b(Len(dur + 0.5, r));
  Svf roll, squeal, rumbleF;
  Osc rumble;
  const double slide = dur - 0.25;
  for (size_t i = 0; i < Len(slide, r); ++i) {
    const double t = static_cast<double>(i) / r;
    const double u = t / slide;
    const double env = Smooth(u / 0.15) * Smooth((1 - u) / 0.1);
    const double n = rng.Bipolar();
    double v = 0.9 * roll.Band(n, 180 + 60 * std::sin(2 * kPi * 9 * t), 1.5, r);
    v += 0.3 * rumbleF.Low(rumble.Saw(38 + 6 * u, r), 260, 0.7, r);
    v += 0.15 * squeal.Band(n, 2300 + 200 * std::sin(2 * kPi * 0.7 * t), 25, r);
    b[i] += static_cast<float>(v * env);
  }
  if (closing) {
    AddTick(b, r, slide, 160, 0.06, 1.4, rng);
    AddMetalHit(b, r, slide, 310, 0.2, 0.45, rng);
  } else {
    AddTick(b, r, slide, 700, 0.01, 0.6, rng);
    AddMetalHit(b, r, slide, 650, 0.12, 0.3, rng);
  }
  AddReverb(b, r, 0.5, 0.4, 0.2, 0.0);
  FadeEdges(b, r, 0.01, 0.2);
  return b;
}

// The goods cart's electric motor and rattling load, loopable.
Buffer CartMotor(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  const double loop = p.Num("seconds", 2.0);
  Buffer b(Len(loop + 0.3, r));
  Osc hum, whine, rattle;
  Svf hf, wf, rf;
  for (size_t i = 0; i < b.size(); ++i) {
    double v = 0.4 * hf.Low(hum.Saw(100, r), 400, 0.7, r);
    v += 0.12 * wf.Band(whine.Saw(850, r), 850, 4, r);
    const double rat = std::max(0.0, rattle.Sine(13, r));
    v += 0.35 * rf.Band(rng.Bipolar(), 1100, 1.2, r) * rat * rat * rat;
    b[i] = static_cast<float>(v);
  }
  return CrossfadeLoop(b, Len(loop, r), Len(0.3, r));
}

// A zombie clawing at the wall: a dull thud into wood and sheet metal.
Buffer WallHit(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  Buffer b(Len(p.Num("seconds", 0.6), r));
  AddTick(b, r, 0.0, 140, 0.05, 1.5, rng);
  AddTick(b, r, 0.0, 600, 0.015, 0.6, rng);
  AddMetalHit(b, r, 0.002, 230, 0.2, 0.35, rng);
  AddReverb(b, r, 0.5, 0.5, 0.15, 0.0);
  FadeEdges(b, r, 0.0, 0.1);
  return b;
}

}  // namespace

void AddEffectRecipes(std::map<std::string, Recipe>& r) {
  r["click"] = Click;
  r["chime"] = Chime;
  r["push_switch"] = PushSwitch;
  r["weapon_change"] = WeaponChange;
  r["pick_up"] = PickUp;
  r["lever"] = Lever;
  r["siren"] = Siren;
  r["helicopter"] = Helicopter;
  r["explosion"] = Explosion;
  r["beeps"] = Beeps;
  r["scanner"] = ScannerSweep;
  r["analyzer"] = Analyzer;
  r["sliding_door"] = SlidingDoor;
  r["cart_motor"] = CartMotor;
  r["wall_hit"] = WallHit;
}

}  // namespace sfx
