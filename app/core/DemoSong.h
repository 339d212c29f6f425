#pragma once
// The demonstration song the editor starts with when there is no song file: a rising C major
// scale over an octave-jumping bass and a run of high C arpeggios, three channels of four bars.
#include <string_view>

inline constexpr std::string_view kDemoSong =
    "L4 O=2 V=100 P=0\r\n"
    "CrDrErFrGrArBr<Cr\r\n"
    ":\r\n"
    "L8 O=0\r\n"
    "[C<C>]16\r\n"
    ":\r\n"
    "L16 O=3\r\n"
    "[C<C<C<C>>>]15\r\n"
    "rC<C>r\r\n";

static_assert(kDemoSong.size() == 94);
