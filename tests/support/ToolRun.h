#pragma once
// Running a command-line program as a shell would, for the tests of whole programs: its exit
// status and what it printed, through files in a test's own folder.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tests {

// A whole file's bytes; empty when it cannot be read.
inline std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One argument for the shell, whatever it holds.
inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct ToolRun {
  int exitCode = -1;  // -1 when it did not exit by itself
  std::string out;
  std::string err;
};

// Runs program with the arguments (already quoted as needed) in dir, so that it names files as
// they are given, with stdinBytes as its standard input.
inline ToolRun RunTool(const std::filesystem::path& dir, const std::string& program,
                       const std::string& arguments, const std::string& stdinBytes = "") {
  std::ofstream(dir / "stdin.bin", std::ios::binary) << stdinBytes;
  const std::string command = "cd " + Quoted(dir.string()) + " && " + Quoted(program) + " " +
                              arguments + " <stdin.bin >stdout.txt 2>stderr.txt";
  const int status = std::system(command.c_str());
  ToolRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = Slurp(dir / "stdout.txt");
  run.err = Slurp(dir / "stderr.txt");
  return run;
}

}  // namespace tests
