#include "tools/orvel-render/Trace.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "render/RenderLength.h"
#include "sequencer/MmlSequencer.h"
#include "sequencer/SongTimeline.h"

namespace {

// The first measure of the song's timeline (about 70 minutes of calls), four times as far each
// time a song is still unresolved when the trace gets there.
constexpr int64_t kFirstMeasure = int64_t{1} << 18;

// Stands in for the sound manager and prints each call; lines are gathered in a buffer so that a
// long trace costs little more than its formatting.
class TraceRecorder {
 public:
  explicit TraceRecorder(std::FILE* out) : m_out(out) {}
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;
  ~TraceRecorder() { Flush(); }

  void SetCall(int64_t call) { m_call = call; }

  void RequestPlay(int32_t slot, int32_t volume, int32_t pan, int32_t rate) {
    Number(m_call);
    Text(" play ");
    Number(slot);
    Text(" ");
    Number(volume);
    Text(" ");
    Number(pan);
    Text(" ");
    Number(rate);
    Text("\n");
  }

  void StopSlot(int32_t slot) {
    Number(m_call);
    Text(" stop ");
    Number(slot);
    Text("\n");
  }

  void Flush() {
    if (m_used > 0) std::fwrite(m_buffer.data(), 1, m_used, m_out);
    m_used = 0;
  }

 private:
  static constexpr std::size_t kLineRoom = 96;  // longer than any one line

  // Runs before each piece, not each line, so a flush may split a line, but the pieces stay in
  // order. The longest number, a 64-bit one, takes 20 characters.
  void Reserve() {
    if (m_buffer.size() - m_used < kLineRoom) Flush();
  }
  void Text(std::string_view text) {
    Reserve();
    std::memcpy(m_buffer.data() + m_used, text.data(), text.size());
    m_used += text.size();
  }
  void Number(int64_t value) {
    Reserve();
    char* begin = m_buffer.data() + m_used;
    m_used += static_cast<std::size_t>(
        std::to_chars(begin, m_buffer.data() + m_buffer.size(), value).ptr - begin);
  }

  std::FILE* m_out;
  int64_t m_call = 0;
  std::array<char, 1 << 16> m_buffer{};
  std::size_t m_used = 0;
};

}  // namespace

int RunTrace(const RenderOptions& options, const std::string& song, std::FILE* out,
             std::FILE* err) {
  CMmlSequencer sequencer;
  sequencer.m_channelCount = options.channels;
  sequencer.StartSong(song.c_str());

  TraceRecorder recorder(out);
  int64_t call = 0;
  auto runCall = [&] {
    recorder.SetCall(++call);
    sequencer.Tick(recorder);
  };

  if (options.calls) {
    while (call < *options.calls) runCall();
  } else {
    // As far as a render goes: a song that ends, whole; one that loops forever, until its
    // loops' passes are over (the call that would begin the next is not traced); a length in
    // seconds, the calls that begin within it.
    const RenderLength& length = options.length;
    std::optional<int64_t> last;
    bool known = length.seconds.has_value();
    if (length.seconds) last = static_cast<int64_t>(std::ceil(*length.seconds / 0.016));
    bool endless = false;
    int64_t measured = 0;
    while (true) {
      if (!known && call >= measured) {
        measured = measured == 0 ? kFirstMeasure : measured * 4;
        const LoopsEnd end =
            EndOfLoops(MeasureSongTimeline(song.c_str(), options.channels, measured), measured,
                       0xFFFF, length.loops);
        known = end.known;
        endless = end.known && end.endless;
        if (endless) last = end.call - 1;
      }
      if (last && call >= *last) break;
      if (sequencer.AllDrivenChannelsEnded()) {
        runCall();  // the call that stops the last slot
        break;
      }
      runCall();
    }
    if (endless) {
      recorder.Flush();
      std::fprintf(err,
                   "orvel-render: the song loops forever: traced until each endless loop had "
                   "played %d time%s (%lld timer calls)\n",
                   length.loops, length.loops == 1 ? "" : "s", static_cast<long long>(call));
    }
  }

  recorder.Flush();
  if (std::fflush(out) != 0 || std::ferror(out) != 0) {
    std::fprintf(err, "orvel-render: cannot write the trace: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
