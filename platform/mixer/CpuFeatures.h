#pragma once
// Which copy of the mixer's hot loops runs: the one compiled for AVX2 + FMA where the processor
// has them, else the plain one. Chosen by hand at run time rather than through an ifunc, whose
// resolver would run before the sanitizers are ready.
//
// ORVEL_MIXER_PLAIN=1 in the environment forces the plain copy, so that one machine can test
// both. It is read once, when the first mixer is made.

// Whether this processor could run the AVX2 + FMA copies.
bool ProcessorHasAvx2Fma();
// Whether the mixer runs them: the processor has them and ORVEL_MIXER_PLAIN does not forbid it.
bool UseAvx2Fma();
