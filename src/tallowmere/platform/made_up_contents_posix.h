#ifndef TALLOWMERE_PLATFORM_MADE_UP_CONTENTS_POSIX_H_
#define TALLOWMERE_PLATFORM_MADE_UP_CONTENTS_POSIX_H_

namespace tallowmere::posix {

/// True when the open file `fd` lies on a file system that makes its contents
/// up as they are read (the kernel's proc, sysfs and their kin): the size it
/// states is no promise, so it must be read to its end. False where the system
/// cannot tell.
bool ContentsMadeUpWhenRead(int fd);

}  // namespace tallowmere::posix

#endif  // TALLOWMERE_PLATFORM_MADE_UP_CONTENTS_POSIX_H_
