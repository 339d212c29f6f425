// Parsing orvel-render's command line.
#include "tools/orvel-render/RenderOptions.h"

#include <charconv>
#include <limits>
#include <string_view>

#include "app/core/VoiceSettings.h"

// What this build does: Windows, without libsndfile, writes WAV files only.
#if defined(_WIN32)
#define ORVEL_RENDER_AUDIO_TYPES "a WAV file (.wav; FLAC and Ogg need the Linux build)"
#else
#define ORVEL_RENDER_AUDIO_TYPES "an audio file (.wav, .flac or .ogg)"
#endif
const char* const kRenderUsage =
    "usage: orvel-render [--trace | --check [--strict]]\n"
    "                    [--calls N | --loops N --fade S | --seconds S]\n"
    "                    [--channels C] [--rate R] [--ini FILE] [-o OUT] SONG\n"
    "       orvel-render --convert FROM SONG [-o OUT.mml]\n"
    "  SONG          song file, or - for standard input\n"
    "  --trace       print every start and stop the sequencer makes, one line per call\n"
    "  --check       print the song's warnings and notes as SONG:LINE:COL: warning: MESSAGE,\n"
    "                then each channel's length and where an endless loop starts, as notes\n"
    "                (in Japanese when LC_ALL, LC_MESSAGES or LANG starts with ja)\n"
    "  --strict      with --check: exit 1 when there is a warning\n"
    "  --calls N     run exactly N timer calls (16 ms each), with no fade-out\n"
    "  --loops N     passes of each endless loop before the fade-out (default 2)\n"
    "  --fade S      seconds the fade-out takes (default 5; 0 cuts without one)\n"
    "  --seconds S   render at most S seconds of any song, the fade-out ending there\n"
    "  --channels C  channel count, bounded as the settings file bounds it (default 4)\n"
    "  --rate R      sample rate of the rendered audio (default 48000)\n"
    "  --ini FILE    take voices and channel count from a settings file\n"
    "  -o OUT        render to " ORVEL_RENDER_AUDIO_TYPES
    "\n"
    "                (with --convert: write the converted song)\n"
    "  --convert FROM  convert a song written for another player (FROM: qbasic, mmlat, chip,\n"
    "                or auto to recognise it) and print it; what cannot be carried over is\n"
    "                reported on standard error as SONG:LINE:COL: note: MESSAGE (in\n"
    "                Japanese as --check is)\n"
    "  --version     print the program's version\n"
    "A song that ends is rendered until it has ended and its last note has died away, however\n"
    "long that is. A song that loops forever ('[...]' or ']0') is rendered until every channel\n"
    "that loops forever has played its loop twice (--loops) and every other has ended, then\n"
    "faded out over 5 seconds (--fade). --trace goes as far, without the fade.\n";
#undef ORVEL_RENDER_AUDIO_TYPES

namespace {

// A whole decimal number with an optional sign; numbers too large for 64 bits saturate.
std::optional<int64_t> ParseInteger(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string_view digits = text;
  if (digits.front() == '+') digits.remove_prefix(1);
  int64_t value = 0;
  const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (end != digits.data() + digits.size()) return std::nullopt;
  if (status == std::errc::result_out_of_range) {
    return digits.front() == '-' ? std::numeric_limits<int64_t>::min()
                                 : std::numeric_limits<int64_t>::max();
  }
  if (status != std::errc{}) return std::nullopt;
  return value;
}

// A decimal number of seconds, 0 or more and finite (a week at most).
std::optional<double> ParseSeconds(std::string_view text) {
  if (text.empty() || text.front() == '-') return std::nullopt;
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0.0;
  const auto [end, status] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (end != text.data() + text.size() || status != std::errc{}) return std::nullopt;
  if (!(value >= 0.0) || value > kMaxRenderSeconds) return std::nullopt;
  return value;
}

}  // namespace

ParsedCommandLine ParseRenderOptions(std::span<const char* const> args) {
  ParsedCommandLine result;
  RenderOptions options;
  bool haveSong = false;
  bool endOfOptions = false;

  auto fail = [&result](std::string message) {
    result.error = std::move(message);
    return result;
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i] != nullptr ? args[i] : "";
    const bool isOption = !endOfOptions && arg.size() > 1 && arg.front() == '-';
    if (!isOption) {
      if (haveSong) return fail("more than one song given: '" + std::string(arg) + "'");
      options.songPath = std::string(arg);
      haveSong = true;
      continue;
    }
    if (arg == "--") {
      endOfOptions = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      result.help = true;
      return result;
    }
    if (arg == "--version") {
      result.version = true;
      return result;
    }
    if (arg == "--trace") {
      options.trace = true;
      continue;
    }
    if (arg == "--check") {
      options.check = true;
      continue;
    }
    if (arg == "--strict") {
      options.strict = true;
      continue;
    }

    const bool takesValue = arg == "--calls" || arg == "--channels" || arg == "--rate" ||
                            arg == "--ini" || arg == "-o" || arg == "--loops" || arg == "--fade" ||
                            arg == "--seconds" || arg == "--convert";
    if (!takesValue) return fail("unknown option '" + std::string(arg) + "'");
    if (i + 1 >= args.size() || args[i + 1] == nullptr) {
      return fail("option " + std::string(arg) + " needs a value");
    }
    const std::string_view value = args[++i];

    if (arg == "--convert") {
      if (value != "qbasic" && value != "mmlat" && value != "chip" && value != "auto") {
        return fail("option --convert needs qbasic, mmlat, chip or auto, not '" +
                    std::string(value) + "'");
      }
      options.convertFrom = std::string(value);
      continue;
    }
    if (arg == "--ini" || arg == "-o") {
      if (value.empty()) return fail("option " + std::string(arg) + " needs a file name");
      (arg == "--ini" ? options.iniPath : options.outPath) = std::string(value);
      continue;
    }
    if (arg == "--fade" || arg == "--seconds") {
      const std::optional<double> seconds = ParseSeconds(value);
      if (!seconds || (arg == "--seconds" && *seconds <= 0.0)) {
        return fail("option " + std::string(arg) + " needs a number of seconds" +
                    (arg == "--seconds" ? " above 0" : "") + " (a week at most), not '" +
                    std::string(value) + "'");
      }
      if (arg == "--fade")
        options.length.fadeSeconds = *seconds;
      else
        options.length.seconds = *seconds;
      options.lengthGiven = true;
      continue;
    }
    const std::optional<int64_t> number = ParseInteger(value);
    if (!number) {
      return fail("option " + std::string(arg) + " needs a whole number, not '" +
                  std::string(value) + "'");
    }
    if (arg == "--calls") {
      if (*number < 0) return fail("option --calls needs a number of 0 or more");
      options.calls = *number;
    } else if (arg == "--loops") {
      if (*number < 1 || *number > kMaxRenderLoops) {
        return fail("option --loops needs a number from 1 to " + std::to_string(kMaxRenderLoops));
      }
      options.length.loops = static_cast<int32_t>(*number);
      options.lengthGiven = true;
    } else if (arg == "--channels") {
      options.channels = BoundChannelCount(*number);
      options.channelsGiven = true;
    } else {
      if (*number < 1 || *number > std::numeric_limits<int32_t>::max()) {
        return fail("option --rate needs a sample rate of 1 or more");
      }
      options.rate = static_cast<int32_t>(*number);
    }
  }

  if (!haveSong) return fail("no song given (use - for standard input)");
  if (options.strict && !options.check) return fail("--strict goes with --check");
  if (options.calls && options.lengthGiven) {
    return fail(
        "--calls runs an exact number of calls: it cannot be combined with --loops, "
        "--fade or --seconds");
  }
  result.options = std::move(options);
  return result;
}
