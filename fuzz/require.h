#ifndef TALLOWMERE_FUZZ_REQUIRE_H_
#define TALLOWMERE_FUZZ_REQUIRE_H_

#include <cstdio>
#include <cstdlib>

namespace fuzz {

/// Ends the run the way libFuzzer records a finding when `holds` is false: the
/// broken rule on standard error, then abort, which saves the input as a crash.
inline void Require(bool holds, const char* rule) {
  if (holds)
    return;
  std::fprintf(stderr, "broken rule: %s\n", rule);
  std::abort();
}

}  // namespace fuzz

#endif  // TALLOWMERE_FUZZ_REQUIRE_H_
