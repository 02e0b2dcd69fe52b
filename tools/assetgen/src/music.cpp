// Music: a splash jingle, two seamless loops and three short stings, 22.05 kHz.
#include <algorithm>
#include <array>
#include <cmath>

#include "art.hpp"
#include "synth.hpp"

namespace ag {
namespace {
using namespace synth;
// Every instrument, track and output file must use this same rate; a mismatch would change pitch
// and speed.
constexpr float kRate = 22050;

// One melody note: start, length and MIDI pitch. The unit of time depends on the tune: menuLoop
// multiplies beat and len by its beat of 0.5 s, while the others use them directly as seconds.
struct Note {
  float beat, len, midi;
};

// Lounge loop: eight bars of swung jazz at 120 bpm, exactly 16 s.
Samples menuLoop() {
  const float beat = 0.5f, bar = 4 * beat;
  Track t(kRate, 8 * bar, true);
  const std::vector<std::vector<float>> chords = {{57, 60, 64, 67}, {53, 57, 60, 64}, {58, 62, 65, 69}, {58, 62, 64, 69},
                                                  {57, 60, 64, 67}, {55, 60, 64, 67}, {58, 62, 65, 69}, {58, 62, 64, 69}};
  const std::vector<float> d7 = {54, 60, 64, 66};  // second half of bar six
  const float bassLine[8][4] = {{41, 45, 43, 39}, {38, 41, 45, 44}, {43, 46, 50, 49}, {48, 46, 43, 42},
                                {41, 45, 48, 46}, {45, 48, 50, 44}, {43, 46, 50, 49}, {48, 46, 43, 42}};
  // One row per bar, with starts counted from the beginning of the bar. The .67 values are the
  // swing: off-beats fall two thirds into a beat instead of halfway.
  const std::vector<std::vector<Note>> melody = {
      {{0.67f, 0.33f, 69}, {1, 1, 72}, {2, 0.67f, 76}, {2.67f, 1.2f, 74}}, {{0, 2, 72}, {2.67f, 0.33f, 69}, {3, 1, 72}},
      {{0, 1.5f, 74}, {1.67f, 0.33f, 72}, {2, 1, 70}, {3, 1, 69}},         {{0, 3, 67}, {3.67f, 0.33f, 69}},
      {{0, 1, 72}, {1, 0.67f, 76}, {1.67f, 1.2f, 79}, {3, 1, 77}},         {{0, 1.5f, 76}, {2, 1, 78}, {3, 1, 74}},
      {{0, 1, 74}, {1, 1, 70}, {2, 1.6f, 77}, {3.67f, 0.33f, 76}},         {{0, 2, 76}, {2.67f, 0.33f, 72}, {3, 1, 69}},
  };
  // Each bass, ride and brush call takes the next number, so no two share a seed, and the fixed
  // start repeats the same series on every run. A bar uses 4 + 6 + 2 = 12, so bar two starts at
  // 112; an added call shifts the seeds of all that follow.
  uint32_t seed = 100;
  for (int b = 0; b < 8; ++b) {
    float t0 = b * bar;
    // Plays a chord at a position given in beats within the current bar. In the third bar t0 is 4
    // s, so at = 1.67 sounds at 4 + 0.835 = 4.835 s.
    auto comp = [&](float at, float len, const std::vector<float>& chord, float vel) {
      for (float m : chord) t.add(t0 + at * beat, epiano(midiHz(m), len * beat, kRate, vel), 0.14f);
    };
    // The sixth bar changes chord halfway, so it has two even hits of 1.6 beats, short enough for
    // the first to end before the second at beat 2.
    if (b == 5) {
      comp(0, 1.6f, chords[5], 0.8f);
      comp(2, 1.6f, d7, 0.8f);
    } else {
      comp(0, 1.4f, chords[size_t(b)], 0.8f);
      comp(1.67f, 0.5f, chords[size_t(b)], 0.55f);
      // Every second bar adds a soft hit just before the next bar line.
      if (b % 2) comp(3.67f, 0.3f, chords[size_t(b)], 0.45f);
    }
    // A walking bass, one note per beat; 0.9 of a beat leaves a short gap that separates the
    // notes.
    for (int q = 0; q < 4; ++q) t.add(t0 + q * beat, bass(midiHz(bassLine[b][q]), 0.9f * beat, kRate, seed++), 0.55f);
    for (const Note& n : melody[size_t(b)]) t.add(t0 + n.beat * beat, lead(midiHz(n.midi), n.len * beat, kRate), 0.16f);
    // The swung strokes are softer than those on the beat. Comparing floats with == works here
    // because r is a copy of the very same literals.
    for (float r : {0.f, 1.f, 1.67f, 2.f, 3.f, 3.67f})
      t.add(t0 + r * beat, ride(kRate, seed++), r == 1.67f || r == 3.67f ? 0.05f : 0.08f);
    // Counted from zero, beats 1 and 3 are the second and fourth of the bar, the usual backbeat.
    for (float s : {1.f, 3.f}) t.add(t0 + s * beat, brush(kRate, seed++, 0.12f), 0.18f);
  }
  return t.finish(0.85f);
}

// Calm match loop: four slow bars of pads and a soft arpeggio, 16 s.
Samples matchLoop() {
  // A bar is 4 s, so a beat lasts one second and the note tables can be used as seconds.
  const float bar = 4;
  Track t(kRate, 4 * bar, true);
  const float roots[4] = {48, 45, 41, 43};
  const std::vector<std::vector<float>> pads = {{52, 55, 59, 62}, {48, 52, 55, 59}, {57, 60, 64, 67}, {55, 60, 62, 64}};
  const std::vector<std::vector<float>> arps = {{60, 64, 67, 71, 74, 71, 67, 64},
                                                {57, 60, 64, 67, 71, 67, 64, 60},
                                                {53, 57, 60, 64, 67, 64, 60, 57},
                                                {55, 60, 62, 64, 67, 64, 62, 60}};
  const std::vector<std::vector<Note>> bells = {
      {{0.5f, 2.5f, 76}}, {{0, 1.8f, 72}, {2, 1.8f, 71}}, {{0.5f, 2.5f, 69}}, {{0, 1.8f, 67}, {2, 1.8f, 74}}};
  uint32_t seed = 300;
  for (int b = 0; b < 4; ++b) {
    float t0 = b * bar;
    for (float m : pads[size_t(b)]) t.add(t0, pad(midiHz(m), bar - 0.3f, kRate), 0.08f);
    // Eight steps of 0.5 s fill the bar exactly; an arpeggio row must therefore have eight notes.
    for (int i = 0; i < 8; ++i) t.add(t0 + i * 0.5f, epiano(midiHz(arps[size_t(b)][size_t(i)]), 0.45f, kRate, 0.5f), 0.12f);
    // The roots are written an octave higher than they sound: 48 is played as 36.
    t.add(t0, bass(midiHz(roots[b] - 12), 3.6f, kRate, seed++), 0.45f);
    for (const Note& n : bells[size_t(b)]) t.add(t0 + n.beat, bell(midiHz(n.midi), n.len, kRate), 0.07f);
  }
  return t.finish(0.8f);
}

Samples splash() {
  Track t(kRate, 3, false);
  // Five rising notes 0.09 s apart. The last starts at 0.36 s, just ahead of the chord at 0.5 s.
  const float run[] = {65, 69, 72, 77, 81};
  for (int i = 0; i < 5; ++i) {
    t.add(0.09f * i, bell(midiHz(run[i]), 0.12f, kRate), 0.3f);
    t.add(0.09f * i, epiano(midiHz(run[i]), 0.12f, kRate, 0.8f), 0.3f);
  }
  Samples swell = crash(kRate, 7, 0.6f);
  std::reverse(swell.begin(), swell.end());  // a reversed cymbal rises into the chord
  t.add(0, swell, 0.2f);
  for (float m : {57.f, 60.f, 64.f, 67.f, 77.f}) t.add(0.5f, epiano(midiHz(m), 1.6f, kRate, 0.9f), 0.22f);
  t.add(0.5f, bass(midiHz(41), 1.8f, kRate, 8), 0.6f);
  t.add(0.5f, bell(midiHz(89), 0.8f, kRate), 0.12f);
  t.add(0.5f, crash(kRate, 9, 1.4f), 0.12f);
  Samples s = t.finish(0.85f);
  // The min lets resize cut the tail but never pad a shorter result with silence. The limit is 3 *
  // 22050 = 66150 samples. The fade has to follow the cut, or the cut would remove it and leave an
  // abrupt end. The other stings finish in the same way.
  s.resize(std::min(s.size(), size_t(3 * kRate)));
  fadeEdges(s, kRate, 0.002f, 0.6f);
  return s;
}

Samples endScreen() {
  Track t(kRate, 4, false);
  const std::vector<std::vector<float>> chords = {{53, 57, 60, 64}, {53, 59, 64, 65}, {52, 55, 59, 62}};
  const float roots[] = {38, 43, 36};
  // Three chords one second apart; the last is held twice as long to close the phrase. The melody
  // below is timed in seconds to match, with its final note on the third chord at 2 s.
  for (int i = 0; i < 3; ++i) {
    float len = i == 2 ? 1.8f : 0.9f;
    for (float m : chords[size_t(i)]) t.add(i * 1.0f, epiano(midiHz(m), len, kRate, 0.7f), 0.18f);
    t.add(i * 1.0f, bass(midiHz(roots[i]), len, kRate, 40 + i), 0.5f);
  }
  const Note mel[] = {{0, 0.9f, 74}, {1, 0.45f, 71}, {1.5f, 0.45f, 74}, {2, 1.7f, 76}};
  for (const Note& n : mel) t.add(n.beat, lead(midiHz(n.midi), n.len, kRate), 0.22f);
  t.add(2, bell(midiHz(88), 1.2f, kRate), 0.06f);
  Samples s = t.finish(0.8f);
  s.resize(std::min(s.size(), size_t(4 * kRate)));
  fadeEdges(s, kRate, 0.002f, 0.5f);
  return s;
}

Samples win() {
  Track t(kRate, 3, false);
  const float fanfare[] = {67, 72, 76, 79};
  // Four quick notes at 0, 0.13, 0.26 and 0.39 s, then a pickup at 0.55 that leads into the long
  // chord at hold.
  for (int i = 0; i < 4; ++i) t.add(0.13f * i, brass(midiHz(fanfare[i]), 0.11f, kRate), 0.3f);
  t.add(0.55f, brass(midiHz(76), 0.16f, kRate), 0.3f);
  // Everything in the final chord starts from this one time, so moving it shifts the chord, drum,
  // cymbal and bells together.
  const float hold = 0.75f;
  t.add(hold, brass(midiHz(79), 1.5f, kRate), 0.34f);
  for (float m : {60.f, 64.f, 67.f}) t.add(hold, brass(midiHz(m), 1.5f, kRate, 0.7f), 0.2f);
  t.add(hold, bass(midiHz(36), 1.6f, kRate, 50), 0.5f);
  t.add(0, timpani(midiHz(43), kRate, 51), 0.35f);
  t.add(hold, timpani(midiHz(36), kRate, 52), 0.5f);
  t.add(hold, crash(kRate, 53, 1.8f), 0.15f);
  // Bells climb through 84, 88, 91 and 96, from 0.85 to 1.09 s, over the held chord.
  for (int i = 0; i < 4; ++i)
    t.add(hold + 0.1f + 0.08f * i, bell(midiHz(84 + std::array{0, 4, 7, 12}[size_t(i)]), 0.1f, kRate), 0.1f);
  Samples s = t.finish(0.85f);
  s.resize(std::min(s.size(), size_t(3 * kRate)));
  fadeEdges(s, kRate, 0.002f, 0.5f);
  return s;
}

Samples loss() {
  Track t(kRate, 3, false);
  // The line sinks by semitones, and the loop plays it an octave lower, from 55 to 52. The last
  // note is held and starts at 1.26 s with the chord and bass.
  const Note line[] = {{0, 0.36f, 67}, {0.42f, 0.36f, 66}, {0.84f, 0.36f, 65}, {1.26f, 1.3f, 64}};
  for (const Note& n : line) t.add(n.beat, brass(midiHz(n.midi - 12), n.len, kRate, 0.35f), 0.35f);
  for (float m : {57.f, 60.f, 64.f}) t.add(1.26f, epiano(midiHz(m), 1.3f, kRate, 0.5f), 0.12f);
  t.add(1.26f, bass(midiHz(33), 1.4f, kRate, 60), 0.45f);
  Samples s = t.finish(0.8f);
  s.resize(std::min(s.size(), size_t(3 * kRate)));
  fadeEdges(s, kRate, 0.002f, 0.4f);
  return s;
}

}  // namespace

// Writes tunes first to last, both included. The index is also the number in the file name, so the
// order of the table must stay as it is: music_1 is the menu loop. Both values must lie within 0
// to 5, as the index is not checked. The jobs in main.cpp split the range so that each tune is
// made once.
void synthMusic(Out& out, int first, int last) {
  Samples (*const tunes[6])() = {splash, menuLoop, matchLoop, endScreen, win, loss};
  for (int i = first; i <= last; ++i) out.ogg(tunes[i](), int(kRate), "Audio/music_" + std::to_string(i) + ".ogg");
}

}  // namespace ag
