// Any bytes as a song through the checker: it ends (its walk through loops is bounded), and each
// diagnostic lies inside the text, in text order, at the line and column of its first byte, with
// the further places it stands for inside the text and in order after it. The first byte
// chooses the channel count and the messages' language.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/check/SongCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int32_t channelCount = static_cast<int32_t>(data[0] % 20) - 2;
  const CheckLanguage language = data[0] >= 128 ? CheckLanguage::Japanese : CheckLanguage::English;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view song = bytes.substr(0, bytes.find('\0'));
  int32_t previous = 0;
  for (const SongDiagnostic& d : CheckSong(bytes, channelCount, language)) {
    if (d.begin < previous || d.end <= d.begin || static_cast<std::size_t>(d.end) > song.size())
      std::abort();
    const TextPlace place = PlaceOfOffset(song, static_cast<std::size_t>(d.begin));
    if (place.line != d.line || place.column != d.column || d.message.empty()) std::abort();
    int32_t after = d.begin;
    for (const SongDiagnostic::Span& other : d.others) {
      if (other.begin < after || other.end <= other.begin ||
          static_cast<std::size_t>(other.end) > song.size())
        std::abort();
      after = other.begin;
    }
    previous = d.begin;
  }
  return 0;
}
