#include "app/check/DialectMarks.h"

#include "convert/Detect.h"

namespace {

using res::CheckText;

CheckText Explanation(DialectMarkKind kind) {
  switch (kind) {
    case DialectMarkKind::Pause:
      return CheckText::PauseMark;
    case DialectMarkKind::Play:
      return CheckText::PlayMark;
    case DialectMarkKind::MusicMode:
      return CheckText::MusicModeMark;
    case DialectMarkKind::NoteNumber:
      return CheckText::NoteNumberMark;
    case DialectMarkKind::MmlAt:
      return CheckText::MmlAtMark;
    case DialectMarkKind::Header:
      return CheckText::HeaderMark;
    case DialectMarkKind::Comment:
      return CheckText::CommentMark;
    case DialectMarkKind::Part:
      return CheckText::PartMark;
    case DialectMarkKind::Volume:
      return CheckText::VolumeMark;
    case DialectMarkKind::Addition:
      return CheckText::AdditionMark;
    case DialectMarkKind::Tie:
      break;
  }
  return CheckText::TieMark;
}

CheckText NameOf(Dialect dialect) {
  switch (dialect) {
    case Dialect::QBasic:
      return CheckText::QBasic;
    case Dialect::MmlAt:
      return CheckText::MmlAt;
    case Dialect::Chip:
    case Dialect::Ours:
      break;
  }
  return CheckText::Chip;
}

}  // namespace

std::optional<DialectMark> FindDialectMark(std::string_view text, CheckLanguage language) {
  const DialectEvidence evidence = FindDialectEvidence(text);
  if (evidence.dialect == Dialect::Ours) return std::nullopt;
  DialectMark found;
  found.dialect = DialectOptionName(evidence.dialect);
  found.begin = evidence.begin;
  found.end = evidence.end;
  const std::string explanation =
      CheckMessage(Explanation(evidence.kind), language, {evidence.mark, evidence.joiner});
  found.message =
      CheckMessage(CheckText::LooksLike, language,
                   {CheckMessage(NameOf(evidence.dialect), language), explanation, found.dialect});
  return found;
}
