#include "platform/mixer/SoftwareMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/mixer/Correlate.h"
#include "platform/mixer/CpuFeatures.h"
#include "platform/mixer/Float8.h"
#include "platform/mixer/MixerVoice.h"
#include "platform/mixer/SincKernel.h"

SoftwareMixer::SoftwareMixer(std::uint32_t outputRate, std::uint32_t highestFrequency)
    : m_outputRate(outputRate),
      m_levels(static_cast<double>(highestFrequency) / outputRate),
      m_limiter(outputRate, kBlockFrames) {
  // The filter tables are built and the copy of the loops chosen here, on a control thread,
  // never first on the audio thread.
  SincKernels::Get();
  SharpHalfFilter::Get();
  UseAvx2Fma();
}

bool SoftwareMixer::Attach(MixerVoice* voice) {
  for (int i = 0; i < kMaxVoices; ++i) {
    MixerVoice* expected = nullptr;
    if (m_voices[i].compare_exchange_strong(expected, voice)) {
      int high = m_highWater.load();
      while (high < i + 1 && !m_highWater.compare_exchange_weak(high, i + 1)) {
      }
      return true;
    }
  }
  return false;
}

void SoftwareMixer::Detach(MixerVoice* voice) {
  const int high = m_highWater.load();
  for (int i = 0; i < high; ++i) {
    MixerVoice* expected = voice;
    if (m_voices[i].compare_exchange_strong(expected, nullptr)) break;
  }
  WaitOutMixingPass();
}

void SoftwareMixer::WaitOutMixingPass() const {
  const std::uint64_t seen = m_passes.load();
  if ((seen & 1) == 0) return;
  while (m_passes.load() == seen) std::this_thread::yield();
}

void SoftwareMixer::SetStartObserver(StartObserver* observer) {
  m_startObserver.store(observer);
  while (m_startCalls.load() != 0) std::this_thread::yield();
}

void SoftwareMixer::VoiceStarted() {
  // Counted before the observer is read: whoever replaces it then sees the call under way.
  m_startCalls.fetch_add(1);
  if (StartObserver* observer = m_startObserver.load()) observer->VoiceStarted();
  m_startCalls.fetch_sub(1);
}

namespace {

// out[n] += scale * in[n], eight at a time.
void AddScaled(const float* in, float scale, float* out, std::size_t count) {
  std::size_t n = 0;
  for (; n + 8 <= count; n += 8) Store8(out + n, Load8(out + n) + scale * Load8(in + n));
  for (; n < count; ++n) out[n] += scale * in[n];
}

}  // namespace

void SoftwareMixer::MixBlock(float* out, std::size_t frames) {
  constexpr std::size_t kDelay = kFastDelayFrames;
  float* left = m_left.data() + kDelay;
  float* right = m_right.data() + kDelay;
  std::fill_n(left, frames, 0.0f);
  std::fill_n(right, frames, 0.0f);
  // The fast bus's block is left zero by a block that added nothing to it, and its history is
  // zero once it has been idle that long: then neither is touched, for the usual song that
  // plays nothing above the output rate.
  if (m_fastBlockDirty) {
    for (FastPlane& plane : m_fast) std::fill_n(plane.data() + kFastHistory, kBlockFrames, 0.0f);
  }
  const bool historySilent = m_fastIdleFrames >= kFastHistory;
  MixBuses buses{left,
                 right,
                 m_fast[0].data() + kFastHistory,
                 m_fast[1].data() + kFastHistory,
                 m_fast[2].data() + kFastHistory,
                 m_fast[3].data() + kFastHistory,
                 frames,
                 false,
                 false};
  const int high = m_highWater.load();
  for (int i = 0; i < high; ++i) {
    if (MixerVoice* voice = m_voices[i].load()) voice->MixInto(buses, m_outputRate);
  }

  // The output bus as it was kDelay frames ago, plus the fast bus brought down to the output
  // rate: output frame n of the filter is centred on fast sample 2 (n - kDelay).
  std::copy_n(m_left.data(), frames, m_sumLeft.data());
  std::copy_n(m_right.data(), frames, m_sumRight.data());
  m_fastIdleFrames = buses.fastUsed ? 0 : m_fastIdleFrames + frames;
  m_fastSidesDifferFrames = buses.fastSidesDiffer ? 0 : m_fastSidesDifferFrames + frames;
  // Frames since the fast bus last held two sides that are not one signal times the gains kept:
  // a block of other gains starts the count again with its own.
  if (buses.fastUsed) {
    const bool same = buses.fastGainsShared && buses.fastGains.left == m_fastGains.left &&
                      buses.fastGains.right == m_fastGains.right;
    if (!same) m_fastSharedGainsFrames = 0;
    if (buses.fastGainsShared) m_fastGains = buses.fastGains;
  }
  m_fastSharedGainsFrames += frames;
  if (buses.fastUsed && !buses.fastGainsShared) m_fastSharedGainsFrames = 0;
  if (m_fastIdleFrames < kFastHistory + frames) {
    const SharpHalfFilter& filter = SharpHalfFilter::Get();
    const std::size_t first = kFastHistory - kDelay - SharpHalfFilter::kReach / 2;
    // Centred mono voices (the program's, unless a song pans) make both sides alike: while all
    // the filter reads is alike, one side's result serves both.
    const bool alike = m_fastSidesDifferFrames >= kFastHistory + frames;
    // Likewise one panned mono voice (or several of the same gains): all the filter reads is one
    // signal times either side's gain, so the louder side's result, scaled, serves the other.
    const bool shared = !alike && m_fastSharedGainsFrames >= kFastHistory + frames;
    const int louder = std::abs(m_fastGains.right) > std::abs(m_fastGains.left) ? 1 : 0;
    // Written whole by the filter before it is read: left as it is, not cleared.
    std::array<float, kBlockFrames> fast;
    for (int side = 0; side < 2; ++side) {
      const int filtered = shared ? louder : side;
      if ((side == 0 || !alike) && (!shared || side == 0)) {
        const FastPlane& even = m_fast[static_cast<std::size_t>(2 * filtered)];
        const FastPlane& odd = m_fast[static_cast<std::size_t>(2 * filtered + 1)];
        // The filter reads the same backwards: each pair of taps weighs the sum of its samples.
        CorrelateSymmetric(even.data() + first, filter.decimateEven.data(),
                           SharpHalfFilter::kEvenTaps, fast.data(), frames, false);
        CorrelateSymmetric(odd.data() + first, filter.decimateOdd.data(), SharpHalfFilter::kOddTaps,
                           fast.data(), frames, true);
      }
      float* sum = side == 0 ? m_sumLeft.data() : m_sumRight.data();
      if (shared && side != louder) {
        const float main = louder == 0 ? m_fastGains.left : m_fastGains.right;
        const float other = louder == 0 ? m_fastGains.right : m_fastGains.left;
        const float scale = main != 0.0f ? other / main : 0.0f;
        AddScaled(fast.data(), scale, sum, frames);
      } else {
        AddScaled(fast.data(), 1.0f, sum, frames);
      }
    }
  }
  m_fastBlockDirty = buses.fastUsed;
  if (!historySilent || buses.fastUsed) {
    for (FastPlane& plane : m_fast)
      std::memmove(plane.data(), plane.data() + frames, kFastHistory * sizeof(float));
  }
  std::memmove(m_left.data(), m_left.data() + frames, kDelay * sizeof(float));
  std::memmove(m_right.data(), m_right.data() + frames, kDelay * sizeof(float));

  m_limiter.Process(m_sumLeft.data(), m_sumRight.data(), frames, out);
}

void SoftwareMixer::Mix(std::span<float> out) {
  m_passes.fetch_add(1);
  const std::size_t frames = out.size() / 2;
  for (std::size_t done = 0; done < frames;) {
    const std::size_t count = std::min(kBlockFrames, frames - done);
    MixBlock(out.data() + 2 * done, count);
    done += count;
  }
  m_passes.fetch_add(1);
}
