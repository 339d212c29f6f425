#include "app/core/PlayingNotes.h"

#include <array>
#include <mutex>

#include "app/core/DialogCore.h"
#include "app/core/KeyboardStrip.h"
#include "app/core/RefreshTiming.h"
#include "sequencer/TextCursor.h"

PlayingNotesNow ReadPlayingNotes(DialogCore& core, std::int32_t stripBase) {
  struct ChannelState {
    std::int32_t textOffset = 0;  // of the channel's text in the song bytes
    std::int32_t noteStart = -1;
    std::int32_t noteEnd = 0;
    std::int32_t noteNumber = 0;
    bool sounding = false;
  };
  std::array<ChannelState, CMmlSequencer::kChannelCount> states;
  int driven = 0;
  PlayingNotesNow now;
  {
    const std::lock_guard guard(core.StateLock());
    const CMmlSequencer& sequencer = core.Sequencer();
    const char* song = core.Song().constData();
    // A song whose every channel has ended shows nothing more until the next Play.
    now.playing =
        sequencer.m_playing.load(std::memory_order_relaxed) && !sequencer.AllDrivenChannelsEnded();
    driven = sequencer.DrivenChannelCount();
    now.callsUntilChange = CallsUntilNotesCanChange(sequencer, core.CallsUntilLoopWrap());
    now.lastCall = core.LastCallTime();
    now.tempo = sequencer.m_tempo;
    for (int c = 0; c < driven; ++c) {
      const MmlChannel& channel = sequencer.m_channels[static_cast<std::size_t>(c)];
      ChannelState& state = states[static_cast<std::size_t>(c)];
      state.textOffset = static_cast<std::int32_t>(channel.text - song);
      state.noteStart = channel.noteStart;
      state.noteEnd = channel.noteEnd;
      state.noteNumber = CMmlSequencer::NoteNumber(channel);
      state.sounding = channel.silent == 0;
    }
  }
  if (!now.playing) return now;
  // The song bytes are replaced only on the UI thread, this one: read without the lock.
  const char* song = core.Song().constData();
  const auto bytes = static_cast<std::int64_t>(core.Song().size());
  const std::uint32_t audible = core.AudibleChannels();
  for (int c = 0; c < driven; ++c) {
    const ChannelState& state = states[static_cast<std::size_t>(c)];
    if (!state.sounding || state.noteStart < 0) continue;
    const std::int64_t from = std::int64_t{state.textOffset} + state.noteStart;
    std::int64_t to = std::int64_t{state.textOffset} + state.noteEnd;
    // The blanks read while looking for an accidental are not the note's.
    if (to <= bytes) {
      while (to > from + 1 && orvel::sequencer::IsBlank(static_cast<unsigned char>(song[to - 1])))
        --to;
    }
    PlayingNote note;
    note.channel = c;
    note.key = StripKeyOfNote(state.noteNumber, stripBase);
    note.muted = ((audible >> c) & 1u) == 0;
    if (from >= 0 && to <= bytes && from < to) {
      note.spanned = true;
      note.from = static_cast<std::int32_t>(from);
      note.to = static_cast<std::int32_t>(to);
    }
    now.notes.push_back(note);
  }
  return now;
}
