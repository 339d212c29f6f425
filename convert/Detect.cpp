#include "convert/Detect.h"

#include <algorithm>
#include <initializer_list>

#include "platform/codepage/CodePage932.h"

namespace {

constexpr bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }
constexpr bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsSpace(char c) { return c == ' ' || c == '\t'; }
constexpr bool IsBreak(char c) { return c == '\r' || c == '\n'; }
constexpr char Upper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool IsNoteLetter(char c) { return Upper(c) >= 'A' && Upper(c) <= 'G'; }
constexpr bool IsNameChar(char c) { return IsLetter(c) || IsDigitChar(c) || c == '$'; }
constexpr bool IsNoteValue(int64_t n) {
  return n == 1 || n == 2 || n == 4 || n == 8 || n == 16 || n == 32 || n == 64;
}

// The first place of one kind of mark.
struct Candidate {
  int32_t begin = -1;
  int32_t end = -1;
  DialectMarkKind kind = DialectMarkKind::Tie;
  std::string_view mark;
  std::string_view joiner;
  explicit operator bool() const { return begin >= 0; }
};

void Keep(Candidate& slot, std::string_view text, std::size_t begin, std::size_t end,
          DialectMarkKind kind, std::string_view joiner = {}) {
  if (slot) return;
  end = std::max(end, begin + 1);
  slot.begin = static_cast<int32_t>(begin);
  slot.end = static_cast<int32_t>(end);
  slot.kind = kind;
  slot.mark = text.substr(begin, end - begin);
  slot.joiner = joiner;
}

const Candidate* Earliest(std::initializer_list<const Candidate*> candidates) {
  const Candidate* best = nullptr;
  for (const Candidate* c : candidates) {
    if (c != nullptr && *c && (best == nullptr || c->begin < best->begin)) best = c;
  }
  return best;
}

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  if (at + word.size() > text.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (Upper(text[at + i]) != word[i]) return false;
  }
  return true;
}

// PLAY with a written string or a string variable after it (PLAY "...", PLAY M$): a BASIC
// statement wherever it stands, which no song of ours holds.
bool IsPlayStatement(std::string_view text, std::size_t at) {
  if (!StartsWithNoCase(text, at, "PLAY") || (at > 0 && IsNameChar(text[at - 1]))) return false;
  std::size_t j = at + 4;
  while (j < text.size() && IsSpace(text[j])) ++j;
  if (j < text.size() && text[j] == '"') return true;
  std::size_t k = j;
  while (k < text.size() && (IsLetter(text[k]) || IsDigitChar(text[k]))) ++k;
  return k > j && k < text.size() && text[k] == '$' && IsLetter(text[j]);
}

}  // namespace

DialectEvidence FindDialectEvidence(std::string_view text) {
  Candidate mmlAt, header, comment, part, addition, tie, volume, play, musicMode, noteNumber, pause;
  bool playStatement = false;
  int32_t partLines = 0;
  int32_t volumes = 0;
  int64_t loudest = 0;
  bool panWritten = false;      // a P that only pan reads so: signed, '=' or beyond the note values
  bool channels = false;        // ':' separates channels, which BASIC's PLAY has not
  bool separatorLines = false;  // a line that is ':' alone: a song of ours with several channels

  bool lineStart = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsBreak(c)) {
      lineStart = true;
      continue;
    }
    const bool atLineStart = lineStart;
    lineStart = false;
    // A double-byte character's trail byte can look like a letter ("ケ" is 0x83 'P').
    if (static_cast<unsigned char>(c) >= 0x80) {
      if (Cp932CharacterLength(text, i) == 2) ++i;
      continue;
    }
    if (atLineStart) {
      std::size_t first = i;
      while (first < text.size() && IsSpace(text[first])) ++first;
      if (first < text.size() && text[first] == ':') {
        std::size_t rest = first;
        while (rest < text.size() && (text[rest] == ':' || IsSpace(text[rest]))) ++rest;
        if (rest == text.size() || IsBreak(text[rest])) separatorLines = true;
      }
      if (first < text.size() && text[first] == ';') {
        Keep(comment, text, first, first + 1, DialectMarkKind::Comment);
      }
      if (c == '#' && i + 1 < text.size() && IsLetter(text[i + 1])) {
        std::size_t end = i + 1;
        while (end < text.size() && IsLetter(text[end])) ++end;
        Keep(header, text, i, end, DialectMarkKind::Header);
      }
      // Part letters: up to three capitals, a blank, then the part's lower-case commands.
      std::size_t letters = i;
      while (letters < text.size() && letters - i < 4 && IsUpper(text[letters])) ++letters;
      if (letters > i && letters - i <= 3 && letters < text.size() && IsSpace(text[letters])) {
        std::size_t next = letters;
        while (next < text.size() && IsSpace(text[next])) ++next;
        if (next < text.size() && (IsLower(text[next]) || text[next] == '@')) {
          ++partLines;
          Keep(part, text, i, letters, DialectMarkKind::Part);
        }
      }
      std::size_t word = i;
      while (word < text.size() && (IsDigitChar(text[word]) || IsSpace(text[word]))) ++word;
      if (StartsWithNoCase(text, word, "PLAY") &&
          (word + 4 >= text.size() || !IsLetter(text[word + 4]))) {
        Keep(play, text, word, word + 4, DialectMarkKind::Play);
      }
    }
    if (c == ':') channels = true;
    // A ';' after a blank starts a comment when words follow it ("cde ; verse"), not when it is
    // one stray byte among others.
    if (c == ';' && i > 0 && IsSpace(text[i - 1])) {
      std::size_t next = i + 1;
      while (next < text.size() && IsSpace(text[next])) ++next;
      if (next < text.size() && IsLetter(text[next])) {
        Keep(comment, text, i, i + 1, DialectMarkKind::Comment);
      }
    }
    if ((c == 'P' || c == 'p') && IsPlayStatement(text, i)) {
      playStatement = true;
      Keep(play, text, i, i + 4, DialectMarkKind::Play);
    }
    if ((c == 'M' || c == 'm') && StartsWithNoCase(text, i, "MML@")) {
      Keep(mmlAt, text, i, i + 4, DialectMarkKind::MmlAt);
    }
    // MN, ML, MS, MF, MB standing as a command: not inside a word, followed by a blank, a digit
    // or another command.
    if ((c == 'M' || c == 'm') && i + 1 < text.size() && !(i > 0 && IsLetter(text[i - 1]))) {
      const char mode = Upper(text[i + 1]);
      const char after = i + 2 < text.size() ? Upper(text[i + 2]) : ' ';
      if ((mode == 'N' || mode == 'L' || mode == 'S' || mode == 'B' || mode == 'F') &&
          (!IsLetter(after) ||
           std::string_view("ABCDEFGLNOPT").find(after) != std::string_view::npos)) {
        Keep(musicMode, text, i, i + 2, DialectMarkKind::MusicMode);
      }
    }
    const bool afterLetter = i > 0 && IsLetter(text[i - 1]);
    if (c == 'V' || c == 'v' || c == 'P' || c == 'p' || c == 'N' || c == 'n') {
      std::size_t end = i + 1;
      int64_t value = 0;
      while (end < text.size() && IsDigitChar(text[end])) {
        value = std::min<int64_t>(value * 10 + (text[end] - '0'), 1'000'000);
        ++end;
      }
      const bool digits = end > i + 1;
      const char command = Upper(c);
      if (command == 'V' && digits) {
        ++volumes;
        loudest = std::max(loudest, value);
        Keep(volume, text, i, end, DialectMarkKind::Volume);
      } else if (command == 'P') {
        if (digits && IsNoteValue(value)) {
          while (end < text.size() && text[end] == '.') ++end;
          Keep(pause, text, i, end, DialectMarkKind::Pause);
        } else if (!afterLetter) {
          panWritten = true;
        }
      } else if (command == 'N' && digits && !afterLetter) {
        Keep(noteNumber, text, i, end, DialectMarkKind::NoteNumber);
      }
    }
    if (IsNoteLetter(c) && !afterLetter) {
      // A note's length with another added: c4+16, c4^8.
      std::size_t at = i + 1;
      if (at < text.size() && (text[at] == '+' || text[at] == '-' || text[at] == '#')) ++at;
      const std::size_t digits = at;
      while (at < text.size() && IsDigitChar(text[at])) ++at;
      while (at < text.size() && text[at] == '.') ++at;
      if (at > digits && at + 1 < text.size() && (text[at] == '+' || text[at] == '^') &&
          IsDigitChar(text[at + 1])) {
        std::size_t end = at + 1;
        while (end < text.size() && IsDigitChar(text[end])) ++end;
        Keep(addition, text, i, end, DialectMarkKind::Addition, text.substr(at, 1));
      }
    }
    if (c == '&' && i > 0 &&
        (IsDigitChar(text[i - 1]) || IsLetter(text[i - 1]) || text[i - 1] == '.')) {
      std::size_t next = i + 1;
      while (next < text.size() && IsSpace(text[next])) ++next;
      if (next < text.size() && IsNoteLetter(text[next])) {
        Keep(tie, text, i, i + 1, DialectMarkKind::Tie);
      }
    }
  }

  // The surest marks first: MML@ and PLAY statements are no text of ours; lines of ':' alone
  // are ours (other players do not separate channels so); then what only other players write.
  const bool pauses = pause && !panWritten && !channels;
  const bool scaledVolumes = volumes >= 2 && loudest <= 15;
  const Candidate* const scaled = scaledVolumes ? &volume : nullptr;
  Dialect dialect = Dialect::Ours;
  const Candidate* mark = nullptr;
  auto basic = [&] {
    dialect = Dialect::QBasic;
    mark = Earliest({&play, &musicMode, &noteNumber, pauses ? &pause : nullptr});
  };
  auto chip = [&] {
    dialect = Dialect::Chip;
    mark = Earliest({&header, &comment, partLines >= 2 ? &part : nullptr, &addition, &tie, scaled});
  };
  if (mmlAt) {
    dialect = Dialect::MmlAt;
    mark = &mmlAt;
  } else if (playStatement) {
    basic();
  } else if (separatorLines) {
    // ours
  } else if (header || comment || partLines >= 2 || addition) {
    chip();
  } else if (play || musicMode || pauses) {
    basic();
  } else if (tie || scaledVolumes) {
    chip();
  }
  DialectEvidence evidence;
  if (mark == nullptr) return evidence;
  evidence.dialect = dialect;
  evidence.kind = mark->kind;
  evidence.begin = mark->begin;
  evidence.end = mark->end;
  evidence.mark = std::string(mark->mark);
  evidence.joiner = std::string(mark->joiner);
  return evidence;
}

Dialect DetectDialect(std::string_view text) { return FindDialectEvidence(text).dialect; }
