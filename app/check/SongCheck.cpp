#include "app/check/SongCheck.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "platform/codepage/CodePage932.h"
#include "platform/dsound/DirectSound.h"
#include "sequencer/MmlInterpreter.h"

using namespace orvel::sequencer;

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

// Bytes quoted for a message: printable ASCII as it stands, anything else by its value, so the
// line stays readable whatever the terminal's encoding.
std::string Quote(std::string_view bytes) {
  constexpr std::size_t kShown = 16;
  const bool printable =
      std::all_of(bytes.begin(), bytes.end(), [](char c) { return c > 0x20 && c < 0x7F; });
  if (printable) {
    std::string quoted = "'" + std::string(bytes.substr(0, kShown)) + "'";
    if (bytes.size() > kShown) quoted.insert(quoted.size() - 1, "...");
    return quoted;
  }
  std::string listed = "the byte";
  if (bytes.size() > 1) listed += "s";
  for (std::size_t i = 0; i < std::min<std::size_t>(bytes.size(), 4); ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02X", static_cast<unsigned char>(bytes[i]));
    listed += hex;
  }
  if (bytes.size() > 4) listed += " ...";
  return listed;
}

const char* ValueName(unsigned char command) {
  switch (command) {
    case 'O':
      return "octave";
    case 'K':
      return "key";
    case 'V':
      return "volume";
    case 'P':
      return "pan";
    case 'T':
      return "tempo";
    default:
      return "value";
  }
}

// What the observer found, in offsets into the song; the messages are written later, when the
// whole text is known.
struct Finding {
  Severity severity;
  Kind kind;
  int32_t begin;
  int32_t end;
  int32_t channel;
  std::string message;
  bool operator<(const Finding& other) const {
    return std::tie(begin, severity, end, message) <
           std::tie(other.begin, other.severity, other.end, other.message);
  }
};

class CheckObserver {
 public:
  CheckObserver(std::string_view song, CMmlSequencer& sequencer)
      : m_song(song), m_sequencer(sequencer) {}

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

  // The interpreter's hooks.
  void Command(const MmlChannel&, int32_t start, unsigned char command) {
    ++m_commands;
    m_command = command;
    m_commandStart = start;
    if (m_stepFirstCommand < 0) m_stepFirstCommand = start;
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
          Quote(m_song.substr(at, 1)) + " starts a double-byte character, which takes the " +
              Quote(m_song.substr(at + 1, 1)) + " after it along: that command is not read");
      return;
    }
    AddIgnored(start, channel.position);
  }

  void Value(const MmlChannel& channel, const ValueRead& read) {
    const int32_t end = channel.position;
    if (m_command == 'T')
      m_tempos.emplace(m_base + m_commandStart, std::clamp(read.result, 10, 300));
    const std::string name = ValueName(m_command);
    if (read.absolute && !read.digits) {
      switch (m_command) {
        case 'T':
          Add(Severity::Warning, Kind::MissingNumber, m_commandStart, end,
              "'T' without a number sets the tempo to 10");
          return;
        case 'V':
          Add(Severity::Warning, Kind::MissingNumber, m_commandStart, end,
              "'V' without a number sets the volume to 0");
          return;
        case 'O':
          Add(Severity::Warning, Kind::MissingNumber, m_commandStart, end,
              "'O' without a number sets the octave to 0");
          return;
        default:
          return;
      }
    }
    const std::string range = std::to_string(read.min) + " to " + std::to_string(read.max);
    if (!read.absolute) {
      const int64_t wanted = int64_t{read.current} + read.number;
      if (wanted < read.min || wanted > read.max) {
        Add(Severity::Warning, Kind::Clamped, m_commandStart, end,
            name + " " + std::to_string(wanted) + " is beyond " + range + ": held at " +
                std::to_string(read.result));
      }
      return;
    }
    if (read.number >= read.min && read.number <= read.max) return;
    if (m_command == 'T') {
      Add(Severity::Warning, Kind::Clamped, m_commandStart, end,
          "tempo " + std::to_string(read.number) + " is beyond " + range + ": played at " +
              std::to_string(std::clamp(read.result, 10, 300)));
    } else {
      Add(Severity::Warning, Kind::BeyondBounds, m_commandStart, end,
          name + " " + std::to_string(read.number) + " is beyond " + range +
              ": stored as written, and a relative change brings it back within the range");
    }
  }

  void Length(const MmlChannel& channel, const LengthRead& read) {
    if (!read.absolute || read.equals) return;
    const int32_t end = channel.position;
    if (m_command == 'L' && !read.digits) {
      Add(Severity::Warning, Kind::MissingNumber, m_commandStart, end,
          "'L' without a number leaves the default length unchanged");
      return;
    }
    if (LengthTableTicks(read.number) != 0) return;
    const std::string value = std::to_string(read.number);
    if (m_command == 'L') {
      Add(Severity::Warning, Kind::LengthNotInTable, m_commandStart, end,
          "length " + value +
              " is not one of 1, 2, 4, 8, 16: the default length stays as it was; 'L=" + value +
              "' would set " + value + " ticks");
    } else {
      Add(Severity::Warning, Kind::LengthNotInTable, m_commandStart, end,
          "length " + value + " is not one of 1, 2, 4, 8, 16: played with the default length (" +
              std::to_string(channel.defaultLength) + " ticks)");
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
    const std::string limits = std::to_string(min) + " to " + std::to_string(max) + " Hz";
    if (rate == 0) {
      Add(Severity::Warning, Kind::UnplayableRate, m_commandStart, channel.position,
          "this note is too low for the device (" + limits + "): it plays at its voice's own rate");
    } else {
      Add(Severity::Warning, Kind::UnplayableRate, m_commandStart, channel.position,
          "this note's rate, " + std::to_string(rate) + " Hz, is beyond what the device plays (" +
              limits + "): it keeps the pitch its slot had");
    }
  }

  void LoopTooDeep(const MmlChannel& channel, int32_t start) {
    Add(Severity::Warning, Kind::LoopTooDeep, start, channel.position,
        "'[' beyond 16 open loops opens none: it is dropped, and the last note sounds again for "
        "one tick");
  }

  void LoopEnd(const MmlChannel& channel, int32_t start, int32_t count, bool open, bool jumped) {
    if (!open) {
      Add(Severity::Warning, Kind::UnmatchedLoopEnd, start, channel.position,
          "']' with no '[' open: ignored with its count");
      return;
    }
    if (jumped && count == 0) {
      ++m_endlessJumps;
      Add(Severity::Note, Kind::EndlessLoop, start, channel.position,
          "']' without a count repeats its loop forever: the channel never ends");
    }
  }

  // Channel-relative positions; the driver's findings go through here too.
  void Add(Severity severity, Kind kind, int32_t begin, int32_t end, std::string message) {
    m_findings.insert(Finding{severity, kind, m_base + begin, m_base + std::max(end, begin + 1),
                              m_channel, std::move(message)});
  }

  std::set<Finding>& Findings() { return m_findings; }
  const std::map<std::pair<int32_t, int32_t>, int32_t>& IgnoredRuns() const { return m_runs; }
  const std::map<int32_t, int32_t>& Tempos() const { return m_tempos; }

 private:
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

// The message for a run of ignored bytes.
std::string IgnoredMessage(std::string_view run, const std::string& tempoNote) {
  const auto first = static_cast<unsigned char>(run.front());
  const std::string quoted = Quote(run);
  // A quoted run is one thing; a list of byte values is several.
  const bool several = quoted.front() != '\'' && run.size() > 1;
  const std::string is = several ? " are" : " is";
  switch (first) {
    case ';': {
      std::string message =
          "';' is not a comment: it is ignored, and what follows it on the line is played";
      if (!tempoNote.empty()) message += "; " + tempoNote;
      return message;
    }
    case '&':
    case '^':
      return quoted + is +
             " ignored: notes cannot be tied; a longer length ('L=n' ticks, or a dot) makes a "
             "longer note";
    case '@':
      return quoted + is + " ignored: the voices are chosen in the settings file, not in the song";
    case '=':
      return quoted + is + " ignored: only O, K, L, V, P and T take '='";
    case '.':
      return quoted + is + " ignored: a dot counts only right after a length's digits";
    case '+':
    case '-':
    case '#':
      return quoted + is + " ignored: a note takes one sharp or flat, right after its letter";
    default:
      break;
  }
  if (first >= '0' && first <= '9') {
    return quoted + is +
           " ignored: a number counts only right after its command (a rest's length right after "
           "the R)";
  }
  return quoted + (several ? " are no commands: ignored" : " is not a command: ignored");
}

// The first byte of text that is not blank, as an offset into it; npos for none.
std::size_t FirstNonBlank(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsBlank(static_cast<unsigned char>(text[i]))) return i;
  }
  return std::string_view::npos;
}

// The first character that is a UTF-8 sequence of two or more bytes, when the whole text is
// valid UTF-8; npos otherwise (code page 932 text is almost never valid UTF-8).
std::pair<std::size_t, std::size_t> FirstUtf8Character(std::string_view text) {
  std::size_t first = std::string_view::npos;
  std::size_t firstLength = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    uint32_t value = byte;
    if (byte < 0x80) {
      ++i;
      continue;
    }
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
      return {std::string_view::npos, 0};
    }
    if (i + length > text.size()) return {std::string_view::npos, 0};
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0u) != 0x80u) return {std::string_view::npos, 0};
      value = value << 6 | (next & 0x3Fu);
    }
    const uint32_t lowest = length == 2 ? 0x80u : length == 3 ? 0x800u : 0x10000u;
    if (value < lowest || value > 0x10FFFFu || (value >= 0xD800u && value <= 0xDFFFu))
      return {std::string_view::npos, 0};
    if (first == std::string_view::npos) {
      first = i;
      firstLength = length;
    }
    i += length;
  }
  return {first, firstLength};
}

void CheckChannel(CMmlSequencer& sequencer, CheckObserver& observer, int32_t index) {
  MmlChannel& channel = sequencer.m_channels[static_cast<std::size_t>(index)];
  if (channel.length <= 0) return;
  MmlInterpreter<CheckObserver> interpreter(sequencer, observer);
  observer.BeginChannel(index, channel);
  const int64_t cap = std::max(kMinCommandsPerChannel, kCommandsPerTextByte * channel.length);
  while (channel.position < channel.length) {
    observer.BeginStep(channel);
    if (!interpreter.RunStep(channel)) {
      const int32_t at =
          channel.loopDepth > 0
              ? channel.loopStarts[static_cast<std::size_t>(channel.loopDepth - 1)] - 1
              : channel.position;
      const std::string budget = std::to_string(CMmlSequencer::kStepCommandBudget);
      observer.Add(
          Severity::Warning, Kind::RunawayStep, at, at + 1,
          channel.loopDepth > 0
              ? "this loop never reaches a note or rest: the channel stops here"
              : "more than " + budget + " commands without a note or rest: the channel stops here");
      break;
    }
    const bool silent = channel.silent != 0 || observer.LastNoteCut();
    if (!observer.Sounded() && !silent && channel.position >= channel.length) {
      int32_t at = observer.StepFirstCommand();
      if (at < 0 || at >= channel.length) at = observer.StepStart();
      observer.Add(Severity::Note, Kind::LastNoteRepeated, at, at + 1,
                   "the channel ends without a note or rest here: by this dialect's rule its last "
                   "note sounds "
                   "again for one tick (end with a rest to avoid it)");
    }
    if (observer.EndlessJumps() >= kEndlessPassesFollowed || observer.Commands() > cap) break;
  }
  observer.EndChannel();
}

}  // namespace

namespace {

// Where each line starts, so that a place costs a search and its own line's characters.
class LineIndex {
 public:
  explicit LineIndex(std::string_view song) : m_song(song) {
    m_starts.push_back(0);
    for (std::size_t i = 0; i < song.size(); ++i) {
      if (song[i] == '\n') m_starts.push_back(i + 1);
    }
  }
  TextPlace Place(std::size_t offset) const {
    offset = std::min(offset, m_song.size());
    const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    const std::size_t from = *(next - 1);
    TextPlace place;
    place.line = static_cast<int32_t>(next - m_starts.begin());
    for (std::size_t i = from; i < offset; i += Cp932CharacterLength(m_song, i)) ++place.column;
    return place;
  }

 private:
  std::string_view m_song;
  std::vector<std::size_t> m_starts;
};

}  // namespace

TextPlace PlaceOfOffset(std::string_view song, std::size_t offset) {
  return LineIndex(song).Place(offset);
}

std::vector<SongDiagnostic> CheckSong(std::string_view songBytes, int32_t channelCount) {
  const std::string song(songBytes.substr(0, songBytes.find('\0')));
  const std::string_view text(song);
  CMmlSequencer sequencer;
  sequencer.m_channelCount = channelCount;
  sequencer.StartSong(song.c_str());
  sequencer.m_playing = false;

  CMmlSequencer converter;  // for the notes' rates; the checked sequencer's own outputs stay
  CheckObserver observer(text, converter);
  const int32_t driven = sequencer.DrivenChannelCount();
  for (int32_t index = 0; index < driven; ++index) CheckChannel(sequencer, observer, index);

  std::set<Finding>& findings = observer.Findings();
  // Channels that are split but never driven, and what follows the sixteenth ':'.
  for (int32_t index = driven; index < CMmlSequencer::kChannelCount; ++index) {
    const MmlChannel& channel = sequencer.m_channels[static_cast<std::size_t>(index)];
    const auto base = static_cast<std::size_t>(channel.text - song.c_str());
    const std::string_view part = text.substr(base, static_cast<std::size_t>(channel.length));
    const std::size_t at = FirstNonBlank(part);
    if (at == std::string_view::npos) continue;
    const auto begin = static_cast<int32_t>(base + at);
    findings.insert(Finding{Severity::Warning, Kind::NeverPlayed, begin, begin + 1, index,
                            "channel " + std::to_string(index + 1) +
                                " is never played: " + std::to_string(driven) + " channel" +
                                (driven == 1 ? " is" : "s are") + " driven"});
  }
  const MmlChannel& last = sequencer.m_channels[CMmlSequencer::kChannelCount - 1];
  const auto lastEnd =
      static_cast<std::size_t>(last.text - song.c_str()) + static_cast<std::size_t>(last.length);
  if (lastEnd < text.size()) {
    const std::string_view after = text.substr(lastEnd + 1);
    if (const std::size_t at = FirstNonBlank(after); at != std::string_view::npos) {
      const auto begin = static_cast<int32_t>(lastEnd + 1 + at);
      findings.insert(Finding{Severity::Warning, Kind::NeverPlayed, begin, begin + 1, -1,
                              "text after the 16th ':' is never played"});
    }
  }
  if (const auto [at, length] = FirstUtf8Character(text); at != std::string_view::npos) {
    const auto begin = static_cast<int32_t>(at);
    findings.insert(Finding{
        Severity::Warning, Kind::Utf8Text, begin, begin + static_cast<int32_t>(length), -1,
        "the text is UTF-8, not code page 932: each character reads as other bytes, which can "
        "take the command after it along"});
  }

  for (const auto& [run, channel] : observer.IgnoredRuns()) {
    const auto begin = static_cast<std::size_t>(run.first);
    const auto end = static_cast<std::size_t>(run.second);
    const std::string_view bytes = text.substr(begin, end - begin);
    std::string tempoNote;
    if (bytes.front() == ';') {
      // A T later on the line, as the interpreter read it, is what the ';' was meant to hide.
      const std::size_t lineEnd = std::min(text.find('\n', end), text.size());
      const auto tempo = observer.Tempos().lower_bound(run.second);
      if (tempo != observer.Tempos().end() && static_cast<std::size_t>(tempo->first) < lineEnd) {
        tempoNote = "the '" + std::string(1, text[static_cast<std::size_t>(tempo->first)]) +
                    "' on this line sets the tempo to " + std::to_string(tempo->second);
      }
    }
    findings.insert(Finding{Severity::Warning, Kind::Ignored, run.first, run.second, channel,
                            IgnoredMessage(bytes, tempoNote)});
  }

  const LineIndex lines(text);
  std::vector<SongDiagnostic> diagnostics;
  diagnostics.reserve(findings.size());
  for (const Finding& finding : findings) {
    SongDiagnostic diagnostic;
    diagnostic.severity = finding.severity;
    diagnostic.kind = finding.kind;
    diagnostic.begin = finding.begin;
    diagnostic.end = std::min(finding.end, static_cast<int32_t>(text.size()));
    const TextPlace place = lines.Place(static_cast<std::size_t>(finding.begin));
    diagnostic.line = place.line;
    diagnostic.column = place.column;
    diagnostic.channel = finding.channel;
    diagnostic.message = finding.message;
    diagnostics.push_back(std::move(diagnostic));
  }
  return diagnostics;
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
