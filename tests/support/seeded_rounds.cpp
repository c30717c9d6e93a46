/*
 * Turns two environment settings into consecutive seeds, each with a text that tells how to repeat
 * it.
 */
#include "support/seeded_rounds.h"

#include <cstdlib>

namespace kordu::testing {
namespace {

unsigned environmentNumber(const std::string& name, unsigned fallback) {
  const char* value = std::getenv(name.c_str());
  // Text that is not a number reads as 0, so such a _ROUNDS value gives no rounds at all.
  return value ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : fallback;
}

}  // namespace

std::vector<SeededRound> seededRounds(const std::string& prefix, unsigned rounds) {
  unsigned first = environmentNumber(prefix + "_SEED", 1);
  unsigned count = environmentNumber(prefix + "_ROUNDS", rounds);
  std::vector<SeededRound> all;
  // First 5 and count 3 give seeds 5, 6 and 7.
  for (unsigned seed = first; seed < first + count; ++seed) {
    std::string number = std::to_string(seed);
    all.push_back({seed, "seed " + number + " (" + prefix + "_SEED=" + number + " " + prefix +
                             "_ROUNDS=1 repeats it)"});
  }
  return all;
}

}  // namespace kordu::testing
