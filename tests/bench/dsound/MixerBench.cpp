// What mixing costs: 16 voices into 48 kHz stereo, at the rates songs use, 16 ms at a time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/dsound/DirectSound.h"
#include "platform/dsound/OfflineDevice.h"

namespace {

constexpr DWORD kVoiceRate = 44100;
constexpr std::size_t kPeriodFrames = 768;  // 16 ms at 48 kHz

std::vector<std::int16_t> Tone(std::size_t frames) {
  std::vector<std::int16_t> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    samples[i] = static_cast<std::int16_t>(
        12000.0 * std::sin(2.0 * std::numbers::pi * 263.0 * static_cast<double>(i) / kVoiceRate));
  }
  return samples;
}

IDirectSoundBuffer* MakeVoice(IDirectSound* device, const std::vector<std::int16_t>& samples) {
  const std::size_t frames = samples.size();
  const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kVoiceRate, kVoiceRate * 2, 2, 16, 0};
  const DSBUFFERDESC desc{DSBUFFERDESC_SIZE, 0x80E2,   static_cast<DWORD>(frames * 2), 0,
                          &format,           GUID_NULL};
  IDirectSoundBuffer* buffer = nullptr;
  if (device->CreateSoundBuffer(&desc, &buffer, nullptr) != DS_OK) return nullptr;
  LPVOID part1 = nullptr, part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  buffer->Lock(0, desc.dwBufferBytes, &part1, &bytes1, &part2, &bytes2, 0);
  std::memcpy(part1, samples.data(), bytes1);
  buffer->Unlock(part1, bytes1, part2, bytes2);
  return buffer;
}

// Arg: the playback rate of every voice (11168 is O2 C, 44672 O4 C, 75136 O4 A, 176400 four
// times up, 200000 where DirectSound stopped, 714752 O8 C, 7208960 the highest the buffers take):
// the cost per voice stays the same at any of them.
void BM_Mix16Voices(benchmark::State& state) {
  OfflineDevice offline(48000);
  IDirectSound* device = offline.CreateDevice();
  std::vector<IDirectSoundBuffer*> voices;
  const auto tone = Tone(kVoiceRate * 4);
  for (int i = 0; i < 16; ++i) {
    IDirectSoundBuffer* voice = MakeVoice(device, tone);
    voice->SetFrequency(static_cast<DWORD>(state.range(0)) + static_cast<DWORD>(i));
    voice->SetVolume(-600);
    voice->SetPan((i - 8) * 1000);
    voice->Play(0, 0, DSBPLAY_LOOPING);
    voices.push_back(voice);
  }
  std::vector<float> out(2 * kPeriodFrames);
  for (auto _ : state) {
    offline.Render(out);
    benchmark::DoNotOptimize(out.data());
  }
  // One iteration is 16 ms of audio: the share of one core is the time per iteration / 16 ms.
  state.counters["audio_ms"] = benchmark::Counter(16.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  for (IDirectSoundBuffer* voice : voices) voice->Release();
  device->Release();
}
BENCHMARK(BM_Mix16Voices)
    ->Arg(11168)
    ->Arg(44672)
    ->Arg(75136)
    ->Arg(176400)
    ->Arg(200000)
    ->Arg(714752)
    ->Arg(7208960)
    ->Unit(benchmark::kMicrosecond);

// Loading a voice the size of the built-in tone (its levels are made at Unlock).
void BM_LoadVoice(benchmark::State& state) {
  OfflineDevice offline(48000);
  IDirectSound* device = offline.CreateDevice();
  const auto tone = Tone(131432);
  for (auto _ : state) {
    IDirectSoundBuffer* voice = MakeVoice(device, tone);
    voice->Release();
  }
  device->Release();
}
BENCHMARK(BM_LoadVoice)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
