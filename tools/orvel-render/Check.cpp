#include "tools/orvel-render/Check.h"

#include <cerrno>
#include <cstring>

#include "app/check/SongCheck.h"

int RunCheck(const RenderOptions& options, const std::string& song, std::FILE* out,
             std::FILE* err) {
  const std::string name = options.songPath == "-" ? "<stdin>" : options.songPath;
  const std::string lines = FormatDiagnostics(name, CheckSong(song, options.channels));
  std::fwrite(lines.data(), 1, lines.size(), out);
  if (std::fflush(out) != 0 || std::ferror(out) != 0) {
    std::fprintf(err, "orvel-render: cannot write the diagnostics: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
