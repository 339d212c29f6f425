#pragma once
// A sound manager on a recording device, with voice files written into a temporary folder.
#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sound/SoundManager.h"
#include "tests/sound/FakeDirectSound.h"
#include "tests/support/TempDir.h"

// The size the manager writes into every buffer description: the original's 36 (the 32-bit
// record) for our device, and on Windows the system's own record, the only size that 64-bit
// DirectSound takes.
#if defined(_WIN32)
inline constexpr DWORD kDescriptionSize = 40;
static_assert(sizeof(DSBUFFERDESC) == kDescriptionSize);
#else
inline constexpr DWORD kDescriptionSize = 36;
#endif

inline std::string Le16(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}
inline std::string Le32(DWORD value) { return Le16(value & 0xFFFF) + Le16(value >> 16); }

// A chunk header with the given size field, then the body as given (which may disagree).
inline std::string Chunk(std::string_view id, DWORD size, std::string_view body) {
  return std::string(id) + Le32(size) + std::string(body);
}
inline std::string Chunk(std::string_view id, std::string_view body) {
  return Chunk(id, static_cast<DWORD>(body.size()), body);
}
// PCM, mono, 44100 samples per second, 16 bits: the built-in voices' format.
inline std::string PcmFormat() {
  return Le16(1) + Le16(1) + Le32(44100) + Le32(88200) + Le16(2) + Le16(16);
}
// "RIFF", its size, "WAVE", then the chunks (the first should be "fmt ").
inline std::string Riff(std::string_view chunks) {
  return "RIFF" + Le32(static_cast<DWORD>(4 + chunks.size())) + "WAVE" + std::string(chunks);
}
inline std::string SimpleWave(std::string_view samples) {
  return Riff(Chunk("fmt ", PcmFormat()) + Chunk("data", samples));
}

inline std::vector<BYTE> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDirectSoundFactory([this](IDirectSound** ds) {
      log.Add("DirectSoundCreate");
      if (createResult == DS_OK) {
        *ds = &device;
      }
      return createResult;
    });
  }
  void TearDown() override { SetDirectSoundFactory({}); }

  bool Init() { return manager.InitDevice(kWindow); }
  std::string WriteVoice(std::string_view name, std::string_view bytes) {
    return dir.Write(name, bytes);
  }
  // Writes the bytes as a voice file and loads it into the slot.
  bool LoadBytes(std::int32_t slot, std::string_view bytes, std::int32_t priority = 0,
                 std::uint8_t loop = 0) {
    return manager.LoadVoice(slot, WriteVoice("voice.wav", bytes), priority, loop);
  }
  FakeBuffer* BufferOf(std::int32_t slot) const {
    return static_cast<FakeBuffer*>(manager.SlotBuffer(slot));
  }

  HWND const kWindow = reinterpret_cast<HWND>(std::uintptr_t{0x1234});
  CallLog log;
  FakeDevice device{log};
  HRESULT createResult = DS_OK;
  TempDir dir;
  CSoundManager manager;
};
