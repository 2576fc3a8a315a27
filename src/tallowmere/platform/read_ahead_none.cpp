#include "tallowmere/platform/read_ahead_posix.h"

namespace tallowmere::posix {

// This system takes no read-ahead advice: its own read-ahead is all there is.
void AdviseReadAhead(int /*fd*/, std::uint64_t /*offset*/, std::uint64_t /*length*/) {}

}  // namespace tallowmere::posix
