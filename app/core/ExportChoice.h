#pragma once
// The window's audio export without a window: what its options ask (the mute and solo state
// heard or not, how an endless song ends), the file's name with the chosen type's suffix, and
// the reason a failed export gives, in the window's words.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/RenderLength.h"

struct ExportChoice {
  bool applyMute = false;  // the export hears what playback hears; else every channel
  bool bySeconds = false;  // a length in seconds instead of the loops' passes
  std::int32_t loops = 2;
  double fadeSeconds = 5.0;
  double seconds = 180.0;
};

// The option fields as the user typed them.
struct ExportFields {
  bool applyMute = false;
  bool bySeconds = false;
  std::string loops;
  std::string fade;
  std::string seconds;
};

enum class ExportField { None, Loops, Fade, Seconds };

ExportFields FieldsOf(const ExportChoice& choice);
// The choice the fields make; nothing, with bad naming the first field that is not accepted (a
// whole number of passes from 1 to kMaxRenderLoops, a fade of 0 to 600 s, a length above 0 up to
// a week). The field that is not in use is taken when good and left at its default when not.
std::optional<ExportChoice> ChoiceOf(const ExportFields& fields, ExportField& bad);

RenderLength RenderLengthOf(const ExportChoice& choice);
// The channels the export hears: audibleNow (bit c: channel c sounds under mute and solo) when
// the choice applies them, else all.
std::uint16_t ExportedChannels(const ExportChoice& choice, std::uint32_t audibleNow);

// The audio types in the order of the export's file-dialog filters.
inline constexpr std::string_view kExportSuffixes[] = {"wav", "flac", "ogg"};
// How many of them this build writes, from the first: WAV alone on Windows, which has no
// libsndfile.
#if defined(_WIN32)
inline constexpr int kExportTypesHere = 1;
#else
inline constexpr int kExportTypesHere = 3;
#endif
// path as the user gave it, with the suffix of filter (an index into kExportSuffixes) added
// when its name ends in none of the suffixes of the types this build writes (.oga counts as
// Ogg). On Windows '\' separates folders too.
std::string ExportPath(const std::string& path, int filter);

// The file dialog's filters for the types this build writes, in code page 932: what the dialog
// shows ("WAV ファイル (*.wav)") and the patterns it matches ("*.wav", several joined by ';').
struct ExportFilter {
  std::string description;
  std::string patterns;
};
std::vector<ExportFilter> ExportFilters();

// Why a file could not be written, in code page 932, for the system's error code (errno; on
// Windows the system's own codes); a general reason when the code is 0 or not one the window
// names.
std::string_view ExportFailureReason(int systemError);
