#pragma once
// Elementary functions from +, -, *, / and exact operations only, so the generated voices are the
// same bytes on every machine (libm's sin and pow may differ in the last bit between versions).
// From the C library the generator uses only floor, ldexp, fabs and sqrt, which IEEE 754 defines
// exactly, and std::complex arithmetic, which is plain arithmetic too.
namespace voicegen {

inline constexpr double kPi = 3.14159265358979323846;

// sin(2 pi turns) and cos(2 pi turns).
double SinTurns(double turns);
double CosTurns(double turns);

// 10^(decibels / 20): the linear gain of a level in dB.
double GainOfDecibels(double decibels);

}  // namespace voicegen
