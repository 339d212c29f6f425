#include "tools/orvel-render/AudioFileWriter.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int FormatForPath(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == "wav") return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  if (extension == "flac") return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  if (extension == "ogg" || extension == "oga") return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  return 0;
}

}  // namespace

AudioFileWriter::~AudioFileWriter() { Discard(); }

void AudioFileWriter::Discard() {
  if (m_file) sf_close(m_file);
  m_file = nullptr;
  if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
  m_temporary.clear();
}

bool AudioFileWriter::Open(const std::string& path, std::int32_t rate, std::string& error) {
  const int format = FormatForPath(path);
  if (format == 0) {
    error = "cannot tell the audio type of '" + path + "': use .wav, .flac or .ogg";
    return false;
  }
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = format;
  if (!sf_format_check(&info)) {
    error = "the sample rate " + std::to_string(rate) + " cannot be written to '" + path + "'";
    return false;
  }

  m_path = path;
  std::vector<char> name(path.begin(), path.end());
  const char suffix[] = ".partXXXXXX";
  name.insert(name.end(), suffix, suffix + sizeof suffix);
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  m_temporary = name.data();
  // mkstemp makes the file private; the result gets the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);

  m_file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
  if (m_file == nullptr) {
    // With close_desc set, libsndfile has closed the descriptor itself.
    error = "cannot write '" + path + "': " + sf_strerror(nullptr);
    Discard();
    return false;
  }
  sf_command(m_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  m_pending.reserve(2 * static_cast<std::size_t>(rate));
  return true;
}

bool AudioFileWriter::Write(std::span<const float> interleaved, std::string& error) {
  if (m_pending.size() + interleaved.size() > m_pending.capacity() && !WritePending(error)) return false;
  m_pending.insert(m_pending.end(), interleaved.begin(), interleaved.end());
  return true;
}

bool AudioFileWriter::WritePending(std::string& error) {
  const auto frames = static_cast<sf_count_t>(m_pending.size() / 2);
  if (sf_writef_float(m_file, m_pending.data(), frames) != frames) {
    error = "cannot write '" + m_path + "': " + sf_strerror(m_file);
    Discard();
    return false;
  }
  m_pending.clear();
  return true;
}

bool AudioFileWriter::Finish(std::string& error) {
  if (!m_pending.empty() && !WritePending(error)) return false;
  const int closed = sf_close(m_file);
  m_file = nullptr;
  if (closed != 0) {
    error = "cannot write '" + m_path + "': " + sf_error_number(closed);
    Discard();
    return false;
  }
  if (std::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
    error = "cannot write '" + m_path + "': " + std::strerror(errno);
    Discard();
    return false;
  }
  m_temporary.clear();
  return true;
}
