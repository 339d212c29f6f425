// QBasic / GW-BASIC PLAY, as the BASIC manuals describe it: octaves 0 to 6 with middle C at the
// start of octave 3, N1 to N84 (N37 middle C, N0 a rest), L and P 1 to 64 (a pause of 1/n),
// T 32 to 255 quarter notes a minute (120 at first), MN 7/8 of each length, MS 3/4, ML all of it.
#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <vector>

#include "convert/Dialects.h"
#include "convert/SongWriter.h"

namespace {

constexpr int32_t kBaseSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '$' || c == '_' || c == '.';
}

// Finds the PLAY statements of a BASIC program and gathers each voice's strings in order.
class ProgramReader {
 public:
  ProgramReader(const SourceText& source, ConversionReport& report)
      : m_source(source), m_report(report), m_text(source.Text()) {}

  static bool IsProgram(std::string_view text) {
    for (std::size_t i = 0; i + 4 <= text.size(); ++i) {
      if (Upper(text[i]) != 'P' || Upper(text[i + 1]) != 'L' || Upper(text[i + 2]) != 'A' ||
          Upper(text[i + 3]) != 'Y')
        continue;
      if (i > 0 && IsNameChar(text[i - 1])) continue;
      std::size_t j = i + 4;
      while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
      if (j < text.size() && text[j] == '"') return true;
      // PLAY NAME$: a string variable
      std::size_t k = j;
      while (k < text.size() && std::isalnum(static_cast<unsigned char>(text[k])) != 0) ++k;
      if (k > j && k < text.size() && text[k] == '$' &&
          std::isalpha(static_cast<unsigned char>(text[j])) != 0)
        return true;
    }
    return false;
  }

  // One PLAY statement: a string per voice, and the line it is on.
  struct Statement {
    std::vector<CommandStream> voices;
    std::size_t line = 0;
  };

  std::vector<Statement> Read() {
    std::size_t start = 0;
    while (start <= m_text.size()) {
      std::size_t end = start;
      while (end < m_text.size() && m_text[end] != '\r' && m_text[end] != '\n') ++end;
      Line(start, end);
      ++m_line;
      if (end >= m_text.size()) break;
      start =
          end + (m_text[end] == '\r' && end + 1 < m_text.size() && m_text[end + 1] == '\n' ? 2 : 1);
    }
    return std::move(m_statements);
  }

 private:
  bool WordAt(std::size_t i, std::size_t end, std::string_view word) const {
    if (i + word.size() > end) return false;
    if (i > 0 && IsNameChar(m_text[i - 1])) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
      if (Upper(m_text[i + k]) != word[k]) return false;
    }
    const std::size_t after = i + word.size();
    return after >= end || !IsNameChar(m_text[after]) || word.back() == '$';
  }

  void SkipBlanks(std::size_t& i, std::size_t end) const {
    while (i < end && (m_text[i] == ' ' || m_text[i] == '\t')) ++i;
  }

  // A string expression of literals and known string variables joined by '+'. False (with a
  // note) when it holds anything else; i is then past the expression.
  bool Expression(std::size_t& i, std::size_t end, CommandStream& into) {
    bool ok = true;
    while (true) {
      SkipBlanks(i, end);
      if (i < end && m_text[i] == '"') {
        const std::size_t open = ++i;
        while (i < end && m_text[i] != '"') ++i;
        into.Append(m_text.substr(open, i - open), open);
        if (i < end) ++i;
      } else if (i < end && std::isalpha(static_cast<unsigned char>(m_text[i])) != 0) {
        const std::size_t nameStart = i;
        std::string name;
        while (i < end && IsNameChar(m_text[i])) name += Upper(m_text[i++]);
        const auto known = m_variables.find(name);
        if (known != m_variables.end() && !name.empty() && name.back() == '$') {
          into.bytes += known->second.bytes;
          into.offsets.insert(into.offsets.end(), known->second.offsets.begin(),
                              known->second.offsets.end());
        } else {
          m_source.Report(m_report, nameStart, res::ConvertText::NotAWrittenString, {name});
          ok = false;
          while (i < end && m_text[i] != ',' && m_text[i] != ':' && m_text[i] != '+') ++i;
        }
      } else {
        if (i < end && m_text[i] != ',' && m_text[i] != ':') {
          m_source.Report(m_report, i, res::ConvertText::OnlyWrittenStrings);
          while (i < end && m_text[i] != ',' && m_text[i] != ':') ++i;
          ok = false;
        }
        return ok;
      }
      SkipBlanks(i, end);
      if (i < end && m_text[i] == '+') {
        ++i;
        continue;
      }
      return ok;
    }
  }

  void Line(std::size_t i, std::size_t end) {
    while (i < end) {
      const char c = m_text[i];
      if (c == '"') {
        ++i;
        while (i < end && m_text[i] != '"') ++i;
        if (i < end) ++i;
      } else if (c == '\'' || WordAt(i, end, "REM")) {
        return;
      } else if (WordAt(i, end, "PLAY")) {
        std::size_t j = i + 4;
        SkipBlanks(j, end);
        if (j < end && m_text[j] == '(') {  // ON PLAY(n), PLAY(n): not music
          i = j;
          continue;
        }
        std::size_t voice = 0;
        Statement& statement = m_statements.emplace_back();
        statement.line = m_line;
        while (true) {
          if (statement.voices.size() <= voice) statement.voices.resize(voice + 1);
          Expression(j, end, statement.voices[voice]);
          SkipBlanks(j, end);
          if (j < end && m_text[j] == ',') {
            ++j;
            ++voice;
            continue;
          }
          break;
        }
        i = j;
      } else if (std::isalpha(static_cast<unsigned char>(c)) != 0 &&
                 (i == 0 || !IsNameChar(m_text[i - 1]))) {
        // NAME$ = "..." keeps the string for a later PLAY NAME$.
        std::size_t j = i;
        if (WordAt(j, end, "LET")) {
          j += 3;
          SkipBlanks(j, end);
        }
        std::string name;
        while (j < end && IsNameChar(m_text[j])) name += Upper(m_text[j++]);
        std::size_t k = j;
        SkipBlanks(k, end);
        if (!name.empty() && name.back() == '$' && k < end && m_text[k] == '=') {
          ++k;
          // An assignment of anything but written strings makes the variable unknown.
          if (PlainStrings(k, end)) {
            CommandStream value;
            Expression(k, end, value);
            m_variables[name] = std::move(value);
          } else {
            m_variables.erase(name);
          }
          i = k;
        } else {
          i = j > i ? j : i + 1;
        }
      } else {
        ++i;
      }
    }
  }

  // True when the expression at i is literals and known variables only.
  bool PlainStrings(std::size_t i, std::size_t end) const {
    bool any = false;
    while (true) {
      SkipBlanks(i, end);
      if (i < end && m_text[i] == '"') {
        ++i;
        while (i < end && m_text[i] != '"') ++i;
        if (i < end) ++i;
      } else if (i < end && std::isalpha(static_cast<unsigned char>(m_text[i])) != 0) {
        std::string name;
        while (i < end && IsNameChar(m_text[i])) name += Upper(m_text[i++]);
        if (m_variables.find(name) == m_variables.end()) return false;
      } else {
        return false;
      }
      any = true;
      SkipBlanks(i, end);
      if (i < end && m_text[i] == '+') {
        ++i;
        continue;
      }
      return any && (i >= end || m_text[i] == ':' || m_text[i] == '\'');
    }
  }

  const SourceText& m_source;
  ConversionReport& m_report;
  std::string_view m_text;
  std::vector<Statement> m_statements;
  std::size_t m_line = 0;
  std::map<std::string, CommandStream> m_variables;
};

// One voice's commands into the writer.
class PlayInterpreter {
 public:
  PlayInterpreter(const SourceText& source, ConversionReport& report, SongWriter& writer)
      : m_source(source), m_report(report), m_writer(writer) {}

  void Run(const CommandStream& stream) {
    const std::string& s = stream.bytes;
    std::size_t i = 0;
    bool inUnknownRun = false;
    while (i < s.size()) {
      const std::size_t at = i;
      const auto place = static_cast<std::size_t>(stream.offsets[at]);
      const char c = Upper(s[i++]);
      bool unknown = false;
      if (c == '\n') {
        m_writer.Break();
      } else if (c == ' ' || c == '\t' || c == ';' || c == '\r') {
      } else if (c >= 'A' && c <= 'G') {
        int32_t semitone = kBaseSemitone[c - 'A'];
        if (i < s.size() && (s[i] == '+' || s[i] == '#')) {
          ++semitone;
          ++i;
        } else if (i < s.size() && s[i] == '-') {
          --semitone;
          ++i;
        }
        const double ticks = Length(s, i, place);
        m_writer.Note(12 * (m_octave + 1 - 4) + semitone, ticks, m_sounding, place);
      } else if (c == 'N') {
        const int32_t n = ReadDigits(s, i);
        const int32_t dots = ReadDots(s, i);
        const double ticks = DottedTicks(1.0 / m_length, m_lengthDots + dots);
        if (n == 0) {
          m_writer.Rest(ticks);
        } else if (n >= 1 && n <= 84) {
          m_writer.Note(n - 37, ticks, m_sounding, place);
        } else {
          m_source.Report(m_report, place, res::ConvertText::PlayNoteNumber);
        }
      } else if (c == 'P' || c == 'R') {
        const int32_t n = ReadDigits(s, i);
        const int32_t dots = ReadDots(s, i);
        if (n >= 1 && n <= 64) {
          m_writer.Rest(DottedTicks(1.0 / n, dots));
        } else {
          m_source.Report(m_report, place, res::ConvertText::PauseLength);
        }
      } else if (c == 'L') {
        const int32_t n = ReadDigits(s, i);
        const int32_t dots = ReadDots(s, i);
        if (n >= 1 && n <= 64) {
          m_length = n;
          m_lengthDots = dots;
        } else {
          m_source.Report(m_report, place, res::ConvertText::PlayLength);
        }
      } else if (c == 'O') {
        const int32_t n = ReadDigits(s, i);
        if (n >= 0 && n <= 6) {
          m_octave = n;
        } else {
          m_source.Report(m_report, place, res::ConvertText::PlayOctave);
        }
      } else if (c == '>') {
        if (m_octave < 6) ++m_octave;
      } else if (c == '<') {
        if (m_octave > 0) --m_octave;
      } else if (c == 'T') {
        const int32_t n = ReadDigits(s, i);
        if (n > 0) {
          m_writer.Tempo(n, place);
        } else {
          m_source.Report(m_report, place, res::ConvertText::PlayTempoMissing);
        }
      } else if (c == 'M') {
        const char mode = i < s.size() ? Upper(s[i]) : '\0';
        if (mode == 'N' || mode == 'L' || mode == 'S' || mode == 'F' || mode == 'B') ++i;
        if (mode == 'N') m_sounding = 7.0 / 8.0;
        if (mode == 'L') m_sounding = 1.0;
        if (mode == 'S') m_sounding = 3.0 / 4.0;
        // MF and MB only say whether the program waits for the music.
        if (mode != 'N' && mode != 'L' && mode != 'S' && mode != 'F' && mode != 'B') {
          m_source.Report(m_report, place, res::ConvertText::MusicMode);
        }
      } else if (c == 'X' || c == '=') {
        m_source.Report(
            m_report, place,
            c == 'X' ? res::ConvertText::StringFromVariable : res::ConvertText::NumberFromVariable);
        while (i < s.size() && s[i] != ';' && s[i] != '\n') ++i;
      } else if (c == 'V') {
        ReadDigits(s, i);
        m_source.Report(m_report, place, res::ConvertText::PlayVolume);
      } else if (c == '"') {
      } else {
        unknown = true;
        if (!inUnknownRun) {
          // A byte that shows as no character of its own is not quoted into the message.
          const auto byte = static_cast<unsigned char>(c);
          if (byte >= 0x20 && byte < 0x7F) {
            m_source.Report(m_report, place, res::ConvertText::NotAPlayCommand,
                            {std::string(1, c)});
          } else {
            m_source.Report(m_report, place, res::ConvertText::ByteNotACommand);
          }
        }
      }
      inUnknownRun = unknown;
    }
  }

 private:
  // The length after a note: 1 to 64 and dots, or the current length.
  double Length(const std::string& s, std::size_t& i, std::size_t place) {
    const int32_t n = ReadDigits(s, i);
    const int32_t dots = ReadDots(s, i);
    if (n < 0) return DottedTicks(1.0 / m_length, m_lengthDots + dots);
    if (n < 1 || n > 64) {
      m_source.Report(m_report, place, res::ConvertText::PlayNoteLength);
      return DottedTicks(1.0 / m_length, m_lengthDots + dots);
    }
    return DottedTicks(1.0 / n, dots);
  }

  const SourceText& m_source;
  ConversionReport& m_report;
  SongWriter& m_writer;
  int32_t m_octave = 4;
  int32_t m_length = 4;
  int32_t m_lengthDots = 0;
  double m_sounding = 7.0 / 8.0;
};

}  // namespace

void ConvertQBasicPlay(const SourceText& source, ConversionReport& report, SongWriter& writer) {
  writer.InitialTempo(120);
  std::vector<PlayInterpreter> voices;
  auto voice = [&](std::size_t v) -> PlayInterpreter& {
    while (voices.size() <= v) voices.emplace_back(source, report, writer);
    return voices[v];
  };
  if (!ProgramReader::IsProgram(source.Text())) {
    CommandStream bare;
    bare.Append(source.Text(), 0);
    for (char& c : bare.bytes) {
      if (c == '\r') c = ' ';
    }
    writer.Channel(0);
    voice(0).Run(bare);
    return;
  }
  const auto statements = ProgramReader(source, report).Read();
  bool tooMany = false;
  std::size_t line = statements.empty() ? 0 : statements.front().line;
  for (const auto& statement : statements) {
    if (statement.line != line) {
      for (std::size_t v = 0; v < voices.size(); ++v) {
        writer.Channel(static_cast<int32_t>(v));
        writer.Break();
      }
      line = statement.line;
    }
    // A PLAY waits for the music before it (foreground, as BASIC plays by default), so the
    // voices of one statement start together.
    const std::size_t count = std::min<std::size_t>(statement.voices.size(), SongWriter::kChannels);
    if (statement.voices.size() > SongWriter::kChannels && !tooMany) {
      tooMany = true;
      const auto& extra = statement.voices[SongWriter::kChannels];
      source.Report(report, extra.offsets.empty() ? 0 : static_cast<std::size_t>(extra.offsets[0]),
                    res::ConvertText::TooManyVoices);
    }
    double start = 0.0;
    for (std::size_t v = 0; v < voices.size(); ++v) {
      start = std::max(start, writer.SourceTicks(static_cast<int32_t>(v)));
    }
    for (std::size_t v = 0; v < count; ++v) {
      writer.Channel(static_cast<int32_t>(v));
      const double behind = start - writer.SourceTicks(static_cast<int32_t>(v));
      if (behind > 1e-9) writer.Rest(behind);
      voice(v).Run(statement.voices[v]);
    }
  }
}
