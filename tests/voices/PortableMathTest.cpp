/*
 * Compares voicegen's own sine, cosine and decibel conversion with the standard library, then
 * checks the decay curve at its given levels and between them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tools/voicegen/PortableMath.h"
#include "tools/voicegen/PulseTone.h"

namespace {

TEST(PortableMath, SineAndCosineAgreeWithTheLibrary) {
  // Besides quarter turns, the values go past one turn and below zero, to test the reduction to a
  // single turn.
  for (double turns :
       {0.0, 0.1, 0.125, 0.25, 0.3, 0.5, 0.6180339887, 0.75, 0.99999, 1.0, 7.3, -0.2, -3.875}) {
    const double angle = 2.0 * voicegen::kPi * turns;
    EXPECT_NEAR(voicegen::SinTurns(turns), std::sin(angle), 1e-14) << turns;
    EXPECT_NEAR(voicegen::CosTurns(turns), std::cos(angle), 1e-14) << turns;
  }
}

TEST(PortableMath, GainOfDecibelsAgreesWithTheLibrary) {
  for (double decibels : {0.0, -0.1, -6.0206, -7.7, -10.6, -20.6, -28.0, -96.0, 3.0, 20.0}) {
    const double expected = std::pow(10.0, decibels / 20.0);
    // The ratio is compared because gains run from about 0.000016 at -96 dB to 10 at 20 dB; one
    // absolute tolerance would hardly test the small ones.
    EXPECT_NEAR(voicegen::GainOfDecibels(decibels) / expected, 1.0, 1e-14) << decibels;
  }
}

TEST(PulseDecay, PassesThroughTheGivenLevelsAndFallsSteadily) {
  EXPECT_NEAR(voicegen::PulseDecayDecibels(0.0), 0.0, 1e-12);
  EXPECT_NEAR(voicegen::PulseDecayDecibels(1.0), -10.6, 1e-12);
  EXPECT_NEAR(voicegen::PulseDecayDecibels(2.0), -20.6, 1e-12);
  EXPECT_NEAR(voicegen::PulseDecayDecibels(2.980), -28.0, 1e-12);
  double previous = voicegen::PulseDecayDecibels(0.0);
  // The last step is 2980 ms, where the curve reaches -28 dB. A fall of 0.1 dB in 10 ms counts as
  // 10 dB per second.
  for (int ms = 10; ms <= 2981; ms += 10) {
    const double level = voicegen::PulseDecayDecibels(ms / 1000.0);
    const double slope = (previous - level) * 100.0;  // dB per second
    EXPECT_GT(slope, 5.0) << ms;
    EXPECT_LT(slope, 12.0) << ms;
    previous = level;
  }
}

}  // namespace
