#pragma once
// Sound measurements for the mixer tests.
#include <vector>

// Amplitude of the component at `hz` in `signal` (sampled at `rate`), by a single DFT bin with a
// Blackman-Harris window so that neighbouring tones do not leak into it.
double ToneAmplitude(const std::vector<float>& signal, double hz, double rate);
// Power of everything outside +-`guardHz` around `hz`, relative to the power of the tone at `hz`,
// in dB (a spectrum of the windowed signal).
double UnwantedToToneDb(const std::vector<float>& signal, double hz, double rate, double guardHz);
// Frequency of a clean tone from its rising zero crossings (interpolated between samples).
double ZeroCrossingFrequency(const std::vector<float>& signal, double rate);
