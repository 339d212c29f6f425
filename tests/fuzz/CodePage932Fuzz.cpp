// Any bytes through code page 932: decoding then encoding gives the bytes back (a byte that is no
// character is carried as an escape), and text that came from bytes encodes the same every time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/codepage/CodePage932.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string text = DecodeCp932(bytes);
  if (text.size() > bytes.size()) std::abort();
  if (EncodeCp932(text) != bytes) std::abort();

  // The same input as UTF-16 text, whatever it holds: what it encodes to decodes to text that
  // encodes to the same bytes again.
  std::u16string units(size / 2, u'\0');
  for (std::size_t i = 0; i + 1 < size; i += 2)
    units[i / 2] = static_cast<char16_t>(data[i] | data[i + 1] << 8);
  const std::string encoded = EncodeCp932(units);
  if (EncodeCp932(DecodeCp932(encoded)) != encoded) std::abort();
  return 0;
}
