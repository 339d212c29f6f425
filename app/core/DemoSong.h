#pragma once
// The demonstration song the editor starts with when there is no song file: a rising C major
// scale over an octave-jumping bass and a run of high C arpeggios, three channels of four bars.
// Its one copy is res/demo.mml, built into the program as the resource "DEMO" of type "MML".
#include <string_view>

// The song's bytes, as they stand in the file (CR LF line ends).
std::string_view DemoSongBytes();
