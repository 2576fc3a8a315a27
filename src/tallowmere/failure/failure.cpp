#include "tallowmere/failure/failure.h"

#include <iterator>

#include "tallowmere/text/lines.h"
#include "tallowmere/text/texts.h"

namespace tallowmere {
namespace {

// In the order of FailureKind. A cut-short archive is a read error whose
// message says that the disk is not at fault; a list's gone reader is the
// failed write it met.
constexpr std::string_view kKindNames[] = {
    "EFOpenError",  "EFCreateError", "EReadError",  "EReadError", "EWriteError",
    "EOutOfMemory", "EInOutError",   "EInOutError", "Exception",
};
static_assert(std::size(kKindNames) == static_cast<std::size_t>(FailureKind::kDeclined) + 1);

}  // namespace

std::string_view KindName(FailureKind kind) {
  return kKindNames[static_cast<std::size_t>(kind)];
}

std::string MessageOf(const Failure& failure) {
  switch (failure.kind) {
    case FailureKind::kCannotOpen:
      return CannotOpenFileMessage(failure.path);
    case FailureKind::kCannotCreate:
      return CannotCreateFileMessage(failure.path);
    case FailureKind::kReadFailed:
      return std::string(texts::kStreamReadError);
    case FailureKind::kCutShort:
      return std::string(texts::kArchiveCutShort);
    case FailureKind::kWriteFailed:
      return std::string(texts::kStreamWriteError);
    case FailureKind::kOutOfMemory:
      return std::string(texts::kOutOfMemory);
    case FailureKind::kOutputFailed:
    case FailureKind::kReaderGone:
      return InOutErrorMessage(failure.error);
    case FailureKind::kDeclined:
      break;
  }
  return {};
}

// Out of line, so that the return address is the code address in the
// caller: the statement whose write failed.
[[gnu::noinline]] void RaiseOutputFailure(std::int32_t number) {
  throw ThrownFailure({FailureKind::kOutputFailed,
                       {},
                       number,
                       __builtin_extract_return_addr(__builtin_return_address(0))});
}

}  // namespace tallowmere
