// orvel-render -o OUT: the demo song rendered and read back: where its notes start, at which
// pitch, how the render ends, the file types, and the errors that leave no file behind.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/FileFaults.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

using tests::Quoted;
using tests::Slurp;

// Runs the renderer through the shell, reads the audio it wrote back with libsndfile and measures
// it: first sound, length, peak and pitch. A test writes its song with WriteSong, passes quoted
// paths to Run, and then hands the output to ReadAudio, whose Audio goes on to Period where the
// pitch matters. Run leaves the tool's error text in m_err for the checks that follow, and
// Leftovers shows whether a refused or failed run left something in the folder. Many expected
// lengths rest on one timer call lasting 16 ms, which is 768 frames at 48000 Hz.
struct Audio {
  int rate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved
  // After a failed read the channel count is 0, and the test for it gives a length of 0 instead of
  // a division by zero.
  std::size_t Frames() const { return channels ? samples.size() / channels : 0; }
};

// A file that cannot be opened gives an Audio with rate 0 and no samples, so the caller's check of
// the rate or length fails rather than this function.
Audio ReadAudio(const fs::path& path) {
  Audio audio;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return audio;
  audio.rate = info.samplerate;
  audio.channels = info.channels;
  // libsndfile counts in frames, while the buffer needs a float for each channel of each frame.
  audio.samples.resize(static_cast<std::size_t>(info.frames) * info.channels);
  sf_readf_float(file, audio.samples.data(), info.frames);
  sf_close(file);
  return audio;
}

// The period of the strongest periodicity between minLag and maxLag frames (autocorrelation of
// the left channel over [from, from + length)), refined between lags by a parabola.
double Period(const Audio& audio, std::size_t from, std::size_t length, int minLag, int maxLag) {
  // Taking every second sample assumes stereo. The caller must also keep from + length within the
  // file, minLag at 1 or more, and maxLag + 1 below length, or the reads and the division below go
  // out of range.
  std::vector<double> x(length);
  for (std::size_t i = 0; i < length; ++i) x[i] = audio.samples[2 * (from + i)];
  // The two extra places make maxLag + 1 a valid index, because the parabola needs a neighbour on
  // both sides even when the best lag is maxLag itself. For the same reason the loop starts at
  // minLag - 1.
  std::vector<double> r(static_cast<std::size_t>(maxLag) + 2, 0.0);
  for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
    double sum = 0.0;
    for (std::size_t i = 0; i + static_cast<std::size_t>(lag) < length; ++i)
      sum += x[i] * x[i + lag];
    // A longer lag has fewer pairs to add up. Dividing by their number keeps it from scoring lower
    // for that alone.
    r[static_cast<std::size_t>(lag)] =
        sum / static_cast<double>(length - static_cast<std::size_t>(lag));
  }
  // The strict comparison keeps the shorter lag when two score the same.
  int best = minLag;
  for (int lag = minLag; lag <= maxLag; ++lag) {
    if (r[static_cast<std::size_t>(lag)] > r[static_cast<std::size_t>(best)]) best = lag;
  }
  const double a = r[static_cast<std::size_t>(best - 1)], b = r[static_cast<std::size_t>(best)],
               c = r[static_cast<std::size_t>(best + 1)];
  // This is the top of the parabola through the three points, shifted towards the higher
  // neighbour. With a = 0.6, b = 1.0 and c = 0.8 the shift is 0.5 x -0.2 / -0.6, about 0.17 of a
  // frame to the right. Three equal values, as silence gives, would make it 0 / 0.
  return best + 0.5 * (a - c) / (a - 2 * b + c);
}

class RenderAudioTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(m_dir.empty()); }
  void TearDown() override {
    // So that the folder can be removed with the rest.
    std::error_code ignored;
    // TearDown runs before the fixture's members are destroyed, so the permissions are back before
    // m_temp goes. The error_code overload is needed because most tests have no 'locked' folder,
    // and the plain one would throw for them.
    fs::permissions(m_dir / "locked", fs::perms::owner_all, ignored);
  }

  // Returns the full path, since Run does not change into the temporary folder. The name should
  // contain '.mml', or Leftovers will report the song as a stray file.
  fs::path WriteSong(const std::string& name, const std::string& bytes) {
    const fs::path path = m_dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // The arguments go to the shell as they are, so callers must put paths through Quoted. Standard
  // input is empty, so a tool that tried to read it would see the end at once rather than wait for
  // a terminal.
  int Run(const std::string& arguments) {
    const std::string command = Quoted(ORVEL_RENDER_PATH) + " " + arguments + " </dev/null >" +
                                Quoted((m_dir / "stdout.txt").string()) + " 2>" +
                                Quoted((m_dir / "stderr.txt").string());
    const int status = std::system(command.c_str());
    m_err = Slurp(m_dir / "stderr.txt");
    // std::system gives a wait status, not an exit code. When the shell did not exit normally or
    // could not be started, -1 is returned, which no exit code (0 to 255) can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The files in the directory besides the ones the test itself made.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir)) {
      const std::string name = entry.path().filename().string();
      // The capture files, the songs and the 'locked' folder belong to the test. Whatever else is
      // found counts, a temporary file of the writer as much as a finished output. Subfolders are
      // not searched, so the contents of 'locked' need a check of their own.
      if (name != "stdout.txt" && name != "stderr.txt" && name.find(".mml") == std::string::npos &&
          name != "locked") {
        names.push_back(name);
      }
    }
    return names;
  }

  TempDir m_temp;
  const fs::path& m_dir = m_temp.Path();
  // Replaced by each Run. The assertions stream it only after Run has returned, so a failure shows
  // the message of that same run.
  std::string m_err;
};

// The frame numbers in the next test are worked out from this exact song, so a change to it should
// show up here first. The size includes the CR LF pairs; a copy with converted line ends would no
// longer have 94 bytes.
TEST(DemoSong, IsTheNinetyFourByteDefaultSong) {
  const std::string demo = Slurp(ORVEL_DEMO_SONG);
  EXPECT_EQ(demo.size(), 94u);
  EXPECT_EQ(demo.substr(0, 18), "L4 O=2 V=100 P=0\r\n");
  EXPECT_EQ(demo.substr(demo.size() - 8), "rC<C>r\r\n");
}

TEST_F(RenderAudioTest, DemoSongStartsAtTheThirdTimerCallAndEndsWhenAllIsSilent) {
  const fs::path out = m_dir / "demo.wav";
  ASSERT_EQ(Run(Quoted(ORVEL_DEMO_SONG) + " -o " + Quoted(out.string())), 0) << m_err;
  EXPECT_EQ(m_err, "");
  const Audio audio = ReadAudio(out);
  ASSERT_EQ(audio.rate, 48000);
  ASSERT_EQ(audio.channels, 2);

  // Calls 1 and 2 are silent; call 3 begins at frame round(2 x 0.016 x 48000) = 1536.
  const auto firstSound =
      std::find_if(audio.samples.begin(), audio.samples.end(), [](float s) { return s != 0.0f; });
  // Fatal, because the iterator is used as a position right below and the end would give a
  // meaningless frame.
  ASSERT_NE(firstSound, audio.samples.end());
  // The samples are interleaved, so halving the index gives the same frame whichever channel
  // sounds first: 3072 and 3073 both give 1536.
  const auto firstFrame = static_cast<std::size_t>(firstSound - audio.samples.begin()) / 2;
  EXPECT_EQ(firstFrame, 1536u);
  float peak = 0.0f;
  // Looks at the first 200 frames, about 4 ms, to show that the note itself begins here and not
  // merely a faint stray sample.
  for (std::size_t i = 2 * 1536; i < 2 * (1536 + 200); ++i)
    peak = std::max(peak, std::abs(audio.samples[i]));
  EXPECT_GT(peak, 0.1f);

  // The last voice to fall silent is channel 0's upper C (rate 22336), started at the tick of
  // call 507 and never stopped, as a rest follows it: its 131432 frames take 282437 output frames
  // from frame 506 x 768, so the render ends with call 874, 16 ms period by 16 ms period.
  EXPECT_EQ(audio.Frames(), 874u * 768u);
  float tail = 0.0f;
  // The last period has to be quiet already: a loud one would mean the render was cut while a
  // voice still sounded.
  for (std::size_t i = audio.samples.size() - 2 * 768; i < audio.samples.size(); ++i)
    tail = std::max(tail, std::abs(audio.samples[i]));
  EXPECT_LT(tail, 0.05f);
}

// The demo song's voices sum far over full scale (clipped, an eighth of its samples sat there):
// the limiter keeps every sample below a 16-bit file's full scale, and close to it at the loudest.
TEST_F(RenderAudioTest, DemoSongHasNoSampleAtFullScale) {
  const fs::path out = m_dir / "demo.wav";
  ASSERT_EQ(Run(Quoted(ORVEL_DEMO_SONG) + " -o " + Quoted(out.string())), 0) << m_err;
  const Audio audio = ReadAudio(out);
  // Without samples the count below would be 0 and pass for nothing.
  ASSERT_GT(audio.Frames(), 0u);
  std::size_t atFullScale = 0;
  float peak = 0.0f;
  for (const float s : audio.samples) {
    // 32767 / 32768 is what the highest positive 16-bit sample reads back as, so a clipped sample
    // counts here on either side of zero.
    atFullScale += std::abs(s) >= 32767.0f / 32768.0f ? 1 : 0;
    peak = std::max(peak, std::abs(s));
  }
  EXPECT_EQ(atFullScale, 0u);
  // The lower bound keeps the check above from being met by a render that is simply turned down.
  EXPECT_GT(peak, 0.99f);
}

struct PitchCase {
  const char* song;
  double rate;  // what SetNoteOutput gives for the note
};

class RenderPitchTest : public RenderAudioTest, public ::testing::WithParamInterface<PitchCase> {};

// The PSG voice repeats every 44100 / 262.96 of its samples; at playback rate R it repeats
// every 48000 x 44100 / (262.96 x R) output frames.
TEST_P(RenderPitchTest, NoteSoundsAtItsPlaybackRate) {
  const fs::path song = WriteSong("note.mml", GetParam().song);
  const fs::path out = m_dir / "note.wav";
  // Sixty calls give 46080 frames. The stretch measured below starts 200 frames after the note
  // does, past its onset, and ends at frame 25736, well inside the file.
  ASSERT_EQ(Run("--channels 2 --calls 60 " + Quoted(song.string()) + " -o " + Quoted(out.string())),
            0)
      << m_err;
  const Audio audio = ReadAudio(out);
  ASSERT_EQ(audio.Frames(), 60u * 768u);
  const double expectedHz = 262.96 * GetParam().rate / 44100.0;
  const double expectedPeriod = 48000.0 / expectedHz;
  // For a rate of 11168 the pitch is about 66.6 Hz and the period about 720.8 frames, so lags from
  // 504 to 1009 are searched. The bounds leave out twice the period, where a periodic sound
  // matches itself just as well.
  const double period = Period(audio, 1536 + 200, 24000, static_cast<int>(expectedPeriod * 0.7),
                               static_cast<int>(expectedPeriod * 1.4));
  // The tolerance of 0.3 percent is far finer than a semitone, which is about 6 percent, so a
  // neighbouring note cannot pass.
  EXPECT_NEAR(period, expectedPeriod, expectedPeriod * 0.003) << GetParam().song;
}

// The rates follow equal temperament: C doubles with each octave, from 11168 without an O command
// to 22336 at O=3 and 44672 at O=4, and A lies nine semitones above C, 44672 x 2^(9/12), or about
// 75136.
INSTANTIATE_TEST_SUITE_P(Notes, RenderPitchTest,
                         ::testing::Values(PitchCase{"L1 C", 11168}, PitchCase{"L1 O=4 C", 44672},
                                           PitchCase{"L1 O=4 A", 75136},
                                           PitchCase{"L1 O=3 C", 22336}));

// Notes above 200000 Hz (O6 D and up with the built-in voice) once kept the previous note's pitch.
// O7 C and O8 C sound an octave and two octaves above O6 C: their periods, measured over twenty
// of them, are a half and a quarter of its.
TEST_F(RenderAudioTest, HighNotesSoundAtTheirPitch) {
  // Renders one note and returns its period in output frames. The stretch measured is shorter than
  // in the test above because high notes end sooner: at a rate of 714752 the voice lasts about
  // 8826 frames, and the 5200 used here fit within that.
  const auto periodOf = [&](const char* text, double rate) {
    const fs::path song = WriteSong("high.mml", text);
    const fs::path out = m_dir / "high.wav";
    // Not an ASSERT, since gtest's fatal assertions need a function that returns void and this one
    // returns a number.
    EXPECT_EQ(
        Run("--channels 2 --calls 60 " + Quoted(song.string()) + " -o " + Quoted(out.string())), 0)
        << m_err;
    const Audio audio = ReadAudio(out);
    const double expected =
        48000.0 * 1677.0 / (10.0 * rate);  // ten periods take 1677 of the voice's samples
    // Measuring over twenty periods divides the error of the lag by twenty, which matters when a
    // period at O8 is only about 11.3 frames. The search reaches 4 frames to either side, less
    // than half of such a period, so the nineteenth or twenty-first repeat stays out of it.
    const int twenty = static_cast<int>(20.0 * expected);
    // The note lasts 131432 x 48000 / rate frames from frame 1536.
    return Period(audio, 1536 + 200, 5000, twenty - 4, twenty + 4) / 20.0;
  };
  const double o6 = periodOf("L1 O6 C", 178688);
  const double o7 = periodOf("L1 O7 C", 357376);
  const double o8 = periodOf("L1 O8 C", 714752);
  EXPECT_NEAR(o6, 48000.0 * 1677.0 / (10.0 * 178688), 0.01);
  EXPECT_NEAR(o6 / o7, 2.0, 0.002);
  EXPECT_NEAR(o6 / o8, 4.0, 0.004);
}

TEST_F(RenderAudioTest, CallsAndRateGiveTheExactLength) {
  const fs::path song = WriteSong("cde.mml", "CDE");
  // The frames are calls x rate x 0.016, rounded for the whole and not for each call. At 44100 Hz
  // a call is 705.6 frames, so ten give 7056, where rounding every call would give 7060; at 22050
  // Hz, 25 x 352.8 gives 8820. The name 'd.WAV' also shows that the case of the ending does not
  // matter.
  struct Case {
    const char* name;
    const char* rate;
    int calls;
    std::size_t frames;
  } cases[] = {{"a.wav", "44100", 10, 7056},
               {"b.flac", "48000", 7, 5376},
               {"c.ogg", "22050", 25, 8820},
               {"d.WAV", "8000", 3, 384}};
  for (const Case& c : cases) {
    const fs::path out = m_dir / c.name;
    ASSERT_EQ(Run(std::string("--rate ") + c.rate + " --calls " + std::to_string(c.calls) + " " +
                  Quoted(song.string()) + " -o " + Quoted(out.string())),
              0)
        << c.name << ": " << m_err;
    const Audio audio = ReadAudio(out);
    EXPECT_EQ(audio.rate, std::atoi(c.rate)) << c.name;
    EXPECT_EQ(audio.channels, 2) << c.name;
    EXPECT_EQ(audio.Frames(), c.frames) << c.name;
  }
}

// The loudest sample in frames [from, to).
float Peak(const Audio& audio, std::size_t from, std::size_t to) {
  float peak = 0.0f;
  for (std::size_t i = 2 * from; i < 2 * to && i < audio.samples.size(); ++i)
    peak = std::max(peak, std::abs(audio.samples[i]));
  return peak;
}

// An endless loop plays twice (at T300 '[C]0' begins at call 3 and one pass takes 12 calls), or
// as often as asked, and every other channel ends, before a fade that ends the file; a length in
// seconds caps the render instead. At 1000 Hz call k begins at frame 16 (k - 1).
TEST_F(RenderAudioTest, AnEndlessSongPlaysItsLoopsThenFadesOut) {
  struct Case {
    const char* song;
    const char* options;
    std::size_t fadeFrom;  // frame
    std::size_t frames;
    bool said;  // the loop and the fade are named on stderr
  } cases[] = {
      {"T300 [C]0", "", 16 * 26, 16 * 26 + 5000, true},
      {"T300 [C]0", "--loops 3 --fade 0", 16 * 38, 16 * 38, true},
      {"T300 [C]0", "--loops 1 --fade 2.5", 16 * 14, 16 * 14 + 2500, true},
      // The second channel's four whole notes end at call 195, after the loop's two passes.
      {"T300 [C]0 :T300 L1 CCCC", "", 16 * 194, 16 * 194 + 5000, true},
      // A length caps any song, looping or not.
      {"T300 [C]0", "--seconds 3 --fade 1", 2000, 3000, false},
      {"T300 L1 CCCCCCCC", "--seconds 2 --fade 0", 2000, 2000, false},
  };
  for (const Case& c : cases) {
    const fs::path song = WriteSong("endless.mml", c.song);
    const fs::path out = m_dir / "endless.wav";
    ASSERT_EQ(Run("--rate 1000 --channels 2 " + std::string(c.options) + " " +
                  Quoted(song.string()) + " -o " + Quoted(out.string())),
              0)
        << m_err;
    EXPECT_EQ(m_err.find("loops forever") != std::string::npos, c.said) << c.song << ": " << m_err;
    const Audio audio = ReadAudio(out);
    EXPECT_EQ(audio.Frames(), c.frames) << c.song << " " << c.options;
    if (c.frames == c.fadeFrom) continue;
    // Full before the fade, falling through it, silent at its end.
    const std::size_t fade = c.frames - c.fadeFrom;
    const float before = Peak(audio, c.fadeFrom - 200, c.fadeFrom);
    const float half = Peak(audio, c.fadeFrom + fade / 2 - 100, c.fadeFrom + fade / 2 + 100);
    const float last = Peak(audio, c.frames - fade / 20, c.frames);
    EXPECT_GT(before, 0.1f) << c.song;
    EXPECT_LT(half, before * 0.6f) << c.song;
    EXPECT_GT(half, before * 0.3f) << c.song;
    EXPECT_LT(last, before * 0.06f) << c.song;
  }
}

// A song that ends is rendered whole, past the ten minutes that once cut every render: thirty
// whole notes at T10 (the slowest tempo) take 43200 calls.
TEST_F(RenderAudioTest, ASongThatEndsRendersWholeHoweverLong) {
  const fs::path song = WriteSong("long.mml", "T10 L1 [C]30");
  const fs::path out = m_dir / "long.wav";
  ASSERT_EQ(Run("--rate 1000 " + Quoted(song.string()) + " -o " + Quoted(out.string())), 0)
      << m_err;
  EXPECT_EQ(m_err, "");
  const Audio audio = ReadAudio(out);
  EXPECT_GT(audio.Frames(), 43200u * 16u);
  // The thirtieth note begins at call 30 + 29 x 1440 (at T10 the first tick is at call 30).
  EXPECT_GT(Peak(audio, 41800 * 16, 41900 * 16), 0.1f) << "the last note sounds";
  EXPECT_LT(Peak(audio, audio.Frames() - 16, audio.Frames()), 0.01f) << "it has died away";
}

TEST_F(RenderAudioTest, LengthOptionsAreCheckedAndNotCombinedWithCalls) {
  const fs::path song = WriteSong("cde.mml", "CDE");
  const std::string tail =
      " " + Quoted(song.string()) + " -o " + Quoted((m_dir / "x.wav").string());
  struct Case {
    const char* options;
    const char* message;
  } cases[] = {
      {"--calls 10 --loops 2", "cannot be combined"},
      {"--seconds 5 --calls 3", "cannot be combined"},
      {"--loops 0", "--loops needs a number from 1"},
      {"--loops 1001", "--loops needs a number from 1"},
      {"--fade -1", "--fade needs a number of seconds"},
      {"--fade x", "--fade needs a number of seconds"},
      {"--seconds 0", "--seconds needs a number of seconds above 0"},
      {"--seconds 1e3", "--seconds needs a number of seconds"},
      {"--seconds 700000", "--seconds needs a number of seconds"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.options + tail), 2) << c.options;
    EXPECT_NE(m_err.find(c.message), std::string::npos) << c.options << ": " << m_err;
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << c.options;
  }
}

TEST_F(RenderAudioTest, FailuresLeaveNoFileBehind) {
  const fs::path song = WriteSong("cde.mml", "CDE");
  fs::create_directories(m_dir / "locked");
  // Without write permission no file can be created in the folder, while read and execute still
  // let the test list it afterwards.
  fs::permissions(m_dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  // For a user such as root the permissions do not hold, the render into the folder would succeed,
  // and so the last case is left out.
  const bool canBypassPermissions = ::access((m_dir / "locked").c_str(), W_OK) == 0;  // root
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {Quoted(song.string()) + " -o " + Quoted((m_dir / "out.mp3").string()), "audio type"},
      {Quoted(song.string()) + " -o " + Quoted((m_dir / "noext").string()), "audio type"},
      {Quoted((m_dir / "missing.mml").string()) + " -o " + Quoted((m_dir / "out.wav").string()),
       "missing.mml"},
      {Quoted(song.string()) + " -o " + Quoted((m_dir / "no" / "such" / "dir.wav").string()),
       "dir.wav"},
      {"--rate 0 " + Quoted(song.string()) + " -o " + Quoted((m_dir / "out.wav").string()),
       "--rate"},
      {"--rate 1000000000 " + Quoted(song.string()) + " -o " +
           Quoted((m_dir / "out.flac").string()),
       "rate"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(Run(c.arguments), 0) << c.arguments;
    EXPECT_NE(m_err.find(c.message), std::string::npos) << m_err;
    // One newline means one line of message, without a second report of the same failure from
    // another layer.
    EXPECT_EQ(std::count(m_err.begin(), m_err.end(), '\n'), 1) << m_err;
    // Checked after each case, so a stray file is blamed on the run that made it. For the path
    // under 'no' it also shows that missing folders are not created.
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << c.arguments;
  }
  if (!canBypassPermissions) {
    EXPECT_NE(Run(Quoted(song.string()) + " -o " + Quoted((m_dir / "locked" / "x.wav").string())),
              0);
    EXPECT_TRUE(fs::is_empty(m_dir / "locked"));
  }
}

TEST_F(RenderAudioTest, RatesATypeCannotHoldAreRefusedBeforeRenderingWithTheLimitNamed) {
  const fs::path song = WriteSong("cde.mml", "CDE");
  // The rows sit on both sides of each limit. For FLAC, 65536 is above 65535 and no multiple of
  // 10, 65540 is one and passes, and 655360 is one but lies beyond 655350. For Ogg Vorbis the step
  // is from 200000 to 200001, and WAV takes 768000.
  struct Case {
    const char* out;
    int rate;
    bool holds;
    const char* limit;  // in the message when it does not
  } cases[] = {
      {"a.flac", 65535, true, ""},
      {"b.flac", 65536, false, "up to 65535, and multiples of 10 up to 655350"},
      {"c.flac", 65540, true, ""},
      {"d.flac", 192001, false, "up to 65535, and multiples of 10 up to 655350"},
      {"e.flac", 655350, true, ""},
      {"f.flac", 655360, false, "up to 65535, and multiples of 10 up to 655350"},
      {"g.ogg", 200000, true, ""},
      {"h.ogg", 200001, false, "Ogg Vorbis holds rates up to 200000"},
      {"i.oga", 256000, false, "Ogg Vorbis holds rates up to 200000"},
      {"j.wav", 768000, true, ""},
  };
  for (const Case& c : cases) {
    const fs::path out = m_dir / c.out;
    const int status = Run("--calls 2 --rate " + std::to_string(c.rate) + " " +
                           Quoted(song.string()) + " -o " + Quoted(out.string()));
    if (c.holds) {
      EXPECT_EQ(status, 0) << c.out << ": " << m_err;
      EXPECT_EQ(ReadAudio(out).rate, c.rate) << c.out;
      // Removed so that the same check for leftovers serves accepted and refused rates, and the
      // next case starts with a clean folder.
      fs::remove(out);
    } else {
      // A rate the type cannot hold counts as a bad argument and gives 2, unlike a failed write,
      // which gives 1.
      EXPECT_EQ(status, 2) << c.out;
      EXPECT_NE(m_err.find(std::to_string(c.rate) + " Hz"), std::string::npos) << m_err;
      EXPECT_NE(m_err.find(c.limit), std::string::npos) << m_err;
      EXPECT_EQ(std::count(m_err.begin(), m_err.end(), '\n'), 1) << m_err;
    }
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << c.out;
  }
}

TEST_F(RenderAudioTest, AFullDiskIsOneLineInTheSystemsWords) {
  // The loop is endless, so --calls alone sets the length: 1000 calls are 768000 frames, about 3
  // MB as 16-bit stereo against a disk of 64 KB.
  const fs::path song = WriteSong("noise.mml", "L1 [C]0");
  for (const char* name : {"x.wav", "x.flac", "x.ogg"}) {
    SmallDisk disk("64k");
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs could be mounted: " << disk.Why();
    const std::string out = disk.File(name);
    EXPECT_EQ(Run("--calls 1000 " + Quoted(song.string()) + " -o " + Quoted(out)), 1) << name;
    EXPECT_EQ(m_err, "orvel-render: cannot write '" + out + "': " + std::strerror(ENOSPC) + "\n");
    // The output did not exist before, so an empty disk means that neither a partial file nor a
    // temporary one stayed behind.
    EXPECT_TRUE(fs::is_empty(disk.Path())) << name;
  }
}

TEST_F(RenderAudioTest, EveryFileButARegularOneIsRefusedAtOnceInOneLine) {
  const fs::path song = WriteSong("cde.mml", "CDE");
  const fs::path ini = m_dir / "Orvel.ini";
  std::ofstream(ini, std::ios::binary) << "[STATUS]\r\nTOTAL_CH=2\r\n";
  const fs::path fifo = m_dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(m_dir / "folder");
  fs::create_directory(m_dir / "folder.wav");
  const std::string wav = Quoted((m_dir / "out.wav").string());
  // A FIFO and a directory each stand in for the song, the settings and the output. The FIFO's
  // name has no audio ending, yet the message must be about the FIFO, so its kind has to be
  // noticed before the type is judged. The directory 'folder.wav' has a valid ending, which leaves
  // its kind as the reason for refusal.
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"--trace " + Quoted(fifo.string()), "is a FIFO"},
      {Quoted(fifo.string()) + " -o " + wav, "is a FIFO"},
      {"--ini " + Quoted(fifo.string()) + " --trace " + Quoted(song.string()), "is a FIFO"},
      {"--ini " + Quoted(fifo.string()) + " " + Quoted(song.string()) + " -o " + wav, "is a FIFO"},
      {Quoted(song.string()) + " -o " + Quoted(fifo.string()), "is a FIFO"},
      {"--ini " + Quoted(ini.string()) + " " + Quoted(song.string()) + " -o " +
           Quoted(fifo.string()),
       "is a FIFO"},
      {"--trace " + Quoted((m_dir / "folder").string()), "is a directory"},
      {"--ini " + Quoted((m_dir / "folder").string()) + " --trace " + Quoted(song.string()),
       "is a directory"},
      {Quoted(song.string()) + " -o " + Quoted((m_dir / "folder.wav").string()), "is a directory"},
  };
  for (const Case& c : cases) {
    // A tool that blocked on the FIFO would be stopped here and fail the case, not hang the test.
    const std::string command = "timeout 20 " + Quoted(ORVEL_RENDER_PATH) + " " + c.arguments +
                                " </dev/null >/dev/null 2>" +
                                Quoted((m_dir / "stderr.txt").string());
    // Run has no place for the timeout command, so the shell line is built here. When timeout
    // stops the tool it exits with 124, which the comparison with 1 below reports.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << c.arguments;
    const std::string err = Slurp(m_dir / "stderr.txt");
    EXPECT_NE(err.find(c.message), std::string::npos) << c.arguments << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    struct stat info {};
    // lstat looks at the entry itself without opening it, so the check cannot block. The FIFO must
    // still be there as a FIFO, neither removed nor replaced by a rendered file.
    EXPECT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_FALSE(fs::exists(m_dir / "out.wav"));
  }
}

TEST_F(RenderAudioTest, ExistingOutputIsReplacedOnlyOnSuccess) {
  const fs::path song = WriteSong("cde.mml", "CDE");
  const fs::path out = m_dir / "keep.wav";
  std::ofstream(out, std::ios::binary) << "old";
  // The song is missing, so the run fails and the file already at the output path must keep its
  // bytes.
  EXPECT_NE(Run(Quoted((m_dir / "missing.mml").string()) + " -o " + Quoted(out.string())), 0);
  EXPECT_EQ(Slurp(out), "old");
  ASSERT_EQ(Run("--calls 5 " + Quoted(song.string()) + " -o " + Quoted(out.string())), 0) << m_err;
  // The old contents were not audio, so reading back 5 x 768 = 3840 frames shows that the new
  // render took their place.
  EXPECT_EQ(ReadAudio(out).Frames(), 5u * 768u);
}

}  // namespace
