#include "tallowmere/failure/failure.h"

#include "tallowmere/text/lines.h"
#include "tallowmere/text/texts.h"

namespace tallowmere {

// The raise functions are kept out of line so that the return address is the
// code address in the caller, where the failure was met.
#define TALLOWMERE_CALLER_ADDRESS() __builtin_extract_return_addr(__builtin_return_address(0))

EInOutError::EInOutError(std::int32_t number, const void* raise_address)
    : Exception(InOutErrorMessage(number), raise_address), number_(number) {}

[[gnu::noinline]] void RaiseFOpenError(std::string_view file_name) {
  throw EFOpenError(CannotOpenFileMessage(file_name), TALLOWMERE_CALLER_ADDRESS());
}

[[gnu::noinline]] void RaiseFCreateError(std::string_view file_name) {
  throw EFCreateError(CannotCreateFileMessage(file_name), TALLOWMERE_CALLER_ADDRESS());
}

[[gnu::noinline]] void RaiseReadError() {
  throw EReadError(std::string(texts::kStreamReadError), TALLOWMERE_CALLER_ADDRESS());
}

[[gnu::noinline]] void RaiseArchiveCutShort() {
  throw EReadError(std::string(texts::kArchiveCutShort), TALLOWMERE_CALLER_ADDRESS());
}

[[gnu::noinline]] void RaiseWriteError() {
  throw EWriteError(std::string(texts::kStreamWriteError), TALLOWMERE_CALLER_ADDRESS());
}

[[gnu::noinline]] void RaiseOutOfMemory() {
  // The message fits the string's inline storage: raising needs no heap memory
  // beyond the exception runtime's own emergency pool.
  throw EOutOfMemory(std::string(texts::kOutOfMemory), TALLOWMERE_CALLER_ADDRESS());
}

[[gnu::noinline]] void RaiseInOutError(std::int32_t number) {
  throw EInOutError(number, TALLOWMERE_CALLER_ADDRESS());
}

}  // namespace tallowmere
