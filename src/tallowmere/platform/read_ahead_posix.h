#ifndef TALLOWMERE_PLATFORM_READ_AHEAD_POSIX_H_
#define TALLOWMERE_PLATFORM_READ_AHEAD_POSIX_H_

#include <cstdint>

namespace tallowmere::posix {

/// Asks the system to start reading `length` bytes of `fd` at `offset` into
/// memory in the background, without waiting for them. Built only where the
/// system takes such advice; elsewhere its own read-ahead is all there is.
void AdviseReadAhead(int fd, std::uint64_t offset, std::uint64_t length);

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_READ_AHEAD_POSIX_H_
