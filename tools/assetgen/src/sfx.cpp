// Short interface and card sounds, 44.1 kHz.
#include <algorithm>
#include <cmath>

#include "art.hpp"
#include "synth.hpp"

namespace ag {
namespace {
using namespace synth;
// As a float it makes i / kRate a time in seconds and not an integer division.
constexpr float kRate = 44100;
constexpr float kTau = 6.28318530718f;

// Band-passed noise whose centre sweeps from f0 to f1: the sound of a card sliding.
Samples swish(float len, float f0, float f1, uint32_t seed) {
  Samples s(size_t(len * kRate));
  Noise n(seed);
  Biquad bp, lp;
  lp.set(Biquad::LowPass, 900, 0.7f, kRate);
  for (size_t i = 0; i < s.size(); ++i) {
    float u = float(i) / s.size();
    // The sweep is geometric, so pitch rises evenly to the ear: from 1600 to 5200 Hz the midpoint
    // is about 2884 Hz. set keeps the filter's history, so the sound runs on without a restart. f0
    // must not be 0.
    bp.set(Biquad::BandPass, f0 * std::pow(f1 / f0, u), 1.4f, kRate);
    // Rises over the first 12% of the length, then falls with the square of the time left, down to
    // 0.25 halfway.
    float env = std::sqrt(std::min(1.f, u / 0.12f)) * (1 - u) * (1 - u);
    float x = n.next();
    s[i] = env * (bp.run(x) + 0.25f * lp.run(x));
  }
  return s;
}

Samples dealing() {
  Track t(kRate, 0.16f, false);
  t.add(0, swish(0.15f, 1600, 5200, 1), 1);
  // The card landing: a tiny low tap near the end.
  Samples tap(size_t(0.03f * kRate));
  for (size_t i = 0; i < tap.size(); ++i) {
    float tt = i / kRate;
    // By the end of its 30 ms the tap has decayed to exp(-5), under 1%, so cutting it there is
    // barely heard.
    tap[i] = std::exp(-tt / 0.006f) * std::sin(kTau * 220 * tt);
  }
  t.add(0.115f, tap, 0.35f);
  // finish rescales the whole mix, so the gains passed to add only set the balance between the
  // parts.
  return t.finish(0.7f);
}

Samples pop() {
  Samples s(size_t(0.1f * kRate));
  Noise n(2);
  Biquad hp;
  hp.set(Biquad::HighPass, 2500, 0.7f, kRate);
  float ph = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = i / kRate;
    float hz = 400 + 900 * std::exp(-t / 0.012f);
    // The pitch drops from 1300 towards 400 Hz, so phase is summed step by step; multiplying the
    // current hz by t would give the wrong frequency.
    ph += kTau * hz / kRate;
    float snap = std::exp(-t / 0.0025f) * hp.run(n.next());
    float body = std::exp(-t / 0.018f) * std::sin(ph);
    float thock = std::exp(-t / 0.03f) * std::sin(kTau * 170 * t);
    s[i] = 0.9f * snap + 0.6f * body + 0.3f * thock;
  }
  // Fading comes first, so the peak is measured on the sound as it will be heard.
  fadeEdges(s, kRate, 0.0005f, 0.01f);
  normalise(s, 0.6f);
  return s;
}

Samples reposition() {
  Track t(kRate, 0.2f, false);
  const float at[] = {0, 0.045f, 0.09f, 0.135f};
  // Each 55 ms swish starts 45 ms after the last, so neighbours overlap by 10 ms. Separate seeds
  // keep the noise from repeating.
  for (int i = 0; i < 4; ++i) t.add(at[i], swish(0.055f, 2600 + 300.f * i, 4200 + 500.f * (i % 2), 10 + i), 1 - 0.15f * i);
  return t.finish(0.55f);
}

Samples click() {
  Samples s(size_t(0.06f * kRate));
  Noise n(3);
  for (size_t i = 0; i < s.size(); ++i) {
    float t = i / kRate;
    s[i] = std::exp(-t / 0.005f) * std::sin(kTau * 2100 * t) + 0.7f * std::exp(-t / 0.012f) * std::sin(kTau * 700 * t) +
           0.4f * std::exp(-t / 0.0008f) * n.next();
  }
  fadeEdges(s, kRate, 0.0003f, 0.01f);
  normalise(s, 0.5f);
  return s;
}

// A buzzy square-ish tone: odd harmonics through a low-pass.
Samples buzz(float hz, float dur) {
  Samples s(size_t((dur + 0.04f) * kRate));
  Biquad lp;
  lp.set(Biquad::LowPass, 1400, 0.9f, kRate);
  for (size_t i = 0; i < s.size(); ++i) {
    float t = i / kRate, v = 0;
    // Odd harmonics at 1/h are the start of a square wave's series.
    for (int h = 1; h <= 15; h += 2) v += std::sin(kTau * hz * h * t) / h;
    float env = std::min(1.f, t / 0.005f) * (t < dur ? 1.f : std::exp(-(t - dur) / 0.012f));
    s[i] = env * lp.run(v) * (1 + 0.25f * std::sin(kTau * 30 * t));
  }
  return s;
}

Samples error() {
  Track t(kRate, 0.45f, false);
  t.add(0, buzz(midiHz(58), 0.13f), 1);
  // The first buzz lasts 0.13 s plus a 0.04 s tail, so this lower one starts just as it ends.
  t.add(0.17f, buzz(midiHz(54), 0.2f), 1);
  return t.finish(0.45f);  // a sustained buzz sounds loud at a lower peak
}

Samples success() {
  Track t(kRate, 1.0f, false);
  const float notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    float dur = i == 3 ? 0.45f : 0.08f;
    t.add(0.075f * i, bell(midiHz(notes[i]), dur, kRate), 1);
    t.add(0.075f * i, bell(midiHz(notes[i] + 12), dur, kRate), 0.25f);
  }
  Samples s = t.finish(0.75f);
  // The last bell rings past 1.1 s, so the cut lands in live sound and the long fade below hides
  // it. min keeps a shorter result from being padded.
  s.resize(std::min(s.size(), size_t(1.1f * kRate)));
  fadeEdges(s, kRate, 0, 0.35f);
  return s;
}

}  // namespace

void synthEffects(Out& out) {
  out.ogg(dealing(), int(kRate), "Audio/dealing.ogg");
  out.ogg(pop(), int(kRate), "Audio/pop.ogg");
  out.ogg(reposition(), int(kRate), "Audio/reposition.ogg");
  out.ogg(click(), int(kRate), "Audio/click.ogg");
  out.ogg(error(), int(kRate), "Audio/error.ogg");
  out.ogg(success(), int(kRate), "Audio/success.ogg");
}

}  // namespace ag
