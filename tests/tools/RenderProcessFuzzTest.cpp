// orvel-render as a whole process on random songs, settings files and voice files: whatever the
// inputs, it ends by itself with a status of its own (0, 1 or 2), and in the sanitizer build
// with no report. A fixed number of seeded cases, so a failure can be run again exactly.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

using tests::Slurp;

constexpr int kCases = 120;

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class Inputs {
 public:
  explicit Inputs(std::uint32_t seed) : m_random(seed) {}

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

  std::string Number() {
    static const char* const kEdges[] = {"0",          "1",           "-1", "255", "256", "300",
                                         "2147483647", "99999999999", "=",  "+",   "-"};
    if (Below(3) == 0) return kEdges[Below(std::size(kEdges))];
    return std::to_string(Below(400) - 100);
  }

  // Commands and arguments of the song language, blanks, line ends and bytes of any kind.
  std::string Song() {
    static const char* const kTokens[] = {
        "C", "D", "E", "F", "G", "A", "B", "R", "c+", "d-",   "e#", "O", "<", ">",        "K",
        "L", "Q", "V", "P", "T", "[", "]", ":", " ",  "\r\n", "\n", ".", "=", "\x83\x5C", "\x81"};
    std::string song;
    const int tokens = Below(120);
    for (int i = 0; i < tokens; ++i) {
      switch (Below(6)) {
        case 0:
          song += static_cast<char>(Below(256));
          break;
        case 1:
          song += kTokens[Below(std::size(kTokens))] + Number();
          break;
        default:
          song += kTokens[Below(std::size(kTokens))];
          break;
      }
    }
    return song;
  }

  // A RIFF WAVE file with random format fields and chunk sizes, or bytes of no kind at all.
  std::string Voice() {
    std::string bytes;
    const auto u16 = [&bytes](std::uint32_t v) {
      bytes += static_cast<char>(v & 0xFF);
      bytes += static_cast<char>((v >> 8) & 0xFF);
    };
    const auto u32 = [&](std::uint32_t v) {
      u16(v & 0xFFFF);
      u16(v >> 16);
    };
    if (Below(5) == 0) {
      for (int i = Below(200); i > 0; --i) bytes += static_cast<char>(Below(256));
      return bytes;
    }
    static const std::uint32_t kRates[] = {0,     1,     99,     100,    8000,
                                           22050, 44100, 200000, 200001, 0xFFFFFFFFu};
    const std::uint32_t channels = static_cast<std::uint32_t>(Below(4));
    const std::uint32_t bits = static_cast<std::uint32_t>(Below(4) * 8);
    const std::uint32_t rate = kRates[Below(std::size(kRates))];
    const std::uint32_t align =
        Below(4) == 0 ? static_cast<std::uint32_t>(Below(8)) : channels * bits / 8;
    const std::uint32_t frames = static_cast<std::uint32_t>(Below(3000));
    const std::uint32_t dataBytes = frames * (align == 0 ? 1 : align);
    bytes += "RIFF";
    u32(Below(4) == 0 ? static_cast<std::uint32_t>(Below(100000)) : 36 + dataBytes);
    bytes += "WAVEfmt ";
    u32(Below(4) == 0 ? static_cast<std::uint32_t>(Below(40)) : 16);
    u16(Below(5) == 0 ? static_cast<std::uint32_t>(Below(4)) : 1);
    u16(channels);
    u32(rate);
    u32(rate * align);
    u16(align);
    u16(bits);
    bytes += "data";
    u32(Below(4) == 0 ? static_cast<std::uint32_t>(Below(1 << 20)) : dataBytes);
    const std::uint32_t present =
        Below(3) == 0 ? static_cast<std::uint32_t>(Below(static_cast<int>(dataBytes) + 1))
                      : dataBytes;
    for (std::uint32_t i = 0; i < present; ++i) bytes += static_cast<char>(Below(256));
    return bytes;
  }

  // A settings file naming voices that exist, do not exist, or are the built-in ones.
  std::string Settings(const std::vector<std::string>& voices) {
    std::string text;
    if (Below(4) != 0) text += "[STATUS]\r\nTOTAL_CH=" + Number() + (Below(6) == 0 ? "\r" : "\r\n");
    for (int c = 0; c < 16; ++c) {
      if (Below(3) == 0) continue;
      text += "[VOICE" + std::to_string(c) + "]\r\n00=";
      switch (Below(5)) {
        case 0:
          text += "missing.wav";
          break;
        case 1:
          text += "WAVE_NOISE1";
          break;
        default:
          text += voices[static_cast<std::size_t>(Below(static_cast<int>(voices.size())))];
          break;
      }
      text += Below(8) == 0 ? "\r" : "\r\n";
    }
    if (Below(4) == 0) {
      for (int i = Below(60); i > 0; --i) text += static_cast<char>(Below(256));
    }
    return text;
  }

 private:
  std::mt19937 m_random;
};

struct Outcome {
  int status = -1;  // the exit status, or -1 when the process did not exit by itself
  std::string errors;
};

Outcome RunRender(const fs::path& dir, const std::string& arguments) {
  const std::string command = "cd '" + dir.string() +
                              "' && timeout -s KILL 30 '" ORVEL_RENDER_PATH "' " + arguments +
                              " >/dev/null 2>stderr.txt";
  const int status = std::system(command.c_str());
  Outcome outcome;
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.errors = Slurp(dir / "stderr.txt");
  return outcome;
}

bool SanitizerSpoke(const std::string& errors) {
  return errors.find("Sanitizer") != std::string::npos ||
         errors.find("runtime error") != std::string::npos;
}

TEST(RenderProcessFuzz, RandomSongsSettingsAndVoicesEndCleanly) {
  int rendered = 0;
  for (int n = 0; n < kCases; ++n) {
    SCOPED_TRACE(testing::Message() << "case " << n << " (seed " << 1000 + n << ")");
    TempDir temp;
    const fs::path& dir = temp.Path();
    Inputs inputs(static_cast<std::uint32_t>(1000 + n));
    std::vector<std::string> voices;
    for (int v = 0; v < 3; ++v) {
      voices.push_back("v" + std::to_string(v) + ".wav");
      Write(dir / voices.back(), inputs.Voice());
    }
    Write(dir / "song.mml", inputs.Song());
    Write(dir / "Orvel.ini", inputs.Settings(voices));
    for (const char* mode : {"--trace", "-o out.wav"}) {
      SCOPED_TRACE(mode);
      const Outcome run =
          RunRender(dir, std::string("--ini Orvel.ini --calls 600 ") + mode + " song.mml");
      EXPECT_TRUE(run.status == 0 || run.status == 1 || run.status == 2)
          << "status " << run.status << "\n"
          << run.errors;
      EXPECT_FALSE(SanitizerSpoke(run.errors)) << run.errors;
      if (run.status == 0) ++rendered;
    }
  }
  // Most inputs get past the checks and really play: the cases test the engine, not the
  // argument parser.
  EXPECT_GT(rendered, kCases) << rendered << " of " << 2 * kCases << " runs played";
  RecordProperty("runs_that_played", rendered);
}

}  // namespace
