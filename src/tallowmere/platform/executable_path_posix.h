#ifndef TALLOWMERE_PLATFORM_EXECUTABLE_PATH_POSIX_H_
#define TALLOWMERE_PLATFORM_EXECUTABLE_PATH_POSIX_H_

#include <optional>
#include <string>

namespace tallowmere::posix {

/// The path of the running executable as the system knows it; nothing where
/// the system cannot tell. Built only where the system has a way to ask.
std::optional<std::string> ExecutablePathFromSystem();

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_EXECUTABLE_PATH_POSIX_H_
