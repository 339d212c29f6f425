#pragma once
// The window's audio export without a window: what its options ask (the mute and solo state
// heard or not, how an endless song ends), the file's name with the chosen type's suffix, and
// the reason a failed export gives, in the window's words.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
// path as the user gave it, with the suffix of filter (an index into kExportSuffixes) added
// when its name ends in none of the audio types' suffixes (.oga counts as Ogg).
std::string ExportPath(const std::string& path, int filter);

// Why a file could not be written, in code page 932, for the system's error code (errno); a
// general reason when the code is 0 or not one the window names.
std::string_view ExportFailureReason(int systemError);
