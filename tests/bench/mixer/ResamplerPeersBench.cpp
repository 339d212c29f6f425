// The mixer's resampling beside general-purpose resamplers, in one run:
//  - BM_SixteenVoices: the CPU time of 16 looping voices at rates from 2792 to 178688 Hz (O0 C to
//    O6 C, evenly spread in pitch), or from 5584 to 714752 Hz (O1 C to O8 C), into 48 kHz
//    stereo, 16 ms at a time; BM_VoicesAtOneRate the same for 1, 4 or 16 voices at one rate
//    against soxr HQ. The peers resample each
//    voice on its own and the benchmark adds it in with its gains; the mixer does everything.
//    The peers take turns of one second of audio each, over and over, so that a busy machine
//    slows all of them alike; the counters are milliseconds of CPU (this thread's) per second of
//    audio, and the mixer's cost over soxr HQ's.
//  - BM_PulseVoice: the built-in pulse voice played once at O1 C to O8 C, everything in the
//    output that is not a harmonic of the played fundamental counted as unwanted, in dB below
//    the harmonics.
// The peers are linked into this benchmark only, never into the program.
//   resampler_bench --benchmark_counters_tabular=true
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <soxr.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/mixer/MixerVoice.h"
#include "platform/mixer/SoftwareMixer.h"
#include "platform/resources/Resources.h"
#include "tests/support/BuiltInVoice.h"
#include "tests/support/Purity.h"

namespace {

constexpr std::uint32_t kOutputRate = 48000;
constexpr std::size_t kPeriodFrames = 768;  // 16 ms
constexpr int kVoices = 16;
constexpr std::uint32_t kHighestFrequency = 7208960;

// The built-in pulse voice's 16-bit samples (44100 Hz, mono).
std::span<const std::uint8_t> PulseVoiceBytes() { return tests::BuiltInVoiceSamples("WAVE_PSG1"); }

std::vector<float> PulseVoiceFloats() {
  const auto bytes = PulseVoiceBytes();
  std::vector<float> out(bytes.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<float>(static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8)) /
             32768.0f;
  }
  return out;
}

// The fundamental of the pulse voice played at `rate`: ten periods take 1677 of its samples.
double PulseFundamental(double rate) { return 10.0 * rate / 1677.0; }

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// One voice resampled on its own by a peer, looping: Pull fills `out` at the output rate.
class PeerStream {
 public:
  virtual ~PeerStream() = default;
  virtual void Pull(std::span<float> out) = 0;
};

// Hands out the looping voice in pieces of at most `piece` samples, or of at most what the
// caller asks for: it moves on by what it hands out, so no sample is skipped.
class LoopingSource {
 public:
  LoopingSource(const std::vector<float>& voice, std::size_t piece)
      : m_voice(voice), m_piece(piece) {}
  std::size_t Next(const float** data, std::size_t wanted = SIZE_MAX) {
    const std::size_t count = std::min({m_piece, wanted, m_voice.size() - m_at});
    *data = m_voice.data() + m_at;
    m_at = (m_at + count) % m_voice.size();
    return count;
  }

 private:
  const std::vector<float>& m_voice;
  std::size_t m_piece;
  std::size_t m_at = 0;
};

class SoxrStream final : public PeerStream {
 public:
  SoxrStream(const std::vector<float>& voice, double rate, unsigned long recipe)
      : m_source(voice, 4096) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(recipe, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    m_soxr = soxr_create(rate, kOutputRate, 1, nullptr, &io, &quality, &runtime);
    soxr_set_input_fn(m_soxr, &SoxrStream::Input, this, 4096);
  }
  ~SoxrStream() override { soxr_delete(m_soxr); }
  void Pull(std::span<float> out) override {
    for (std::size_t done = 0; done < out.size();)
      done += soxr_output(m_soxr, out.data() + done, out.size() - done);
  }

 private:
  static std::size_t Input(void* self, soxr_in_t* data, std::size_t requested) {
    const float* piece = nullptr;
    auto& source = static_cast<SoxrStream*>(self)->m_source;
    const std::size_t count = source.Next(&piece, requested);
    *data = piece;
    return count;
  }
  LoopingSource m_source;
  soxr_t m_soxr = nullptr;
};

class SamplerateStream final : public PeerStream {
 public:
  SamplerateStream(const std::vector<float>& voice, double rate)
      : m_source(voice, 4096), m_ratio(kOutputRate / rate) {
    int error = 0;
    m_state = src_callback_new(&SamplerateStream::Input, SRC_SINC_FASTEST, 1, &error, this);
  }
  ~SamplerateStream() override { src_delete(m_state); }
  void Pull(std::span<float> out) override {
    for (std::size_t done = 0; done < out.size();) {
      done += static_cast<std::size_t>(src_callback_read(
          m_state, m_ratio, static_cast<long>(out.size() - done), out.data() + done));
    }
  }

 private:
  static long Input(void* self, float** data) {
    const float* piece = nullptr;
    const std::size_t count = static_cast<SamplerateStream*>(self)->m_source.Next(&piece);
    *data = const_cast<float*>(piece);  // read only, as libsamplerate treats it
    return static_cast<long>(count);
  }
  LoopingSource m_source;
  double m_ratio;
  SRC_STATE* m_state = nullptr;
};

class SdlStream final : public PeerStream {
 public:
  SdlStream(const std::vector<float>& voice, double rate)
      : m_source(voice, 1024),
        m_stream(SDL_NewAudioStream(AUDIO_F32SYS, 1, static_cast<int>(std::lround(rate)),
                                    AUDIO_F32SYS, 1, static_cast<int>(kOutputRate))) {}
  ~SdlStream() override { SDL_FreeAudioStream(m_stream); }
  void Pull(std::span<float> out) override {
    const int bytes = static_cast<int>(out.size() * sizeof(float));
    while (SDL_AudioStreamAvailable(m_stream) < bytes) {
      const float* piece = nullptr;
      const std::size_t count = m_source.Next(&piece);
      SDL_AudioStreamPut(m_stream, piece, static_cast<int>(count * sizeof(float)));
    }
    SDL_AudioStreamGet(m_stream, out.data(), bytes);
  }

 private:
  LoopingSource m_source;
  SDL_AudioStream* m_stream;
};

using StreamMaker = std::function<std::unique_ptr<PeerStream>(const std::vector<float>&, double)>;

struct Peer {
  const char* name;
  StreamMaker make;
};

const std::array<Peer, 4>& Peers() {
  static const std::array<Peer, 4> peers{
      Peer{"soxr_hq",
           [](const auto& v, double r) { return std::make_unique<SoxrStream>(v, r, SOXR_HQ); }},
      Peer{"soxr_vhq",
           [](const auto& v, double r) { return std::make_unique<SoxrStream>(v, r, SOXR_VHQ); }},
      Peer{"lsr_fastest",
           [](const auto& v, double r) { return std::make_unique<SamplerateStream>(v, r); }},
      Peer{"sdl_stream", [](const auto& v, double r) { return std::make_unique<SdlStream>(v, r); }},
  };
  return peers;
}

// The voices' gains as the mixer's control calls would make them: -6 dB, panned across.
std::array<float, 2> PeerGains(int i) {
  const float volume = std::pow(10.0f, -600.0f / 2000.0f);
  const int pan = (i - 8) * 1000;
  const float attenuated = std::pow(10.0f, -static_cast<float>(std::abs(pan)) / 2000.0f);
  return {volume * (pan > 0 ? attenuated : 1.0f), volume * (pan < 0 ? attenuated : 1.0f)};
}

// Peer streams, one per rate, mixed into stereo.
class PeerMix {
 public:
  PeerMix(const Peer& peer, const std::vector<float>& voice, const std::vector<double>& rates) {
    for (const double rate : rates) m_streams.push_back(peer.make(voice, rate));
  }
  void Mix(std::span<float> stereo) {
    std::fill(stereo.begin(), stereo.end(), 0.0f);
    for (int i = 0; i < static_cast<int>(m_streams.size()); ++i) {
      m_streams[static_cast<std::size_t>(i)]->Pull(m_mono);
      const auto gains = PeerGains(i);
      for (std::size_t n = 0; n < kPeriodFrames; ++n) {
        stereo[2 * n] += gains[0] * m_mono[n];
        stereo[2 * n + 1] += gains[1] * m_mono[n];
      }
    }
  }

 private:
  std::vector<std::unique_ptr<PeerStream>> m_streams;
  std::vector<float> m_mono = std::vector<float>(kPeriodFrames);
};

// The same voices in the mixer.
class ProjectMix {
 public:
  explicit ProjectMix(const std::vector<double>& rates)
      : m_mixer(std::make_shared<SoftwareMixer>(kOutputRate, kHighestFrequency)) {
    const auto bytes = PulseVoiceBytes();
    for (int i = 0; i < static_cast<int>(rates.size()); ++i) {
      auto voice = MixerVoice::Create(m_mixer, SampleFormat{1, 16}, bytes.size() / 2, 44100);
      voice->SetSamples(bytes);
      voice->SetFrequency(
          static_cast<std::uint32_t>(std::lround(rates[static_cast<std::size_t>(i)])));
      voice->SetVolume(-600);
      voice->SetPan((i - 8) * 1000);
      voice->Play(true);
      m_voices.push_back(std::move(voice));
    }
  }
  void Mix(std::span<float> stereo) { m_mixer->Mix(stereo); }

 private:
  std::shared_ptr<SoftwareMixer> m_mixer;
  std::vector<std::unique_ptr<MixerVoice>> m_voices;
};

// Each mix in turn mixes a second of audio, as a program would one block after another (the
// caches then hold what that one mixer uses, as they would there); the counters are
// milliseconds of CPU per second of audio, and the mixer's cost over soxr HQ's.
void CompareWithPeers(benchmark::State& state, const std::vector<double>& rates,
                      std::size_t peerCount) {
  const auto voice = PulseVoiceFloats();
  ProjectMix project(rates);
  std::vector<PeerMix> peers;
  for (std::size_t p = 0; p < peerCount; ++p) peers.emplace_back(Peers()[p], voice, rates);
  std::vector<float> out(2 * kPeriodFrames);
  std::vector<double> seconds(1 + peers.size(), 0.0);
  constexpr int kPeriodsPerTurn = 64;
  const auto turn = [&](auto& mix, double& total) {
    const double start = ThreadSeconds();
    for (int i = 0; i < kPeriodsPerTurn; ++i) {
      mix.Mix(out);
      benchmark::DoNotOptimize(out.data());
    }
    total += ThreadSeconds() - start;
  };
  for (auto _ : state) {
    turn(project, seconds[0]);
    for (std::size_t p = 0; p < peers.size(); ++p) turn(peers[p], seconds[p + 1]);
  }
  const double audioSeconds = 0.016 * kPeriodsPerTurn * static_cast<double>(state.iterations());
  state.counters["project_ms_per_s"] = 1000.0 * seconds[0] / audioSeconds;
  for (std::size_t p = 0; p < peers.size(); ++p) {
    state.counters[std::string(Peers()[p].name) + "_ms_per_s"] =
        1000.0 * seconds[p + 1] / audioSeconds;
  }
  state.counters["project_over_soxr_hq"] = seconds[0] / seconds[1];
}

// Arg 0: 16 voices spread over O0 C to O6 C (2792 to 178688 Hz); arg 1: over O1 C to O8 C
// (5584 to 714752 Hz), every peer beside the mixer.
void BM_SixteenVoices(benchmark::State& state) {
  const double lowest = state.range(0) == 0 ? 2792.0 : 5584.0;
  const double octaves = state.range(0) == 0 ? 6.0 : 7.0;
  std::vector<double> rates;
  for (int i = 0; i < kVoices; ++i)
    rates.push_back(lowest * std::pow(2.0, octaves * i / (kVoices - 1)));
  state.SetLabel(state.range(0) == 0 ? "O0-O6" : "O1-O8");
  CompareWithPeers(state, rates, Peers().size());
}
BENCHMARK(BM_SixteenVoices)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(5.0);

// Args: a number of voices, all at one rate (the pulse voice at O2 C, O4 C, O4 A are 11168,
// 44672, 75136 Hz), against soxr HQ alone: the mixer's cost must stay at or below soxr HQ's for any
// count and any rate.
void BM_VoicesAtOneRate(benchmark::State& state) {
  const std::vector<double> rates(static_cast<std::size_t>(state.range(0)),
                                  static_cast<double>(state.range(1)));
  CompareWithPeers(state, rates, 1);
}
BENCHMARK(BM_VoicesAtOneRate)
    ->ArgsProduct({{1, 4, 16}, {11168, 44672, 48001, 64000, 75136, 96000, 178688, 714752}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The played voice (once, from its start) at the output rate, by each resampler as a whole.
std::vector<float> RenderPulse(const std::string& peer, double rate) {
  const auto voice = PulseVoiceFloats();
  const auto frames =
      static_cast<std::size_t>(static_cast<double>(voice.size()) * kOutputRate / rate);
  std::vector<float> out(frames);
  if (peer == "project") {
    auto mixer = std::make_shared<SoftwareMixer>(kOutputRate, kHighestFrequency);
    const auto bytes = PulseVoiceBytes();
    auto v = MixerVoice::Create(mixer, SampleFormat{1, 16}, bytes.size() / 2, 44100);
    v->SetSamples(bytes);
    v->SetFrequency(static_cast<std::uint32_t>(rate));
    v->Play(false);
    const std::size_t latency = mixer->LatencyFrames();
    std::vector<float> stereo(2 * (frames + latency));
    mixer->Mix(stereo);
    for (std::size_t i = 0; i < frames; ++i) out[i] = stereo[2 * (i + latency)];
  } else if (peer == "soxr_hq" || peer == "soxr_vhq") {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality =
        soxr_quality_spec(peer == "soxr_hq" ? SOXR_HQ : SOXR_VHQ, 0);
    std::size_t done = 0;
    soxr_oneshot(rate, kOutputRate, 1, voice.data(), voice.size(), nullptr, out.data(), out.size(),
                 &done, &io, &quality, nullptr);
  } else if (peer == "lsr_fastest") {
    SRC_DATA data{};
    data.data_in = voice.data();
    data.input_frames = static_cast<long>(voice.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = kOutputRate / rate;
    src_simple(&data, SRC_SINC_FASTEST, 1);
  } else {
    SdlStream stream(voice, rate);
    stream.Pull(std::span<float>(out.data(), out.size() - 4096));
  }
  return out;
}

// Arg: 0 the mixer, 1.. the peers in order.
void BM_PulseVoice(benchmark::State& state) {
  const std::string peer =
      state.range(0) == 0 ? "project" : Peers()[static_cast<std::size_t>(state.range(0) - 1)].name;
  state.SetLabel(peer);
  double worst = -400.0;
  for (auto _ : state) {
    for (int octave = 1; octave <= 8; ++octave) {
      const double rate = 5584.0 * std::pow(2.0, octave - 1);
      const auto out = RenderPulse(peer, rate);
      // From 1024 frames in, past the start, over a power of two of frames (up to 65536) that
      // ends 1024 frames before the voice does: as the mixer's test measures it.
      std::size_t n = 1;
      while (2 * n <= std::min<std::size_t>(65536, out.size() - 2048)) n *= 2;
      const std::span<const float> window(out.data() + 1024, n);
      const auto harmonics = test_support::Harmonics(PulseFundamental(rate), kOutputRate / 2.0);
      const double db = test_support::UnwantedDb(window, kOutputRate, harmonics);
      state.counters["O" + std::to_string(octave)] = db;
      worst = std::max(worst, db);
    }
  }
  state.counters["worst"] = worst;
}
BENCHMARK(BM_PulseVoice)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
