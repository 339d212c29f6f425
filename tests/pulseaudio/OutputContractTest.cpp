// The outputs' contract (tests/support/OutputContract.h) on Linux: PulseAudio against a server of
// the test's own, SDL2 on its dummy driver (which pulls as a sound card would, and plays nowhere).
#include <QCoreApplication>
#include <QProcessEnvironment>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pulseaudio/PulseAudioOutput.h"
#include "platform/sdlaudio/SdlAudioOutput.h"
#include "tests/dsound/ScopedEnv.h"
#include "tests/e2e/Harness.h"
#include "tests/support/OutputContract.h"

namespace contract {
namespace {

const OutputKind kOutputs[] = {
    {"PulseAudio",
     [](std::shared_ptr<SoftwareMixer> mixer) -> std::unique_ptr<AudioOutput> {
       return PulseAudioOutput::Open(std::move(mixer));
     }},
    {"Sdl",
     [](std::shared_ptr<SoftwareMixer> mixer) -> std::unique_ptr<AudioOutput> {
       return SdlAudioOutput::Open(std::move(mixer), "dummy");
     }},
};

// The PulseAudio row's server, and this process made its client while it runs.
struct Server {
  e2e::SoundServer server;
  std::deque<std::string> names;  // where each variable's name stays while it is set
  std::vector<std::unique_ptr<ScopedEnv>> environment;
};
std::optional<Server> g_server;

INSTANTIATE_TEST_SUITE_P(EveryOutput, OutputContract, ::testing::ValuesIn(kOutputs),
                         [](const ::testing::TestParamInfo<OutputKind>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace

std::string PrepareOutput(const OutputKind& kind) {
  if (std::string(kind.name) != "PulseAudio") return {};
  if (const QString missing = e2e::MissingTool({"pulseaudio"}); !missing.isEmpty())
    return "needs " + missing.toStdString();
  static int argc = 1;
  static char name[] = "output_contract_tests";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
  Server& server = g_server.emplace();
  const std::optional<QString> failed = server.server.Start();
  if (failed) return {};  // the opening then fails, and says so
  QProcessEnvironment client;
  server.server.AddClientEnvironment(client);
  for (const QString& key : client.keys()) {
    const std::string& variable = server.names.emplace_back(key.toStdString());
    server.environment.push_back(
        std::make_unique<ScopedEnv>(variable.c_str(), client.value(key).toStdString()));
  }
  return {};
}

void EndOutput(const OutputKind&) { g_server.reset(); }

}  // namespace contract
