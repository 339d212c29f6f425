#pragma once
// The song checker: the song run through the interpreter's own code (MmlInterpreter with an
// observer), step by step as the clock would, and what it met that a user probably did not mean
// reported with its place in the text. The interpreter accepts every byte; none of this changes
// what is played.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/check/CheckMessages.h"

struct SongDiagnostic {
  enum class Severity { Warning, Note };
  enum class Kind {
    Ignored,           // bytes no command takes, one run of them
    SwallowedCommand,  // a lead byte that takes a command byte as its trail byte
    Utf8Text,          // the text is UTF-8 rather than code page 932
    MissingNumber,     // T, V, O, K, P, Q or L without its number
    Clamped,           // a value held at its bounds
    BeyondBounds,      // an absolute value stored beyond the bounds
    LengthNotInTable,  // a length the table does not hold
    UnmatchedLoopEnd,  // ']' with no '[' open
    LoopTooDeep,       // '[' beyond 16 open loops
    RunawayStep,       // a step that never reaches a note or rest (the command budget)
    EndlessLoop,       // ']' or ']0' that repeats forever
    LastNoteRepeated,  // the channel ends in a step without a note: the last note sounds again
    NeverPlayed,       // text after the 16th ':' or a channel beyond the channel count
    UnplayableRate,    // a note the device cannot play at its rate
    ExtraDots,         // dots that add nothing: a second dot, or a dot after a relative length
    ZeroLength,        // 'L=0' or 'L=': every note one tick
    UnclosedLoop,      // '[' still open where the channel ends
    OtherDialect,      // the song looks written for another player, and how to convert it
  };

  Severity severity = Severity::Warning;
  Kind kind = Kind::Ignored;
  int32_t begin = 0;     // byte offset into the song of the first byte it concerns
  int32_t end = 0;       // one past the last; always above begin
  int32_t line = 1;      // 1-based; lines end at CR LF, CR or LF
  int32_t column = 1;    // 1-based, in characters as an editor shows them (code page 932, or
                         // UTF-8 when the whole text is UTF-8)
  int32_t channel = -1;  // the channel it came from; -1 for the text as a whole
  std::string message;   // ASCII in English; code page 932 in Japanese
  // The further places on its line that this warning stands for, when it says "N more like it"
  // (byte offsets, in text order).
  struct Span {
    int32_t begin = 0;
    int32_t end = 0;
  };
  std::vector<Span> others;
};

// The diagnostics of song (its bytes up to the first NUL) when channelCount channels are driven,
// in text order. Empty for a clean song. Warnings of one kind on one line come as one, which
// says how many more it stands for.
std::vector<SongDiagnostic> CheckSong(std::string_view song, int32_t channelCount,
                                      CheckLanguage language = CheckLanguage::English);

// The same, asking stop() between the interpreter's steps and every so often while the results
// are put together: nothing once it answers true. The window's checker thread ends so at close.
std::optional<std::vector<SongDiagnostic>> CheckSongUnlessStopped(
    std::string_view song, int32_t channelCount, CheckLanguage language,
    const std::function<bool()>& stop);

// One line per diagnostic, as compilers write them: "NAME:LINE:COL: warning: MESSAGE". The
// words "warning" and "note" stay English in every language, for the editors that read them.
std::string FormatDiagnostics(std::string_view name,
                              const std::vector<SongDiagnostic>& diagnostics);

// 1-based line and column of a byte offset, as the diagnostics count them.
struct TextPlace {
  int32_t line = 1;
  int32_t column = 1;
};
TextPlace PlaceOfOffset(std::string_view song, std::size_t offset);

int32_t CountWarnings(const std::vector<SongDiagnostic>& diagnostics);
