#ifndef TALLOWMERE_FAILURE_FAILURE_H_
#define TALLOWMERE_FAILURE_FAILURE_H_

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace tallowmere {

/// A failure that ends the run through the fatal report. The kinds form a tree
/// under `Exception`; the report shows the name of a failure's own kind. Each
/// failure keeps the code address at which it was raised.
class Exception : public std::exception {
 public:
  Exception(std::string message, const void* raise_address)
      : message_(std::move(message)), raise_address_(raise_address) {}

  virtual std::string_view KindName() const { return "Exception"; }
  const std::string& Message() const { return message_; }
  const void* RaiseAddress() const { return raise_address_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
  const void* raise_address_;
};

#define TALLOWMERE_FAILURE_KIND(Kind, Parent)                    \
  class Kind : public Parent {                                   \
   public:                                                       \
    using Parent::Parent;                                        \
    std::string_view KindName() const override { return #Kind; } \
  }

TALLOWMERE_FAILURE_KIND(EStreamError, Exception);
TALLOWMERE_FAILURE_KIND(EFOpenError, EStreamError);
TALLOWMERE_FAILURE_KIND(EFCreateError, EStreamError);
TALLOWMERE_FAILURE_KIND(EFilerError, EStreamError);
TALLOWMERE_FAILURE_KIND(EReadError, EFilerError);
TALLOWMERE_FAILURE_KIND(EWriteError, EFilerError);
TALLOWMERE_FAILURE_KIND(EHeapException, Exception);
TALLOWMERE_FAILURE_KIND(EOutOfMemory, EHeapException);

#undef TALLOWMERE_FAILURE_KIND

/// A failed write to standard output, with its input/output failure number.
class EInOutError : public Exception {
 public:
  EInOutError(std::int32_t number, const void* raise_address);
  std::string_view KindName() const override { return "EInOutError"; }
  std::int32_t Number() const { return number_; }

 private:
  std::int32_t number_;
};

/// The failed write of a list whose reader has gone (`--list | head -1`): the
/// list has done what was asked of it. It is the EInOutError of that write,
/// reported as such where the process cannot end as a pipeline's programs end
/// there (ProcessInfo::EndForGoneReader).
class ListReaderGone : public EInOutError {
 public:
  using EInOutError::EInOutError;
};

// Each of these raises its failure with the caller's code address: the place in
// the tool where the failure was met.
[[noreturn]] void RaiseFOpenError(std::string_view file_name);
[[noreturn]] void RaiseFCreateError(std::string_view file_name);
[[noreturn]] void RaiseReadError();
/// An EReadError for an archive that another program shortened while the tool
/// read it: the disk is not at fault, and the message says so.
[[noreturn]] void RaiseArchiveCutShort();
[[noreturn]] void RaiseWriteError();
[[noreturn]] void RaiseOutOfMemory();
/// Also how the tool takes a failed write on standard output: it is the
/// failure handler of the tool's console::StdOut.
[[noreturn]] void RaiseInOutError(std::int32_t number);

}  // namespace tallowmere

#endif  // TALLOWMERE_FAILURE_FAILURE_H_
