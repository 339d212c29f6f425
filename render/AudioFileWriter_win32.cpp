// The audio file writer on Windows: WAV only, header and samples written here in the bytes
// libsndfile writes elsewhere (WavFile.h), through the system's file calls.
#include <algorithm>
#include <cctype>

#include "platform/win32/LastError.h"
#include "render/AudioFileWriter.h"
#include "render/WavFile.h"

namespace {

bool IsWavPath(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == "wav";
}

}  // namespace

std::optional<std::string> AudioRateProblem(const std::string& /*path*/, std::int32_t /*rate*/) {
  return std::nullopt;  // a WAV holds any rate; other types are refused by Open
}

AudioFileWriter::~AudioFileWriter() { Discard(); }

void AudioFileWriter::Discard() {
  m_open = false;
  m_replacement.Abandon();
}

std::string AudioFileWriter::Failure(const std::function<const char*()>& libraryText) {
  m_systemError = m_writeError;
  return "cannot write '" + m_path + "': " +
         (m_writeError != 0 ? SystemErrorText(static_cast<DWORD>(m_writeError))
                            : std::string(libraryText()));
}

bool AudioFileWriter::Open(const std::string& path, std::int32_t rate, std::string& error) {
  if (!IsWavPath(path)) {
    error = "cannot tell the audio type of '" + path +
            "': use .wav (this Windows build writes WAV only; FLAC and Ogg are written by the "
            "Linux build)";
    return false;
  }
  m_path = path;
  m_writeError = 0;
  m_systemError = 0;
  m_frames = 0;
  // The header's sizes are filled in by Finish; until then it counts no frames.
  if (!m_replacement.Begin(path) || !m_replacement.Write(WavHeader(rate, 0))) {
    m_writeError = static_cast<int>(GetLastError());
    error = Failure([] { return "the file could not be made"; });
    Discard();
    return false;
  }
  m_open = true;
  m_pending.reserve(2 * static_cast<std::size_t>(rate));
  m_writesShorts = true;
  m_rate = rate;
  return true;
}

bool AudioFileWriter::Write(std::span<const float> interleaved, std::string& error) {
  if (m_pending.size() + interleaved.size() > m_pending.capacity() && !WritePending(error))
    return false;
  m_pending.insert(m_pending.end(), interleaved.begin(), interleaved.end());
  return true;
}

bool AudioFileWriter::WritePending(std::string& error) {
  if (!m_open) {
    error = "cannot write '" + m_path + "': the file is not open";
    return false;
  }
  const std::uint64_t frames = m_pending.size() / 2;
  if (m_frames + frames > kMaxWavFrames) {
    m_writeError = static_cast<int>(kErrorFileTooLarge);
    error = Failure([] { return ""; });
    Discard();
    return false;
  }
  if (m_shorts.size() < m_pending.size()) m_shorts.resize(m_pending.size());
  const std::span<std::int16_t> shorts(m_shorts.data(), m_pending.size());
  ConvertToPcm16(m_pending, shorts);
  if (!m_replacement.Write(Pcm16Bytes(shorts))) {
    m_writeError = static_cast<int>(GetLastError());
    error = Failure([] { return "the write failed"; });
    Discard();
    return false;
  }
  m_frames += frames;
  m_pending.clear();
  return true;
}

bool AudioFileWriter::Finish(std::string& error) {
  if (!m_pending.empty() && !WritePending(error)) return false;
  if (!m_open) {
    error = "cannot write '" + m_path + "': the file is not open";
    return false;
  }
  if (!m_replacement.WriteAt(0, WavHeader(m_rate, m_frames)) || !m_replacement.Commit()) {
    m_writeError = static_cast<int>(GetLastError());
    error = Failure([] { return "the file could not be put in place"; });
    Discard();
    return false;
  }
  m_open = false;
  return true;
}
