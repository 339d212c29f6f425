#include "platform/mixer/SoftwareMixer.h"

#include <algorithm>
#include <thread>

#include "platform/mixer/CpuFeatures.h"
#include "platform/mixer/MixerVoice.h"
#include "platform/mixer/SincKernel.h"

SoftwareMixer::SoftwareMixer(std::uint32_t outputRate, std::uint32_t highestFrequency)
    : m_outputRate(outputRate), m_levels(static_cast<double>(highestFrequency) / outputRate) {
  // The kernel tables are built and the copy of the loops chosen here, on a control thread,
  // never first on the audio thread.
  SincKernels::Get();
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

void SoftwareMixer::Mix(std::span<float> out) {
  m_passes.fetch_add(1);
  const std::size_t frames = out.size() / 2;
  for (std::size_t done = 0; done < frames;) {
    const std::size_t count = std::min(kBlockFrames, frames - done);
    const std::span<float> block(m_block.data(), 2 * count);
    std::fill(block.begin(), block.end(), 0.0f);
    const int high = m_highWater.load();
    for (int i = 0; i < high; ++i) {
      if (MixerVoice* voice = m_voices[i].load()) voice->MixInto(block, m_outputRate);
    }
    // A plain loop: the release build (-O3) makes vector code of it.
    float* target = out.data() + 2 * done;
    for (std::size_t j = 0; j < block.size(); ++j) target[j] = std::clamp(block[j], -1.0f, 1.0f);
    done += count;
  }
  m_passes.fetch_add(1);
}

bool SoftwareMixer::AnyPlaying() const {
  const int high = m_highWater.load();
  for (int i = 0; i < high; ++i) {
    if (const MixerVoice* voice = m_voices[i].load(); voice && voice->IsPlaying()) return true;
  }
  return false;
}
