// kordu with the host faults that KORDU_INJECTED_FAULTS names (see
// injected_host_files.h), for end-to-end tests; exits 2 on a malformed plan.
#include <cstdio>
#include <cstdlib>
#include <span>

#include "app/entry.h"
#include "support/injected_host_files.h"

int main(int argc, char** argv) {
  const char* plan = std::getenv("KORDU_INJECTED_FAULTS");
  auto faults = kordu::testing::parseFaults(plan ? plan : "");
  if (!faults) {
    std::fprintf(stderr, "malformed KORDU_INJECTED_FAULTS: %s\n", plan);
    return 2;
  }
  kordu::testing::InjectedHostFiles files(std::move(*faults));
  return kordu::app::runKordu(std::span<char* const>(argv + 1, argc > 0 ? argc - 1 : 0), files);
}
