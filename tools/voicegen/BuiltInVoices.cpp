#include "tools/voicegen/BuiltInVoices.h"

#include <array>
#include <stdexcept>

#include "tools/voicegen/PulseTone.h"
#include "tools/voicegen/RiffWriter.h"
#include "tools/voicegen/VoiceFormat.h"
#include "tools/voicegen/WhiteNoise.h"

namespace voicegen {
namespace {

void WriteFormatAndData(RiffWriter& riff, std::span<const std::int16_t> samples) {
  const std::size_t format = riff.BeginChunk("fmt ");
  riff.U16(1);  // PCM
  riff.U16(1);  // mono
  riff.U32(kSampleRate);
  riff.U32(kSampleRate * 2);  // bytes per second
  riff.U16(2);                // block alignment
  riff.U16(16);               // bits per sample
  riff.EndChunk(format);

  const std::size_t data = riff.BeginChunk("data");
  riff.Samples(samples);
  riff.EndChunk(data);
}

void WriteInfo(RiffWriter& riff) {
  const std::size_t info = riff.BeginChunk("LIST", "INFO");
  const std::size_t title = riff.BeginChunk("INAM");
  riff.Text("Pulse 1/4 duty, decaying, middle C");
  riff.EndChunk(title);
  const std::size_t software = riff.BeginChunk("ISFT");
  riff.Text("Orvel voice generator");
  riff.EndChunk(software);
  riff.EndChunk(info);
}

// One cue point at the first sample; the sampler loop and its labelled region refer to it.
constexpr std::uint32_t kCueId = 1;

void WriteCue(RiffWriter& riff) {
  const std::size_t cue = riff.BeginChunk("cue ");
  riff.U32(1);  // cue points
  riff.U32(kCueId);
  riff.U32(0);  // play order position
  riff.Tag("data");
  riff.U32(0);  // chunk start
  riff.U32(0);  // block start
  riff.U32(0);  // sample offset
  riff.EndChunk(cue);
}

void WriteAssociatedData(RiffWriter& riff) {
  const std::size_t adtl = riff.BeginChunk("LIST", "adtl");
  const std::size_t text = riff.BeginChunk("ltxt");
  riff.U32(kCueId);
  riff.U32(static_cast<std::uint32_t>(kPulseSampleCount));  // region length in samples
  riff.Tag("rgn ");
  riff.U16(0);  // country
  riff.U16(0);  // language
  riff.U16(0);  // dialect
  riff.U16(0);  // code page
  riff.EndChunk(text);
  const std::size_t label = riff.BeginChunk("labl");
  riff.U32(kCueId);
  riff.Text("Loop 1");
  riff.EndChunk(label);
  const std::size_t note = riff.BeginChunk("note");
  riff.U32(kCueId);
  riff.Text("Sampler loop");
  riff.EndChunk(note);
  riff.EndChunk(adtl);
}

void WriteSampler(RiffWriter& riff) {
  const std::size_t smpl = riff.BeginChunk("smpl");
  riff.U32(0);      // manufacturer
  riff.U32(0);      // product
  riff.U32(22675);  // sample period in ns: 1 / 44100 s
  riff.U32(60);     // MIDI unity note: middle C
  riff.U32(0);      // pitch fraction
  riff.U32(0);      // SMPTE format
  riff.U32(0);      // SMPTE offset
  riff.U32(1);      // loops
  riff.U32(0);      // sampler data bytes
  riff.U32(kCueId);
  riff.U32(255);     // loop type
  riff.U32(0);       // start
  riff.U32(264672);  // end
  riff.U32(0);       // fraction
  riff.U32(0);       // play count: endless
  riff.EndChunk(smpl);
}

std::vector<std::uint8_t> Finish(RiffWriter& riff, std::size_t riffMark, std::size_t expectedSize) {
  riff.EndChunk(riffMark);
  if (riff.Size() != expectedSize) throw std::logic_error("built-in voice has the wrong size");
  return riff.Result();
}

}  // namespace

std::vector<std::uint8_t> BuildPsg1Wave() {
  RiffWriter riff;
  const std::size_t whole = riff.BeginChunk("RIFF", "WAVE");
  WriteFormatAndData(riff, GeneratePulseTone());
  WriteInfo(riff);
  WriteCue(riff);
  WriteAssociatedData(riff);
  WriteSampler(riff);
  return Finish(riff, whole, kPsg1FileSize);
}

std::vector<std::uint8_t> BuildNoise1Wave() {
  RiffWriter riff;
  const std::size_t whole = riff.BeginChunk("RIFF", "WAVE");
  WriteFormatAndData(riff, GenerateWhiteNoise());
  return Finish(riff, whole, kNoise1FileSize);
}

std::span<const BuiltInVoice> BuiltInVoiceList() {
  static constexpr std::array<BuiltInVoice, 2> kVoices{{
      {"WAVE_PSG1", &BuildPsg1Wave},
      {"WAVE_NOISE1", &BuildNoise1Wave},
  }};
  return kVoices;
}

}  // namespace voicegen
