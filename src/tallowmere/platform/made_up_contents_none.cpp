#include "tallowmere/platform/made_up_contents_posix.h"

namespace tallowmere::posix {

// No portable call names a file system's kind: a regular file is taken at the
// size it states, and one that holds less is reported as cut short.
bool ContentsMadeUpWhenRead(int /*fd*/) {
  return false;
}

}  // namespace tallowmere::posix
