#include "app/check/SongCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <set>
#include <tuple>
#include <unordered_map>

#include "app/check/DialectMarks.h"
#include "platform/codepage/CodePage932.h"
#include "platform/dsound/DirectSound.h"
#include "sequencer/MmlCommands.h"
#include "sequencer/MmlInterpreter.h"

using namespace orvel::sequencer;
using res::CheckText;

namespace {

using Severity = SongDiagnostic::Severity;
using Kind = SongDiagnostic::Kind;

// Commands a channel may read before the checker stops following it: loops with large counts
// replay what has been checked already, and an endless one would never end.
constexpr int64_t kMinCommandsPerChannel = int64_t{1} << 18;
constexpr int64_t kCommandsPerTextByte = 4;

// An endless loop is followed through this many jumps back: enough for what its body does on a
// pass after the first (a relative change) to show.
constexpr int32_t kEndlessPassesFollowed = 2;

// How often the gathering loops ask whether to stop.
constexpr std::size_t kStopPollEvery = 4096;

std::string Number(int64_t value) { return std::to_string(value); }

// Bytes quoted for a message: printable ASCII as it stands, anything else by its value, so the
// line stays readable whatever the terminal's encoding.
std::string Quote(std::string_view bytes, CheckLanguage language) {
  constexpr std::size_t kShown = 16;
  const bool printable =
      std::all_of(bytes.begin(), bytes.end(), [](char c) { return c > 0x20 && c < 0x7F; });
  if (printable) {
    std::string quoted = "'" + std::string(bytes.substr(0, kShown)) + "'";
    if (bytes.size() > kShown) quoted.insert(quoted.size() - 1, "...");
    return quoted;
  }
  std::string values;
  for (std::size_t i = 0; i < std::min<std::size_t>(bytes.size(), 4); ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02X", static_cast<unsigned char>(bytes[i]));
    values += hex;
  }
  if (bytes.size() > 4) values += " ...";
  return CheckMessage(bytes.size() > 1 ? CheckText::TheBytes : CheckText::TheByte, language,
                      {values});
}

CheckText ValueName(unsigned char command) {
  switch (command) {
    case 'O':
      return CheckText::Octave;
    case 'K':
      return CheckText::Key;
    case 'V':
      return CheckText::Volume;
    case 'P':
      return CheckText::Pan;
    case 'T':
      return CheckText::Tempo;
    default:
      return CheckText::Value;
  }
}

// A tick count that need not be whole, as a message writes it: "1.5", "0.75", "about 6.86".
std::string Ticks(int64_t numerator, int64_t denominator) {
  const double value = static_cast<double>(numerator) / static_cast<double>(denominator);
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string shown(text);
  while (!shown.empty() && shown.back() == '0') shown.pop_back();
  if (!shown.empty() && shown.back() == '.') shown.pop_back();
  const bool exact = std::llround(value * 100.0) * denominator == numerator * 100;
  return exact ? shown : "~" + shown;
}

// What a note value the table lacks would be in ticks, and how to write it: "; a 1/12 note is
// 4 ticks: 'L=4' gives it", or, for a value that is no whole number of ticks, a group of them
// that is ("a pair of them make 3 ticks, as 'L=2' 'L=1'").
std::string TicksHint(int32_t noteValue, bool dotted, bool beforeNote, CheckLanguage language) {
  if (noteValue <= 0) return {};
  const std::string name = CheckMessage(dotted ? CheckText::DottedNoteValue : CheckText::NoteValue,
                                        language, {Number(noteValue)});
  // ticks = 48 / n, times 3/2 when dotted: numerator / denominator in lowest terms.
  int64_t numerator = dotted ? 144 : 48;
  int64_t denominator = dotted ? int64_t{noteValue} * 2 : noteValue;
  const int64_t divisor = std::gcd(numerator, denominator);
  numerator /= divisor;
  denominator /= divisor;
  if (denominator == 1) {
    return CheckMessage(beforeNote ? CheckText::WholeTicksBeforeNote : CheckText::WholeTicks,
                        language, {name, Number(numerator)});
  }
  const std::string ticks = Ticks(numerator, denominator);
  if (numerator < denominator)
    return CheckMessage(CheckText::ShorterThanATick, language, {name, ticks});
  // denominator notes take numerator ticks together; spread them, longer ones first.
  if (denominator > 6) return CheckMessage(CheckText::FractionTicksOnly, language, {name, ticks});
  if (denominator == 2) {
    return CheckMessage(
        CheckText::FractionTicksPair, language,
        {name, ticks, Number(numerator),
         "'L=" + Number(numerator / 2 + 1) + "' 'L=" + Number(numerator / 2) + "'"});
  }
  std::string lengths;
  for (int64_t k = 0; k < denominator; ++k) {
    const int64_t each = numerator / denominator + (k < numerator % denominator ? 1 : 0);
    if (!lengths.empty()) lengths += ' ';
    lengths += "'L=" + Number(each) + "'";
  }
  return CheckMessage(CheckText::FractionTicks, language,
                      {name, ticks, Number(denominator), Number(numerator), lengths});
}

// What the observer found, in offsets into the song; the messages are written as found.
struct Finding {
  Severity severity;
  Kind kind;
  int32_t begin;
  int32_t end;
  int32_t channel;
  std::string message;
  uint32_t group = 0;  // warnings of one group on one line come as one; 0: never merged
  int rank = 1;        // before others at the same place when lower
  bool operator<(const Finding& other) const {
    // The message comes last, so that both languages list a place's findings in one order.
    return std::tie(begin, rank, severity, kind, end, message) <
           std::tie(other.begin, other.rank, other.severity, other.kind, other.end, other.message);
  }
};

// Ignored bytes of one hint merge whatever bytes they are; other warnings only when they say the
// same thing (two different tempos on a line are two warnings).
constexpr uint32_t kMergeSameMessage = 1;
constexpr uint32_t Group(Kind kind, CheckText text) {
  return kind == Kind::Ignored ? (static_cast<uint32_t>(text) + 2) : kMergeSameMessage;
}

class CheckObserver {
 public:
  CheckObserver(std::string_view song, CMmlSequencer& sequencer, CheckLanguage language)
      : m_song(song), m_sequencer(sequencer), m_language(language) {}

  void BeginChannel(int32_t index, const MmlChannel& channel) {
    m_channel = index;
    m_base = static_cast<int32_t>(channel.text - m_song.data());
    m_commands = 0;
    m_endlessJumps = 0;
    m_runBegin = m_runEnd = -1;
    m_cut = false;
  }
  void BeginStep(const MmlChannel& channel) {
    m_stepStart = channel.position;
    m_stepFirstCommand = -1;
    m_sounded = false;
  }
  // Ends the run of ignored bytes that is being gathered.
  void EndChannel() { FlushRun(); }

  int64_t Commands() const { return m_commands; }
  int32_t EndlessJumps() const { return m_endlessJumps; }
  bool Sounded() const { return m_sounded; }
  bool LastNoteCut() const { return m_cut; }
  int32_t StepStart() const { return m_stepStart; }
  int32_t StepFirstCommand() const { return m_stepFirstCommand; }
  CheckLanguage Language() const { return m_language; }

  // The interpreter's hooks.
  void Command(const MmlChannel& channel, int32_t start, unsigned char command) {
    ++m_commands;
    m_command = command;
    m_commandStart = start;
    if (m_stepFirstCommand < 0) m_stepFirstCommand = start;
    if (command == 'Q') {
      // Q reads its count without telling: look at what follows it as ReadCount will.
      int32_t at = channel.position;
      while (at < channel.length && IsBlank(ByteAt(at))) ++at;
      if (at >= channel.length || !IsDigit(ByteAt(at))) {
        Add(Severity::Warning, Kind::MissingNumber, start, start + 1,
            Text(CheckText::MissingStaccato),
            Group(Kind::MissingNumber, CheckText::MissingStaccato));
      }
    }
  }

  void Ignored(const MmlChannel& channel, int32_t start) { AddIgnored(start, channel.position); }

  void DoubleByte(const MmlChannel& channel, int32_t start) {
    ++m_commands;
    if (m_stepFirstCommand < 0) m_stepFirstCommand = start;
    const auto at = static_cast<std::size_t>(m_base + start);
    // A character the editor shows is skipped whole, as meant (Japanese text in a song).
    if (Cp932CharacterLength(m_song, at) == 2) return;
    const int32_t trail = start + 1;
    if (trail < channel.position && IsCommandByte(static_cast<unsigned char>(m_song[at + 1]))) {
      FlushRun();
      Add(Severity::Warning, Kind::SwallowedCommand, start, trail + 1,
          Text(CheckText::SwallowedCommand, {Quote(m_song.substr(at, 1), m_language),
                                             Quote(m_song.substr(at + 1, 1), m_language)}),
          Group(Kind::SwallowedCommand, CheckText::SwallowedCommand));
      return;
    }
    AddIgnored(start, channel.position);
  }

  void Value(const MmlChannel& channel, const ValueRead& read) {
    const int32_t end = channel.position;
    if (m_command == 'T')
      m_tempos.emplace(m_base + m_commandStart, std::clamp(read.result, 10, 300));
    const std::string name = Text(ValueName(m_command));
    if (read.absolute && !read.digits) {
      CheckText text = CheckText::MissingTempo;
      switch (m_command) {
        case 'T':
          text = CheckText::MissingTempo;
          break;
        case 'V':
          text = CheckText::MissingVolume;
          break;
        case 'O':
          text = CheckText::MissingOctave;
          break;
        case 'K':
          text = CheckText::MissingKey;
          break;
        case 'P':
          text = CheckText::MissingPan;
          break;
        default:
          return;
      }
      Add(Severity::Warning, Kind::MissingNumber, m_commandStart, end, Text(text),
          Group(Kind::MissingNumber, text));
      return;
    }
    const std::string min = Number(read.min);
    const std::string max = Number(read.max);
    if (!read.absolute) {
      const int64_t wanted = int64_t{read.current} + read.number;
      if (wanted < read.min || wanted > read.max) {
        Add(Severity::Warning, Kind::Clamped, m_commandStart, end,
            Text(CheckText::Clamped, {name, Number(wanted), min, max, Number(read.result)}),
            Group(Kind::Clamped, CheckText::Clamped));
      }
      return;
    }
    if (read.number >= read.min && read.number <= read.max) return;
    if (m_command == 'T') {
      Add(Severity::Warning, Kind::Clamped, m_commandStart, end,
          Text(CheckText::TempoBeyond,
               {Number(read.number), min, max, Number(std::clamp(read.result, 10, 300))}),
          Group(Kind::Clamped, CheckText::TempoBeyond));
    } else {
      Add(Severity::Warning, Kind::BeyondBounds, m_commandStart, end,
          Text(CheckText::BeyondBounds, {name, Number(read.number), min, max}),
          Group(Kind::BeyondBounds, CheckText::BeyondBounds));
    }
  }

  void Length(const MmlChannel& channel, const LengthRead& read) {
    const int32_t end = channel.position;
    if (read.dotted) CheckDots(channel, read);
    if (!read.absolute) return;
    if (read.equals) {
      if (m_command == 'L' && read.result == 0) {
        // As written, without the blanks the readers pass over.
        std::string written;
        for (int32_t at = m_commandStart; at < end; ++at) {
          if (!IsBlank(ByteAt(at))) written += static_cast<char>(ByteAt(at));
        }
        Add(Severity::Warning, Kind::ZeroLength, m_commandStart, end,
            Text(CheckText::ZeroLength, {written}), Group(Kind::ZeroLength, CheckText::ZeroLength));
      }
      return;
    }
    if (m_command == 'L' && !read.digits) {
      Add(Severity::Warning, Kind::MissingNumber, m_commandStart, end,
          Text(CheckText::MissingLength), Group(Kind::MissingNumber, CheckText::MissingLength));
      return;
    }
    if (LengthTableTicks(read.number) != 0) return;
    const std::string value = Number(read.number);
    if (m_command == 'L') {
      Add(Severity::Warning, Kind::LengthNotInTable, m_commandStart, end,
          Text(CheckText::DefaultLengthNotInTable, {value}) +
              TicksHint(read.number, read.dotted, false, m_language),
          Group(Kind::LengthNotInTable, CheckText::DefaultLengthNotInTable));
    } else {
      Add(Severity::Warning, Kind::LengthNotInTable, m_commandStart, end,
          Text(CheckText::NoteLengthNotInTable, {value, Number(channel.defaultLength)}) +
              TicksHint(read.number, read.dotted, true, m_language),
          Group(Kind::LengthNotInTable, CheckText::NoteLengthNotInTable));
    }
  }

  void Sounded(const MmlChannel& channel, bool rest) {
    m_sounded = true;
    m_cut = false;
    if (rest) return;
    // Staccato stops a note of two ticks or more before the next step, leaving it silent.
    m_cut = channel.staccato > 0 && channel.gate > 1 && channel.countdown >= 2;
    m_sequencer.SetNoteOutput(channel.pan, CMmlSequencer::NoteNumber(channel), channel.volume);
    const int32_t rate = m_sequencer.m_rateOut;
    const auto min = static_cast<int32_t>(DSBFREQUENCY_MIN);
    const auto max = static_cast<int32_t>(DSBFREQUENCY_MAX);
    if (rate >= min && rate <= max) return;
    // A rate beyond 32 bits is held at the largest one: no figure to give for it.
    const CheckText text = rate == 0           ? CheckText::TooLow
                           : rate == INT32_MAX ? CheckText::TooHigh
                                               : CheckText::RateBeyond;
    const std::string message = text == CheckText::RateBeyond
                                    ? Text(text, {Number(rate), Number(min), Number(max)})
                                    : Text(text, {Number(min), Number(max)});
    Add(Severity::Warning, Kind::UnplayableRate, m_commandStart, channel.position, message,
        Group(Kind::UnplayableRate, text));
  }

  void LoopTooDeep(const MmlChannel& channel, int32_t start) {
    Add(Severity::Warning, Kind::LoopTooDeep, start, channel.position, Text(CheckText::LoopTooDeep),
        Group(Kind::LoopTooDeep, CheckText::LoopTooDeep));
  }

  void LoopEnd(const MmlChannel& channel, int32_t start, int32_t count, bool open, bool jumped) {
    if (!open) {
      Add(Severity::Warning, Kind::UnmatchedLoopEnd, start, channel.position,
          Text(CheckText::UnmatchedLoopEnd),
          Group(Kind::UnmatchedLoopEnd, CheckText::UnmatchedLoopEnd));
      return;
    }
    if (jumped && count == 0) {
      ++m_endlessJumps;
      Add(Severity::Note, Kind::EndlessLoop, start, channel.position, Text(CheckText::EndlessLoop));
    }
  }

  // Channel-relative positions; the driver's findings go through here too.
  void Add(Severity severity, Kind kind, int32_t begin, int32_t end, std::string message,
           uint32_t group = 0) {
    m_findings.insert(Finding{severity, kind, m_base + begin, m_base + std::max(end, begin + 1),
                              m_channel, std::move(message), group});
  }

  std::string Text(CheckText id, std::initializer_list<std::string_view> args = {}) const {
    return CheckMessage(id, m_language, args);
  }

  std::set<Finding>& Findings() { return m_findings; }
  const std::map<std::pair<int32_t, int32_t>, int32_t>& IgnoredRuns() const { return m_runs; }
  const std::map<int32_t, int32_t>& Tempos() const { return m_tempos; }

 private:
  unsigned char ByteAt(int32_t position) const {
    return static_cast<unsigned char>(m_song[static_cast<std::size_t>(m_base + position)]);
  }

  // Dots after a length: a second one adds nothing, and after a signed length none does.
  void CheckDots(const MmlChannel& channel, const LengthRead& read) {
    int32_t first = channel.position;
    while (first > 0 && ByteAt(first - 1) == '.') --first;
    const int32_t dots = channel.position - first;
    if (!read.absolute) {
      Add(Severity::Warning, Kind::ExtraDots, first, channel.position,
          Text(CheckText::DotAfterRelative), Group(Kind::ExtraDots, CheckText::DotAfterRelative));
    } else if (dots > 1) {
      Add(Severity::Warning, Kind::ExtraDots, first + 1, channel.position,
          Text(CheckText::OneDotCounts, {Number(read.result)}),
          Group(Kind::ExtraDots, CheckText::OneDotCounts));
    }
  }

  void AddIgnored(int32_t begin, int32_t end) {
    if (m_runEnd == begin) {
      m_runEnd = end;
      return;
    }
    FlushRun();
    m_runBegin = begin;
    m_runEnd = end;
  }
  void FlushRun() {
    if (m_runBegin >= 0)
      m_runs.emplace(std::pair{m_base + m_runBegin, m_base + m_runEnd}, m_channel);
    m_runBegin = m_runEnd = -1;
  }

  std::string_view m_song;
  CMmlSequencer& m_sequencer;
  CheckLanguage m_language;
  int32_t m_channel = 0;
  int32_t m_base = 0;
  int64_t m_commands = 0;
  int32_t m_endlessJumps = 0;
  unsigned char m_command = 0;
  int32_t m_commandStart = 0;
  int32_t m_stepStart = 0;
  int32_t m_stepFirstCommand = -1;
  bool m_sounded = false;
  bool m_cut = false;
  int32_t m_runBegin = -1;
  int32_t m_runEnd = -1;
  std::set<Finding> m_findings;
  std::map<std::pair<int32_t, int32_t>, int32_t> m_runs;  // (begin, end) of each run -> channel
  std::map<int32_t, int32_t> m_tempos;  // offset of each T read -> the tempo it set
};

// Where each line starts, breaks at CR LF, CR and LF alike.
std::vector<std::size_t> LineStarts(std::string_view text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\r' || text[i] == '\n') starts.push_back(i + 1);
  }
  return starts;
}

// The end of the line holding offset (its break, or the text's end).
std::size_t LineEnd(const std::vector<std::size_t>& starts, std::string_view text,
                    std::size_t offset) {
  const auto next = std::upper_bound(starts.begin(), starts.end(), offset);
  if (next == starts.end()) return text.size();
  std::size_t end = *next - 1;
  if (end > 0 && text[end] == '\n' && text[end - 1] == '\r') --end;
  return end;
}

bool AtLineStart(std::string_view text, std::size_t at) {
  return at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
}

// The message for a run of ignored bytes, and the group it merges with on its line.
std::pair<std::string, uint32_t> IgnoredMessage(std::string_view text, std::size_t begin,
                                                std::size_t end, const std::string& tempoNote,
                                                CheckLanguage language) {
  const std::string_view run = text.substr(begin, end - begin);
  const auto first = static_cast<unsigned char>(run.front());
  const std::string quoted = Quote(run, language);
  // A quoted run is one thing; a list of byte values is several.
  const bool several = quoted.front() != '\'' && run.size() > 1;
  const std::string is = CheckMessage(several ? CheckText::Are : CheckText::Is, language);
  auto hint = [&](CheckText id) {
    return std::pair{CheckMessage(id, language, {quoted, is}), Group(Kind::Ignored, id)};
  };
  // What stands just before the run, blanks passed over.
  std::size_t before = begin;
  while (before > 0 && IsBlank(static_cast<unsigned char>(text[before - 1]))) --before;
  const char previous = before > 0 ? text[before - 1] : '\0';
  const bool afterLength =
      begin > 0 && (IsDigit(static_cast<unsigned char>(text[begin - 1])) || text[begin - 1] == '.');
  const bool digitNext = run.size() > 1 && IsDigit(static_cast<unsigned char>(run[1]));
  switch (first) {
    case ';':
      return {CheckMessage(CheckText::IgnoredComment, language) + tempoNote,
              Group(Kind::Ignored, CheckText::IgnoredComment)};
    case '^':
      if (afterLength && digitNext) return hint(CheckText::IgnoredLengthAddition);
      return hint(CheckText::IgnoredTie);
    case '&':
      return hint(CheckText::IgnoredTie);
    case '@':
      return hint(CheckText::IgnoredVoice);
    case '=':
      return hint(CheckText::IgnoredEquals);
    case '.':
      return hint(CheckText::IgnoredDot);
    case '#':
      if (AtLineStart(text, begin)) return hint(CheckText::IgnoredHeader);
      return hint(CheckText::IgnoredAccidental);
    case '+':
      if (afterLength && digitNext) return hint(CheckText::IgnoredLengthAddition);
      return hint(CheckText::IgnoredAccidental);
    case '-':
      return hint(CheckText::IgnoredAccidental);
    default:
      break;
  }
  if (first >= '0' && first <= '9') {
    if (previous == '[') return hint(CheckText::IgnoredLoopCount);
    return hint(CheckText::IgnoredNumber);
  }
  const CheckText id = several ? CheckText::NoCommands : CheckText::NotACommand;
  return {CheckMessage(id, language, {quoted}), Group(Kind::Ignored, CheckText::NotACommand)};
}

// The first byte of text that is not blank, as an offset into it; npos for none.
std::size_t FirstNonBlank(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsBlank(static_cast<unsigned char>(text[i]))) return i;
  }
  return std::string_view::npos;
}

// The length of the UTF-8 sequence at i, or 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = static_cast<unsigned char>(text[i]);
  if (byte < 0x80) return 1;
  std::size_t length = 0;
  uint32_t value = 0;
  if (byte >= 0xC2 && byte <= 0xDF) {
    length = 2;
    value = byte & 0x1Fu;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    length = 3;
    value = byte & 0x0Fu;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    length = 4;
    value = byte & 0x07u;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0u) != 0x80u) return 0;
    value = value << 6 | (next & 0x3Fu);
  }
  const uint32_t lowest = length == 2 ? 0x80u : length == 3 ? 0x800u : 0x10000u;
  if (value < lowest || value > 0x10FFFFu || (value >= 0xD800u && value <= 0xDFFFu)) return 0;
  return length;
}

// The first character that is a UTF-8 sequence of two or more bytes, when the whole text is
// valid UTF-8; npos otherwise (code page 932 text is almost never valid UTF-8).
std::pair<std::size_t, std::size_t> FirstUtf8Character(std::string_view text) {
  std::size_t first = std::string_view::npos;
  std::size_t firstLength = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) return {std::string_view::npos, 0};
    if (length > 1 && first == std::string_view::npos) {
      first = i;
      firstLength = length;
    }
    i += length;
  }
  return {first, firstLength};
}

// Lines and columns of offsets met in increasing order, in one pass over the text: each
// character counts one column, in code page 932 or, for UTF-8 text, in UTF-8.
class PlaceWalker {
 public:
  PlaceWalker(std::string_view text, bool utf8) : m_text(text), m_utf8(utf8) {}
  TextPlace At(std::size_t offset) {
    offset = std::min(offset, m_text.size());
    if (offset < m_at) Restart();
    while (m_at < offset) {
      const char c = m_text[m_at];
      if (c == '\n' || (c == '\r' && !(m_at + 1 < m_text.size() && m_text[m_at + 1] == '\n'))) {
        ++m_place.line;
        m_place.column = 1;
        ++m_at;
        continue;
      }
      if (c == '\r') {  // the CR of a CR LF: the line ends at the LF
        ++m_at;
        ++m_place.column;
        continue;
      }
      std::size_t length =
          m_utf8 ? Utf8SequenceLength(m_text, m_at) : Cp932CharacterLength(m_text, m_at);
      if (length == 0) length = 1;
      if (m_at + length > offset) break;  // inside this character: its column
      m_at += length;
      ++m_place.column;
    }
    return m_place;
  }

 private:
  void Restart() {
    m_at = 0;
    m_place = TextPlace{};
  }
  std::string_view m_text;
  bool m_utf8;
  std::size_t m_at = 0;
  TextPlace m_place;
};

bool IsUtf8Text(std::string_view text) {
  return FirstUtf8Character(text).first != std::string_view::npos;
}

bool CheckChannel(CMmlSequencer& sequencer, CheckObserver& observer, int32_t index,
                  const std::function<bool()>& stop) {
  MmlChannel& channel = sequencer.m_channels[static_cast<std::size_t>(index)];
  if (channel.length <= 0) return true;
  MmlInterpreter<CheckObserver> interpreter(sequencer, observer);
  observer.BeginChannel(index, channel);
  const int64_t cap = std::max(kMinCommandsPerChannel, kCommandsPerTextByte * channel.length);
  bool followedToTheEnd = true;
  while (channel.position < channel.length) {
    if (stop && stop()) return false;
    observer.BeginStep(channel);
    if (!interpreter.RunStep(channel)) {
      const int32_t at =
          channel.loopDepth > 0
              ? channel.loopStarts[static_cast<std::size_t>(channel.loopDepth - 1)] - 1
              : channel.position;
      if (channel.loopDepth > 0) {
        observer.Add(Severity::Warning, Kind::RunawayStep, at, at + 1,
                     observer.Text(CheckText::RunawayLoop));
      } else {
        observer.Add(
            Severity::Warning, Kind::RunawayStep, at, at + 1,
            observer.Text(CheckText::RunawayCommands, {Number(CMmlSequencer::kStepCommandBudget)}));
      }
      followedToTheEnd = false;
      break;
    }
    const bool silent = channel.silent != 0 || observer.LastNoteCut();
    if (!observer.Sounded() && !silent && channel.position >= channel.length) {
      int32_t at = observer.StepFirstCommand();
      if (at < 0 || at >= channel.length) at = observer.StepStart();
      observer.Add(Severity::Note, Kind::LastNoteRepeated, at, at + 1,
                   observer.Text(CheckText::LastNoteRepeated));
    }
    if (observer.EndlessJumps() >= kEndlessPassesFollowed || observer.Commands() > cap) {
      followedToTheEnd = false;
      break;
    }
  }
  if (followedToTheEnd) {
    // Loops still open where the text ends: their bodies ran once.
    for (int32_t depth = 0; depth < channel.loopDepth; ++depth) {
      const int32_t at = channel.loopStarts[static_cast<std::size_t>(depth)] - 1;
      observer.Add(Severity::Warning, Kind::UnclosedLoop, at, at + 1,
                   observer.Text(CheckText::UnclosedLoop),
                   Group(Kind::UnclosedLoop, CheckText::UnclosedLoop));
    }
  }
  observer.EndChannel();
  return true;
}

}  // namespace

TextPlace PlaceOfOffset(std::string_view song, std::size_t offset) {
  return PlaceWalker(song, IsUtf8Text(song)).At(offset);
}

std::optional<std::vector<SongDiagnostic>> CheckSongUnlessStopped(
    std::string_view songBytes, int32_t channelCount, CheckLanguage language,
    const std::function<bool()>& stop) {
  const std::string song(songBytes.substr(0, songBytes.find('\0')));
  const std::string_view text(song);
  CMmlSequencer sequencer;
  sequencer.m_channelCount = channelCount;
  sequencer.StartSong(song.c_str());
  sequencer.m_playing = false;

  CMmlSequencer converter;  // for the notes' rates; the checked sequencer's own outputs stay
  CheckObserver observer(text, converter, language);
  const int32_t driven = sequencer.DrivenChannelCount();
  // Channels beyond the count are checked too, for the day the count is raised.
  for (int32_t index = 0; index < CMmlSequencer::kChannelCount; ++index) {
    if (!CheckChannel(sequencer, observer, index, stop)) return std::nullopt;
  }

  std::set<Finding>& findings = observer.Findings();
  for (int32_t index = driven; index < CMmlSequencer::kChannelCount; ++index) {
    const MmlChannel& channel = sequencer.m_channels[static_cast<std::size_t>(index)];
    const auto base = static_cast<std::size_t>(channel.text - song.c_str());
    const std::string_view part = text.substr(base, static_cast<std::size_t>(channel.length));
    const std::size_t at = FirstNonBlank(part);
    if (at == std::string_view::npos) continue;
    const auto begin = static_cast<int32_t>(base + at);
    const std::string message =
        driven == 1 ? CheckMessage(CheckText::ChannelNeverPlayedOne, language, {Number(index + 1)})
                    : CheckMessage(CheckText::ChannelNeverPlayed, language,
                                   {Number(index + 1), Number(driven)});
    findings.insert(Finding{Severity::Note, Kind::NeverPlayed, begin, begin + 1, index, message});
  }
  const MmlChannel& last = sequencer.m_channels[CMmlSequencer::kChannelCount - 1];
  const auto lastEnd =
      static_cast<std::size_t>(last.text - song.c_str()) + static_cast<std::size_t>(last.length);
  if (lastEnd < text.size()) {
    const std::string_view after = text.substr(lastEnd + 1);
    if (const std::size_t at = FirstNonBlank(after); at != std::string_view::npos) {
      const auto begin = static_cast<int32_t>(lastEnd + 1 + at);
      findings.insert(Finding{Severity::Warning, Kind::NeverPlayed, begin, begin + 1, -1,
                              CheckMessage(CheckText::AfterSixteenthColon, language)});
    }
  }
  const auto [utf8At, utf8Length] = FirstUtf8Character(text);
  if (utf8At != std::string_view::npos) {
    const auto begin = static_cast<int32_t>(utf8At);
    findings.insert(Finding{Severity::Warning, Kind::Utf8Text, begin,
                            begin + static_cast<int32_t>(utf8Length), -1,
                            CheckMessage(CheckText::Utf8Text, language)});
  }
  if (std::optional<DialectMark> mark = FindDialectMark(text, language)) {
    findings.insert(Finding{Severity::Note, Kind::OtherDialect, mark->begin, mark->end, -1,
                            std::move(mark->message), 0, 0});
  }

  const std::vector<std::size_t> lineStarts = LineStarts(text);
  std::size_t polled = 0;
  for (const auto& [run, channel] : observer.IgnoredRuns()) {
    if (++polled % kStopPollEvery == 0 && stop && stop()) return std::nullopt;
    const auto begin = static_cast<std::size_t>(run.first);
    const auto end = static_cast<std::size_t>(run.second);
    std::string tempoNote;
    if (text[begin] == ';') {
      // A T later on the line, as the interpreter read it, is what the ';' was meant to hide.
      const std::size_t lineEnd = LineEnd(lineStarts, text, begin);
      const auto tempo = observer.Tempos().lower_bound(run.second);
      if (tempo != observer.Tempos().end() && static_cast<std::size_t>(tempo->first) < lineEnd) {
        tempoNote = CheckMessage(
            CheckText::CommentSetsTempo, language,
            {std::string(1, text[static_cast<std::size_t>(tempo->first)]), Number(tempo->second)});
      }
    }
    auto [message, group] = IgnoredMessage(text, begin, end, tempoNote, language);
    findings.insert(Finding{Severity::Warning, Kind::Ignored, run.first, run.second, channel,
                            std::move(message), group});
  }

  // Places in one pass, and warnings of one group on one line merged into the first of them.
  PlaceWalker places(text, utf8At != std::string_view::npos);
  std::vector<SongDiagnostic> diagnostics;
  diagnostics.reserve(findings.size());
  std::unordered_map<std::string, std::size_t> groupsOnLine;
  int32_t line = 0;
  for (const Finding& finding : findings) {
    if (++polled % kStopPollEvery == 0 && stop && stop()) return std::nullopt;
    const TextPlace place = places.At(static_cast<std::size_t>(finding.begin));
    if (place.line != line) {
      groupsOnLine.clear();
      line = place.line;
    }
    const int32_t end = std::min(finding.end, static_cast<int32_t>(text.size()));
    if (finding.group != 0 && finding.severity == Severity::Warning) {
      std::string key =
          std::to_string(finding.group) + ':' + std::to_string(static_cast<int>(finding.kind));
      if (finding.group == kMergeSameMessage) key += finding.message;
      const auto [known, fresh] = groupsOnLine.emplace(std::move(key), diagnostics.size());
      if (!fresh) {
        diagnostics[known->second].others.push_back({finding.begin, end});
        continue;
      }
    }
    SongDiagnostic diagnostic;
    diagnostic.severity = finding.severity;
    diagnostic.kind = finding.kind;
    diagnostic.begin = finding.begin;
    diagnostic.end = end;
    diagnostic.line = place.line;
    diagnostic.column = place.column;
    diagnostic.channel = finding.channel;
    diagnostic.message = finding.message;
    diagnostics.push_back(std::move(diagnostic));
  }
  for (SongDiagnostic& d : diagnostics) {
    if (d.others.empty()) continue;
    d.message += CheckMessage(CheckText::MoreOnThisLine, language,
                              {Number(static_cast<int64_t>(d.others.size()))});
  }
  return diagnostics;
}

std::vector<SongDiagnostic> CheckSong(std::string_view song, int32_t channelCount,
                                      CheckLanguage language) {
  return *CheckSongUnlessStopped(song, channelCount, language, {});
}

std::string FormatDiagnostics(std::string_view name,
                              const std::vector<SongDiagnostic>& diagnostics) {
  std::string out;
  for (const SongDiagnostic& d : diagnostics) {
    out += name;
    out += ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": ";
    out += d.severity == Severity::Warning ? "warning: " : "note: ";
    out += d.message;
    out += '\n';
  }
  return out;
}

int32_t CountWarnings(const std::vector<SongDiagnostic>& diagnostics) {
  return static_cast<int32_t>(
      std::count_if(diagnostics.begin(), diagnostics.end(),
                    [](const SongDiagnostic& d) { return d.severity == Severity::Warning; }));
}
