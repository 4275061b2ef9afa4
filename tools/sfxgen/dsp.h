#pragma once
// Small synthesis toolkit for the sound generator: a seeded noise source, oscillators, filters,
// envelopes, a room reverb and the loop and level helpers. Everything is deterministic: the same
// seed gives the same samples on every machine.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sfx {

constexpr double kPi = 3.14159265358979323846;
using Buffer = std::vector<float>;

// xorshift64*: fast, tiny and identical everywhere (std::mt19937 distributions are not).
class Rng {
 public:
  explicit Rng(uint64_t seed) : m_s(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
    if (!m_s) m_s = 1;
  }
  uint64_t Next() {
    m_s ^= m_s >> 12;
    m_s ^= m_s << 25;
    m_s ^= m_s >> 27;
    return m_s * 0x2545F4914F6CDD1Dull;
  }
  double Uniform() { return (Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0,1)
  double Range(double a, double b) { return a + (b - a) * Uniform(); }
  double Bipolar() { return 2.0 * Uniform() - 1.0; }
  double Gauss() {  // sum of four uniforms: close enough to normal for noise colouring
    return (Uniform() + Uniform() + Uniform() + Uniform() - 2.0) * 1.7320508;
  }

 private:
  uint64_t m_s;
};

// Topology-preserving state-variable filter: stays stable while its cutoff moves every sample.
class Svf {
 public:
  struct Out {
    double low, band, high;
  };
  Out Process(double x, double cutoff, double q, double rate);
  double Low(double x, double fc, double q, double rate) { return Process(x, fc, q, rate).low; }
  double High(double x, double fc, double q, double rate) { return Process(x, fc, q, rate).high; }
  // Band output normalised to unity gain at the centre.
  double Band(double x, double fc, double q, double rate) { return Process(x, fc, q, rate).band / q; }
  void Reset() { m_ic1 = m_ic2 = 0; }

 private:
  double m_ic1 = 0, m_ic2 = 0;
};

class OnePole {
 public:
  double Low(double x, double fc, double rate) {
    const double a = 1.0 - std::exp(-2.0 * kPi * fc / rate);
    m_z += a * (x - m_z);
    return m_z;
  }
  double High(double x, double fc, double rate) { return x - Low(x, fc, rate); }

 private:
  double m_z = 0;
};

// Phase-accumulating oscillator; saw and square are band-limited (polyBLEP) so high notes stay clean.
class Osc {
 public:
  explicit Osc(double phase = 0) : m_phase(phase) {}
  double Sine(double freq, double rate);
  double Saw(double freq, double rate);
  double Square(double freq, double rate, double width = 0.5);
  double Triangle(double freq, double rate);
  double phase() const { return m_phase; }
  // True on the sample where the phase wrapped (a new cycle started).
  bool wrapped() const { return m_wrapped; }

 private:
  void Advance(double freq, double rate);
  double m_phase;
  bool m_wrapped = false;
};

// A vocal tract: parallel resonances over a source (voice pulses or breath noise).
struct Formant {
  double freq, bandwidth, gain;
};
class FormantBank {
 public:
  double Process(double x, const std::vector<Formant>& formants, double rate);

 private:
  Svf m_f[6];
};
// Formants of a few vowels for an adult voice, scaled by `size` (1 adult male, ~1.2 child-like).
std::vector<Formant> Vowel(char v, double size = 1.0);
std::vector<Formant> LerpFormants(const std::vector<Formant>& a, const std::vector<Formant>& b, double t);

// Mono room: four combs and two all-passes, sized for a concrete yard.
class Reverb {
 public:
  Reverb(double rate, double size, double damping);
  double Process(double x);

 private:
  struct Comb {
    std::vector<float> buf;
    size_t i = 0;
    double store = 0;
  };
  struct AllPass {
    std::vector<float> buf;
    size_t i = 0;
  };
  Comb m_comb[4];
  AllPass m_ap[2];
  double m_feedback, m_damp;
};

// Envelope pieces, t in seconds.
double AttackDecay(double t, double attack, double decay);  // linear rise, exponential fall
double Adsr(double t, double a, double d, double s, double r, double gateLength);
double Smooth(double x);  // smoothstep of x clamped to 0..1
double Clamp01(double x);
double SoftClip(double x);  // tanh

// Mixing helpers.
void MixInto(Buffer& dst, const Buffer& src, size_t at, double gain = 1.0);
Buffer Silence(double seconds, int rate);
void FadeEdges(Buffer& b, int rate, double fadeIn, double fadeOut);
// Removes DC and rumble below `fc`.
void HighPass(Buffer& b, double fc, int rate);
void LowPass(Buffer& b, double fc, int rate);

// Loops. The buffer holds the loop plus some extra at the end (decays, reverb tails).
// WrapTail folds everything past `loopLength` back onto the start, as a loop played forever sounds.
Buffer WrapTail(const Buffer& b, size_t loopLength);
// CrossfadeLoop blends the `fade` samples after `loopLength` into the start (equal power), so a
// noisy texture joins itself without a click.
Buffer CrossfadeLoop(const Buffer& b, size_t loopLength, size_t fade);

double Peak(const Buffer& b);
// Scales to a peak of `peakDb` dBFS (silence stays silence).
void Normalise(Buffer& b, double peakDb);
// Cuts leading and trailing samples quieter than `threshold` (linear), keeping `pad` seconds.
Buffer TrimSilence(const Buffer& b, int rate, double threshold, double pad);
Buffer Resample(const Buffer& b, int from, int to);

// Mono 16-bit PCM WAV with a fixed 44-byte header (byte-identical for identical samples).
bool WriteWav(const std::string& path, const Buffer& b, int rate);

}  // namespace sfx
