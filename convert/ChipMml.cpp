// Chip-driver MML, best effort: a line starting with part letters ("A t120 o4 ...", "ABC l8")
// gives the rest of the line to each of those parts, each part one channel in the order the
// letters first appear; '#' lines are headers and ';' starts a comment. Octave 4 (o4a 440 Hz),
// length 4 and tempo 120 at first; volumes 0 to 15 are amplitudes, as the chips' linear DACs
// and the drivers' volume tables give them.
#include <cctype>
#include <map>
#include <vector>

#include "convert/Dialects.h"
#include "convert/MmlParts.h"

void ConvertChipMml(const SourceText& source, ConversionReport& report, SongWriter& writer) {
  const std::string_view text = source.Text();
  std::vector<CommandStream> parts;
  std::map<char, std::size_t> channelOfLetter;
  std::vector<std::size_t> letterAt;  // where each part's letter first stands
  std::vector<char> current;
  bool tooMany = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    std::size_t i = start;
    if (i < end && text[i] == '#') {
      std::size_t w = i + 1;
      while (w < end && std::isalnum(static_cast<unsigned char>(text[w])) != 0) ++w;
      source.Report(report, i, res::ConvertText::HeaderDropped,
                    {std::string(text.substr(i, w - i))});
      i = end;
    }
    std::size_t commentAt = i;
    while (commentAt < end && text[commentAt] != ';') ++commentAt;
    // Part letters: capitals at the line's start followed by a blank.
    std::size_t letters = i;
    while (letters < commentAt && std::isupper(static_cast<unsigned char>(text[letters])) != 0) {
      ++letters;
    }
    const std::size_t lineStart = i;
    if (letters > i && letters < commentAt && (text[letters] == ' ' || text[letters] == '\t')) {
      current.assign(text.begin() + static_cast<std::ptrdiff_t>(i),
                     text.begin() + static_cast<std::ptrdiff_t>(letters));
      i = letters;
    }
    if (i < commentAt) {
      if (current.empty()) current.push_back('A');
      for (std::size_t n = 0; n < current.size(); ++n) {
        const char letter = current[n];
        auto found = channelOfLetter.find(letter);
        if (found == channelOfLetter.end()) {
          found = channelOfLetter.emplace(letter, parts.size()).first;
          parts.emplace_back();
          letterAt.push_back(i > lineStart ? lineStart + n : i);
        }
        parts[found->second].Append(text.substr(i, commentAt - i), i);
        parts[found->second].Break(end);
      }
    }
    if (end >= text.size()) break;
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  writer.InitialTempo(120);
  const MmlFlavour flavour{true, 0};
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const std::size_t first = letterAt[p];
    if (p >= SongWriter::kChannels) {
      if (!tooMany) source.Report(report, first, res::ConvertText::TooManyPartsRest);
      tooMany = true;
      continue;
    }
    if (p == 4) {
      source.Report(report, first, res::ConvertText::PartIsChannelFive);
    }
    if (p == 3) {
      source.Report(report, first, res::ConvertText::PartIsNoiseChannel);
    }
    writer.Channel(static_cast<int32_t>(p));
    RunMmlPart(source, report, writer, parts[p], flavour);
  }
}
