#pragma once
// Writes interleaved stereo float frames to an audio file whose type follows the extension
// (.wav 16-bit PCM, .flac 16-bit, .ogg Vorbis), through a FileReplacement: the target is only
// replaced once everything is written. Windows has no libsndfile: there WAV alone is written,
// by the project's own writer (AudioFileWriter_win32.cpp), in the same bytes, and paths are
// UTF-8.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/ReplaceFile.h"

struct sf_private_tag;

// One line naming the limit when the type path's extension asks for cannot hold the rate;
// nothing when it can (or the type is unknown: Open says so).
std::optional<std::string> AudioRateProblem(const std::string& path, std::int32_t rate);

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

  // The system's error code (errno) of the last failure, 0 when the system did not fail (an
  // unknown type, a rate the type cannot hold, the library's own complaint).
  int SystemError() const { return m_systemError; }

#if !defined(_WIN32)
  // For libsndfile's callbacks: the temporary file, and a write to it that keeps errno.
  int Descriptor() const;
  bool WriteBytes(std::string_view bytes);
#endif

 private:
  void Discard();
  bool WritePending(std::string& error);
  // The message for a failure: the system's reason for a failed write, else the library's.
  std::string Failure(const std::function<const char*()>& libraryText);

#if defined(_WIN32)
  bool m_open = false;
  std::int32_t m_rate = 0;
  std::uint64_t m_frames = 0;  // written so far
#else
  sf_private_tag* m_file = nullptr;
#endif
  std::string m_path;
  FileReplacement m_replacement;
  int m_writeError = 0;  // errno of the first write that failed
  int m_systemError = 0;
  std::vector<float> m_pending;
  // WAV files get their 16-bit samples from us (libsndfile's float path is several times
  // slower, and this gives the same bytes); the other types take the floats.
  bool m_writesShorts = false;
  std::vector<std::int16_t> m_shorts;
};
