// The outputs' contract (tests/support/OutputContract.h) for WASAPI's shared mode. It needs a
// render endpoint: where none opens (Wine without a sound server, as the plain Windows suites
// run) the cases skip, unless ORVEL_EXPECT_ENDPOINT is set, as the Wine end-to-end test sets it
// when it runs this program with a server of its own: there they must pass.
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/wasapi/WasapiOutput.h"
#include "tests/support/OutputContract.h"

namespace contract {
namespace {

const OutputKind kOutputs[] = {
    {"Wasapi",
     [](std::shared_ptr<SoftwareMixer> mixer) -> std::unique_ptr<AudioOutput> {
       return WasapiOutput::Open(std::move(mixer));
     }},
};

INSTANTIATE_TEST_SUITE_P(EveryOutput, OutputContract, ::testing::ValuesIn(kOutputs),
                         [](const ::testing::TestParamInfo<OutputKind>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace

std::string PrepareOutput(const OutputKind&) {
  if (std::getenv("ORVEL_EXPECT_ENDPOINT") != nullptr) return {};
  auto probe = WasapiOutput::Open(std::make_shared<SoftwareMixer>(AudioOutput::kRate, 200000));
  return probe ? std::string() : std::string("no render endpoint opens here");
}

void EndOutput(const OutputKind&) {}

}  // namespace contract
