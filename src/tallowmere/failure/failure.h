#ifndef TALLOWMERE_FAILURE_FAILURE_H_
#define TALLOWMERE_FAILURE_FAILURE_H_

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "tallowmere/system/failure.h"

namespace tallowmere {

/// The name the fatal report gives a failure of `kind`.
std::string_view KindName(FailureKind kind);

/// The fatal report's message for `failure`.
std::string MessageOf(const Failure& failure);

/// A failure thrown rather than returned: a failed write to standard output.
/// Every line the run prints may meet one, at every level of the run, and the
/// run stops at that write, before the next thing it does (a wave's file
/// created, a row read); a value would have to be checked after every line.
/// So this one failure leaves through the console library's failure handler,
/// and the run driver takes it back as a value.
class ThrownFailure : public std::exception {
 public:
  explicit ThrownFailure(Failure failure) : failure_(std::move(failure)) {}
  const Failure& failure() const { return failure_; }
  const char* what() const noexcept override { return "failure"; }

 private:
  Failure failure_;
};

/// The failure handler of the tool's console::StdOut: throws the failed
/// write's kOutputFailed, placed at the caller's code address.
[[noreturn]] void RaiseOutputFailure(std::int32_t number);

}  // namespace tallowmere

#endif  // TALLOWMERE_FAILURE_FAILURE_H_
