// Parsing orvel-render's command line.
#include "tools/orvel-render/RenderOptions.h"

#include <charconv>
#include <limits>
#include <string_view>

#include "app/core/VoiceSettings.h"

const char* const kRenderUsage =
    "usage: orvel-render [--trace | --check] [--calls N] [--channels C] [--rate R] [--ini FILE] "
    "[-o OUT] SONG\n"
    "       orvel-render --convert FROM SONG [-o OUT.mml]\n"
    "  SONG          song file, or - for standard input\n"
    "  --trace       print every start and stop the sequencer makes, one line per call\n"
    "  --check       print the song's warnings and notes as SONG:LINE:COL: warning: MESSAGE\n"
    "  --calls N     run exactly N timer calls (default: until the song has ended)\n"
    "  --channels C  channel count, bounded as the settings file bounds it (default 4)\n"
    "  --rate R      sample rate of the rendered audio (default 48000)\n"
    "  --ini FILE    take voices and channel count from a settings file\n"
    "  -o OUT        render to an audio file (with --convert: write the converted song)\n"
    "  --convert FROM  convert a song written for another player (FROM: qbasic, mmlat, chip,\n"
    "                or auto to recognise it) and print it; what cannot be carried over is\n"
    "                reported on standard error as SONG:LINE:COL: note: MESSAGE\n";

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
    if (arg == "--trace") {
      options.trace = true;
      continue;
    }
    if (arg == "--check") {
      options.check = true;
      continue;
    }

    const bool takesValue = arg == "--calls" || arg == "--channels" || arg == "--rate" ||
                            arg == "--ini" || arg == "-o" || arg == "--convert";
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
    const std::optional<int64_t> number = ParseInteger(value);
    if (!number) {
      return fail("option " + std::string(arg) + " needs a whole number, not '" +
                  std::string(value) + "'");
    }
    if (arg == "--calls") {
      if (*number < 0) return fail("option --calls needs a number of 0 or more");
      options.calls = *number;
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
  result.options = std::move(options);
  return result;
}
