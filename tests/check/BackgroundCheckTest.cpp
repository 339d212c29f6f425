// The checker's own thread: each result comes with the generation of the text it was made from,
// a newer text overtakes the check of an older one at its next step, and stopping ends a check
// in progress at its next step without delivering anything.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/check/BackgroundCheck.h"

namespace {

// What the checker delivered, as the window's queue would receive it.
class Results {
 public:
  BackgroundCheck::Done Sink() {
    return [this](uint64_t generation, std::string bytes, std::vector<SongDiagnostic> found) {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_generations.push_back(generation);
      m_bytes.push_back(std::move(bytes));
      m_warnings.push_back(CountWarnings(found));
      m_changed.notify_all();
    };
  }
  // Waits for count results (a generous bound, so that a missing one fails instead of hanging).
  bool WaitFor(std::size_t count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(20),
                              [&] { return m_generations.size() >= count; });
  }
  std::vector<uint64_t> Generations() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_generations;
  }
  std::vector<std::string> Bytes() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
  }
  std::vector<int32_t> Warnings() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_warnings;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<uint64_t> m_generations;
  std::vector<std::string> m_bytes;
  std::vector<int32_t> m_warnings;
};

// Holds the first check at its first step until released or stopped.
struct Hold {
  std::atomic<bool> entered{false};
  std::atomic<bool> released{false};
  std::function<void()> Hook(BackgroundCheck& checker, const std::atomic<uint64_t>* latest,
                             uint64_t held) {
    return [this, &checker, latest, held] {
      if (entered.exchange(true)) return;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!released.load() && !checker.Stopping() &&
             (latest == nullptr || latest->load() == held) &&
             std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
      }
    };
  }
  void WaitEntered() {
    while (!entered.load()) std::this_thread::yield();
  }
};

std::string LongSong() {
  std::string song;
  for (int i = 0; i < 20000; ++i) song += "C x R ";
  return song;
}

TEST(BackgroundCheckTest, ResultsComeWithTheirTextAndGeneration) {
  Results results;
  BackgroundCheck checker(CheckLanguage::English, results.Sink());
  checker.Submit(7, "C & R", 4);
  ASSERT_TRUE(results.WaitFor(1));
  checker.Submit(8, "C R", 4);
  ASSERT_TRUE(results.WaitFor(2));
  EXPECT_EQ(results.Generations(), (std::vector<uint64_t>{7, 8}));
  EXPECT_EQ(results.Bytes(), (std::vector<std::string>{"C & R", "C R"}));
  EXPECT_EQ(results.Warnings(), (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(checker.AbandonedChecks(), 0);
}

TEST(BackgroundCheckTest, ANewerTextOvertakesTheCheckOfAnOlderOne) {
  Results results;
  BackgroundCheck checker(CheckLanguage::English, results.Sink());
  Hold hold;
  std::atomic<uint64_t> latest{1};
  checker.SetStepHook(hold.Hook(checker, &latest, 1));
  checker.Submit(1, LongSong(), 4);
  hold.WaitEntered();
  latest = 2;
  checker.Submit(2, "C & R", 4);
  ASSERT_TRUE(results.WaitFor(1));
  EXPECT_EQ(results.Generations(), (std::vector<uint64_t>{2}));
  EXPECT_EQ(checker.AbandonedChecks(), 1);
}

TEST(BackgroundCheckTest, StoppingEndsACheckInProgressWithoutAResult) {
  Results results;
  auto checker = std::make_unique<BackgroundCheck>(CheckLanguage::English, results.Sink());
  Hold hold;
  checker->SetStepHook(hold.Hook(*checker, nullptr, 0));
  checker->Submit(1, LongSong(), 4);
  hold.WaitEntered();
  checker->Stop();  // returns once the thread has ended
  EXPECT_TRUE(checker->Stopping());
  EXPECT_EQ(checker->AbandonedChecks(), 1);
  EXPECT_FALSE(hold.released.load());
  checker->Submit(2, "C & R", 4);  // dropped: the thread is gone
  checker.reset();
  EXPECT_TRUE(results.Generations().empty());
}

}  // namespace
