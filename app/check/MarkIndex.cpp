#include "app/check/MarkIndex.h"

#include <algorithm>

MarkIndex::MarkIndex(const std::vector<SongDiagnostic>& diagnostics,
                     const std::vector<int>& positions) {
  const auto place = [&positions](int32_t offset) {
    if (positions.empty()) return 0;
    const auto at = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(offset, 0)), 0,
                                            positions.size() - 1);
    return positions[at];
  };
  for (std::size_t i = 0; i < diagnostics.size(); ++i) {
    const SongDiagnostic& d = diagnostics[i];
    auto add = [&](int32_t begin, int32_t end) {
      const int from = place(begin);
      const int to = std::max(place(end), from + 1);
      m_spans.push_back({from, to, i});
      m_longest = std::max(m_longest, to - from);
    };
    add(d.begin, d.end);
    for (const SongDiagnostic::Span& other : d.others) add(other.begin, other.end);
  }
  std::stable_sort(m_spans.begin(), m_spans.end(),
                   [](const MarkSpan& a, const MarkSpan& b) { return a.from < b.from; });
}

std::vector<MarkSpan> MarkIndex::In(int from, int to, std::size_t limit) const {
  std::vector<MarkSpan> found;
  const int earliest = from - m_longest;
  auto it = std::lower_bound(m_spans.begin(), m_spans.end(), earliest,
                             [](const MarkSpan& span, int value) { return span.from < value; });
  for (; it != m_spans.end() && it->from < to && found.size() < limit; ++it) {
    if (it->to > from) found.push_back(*it);
  }
  return found;
}
