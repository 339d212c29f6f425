/*
 * Checks how the sound manager opens its device, what it does without one, and how it gives its
 * references back. The fixture's fake device and buffers write to one log, so the tests compare
 * the order and number of calls as text. Failures are set through result fields before Init runs,
 * because those fields are read during the set-up.
 */
#include <algorithm>
#include <cstring>

#include "tests/sound/SoundFixture.h"

using ::testing::ElementsAre;

namespace {

TEST_F(SoundManagerTest, ConstructionHoldsNothingToActOn) {
  EXPECT_FALSE(manager.HasDevice());
  EXPECT_EQ(manager.QueueCapacity(), 16);
  for (std::int32_t slot = 0; slot < CSoundManager::kSlotCount; ++slot) {
    ASSERT_EQ(manager.SlotBuffer(slot), nullptr) << slot;
    ASSERT_TRUE(manager.Slot(slot).name.empty()) << slot;
  }
  for (std::int32_t i = 0; i < CSoundManager::kQueueSize; ++i) {
    EXPECT_EQ(manager.QueueEntry(i), -1);
  }
  // The timer may tick before the device is open: nothing must reach a buffer or the device.
  manager.RequestPlay(0, -100, 0, 44100);
  manager.StopSlot(0);
  manager.FlushRequests();
  EXPECT_FALSE(manager.LoadVoice(0, "WAVE_PSG1", 0, 0));
  // An empty log shows that neither the request, the stop, the flush nor the load reached the
  // device.
  EXPECT_TRUE(log.calls.empty());
  // The entry is still -1, so a request for a slot without a buffer is not queued.
  EXPECT_EQ(manager.QueueEntry(0), -1);
}

TEST_F(SoundManagerTest, InitDeviceOpensBindsAndCreatesThePrimaryBuffer) {
  ASSERT_TRUE(Init());
  EXPECT_TRUE(manager.HasDevice());
  // The fake logs the window handle as a number, here 4660, followed by the cooperative level.
  EXPECT_THAT(log.calls, ElementsAre("DirectSoundCreate", "SetCooperativeLevel 4660 1",
                                     "CreateSoundBuffer primary"));
  ASSERT_EQ(device.buffers.size(), 1u);
  const DSBUFFERDESC& desc = device.buffers[0]->desc;
  EXPECT_EQ(desc.dwSize, kDescriptionSize);
  EXPECT_EQ(desc.dwFlags, DSBCAPS_PRIMARYBUFFER);
  // DirectSound requires a primary buffer to be described with a size of zero and a null format.
  EXPECT_EQ(desc.dwBufferBytes, 0u);
  EXPECT_EQ(desc.dwReserved, 0u);
  EXPECT_EQ(desc.lpwfxFormat, nullptr);
  EXPECT_EQ(std::memcmp(&desc.guid3DAlgorithm, &GUID_NULL, sizeof(GUID)), 0);
  // The primary buffer is never played nor given a format.
  manager.FlushRequests();
  EXPECT_EQ(log.calls.size(), 3u);
}

struct InitFailure {
  const char* step;
  HRESULT create;
  HRESULT cooperative;
  HRESULT primary;
  std::size_t calls;  // how far the set-up got
  bool deviceKept;
  // GoogleTest finds this function by argument type and prints the step's name instead of the raw
  // bytes of the struct.
  friend void PrintTo(const InitFailure& c, std::ostream* os) { *os << c.step; }
};

class InitDeviceFailure : public SoundManagerTest,
                          public ::testing::WithParamInterface<InitFailure> {};

// The call count includes the failing call itself: a refused primary buffer is the third entry.
// Only a failed create leaves the manager without a device; after the later failures it still
// holds one.
TEST_P(InitDeviceFailure, ReportsFalseAndStopsAtTheFailedStep) {
  const InitFailure& c = GetParam();
  createResult = c.create;
  device.cooperativeResult = c.cooperative;
  device.primaryResult = c.primary;
  EXPECT_FALSE(Init());
  EXPECT_EQ(log.calls.size(), c.calls);
  EXPECT_EQ(manager.HasDevice(), c.deviceKept);
  for (std::int32_t i = 0; i < CSoundManager::kQueueSize; ++i) {
    EXPECT_EQ(manager.QueueEntry(i), -1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, InitDeviceFailure,
    ::testing::Values(InitFailure{"create", DSERR_NODRIVER, DS_OK, DS_OK, 1, false},
                      InitFailure{"cooperative level", DS_OK, DSERR_INVALIDPARAM, DS_OK, 2, true},
                      InitFailure{"primary buffer", DS_OK, DS_OK, DSERR_OUTOFMEMORY, 3, true}),
    [](const auto& testCase) {
      // Test names may not contain spaces, so "primary buffer" becomes "primary_buffer".
      std::string name = testCase.param.step;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST_F(SoundManagerTest, WithoutADeviceLoadVoiceFailsAndLeavesTheSlotAlone) {
  createResult = DSERR_NODRIVER;
  ASSERT_FALSE(Init());
  // The file is a valid voice, so the missing device is the only reason left for the load to fail.
  const std::string path = WriteVoice("v.wav", SimpleWave("abcd"));
  log.calls.clear();
  EXPECT_FALSE(manager.LoadVoice(3, path, 7, 1));
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(manager.SlotBuffer(3), nullptr);
  EXPECT_TRUE(manager.Slot(3).name.empty());
  EXPECT_EQ(manager.Slot(3).priority, 0);
  EXPECT_EQ(manager.Slot(3).loop, 0);
}

TEST_F(SoundManagerTest, TheManagerGivesBackEveryReferenceWhenItGoes) {
  {
    // The inner scope destroys this manager before the final counts are read; the fake device
    // outlives it and keeps the buffer objects.
    CSoundManager scoped;
    ASSERT_TRUE(scoped.InitDevice(kWindow));
    const std::string path = WriteVoice("v.wav", SimpleWave("abcd"));
    ASSERT_TRUE(scoped.LoadVoice(0, path, 0, 0));
    ASSERT_TRUE(scoped.LoadVoice(1023, path, 0, 0));
    ASSERT_TRUE(scoped.LoadVoice(0, path, 0, 0));  // the first voice of slot 0 goes at once
    EXPECT_EQ(device.buffers[1]->references, 0);
    EXPECT_EQ(device.references, 1);
  }
  // One primary buffer and three voices. Each starts with one reference, so 0 means it was given
  // back exactly once; a second release would show as -1.
  ASSERT_EQ(device.buffers.size(), 4u);
  for (const auto& buffer : device.buffers) {
    EXPECT_EQ(buffer->references, 0);
  }
  EXPECT_EQ(device.references, 0);
}

}  // namespace
