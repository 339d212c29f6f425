#pragma once
// The MML sequencer: a song split into 16 channels of text, each channel's interpreter state, the
// tempo clock they share, and the conversion of a note into the sound manager's rate, volume and
// pan. It knows the sound manager only as an object with RequestPlay(slot, volume, pan, rate) and
// StopSlot(slot), so tests and tools can stand in for it.
#include <array>
#include <atomic>
#include <cstdint>

// One channel's interpreter state. The defaults are those that ResetChannels restores; text,
// length, gate, semitone and the loop arrays get defined values here once and are then only
// written by StartSong and the interpreter.
struct MmlChannel {
  static constexpr int32_t kLoopDepth = 16;

  const char* text = "";  // points into the song text, which the sequencer does not own
  int32_t position = 0;
  int32_t length = 0;  // up to, not including, the channel's ':' or the song's NUL
  int32_t defaultLength = 12;
  int32_t countdown = 0;
  int32_t staccato = 0;
  int32_t gate = 0;
  int32_t semitone = 0;  // C until the first note is read; kept across songs
  int32_t volume = 70;
  int32_t pan = 0;
  int32_t key = 0;
  int32_t octave = 2;
  uint8_t silent = 0;
  uint8_t stopRequest = 0;
  std::array<int32_t, kLoopDepth> loopStarts{};
  std::array<int32_t, kLoopDepth> loopCounters{};
  int32_t loopDepth = 0;
  // The note command last read, [noteStart, noteEnd) in text, for the window to show what plays;
  // noteStart is -1 until the song's first note.
  int32_t noteStart = -1;
  int32_t noteEnd = 0;
  // Where the note or rest last read begins, so playing from a place in the text can tell when
  // the channel has reached it; -1 until the first one.
  int32_t soundStart = -1;
};

class CMmlSequencer {
 public:
  static constexpr int32_t kChannelCount = 16;

  // Most commands one step may read. A step that has not reached a note, a rest or the end of its
  // text by then is a runaway loop ('[T120]', '[]', or finite loops whose counts multiply into
  // billions of passes): the channel is ended as if its text were used up, and its slot stopped.
  // Far above anything a song needs, small enough that a tick in which all 16 channels run out of
  // it stays well inside the 16 ms timer period.
  static constexpr int32_t kStepCommandBudget = 16384;

  CMmlSequencer();

  // Everything a song's playing state is, but the playing flags (atomics the other thread reads)
  // and the channels' text and length (which a restore keeps: the same song goes on playing).
  struct Snapshot {
    std::array<MmlChannel, kChannelCount> channels{};
    int32_t tempo = 100;
    float step = 0.0f;
    float accumulator = 0.0f;
    uint8_t absolute = 1;
    int32_t panOut = 0;
    int32_t volumeOut = 0;
    int32_t rateOut = 0;
  };
  Snapshot TakeSnapshot() const;
  void RestoreSnapshot(const Snapshot& snapshot);
  // True when the next timer call carries a tick (while playing).
  bool TickDue() const { return m_step + m_accumulator >= 1.0f; }

  // Splits text (NUL-terminated, code page 932) into 16 channels at ':', resets them and starts
  // playing. The channels keep pointers into text, which must outlive the song.
  void StartSong(const char* text);
  void ResetChannels();
  // Ends the song as the Stop command does: the playing flag is cleared, and the next idle tick
  // stops the slot of every driven channel, silent or not. A rest leaves its channel silent while
  // the voice of the note before it rings on; Stop has to silence that voice too.
  void StopSong();

  // One timer call. SoundOutput offers RequestPlay(slot, volume, pan, rate) and StopSlot(slot).
  template <class SoundOutput>
  void Tick(SoundOutput& sound);

  // The interpreter: one command per call; true when the step is complete.
  bool StepChannel(MmlChannel& channel);
  int32_t ReadNumber(MmlChannel& channel);
  int32_t ReadValue(MmlChannel& channel, int32_t current, int32_t min, int32_t max);
  int32_t ReadLength(MmlChannel& channel, int32_t current);
  int32_t ReadCount(MmlChannel& channel);
  int32_t ReadNoteName(MmlChannel& channel, char letter);
  void UpdateTempo();

  // Writes m_panOut, m_volumeOut and m_rateOut for a note number n.
  void SetNoteOutput(int32_t pan, int32_t n, int32_t volume);

  // key + 12 * (octave - 4) + semitone, saturated to 32 bits.
  static int32_t NoteNumber(const MmlChannel& channel);
  // The channels the clock drives: the channel count bounded to 0..16.
  int32_t DrivenChannelCount() const;
  // True when the channel's text is used up (or empty) and the channel is silent.
  bool ChannelEnded(int32_t channel) const;
  // True when every driven channel has ended: nothing more will sound until the next Play.
  bool AllDrivenChannelsEnded() const;

  std::array<MmlChannel, kChannelCount> m_channels{};
  int32_t m_currentChannel = kChannelCount;
  int32_t m_channelCount = 4;
  std::atomic<bool> m_playing{false};
  std::atomic<bool> m_silenceAll{false};  // set by StopSong, taken by the next idle tick
  uint8_t m_absolute = 1;
  int32_t m_panOut = 0;
  int32_t m_volumeOut = 0;
  int32_t m_rateOut = 0;
  int32_t m_tempo = 100;
  float m_step = 0.0f;
  float m_accumulator = 0.0f;

 private:
  enum class ChannelAction { None, Start, Stop };

  // Adds the step to the accumulator; true when a whole tick is due at this call.
  bool AdvanceClock();
  // One tick of one channel; a Start has already written the note outputs.
  ChannelAction TickChannel(MmlChannel& channel);
  // Runs StepChannel until the step is complete; false when the command budget ran out.
  bool RunStep(MmlChannel& channel);
  // Idle silencing: true when the channel was sounding and its slot must be stopped.
  static bool SilenceChannel(MmlChannel& channel);
};

template <class SoundOutput>
void CMmlSequencer::Tick(SoundOutput& sound) {
  const int32_t driven = DrivenChannelCount();
  if (!m_playing.load()) {
    const bool all = m_silenceAll.exchange(false);
    for (m_currentChannel = 0; m_currentChannel < driven; ++m_currentChannel) {
      if (SilenceChannel(m_channels[m_currentChannel]) || all) sound.StopSlot(m_currentChannel);
    }
    return;
  }
  if (!AdvanceClock()) return;
  for (m_currentChannel = 0; m_currentChannel < driven; ++m_currentChannel) {
    switch (TickChannel(m_channels[m_currentChannel])) {
      case ChannelAction::Start:
        sound.RequestPlay(m_currentChannel, m_volumeOut, m_panOut, m_rateOut);
        break;
      case ChannelAction::Stop:
        sound.StopSlot(m_currentChannel);
        break;
      case ChannelAction::None:
        break;
    }
  }
}
