#ifndef TALLOWMERE_SYSTEM_FAILURE_H_
#define TALLOWMERE_SYSTEM_FAILURE_H_

#include <string>
#include <utility>
#include <variant>

namespace tallowmere {

/// What went wrong. Every kind but kDeclined ends the run in the fatal report,
/// under the name failure/failure.h gives it.
enum class FailureKind {
  kCannotOpen,    // the archive: no such file any more, no access, held by another program
  kCannotCreate,  // a wave's file could not be had safely
  kReadFailed,    // the system reported an error reading the archive
  kCutShort,      // the archive ended before its size: another program shortened it
  kWriteFailed,   // a wave's file is full or at its size limit
  kOutOfMemory,
  kOutputFailed,  // a write to standard output; `error` is its input/output failure number
  kReaderGone,    // the same, where the reader of the list has gone (`--list | head -1`)
  kDeclined,      // the system's own copy was not taken: the copy by hand goes on
};

/// A failure met: its kind, the file it concerns and the system's error number
/// where there are, and the code address where it was met, which the fatal
/// report shows as an offset into the module.
struct Failure {
  FailureKind kind;
  std::string path;
  int error = 0;
  const void* place = nullptr;
};

/// The failure of `kind` met by the caller, whose code address is its place.
/// Kept out of line so that the return address lies in the caller; a caller
/// that returns it as it comes may become a jump, so callers keep it in a
/// value of their own type (a Result, an optional).
[[gnu::noinline]] inline Failure FailureMet(FailureKind kind, std::string path = {},
                                            int error = 0) {
  return {kind, std::move(path), error, __builtin_extract_return_addr(__builtin_return_address(0))};
}

/// A value, or the failure met instead of it.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : held_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : held_(std::in_place_index<1>, std::move(failure)) {}

  explicit operator bool() const { return held_.index() == 0; }
  T& operator*() { return std::get<0>(held_); }
  T* operator->() { return &std::get<0>(held_); }
  Failure& failure() { return std::get<1>(held_); }

 private:
  std::variant<T, Failure> held_;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_FAILURE_H_
