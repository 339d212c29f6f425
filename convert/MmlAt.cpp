// MML@ as game players write it: "MML@melody,chord,chord;", commands case-insensitive, octave 4,
// length 4, volume 8 of 15 and tempo 120 at first, 'o4c' middle C and 'n' counting from o0 c.
// Several blocks continue the same parts one after another.
#include <cctype>
#include <vector>

#include "convert/Dialects.h"
#include "convert/MmlParts.h"

namespace {

bool IsMarkAt(std::string_view text, std::size_t i) {
  return i + 4 <= text.size() && std::toupper(static_cast<unsigned char>(text[i])) == 'M' &&
         std::toupper(static_cast<unsigned char>(text[i + 1])) == 'M' &&
         std::toupper(static_cast<unsigned char>(text[i + 2])) == 'L' && text[i + 3] == '@';
}

}  // namespace

void ConvertMmlAt(const SourceText& source, ConversionReport& report, SongWriter& writer) {
  const std::string_view text = source.Text();
  std::vector<CommandStream> parts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsMarkAt(text, i)) continue;
    i += 4;
    std::size_t part = 0;
    std::size_t start = i;
    for (; i <= text.size(); ++i) {
      const bool end = i == text.size() || text[i] == ';';
      if (end || text[i] == ',' || text[i] == '\n') {
        if (parts.size() <= part) parts.resize(part + 1);
        parts[part].Append(text.substr(start, i - start), start);
        if (i < text.size() && text[i] == '\n') {
          parts[part].Break(i);
        } else {
          ++part;
        }
        start = i + 1;
      }
      if (end) break;
    }
  }
  writer.InitialTempo(120);
  const MmlFlavour flavour{false, 0};
  for (std::size_t p = 0; p < parts.size(); ++p) {
    if (p >= SongWriter::kChannels) {
      source.Report(report,
                    static_cast<std::size_t>(parts[p].offsets.empty() ? 0 : parts[p].offsets[0]),
                    res::ConvertText::TooManyPartsThis);
      continue;
    }
    writer.Channel(static_cast<int32_t>(p));
    writer.InitialVolume(8.0 / 15.0);
    RunMmlPart(source, report, writer, parts[p], flavour);
  }
}
