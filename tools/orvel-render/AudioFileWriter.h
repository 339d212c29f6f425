#pragma once
// Writes interleaved stereo float frames to an audio file whose type follows the extension
// (.wav 16-bit PCM, .flac 16-bit, .ogg Vorbis), through a temporary file beside the target
// that only replaces it once everything is written.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct sf_private_tag;

class AudioFileWriter {
 public:
  AudioFileWriter() = default;
  ~AudioFileWriter();  // an unfinished file is removed
  AudioFileWriter(const AudioFileWriter&) = delete;
  AudioFileWriter& operator=(const AudioFileWriter&) = delete;

  // False with error set to one line when the type is unknown or the file cannot be made.
  bool Open(const std::string& path, std::int32_t rate, std::string& error);
  // Gathers frames and writes them about a second at a time: one system call per 16 ms period
  // would cost more than rendering it.
  bool Write(std::span<const float> interleaved, std::string& error);
  // Closes the file and moves it into place.
  bool Finish(std::string& error);

 private:
  void Discard();
  bool WritePending(std::string& error);

  sf_private_tag* m_file = nullptr;
  std::string m_path;
  std::string m_temporary;
  std::vector<float> m_pending;
  // WAV files get their 16-bit samples from us (libsndfile's float path is several times
  // slower, and this gives the same bytes); the other types take the floats.
  bool m_writesShorts = false;
  std::vector<std::int16_t> m_shorts;
};
