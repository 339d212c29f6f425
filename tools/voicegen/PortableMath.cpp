#include "tools/voicegen/PortableMath.h"

#include <cmath>

namespace voicegen {
namespace {

// Taylor series on [-pi/4, pi/4]; 11 terms are past double precision there.
double SinSmall(double x) {
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int n = 1; n <= 11; ++n) {
    term *= -x2 / ((2.0 * n) * (2.0 * n + 1.0));
    sum += term;
  }
  return sum;
}

double CosSmall(double x) {
  const double x2 = x * x;
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n <= 11; ++n) {
    term *= -x2 / ((2.0 * n - 1.0) * (2.0 * n));
    sum += term;
  }
  return sum;
}

// exp(x) for |x| <= ln 2, by its series.
double ExpSmall(double x) {
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n <= 24; ++n) {
    term *= x / n;
    sum += term;
  }
  return sum;
}

}  // namespace

double SinTurns(double turns) {
  // Reduction in turns is exact: floor and multiplication by 4 lose nothing.
  double t = turns - std::floor(turns);
  const double quarters = std::floor(t * 4.0 + 0.5);       // nearest quarter turn, 0..4
  const double rest = (t * 4.0 - quarters) * (kPi / 2.0);  // within [-pi/4, pi/4]
  switch (static_cast<int>(quarters) & 3) {
    case 0:
      return SinSmall(rest);
    case 1:
      return CosSmall(rest);
    case 2:
      return -SinSmall(rest);
    default:
      return -CosSmall(rest);
  }
}

double CosTurns(double turns) { return SinTurns(turns + 0.25); }

double GainOfDecibels(double decibels) {
  // 10^(dB/20) = 2^k * e^r with |r| <= ln 2 / 2; ldexp is exact.
  constexpr double kLn10Over20 = 2.302585092994045684 / 20.0;
  constexpr double kLn2 = 0.693147180559945309;
  const double x = decibels * kLn10Over20;
  const double k = std::floor(x / kLn2 + 0.5);
  return std::ldexp(ExpSmall(x - k * kLn2), static_cast<int>(k));
}

}  // namespace voicegen
