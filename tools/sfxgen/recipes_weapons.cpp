// The guns and what they throw: shots from pistol to howitzer, the gatling's spin and fire,
// reloads, falling bombs, the bait's countdown and the air strike's jets.
#include <algorithm>

#include "recipes.h"

namespace sfx {
namespace {

size_t Len(double seconds, int rate) { return static_cast<size_t>(seconds * rate); }

struct ShotShape {
  double crack = 0.006;    // muzzle crack decay
  double body = 0.03;      // blast body decay
  double bodyHz = 1500;    // where the body's energy sits
  double thumpHz = 160;    // low thump start pitch
  double thumpDecay = 0.05;
  double echo = 0.25;      // slap-back off the base walls, seconds
  double room = 0.7;
  double drive = 1.8;
};

// One shot into `b` at `at`.
void AddShot(Buffer& b, int rate, double at, const ShotShape& s, double gain, Rng& rng) {
  const size_t start = Len(at, rate);
  const size_t n = Len(std::max(0.4, s.thumpDecay * 8), rate);
  if (b.size() < start + n) b.resize(start + n, 0.0f);
  Svf hp, body, low;
  Osc thump;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double x = rng.Bipolar();
    double v = 1.0 * hp.High(x, 900, 0.7, rate) * AttackDecay(t, 0.0002, s.crack);
    v += 1.1 * body.Band(x, s.bodyHz * (1.0 + 0.6 * std::exp(-t / 0.01)), 0.6, rate) * AttackDecay(t, 0.0005, s.body);
    v += 0.8 * low.Low(x, 400, 0.7, rate) * AttackDecay(t, 0.001, s.body * 2.5);
    v += 1.0 * thump.Sine(s.thumpHz * (0.5 + 0.5 * std::exp(-t / (s.thumpDecay * 0.6))), rate) *
         AttackDecay(t, 0.0008, s.thumpDecay);
    b[start + i] += static_cast<float>(gain * SoftClip(s.drive * v) / s.drive * 1.5);
  }
}

ShotShape ShapeFrom(const Params& p) {
  ShotShape s;
  s.crack = p.Num("crack", s.crack);
  s.body = p.Num("body", s.body);
  s.bodyHz = p.Num("bodyHz", s.bodyHz);
  s.thumpHz = p.Num("thumpHz", s.thumpHz);
  s.thumpDecay = p.Num("thumpDecay", s.thumpDecay);
  s.echo = p.Num("echo", s.echo);
  s.room = p.Num("room", s.room);
  s.drive = p.Num("drive", s.drive);
  return s;
}

// A single shot with its echo off the walls and an optional mechanism sound after it.
Buffer Gunshot(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  const ShotShape s = ShapeFrom(p);
  const double dur = p.Num("seconds", 0.9);
  Buffer b(Len(dur, r));
  AddShot(b, r, 0.0, s, 1.0, rng);
  const double rumble = p.Num("rumble", 0);
  if (rumble > 0) {  // big guns keep rolling like thunder
    Svf a, c;
    double w = 0;
    for (size_t i = 0; i < b.size(); ++i) {
      const double t = static_cast<double>(i) / r;
      w += (rng.Bipolar() - w) * 0.0008;
      b[i] += static_cast<float>(rumble * c.Low(a.Low(rng.Bipolar(), 160, 0.7, r), 90, 0.7, r) * (1 + 5 * w) *
                                 AttackDecay(t, 0.02, dur * 0.35));
    }
  }
  if (s.echo > 0) {
    Buffer echo(b.begin(), b.begin() + std::min(b.size(), Len(0.3, r)));
    LowPass(echo, 1800, r);
    MixInto(b, echo, Len(s.echo, r), 0.22);
  }
  const double mech = p.Num("mechanism", 0);
  if (mech > 0) {
    AddMetalHit(b, r, mech, p.Num("mechanismHz", 2100), 0.015, 0.25, rng);
    AddTick(b, r, mech + 0.01, 1200, 0.004, 0.3, rng);
  }
  AddReverb(b, r, s.room, 0.45, 0.3, 0.0);
  b.resize(Len(dur, r));
  FadeEdges(b, r, 0.0, std::min(0.3, dur * 0.3));
  return b;
}

// The drum of a rotary gun: one click per barrel going past, at `rate` clicks per second.
struct Spinner {
  Osc barrel, motor, motor2;
  Svf whineF;
  Rng rng{7};
  double Next(double clickRate, double motorHz, int r, double clickGain) {
    double v = 0.16 * whineF.Band(motor.Saw(motorHz, r) + 0.5 * motor2.Saw(motorHz * 1.5, r), motorHz * 2, 3, r);
    barrel.Sine(clickRate, r);
    if (barrel.wrapped()) m_click = clickGain;
    m_click *= 0.994;
    v += m_click * m_f.Band(rng.Bipolar(), 2800, 2, r) * 0.5;
    return v;
  }
  double m_click = 0;
  Svf m_f;
};

// Spin-up (direction +1) or spin-down (-1) of the gatling's barrels.
Buffer GatlingSpin(const Params& p, int direction) {
  const int r = p.rate;
  const double dur = p.Num("seconds", direction > 0 ? 1.0 : 1.4);
  const double full = p.Num("clickRate", 12.5), motor = p.Num("motor", 440);
  Buffer b(Len(dur + 0.2, r));
  Spinner s;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / r;
    double u = Clamp01(t / dur);
    u = direction > 0 ? Smooth(u * 0.8 + 0.2 * u * u) : 1.0 - Smooth(u);
    const double speed = 0.08 + 0.92 * u;
    const double fade = direction > 0 ? 1.0 : (1.0 - Smooth((t - dur * 0.8) / (dur * 0.3)));
    b[i] = static_cast<float>(fade * s.Next(full * speed, motor * speed, r, 0.7 + 0.3 * speed));
  }
  if (direction < 0) {
    Rng rng(p.seed);
    AddTick(b, r, dur * 0.9, 500, 0.02, 0.6, rng);  // the drum locking
  }
  FadeEdges(b, r, 0.01, 0.1);
  return b;
}

// The barrels at full speed, loopable: the loop holds a whole number of clicks and motor cycles.
Buffer GatlingSpinLoop(const Params& p) {
  const int r = p.rate;
  const double loop = p.Num("seconds", 0.8);
  Buffer b(Len(loop + 0.2, r));
  Spinner s;
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<float>(s.Next(p.Num("clickRate", 12.5), p.Num("motor", 440), r, 1.0));
  return CrossfadeLoop(b, Len(loop, r), Len(0.1, r));
}

// Firing at full spin: shots at the click rate over the spinning drum, loopable.
Buffer GatlingFire(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  const double loop = p.Num("seconds", 0.8), rate = p.Num("shotRate", 12.5);
  ShotShape s = ShapeFrom(p);
  s.echo = 0;
  Buffer shots(Len(loop + 1.0, r));
  const int count = static_cast<int>(std::lround(loop * rate));
  for (int k = 0; k < count; ++k) {
    ShotShape v = s;
    v.bodyHz *= 1.0 + 0.08 * rng.Bipolar();
    AddShot(shots, r, k / rate, v, 0.8 + 0.2 * rng.Uniform(), rng);
  }
  AddReverb(shots, r, s.room, 0.5, 0.25, 0.0);
  Buffer b = WrapTail(shots, Len(loop, r));
  Spinner sp;
  Buffer spin(Len(loop + 0.2, r));
  for (auto& x : spin) x = static_cast<float>(sp.Next(rate, p.Num("motor", 440), r, 0.5));
  MixInto(b, CrossfadeLoop(spin, Len(loop, r), Len(0.1, r)), 0, 0.5);
  return b;
}

// A magazine out, a new one in, the slide racked.
Buffer Reload(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  Buffer b(Len(p.Num("seconds", 1.2), r));
  AddMetalHit(b, r, 0.05, 1700, 0.02, 0.45, rng);
  AddTick(b, r, 0.05, 800, 0.01, 0.5, rng);
  Svf f;
  for (size_t i = Len(0.3, r); i < Len(0.5, r); ++i) {
    const double u = (static_cast<double>(i) / r - 0.3) / 0.2;
    b[i] += static_cast<float>(0.3 * std::sin(kPi * u) * f.Band(rng.Bipolar(), 1200 + 1200 * u, 2, r));
  }
  AddTick(b, r, 0.55, 400, 0.02, 0.9, rng);
  AddMetalHit(b, r, 0.55, 1300, 0.04, 0.5, rng);
  AddMetalHit(b, r, 0.85, 2300, 0.015, 0.5, rng);
  AddMetalHit(b, r, 0.95, 1900, 0.03, 0.6, rng);
  AddTick(b, r, 0.95, 600, 0.01, 0.6, rng);
  AddReverb(b, r, 0.3, 0.5, 0.12, 0.0);
  b.resize(Len(p.Num("seconds", 1.2), r));
  FadeEdges(b, r, 0.0, 0.1);
  return b;
}

// A bomb falling: a whistle that drops in pitch and grows louder as it comes down.
Buffer BombWhistle(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  const double dur = p.Num("seconds", 2.2), from = p.Num("from", 1900), to = p.Num("to", 520);
  Buffer b(Len(dur, r));
  Osc o, vib;
  Svf air;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / r;
    const double u = t / dur;
    const double f = from * std::pow(to / from, u) * (1 + 0.006 * vib.Sine(6, r));
    double v = 0.8 * o.Sine(f, r) + 0.25 * air.Band(rng.Bipolar(), f, 12, r);
    b[i] = static_cast<float>(v * (0.1 + 0.9 * u * u) * Smooth(u / 0.1));
  }
  FadeEdges(b, r, 0.05, 0.03);
  return b;
}

// The bait's fuse: beeps that come faster until it goes off.
Buffer Countdown(const Params& p) {
  const int r = p.rate;
  const double dur = p.Num("seconds", 5.0), f = p.Num("tone", 1900);
  Buffer b(Len(dur, r));
  Osc o;
  double t = 0.0, gap = p.Num("firstGap", 0.8);
  while (t < dur - 0.06) {
    const size_t s = Len(t, r), n = Len(0.06, r);
    for (size_t i = 0; i < n && s + i < b.size(); ++i) {
      const double u = static_cast<double>(i) / r;
      b[s + i] += static_cast<float>(0.5 * o.Square(f, r, 0.5) * Smooth(u / 0.003) * Smooth((0.06 - u) / 0.01));
    }
    t += gap;
    gap = std::max(0.09, gap * 0.8);
  }
  LowPass(b, 5000, r);
  AddReverb(b, r, 0.5, 0.5, 0.15, 0.0);
  b.resize(Len(dur, r));
  return b;
}

// Jets of the air strike screaming overhead: roar with a sweeping flanger and a Doppler drop.
Buffer JetFlyby(const Params& p) {
  const int r = p.rate;
  Rng rng(p.seed);
  const double dur = p.Num("seconds", 4.0);
  Buffer b(Len(dur, r));
  Svf roar, hiss;
  Buffer delay(2048, 0.0f);
  size_t w = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / r;
    const double x = (t - dur * 0.45) * 200;
    const double d = std::sqrt(x * x + 80 * 80);
    const double near = 80 / d;
    const double n = rng.Bipolar();
    double v = roar.Low(n, 300 + 3000 * near, 0.8, r) + 0.5 * hiss.Band(n, 2500 * (340 / (340 + 200 * x / d)), 3, r) * near;
    // Ground reflection: a comb whose delay shrinks as the jet passes over.
    const double dl = 5 + 600 * (1 - near);
    delay[w] = static_cast<float>(v);
    const double rd = w + delay.size() - dl;
    const size_t k = static_cast<size_t>(rd) % delay.size();
    v = 0.6 * v + 0.4 * delay[k];
    w = (w + 1) % delay.size();
    b[i] = static_cast<float>(v * near * near);
  }
  FadeEdges(b, r, 0.3, 0.8);
  return b;
}

}  // namespace

void AddWeaponRecipes(std::map<std::string, Recipe>& r) {
  r["gunshot"] = Gunshot;
  r["gatling_spin_up"] = [](const Params& p) { return GatlingSpin(p, +1); };
  r["gatling_spin_down"] = [](const Params& p) { return GatlingSpin(p, -1); };
  r["gatling_spin"] = GatlingSpinLoop;
  r["gatling_fire"] = GatlingFire;
  r["reload"] = Reload;
  r["bomb_whistle"] = BombWhistle;
  r["countdown"] = Countdown;
  r["jet_flyby"] = JetFlyby;
}

}  // namespace sfx
