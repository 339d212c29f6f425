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

#include "tests/dsound/OfflineFixture.h"
#include "tests/dsound/ScopedEnv.h"
#include "tests/dsound/SdlDirectSound.h"

namespace {

namespace fs = std::filesystem;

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
  const DSBUFFERDESC primaryDesc{DSBUFFERDESC_SIZE, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr,
                                 GUID_NULL};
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
  const fs::path file =
      fs::temp_directory_path() / ("orvel-sdl-disk-" + std::to_string(seed()) + ".raw");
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
  in.read(reinterpret_cast<char*>(recorded.data()),
          static_cast<std::streamsize>(recorded.size() * sizeof(float)));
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

}  // namespace
