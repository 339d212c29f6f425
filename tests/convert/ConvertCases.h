#pragma once
// Small songs of each dialect, shared by the tests of the converted text and of how it plays.
// Every song here is written for these tests.
#include <string>

#include "convert/Convert.h"

namespace convert_cases {

// QBasic PLAY as bare command text: MN (7/8 of each length) by default, a pause, a dot.
inline const std::string kQBasicBare = "T120 O3 L4 C D E8 E8 P4 G2.";
// Legato, 16th to 64th notes and thirds (no whole number of ticks), N, staccato.
inline const std::string kQBasicLengths =
    "T150 ML O2 L16 C D L32 E F L64 G A B > C L3 C N1 N84 MS C8.";
// A program: a string variable, two PLAYs on a line, a statement with two voices.
inline const std::string kQBasicProgram =
    "10 REM two voices\r\n"
    "20 A$ = \"T120 O3 L8 C D\"\r\n"
    "30 PLAY A$: PLAY \"E F\"\r\n"
    "40 PLAY \"G4\", \"O2 G4\"\r\n";
// MML@ with two parts: volume 15 and 8, a tie, '>' up.
inline const std::string kMmlAtParts = "MML@t120l8o4v15cdefg4&g8r8>c4.,o3l2v8cg;";
// MML@ defaults (o4, l4, v8, t120), dots, n, '<' down.
inline const std::string kMmlAtDefaults = "MML@l16c.d..n60<c4;";
// Chip-driver MML: header, comment, part letters, '@', a loop, a '^' length addition.
inline const std::string kChipParts =
    "#title \"test\"\n"
    "; comment\n"
    "A t120 o4 l8 v12 @3 cd [ef]2 g4^8\n"
    "B o3 l4 c r c\n";

}  // namespace convert_cases
