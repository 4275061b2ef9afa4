/*
 * Builds and shapes sound sample by sample, then writes it as a mono WAV. Oscillators, filters,
 * the formant bank and the reverb carry state from one call to the next, so each signal needs its
 * own instance, fed in time order. The envelopes and curves are pure functions of their arguments.
 * The Buffer functions work on whole clips of float samples, some in place and others returning a
 * new one; levels may pass 1.0 on the way, and WriteWav clamps them at the end.
 */
#include "dsp.h"

#include <algorithm>
#include <cstdio>

namespace sfx {

// Trapezoidal state-variable filter giving low, band and high from one step. Coefficients are
// recomputed on each call, so cutoff and q may change from sample to sample while the two
// integrator states carry on.
Svf::Out Svf::Process(double x, double cutoff, double q, double rate) {
  // tan() runs to infinity at half the sample rate, so the cutoff stays just below it.
  cutoff = std::clamp(cutoff, 5.0, rate * 0.49);
  q = std::max(q, 0.05);
  const double g = std::tan(kPi * cutoff / rate);
  const double k = 1.0 / q;
  const double a1 = 1.0 / (1.0 + g * (g + k));
  const double a2 = g * a1;
  const double a3 = g * a2;
  const double v3 = x - m_ic2;
  const double v1 = a1 * m_ic1 + a2 * v3;
  const double v2 = m_ic2 + a2 * m_ic1 + a3 * v3;
  m_ic1 = 2 * v1 - m_ic1;
  m_ic2 = 2 * v2 - m_ic2;
  return {v2, v1, x - k * v1 - v2};
}

namespace {
// Correction that rounds off a jump of 2 at phase 0, over one sample step dt on either side. It
// runs from 0 to 1 just before the wrap and from -1 to 0 just after. With dt 0 neither branch is
// taken, so nothing divides by zero.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}
}  // namespace

// Keeps the phase in 0..1 even when a step spans several cycles. A negative frequency also wraps
// (-0.25 becomes 0.75), but only a forward wrap sets m_wrapped.
void Osc::Advance(double freq, double rate) {
  m_phase += freq / rate;
  m_wrapped = false;
  if (m_phase >= 1.0) {
    m_phase -= std::floor(m_phase);
    m_wrapped = true;
  }
  if (m_phase < 0) m_phase -= std::floor(m_phase);
}

double Osc::Sine(double freq, double rate) {
  const double v = std::sin(2 * kPi * m_phase);
  Advance(freq, rate);
  return v;
}

double Osc::Saw(double freq, double rate) {
  const double dt = std::min(std::abs(freq) / rate, 0.5);
  // The saw falls from 1 to -1 at the wrap, so the correction is subtracted: at phase 0 it gives
  // -1 + 1 = 0, the middle of the jump.
  const double v = 2.0 * m_phase - 1.0 - PolyBlep(m_phase, dt);
  Advance(freq, rate);
  return v;
}

double Osc::Square(double freq, double rate, double width) {
  const double dt = std::min(std::abs(freq) / rate, 0.5);
  double v = m_phase < width ? 1.0 : -1.0;
  v += PolyBlep(m_phase, dt);
  // The falling edge sits at width, so the phase is measured from there: phase 0.1 with width 0.25
  // gives 0.85.
  double shifted = m_phase - width;
  if (shifted < 0) shifted += 1.0;
  v -= PolyBlep(shifted, dt);
  Advance(freq, rate);
  return v;
}

double Osc::Triangle(double freq, double rate) {
  const double v = 1.0 - 4.0 * std::abs(m_phase - 0.5);
  Advance(freq, rate);
  return v;
}

// Band filters in parallel, summed by gain. Filter i keeps the state of formant i, so the order
// must hold between calls; formants past the sixth are ignored.
double FormantBank::Process(double x, const std::vector<Formant>& formants, double rate) {
  double y = 0;
  for (size_t i = 0; i < formants.size() && i < 6; ++i) {
    const Formant& f = formants[i];
    y += f.gain * m_f[i].Band(x, f.freq, f.freq / std::max(f.bandwidth, 10.0), rate);
  }
  return y;
}

// Each entry is frequency, bandwidth, gain. size scales the frequencies alone, so above 1 the
// voice sounds smaller.
std::vector<Formant> Vowel(char v, double size) {
  std::vector<Formant> f;
  switch (v) {
    case 'a': f = {{730, 90, 1.0}, {1090, 110, 0.5}, {2440, 170, 0.25}, {3400, 250, 0.1}}; break;  // "ah"
    case 'e': f = {{530, 80, 1.0}, {1840, 120, 0.45}, {2480, 170, 0.3}, {3500, 250, 0.1}}; break;  // "eh"
    case 'i': f = {{270, 60, 1.0}, {2290, 130, 0.35}, {3010, 180, 0.25}, {3700, 250, 0.1}}; break; // "ee"
    case 'o': f = {{570, 80, 1.0}, {840, 100, 0.55}, {2410, 170, 0.15}, {3300, 250, 0.05}}; break; // "aw"
    case 'u': f = {{300, 70, 1.0}, {870, 100, 0.4}, {2240, 170, 0.12}, {3300, 250, 0.05}}; break;  // "oo"
    default: f = {{640, 90, 1.0}, {1190, 110, 0.5}, {2390, 170, 0.2}, {3300, 250, 0.08}}; break;   // "uh"
  }
  for (auto& x : f) x.freq *= size;
  return f;
}

// The shorter list sets the length; t is not clamped.
std::vector<Formant> LerpFormants(const std::vector<Formant>& a, const std::vector<Formant>& b, double t) {
  std::vector<Formant> out(std::min(a.size(), b.size()));
  for (size_t i = 0; i < out.size(); ++i) {
    out[i].freq = a[i].freq + (b[i].freq - a[i].freq) * t;
    out[i].bandwidth = a[i].bandwidth + (b[i].bandwidth - a[i].bandwidth) * t;
    out[i].gain = a[i].gain + (b[i].gain - a[i].gain) * t;
  }
  return out;
}

Reverb::Reverb(double rate, double size, double damping) : m_feedback(0.7 + 0.28 * Clamp01(size)), m_damp(damping) {
  const int combs[4] = {1116, 1188, 1277, 1356};
  const int aps[2] = {556, 341};
  // Comb lengths are samples at 44100 Hz, stretched by 0.6 to 1.4 with size: at that rate, size
  // 0.5 keeps 1116 and size 1 makes it 1562. The all-pass lengths follow the rate only.
  const double scale = rate / 44100.0 * (0.6 + 0.8 * Clamp01(size));
  for (int i = 0; i < 4; ++i) m_comb[i].buf.assign(std::max(8, static_cast<int>(combs[i] * scale)), 0.0f);
  for (int i = 0; i < 2; ++i) m_ap[i].buf.assign(std::max(8, static_cast<int>(aps[i] * rate / 44100.0)), 0.0f);
}

// Returns the wet signal alone, silent until the shortest comb comes round. The low-pass in each
// comb's feedback dulls later echoes more; the two all-passes in series then smear them.
double Reverb::Process(double x) {
  double out = 0;
  for (auto& c : m_comb) {
    const double y = c.buf[c.i];
    c.store = y * (1.0 - m_damp) + c.store * m_damp;
    c.buf[c.i] = static_cast<float>(x + c.store * m_feedback);
    c.i = (c.i + 1) % c.buf.size();
    out += y;
  }
  out *= 0.25;
  for (auto& a : m_ap) {
    const double b = a.buf[a.i];
    a.buf[a.i] = static_cast<float>(out + b * 0.5);
    out = b - out;
    a.i = (a.i + 1) % a.buf.size();
  }
  return out;
}

// decay is a time constant: the level is about 0.37 that long after the peak.
double AttackDecay(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / std::max(decay, 1e-4));
}

double Adsr(double t, double a, double d, double s, double r, double gate) {
  if (t < 0) return 0;
  double level;
  if (t < a) level = t / a;
  else if (t < a + d) level = 1.0 - (1.0 - s) * (t - a) / d;
  else level = s;
  if (t > gate) {
    // Release starts from the level reached at the gate, not from s. With a 0.1, gate 0.05 and r
    // 0.2, it falls from 0.5 and is 0.25 at t 0.15.
    double atGate = gate < a ? gate / a : (gate < a + d ? 1.0 - (1.0 - s) * (gate - a) / d : s);
    level = atGate * std::max(0.0, 1.0 - (t - gate) / std::max(r, 1e-4));
  }
  return level;
}

double Clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
double Smooth(double x) {
  x = Clamp01(x);
  return x * x * (3 - 2 * x);
}
double SoftClip(double x) { return std::tanh(x); }

// Grows dst to fit, leaving silence in any gap, and sums without limiting.
void MixInto(Buffer& dst, const Buffer& src, size_t at, double gain) {
  if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[at + i] += static_cast<float>(src[i] * gain);
}

Buffer Silence(double seconds, int rate) { return Buffer(static_cast<size_t>(std::max(0.0, seconds) * rate), 0.0f); }

// Fades longer than the clip are cut to its length, and where the two overlap both gains apply.
void FadeEdges(Buffer& b, int rate, double fadeIn, double fadeOut) {
  const size_t in = std::min(b.size(), static_cast<size_t>(fadeIn * rate));
  const size_t out = std::min(b.size(), static_cast<size_t>(fadeOut * rate));
  for (size_t i = 0; i < in; ++i) b[i] *= static_cast<float>(Smooth(static_cast<double>(i) / in));
  for (size_t i = 0; i < out; ++i) b[b.size() - 1 - i] *= static_cast<float>(Smooth(static_cast<double>(i) / out));
}

void HighPass(Buffer& b, double fc, int rate) {
  Svf f;
  for (auto& s : b) s = static_cast<float>(f.High(s, fc, 0.7071, rate));
}

void LowPass(Buffer& b, double fc, int rate) {
  Svf f;
  for (auto& s : b) s = static_cast<float>(f.Low(s, fc, 0.7071, rate));
}

// Folds what rings past the loop end back onto its start, as a repeat would overlap it. With
// loopLength 4, sample 5 lands on 1. loopLength must be above 0 if b has samples.
Buffer WrapTail(const Buffer& b, size_t loopLength) {
  Buffer out(b.begin(), b.begin() + std::min(loopLength, b.size()));
  out.resize(loopLength, 0.0f);
  for (size_t i = loopLength; i < b.size(); ++i) out[(i - loopLength) % loopLength] += b[i];
  return out;
}

Buffer CrossfadeLoop(const Buffer& b, size_t loopLength, size_t fade) {
  // The blend reads b past loopLength, so the fade can't outlast that surplus; without any, the
  // loop is left unblended.
  fade = std::min(fade, b.size() > loopLength ? b.size() - loopLength : 0);
  fade = std::min(fade, loopLength);
  Buffer out(b.begin(), b.begin() + std::min(loopLength, b.size()));
  out.resize(loopLength, 0.0f);
  for (size_t i = 0; i < fade; ++i) {
    const double t = static_cast<double>(i) / fade;
    // Sample loopLength+i would follow sample loopLength-1+i: blending it in keeps the join smooth.
    out[i] = static_cast<float>(b[i] * std::sin(t * kPi / 2) + b[loopLength + i] * std::cos(t * kPi / 2));
  }
  return out;
}

double Peak(const Buffer& b) {
  double p = 0;
  for (float s : b) p = std::max(p, static_cast<double>(std::abs(s)));
  return p;
}

void Normalise(Buffer& b, double peakDb) {
  const double p = Peak(b);
  // Near silence is left alone, since the gain would be huge.
  if (p < 1e-9) return;
  const double g = std::pow(10.0, peakDb / 20.0) / p;
  for (auto& s : b) s = static_cast<float>(s * g);
}

Buffer TrimSilence(const Buffer& b, int rate, double threshold, double pad) {
  size_t first = 0, last = b.size();
  while (first < b.size() && std::abs(b[first]) < threshold) ++first;
  while (last > first && std::abs(b[last - 1]) < threshold) --last;
  // A clip that is quiet throughout comes back whole, not empty.
  if (first >= last) return b;
  const size_t p = static_cast<size_t>(pad * rate);
  first = first > p ? first - p : 0;
  last = std::min(b.size(), last + p);
  return Buffer(b.begin() + first, b.begin() + last);
}

Buffer Resample(const Buffer& in, int from, int to) {
  if (from == to || in.empty()) return in;
  Buffer src = in;
  if (to < from) {  // keep what is above the new Nyquist out of the result
    Svf a, b;
    // Two second-order stages with these q values make a fourth-order Butterworth low-pass.
    for (auto& s : src) s = static_cast<float>(b.Low(a.Low(s, to * 0.45, 0.54, from), to * 0.45, 1.31, from));
  }
  const double step = static_cast<double>(from) / to;
  const size_t n = static_cast<size_t>(in.size() / step);
  Buffer out(n);
  auto at = [&](long i) { return src[std::clamp<long>(i, 0, static_cast<long>(src.size()) - 1)]; };
  for (size_t i = 0; i < n; ++i) {
    const double pos = i * step;
    const long k = static_cast<long>(pos);
    const double t = pos - k;
    const double p0 = at(k - 1), p1 = at(k), p2 = at(k + 1), p3 = at(k + 2);
    // Catmull-Rom cubic through four neighbours; at() repeats the end samples beyond the edges.
    out[i] = static_cast<float>(p1 + 0.5 * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0))));
  }
  return out;
}

bool WriteWav(const std::string& path, const Buffer& b, int rate) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto u32 = [&](uint32_t v) {
    const unsigned char c[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(c, 1, 4, f);
  };
  auto u16 = [&](uint16_t v) {
    const unsigned char c[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(c, 1, 2, f);
  };
  const uint32_t dataBytes = static_cast<uint32_t>(b.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // The size counts what follows this field: 4 bytes of WAVE, 24 of format chunk, 8 of data
  // header, then the samples.
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  std::vector<unsigned char> pcm(b.size() * 2);
  for (size_t i = 0; i < b.size(); ++i) {
    const long v = std::lround(std::clamp(static_cast<double>(b[i]), -1.0, 1.0) * 32767.0);
    const auto s = static_cast<uint16_t>(static_cast<int16_t>(v));
    pcm[2 * i] = static_cast<unsigned char>(s);
    pcm[2 * i + 1] = static_cast<unsigned char>(s >> 8);
  }
  std::fwrite(pcm.data(), 1, pcm.size(), f);
  const bool ok = std::ferror(f) == 0;
  // fclose comes first so the file is closed even after a failed write, and its own flush error
  // counts too.
  return std::fclose(f) == 0 && ok;
}

}  // namespace sfx
