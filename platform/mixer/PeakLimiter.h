#pragma once
// The mix's last stage, in place of clipping: a look-ahead peak limiter. While the mix stays
// within the ceiling its gain is exactly one, so the samples leave unchanged, only later by the
// look-ahead. A peak above the ceiling is seen that far ahead: the gain comes down smoothly over
// the look-ahead to what brings that peak exactly to the ceiling, stays down while such peaks
// go on, and then recovers to one over a few hundred milliseconds. Both sides share one gain, so
// the stereo image stays where it was. No sample leaves above the ceiling, and none is cut.
#include <cstddef>
#include <cstdint>
#include <vector>

class PeakLimiter {
 public:
  static constexpr double kLookAheadSeconds = 0.002;
  // The time constant of the recovery: about 150 ms from half gain back to within 1 dB.
  static constexpr double kReleaseSeconds = 0.1;
  // The highest level that leaves: one 16-bit step below full scale, so that no rendered file
  // holds a sample at full scale.
  static constexpr float kCeiling = 32766.0f / 32768.0f;

  // For blocks of up to maxFrames frames at `rate` frames per second. Allocates here only.
  PeakLimiter(std::uint32_t rate, std::size_t maxFrames);

  // How much later a sample leaves than it came in.
  std::size_t LatencyFrames() const { return m_lookAhead; }

  // Takes `frames` frames of the mix (planar, at most maxFrames) and writes as many to out,
  // interleaved: the mix from LatencyFrames() before, under the gain.
  void Process(const float* left, const float* right, std::size_t frames, float* out);

 private:
  // The gains of the frames leaving in this block, given the peaks of the frames coming in.
  void Gains(const float* peaks, std::size_t frames, float* gains);

  const std::size_t m_lookAhead;
  const double m_release;  // the deficit's factor per frame while it recovers
  // The mix waiting to leave: the look-ahead's frames, then the block coming in.
  std::vector<float> m_left;
  std::vector<float> m_right;
  std::vector<float> m_peaks;
  std::vector<float> m_gains;
  std::int64_t m_time = 0;  // frames taken in so far

  // The gains that bring each frame of the look-ahead to the ceiling, as a queue of the frames
  // that are the lowest of all that follow them (the window's lowest is the first); frames that
  // need no reduction are left out.
  struct Need {
    std::int64_t time;
    float gain;
  };
  std::vector<Need> m_needs;
  std::size_t m_needsFirst = 0;
  std::size_t m_needsCount = 0;

  // How far the gain is below one (the deficit): held at the window's need, recovering by
  // m_release per frame, then smoothed by two running means whose spans together make the
  // look-ahead, so that a frame's gain never exceeds what any frame it leaves with needs.
  double m_deficit = 0.0;
  std::size_t m_span;  // frames in each mean
  std::vector<double> m_firstValues;
  std::vector<double> m_secondValues;
  std::size_t m_next = 0;  // where both means take their next value
  double m_firstSum = 0.0;
  double m_secondSum = 0.0;
  // The last frame whose deficit was not zero: once both means have passed it, they are zero.
  std::int64_t m_lastDeficit = -1'000'000'000;
};
