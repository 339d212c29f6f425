#include "platform/mixer/PeakLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/mixer/Float8.h"

namespace {

// A deficit this small leaves the gain at 1.0f; it is dropped, so the gain becomes exactly one.
constexpr double kNegligible = 1e-9;
// The level a need brings its peak to: a hair under the ceiling, so that rounding the gain and
// the product to float never takes a sample past it.
constexpr double kTarget = PeakLimiter::kCeiling * (1.0 - 1e-6);

}  // namespace

PeakLimiter::PeakLimiter(std::uint32_t rate, std::size_t maxFrames)
    : m_lookAhead(static_cast<std::size_t>(std::lround(kLookAheadSeconds * rate / 2.0)) * 2),
      m_release(std::exp(-1.0 / (kReleaseSeconds * rate))),
      m_left(m_lookAhead + maxFrames, 0.0f),
      m_right(m_lookAhead + maxFrames, 0.0f),
      m_peaks(maxFrames, 0.0f),
      m_gains(maxFrames, 1.0f),
      m_needs(m_lookAhead + 2),
      // Two means of lookAhead / 2 + 1 frames span lookAhead + 1 frames together: a frame's gain
      // is made of the deficits of itself and the lookAhead frames before it, each of which
      // looked at least as far ahead as this frame.
      m_span(m_lookAhead / 2 + 1),
      m_firstValues(m_span, 0.0),
      m_secondValues(m_span, 0.0) {}

void PeakLimiter::Gains(const float* peaks, std::size_t frames, float* gains) {
  const std::size_t capacity = m_needs.size();
  const auto wrap = [capacity](std::size_t i) { return i >= capacity ? i - capacity : i; };
  const auto lookAhead = static_cast<std::int64_t>(m_lookAhead);
  const double scale = 1.0 / static_cast<double>(m_span);
  // The state in locals, so that the loop keeps it in registers.
  std::int64_t now = m_time;
  double deficit = m_deficit;
  double firstSum = m_firstSum, secondSum = m_secondSum;
  std::size_t next = m_next;
  std::size_t first = m_needsFirst, count = m_needsCount;
  std::int64_t lastDeficit = m_lastDeficit;
  Need* needs = m_needs.data();
  double* firstValues = m_firstValues.data();
  double* secondValues = m_secondValues.data();
  for (std::size_t n = 0; n < frames; ++n, ++now) {
    // The frame coming in: what it needs replaces every need queued after the lowest that is
    // still lower.
    if (peaks[n] > kCeiling) {
      const auto gain = static_cast<float>(kTarget / peaks[n]);
      while (count > 0 && needs[wrap(first + count - 1)].gain >= gain) --count;
      needs[wrap(first + count)] = Need{now, gain};
      ++count;
    }
    // The frame leaving sees the look-ahead's frames from itself on.
    while (count > 0 && needs[first].time < now - lookAhead) {
      first = wrap(first + 1);
      --count;
    }
    const double need = count > 0 ? 1.0 - static_cast<double>(needs[first].gain) : 0.0;
    deficit = std::max(need, deficit * m_release);
    if (deficit < kNegligible) deficit = 0.0;
    if (deficit != 0.0) lastDeficit = now;
    const double firstMean = (firstSum += deficit - firstValues[next]) * scale;
    firstValues[next] = deficit;
    secondSum += firstMean - secondValues[next];
    secondValues[next] = firstMean;
    if (++next == m_span) next = 0;
    gains[n] = static_cast<float>(1.0 - secondSum * scale);
  }
  // Both means past the last deficit: they are zero, and the sums exactly so.
  if (now - lastDeficit > 2 * static_cast<std::int64_t>(m_span)) firstSum = secondSum = 0.0;
  m_lastDeficit = lastDeficit;
  m_time = now;
  m_deficit = deficit;
  m_firstSum = firstSum;
  m_secondSum = secondSum;
  m_next = next;
  m_needsFirst = first;
  m_needsCount = count;
}

namespace {

// Four lanes: what every x86-64 processor does in one step, in the plain build too.
using Int4 = int __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Float4 Load4(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline void Store4(float* p, const Float4& v) {
  std::memcpy(p, &v, sizeof v);
}

[[gnu::always_inline]] inline Float4 Larger4(const Float4& a, const Float4& b) {
  return a > b ? a : b;
}

// The highest magnitude on either side; a NaN counts for nothing, as std::max has it.
float Highest(const float* left, const float* right, std::size_t frames) {
  Float4 high{0.0f, 0.0f, 0.0f, 0.0f};
  std::size_t n = 0;
  for (; n + 4 <= frames; n += 4) {
    const Float4 l = Load4(left + n), r = Load4(right + n);
    high = Larger4(Larger4(l, -l), high);
    high = Larger4(Larger4(r, -r), high);
  }
  float highest = std::max(std::max(high[0], high[1]), std::max(high[2], high[3]));
  for (; n < frames; ++n)
    highest = std::max(highest, std::max(std::fabs(left[n]), std::fabs(right[n])));
  return highest;
}

// Left and right into out, frame after frame.
void Interleave(const float* left, const float* right, std::size_t frames, float* out) {
  std::size_t n = 0;
  for (; n + 4 <= frames; n += 4) {
    const Float4 l = Load4(left + n), r = Load4(right + n);
#if defined(__clang__)
    Store4(out + 2 * n, __builtin_shufflevector(l, r, 0, 4, 1, 5));
    Store4(out + 2 * n + 4, __builtin_shufflevector(l, r, 2, 6, 3, 7));
#else
    Store4(out + 2 * n, __builtin_shuffle(l, r, Int4{0, 4, 1, 5}));
    Store4(out + 2 * n + 4, __builtin_shuffle(l, r, Int4{2, 6, 3, 7}));
#endif
  }
  for (; n < frames; ++n) {
    out[2 * n] = left[n];
    out[2 * n + 1] = right[n];
  }
}

}  // namespace

void PeakLimiter::Process(const float* left, const float* right, std::size_t frames, float* out) {
  const std::size_t ahead = m_lookAhead;
  std::memcpy(m_left.data() + ahead, left, frames * sizeof(float));
  std::memcpy(m_right.data() + ahead, right, frames * sizeof(float));

  const bool quiet =
      m_needsCount == 0 && m_deficit == 0.0 && m_firstSum == 0.0 && m_secondSum == 0.0;
  if (quiet && Highest(left, right, frames) <= kCeiling) {
    // Nothing to limit in the look-ahead nor coming in: the gain stays one.
    Interleave(m_left.data(), m_right.data(), frames, out);
    m_time += static_cast<std::int64_t>(frames);
  } else {
    for (std::size_t n = 0; n < frames; ++n)
      m_peaks[n] = std::max(std::fabs(left[n]), std::fabs(right[n]));
    Gains(m_peaks.data(), frames, m_gains.data());
    for (std::size_t n = 0; n < frames; ++n) {
      out[2 * n] = m_left[n] * m_gains[n];
      out[2 * n + 1] = m_right[n] * m_gains[n];
    }
  }
  std::memmove(m_left.data(), m_left.data() + frames, ahead * sizeof(float));
  std::memmove(m_right.data(), m_right.data() + frames, ahead * sizeof(float));
}
