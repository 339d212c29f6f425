// The real-time output through SDL2, without sound hardware: the dummy and disk drivers, and a
// driver that does not exist.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/mixer/MixerVoice.h"
#include "platform/mixer/SoftwareMixer.h"
#include "platform/sdlaudio/SdlAudioOutput.h"
#include "platform/sdlaudio/SdlDirectSound.h"
#include "tests/dsound/OfflineFixture.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (m_old)
      ::setenv(m_name, m_old->c_str(), 1);
    else
      ::unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

// DirectSoundCreate opens the SDL2 output, as the program sets it up; nothing again afterwards.
class SdlOutput : public ::testing::Test {
 protected:
  void SetUp() override { InstallSdlDirectSound(); }
  void TearDown() override { SetDirectSoundFactory({}); }
};

TEST_F(SdlOutput, OpensWithTheDummyDriver) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  IDirectSound* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
  ASSERT_NE(ds, nullptr);
  const DSBUFFERDESC primaryDesc{DSBUFFERDESC_SIZE, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, GUID_NULL};
  IDirectSoundBuffer* primary = nullptr;
  EXPECT_EQ(ds->CreateSoundBuffer(&primaryDesc, &primary, nullptr), DS_OK);
  if (primary) primary->Release();
  EXPECT_EQ(ds->Release(), 0u);
}

TEST_F(SdlOutput, FailsWithoutADriver) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  IDirectSound* ds = reinterpret_cast<IDirectSound*>(static_cast<std::uintptr_t>(1));
  EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(ds, nullptr);
}

TEST(DirectSoundCreate, HasNoDeviceWithoutAnInstalledFactory) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  SetDirectSoundFactory({});
  IDirectSound* ds = reinterpret_cast<IDirectSound*>(static_cast<std::uintptr_t>(1));
  EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(ds, nullptr);
}

TEST_F(SdlOutput, RefusesADeviceIdentifierOrAnOuterObject) {
  IDirectSound* ds = nullptr;
  const GUID device{1, 2, 3, {}};
  EXPECT_EQ(DirectSoundCreate(&device, &ds, nullptr), DSERR_INVALIDPARAM);
  int outer = 0;
  EXPECT_EQ(DirectSoundCreate(nullptr, &ds, &outer), DSERR_INVALIDPARAM);
  EXPECT_EQ(DirectSoundCreate(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
}

// The disk driver records what the callback produced: 48 kHz interleaved stereo float32.
TEST_F(SdlOutput, DiskDriverRecordsTheMixAsFloatStereo) {
  std::random_device seed;
  const fs::path file = fs::temp_directory_path() / ("orvel-sdl-disk-" + std::to_string(seed()) + ".raw");
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv out("SDL_DISKAUDIOFILE", file.string());
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    const WAVEFORMATEX format = PcmFormat(1, 48000, 16);
    const std::vector<std::int16_t> samples(48000, 16384);
    const DSBUFFERDESC desc = SecondaryDesc(format, 96000);
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    LPVOID part1 = nullptr;
    DWORD bytes1 = 0;
    ASSERT_EQ(buffer->Lock(0, 96000, &part1, &bytes1, nullptr, nullptr, 0), DS_OK);
    std::memcpy(part1, samples.data(), bytes1);
    ASSERT_EQ(buffer->Unlock(part1, bytes1, nullptr, 0), DS_OK);
    ASSERT_EQ(buffer->SetPan(2000), DS_OK);  // left at a tenth
    std::error_code ec;
    const auto before = fs::file_size(file, ec);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The driver writes in real time: wait for about 0.2 s of audio after the start.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (fs::file_size(file, ec) > before + 80 * 1024 && !ec) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    buffer->Release();
    ds->Release();
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<float> recorded(fs::file_size(file) / sizeof(float));
  in.read(reinterpret_cast<char*>(recorded.data()), static_cast<std::streamsize>(recorded.size() * sizeof(float)));
  in.close();
  std::error_code ignored;
  fs::remove(file, ignored);
  // Silence until the voice comes in; from there each frame is 0.05 | 0.5 for at least 0.1 s.
  std::size_t first = 0;
  while (first < recorded.size() && recorded[first] == 0.0f) ++first;
  ASSERT_LT(first + 2 * 4800, recorded.size());
  for (std::size_t i = first - first % 2; i < first + 2 * 4800; i += 2) {
    ASSERT_FLOAT_EQ(recorded[i], 0.05f) << i;
    ASSERT_FLOAT_EQ(recorded[i + 1], 0.5f) << i;
  }
}

// While nothing plays the stream is closed, as an open one costs CPU even carrying silence.
using Clock = std::chrono::steady_clock;

// Waits until `done` holds or `seconds` pass; whether it held.
template <class Condition>
bool WaitFor(Condition done, double seconds) {
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

struct IdleStream : ::testing::Test {
  IdleStream() : driver("SDL_AUDIODRIVER", "dummy") {}
  std::unique_ptr<MixerVoice> MakeVoice(std::size_t frames) {
    auto voice = MixerVoice::Create(mixer, SampleFormat{1, 16}, frames, 48000);
    const std::vector<std::int16_t> samples(frames, 8192);
    voice->SetSamples({reinterpret_cast<const std::uint8_t*>(samples.data()), 2 * frames});
    return voice;
  }
  ScopedEnv driver;
  std::shared_ptr<SoftwareMixer> mixer = std::make_shared<SoftwareMixer>(48000, 200000);
};

// Open from the start; closed some two seconds after that with nothing playing; open again as a
// voice starts, which then plays all through: late by the opening, not cut.
TEST_F(IdleStream, ClosesWhileNothingPlaysAndOpensAgainForAStart) {
  auto output = SdlAudioOutput::Open(mixer);
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(output->StreamOpen());
  const auto opened = Clock::now();
  ASSERT_TRUE(WaitFor([&] { return !output->StreamOpen(); }, 5.0));
  EXPECT_GE(Clock::now() - opened, std::chrono::milliseconds(1900));

  auto voice = MakeVoice(4800);  // 0.1 s
  voice->Play(false);
  ASSERT_TRUE(WaitFor([&] { return output->StreamOpen(); }, 1.0));
  EXPECT_EQ(output->Openings(), 2);
  // The mixer has pulled the voice to its end: it stopped by itself and went back to frame 0.
  ASSERT_TRUE(WaitFor([&] { return !voice->GetStatus().playing; }, 2.0));
  EXPECT_EQ(voice->GetStatus().frame, 0u);
}

// A voice that plays on keeps the stream open; once it stops, the stream closes.
TEST_F(IdleStream, StaysOpenWhileAVoicePlays) {
  auto output = SdlAudioOutput::Open(mixer);
  ASSERT_NE(output, nullptr);
  auto voice = MakeVoice(4800);
  voice->Play(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  EXPECT_TRUE(output->StreamOpen());
  EXPECT_TRUE(voice->GetStatus().playing);
  voice->Stop();
  EXPECT_TRUE(WaitFor([&] { return !output->StreamOpen(); }, 5.0));
}

// Notes in quick succession, each short, with gaps: every start counts, so the stream stays open
// between them even when no voice happens to play as the supervisor looks.
TEST_F(IdleStream, ShortNotesWithGapsKeepItOpen) {
  auto output = SdlAudioOutput::Open(mixer);
  ASSERT_NE(output, nullptr);
  auto voice = MakeVoice(480);  // 10 ms
  for (int i = 0; i < 30; ++i) {
    voice->Play(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(output->StreamOpen());
  EXPECT_EQ(output->Openings(), 1);  // never closed in between
}

// SDL's disk driver writes the stream to a file, and opening it again would start the file over:
// it stays open.
TEST_F(IdleStream, TheDiskDriverStaysOpen) {
  std::random_device seed;
  const fs::path file = fs::temp_directory_path() / ("orvel-sdl-idle-" + std::to_string(seed()) + ".raw");
  {
    ScopedEnv disk("SDL_AUDIODRIVER", "disk");
    ScopedEnv out("SDL_DISKAUDIOFILE", file.string());
    auto output = SdlAudioOutput::Open(mixer);
    ASSERT_NE(output, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(2600));
    EXPECT_TRUE(output->StreamOpen());
  }
  std::error_code ignored;
  fs::remove(file, ignored);
}

}  // namespace
