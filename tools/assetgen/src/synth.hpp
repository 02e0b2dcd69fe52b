// Tiny synthesiser: voices render one note into a buffer; tracks mix notes.
#pragma once

#include <cstdint>
#include <vector>

namespace ag::synth {

using Samples = std::vector<float>;

float midiHz(float midi);

// Deterministic white noise in -1..1.
class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed * 2654435761u + 1) {}
  float next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return (s_ & 0xffffff) / float(0x7fffff) - 1.f;
  }

 private:
  uint32_t s_;
};

// RBJ biquad; coefficients can be recomputed per sample for sweeps.
class Biquad {
 public:
  enum Kind { LowPass, HighPass, BandPass };
  void set(Kind k, float hz, float q, float rate);
  float run(float x);

 private:
  float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Voices: dur is how long the note is held; each returns its release tail too.
Samples epiano(float hz, float dur, float rate, float vel = 1);
Samples bass(float hz, float dur, float rate, uint32_t seed);
Samples pluck(float hz, float dur, float rate, uint32_t seed, float bright = 0.5f);
Samples lead(float hz, float dur, float rate);
Samples pad(float hz, float dur, float rate);
Samples bell(float hz, float dur, float rate);
Samples brass(float hz, float dur, float rate, float bright = 1);
Samples brush(float rate, uint32_t seed, float len = 0.09f);
Samples ride(float rate, uint32_t seed);
Samples timpani(float hz, float rate, uint32_t seed);
Samples crash(float rate, uint32_t seed, float len);

// A mix bus; a looping track wraps note tails to its start so the loop is seamless.
class Track {
 public:
  Track(float rate, float seconds, bool loop);
  void add(float at, const Samples& v, float gain);
  float rate() const { return rate_; }
  // Scales to the peak (keeping loops seamless) and fades one-shots to silence.
  Samples finish(float peak);

 private:
  float rate_;
  bool loop_;
  Samples s_;
};

void normalise(Samples& s, float peak);
void fadeEdges(Samples& s, float rate, float inSec, float outSec);

}  // namespace ag::synth
