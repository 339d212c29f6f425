#include "convert/SongWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr const char* kNoteNames[12] = {"C",  "C+", "D",  "D+", "E",  "F",
                                        "F+", "G",  "G+", "A",  "A+", "B"};

// The length table and its dotted forms, as the interpreter reads them ('16.' is 3 + 3/2 = 4).
struct TableLength {
  int32_t ticks;
  const char* text;
};
constexpr TableLength kTable[] = {{48, "1"},  {24, "2"},  {12, "4"},  {6, "8"},  {3, "16"},
                                  {72, "1."}, {36, "2."}, {18, "4."}, {9, "8."}, {4, "16."}};

// The interpreter's attenuation for a volume, in hundredths of a dB.
double Attenuation(int32_t volume) { return std::trunc(std::pow(10000.0, (100 - volume) * 0.01)); }

}  // namespace

int32_t SongWriter::TempoFor(double quarterNotesPerMinute) {
  return static_cast<int32_t>(std::lround(quarterNotesPerMinute * 3600.0 / 3750.0));
}

int32_t SongWriter::VolumeFor(double amplitude) {
  if (amplitude <= 0.0) return 0;
  if (amplitude >= 1.0) return 100;
  const double target = -2000.0 * std::log10(amplitude);  // attenuation wanted, positive
  int32_t best = 100;
  double bestError = 1e30;
  for (int32_t v = 0; v <= 100; ++v) {
    const double error = std::abs(Attenuation(v) - target);
    if (error < bestError) {
      bestError = error;
      best = v;
    }
  }
  return best;
}

void SongWriter::Channel(int32_t index) { m_current = std::clamp(index, 0, kChannels - 1); }

void SongWriter::Command(const std::string& command) {
  ChannelText& c = Current();
  c.used = true;
  if (c.pendingBreak) {
    c.text += "\r\n";
    c.pendingBreak = false;
  } else if (!c.text.empty() && c.text.back() != ' ') {
    c.text += ' ';
  }
  c.text += command;
  c.text += ' ';
}

void SongWriter::Sound(const std::string& letters) {
  ChannelText& c = Current();
  c.used = true;
  if (c.pendingBreak) {
    c.text += "\r\n";
    c.pendingBreak = false;
  }
  if (c.initialVolume >= 0) {
    if (c.initialVolume != 70) c.text.insert(0, "V" + std::to_string(c.initialVolume) + " ");
    c.volume = c.initialVolume;
    c.initialVolume = -1;
  }
  if (m_current == 0 && !m_tempoWritten && m_initialTempo > 0.0) {
    m_tempoWritten = true;
    c.text.insert(0, "T" + std::to_string(TempoFor(m_initialTempo * m_scale)) + " ");
  }
  c.text += letters;
  c.afterLastSound = c.text.size();
}

void SongWriter::InitialTempo(double quarterNotesPerMinute) {
  m_initialTempo = quarterNotesPerMinute;
}

void SongWriter::Tempo(double quarterNotesPerMinute, std::size_t offset) {
  int32_t tempo = TempoFor(quarterNotesPerMinute * m_scale);
  if (tempo < 10 || tempo > 300) {
    m_tempoHeld = true;
    tempo = std::clamp(tempo, 10, 300);
    m_source.Report(
        m_report, offset, res::ConvertText::TempoBeyond,
        {std::to_string(std::lround(quarterNotesPerMinute)), tempo == 10 ? "10.4" : "312.5"});
  }
  if (m_current == 0) m_tempoWritten = true;
  Command("T" + std::to_string(tempo));
}

void SongWriter::InitialVolume(double amplitude) { Current().initialVolume = VolumeFor(amplitude); }

void SongWriter::Volume(double amplitude) {
  Current().initialVolume = -1;
  const int32_t volume = VolumeFor(amplitude);
  if (volume == Current().volume) return;
  Current().volume = volume;
  Command("V" + std::to_string(volume));
}

int64_t SongWriter::Advance(double ticks) {
  ChannelText& c = Current();
  c.sourceTicks += std::max(ticks, 0.0) * m_scale;
  const auto target = static_cast<int64_t>(std::floor(c.sourceTicks + 0.5 + 1e-7));
  return target - c.ticks;
}

void SongWriter::SetLength(int32_t ticks) {
  ChannelText& c = Current();
  if (ticks == c.defaultLength) return;
  c.defaultLength = ticks;
  for (const TableLength& entry : kTable) {
    if (entry.ticks == ticks) {
      Command(std::string("L") + entry.text);
      return;
    }
  }
  Command("L=" + std::to_string(ticks));
}

void SongWriter::SetStaccato(int32_t ticks, double sounding) {
  ChannelText& c = Current();
  // The ticks the note sounds; a cut needs a gate of 2 or more (the last gate - 1 ticks silent).
  const auto sounds = static_cast<int32_t>(
      std::clamp<double>(std::floor(ticks * std::clamp(sounding, 0.0, 1.0) + 0.5), 1.0, ticks));
  if (sounds >= ticks) {
    if (c.staccato > 0) {
      c.staccato = 0;
      Command("Q0");
    }
    return;
  }
  const int32_t gate = ticks - sounds + 1;
  if (c.staccato > 0 && c.gate == gate) return;  // the gate is fixed when Q is read
  c.gate = gate;
  // Q takes its gate from the default length: the note's own, when one Q gives the gate.
  for (int32_t q = 1; q <= 9; ++q) {
    if (ticks - (ticks * q) / 10 == gate) {
      SetLength(ticks);
      c.staccato = q;
      Command("Q" + std::to_string(q));
      return;
    }
  }
  // No Q gives that gate from this length: Q1 from a length that does (D - D / 10 = gate),
  // then the note's length again.
  int32_t from = gate;
  while (from - from / 10 != gate) ++from;
  c.staccato = 1;
  Command("L=" + std::to_string(from));
  Command("Q1");
  c.defaultLength = from;
  SetLength(ticks);
}

void SongWriter::Note(int32_t noteNumber, double ticks, double sounding, std::size_t offset) {
  ChannelText& c = Current();
  const double onsetLate = (static_cast<double>(c.ticks) - c.sourceTicks) / m_scale;
  if (onsetLate > m_mostLate + 1e-9) {
    m_mostLate = onsetLate;
    m_mostLateOffset = offset;
  }
  int64_t length = Advance(ticks);
  if (length < 1) length = 1;  // a note always takes a tick; the next ones give it back
  c.ticks += length;
  if (noteNumber < -49) {
    m_source.Report(m_report, offset, res::ConvertText::BelowLowestOctave);
    while (noteNumber < -48) noteNumber += 12;
  }
  if (noteNumber > 12 * 5 + 11) {
    m_source.Report(m_report, offset, res::ConvertText::AboveHighestOctave);
    while (noteNumber > 12 * 5 + 11) noteNumber -= 12;
  }
  int32_t semitone = ((noteNumber % 12) + 12) % 12;
  int32_t octave = (noteNumber - semitone) / 12 + 4;
  if (noteNumber == -49) {  // C flat of octave 0 is written as such
    octave = 0;
    semitone = -1;
  }
  if (octave != c.octave) {
    c.octave = octave;
    Command("O" + std::to_string(octave));
  }
  const auto whole = static_cast<int32_t>(std::min<int64_t>(length, 1 << 30));
  SetStaccato(whole, sounding);
  SetLength(whole);
  Sound(semitone < 0 ? "C-" : kNoteNames[semitone]);
}

void SongWriter::Rest(double ticks) {
  ChannelText& c = Current();
  const int64_t length = Advance(ticks);
  if (length < 1) return;  // shorter than the rounding so far: the next sound takes it
  c.ticks += length;
  SetLength(static_cast<int32_t>(std::min<int64_t>(length, 1 << 30)));
  Sound("R");
}

void SongWriter::Break() {
  ChannelText& c = Current();
  if (!c.text.empty()) c.pendingBreak = true;
}

std::string SongWriter::Finish() const {
  std::size_t last = 0;
  for (std::size_t i = 0; i < m_channels.size(); ++i) {
    if (m_channels[i].used) last = i + 1;
  }
  std::string song;
  for (std::size_t i = 0; i < last; ++i) {
    const ChannelText& c = m_channels[i];
    // Commands after the last sound would make the interpreter sound the last note once more;
    // only a tempo there matters (to the other channels), and a one-tick rest ends it silently.
    std::string text = c.text.substr(0, c.afterLastSound);
    const std::string tail = c.text.substr(c.afterLastSound);
    if (tail.find('T') != std::string::npos) {
      text += tail;
      while (!text.empty() && (text.back() == ' ')) text.pop_back();
      text += " L=1 R";
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) {
      text.pop_back();
    }
    if (i > 0) song += ":\r\n";
    song += text;
  }
  return song;
}
