#include "tools/orvel-render/ConvertMode.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "convert/Convert.h"
#include "platform/files/ReplaceFile.h"
#include "platform/win32/LastError.h"
#include "tools/orvel-render/InputFile.h"
#include "tools/orvel-render/TerminalText.h"

int RunConvert(const RenderOptions& options, const std::string& song, std::FILE* out,
               std::FILE* err) {
  const std::string name = options.songPath == "-" ? "<stdin>" : options.songPath;
  Dialect from = Dialect::Ours;
  if (options.convertFrom == "auto") {
    from = DetectDialect(song);
    if (from == Dialect::Ours) {
      const std::string message =
          TerminalText(ConvertMessage(res::ConvertText::NoOtherDialect, TerminalLanguage()));
      std::fprintf(err, "orvel-render: %s: %s\n", name.c_str(), message.c_str());
      return 2;
    }
  } else {
    from = *DialectFromName(options.convertFrom);
  }
  if (!options.outPath.empty()) {
    if (const std::optional<std::string> problem = OutputFileProblem(options.outPath)) {
      std::fprintf(err, "orvel-render: cannot write '%s': %s\n", options.outPath.c_str(),
                   problem->c_str());
      return 1;
    }
  }
  const Conversion conversion = ConvertSong(song, from);
  const MessageLanguage language = TerminalLanguage();
  std::string lines;
  for (const ConversionNote& note : conversion.report) {
    lines += name + ":" + std::to_string(note.line) + ":" + std::to_string(note.column) +
             ": note: " + TerminalText(ConversionMessage(note, language)) + "\n";
  }
  std::fwrite(lines.data(), 1, lines.size(), err);
  if (options.outPath.empty()) {
    std::fwrite(conversion.song.data(), 1, conversion.song.size(), out);
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
      std::fprintf(err, "orvel-render: cannot write the song: %s\n", std::strerror(errno));
      return 1;
    }
    return 0;
  }
  if (!ReplaceFileWholeUtf8(options.outPath, conversion.song)) {
    std::fprintf(err, "orvel-render: cannot write '%s': %s\n", options.outPath.c_str(),
                 SystemErrorText(GetLastError()).c_str());
    return 1;
  }
  return 0;
}
