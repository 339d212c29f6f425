#include "render/AudioFileWriter.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/win32/LastError.h"
#include "render/WavFile.h"

namespace {

struct AudioType {
  const char* extensions[2];
  int format;
  const char* name;
  // The sample rates libsndfile's encoder for the type takes (sf_format_check says yes to more).
  bool (*takesRate)(std::int32_t rate);
  const char* rateLimit;  // said when it does not
};

// Probed with libsndfile 1.2: its FLAC encoder keeps to the streamable subset, whose frame
// header holds any rate below 65536 Hz and above it only multiples of 10 up to 655350 Hz; the
// Vorbis encoder refuses anything above 200000 Hz.
constexpr AudioType kAudioTypes[] = {
    {{"wav", nullptr},
     SF_FORMAT_WAV | SF_FORMAT_PCM_16,
     "WAV",
     [](std::int32_t) { return true; },
     ""},
    {{"flac", nullptr},
     SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
     "FLAC",
     [](std::int32_t rate) { return rate <= 65535 || (rate % 10 == 0 && rate <= 655350); },
     "rates up to 65535, and multiples of 10 up to 655350"},
    {{"ogg", "oga"},
     SF_FORMAT_OGG | SF_FORMAT_VORBIS,
     "Ogg Vorbis",
     [](std::int32_t rate) { return rate <= 200000; },
     "rates up to 200000"},
};

const AudioType* AudioTypeForPath(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const AudioType& type : kAudioTypes) {
    for (const char* known : type.extensions) {
      if (known != nullptr && extension == known) return &type;
    }
  }
  return nullptr;
}

// libsndfile writes through these, so that the system's own reason for a failed write (a full
// disk, a file size limit) is kept for the message instead of the library's vaguer text.
sf_count_t VirtualLength(void* user) {
  struct stat info {};
  return ::fstat(static_cast<AudioFileWriter*>(user)->Descriptor(), &info) == 0 ? info.st_size : -1;
}
sf_count_t VirtualSeek(sf_count_t offset, int whence, void* user) {
  return ::lseek(static_cast<AudioFileWriter*>(user)->Descriptor(), offset, whence);
}
sf_count_t VirtualRead(void* out, sf_count_t count, void* user) {
  const int fd = static_cast<AudioFileWriter*>(user)->Descriptor();
  sf_count_t done = 0;
  while (done < count) {
    const ssize_t got =
        ::read(fd, static_cast<char*>(out) + done, static_cast<std::size_t>(count - done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += got;
  }
  return done;
}
sf_count_t VirtualWrite(const void* in, sf_count_t count, void* user) {
  const bool written = static_cast<AudioFileWriter*>(user)->WriteBytes(
      std::string_view(static_cast<const char*>(in), static_cast<std::size_t>(count)));
  return written ? count : 0;
}
sf_count_t VirtualTell(void* user) { return VirtualSeek(0, SEEK_CUR, user); }

}  // namespace

std::optional<std::string> AudioRateProblem(const std::string& path, std::int32_t rate) {
  const AudioType* type = AudioTypeForPath(path);
  if (type == nullptr || type->takesRate(rate)) return std::nullopt;
  return "cannot write '" + path + "' at " + std::to_string(rate) + " Hz: " + type->name +
         " holds " + type->rateLimit;
}

AudioFileWriter::~AudioFileWriter() { Discard(); }

void AudioFileWriter::Discard() {
  if (m_file) sf_close(m_file);
  m_file = nullptr;
  m_replacement.Abandon();
}

int AudioFileWriter::Descriptor() const { return m_replacement.Descriptor(); }

bool AudioFileWriter::WriteBytes(std::string_view bytes) {
  // A failed write abandons the replacement; the descriptor is gone from then on.
  if (m_writeError != 0) return false;
  if (m_replacement.Write(bytes)) return true;
  m_writeError = static_cast<int>(GetLastError());
  return false;
}

std::string AudioFileWriter::Failure(const std::function<const char*()>& libraryText) {
  m_systemError = m_writeError;
  // The library's text is only asked for when needed: for some states it prints a complaint of
  // its own ("Not a valid error number").
  return "cannot write '" + m_path +
         "': " + (m_writeError != 0 ? std::strerror(m_writeError) : libraryText());
}

bool AudioFileWriter::Open(const std::string& path, std::int32_t rate, std::string& error) {
  const AudioType* type = AudioTypeForPath(path);
  if (type == nullptr) {
    error = "cannot tell the audio type of '" + path + "': use .wav, .flac or .ogg";
    return false;
  }
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = type->format;
  if (const std::optional<std::string> problem = AudioRateProblem(path, rate)) {
    error = *problem;
    return false;
  }
  if (!sf_format_check(&info)) {
    error = "the sample rate " + std::to_string(rate) + " cannot be written to '" + path + "'";
    return false;
  }

  m_path = path;
  m_writeError = 0;
  m_systemError = 0;
  if (!m_replacement.Begin(path)) {
    m_systemError = static_cast<int>(GetLastError());
    error = "cannot write '" + path + "': " + std::strerror(m_systemError);
    return false;
  }
  SF_VIRTUAL_IO io{VirtualLength, VirtualSeek, VirtualRead, VirtualWrite, VirtualTell};
  m_file = sf_open_virtual(&io, SFM_WRITE, &info, this);
  if (m_file == nullptr) {
    error = Failure([] { return sf_strerror(nullptr); });
    Discard();
    return false;
  }
  sf_command(m_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  m_pending.reserve(2 * static_cast<std::size_t>(rate));
  m_writesShorts = type->format == (SF_FORMAT_WAV | SF_FORMAT_PCM_16);

  return true;
}

bool AudioFileWriter::Write(std::span<const float> interleaved, std::string& error) {
  if (m_pending.size() + interleaved.size() > m_pending.capacity() && !WritePending(error))
    return false;
  m_pending.insert(m_pending.end(), interleaved.begin(), interleaved.end());
  return true;
}

bool AudioFileWriter::WritePending(std::string& error) {
  const auto frames = static_cast<sf_count_t>(m_pending.size() / 2);
  sf_count_t written = 0;
  if (m_writesShorts) {
    if (m_shorts.size() < m_pending.size()) m_shorts.resize(m_pending.size());
    const std::span<std::int16_t> shorts(m_shorts.data(), m_pending.size());
    ConvertToPcm16(m_pending, shorts);
    written = sf_writef_short(m_file, shorts.data(), frames);
  } else {
    written = sf_writef_float(m_file, m_pending.data(), frames);
  }
  if (written != frames) {
    error = Failure([this] { return sf_strerror(m_file); });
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
  if (closed != 0 || m_writeError != 0) {
    error = Failure([closed] { return sf_error_number(closed); });
    Discard();
    return false;
  }
  if (!m_replacement.Commit()) {
    m_systemError = static_cast<int>(GetLastError());
    error = "cannot write '" + m_path + "': " + std::strerror(m_systemError);
    return false;
  }
  return true;
}
