/*
 * Drives the manager's play requests against a recording fake device and compares the buffer calls
 * they lead to. LoadSlots prepares the voices and clears the log; RequestPlay then stores a slot's
 * parameters and queues its number, and FlushRequests turns the entries into calls in queue order
 * and leaves them at -1. Two parameterised suites cover the restart sequence for different buffer
 * states and the choice of entry to replace once all 16 are taken. The other tests cover ignored
 * slots, repeated requests, stopping and a second InitDevice.
 */
#include <vector>

#include "tests/sound/SoundFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class RequestQueueTest : public SoundManagerTest {
 protected:
  // Loads one small voice into each slot, with the priority given for it, then forgets the log.
  void LoadSlots(const std::vector<std::int32_t>& priorities, std::uint8_t loop = 0) {
    ASSERT_TRUE(Init());
    const std::string path = WriteVoice("v.wav", SimpleWave("abcd"));
    for (std::size_t slot = 0; slot < priorities.size(); ++slot) {
      ASSERT_TRUE(manager.LoadVoice(static_cast<std::int32_t>(slot), path, priorities[slot], loop));
    }
    log.calls.clear();
  }
  // Buffer tags follow load order: slot n holds buffer b(n + 1), b0 being the primary.
  static std::string Tag(std::int32_t slot) { return "b" + std::to_string(slot + 1); }
  std::vector<std::int32_t> Queue() const {
    std::vector<std::int32_t> entries;
    for (std::int32_t i = 0; i < manager.QueueCapacity(); ++i) {
      entries.push_back(manager.QueueEntry(i));
    }
    return entries;
  }
  std::vector<std::string> StartsOf(std::int32_t slot) const {
    std::vector<std::string> starts;
    for (const std::string& call : log.calls) {
      // The dot ends the tag, so slot 0's "b1.Play" does not match slot 16's "b17.Play".
      if (call.rfind(Tag(slot) + ".Play", 0) == 0) starts.push_back(call);
    }
    return starts;
  }
};

TEST_F(RequestQueueTest, AFlushOfAnEmptyQueueMakesNoBufferCall) {
  LoadSlots({0, 1});
  manager.FlushRequests();
  EXPECT_THAT(log.calls, IsEmpty());
}

// One buffer state and the exact calls a flush must make for it. statusResult is set apart from
// playing, so that a failed query on a playing buffer can be tried.
struct StartCase {
  const char* what;
  bool playing;
  std::uint8_t loop;
  HRESULT statusResult;
  std::vector<std::string> calls;
  friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.what; }
};

class FlushOrder : public RequestQueueTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(FlushOrder, RestartsTheBufferInTheFixedOrder) {
  const StartCase& c = GetParam();
  LoadSlots({0, 1, 2}, c.loop);
  BufferOf(2)->playing = c.playing;
  BufferOf(2)->statusResult = c.statusResult;
  manager.RequestPlay(2, -300, -2500, 33075);
  EXPECT_THAT(log.calls, IsEmpty());  // nothing happens before the flush
  manager.FlushRequests();
  // The whole log is compared, so order counts: a playing buffer is stopped first, and Play comes
  // last, after the rewind that makes the voice start from its beginning.
  EXPECT_EQ(log.calls, c.calls);
  EXPECT_THAT(Queue(), ::testing::Each(-1));
}

const std::vector<std::string> kRestart = {"b3.SetVolume -300", "b3.SetPan -2500",
                                           "b3.SetFrequency 33075", "b3.SetCurrentPosition 0"};

// Puts the four setup calls between the status part and the Play call, whose last number is 1 for
// a looping voice and 0 otherwise.
std::vector<std::string> Calls(std::vector<std::string> head, const char* play) {
  head.insert(head.end(), kRestart.begin(), kRestart.end());
  head.emplace_back(play);
  return head;
}

// A failed query counts as not playing: the last case has a playing buffer, yet no Stop is
// expected.
INSTANTIATE_TEST_SUITE_P(
    Status, FlushOrder,
    ::testing::Values(
        StartCase{"idle", false, 0, DS_OK, Calls({"b3.GetStatus"}, "b3.Play 0 0 0")},
        StartCase{"playing", true, 0, DS_OK, Calls({"b3.GetStatus", "b3.Stop"}, "b3.Play 0 0 0")},
        StartCase{"looping", false, 1, DS_OK, Calls({"b3.GetStatus"}, "b3.Play 0 0 1")},
        StartCase{"failed status query", true, 0, DSERR_GENERIC,
                  Calls({"b3.GetStatus"}, "b3.Play 0 0 0")}),
    [](const auto& testCase) {
      // GoogleTest takes no spaces in a test name, so "failed status query" becomes
      // "failed_status_query".
      std::string name = testCase.param.what;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST_F(RequestQueueTest, StartsFollowQueueOrderAndValuesGoUnclamped) {
  LoadSlots({0, 1, 2});
  // The two calls go outside DirectSound's ranges, where volume runs from -10000 to 0 and pan from
  // -10000 to 10000. The rate -7 turns unsigned on its way to the buffer: 4294967296 - 7 =
  // 4294967289.
  manager.RequestPlay(1, 5, 20000, -7);
  manager.RequestPlay(0, -20000, 0, 0);
  EXPECT_THAT(Queue(), ElementsAre(1, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
  manager.FlushRequests();
  EXPECT_THAT(
      log.calls,
      ElementsAre("b2.GetStatus", "b2.SetVolume 5", "b2.SetPan 20000", "b2.SetFrequency 4294967289",
                  "b2.SetCurrentPosition 0", "b2.Play 0 0 0", "b1.GetStatus", "b1.SetVolume -20000",
                  "b1.SetPan 0", "b1.SetFrequency 0", "b1.SetCurrentPosition 0", "b1.Play 0 0 0"));
}

TEST_F(RequestQueueTest, ARequestForASlotWithoutBufferIsIgnored) {
  LoadSlots({0});
  manager.RequestPlay(7, -100, 100, 44100);
  EXPECT_THAT(Queue(), ::testing::Each(-1));
  // Fields still at 0 show that the request was turned away without storing its values.
  EXPECT_EQ(manager.Slot(7).volume, 0);
  EXPECT_EQ(manager.Slot(7).rate, 0);
  manager.FlushRequests();
  EXPECT_THAT(log.calls, IsEmpty());
}

TEST_F(RequestQueueTest, TwoRequestsForOneSlotTakeTwoEntriesAndShareTheLastParameters) {
  LoadSlots({0, 1});
  manager.RequestPlay(1, -100, 10, 1000);
  manager.RequestPlay(1, -200, 20, 2000);
  EXPECT_EQ(manager.QueueEntry(0), 1);
  EXPECT_EQ(manager.QueueEntry(1), 1);
  manager.FlushRequests();
  // Parameters live in the slot, not in the queue entry, so the first start already uses -200, 20
  // and 2000; the first request's values reach no buffer.
  const std::vector<std::string> once = {"b2.SetVolume -200", "b2.SetPan 20",
                                         "b2.SetFrequency 2000", "b2.SetCurrentPosition 0",
                                         "b2.Play 0 0 0"};
  std::vector<std::string> expected = {"b2.GetStatus"};
  expected.insert(expected.end(), once.begin(), once.end());
  expected.emplace_back("b2.GetStatus");
  expected.emplace_back("b2.Stop");  // the first start is still playing
  expected.insert(expected.end(), once.begin(), once.end());
  EXPECT_EQ(log.calls, expected);
}

struct ReplacementCase {
  const char* what;
  std::vector<std::int32_t> queued;  // priorities of the slots filling the 16 entries
  std::int32_t requestPriority;
  std::int32_t replacedEntry;  // -1: the request is dropped
  friend void PrintTo(const ReplacementCase& c, std::ostream* os) { *os << c.what; }
};

class QueueReplacement : public RequestQueueTest,
                         public ::testing::WithParamInterface<ReplacementCase> {};

// The newcomer takes the place of the lowest priority queued when its own is at least as high, and
// among equal lowest ones the last gives way. With -5 at entries 3 and 11, a request of 0 lands in
// entry 11; against sixteen 4s, a 3 is dropped.
TEST_P(QueueReplacement, AFullQueueGivesWayToTheLastOfTheLowestPriorities) {
  const ReplacementCase& c = GetParam();
  // Slots 0..15 carry the queued priorities, slot 16 is the newcomer.
  std::vector<std::int32_t> priorities = c.queued;
  priorities.push_back(c.requestPriority);
  LoadSlots(priorities);
  // The queue starts empty, so slot n lands in entry n; that lets replacedEntry serve as a slot
  // number below.
  for (std::int32_t slot = 0; slot < 16; ++slot) {
    manager.RequestPlay(slot, -slot, slot, 1000 + slot);
  }
  std::vector<std::int32_t> expected = Queue();
  manager.RequestPlay(16, -16, 16, 1016);
  if (c.replacedEntry >= 0) {
    expected[c.replacedEntry] = 16;
    EXPECT_EQ(manager.Slot(16).volume, -16);
    EXPECT_EQ(manager.Slot(16).rate, 1016);
  } else {
    EXPECT_EQ(manager.Slot(16).volume, 0);  // a dropped request stores nothing
    EXPECT_EQ(manager.Slot(16).pan, 0);
    EXPECT_EQ(manager.Slot(16).rate, 0);
  }
  EXPECT_EQ(Queue(), expected);
  manager.FlushRequests();
  EXPECT_EQ(StartsOf(16).size(), c.replacedEntry >= 0 ? 1u : 0u);
  if (c.replacedEntry >= 0) {
    // The displaced slot keeps its parameters but is not started.
    EXPECT_THAT(StartsOf(c.replacedEntry), IsEmpty());
    EXPECT_EQ(manager.Slot(c.replacedEntry).rate, 1000 + c.replacedEntry);
  }
}

std::vector<std::int32_t> Equal(std::int32_t priority) {
  return std::vector<std::int32_t>(16, priority);
}
std::vector<std::int32_t> Ascending() {
  std::vector<std::int32_t> p(16);
  for (std::int32_t i = 0; i < 16; ++i) p[i] = i;
  return p;
}
std::vector<std::int32_t> TwoLowest() {
  std::vector<std::int32_t> p = Ascending();
  p[3] = -5;
  p[11] = -5;
  return p;
}

// The last case tells signed from unsigned comparison: taken as unsigned, -2147483648 would be
// 2147483648, above 2147483647, and the request would be dropped.
INSTANTIATE_TEST_SUITE_P(
    Priorities, QueueReplacement,
    ::testing::Values(ReplacementCase{"equal_then_equal", Equal(4), 4, 15},
                      ReplacementCase{"equal_then_higher", Equal(4), 5, 15},
                      ReplacementCase{"equal_then_lower", Equal(4), 3, -1},
                      ReplacementCase{"ascending_then_lowest", Ascending(), 0, 0},
                      ReplacementCase{"ascending_then_below", Ascending(), -1, -1},
                      ReplacementCase{"two_lowest_share", TwoLowest(), 0, 11},
                      ReplacementCase{"negative_compare_signed", Equal(-2147483647 - 1), 2147483647,
                                      15}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

TEST_F(RequestQueueTest, StopSlotTouchesOnlyThePlayingBufferAndLeavesTheQueue) {
  LoadSlots({0, 1});
  manager.StopSlot(9);  // no buffer
  EXPECT_THAT(log.calls, IsEmpty());
  manager.StopSlot(0);  // idle
  EXPECT_THAT(log.calls, ElementsAre("b1.GetStatus"));
  log.calls.clear();
  BufferOf(1)->playing = true;
  manager.RequestPlay(1, -10, 0, 8000);
  // Stopping leaves the queued request in place, so the flush below starts the voice again.
  manager.StopSlot(1);
  EXPECT_THAT(log.calls, ElementsAre("b2.GetStatus", "b2.Stop"));
  EXPECT_EQ(manager.QueueEntry(0), 1);
  EXPECT_EQ(manager.Slot(1).volume, -10);
  log.calls.clear();
  manager.FlushRequests();
  EXPECT_THAT(StartsOf(1), ElementsAre("b2.Play 0 0 0"));
  EXPECT_THAT(log.calls, ::testing::Contains("b2.SetCurrentPosition 0"));
}

TEST_F(RequestQueueTest, InitDeviceEmptiesTheQueueAgain) {
  LoadSlots({0});
  manager.RequestPlay(0, 0, 0, 44100);
  ASSERT_EQ(manager.QueueEntry(0), 0);
  // A second InitDevice also drops the loaded buffers, so a voice must be loaded again before its
  // slot can be requested.
  ASSERT_TRUE(manager.InitDevice(kWindow));
  EXPECT_THAT(Queue(), ::testing::Each(-1));
  EXPECT_EQ(manager.SlotBuffer(0), nullptr);
}

}  // namespace
