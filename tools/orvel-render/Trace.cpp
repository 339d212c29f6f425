/*
 * Runs the sequencer on its own and prints what it asks of the sound manager. Tick is handed a
 * TraceRecorder in the manager's place, and each line starts with the number set by SetCall just
 * before the tick. Text collects in the recorder's buffer, then goes to out, and RunTrace checks
 * the stream once at the end.
 */
#include "tools/orvel-render/Trace.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "sequencer/MmlSequencer.h"

namespace {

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

  // With --calls exactly that many ticks run, even past the song's end; 0 gives an empty trace.
  if (options.calls) {
    while (call < *options.calls) runCall();
  } else {
    while (call < kTimerCallCap && !sequencer.AllDrivenChannelsEnded()) runCall();
    if (sequencer.AllDrivenChannelsEnded()) {
      // One more tick runs after the end is seen, unless that would pass the cap: a song ending on
      // call 37500 gets neither the extra tick nor the warning.
      if (call < kTimerCallCap) runCall();
    } else {
      recorder.Flush();
      std::fprintf(err,
                   "orvel-render: the song had not ended after %lld timer calls (10 minutes); "
                   "trace cut there\n",
                   static_cast<long long>(kTimerCallCap));
    }
  }

  // Has to come before the check, as text still in the recorder would escape it.
  recorder.Flush();
  if (std::fflush(out) != 0 || std::ferror(out) != 0) {
    std::fprintf(err, "orvel-render: cannot write the trace: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
