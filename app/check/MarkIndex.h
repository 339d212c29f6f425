#pragma once
// Which of many marks lie in a range of the editor's text, so that only those on screen need
// drawing: a 200 KB song of one line can hold a hundred thousand of them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/check/SongCheck.h"

struct MarkSpan {
  int from = 0;  // editor positions, to above from
  int to = 0;
  std::size_t diagnostic = 0;  // index of the diagnostic it belongs to
};

class MarkIndex {
 public:
  MarkIndex() = default;
  // Every place of every diagnostic (its own and those it stands for) in editor positions;
  // positions maps a byte offset of the checked text to its editor position (one past the end
  // included).
  MarkIndex(const std::vector<SongDiagnostic>& diagnostics, const std::vector<int>& positions);

  // The spans that overlap [from, to), in text order, at most limit of them.
  std::vector<MarkSpan> In(int from, int to, std::size_t limit) const;
  // The spans holding position.
  std::vector<MarkSpan> At(int position) const { return In(position, position + 1, SIZE_MAX); }
  std::size_t size() const { return m_spans.size(); }

 private:
  std::vector<MarkSpan> m_spans;  // by from
  int m_longest = 0;              // the longest span, for the search back from a range's start
};
