#include "app/core/ExportChoice.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>

#include "res/StringTable.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

constexpr double kMaxFadeSeconds = 600.0;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// A decimal number as a person types it ("5", "2.5", " 10 "), nothing for anything else.
std::optional<double> Decimal(std::string_view text) {
  text = Trimmed(text);
  if (text.empty()) return std::nullopt;
  double value = 0.0;
  const auto [end, status] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (status != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// As short as it reads: "5", "2.5".
std::string Shown(double value) {
  char text[32];
  const auto [end, status] = std::to_chars(text, text + sizeof text, value);
  return status == std::errc{} ? std::string(text, end) : std::string("0");
}

std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

ExportFields FieldsOf(const ExportChoice& choice) {
  return {choice.applyMute, choice.bySeconds, std::to_string(choice.loops),
          Shown(choice.fadeSeconds), Shown(choice.seconds)};
}

std::optional<ExportChoice> ChoiceOf(const ExportFields& fields, ExportField& bad) {
  ExportChoice choice;
  choice.applyMute = fields.applyMute;
  choice.bySeconds = fields.bySeconds;
  bad = ExportField::None;
  // The field not in use keeps what it says when it is good, to be shown again next time.
  const std::optional<double> loops = Decimal(fields.loops);
  if (loops && *loops == std::floor(*loops) && *loops >= 1 && *loops <= kMaxRenderLoops) {
    choice.loops = static_cast<std::int32_t>(*loops);
  } else if (!fields.bySeconds) {
    bad = ExportField::Loops;
    return std::nullopt;
  }
  const std::optional<double> seconds = Decimal(fields.seconds);
  if (seconds && *seconds > 0.0 && *seconds <= kMaxRenderSeconds) {
    choice.seconds = *seconds;
  } else if (fields.bySeconds) {
    bad = ExportField::Seconds;
    return std::nullopt;
  }
  const std::optional<double> fade = Decimal(fields.fade);
  if (!fade || *fade < 0.0 || *fade > kMaxFadeSeconds) {
    bad = ExportField::Fade;
    return std::nullopt;
  }
  choice.fadeSeconds = *fade;
  return choice;
}

RenderLength RenderLengthOf(const ExportChoice& choice) {
  RenderLength length;
  length.loops = choice.loops;
  length.fadeSeconds = choice.fadeSeconds;
  if (choice.bySeconds) length.seconds = choice.seconds;
  return length;
}

std::uint16_t ExportedChannels(const ExportChoice& choice, std::uint32_t audibleNow) {
  return choice.applyMute ? static_cast<std::uint16_t>(audibleNow & 0xFFFFu) : 0xFFFF;
}

std::string ExportPath(const std::string& path, int filter) {
#if defined(_WIN32)
  const std::size_t slash = path.find_last_of("/\\:");
#else
  const std::size_t slash = path.find_last_of('/');
#endif
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) {
    const std::string suffix = Lowered(name.substr(dot + 1));
    for (int type = 0; type < kExportTypesHere; ++type) {
      if (suffix == kExportSuffixes[type] || (kExportSuffixes[type] == "ogg" && suffix == "oga"))
        return path;
    }
  }
  const std::string_view added =
      kExportSuffixes[filter >= 0 && filter < kExportTypesHere ? filter : 0];
  return path + "." + std::string(added);
}

std::vector<ExportFilter> ExportFilters() {
  std::vector<ExportFilter> filters;
  std::string_view rest = res::kAudioFileFilters;
  while (static_cast<int>(filters.size()) < kExportTypesHere && !rest.empty()) {
    const std::size_t end = rest.find(";;");
    const std::string_view one = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    ExportFilter filter;
    filter.description.assign(one);
    const std::size_t open = one.rfind('(');
    const std::size_t close = one.rfind(')');
    if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
      filter.patterns.assign(one.substr(open + 1, close - open - 1));
      for (char& c : filter.patterns) {
        if (c == ' ') c = ';';
      }
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

#if defined(_WIN32)
std::string_view ExportFailureReason(int systemError) {
  switch (static_cast<unsigned long>(systemError)) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return res::kExportReasonNoFolder;
    case ERROR_ACCESS_DENIED:
      return res::kExportReasonDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return res::kExportReasonNoSpace;
    case ERROR_WRITE_PROTECT:
      return res::kExportReasonReadOnly;
    case ERROR_DIRECTORY:
      return res::kExportReasonIsFolder;
    case ERROR_INVALID_NAME:
      return res::kExportReasonNotAFile;
    case ERROR_FILE_TOO_LARGE:
      return res::kExportReasonTooBig;
    case ERROR_FILENAME_EXCED_RANGE:
      return res::kExportReasonNameTooLong;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return res::kExportReasonInUse;
    default:
      return res::kExportReasonOther;
  }
}
#else
std::string_view ExportFailureReason(int systemError) {
  switch (systemError) {
    case ENOENT:
    case ENOTDIR:
      return res::kExportReasonNoFolder;
    case EACCES:
    case EPERM:
      return res::kExportReasonDenied;
    case ENOSPC:
#if defined(EDQUOT)
    case EDQUOT:
#endif
      return res::kExportReasonNoSpace;
    case EROFS:
      return res::kExportReasonReadOnly;
    case EISDIR:
      return res::kExportReasonIsFolder;
    case EINVAL:
      return res::kExportReasonNotAFile;
    case EFBIG:
      return res::kExportReasonTooBig;
    case ENAMETOOLONG:
      return res::kExportReasonNameTooLong;
#if defined(ELOOP)
    case ELOOP:
      return res::kExportReasonLinkLoop;
#endif
#if defined(EWOULDBLOCK)
    case EWOULDBLOCK:  // another copy holds the old file's lock
      return res::kExportReasonInUse;
#endif
    default:
      return res::kExportReasonOther;
  }
}
#endif
