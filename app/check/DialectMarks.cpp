#include "app/check/DialectMarks.h"

#include <algorithm>

#include "platform/codepage/CodePage932.h"

namespace {

using res::CheckText;

constexpr bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }
constexpr bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsSpace(char c) { return c == ' ' || c == '\t'; }
constexpr bool IsBreak(char c) { return c == '\r' || c == '\n'; }
constexpr char Upper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool IsNoteLetter(char c) { return Upper(c) >= 'A' && Upper(c) <= 'G'; }
constexpr bool IsNoteValue(int64_t n) {
  return n == 1 || n == 2 || n == 4 || n == 8 || n == 16 || n == 32 || n == 64;
}

// The first place of one kind of mark.
struct Candidate {
  int32_t begin = -1;
  int32_t end = -1;
  CheckText text = CheckText::TieMark;
  std::string first;   // %1 of the mark's explanation
  std::string second;  // %2
  explicit operator bool() const { return begin >= 0; }
};

void Keep(Candidate& slot, std::size_t begin, std::size_t end, CheckText text,
          std::string_view first, std::string_view second = {}) {
  if (slot) return;
  slot.begin = static_cast<int32_t>(begin);
  slot.end = static_cast<int32_t>(std::max(end, begin + 1));
  slot.text = text;
  slot.first = std::string(first);
  slot.second = std::string(second);
}

const Candidate* Earliest(std::initializer_list<const Candidate*> candidates) {
  const Candidate* best = nullptr;
  for (const Candidate* c : candidates) {
    if (*c && (best == nullptr || c->begin < best->begin)) best = c;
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

}  // namespace

std::optional<DialectMark> FindDialectMark(std::string_view text, CheckLanguage language) {
  Candidate mmlAt, header, comment, part, addition, tie, volume, play, musicMode, noteNumber, pause;
  int32_t partLines = 0;
  int32_t volumes = 0;
  int64_t loudest = 0;
  bool panWritten = false;  // a P that only pan reads so: signed, '=' or beyond the note values
  bool channels = false;    // ':' separates channels, which BASIC's PLAY has not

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
      if (c == '#' && i + 1 < text.size() && IsLetter(text[i + 1])) {
        std::size_t end = i + 1;
        while (end < text.size() && IsLetter(text[end])) ++end;
        Keep(header, i, end, CheckText::HeaderMark, text.substr(i, end - i));
      }
      // Part letters: up to three capitals, a blank, then the part's lower-case commands.
      std::size_t letters = i;
      while (letters < text.size() && letters - i < 4 && IsUpper(text[letters])) ++letters;
      if (letters > i && letters - i <= 3 && letters < text.size() && IsSpace(text[letters])) {
        std::size_t next = letters;
        while (next < text.size() && IsSpace(text[next])) ++next;
        if (next < text.size() && (IsLower(text[next]) || text[next] == '@')) {
          ++partLines;
          Keep(part, i, letters, CheckText::PartMark, text.substr(i, letters - i));
        }
      }
      std::size_t word = i;
      while (word < text.size() && (IsDigitChar(text[word]) || IsSpace(text[word]))) ++word;
      if (StartsWithNoCase(text, word, "PLAY") &&
          (word + 4 >= text.size() || !IsLetter(text[word + 4]))) {
        Keep(play, word, word + 4, CheckText::PlayMark, text.substr(word, 4));
      }
    }
    if (c == ':') channels = true;
    if (c == ';' && (atLineStart || (i > 0 && IsSpace(text[i - 1])))) {
      Keep(comment, i, i + 1, CheckText::CommentMark, ";");
    }
    if ((c == 'M' || c == 'm') && StartsWithNoCase(text, i, "MML@")) {
      Keep(mmlAt, i, i + 4, CheckText::MmlAtMark, text.substr(i, 4));
    }
    if ((c == 'M' || c == 'm') && i + 1 < text.size()) {
      const char mode = Upper(text[i + 1]);
      if ((mode == 'N' || mode == 'L' || mode == 'S' || mode == 'B' || mode == 'F') &&
          !(i > 0 && IsLetter(text[i - 1]) && Upper(text[i - 1]) == 'M')) {
        Keep(musicMode, i, i + 2, CheckText::MusicModeMark, text.substr(i, 2));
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
        Keep(volume, i, end, CheckText::VolumeMark, text.substr(i, end - i));
      } else if (command == 'P') {
        if (digits && IsNoteValue(value)) {
          while (end < text.size() && text[end] == '.') ++end;
          Keep(pause, i, end, CheckText::PauseMark, text.substr(i, end - i));
        } else if (!afterLetter) {
          panWritten = true;
        }
      } else if (command == 'N' && digits && !afterLetter) {
        Keep(noteNumber, i, end, CheckText::NoteNumberMark, text.substr(i, end - i));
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
        Keep(addition, i, end, CheckText::AdditionMark, text.substr(i, end - i),
             text.substr(at, 1));
      }
    }
    if (c == '&' && i > 0 &&
        (IsDigitChar(text[i - 1]) || IsLetter(text[i - 1]) || text[i - 1] == '.')) {
      std::size_t next = i + 1;
      while (next < text.size() && IsSpace(text[next])) ++next;
      if (next < text.size() && IsNoteLetter(text[next])) {
        Keep(tie, i, i + 1, CheckText::TieMark, "&");
      }
    }
  }

  const char* dialect = nullptr;
  CheckText name = CheckText::Chip;
  const Candidate* mark = nullptr;
  const bool pauses = pause && !panWritten && !channels;
  const bool scaledVolumes = volumes >= 2 && loudest <= 15;
  if (mmlAt) {
    dialect = "mmlat";
    name = CheckText::MmlAt;
    mark = &mmlAt;
  } else if (header || comment || partLines >= 2 || addition) {
    dialect = "chip";
    mark = Earliest({&header, &comment, partLines >= 2 ? &part : &header, &addition, &tie,
                     scaledVolumes ? &volume : &header});
  } else if (play || musicMode || pauses) {
    dialect = "qbasic";
    name = CheckText::QBasic;
    mark = Earliest({&play, &musicMode, &noteNumber, pauses ? &pause : &play});
  } else if (tie || scaledVolumes) {
    dialect = "chip";
    mark = Earliest({&tie, scaledVolumes ? &volume : &tie});
  }
  if (dialect == nullptr || mark == nullptr) return std::nullopt;

  DialectMark found;
  found.dialect = dialect;
  found.begin = mark->begin;
  found.end = mark->end;
  const std::string explanation = CheckMessage(mark->text, language, {mark->first, mark->second});
  found.message = CheckMessage(CheckText::LooksLike, language,
                               {CheckMessage(name, language), explanation, dialect});
  return found;
}
