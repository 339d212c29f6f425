// Any bytes as a voice file, loaded through the offline device: a voice that loads holds
// exactly the start of its data chunk, and a few blocks of it mixed are finite and within full
// scale. The first four bytes choose the start: rate, volume, pan and looping.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dsound/OfflineDevice.h"
#include "sound/RiffVoice.h"
#include "sound/SoundManager.h"

namespace {

constexpr std::uint32_t kOutputRate = 48000;

struct Engine {
  Engine() {
    device.Install();
    if (!sound.InitDevice(reinterpret_cast<HWND>(std::uintptr_t{1}))) std::abort();
    path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
           "/orvel-voice-fuzz-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) std::abort();
    ::close(fd);
  }
  ~Engine() { ::unlink(path.c_str()); }
  OfflineDevice device{kOutputRate};
  CSoundManager sound;
  std::string path;
};

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  Engine& engine = TheEngine();
  const std::uint8_t* voice = data + 4;
  const std::size_t voiceSize = size - 4;
  WriteFile(engine.path, voice, voiceSize);
  const bool loaded = engine.sound.LoadVoice(0, engine.path, 0, data[3] & 1);
  const std::optional<RiffVoiceLayout> layout =
      ParseRiffVoice(std::span<const BYTE>(voice, voiceSize));
  if (!loaded) {
    if (engine.sound.SlotBuffer(0) != nullptr) std::abort();
    return 0;
  }
  if (!layout) std::abort();

  IDirectSoundBuffer* buffer = engine.sound.SlotBuffer(0);
  LPVOID part1 = nullptr, part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  if (buffer->Lock(0, 0, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER) != DS_OK)
    std::abort();
  if (bytes1 > layout->dataBytes || bytes2 != 0) std::abort();
  if (std::memcmp(part1, voice + layout->dataOffset, bytes1) != 0) std::abort();
  buffer->Unlock(part1, bytes1, part2, bytes2);

  // Rates across the whole range the sequencer can ask for, volumes and pans across theirs.
  const auto rate = static_cast<std::int32_t>(100 + std::uint32_t{data[0]} * 28000u);
  const std::int32_t volume = -static_cast<std::int32_t>(data[1]) * 40;
  const std::int32_t pan = (static_cast<std::int32_t>(data[2]) - 128) * 78;
  engine.sound.RequestPlay(0, volume, pan, rate);
  engine.sound.FlushRequests();
  std::vector<float> block(2 * 256);
  for (int i = 0; i < 4; ++i) {
    engine.device.Render(block);
    for (const float sample : block) {
      if (!std::isfinite(sample) || std::fabs(sample) > 1.0f) std::abort();
    }
  }
  engine.sound.StopSlot(0);
  return 0;
}
