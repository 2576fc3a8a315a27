#include "tallowmere/platform/kernel_copy_posix.h"

namespace tallowmere::posix {

// This system has no file-to-file copy call: every wave is copied by hand.
CopiedInSystem CopyInKernel(int /*from*/, std::uint64_t /*offset*/, int /*to*/,
                            std::uint64_t /*length*/) {
  return {0, FailureMet(FailureKind::kDeclined)};
}

}  // namespace tallowmere::posix
