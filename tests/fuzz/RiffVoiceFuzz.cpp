// Any bytes as a voice: the RIFF walk reads nothing outside them, and a layout it gives lies
// wholly within them with its data chunk header where it says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sound/RiffVoice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // A buffer of exactly the input's size, so that a read past the end is caught.
  const std::vector<BYTE> bytes(data, data + size);
  const std::optional<RiffVoiceLayout> layout = ParseRiffVoice(bytes);
  if (!layout) return 0;
  if (size < RiffVoiceLayout::kFormatOffset || std::memcmp(bytes.data(), "RIFF", 4) != 0)
    std::abort();
  if (layout->formatBytes != size - RiffVoiceLayout::kFormatOffset) std::abort();
  if (layout->dataOffset < RiffVoiceLayout::kFormatOffset + 8 || layout->dataOffset > size)
    std::abort();
  if (std::memcmp(bytes.data() + layout->dataOffset - 8, "data", 4) != 0) std::abort();
  if (layout->dataBytes > layout->declaredDataBytes) std::abort();
  if (layout->dataOffset + std::size_t{layout->dataBytes} > size) std::abort();
  // Cut only at the end of the bytes.
  if (layout->dataBytes < layout->declaredDataBytes &&
      layout->dataOffset + layout->dataBytes != size)
    std::abort();
  return 0;
}
