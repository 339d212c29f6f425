// Any bytes through each converter: it ends, its song is ASCII and plays to its end, and every
// report lies inside the text. The first byte chooses the dialect.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "convert/Convert.h"
#include "sequencer/MmlSequencer.h"

namespace {

struct Silent {
  void RequestPlay(int32_t, int32_t, int32_t, int32_t) {}
  void StopSlot(int32_t) {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const Dialect dialects[] = {Dialect::QBasic, Dialect::MmlAt, Dialect::Chip};
  const Dialect dialect = dialects[data[0] % 3];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  (void)DetectDialect(text);
  const Conversion conversion = ConvertSong(text, dialect);
  int32_t lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++lines;
    }
  }
  for (const ConversionNote& note : conversion.report) {
    if (note.line < 1 || note.line > lines || note.column < 1 ||
        ConversionMessage(note, MessageLanguage::English).empty() ||
        ConversionMessage(note, MessageLanguage::Japanese).empty())
      std::abort();
  }
  for (const char c : conversion.song) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\0') std::abort();
  }
  CMmlSequencer sequencer;
  sequencer.m_channelCount = 16;
  sequencer.StartSong(conversion.song.c_str());
  Silent sound;
  for (int64_t call = 0; call < 200000 && !sequencer.AllDrivenChannelsEnded(); ++call) {
    sequencer.Tick(sound);
  }
  return 0;
}
