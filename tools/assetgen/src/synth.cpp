/*
 * Renders single notes and drum hits into float buffers and mixes them on a Track. Pitched voices
 * build waves from sines or a plucked delay line, mostly under a shared envelope, while percussion
 * shapes filtered noise. Voice levels are not held to -1..1; Track::finish brings the mix to its
 * final peak after the notes have been added. A Biquad carries its recent input and output between
 * calls, so a separate signal needs its own filter.
 */
#include "synth.hpp"

#include <algorithm>
#include <cmath>

namespace ag::synth {
namespace {
constexpr float kTau = 6.28318530718f;

Samples make(float seconds, float rate) { return Samples(size_t(std::max(seconds, 0.f) * rate), 0.f); }

// Attack, exponential decay towards a sustain level, and a release after the note is let go.
float adsr(float t, float dur, float attack, float decay, float sustain, float release) {
  // The level while the key is down, as a function of time, so the release can ask for it at the
  // moment of letting go.
  auto held = [&](float u) {
    if (u < attack) return u / attack;
    return sustain + (1 - sustain) * std::exp(-(u - attack) / decay);
  };
  if (t < dur) return held(t);
  // The release starts from the level actually reached: a note let go halfway through its attack
  // falls from 0.5, with no jump.
  return held(dur) * std::exp(-(t - dur) / release);
}

// Vibrato that eases in, so short notes stay steady.
float smoothVib(float t) { return std::min(1.f, t / 0.4f) * std::sin(kTau * 5.2f * t); }
}  // namespace

// Note 69 is 440 Hz and 12 steps double it, so 81 is 880 Hz.
float midiHz(float midi) { return 440.f * std::pow(2.f, (midi - 69) / 12.f); }

void Biquad::set(Kind k, float hz, float q, float rate) {
  // The frequency is held to 45% of the sample rate, 19845 Hz at 44100, because the formulas break
  // down towards half the rate. q is a divisor and must not be 0.
  float w = kTau * std::min(hz, rate * 0.45f) / rate, cs = std::cos(w), alpha = std::sin(w) / (2 * q);
  float a0 = 1 + alpha;
  switch (k) {
    case LowPass: b0_ = (1 - cs) / 2, b1_ = 1 - cs, b2_ = (1 - cs) / 2; break;
    case HighPass: b0_ = (1 + cs) / 2, b1_ = -(1 + cs), b2_ = (1 + cs) / 2; break;
    case BandPass: b0_ = alpha, b1_ = 0, b2_ = -alpha; break;
  }
  // Dividing by a0 here spares run a division per sample. The stored history is left alone, so set
  // may be called in mid-sound.
  b0_ /= a0, b1_ /= a0, b2_ /= a0;
  a1_ = -2 * cs / a0;
  a2_ = (1 - alpha) / a0;
}

float Biquad::run(float x) {
  float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  // The older values must be shifted first, or both history slots would hold the newest one.
  x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
  return y;
}

Samples epiano(float hz, float dur, float rate, float vel) {
  Samples s = make(dur + 0.6f, rate);
  for (size_t i = 0; i < s.size(); ++i) {
    float t = i / rate;
    float env = adsr(t, dur, 0.004f, 0.9f, 0.25f, 0.18f);
    // The modulation depth sets brightness: it grows with vel, fades as the note rings and shrinks
    // above 440 Hz, halving at 880.
    float index = (0.35f + 1.4f * vel * std::exp(-t * 5)) * std::min(1.f, 440.f / hz);
    float ph = kTau * hz * t;
    float tine = 0.12f * vel * std::exp(-t * 28) * std::sin(ph * 7.1f);
    s[i] = env * (std::sin(ph + index * std::sin(ph)) + 0.18f * std::sin(2 * ph) + tine) * vel;
  }
  return s;
}

Samples pluck(float hz, float dur, float rate, uint32_t seed, float bright) {
  Samples s = make(dur + 0.3f, rate);
  // One period in whole samples: 440 Hz at 44100 gives 100. Truncation makes high notes less exact
  // in pitch.
  size_t n = std::max<size_t>(2, size_t(rate / hz));
  Samples ring(n);
  Noise noise(seed);
  float lp = 0;
  for (float& v : ring) lp += bright * (noise.next() - lp), v = lp;  // softer excitation
  float prev = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    size_t k = i % n;
    float cur = ring[k];
    // Each pass averages a sample with the one before it and loses 0.4%, so high partials die
    // first, as on a string. prev must hold the value read, not the one written back.
    ring[k] = 0.996f * 0.5f * (cur + prev);
    prev = cur;
    float t = i / rate;
    s[i] = cur * (t < dur ? 1.f : std::exp(-(t - dur) / 0.05f));
  }
  return s;
}

Samples bass(float hz, float dur, float rate, uint32_t seed) {
  // The low bright value dulls the pluck, leaving room for the sine below.
  Samples s = pluck(hz, dur, rate, seed, 0.25f);
  for (size_t i = 0; i < s.size(); ++i) {  // a round sine body under the string
    float t = i / rate;
    s[i] = 0.8f * s[i] + 0.7f * adsr(t, dur, 0.006f, 0.5f, 0.3f, 0.06f) * std::sin(kTau * hz * t);
  }
  return s;
}

Samples lead(float hz, float dur, float rate) {
  Samples s = make(dur + 0.3f, rate);
  float ph = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = i / rate;
    float vib = 1 + 0.004f * smoothVib(t);
    // Phase is accumulated because the frequency wavers; using hz * vib * t would make the vibrato
    // wider as the note goes on.
    ph += kTau * hz * vib / rate;
    float env = adsr(t, dur, 0.05f, 0.6f, 0.7f, 0.12f);
    s[i] = env * (std::sin(ph) + 0.22f * std::sin(2 * ph) + 0.06f * std::sin(3 * ph));
  }
  return s;
}

Samples pad(float hz, float dur, float rate) {
  Samples s = make(dur + 1.2f, rate);
  // Slightly mistuned copies beat against each other: at 440 Hz they lie about 1.3 Hz below and
  // 1.5 Hz above the middle one.
  const float detune[3] = {0.997f, 1.f, 1.0035f};
  for (size_t i = 0; i < s.size(); ++i) {
    float t = i / rate, v = 0;
    for (float d : detune)
      for (int h = 1; h <= 4; ++h) v += std::sin(kTau * hz * d * h * t + h * d) / float(h * h);
    s[i] = adsr(t, dur, 0.7f, 2.f, 0.8f, 0.5f) * v / 3;
  }
  return s;
}

Samples bell(float hz, float dur, float rate) {
  Samples s = make(dur + 1.0f, rate);
  for (size_t i = 0; i < s.size(); ++i) {
    float t = i / rate, ph = kTau * hz * t;
    float env = adsr(t, dur, 0.002f, 0.5f, 0.f, 0.3f);
    // Modulating at 3.5 times the note adds partials off the harmonic series, which sounds
    // metallic; as the depth decays, the tone turns purer.
    s[i] = env * std::sin(ph + 1.6f * std::exp(-t * 6) * std::sin(3.5f * ph)) + 0.2f * env * std::sin(2 * ph);
  }
  return s;
}

Samples brass(float hz, float dur, float rate, float bright) {
  Samples s = make(dur + 0.25f, rate);
  Biquad lp;
  float ph = 0;
  // Harmonics stop at 40% of the rate so that they do not fold back as false tones: at 44100, a
  // 2000 Hz note gets 8 and a 440 Hz note the full 16.
  int harmonics = std::max(1, std::min(16, int(rate * 0.4f / hz)));
  for (size_t i = 0; i < s.size(); ++i) {
    float t = i / rate;
    float vib = 1 + (t > 0.2f ? 0.005f * smoothVib(t) : 0.f);
    ph += kTau * hz * vib / rate;
    float v = 0;
    for (int h = 1; h <= harmonics; ++h) v += std::sin(h * ph) / h;
    // Opens over 60 ms, then settles to 0.7. At bright 1 the cutoff climbs from 1.5 to 6.5 times
    // the note and eases back, like a swelling brass attack.
    float open = t < 0.06f ? t / 0.06f : 1 - 0.3f * std::min(1.f, (t - 0.06f) / 0.3f);
    lp.set(Biquad::LowPass, hz * (1.5f + 5 * open * bright), 0.8f, rate);
    s[i] = adsr(t, dur, 0.025f, 0.4f, 0.75f, 0.08f) * lp.run(v);
  }
  return s;
}

Samples brush(float rate, uint32_t seed, float len) {
  Samples s = make(len + 0.02f, rate);
  Noise n(seed);
  Biquad bp;
  bp.set(Biquad::BandPass, 6000, 0.8f, rate);
  for (size_t i = 0; i < s.size(); ++i) {
    float t = i / rate;
    // The decay scales with len, so any length has fallen to about 8% at t = len.
    float env = std::min(1.f, t / 0.01f) * std::exp(-t / (len * 0.4f));
    s[i] = env * bp.run(n.next());
  }
  return s;
}

Samples ride(float rate, uint32_t seed) {
  Samples s = make(0.5f, rate);
  Noise n(seed);
  Biquad hp;
  hp.set(Biquad::HighPass, 7000, 0.7f, rate);
  for (size_t i = 0; i < s.size(); ++i) {
    float t = i / rate, ph = kTau * 5400 * t;
    // The ratio of 1.41 is not a whole number, so the partials clash like struck metal.
    float metal = std::sin(ph + 2.5f * std::sin(ph * 1.41f));
    s[i] = std::exp(-t / 0.12f) * (0.6f * hp.run(n.next()) + 0.25f * metal);
  }
  return s;
}

Samples timpani(float hz, float rate, uint32_t seed) {
  Samples s = make(1.4f, rate);
  Noise n(seed);
  Biquad lp;
  lp.set(Biquad::LowPass, 900, 0.7f, rate);
  float ph = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = i / rate;
    // The pitch starts 8% sharp and settles within a fraction of a second, like a struck drum
    // skin.
    ph += kTau * hz * (1 + 0.08f * std::exp(-t * 20)) / rate;
    s[i] = std::exp(-t / 0.45f) * (std::sin(ph) + 0.3f * std::sin(1.5f * ph)) + 0.5f * std::exp(-t / 0.03f) * lp.run(n.next());
  }
  return s;
}

Samples crash(float rate, uint32_t seed, float len) {
  Samples s = make(len, rate);
  Noise n(seed);
  Biquad hp;
  hp.set(Biquad::HighPass, 4000, 0.6f, rate);
  for (size_t i = 0; i < s.size(); ++i) {
    float t = i / rate;
    s[i] = std::min(1.f, t / 0.005f) * std::exp(-t / (len * 0.3f)) * hp.run(n.next());
  }
  return s;
}

Track::Track(float rate, float seconds, bool loop) : rate_(rate), loop_(loop), s_(make(seconds, rate)) {}

void Track::add(float at, const Samples& v, float gain) {
  size_t start = size_t(std::max(at, 0.f) * rate_);
  // A one-shot grows to fit the note, so the modulo below changes nothing for it. A loop keeps its
  // length, which must not be 0: in a 4 s loop, a 1 s note added at 3.5 s puts its second half at
  // the start.
  if (!loop_ && start + v.size() > s_.size()) s_.resize(start + v.size(), 0.f);
  for (size_t i = 0; i < v.size(); ++i) s_[(start + i) % s_.size()] += v[i] * gain;
}

Samples Track::finish(float peak) {
  // Working on a copy leaves the mix untouched, so notes can still be added and finish called
  // again.
  Samples out = s_;
  if (!loop_) {
    // Trim trailing near-silence, then fade the last moment to zero.
    size_t end = out.size();
    while (end > 0 && std::abs(out[end - 1]) < 1e-4f) --end;
    out.resize(end);
    // Loops skip the trim and the fade, as either would leave a gap at the seam.
    fadeEdges(out, rate_, 0.002f, 0.05f);
  }
  normalise(out, peak);
  return out;
}

void normalise(Samples& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::abs(v));
  // Silence has no peak to scale by and is left as it is.
  if (m > 0)
    for (float& v : s) v *= peak / m;
}

void fadeEdges(Samples& s, float rate, float inSec, float outSec) {
  // Fades are clamped to the buffer, so on a short sound they overlap and multiply. A length of 0
  // skips its loop and thus the division.
  size_t in = std::min(s.size(), size_t(inSec * rate)), out = std::min(s.size(), size_t(outSec * rate));
  for (size_t i = 0; i < in; ++i) s[i] *= float(i) / in;
  for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= float(i) / out;
}

}  // namespace ag::synth
