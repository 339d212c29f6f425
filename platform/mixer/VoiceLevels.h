#pragma once
// A voice's samples as the mixer reads them, planar float, room for them taken when the voice is
// given its samples (allocation is allowed there), each copy made when first played and
// read-only afterwards:
//  - level 0: the samples themselves, at the voice's own rate;
//  - levels 1, 2 ...: copies decimated by 2, 4 ... through the steep half-rate filter, each clean
//    up to 0.9 of its own Nyquist frequency with nothing folded back below it;
//  - the upsampled copy (level kUpsampled): the samples at twice their rate, holding nothing
//    above their own Nyquist frequency.
// A voice pitched down is read from the upsampled copy, whose images then lie far enough off
// for a short kernel to remove; a voice pitched up is read, for the mix at twice the output
// rate, from the level that brings it within that rate. Either way the steep filtering is done
// here, once per voice, and mixing costs the same at any pitch.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/mixer/SampleFormat.h"

class VoiceLevels {
 public:
  static constexpr int kMaxLevels = 9;
  static constexpr int kUpsampled = -1;
  // Level kTiled + n: level n made over as many passes of a looping voice as hold a whole number
  // of its frames (see LoopPasses), for a level that holds none in one pass.
  static constexpr int kTiled = 64;
  // Zeros kept before and after each level, so a kernel reaching past either end reads silence.
  static constexpr std::ptrdiff_t kPad = 32;

  // Levels may be made down to the one that brings maxRatio (the highest frequency a voice takes
  // over the output rate) within a factor of two. Only level 0 is made here; the others when a
  // voice is first set to a frequency that reads them (Prepare), so that a program starts without
  // filtering copies that its song never plays.
  VoiceLevels(std::span<const std::uint8_t> bytes, SampleFormat format, double maxRatio);

  // Makes what a voice at `frequency` reads at `outputRate`, if not made yet: the upsampled copy,
  // or the levels down to the one it is read from. Control threads only: it filters (a few
  // milliseconds for a long voice, once) into room taken at load, and allocates nothing. The
  // audio thread sees a copy only once it is whole.
  //
  // asRead: for a mixer pulled on the thread that controls it (the offline device), the
  // upsampled copy is only begun here (its loop edges); its frames are made as a reader asks for
  // them (MakeUpsampledPart), so a short song filters only what it plays of a long voice.
  void Prepare(std::uint32_t frequency, std::uint32_t outputRate, bool asRead = false);

  // Makes the frames first .. last - 1 of the upsampled copy (clamped to it) where not made yet,
  // in the same steps as the whole copy, so each frame is the same to the bit. Only for levels
  // prepared asRead, on the thread that also mixes them.
  void MakeUpsampledPart(std::int64_t first, std::int64_t last);
  // Whether the upsampled copy is made whole (else, once HasUpsampled(), part by part as read).
  bool HasWholeUpsampled() const { return m_upsampledMade.load(std::memory_order_acquire); }

  // Whether these levels were made from exactly these bytes in this sample format.
  bool Holds(std::span<const std::uint8_t> bytes, SampleFormat format) const;

  int Channels() const { return m_format.channels; }
  // Levels 0 .. LevelCount() - 1 are made (any thread); the upsampled copy besides, once
  // HasUpsampled().
  int LevelCount() const { return m_madeLevels.load(std::memory_order_acquire); }
  bool HasUpsampled() const {
    return HasWholeUpsampled() || m_upsampledBegun.load(std::memory_order_acquire);
  }
  // Frames of level 0: the voice's length in sample frames.
  std::uint64_t Frames() const { return m_levels.front().frames; }
  std::uint64_t Frames(int level) const { return At(level).frames; }
  // A filtered level near its ends depends on what lies beyond them: silence for a voice played
  // once, the other end for a looping one. A looping voice reads a level through its loop edges:
  // LoopHead(level, c)[i] for i in -kLoopReach .. LoopEdge(level) - 1, LoopTail(level, c)[k] for
  // the frame Frames(level) - LoopEdge(level) + k, k up to LoopEdge(level) + kLoopReach - 1, so
  // that a kernel around any position of the loop reads no index modulo the level's length. A
  // level decimated 2^n times from a voice whose length is no multiple of 2^n holds no whole
  // number of samples per loop: past its end come the samples the next pass has at those times,
  // which are not its first ones.
  static constexpr std::ptrdiff_t kLoopReach = 8;
  // Whether a looping voice's level holds a whole number of frames per loop (its length times
  // its step is the voice's length): then its frame i is its frame i modulo its length.
  bool WholeLoop(int level) const;
  // Passes of the loop that level kTiled + level holds (a power of two; 1 for a level that loops
  // whole, which has no such copy). A looping voice read across a seam from a level that holds
  // no whole number of frames per loop would jump between two grids of the same sound: its
  // kernel leaves images that the mix filters away only while they run on unbroken.
  int LoopPasses(int level) const;
  std::size_t LoopEdge(int level) const { return At(level).edge; }
  const float* LoopHead(int level, int channel) const {
    const Level& l = At(level);
    return l.loopEdges.data() + static_cast<std::size_t>(channel) * 2 * (l.edge + kLoopReach) +
           kLoopReach;
  }
  const float* LoopTail(int level, int channel) const {
    return LoopHead(level, channel) + At(level).edge;
  }

  // Sample 0 of a channel at a level; indices -kPad .. Frames(level) + kPad - 1 may be read.
  const float* Samples(int level, int channel) const {
    const Level& l = At(level);
    return l.data.get() + static_cast<std::size_t>(channel) * l.stride + kPad;
  }

 private:
  struct Level {
    std::uint64_t frames = 0;
    std::size_t stride = 0;
    // channels x stride, each channel padded with kPad zeros each side. Not a vector: a level is
    // written whole as it is made, and zeroing it first cost as much as a tenth of a load.
    std::unique_ptr<float[]> data;
    std::size_t edge = 0;
    // channels x (head, tail), edge + kLoopReach frames each
    std::vector<float> loopEdges;
  };

  const Level& At(int level) const {
    if (level >= kTiled) return m_tiled[static_cast<std::size_t>(level - kTiled)];
    return level == kUpsampled ? m_upsampled : m_levels[static_cast<std::size_t>(level)];
  }
  // Whether a level has its copy over several passes (a level that loops whole has none, nor
  // has one of a voice too long for the reader to count that many passes).
  bool HasTiled(int level) const;
  // Frame i (any integer) of a level as a looping voice hears it in its first pass.
  float LoopAt(int level, int channel, std::int64_t i) const;
  // Frame i of a level that loops whole, as a looping voice hears it.
  float WholeLoopAt(int level, int channel, std::int64_t i) const;
  // The loop edges of a level whose frames are made.
  void MakeLoopEdges(int level);
  // Level kTiled + level, from the level above (or its own tiled copy).
  void MakeTiled(int level);

  void MakeDecimatedLevel(int level);
  void MakeUpsampled();
  // Step `part` of the upsampled copy: the input frames part x kChunk on, doubled.
  void MakeUpsampledStep(std::size_t part);

  SampleFormat m_format;
  // The bytes the levels were made from, so that sharing them is a plain comparison.
  std::vector<std::uint8_t> m_source;
  // How many levels the highest frequency needs.
  int m_possibleLevels = 1;
  // Room for every copy is taken at load; each is made under m_making, then published by the
  // flags below: the audio thread reads only what they say is made, and nothing ever moves.
  std::mutex m_making;
  std::array<Level, kMaxLevels> m_levels;
  Level m_upsampled;
  std::array<Level, kMaxLevels> m_tiled;  // by level; empty where a level loops whole
  std::atomic<int> m_madeLevels{0};
  std::atomic<bool> m_upsampledMade{false};
  // The upsampled copy's loop edges are made, its steps as marked below (copies made as read).
  std::atomic<bool> m_upsampledBegun{false};
  std::unique_ptr<bool[]> m_upsampledSteps;  // by step, under m_making
  std::size_t m_upsampledStepCount = 0;
  std::size_t m_upsampledStepsMade = 0;  // under m_making
};
