#include "tools/orvel-render/AudioFileWriter.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// What libsndfile writes for a float into a 16-bit WAV with clipping on: the float scaled to
// 32 bits, rounded to nearest (ties to even), clipped, and its upper half kept.
void ConvertToPcm16(std::span<const float> in, std::span<std::int16_t> out) {
  // 2^31 and the largest float below it: anything from there up gives 0x7FFF as a clipped
  // 0x7FFFFFFF would.
  constexpr float kScale = 2147483648.0f;
  constexpr float kHighest = 2147483520.0f;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128 scale = _mm_set1_ps(kScale);
  const __m128 highest = _mm_set1_ps(kHighest);
  const __m128 lowest = _mm_set1_ps(-kScale);
  for (; i + 8 <= in.size(); i += 8) {
    const auto convert = [&](const float* p) {
      const __m128 t = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(p), scale), lowest), highest);
      // Rounds as the current mode says, nearest-even by default, like lrintf.
      return _mm_srai_epi32(_mm_cvtps_epi32(t), 16);
    };
    const __m128i packed = _mm_packs_epi32(convert(in.data() + i), convert(in.data() + i + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + i), packed);
  }
#endif
  for (; i < in.size(); ++i) {
    const float t = std::clamp(in[i] * kScale, -kScale, kHighest);
    out[i] = static_cast<std::int16_t>(static_cast<std::int32_t>(std::lrintf(t)) >> 16);
  }
}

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
  m_writesShorts = format == (SF_FORMAT_WAV | SF_FORMAT_PCM_16);

  return true;
}

bool AudioFileWriter::Write(std::span<const float> interleaved, std::string& error) {
  if (m_pending.size() + interleaved.size() > m_pending.capacity() && !WritePending(error)) return false;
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
