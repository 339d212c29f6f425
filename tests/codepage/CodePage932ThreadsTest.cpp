#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/codepage/CodePage932.h"

namespace {

// Eight threads convert at once; each gets the same text back both ways.
void ExpectSameConversionsOnManyThreads() {
  const std::string bytes = "\x81\xA1\x83\x52\x83\x7D\x83\x93\x83\x68\x88\xEA\x97\x97\r\n\x81\x60";
  const std::u16string expected = u"■コマンド一覧\r\n～";
  std::vector<int> ok(8, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < ok.size(); ++t) {
    threads.emplace_back([&, t] {
      ok[t] = DecodeCp932(bytes) == expected && EncodeCp932(expected) == bytes ? 1 : 0;
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t t = 0; t < ok.size(); ++t) EXPECT_EQ(ok[t], 1) << "thread " << t;
}

// Each test runs in a process of its own, so each meets tables not made yet.
TEST(CodePage932Threads, FirstUseFromManyThreadsAtOnce) { ExpectSameConversionsOnManyThreads(); }

// The window has the tables made on a thread of their own while it starts: conversions asked
// for before that thread is done wait for it and see whole tables.
TEST(CodePage932Threads, PreparedTablesMeetFirstUseFromManyThreads) {
  PrepareCp932Tables();
  ExpectSameConversionsOnManyThreads();
  PrepareCp932Tables();  // once made, asking again changes nothing
  EXPECT_EQ(DecodeCp932("\x81\x60"), u"～");
}

// Asked for twice before any use, the tables are still made once and whole.
TEST(CodePage932Threads, PreparedTwiceThenUsed) {
  PrepareCp932Tables();
  PrepareCp932Tables();
  EXPECT_EQ(EncodeCp932(u"■コマンド一覧"),
            "\x81\xA1\x83\x52\x83\x7D\x83\x93\x83\x68\x88\xEA\x97\x97");
}

}  // namespace
