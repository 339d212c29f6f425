// The export's choices without a window: the option fields read as the user typed them, the
// suffix a name gets from the chosen type, the channels heard, and the reasons a failure gives.
#include "app/core/ExportChoice.h"

#include <gtest/gtest.h>

#include <cerrno>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "res/StringTable.h"

namespace {

TEST(ExportChoice, TheFieldsInUseAreReadAndCheckedTheOtherIsNot) {
  struct Case {
    ExportFields fields;
    ExportField bad;
    std::int32_t loops;
    double fade;
    std::optional<double> seconds;
  } cases[] = {
      {{false, false, "2", "5", "x"}, ExportField::None, 2, 5.0, std::nullopt},
      {{true, false, " 3 ", "0", ""}, ExportField::None, 3, 0.0, std::nullopt},
      {{false, true, "x", "2.5", "90.5"}, ExportField::None, 2, 2.5, 90.5},
      {{false, false, "0", "5", ""}, ExportField::Loops, 0, 0, std::nullopt},
      {{false, false, "1.5", "5", ""}, ExportField::Loops, 0, 0, std::nullopt},
      {{false, false, "1001", "5", ""}, ExportField::Loops, 0, 0, std::nullopt},
      {{false, false, "", "5", ""}, ExportField::Loops, 0, 0, std::nullopt},
      {{false, false, "2", "-1", ""}, ExportField::Fade, 0, 0, std::nullopt},
      {{false, false, "2", "601", ""}, ExportField::Fade, 0, 0, std::nullopt},
      {{false, false, "2", "5s", ""}, ExportField::Fade, 0, 0, std::nullopt},
      {{false, true, "2", "5", "0"}, ExportField::Seconds, 0, 0, std::nullopt},
      {{false, true, "2", "5", "1e3"}, ExportField::Seconds, 0, 0, std::nullopt},
      {{false, true, "2", "5", "700000"}, ExportField::Seconds, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    ExportField bad = ExportField::Fade;
    const std::optional<ExportChoice> choice = ChoiceOf(c.fields, bad);
    EXPECT_EQ(bad, c.bad) << c.fields.loops << "|" << c.fields.fade << "|" << c.fields.seconds;
    ASSERT_EQ(choice.has_value(), c.bad == ExportField::None);
    if (!choice) continue;
    const RenderLength length = RenderLengthOf(*choice);
    EXPECT_EQ(choice->applyMute, c.fields.applyMute);
    EXPECT_EQ(length.loops, c.loops);
    EXPECT_EQ(length.fadeSeconds, c.fade);
    EXPECT_EQ(length.seconds, c.seconds);
  }
}

TEST(ExportChoice, TheFieldsShowAChoiceAsItReadsBack) {
  const ExportChoice choice{true, true, 7, 2.5, 61.25};
  const ExportFields fields = FieldsOf(choice);
  EXPECT_EQ(fields.loops, "7");
  EXPECT_EQ(fields.fade, "2.5");
  EXPECT_EQ(fields.seconds, "61.25");
  ExportField bad = ExportField::None;
  const std::optional<ExportChoice> back = ChoiceOf(fields, bad);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->applyMute && back->bySeconds);
  EXPECT_EQ(back->loops, 7);
  EXPECT_EQ(back->seconds, 61.25);
  EXPECT_EQ(FieldsOf(ExportChoice{}).fade, "5");
}

#if !defined(_WIN32)
TEST(ExportChoice, ANameWithoutAnAudioSuffixGetsTheChosenTypes) {
  struct Case {
    const char* path;
    int filter;
    const char* written;
  } cases[] = {
      {"/m/song", 0, "/m/song.wav"},
      {"/m/song", 1, "/m/song.flac"},
      {"/m/song", 2, "/m/song.ogg"},
      {"/m/take.v2", 1, "/m/take.v2.flac"},
      {"/m/.hidden", 0, "/m/.hidden.wav"},
      {"/m.d/song", 0, "/m.d/song.wav"},
      {"/m/song.FLAC", 0, "/m/song.FLAC"},
      {"/m/song.wav", 2, "/m/song.wav"},
      {"/m/song.oga", 0, "/m/song.oga"},
      {"song", -1, "song.wav"},
      {"song", 7, "song.wav"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExportPath(c.path, c.filter), c.written) << c.path;
}
#else
// Windows writes WAV alone: a name with another type's suffix is still a WAV file's name.
TEST(ExportChoice, ANameWithoutTheWavSuffixGetsIt) {
  struct Case {
    const char* path;
    int filter;
    const char* written;
  } cases[] = {
      {"C:\\m\\song", 0, "C:\\m\\song.wav"},
      {"C:\\m.d\\song", 0, "C:\\m.d\\song.wav"},
      {"C:song", 0, "C:song.wav"},
      {"C:\\m\\song.WAV", 0, "C:\\m\\song.WAV"},
      {"C:\\m\\song.flac", 0, "C:\\m\\song.flac.wav"},
      {"C:\\m\\song.ogg", 2, "C:\\m\\song.ogg.wav"},
      {"C:/m/.hidden", 0, "C:/m/.hidden.wav"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExportPath(c.path, c.filter), c.written) << c.path;
}
#endif

TEST(ExportChoice, TheFileDialogOffersTheTypesThisBuildWrites) {
  const std::vector<ExportFilter> filters = ExportFilters();
  const char* const patterns[] = {"*.wav", "*.flac", "*.ogg;*.oga"};
  ASSERT_EQ(filters.size(), static_cast<std::size_t>(kExportTypesHere));
  for (std::size_t i = 0; i < filters.size(); ++i) {
    EXPECT_EQ(filters[i].patterns, patterns[i]);
    // The description is the filter's whole text, its patterns shown in it.
    EXPECT_NE(filters[i].description.find(std::string("(*.") + kExportSuffixes[i].data()),
              std::string::npos)
        << filters[i].description;
    EXPECT_EQ(filters[i].description.rfind(")"), filters[i].description.size() - 1);
  }
}

TEST(ExportChoice, MuteAndSoloAreHeardOnlyWhenTheChoiceSaysSo) {
  ExportChoice choice;
  EXPECT_EQ(ExportedChannels(choice, 0x0005), 0xFFFF);
  choice.applyMute = true;
  EXPECT_EQ(ExportedChannels(choice, 0x0005), 0x0005);
  EXPECT_EQ(ExportedChannels(choice, 0xFFFFFFFFu), 0xFFFF);
}

#if !defined(_WIN32)
TEST(ExportChoice, FailuresAreSaidInTheWindowsWords) {
  EXPECT_EQ(ExportFailureReason(ENOENT), res::kExportReasonNoFolder);
  EXPECT_EQ(ExportFailureReason(EACCES), res::kExportReasonDenied);
  EXPECT_EQ(ExportFailureReason(ENOSPC), res::kExportReasonNoSpace);
  EXPECT_EQ(ExportFailureReason(EROFS), res::kExportReasonReadOnly);
  EXPECT_EQ(ExportFailureReason(EISDIR), res::kExportReasonIsFolder);
  EXPECT_EQ(ExportFailureReason(0), res::kExportReasonOther);
  EXPECT_EQ(ExportFailureReason(EIO), res::kExportReasonOther);
  // Every reason is Japanese text, ending in "。" (0x81 0x42 in code page 932).
  for (const int code : {ENOENT, EACCES, ENOSPC, EROFS, EISDIR, EINVAL, EFBIG, ENAMETOOLONG, 0}) {
    const std::string_view reason = ExportFailureReason(code);
    ASSERT_GE(reason.size(), 4u) << code;
    EXPECT_GE(static_cast<unsigned char>(reason.front()), 0x81) << code;
    EXPECT_EQ(reason.substr(reason.size() - 2), "\x81\x42") << code;
  }
}
#else
TEST(ExportChoice, FailuresAreSaidInTheWindowsWordsForTheSystemsCodes) {
  struct Case {
    DWORD code;
    std::string_view reason;
  } cases[] = {
      {ERROR_PATH_NOT_FOUND, res::kExportReasonNoFolder},
      {ERROR_ACCESS_DENIED, res::kExportReasonDenied},
      {ERROR_DISK_FULL, res::kExportReasonNoSpace},
      {ERROR_HANDLE_DISK_FULL, res::kExportReasonNoSpace},
      {ERROR_WRITE_PROTECT, res::kExportReasonReadOnly},
      {ERROR_FILE_TOO_LARGE, res::kExportReasonTooBig},
      {ERROR_FILENAME_EXCED_RANGE, res::kExportReasonNameTooLong},
      {ERROR_SHARING_VIOLATION, res::kExportReasonInUse},
      {0, res::kExportReasonOther},
      {ERROR_GEN_FAILURE, res::kExportReasonOther},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExportFailureReason(static_cast<int>(c.code)), c.reason) << c.code;
}
#endif

}  // namespace
