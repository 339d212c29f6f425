#include "convert/MmlParts.h"

#include <array>
#include <cctype>
#include <string>

namespace {

constexpr int32_t kBaseSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
// Most bytes loops may replay in one part: far beyond a song, small enough to end quickly.
constexpr int64_t kReplayBudget = 2'000'000;

class PartReader {
 public:
  PartReader(const SourceText& source, ConversionReport& report, SongWriter& writer,
             const CommandStream& stream, const MmlFlavour& flavour)
      : m_source(source),
        m_report(report),
        m_writer(writer),
        m_s(stream.bytes),
        m_offsets(stream.offsets),
        m_flavour(flavour) {}

  void Run() { Range(0, m_s.size(), 0); }

 private:
  std::size_t Place(std::size_t i) const {
    return i < m_offsets.size()
               ? static_cast<std::size_t>(m_offsets[i])
               : (m_offsets.empty() ? 0 : static_cast<std::size_t>(m_offsets.back()));
  }
  void Report(std::size_t i, res::ConvertText text, std::vector<std::string> args = {}) {
    m_source.Report(m_report, Place(i), text, std::move(args));
  }
  // Reports a kind of thing once per part.
  void ReportOnce(std::size_t i, int kind, res::ConvertText text,
                  std::vector<std::string> args = {}) {
    if (m_reported[static_cast<std::size_t>(kind)]) return;
    m_reported[static_cast<std::size_t>(kind)] = true;
    Report(i, text, std::move(args));
  }

  char Lower(std::size_t i) const {
    const char c = m_s[i];
    return m_flavour.chip ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }

  void SkipBlanks(std::size_t& i, std::size_t end) const {
    while (i < end && (m_s[i] == ' ' || m_s[i] == '\t' || m_s[i] == '\r')) ++i;
  }

  // A length at i: digits (1 to 64 and beyond) and dots; none gives the default length.
  double Length(std::size_t& i, std::size_t end) {
    const std::size_t at = i;
    int32_t n = i < end ? ReadDigits(m_s, i) : -1;
    const int32_t dots = i < end ? ReadDots(m_s, i) : 0;
    if (n < 0) return DottedTicks(1.0 / m_length, m_lengthDots + dots);
    if (n == 0) {
      Report(at, res::ConvertText::ZeroLength);
      return DottedTicks(1.0 / m_length, m_lengthDots + dots);
    }
    return DottedTicks(1.0 / n, dots);
  }

  // Length additions and ties of the same pitch after a note, into one note.
  double Continue(std::size_t& i, std::size_t end, int32_t pitch, double ticks) {
    while (true) {
      std::size_t j = i;
      SkipBlanks(j, end);
      if (j >= end) return ticks;
      if (m_flavour.chip && m_s[j] == '^') {
        ++j;
        ticks += Length(j, end);
        i = j;
        continue;
      }
      if (m_s[j] != '&') return ticks;
      ++j;
      SkipBlanks(j, end);
      std::size_t k = j;
      const int32_t next = k < end ? NotePitch(k, end) : -1000;
      if (next != pitch) {
        i = j;  // a tie to another pitch: the notes follow each other without a gap
        return ticks;
      }
      ticks += Length(k, end);
      i = k;
    }
  }

  // The pitch of a note letter at i (advancing past its accidental), or -1000 when none.
  int32_t NotePitch(std::size_t& i, std::size_t end) const {
    const char c = Lower(i);
    if (c < 'a' || c > 'g') return -1000;
    int32_t semitone = kBaseSemitone[c - 'a'];
    ++i;
    if (i < end && (m_s[i] == '+' || m_s[i] == '#')) {
      ++semitone;
      ++i;
    } else if (i < end && m_s[i] == '-') {
      --semitone;
      ++i;
    }
    return 12 * (m_octave - 4) + semitone;
  }

  // The matching ']' of the '[' before begin, and the loop's break ('|' or ':'), at depth 0.
  bool FindLoopEnd(std::size_t begin, std::size_t end, std::size_t& close,
                   std::size_t& breakAt) const {
    int depth = 0;
    breakAt = std::string::npos;
    for (std::size_t i = begin; i < end; ++i) {
      if (m_s[i] == '[') ++depth;
      if (m_s[i] == ']') {
        if (depth == 0) {
          close = i;
          return true;
        }
        --depth;
      }
      if ((m_s[i] == '|' || m_s[i] == ':') && depth == 0 && breakAt == std::string::npos) {
        breakAt = i;
      }
    }
    return false;
  }

  void Range(std::size_t i, std::size_t end, int depth) {
    bool inUnknownRun = false;
    while (i < end) {
      if ((m_replayed += 1) > kReplayBudget) {
        ReportOnce(i, 7, res::ConvertText::LoopsTooLong);
        return;
      }
      const std::size_t at = i;
      const char raw = m_s[i];
      const char c = Lower(i);
      ++i;
      bool unknown = false;
      if (raw == '\n') {
        m_writer.Break();
      } else if (raw == ' ' || raw == '\t' || raw == '\r') {
      } else if (c >= 'a' && c <= 'g') {
        std::size_t k = at;
        const int32_t pitch = NotePitch(k, end);
        i = k;
        double ticks = Length(i, end);
        ticks = Continue(i, end, pitch, ticks);
        m_writer.Note(pitch, ticks, 1.0, Place(at));
      } else if (c == 'r') {
        double ticks = Length(i, end);
        while (m_flavour.chip && i < end && m_s[i] == '^') {
          ++i;
          ticks += Length(i, end);
        }
        m_writer.Rest(ticks);
      } else if (c == 'n') {
        const int32_t n = ReadDigits(m_s, i);
        if (n < 0 || n > 127) {
          Report(at, res::ConvertText::PartNoteNumber);
        } else {
          const int32_t pitch = n + 12 * (m_flavour.noteZeroOctave - 4);
          double ticks = DottedTicks(1.0 / m_length, m_lengthDots);
          ticks = Continue(i, end, pitch, ticks);
          m_writer.Note(pitch, ticks, 1.0, Place(at));
        }
      } else if (c == 'l') {
        const int32_t n = ReadDigits(m_s, i);
        const int32_t dots = ReadDots(m_s, i);
        if (n >= 1) {
          m_length = n;
          m_lengthDots = dots;
        } else {
          Report(at, res::ConvertText::PartLengthMissing);
        }
      } else if (c == 'o') {
        const int32_t n = ReadDigits(m_s, i);
        if (n >= 0 && n <= 9) {
          m_octave = n;
        } else {
          Report(at, res::ConvertText::PartOctave);
        }
      } else if (raw == '>') {
        ++m_octave;
      } else if (raw == '<') {
        --m_octave;
      } else if (c == 't') {
        const int32_t n = ReadDigits(m_s, i);
        if (n > 0) {
          m_writer.Tempo(n, Place(at));
        } else {
          Report(at, res::ConvertText::PartTempoMissing);
        }
      } else if (c == 'v') {
        const int32_t n = ReadDigits(m_s, i);
        if (n >= 0 && n <= 15) {
          m_writer.Volume(n / 15.0);
        } else {
          Report(at, res::ConvertText::PartVolume);
        }
      } else if (m_flavour.chip && raw == '[') {
        std::size_t close = 0;
        std::size_t breakAt = 0;
        if (!FindLoopEnd(i, end, close, breakAt)) {
          Report(at, res::ConvertText::UnclosedLoop);
          continue;
        }
        std::size_t after = close + 1;
        int32_t count = ReadDigits(m_s, after);
        if (count < 0) count = 2;
        if (count == 0) {
          Report(at, res::ConvertText::EndlessLoop);
          count = 1;
        }
        if (depth > 16) {
          ReportOnce(at, 6, res::ConvertText::LoopsTooDeep);
          count = 1;
        }
        const bool breaks = breakAt != std::string::npos;
        for (int32_t pass = 1; pass <= count; ++pass) {
          Range(i, breaks ? breakAt : close, depth + 1);
          if (breaks && pass < count) Range(breakAt + 1, close, depth + 1);
          if (m_replayed > kReplayBudget) return;
        }
        i = after;
      } else if (m_flavour.chip && raw == ']') {
        ReadDigits(m_s, i);
        Report(at, res::ConvertText::UnmatchedLoopEnd);
      } else if (m_flavour.chip && raw == '@') {
        while (i < end && (std::isdigit(static_cast<unsigned char>(m_s[i])) != 0)) ++i;
        ReportOnce(at, 0, res::ConvertText::InstrumentDropped);
      } else if (m_flavour.chip && (c == 'q' || c == 'Q')) {
        ReadDigits(m_s, i);
        ReportOnce(at, 1, res::ConvertText::GateDropped);
      } else if (m_flavour.chip && raw == 'L') {
        ReportOnce(at, 2, res::ConvertText::RepeatPointDropped);
      } else if (m_flavour.chip && std::isalpha(static_cast<unsigned char>(raw)) != 0) {
        // Another driver command with its numbers: skipped, said once per part.
        while (i < end && (std::isdigit(static_cast<unsigned char>(m_s[i])) != 0 || m_s[i] == ',' ||
                           m_s[i] == '-' || m_s[i] == '+')) {
          ++i;
        }
        ReportOnce(at, 3, res::ConvertText::NoCounterpart, {std::string(1, raw)});
      } else {
        unknown = true;
        if (!inUnknownRun) {
          const auto byte = static_cast<unsigned char>(raw);
          if (byte < 0x80 && byte >= 0x20) {
            Report(at, res::ConvertText::NotACommand, {std::string(1, raw)});
          } else {
            Report(at, res::ConvertText::ByteNotACommand);
          }
        }
      }
      inUnknownRun = unknown;
    }
  }

  const SourceText& m_source;
  ConversionReport& m_report;
  SongWriter& m_writer;
  const std::string& m_s;
  const std::vector<int32_t>& m_offsets;
  const MmlFlavour& m_flavour;
  int32_t m_octave = 4;
  int32_t m_length = 4;
  int32_t m_lengthDots = 0;
  int64_t m_replayed = 0;
  std::array<bool, 8> m_reported{};
};

}  // namespace

void RunMmlPart(const SourceText& source, ConversionReport& report, SongWriter& writer,
                const CommandStream& stream, const MmlFlavour& flavour) {
  PartReader(source, report, writer, stream, flavour).Run();
}
