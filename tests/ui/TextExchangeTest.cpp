// Code page 932 bytes with CR LF in the strings, Unicode with line breaks in the controls; and the
// small dialog-unit helpers.
#include <gtest/gtest.h>

#include "app/ui/DialogUnits.h"
#include "app/ui/TextExchange.h"
#include "res/StringTable.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// The same pairs are checked in both directions, so a change to either conversion that loses or
// doubles a line break shows up here.
TEST(TextExchange, BytesAndControlTextConvertBothWays) {
  struct Case {
    QByteArray bytes;
    QString text;
  };
  // "L4\r\nC\r\n" is 7 bytes and 5 characters, as each CR LF becomes one line feed. The last case
  // has trail bytes in the ASCII range (0x68, 0x60), so bytes can't be converted singly.
  const Case cases[] = {
      {"", ""},
      {"CDE", "CDE"},
      {"L4\r\nC\r\n", "L4\nC\n"},
      {"\r\n\r\n", "\n\n"},
      // "ド" (0x83 0x68) and the full-width tilde (0x81 0x60)
      {"\x83\x68\r\n\x81\x60", QStringLiteral("ド\n～")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ControlTextFromBytes(uitest::Bytes(c.bytes)), c.text) << c.bytes.toStdString();
    EXPECT_EQ(BytesFromControlText(c.text), uitest::Bytes(c.bytes)) << c.text.toStdString();
  }
}

TEST(TextExchange, BytesThatAreNotCodePage932SurviveARoundTrip) {
  // The length is given because these are raw bytes, not text. 0x81 is a lead byte, but the space
  // after it can't be a trail byte.
  const QByteArray bytes("\xA0\xFD\x81 A\x80\r\n", 8);
  EXPECT_EQ(BytesFromControlText(ControlTextFromBytes(uitest::Bytes(bytes))), uitest::Bytes(bytes));
}

TEST(TextExchange, ResourceTextsAreTheSystemsOwn) {
  EXPECT_EQ(ControlTextFromBytes(res::LoadResourceString(101)),
            QStringLiteral("バージョン情報 Orvel_mfc(&A)..."));
  EXPECT_TRUE(res::LoadResourceString(9999).empty());
  EXPECT_EQ(ControlTextFromBytes(res::kDeviceFailureCaption), QStringLiteral("■申し訳ありません"));
  EXPECT_EQ(
      ControlTextFromBytes(res::kDeviceFailureText),
      QStringLiteral("DirectSoundの初期化に失敗しました\n最新版のDirectXをインストールして下さい"));
}

// 366*7/4 is 640.5 and gives 641; -3*5/4 is -3.75 and gives -4. Division by zero gives -1 instead
// of trapping.
TEST(DialogUnits, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int a, b, c, result;
  };
  const Case cases[] = {{366, 7, 4, 641}, {1, 7, 4, 2},      {3, 5, 4, 4}, {2, 3, 4, 2},
                        {-3, 5, 4, -4},   {201, 13, 8, 327}, {5, 1, 0, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
  EXPECT_EQ(PointsToPixels(10), 13);
  EXPECT_EQ(PointsToPixels(9), 12);
}

// The results fit (outer - icon + 1) / 2 in integers: 37 gives 6/2 = 3, and 20 gives -11/2 = -5,
// where rounding down would give -6.
TEST(DialogUnits, MinimizedIconIsCentredWithTruncatingDivision) {
  EXPECT_EQ(MinimizedIconOrigin({36, 36}, {32, 32}), QPoint(2, 2));
  EXPECT_EQ(MinimizedIconOrigin({37, 35}, {32, 32}), QPoint(3, 2));
  EXPECT_EQ(MinimizedIconOrigin({20, 30}, {32, 32}), QPoint(-5, 0));
}

}  // namespace
