#include "tools/orvel-render/Check.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/check/SongCheck.h"
#include "platform/codepage/CodePage932.h"
#include "sequencer/MmlSequencer.h"
#include "sequencer/SongTimeline.h"

namespace {

const char* Environment(const char* name) { return std::getenv(name); }

// The locale variable that decides, as the C library picks it.
std::string_view DecidingLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = Environment(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

bool NamesShiftJis(std::string_view locale) {
  std::string lower;
  for (char c : locale) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower.find("sjis") != std::string::npos || lower.find("shift") != std::string::npos ||
         lower.find("932") != std::string::npos;
}

// Code page 932 text as UTF-8 for the terminal.
std::string Utf8OfCp932(std::string_view bytes) {
  const std::u16string text = DecodeCp932(bytes);
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a byte the code page does not hold: never in the catalogue's texts
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

namespace {

// Far longer than any song is meant to run (about 4.7 hours): a channel still going there is
// said to last longer.
constexpr std::int64_t kLengthMeasureCalls = std::int64_t{1} << 20;

// Japanese when the locale asks for it (LC_ALL, else LC_MESSAGES, else LANG, as the C library
// picks the messages' language): the notes then read as the window's texts do.
bool JapaneseNotes() {
  return CheckLanguageOfLocale(Environment("LC_ALL"), Environment("LC_MESSAGES"),
                               Environment("LANG")) == CheckLanguage::Japanese;
}

std::string Seconds(std::int64_t calls, bool japanese) {
  char text[32];
  std::snprintf(text, sizeof text, japanese ? "%.2f \u79D2" : "%.2f s",
                static_cast<double>(calls) * 0.016);
  return text;
}

}  // namespace

std::string FormatChannelLengths(std::string_view name, const std::string& song,
                                 std::int32_t channels) {
  CMmlSequencer split;
  split.m_channelCount = channels;
  split.StartSong(song.c_str());
  const SongTimeline timeline = MeasureSongTimeline(song.c_str(), channels, kLengthMeasureCalls);
  const bool ja = JapaneseNotes();
  std::string out;
  for (std::size_t c = 0; c < timeline.channels.size(); ++c) {
    const ChannelTimeline& channel = timeline.channels[c];
    if (!channel.driven || channel.endCall == 0) continue;  // never sounds: nothing to time
    const std::string number = std::to_string(c + 1);
    std::size_t offset = static_cast<std::size_t>(split.m_channels[c].text - song.c_str());
    std::string message;
    if (channel.endCall == -1) {
      // At its '['.
      offset = static_cast<std::size_t>(std::max(0, channel.loopStartOffset - 1));
      const std::string begins = Seconds(channel.loopStartCall - 1, ja);
      const std::string pass = Seconds(channel.loopCalls, ja);
      message = ja ? "\u30C1\u30E3\u30F3\u30CD\u30EB " + number +
                         " \u306F\u3053\u3053\u304B\u3089\u7D42\u308F\u308A\u306A\u304F"
                         "\u7E70\u308A\u8FD4\u3057\u307E\u3059: 1 \u56DE\u76EE\u306F " +
                         begins + "\u304B\u3089\u30011 \u56DE " + pass
                   : "channel " + number + " loops forever from here: its first pass begins at " +
                         begins + " and takes " + pass;
    } else if (timeline.cutAtLimit && channel.endCall >= kLengthMeasureCalls) {
      const std::string limit = Seconds(kLengthMeasureCalls, ja);
      message = ja ? "\u30C1\u30E3\u30F3\u30CD\u30EB " + number + " \u306E\u9577\u3055\u306F " +
                         limit + " \u3092\u8D85\u3048\u307E\u3059"
                   : "channel " + number + " lasts more than " + limit;
    } else {
      const std::string length = Seconds(channel.endCall - 1, ja);
      message =
          ja ? "\u30C1\u30E3\u30F3\u30CD\u30EB " + number + " \u306E\u9577\u3055\u306F " + length
             : "channel " + number + " lasts " + length;
    }
    const TextPlace place = PlaceOfOffset(song, offset);
    out += std::string(name) + ":" + std::to_string(place.line) + ":" +
           std::to_string(place.column) + ": note: " + message + "\n";
  }
  return out;
}

int RunCheck(const RenderOptions& options, const std::string& song, std::FILE* out,
             std::FILE* err) {
  const std::string name = options.songPath == "-" ? "<stdin>" : options.songPath;
  const CheckLanguage language =
      CheckLanguageOfLocale(Environment("LC_ALL"), Environment("LC_MESSAGES"), Environment("LANG"));
  const std::vector<SongDiagnostic> diagnostics = CheckSong(song, options.channels, language);
  std::string lines = FormatDiagnostics(name, diagnostics);
  if (language == CheckLanguage::Japanese && !NamesShiftJis(DecidingLocale()))
    lines = Utf8OfCp932(lines);
  lines += FormatChannelLengths(name, song, options.channels);
  std::fwrite(lines.data(), 1, lines.size(), out);
  if (std::fflush(out) != 0 || std::ferror(out) != 0) {
    std::fprintf(err, "orvel-render: cannot write the diagnostics: %s\n", std::strerror(errno));
    return 1;
  }
  return options.strict && CountWarnings(diagnostics) > 0 ? 1 : 0;
}
