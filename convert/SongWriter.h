#pragma once
// The one writer every converter shares: musical events in, a song in our dialect out. It keeps
// each channel's place in the source's time (in ticks, as a fraction) and in ours (whole ticks),
// so that lengths our table lacks become '=' tick lengths with the rounding carried: an onset is
// never more than a tick from the source's. Tempo is written for our 16 ms clock, which runs
// 3750/3600 of the written tempo.
#include <array>
#include <cstdint>
#include <string>

#include "convert/ConversionNote.h"
#include "convert/SourceText.h"

class SongWriter {
 public:
  static constexpr int32_t kChannels = 16;

  // scale: our ticks per 1/48 of a whole note. Where notes are shorter than a tick, a song is
  // written at twice or four times the tempo with lengths to match, so that each still has a
  // tick of its own.
  SongWriter(const SourceText& source, ConversionReport& report, int32_t scale = 1)
      : m_source(source), m_report(report), m_scale(scale) {}

  // The channel the following events go to, 0 to 15.
  void Channel(int32_t index);
  int32_t CurrentChannel() const { return m_current; }
  // Where a channel is in the source's time, in ticks (1/48 of a whole note).
  double SourceTicks(int32_t channel) const {
    return m_channels[static_cast<std::size_t>(channel)].sourceTicks / m_scale;
  }
  // How far, in 1/48 of a whole note, the latest onset fell behind the source's (notes of less
  // than a tick each take a whole one), and where in the source that was.
  double MostLate() const { return m_mostLate; }
  std::size_t MostLateOffset() const { return m_mostLateOffset; }
  // A tempo had to be held within our clock's range.
  bool TempoHeld() const { return m_tempoHeld; }
  // The source's tempo before any tempo command: written before channel 0's first sound unless
  // channel 0 sets a tempo first.
  void InitialTempo(double quarterNotesPerMinute);
  // Quarter notes per minute as the source writes them.
  void Tempo(double quarterNotesPerMinute, std::size_t offset);
  // Amplitude 0 (silence) to 1 (full), mapped to the V of the same loudness.
  void Volume(double amplitude);
  // The source's volume before any volume command: written at the channel's start before its
  // first sound, unless a volume command comes first.
  void InitialVolume(double amplitude);
  // noteNumber: semitones from middle C (our O4 C). sounding: the part of the length the note
  // sounds (1 legato).
  void Note(int32_t noteNumber, double ticks, double sounding, std::size_t offset);
  void Rest(double ticks);
  // A line break of the source: the song breaks its line there too, before the next command.
  void Break();

  // The song: channels joined by ':' and CR LF.
  std::string Finish() const;

  // Our tempo that plays the source's quarter notes per minute on the 16 ms clock.
  static int32_t TempoFor(double quarterNotesPerMinute);
  // Our V whose gain (10^(-10000^((100-V)/100)/2000)) is nearest the amplitude.
  static int32_t VolumeFor(double amplitude);

 private:
  struct ChannelText {
    std::string text;
    std::size_t afterLastSound = 0;  // text size after the last note or rest
    double sourceTicks = 0.0;        // where the source is, in ticks (1/48 whole note)
    int64_t ticks = 0;               // where our song is
    int32_t octave = 2;
    int32_t defaultLength = 12;
    int32_t staccato = 0;
    int32_t gate = 0;
    int32_t volume = 70;
    int32_t initialVolume = -1;  // to write before the first sound; -1: none
    bool pendingBreak = false;
    bool used = false;
  };

  ChannelText& Current() { return m_channels[static_cast<std::size_t>(m_current)]; }
  void Command(const std::string& command);
  void Sound(const std::string& letters);
  // Whole ticks from where our song is to where the source will be after ticks more.
  int64_t Advance(double ticks);
  void SetLength(int32_t ticks);
  void SetStaccato(int32_t ticks, double sounding);

  const SourceText& m_source;
  ConversionReport& m_report;
  std::array<ChannelText, kChannels> m_channels{};
  int32_t m_current = 0;
  int32_t m_scale = 1;
  double m_initialTempo = 0.0;
  bool m_tempoWritten = false;
  bool m_tempoHeld = false;
  double m_mostLate = 0.0;
  std::size_t m_mostLateOffset = 0;
};
