#ifndef TALLOWMERE_SYSTEM_CLOCK_H_
#define TALLOWMERE_SYSTEM_CLOCK_H_

#include <cstdint>

namespace tallowmere {

/// A clock that never goes back, for pacing the progress title.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint64_t MonotonicMs() = 0;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_CLOCK_H_
