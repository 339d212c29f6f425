/*
 * Eight threads decode and encode the same code page 932 text at once, and each must get the right
 * result.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/codepage/CodePage932.h"

namespace {

TEST(CodePage932Threads, FirstUseFromManyThreadsAtOnce) {
  const std::string bytes = "\x81\xA1\x83\x52\x83\x7D\x83\x93\x83\x68\x88\xEA\x97\x97\r\n\x81\x60";
  const std::u16string expected = u"■コマンド一覧\r\n～";
  // int rather than bool: vector<bool> packs its elements into shared bits, so threads writing
  // neighbours would race.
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

}  // namespace
